// The turnover report over written orders: three clients, two group levels,
// closed and open orders, a type left out of reports, a product without a
// group, another representative's order and the period bounds, read back
// from the run-time table exactly.
#include <gtest/gtest.h>

#include "reports/TurnoverReport.h"
#include "tables/ClientTables.h"
#include "tests/reports/ReportWorld.h"

namespace {

class TurnoverReport : public ::testing::Test, public ReportWorld {
protected:
    void SetUp() override {
        Add(g_dbfGroup1, {{"IDGroup", L"G2"}, {"Name", L"Pečivo"}});
        Add(g_dbfGroup1, {{"IDGroup", L"G1"}, {"Name", L"Nápoje"}});
        Add(g_dbfGroup2, {{"IDGroup", L"H1"}, {"Name", L"Alfa"}});
        Add(g_dbfProduct, {{"IDProduct", L"A"}, {"Group1", L"G1"}, {"Group2", L"H1"}});
        Add(g_dbfProduct, {{"IDProduct", L"B"}, {"Group1", L"G2"}});
        Add(g_dbfProduct, {{"IDProduct", L"C"}, {"Group1", L"GX"}});  // a group the table lacks
        Add(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"První"}, {"Type", L"VO"}});
        Add(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Druhý"}, {"Type", L"MO"}});
        Add(g_dbfClient, {{"IDClient", kLongClient}, {"Name", L"Dlouhý"}, {"Type", L"VO"}});
        Add(g_dbfOrderType, {{"IDOrderType", L"FA"}, {"Options", L"NN"}});
        Add(g_dbfOrderType, {{"IDOrderType", L"YT"}, {"Options", L"NNY"}});

        Order(L"O1", L"K1", L"B", L"10.1.2024", L"FA");
        Line(L"O1", L"K1", L"A", L"100.10");
        Line(L"O1", L"K1", L"B", L"50.255");
        Line(L"O1", L"K1", L"Z", L"10");  // no such product
        Line(L"O1", L"K1", L"C", L"5");
        Order(L"O2", L"K2", L"B", L"31.1.2024 15:00:00", L"FA");  // the last day counts whatever its hour
        Line(L"O2", L"K2", L"A", L"200");
        Order(L"O3", L"K1", L"N", L"15.1.2024", L"FA");  // open
        Line(L"O3", L"K1", L"A", L"1000");
        Order(L"O4", L"K2", L"B", L"1.2.2024", L"FA");  // after the period
        Line(L"O4", L"K2", L"B", L"999");
        Order(L"O5", L"K1", L"B", L"12.1.2024", L"YT");  // left out of reports
        Line(L"O5", L"K1", L"A", L"777");
        Order(L"O6", kLongClient, L"B", L"1.1.2024", L"FA");
        Line(L"O6", kLongClient, L"B", L"12.5");
        Order(L"O7", L"K2", L"B", L"20.1.2024", L"FA", L"R2");  // another representative's
        Line(L"O7", L"K2", L"A", L"3000");
        data.Commit();
    }

    void Order(const wchar_t* id, const wchar_t* client, const wchar_t* state, const wchar_t* issued,
               const wchar_t* type, const wchar_t* owner = L"R1") {
        Add(g_dbfOrder, {{"IDOrder", id}, {"IDClient", client}, {"ROWSTAT", state}, {"IssueDate", issued},
                         {"IDOrderType", type}, {"AID", owner}});
    }
    void Line(const wchar_t* order, const wchar_t* client, const wchar_t* product, const wchar_t* base) {
        Add(g_dbfOrderDetail, {{"IDOrder", order}, {"IDClient", client}, {"IDProduct", product}, {"Base", base}});
    }

    std::vector<std::wstring> Computed(int level, const wchar_t* type, const ReportPeriod& period) {
        report.BuildLayout(context, level);
        report.Compute(context, CString(type), period);
        std::vector<std::wstring> rows;
        for (bool on = context.m_master.MoveFirst(); on; on = context.m_master.MoveNext()) {
            std::wstring line;
            for (int c = 0; c < report.ColumnCount(); ++c) line += (c ? L"|" : L"") + std::wstring(context.m_master.GetField(c).GetText().Text());
            rows.push_back(line);
        }
        return rows;
    }
    std::vector<std::wstring> Captions() {
        std::vector<std::wstring> captions;
        for (int c = 0; c < context.m_count; ++c) captions.push_back(context.m_spec.ElementAt(2 * c + 1).Text());
        return captions;
    }

    static ReportPeriod January() {
        const SYSTEMTIME from{2024, 1, 0, 1, 0, 0, 0, 0}, to{2024, 1, 0, 31, 0, 0, 0, 0};
        return ReportPeriod::Between(&from, &to);
    }

    static constexpr const wchar_t* kLongClient = L"CL00120000000000001";  // 19 characters
    CFormRecordsetFilter::CDynamicReportContext context{nullptr};
    CTurnoverReport report;
};

TEST_F(TurnoverReport, ClientsByGroupsOfEachLevelWithUnassignedAndTotal) {
    EXPECT_EQ((std::vector<std::wstring>{
                  L"CL00120000000000001|CL00120000000000001|12.50|0.00|0.00|12.50",
                  L"K1|K1|165.36|15.00|100.10|50.26",
                  L"K2|K2|200.00|0.00|200.00|0.00",
                  L"Celkem||377.86|15.00|300.10|62.76",
              }),
              Computed(0, L"", January()));
    EXPECT_EQ((std::vector<std::wstring>{L"ID", L"Klient", L"# ", L"Nezařazeno", L"Nápoje", L"Pečivo"}), Captions());

    // The second level knows only product A's group: the rest is unassigned there.
    EXPECT_EQ((std::vector<std::wstring>{
                  L"CL00120000000000001|CL00120000000000001|12.50|12.50|0.00",
                  L"K1|K1|165.36|65.26|100.10",
                  L"K2|K2|200.00|0.00|200.00",
                  L"Celkem||377.86|77.76|300.10",
              }),
              Computed(1, L"", January()));
    EXPECT_EQ((std::vector<std::wstring>{L"ID", L"Klient", L"# ", L"Nezařazeno", L"Alfa"}), Captions());
}

TEST_F(TurnoverReport, ClientTypeEmptyPeriodAndOpenBounds) {
    // Only the clients of the type; "Celkem" sums only them.
    EXPECT_EQ((std::vector<std::wstring>{L"K2|K2|200.00|0.00|200.00|0.00", L"Celkem||200.00|0.00|200.00|0.00"}),
              Computed(0, L"MO", January()));
    // No closed order in the period: "Celkem" alone, with zeros.
    const SYSTEMTIME later{2030, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ((std::vector<std::wstring>{L"Celkem||0.00|0.00|0.00|0.00"}), Computed(0, L"", ReportPeriod::Between(&later, nullptr)));
    // Without bounds the February order counts too; the open one, the "Y" one and R2's never do.
    EXPECT_EQ((std::vector<std::wstring>{
                  L"CL00120000000000001|CL00120000000000001|12.50|0.00|0.00|12.50",
                  L"K1|K1|165.36|15.00|100.10|50.26",
                  L"K2|K2|1199.00|0.00|200.00|999.00",
                  L"Celkem||1376.86|15.00|300.10|1061.76",
              }),
              Computed(0, L"", ReportPeriod{}));
}

TEST_F(TurnoverReport, ALevelChangeEmptiesTheListAndEachComputationReplacesTheLast) {
    Computed(0, L"", January());
    EXPECT_EQ(4, context.m_master.GetCount());
    Computed(0, L"", January());
    EXPECT_EQ(4, context.m_master.GetCount());
    report.BuildLayout(context, 1);
    EXPECT_EQ(0, context.m_master.GetCount());
    EXPECT_EQ(5, report.ColumnCount());
}

}  // namespace
