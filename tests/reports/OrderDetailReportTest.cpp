// The order detail report over written clients, orders and lines: the preset
// client alone, every client with closed orders in a period, the order of
// documents by issue date, lines of missing products left out (an order of
// such lines keeps its document row, total and separator), quantities with
// decimals, and what another representative owns.
#include <gtest/gtest.h>

#include "reports/FormReportOrderDetail.h"
#include "reports/OrderDetailReport.h"
#include "tables/ClientTables.h"
#include "tables/WorkTableObjects.h"
#include "tests/reports/ReportWorld.h"

namespace {

class OrderDetailReport : public ::testing::Test, public ReportWorld {
protected:
    void SetUp() override {
        Add(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Alfa"}});
        Add(g_dbfClient, {{"IDClient", L"110433"}, {"Name", L"Výchozí"}});
        Add(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Beta"}});
        Add(g_dbfProduct, {{"IDProduct", L"A"}, {"Name", L"Limonáda"}});
        Add(g_dbfProduct, {{"IDProduct", L"B"}, {"Name", L"Rohlík"}});

        Order(L"O1", L"110433", L"B", L"10.1.2024",
              {{"BaseVAT1", L"110"}, {"TotalVAT1", L"23.1"}, {"BaseVAT2", L"0.5"}, {"TotalRounding", L"-0.1"}});
        Line(L"O1", L"A", L"2.5", L"100", L"21");
        Line(L"O1", L"Z", L"7", L"5", L"1");  // no such product
        Line(L"O1", L"B", L"1", L"10.004", L"2.1");
        Order(L"O2", L"110433", L"B", L"5.1.2024", {{"BaseVAT1", L"1"}});  // issued first: listed first
        Line(L"O2", L"A", L"1", L"1", L"0");
        Order(L"O3", L"K1", L"B", L"7.1.2024", {{"BaseVAT1", L"9"}});
        Line(L"O3", L"Z", L"3", L"9", L"0");  // every line names a missing product
        Order(L"O4", L"K1", L"N", L"8.1.2024", {{"BaseVAT1", L"4"}});  // open
        Line(L"O4", L"A", L"4", L"4", L"0");
        Order(L"O5", L"K1", L"B", L"1.2.2024", {{"BaseVAT1", L"6"}});  // after January
        Line(L"O5", L"A", L"6", L"6", L"0");
        Order(L"O6", L"K2", L"B", L"9.1.2024", {{"BaseVAT1", L"8"}}, L"R2");  // another representative's
        Line(L"O6", L"A", L"8", L"8", L"0", L"R2");
        data.Commit();
        rows.Attach(&g_dbfReportOrderDetail);
    }
    void TearDown() override { (void)rows.DiscardTableChanges(); }

    void Order(const wchar_t* id, const wchar_t* client, const wchar_t* state, const wchar_t* issued, Values amounts,
               const wchar_t* owner = L"R1") {
        Add(g_dbfOrder, {{"IDOrder", id}, {"IDClient", client}, {"ROWSTAT", state}, {"IssueDate", issued}, {"AID", owner}});
        CRecordsetMaster rs(&g_dbfOrder);
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
            if (!rs.GetField(CDbfOrder::kIdOrder).GetText().Equals(id)) continue;
            for (const auto& [name, text] : amounts) rs.GetField(SalesData::ColumnOf(g_dbfOrder, name)).SetText(text);
            ASSERT_TRUE(rs.Update());
        }
    }
    void Line(const wchar_t* order, const wchar_t* product, const wchar_t* pcs, const wchar_t* base, const wchar_t* vat,
              const wchar_t* owner = L"R1") {
        Add(g_dbfOrderDetail, {{"IDOrder", order}, {"IDProduct", product}, {"OrderPcs", pcs}, {"Base", base},
                               {"TotalVAT", vat}, {"AID", owner}});
    }
    std::vector<std::wstring> Listed(const wchar_t* pattern, const ReportPeriod& period) {
        COrderDetailReport::Compute(rows, CString(pattern), period);
        using R = COrderDetailReport;
        return Rows(rows, {R::kColumnSequence, R::kColumnType, R::kColumnId, R::kColumnTitle, R::kColumnQuantity,
                           R::kColumnPrice});
    }
    static ReportPeriod January() {
        const SYSTEMTIME from{2024, 1, 0, 1, 0, 0, 0, 0}, to{2024, 1, 0, 31, 0, 0, 0, 0};
        return ReportPeriod::Between(&from, &to);
    }

    CRecordsetMaster rows;
};

TEST_F(OrderDetailReport, ThePresetClientsOrdersByIssueDateWithLinesTotalsAndSeparators) {
    EXPECT_STREQ(L"110433", g_formReportOrderDetail.m_pattern.Text());
    EXPECT_EQ((std::vector<std::wstring>{
                  L"1|1|110433|Výchozí||",
                  L"2|2|O2|5.1.2024 00:00:00||",
                  L"3|3|A|Limonáda|1.000|1.00",
                  L"4|4||Celková cena||1.00",
                  L"5|0||||",
                  L"6|2|O1|10.1.2024 00:00:00||",
                  // 2.5 pieces keep their fraction (the list drops the trailing zeros); the missing product Z gets no row.
                  L"7|3|A|Limonáda|2.500|121.00",
                  L"8|3|B|Rohlík|1.000|12.10",
                  L"9|4||Celková cena||133.50",
                  L"10|0||||",
              }),
              Listed(g_formReportOrderDetail.m_pattern.Text(), ReportPeriod{}));
}

TEST_F(OrderDetailReport, AnEmptyPatternListsEveryClientWithClosedOrdersInThePeriod) {
    const std::vector<std::wstring> all = Listed(L"", January());
    // 110433 first (the IDs' order), then K1 with the order of missing products only; K2's order is R2's.
    ASSERT_EQ(14u, all.size());
    EXPECT_EQ(L"1|1|110433|Výchozí||", all[0]);
    EXPECT_EQ((std::vector<std::wstring>{L"11|1|K1|Alfa||", L"12|2|O3|7.1.2024 00:00:00||", L"13|4||Celková cena||9.00",
                                         L"14|0||||"}),
              std::vector<std::wstring>(all.end() - 4, all.end()))
        << all.size();
    // A pattern: the wildcard names K1 and K2; without a period K1's February order comes in.
    const std::vector<std::wstring> k = Listed(L"k*", ReportPeriod{});
    EXPECT_EQ((std::vector<std::wstring>{L"1|1|K1|Alfa||", L"2|2|O3|7.1.2024 00:00:00||", L"3|4||Celková cena||9.00", L"4|0||||",
                                         L"5|2|O5|1.2.2024 00:00:00||", L"6|3|A|Limonáda|6.000|6.00", L"7|4||Celková cena||6.00",
                                         L"8|0||||"}),
              k);
    // A pattern that names nobody, or clients without closed orders: nothing.
    EXPECT_TRUE(Listed(L"X*", ReportPeriod{}).empty());
    EXPECT_TRUE(Listed(L"K2", ReportPeriod{}).empty());
}

}  // namespace
