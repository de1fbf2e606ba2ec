// The transfer report over written visits and orders: the last visit by its
// end, the visit's and the transfer orders' quantities per product, cancelled
// documents left out, and the clients without orders or without a visit.
#include <gtest/gtest.h>

#include "reports/TransferReport.h"
#include "tables/WorkTableObjects.h"
#include "tests/reports/ReportWorld.h"

namespace {

class TransferReport : public ::testing::Test, public ReportWorld {
protected:
    void SetUp() override {
        for (const wchar_t* p : {L"A", L"B", L"C", L"D"}) Add(g_dbfProduct, {{"IDProduct", p}});
        const std::wstring early = Add(g_dbfVisit, {{"IDClient", L"K1"}, {"DateEnd", L"10.1.2024 12:00:00"}});
        const std::wstring last = Add(g_dbfVisit, {{"IDClient", L"K1"}, {"DateEnd", L"12.1.2024 09:00:00"}});
        Add(g_dbfVisit, {{"IDClient", L"K1"}, {"DateEnd", L""}});  // not ended: sorts before the ended ones
        Add(g_dbfVisit, {{"IDClient", L"K2"}, {"DateEnd", L"3.1.2024"}});

        Order(L"E1", {{"IDVisit", early.c_str()}});  // an earlier visit's order
        Line(L"E1", L"A", L"0", L"50");
        Order(L"V1", {{"IDVisit", last.c_str()}});
        Line(L"V1", L"A", L"2", L"3");
        Line(L"V1", L"B", L"0", L"1.5");
        Order(L"V2", {{"IDVisit", last.c_str()}, {"ROWSTAT", L"S"}});  // cancelled
        Line(L"V2", L"B", L"0", L"40");
        Order(L"T1", {{"IDClientTransfer", L"K1"}, {"ROWSTAT", L"B"}});
        Line(L"T1", L"A", L"0", L"4");
        Order(L"T2", {{"IDClientTransfer", L"K1"}, {"ROWSTAT", L"S"}});  // cancelled
        Line(L"T2", L"C", L"0", L"5");
        Order(L"T3", {{"IDClientTransfer", L"K1"}});  // open
        Line(L"T3", L"C", L"0", L"3");
        Order(L"T4", {{"IDClientTransfer", L"K9"}});  // another client's
        Line(L"T4", L"D", L"0", L"8");
        data.Commit();
        rows.Attach(&g_dbfReportTransfer);
    }
    void TearDown() override { (void)rows.DiscardTableChanges(); }

    void Order(const wchar_t* id, Values more) {
        Add(g_dbfOrder, {{"IDOrder", id}, {"IDClient", L"K1"}});
        CRecordsetMaster rs(&g_dbfOrder);
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
            if (!rs.GetField(CDbfOrder::kIdOrder).GetText().Equals(id)) continue;
            for (const auto& [name, text] : more) rs.GetField(SalesData::ColumnOf(g_dbfOrder, name)).SetText(text);
            ASSERT_TRUE(rs.Update());
        }
    }
    void Line(const wchar_t* order, const wchar_t* product, const wchar_t* cargo, const wchar_t* ordered) {
        Add(g_dbfOrderDetail, {{"IDOrder", order}, {"IDProduct", product}, {"CargoPcs", cargo}, {"OrderPcs", ordered}});
    }
    std::vector<std::wstring> Listed() { return Rows(rows, {0, 1, 2, 3, 4}); }

    CRecordsetMaster rows;
};

TEST_F(TransferReport, TheLastVisitAgainstTheTransferOrdersWithoutCancelledOnes) {
    CDateTime end;
    ASSERT_EQ(CTransferReport::kComputed, CTransferReport::Compute(rows, CString(L"K1"), &end));
    EXPECT_EQ(12, end.Time().wDay);
    EXPECT_EQ(9, end.Time().wHour);
    // A: 2 + 3 at the visit, 4 transferred. B: only at the visit. C: only the open transfer of 3.
    EXPECT_EQ((std::vector<std::wstring>{L"A|5|4|1|1", L"B|1.5|0|1.5|0", L"C|0|3|-3|1"}), Listed());
    // Computed again: the same rows, not twice.
    ASSERT_EQ(CTransferReport::kComputed, CTransferReport::Compute(rows, CString(L"K1"), &end));
    EXPECT_EQ(3u, Listed().size());
}

TEST_F(TransferReport, NoOrdersNoVisitNoClient) {
    ASSERT_EQ(CTransferReport::kComputed, CTransferReport::Compute(rows, CString(L"K1"), nullptr));
    // Visits but no order at the last one and no transfers: an empty list.
    EXPECT_EQ(CTransferReport::kComputed, CTransferReport::Compute(rows, CString(L"K2"), nullptr));
    EXPECT_TRUE(Listed().empty());
    ASSERT_EQ(CTransferReport::kComputed, CTransferReport::Compute(rows, CString(L"K1"), nullptr));
    EXPECT_EQ(CTransferReport::kNoVisit, CTransferReport::Compute(rows, CString(L"K3"), nullptr));
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(CTransferReport::kNoClient, CTransferReport::Compute(rows, CString(), nullptr));
}

}  // namespace
