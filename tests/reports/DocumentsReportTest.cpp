// The daily documents report over written orders and cash documents: the
// type blocks with their totals, the cash rows with their sum (issues
// negative), the recapitulation, the types left out of reports, the period,
// and the documents of every representative on the device.
#include <gtest/gtest.h>

#include "reports/DocumentsReport.h"
#include "tables/WorkTableObjects.h"
#include "tests/reports/ReportWorld.h"

namespace {

class DocumentsReport : public ::testing::Test, public ReportWorld {
protected:
    void SetUp() override {
        Add(g_dbfOrderType, {{"IDOrderType", L"FA"}, {"Options", L"NN"}});
        Add(g_dbfOrderType, {{"IDOrderType", L"DL"}, {"Options", L"NN"}});
        Add(g_dbfOrderType, {{"IDOrderType", L"YT"}, {"Options", L"NNY"}});
        Order(L"F1", L"FA", L"B", L"5.1.2024", {{"BaseVAT1", L"100"}, {"TotalVAT1", L"21"}, {"TotalRounding", L"0.4"}});
        Order(L"F2", L"FA", L"B", L"3.1.2024", {{"BaseVAT2", L"50"}, {"TotalVAT2", L"7.5"}});
        Order(L"D1", L"DL", L"B", L"4.1.2024", {{"BaseVAT3", L"10"}, {"AID", L"R2"}});  // another representative's
        Order(L"Y1", L"YT", L"B", L"4.1.2024", {{"BaseVAT1", L"1"}});
        Order(L"P1", L"PR", L"N", L"4.1.2024", {{"BaseVAT1", L"9"}});  // open: its type shows nowhere
        Add(g_dbfCashDetail, {{"IDDoc", L"C1"}, {"IO", L"I"}, {"Amount", L"250"}, {"Date", L"5.1.2024"}, {"IDClient", L"K1"}});
        Add(g_dbfCashDetail, {{"IDDoc", L"C2"}, {"IO", L"O"}, {"Amount", L"100"}, {"Date", L"4.1.2024"}});
        data.Commit();
        rows.Attach(&g_dbfReportDocuments);
    }
    void TearDown() override { (void)rows.DiscardTableChanges(); }

    void Order(const wchar_t* id, const wchar_t* type, const wchar_t* state, const wchar_t* issued, Values amounts) {
        Add(g_dbfOrder, {{"IDOrder", id}, {"IDOrderType", type}, {"ROWSTAT", state}, {"IssueDate", issued},
                         {"IDClient", L"K1"}, {"Comment", id}});
        CRecordsetMaster rs(&g_dbfOrder);
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
            if (!rs.GetField(CDbfOrder::kIdOrder).GetText().Equals(id)) continue;
            for (const auto& [name, text] : amounts) rs.GetField(SalesData::ColumnOf(g_dbfOrder, name)).SetText(text);
            ASSERT_TRUE(rs.Update());
        }
    }
    std::vector<std::wstring> Listed(const CDocumentsReport::Request& request) {
        CDocumentsReport::Compute(rows, request);
        using R = CDocumentsReport;
        return Rows(rows, {R::kColumnSequence, R::kColumnType, R::kColumnDocument, R::kColumnAmount, R::kColumnAmountVat,
                           R::kColumnKind});
    }

    CRecordsetMaster rows;
};

TEST_F(DocumentsReport, TypeBlocksCashAndRecapitulation) {
    CDocumentsReport::Request request;
    request.cash = true;
    EXPECT_EQ((std::vector<std::wstring>{
                  L"1|FA|F2|50.00|57.50|1",
                  L"2|FA|F1|100.00|121.40|1",
                  L"3|Celkem|FA|150.00|178.90|0",
                  L"4|||||",
                  L"5|DL|D1|10.00|10.00|1",
                  L"6|Celkem|DL|10.00|10.00|0",
                  L"7|||||",
                  L"8|Pokladna|C2|-100.00|-100.00|2",
                  L"9|Pokladna|C1|250.00|250.00|2",
                  L"10|SOUČET|Pokladna|150.00|150.00|0",
                  L"11|||||",
                  L"12|Celkem|FA|150.00|178.90|0",
                  L"13|Celkem|DL|10.00|10.00|0",
                  L"14|Celkem||160.00|188.90|0",
              }),
              Listed(request));
    // An order row carries its client, date and comment; a cash row its client.
    ASSERT_TRUE(rows.MoveFirst());
    EXPECT_STREQ(L"K1", rows.GetField(CDocumentsReport::kColumnClient).GetText().Text());
    EXPECT_STREQ(L"3.1.2024", rows.GetField(CDocumentsReport::kColumnDate).GetText().Text());
    EXPECT_STREQ(L"F2", rows.GetField(CDocumentsReport::kColumnComment).GetText().Text());

    // Computed again: only the latest rows.
    EXPECT_EQ(14u, Listed(request).size());
}

TEST_F(DocumentsReport, CashOnlyAllTypesAndThePeriod) {
    CDocumentsReport::Request cashOnly;
    cashOnly.orders = false;
    cashOnly.cash = true;
    EXPECT_EQ((std::vector<std::wstring>{L"1|Pokladna|C2|-100.00|-100.00|2", L"2|Pokladna|C1|250.00|250.00|2",
                                         L"3|SOUČET|Pokladna|150.00|150.00|0", L"4|||||"}),
              Listed(cashOnly));

    // With every type the one left out of reports shows too, in its place, and in the totals.
    CDocumentsReport::Request all;
    all.allTypes = true;
    const std::vector<std::wstring> everything = Listed(all);
    ASSERT_EQ(14u, everything.size());
    EXPECT_EQ(L"8|YT|Y1|1.00|1.00|1", everything[7]);
    EXPECT_EQ(L"13|Celkem|YT|1.00|1.00|0", everything[12]);
    EXPECT_EQ(L"14|Celkem||161.00|189.90|0", everything[13]);

    // From 5.1.2024 on: one order and one cash document.
    CDocumentsReport::Request fifth;
    fifth.cash = true;
    const SYSTEMTIME day{2024, 1, 0, 5, 0, 0, 0, 0};
    fifth.period = ReportPeriod::Between(&day, nullptr);
    EXPECT_EQ((std::vector<std::wstring>{L"1|FA|F1|100.00|121.40|1", L"2|Celkem|FA|100.00|121.40|0", L"3|||||",
                                         L"4|Pokladna|C1|250.00|250.00|2", L"5|SOUČET|Pokladna|250.00|250.00|0",
                                         L"6|||||", L"7|Celkem|FA|100.00|121.40|0", L"8|Celkem||100.00|121.40|0"}),
              Listed(fifth));
}

}  // namespace
