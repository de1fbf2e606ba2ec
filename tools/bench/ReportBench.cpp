// The turnover and the daily documents reports over 10,000 closed orders with
// 100,000 lines for 2,000 clients, products in four group levels, and 20,000
// cash documents, beside SQLite computing the same sums on the same rows
// (tools/bench/reports_sqlite.c, built with the host's gcc and libsqlite3) in
// the same run: GROUP BY client and group, and by order type with the cash
// sum. Prints the times and their ratio; the grand totals must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "reports/DocumentsReport.h"
#include "reports/TurnoverReport.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/WorkTableObjects.h"
#include "tests/support/SalesData.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/BenchKit.h"

namespace {

constexpr int kClients = 2000;
constexpr int kOrders = 10000;
constexpr int kLinesPerOrder = 10;
constexpr int kProducts = 1000;
constexpr int kGroups = 25;  // per level
constexpr int kCash = 20000;
constexpr int kRuns = 3;

using namespace bench;

std::wstring Money(int cents) {
    wchar_t text[32];
    swprintf(text, 32, L"%d.%02d", cents / 100, cents % 100);
    return text;
}

std::wstring Day(int n) {
    wchar_t text[32];
    swprintf(text, 32, L"%d.%d.2024 10:00:00", n % 28 + 1, n % 12 + 1);
    return text;
}

template <typename F>
double Best(F f) {
    return BestOf(kRuns, f);
}

double Parse(const CString& text) { return _wtof(text.Text()); }

TEST(ReportBench, TurnoverAndDailyDocuments) {
    SalesData data;
    std::string sql = "BEGIN;\nCREATE TABLE ordr(idorder TEXT, idclient TEXT, state TEXT, type TEXT, b1 REAL, b2 REAL,"
                      " b3 REAL, v1 REAL, v2 REAL, v3 REAL, rnd REAL);\n"
                      "CREATE TABLE ordd(idorder TEXT, idclient TEXT, idproduct TEXT, base REAL);\n"
                      "CREATE TABLE prod(id TEXT, g1 TEXT);\nCREATE TABLE cshd(iddoc TEXT, io TEXT, amount REAL);\n";
    {
        CDbfGroup* levels[] = {&g_dbfGroup1, &g_dbfGroup2, &g_dbfGroup3, &g_dbfGroup4};
        for (int level = 0; level < 4; ++level) {
            benchkit::RowWriter groups(*levels[level]);
            for (int g = 0; g < kGroups; ++g)
                groups.Row({{7, Id(L"G%02d", g)}, {8, Id(L"Skupina %02d", (g * 7) % kGroups)}});
            ASSERT_EQ(0, groups.failed);
        }
        benchkit::RowWriter types(g_dbfOrderType), clients(g_dbfClient), products(g_dbfProduct), orders(g_dbfOrder),
            lines(g_dbfOrderDetail), cash(g_dbfCashDetail);
        types.Row({{CDbfOrderType::kIdOrderType, L"FA"}, {CDbfOrderType::kOptions, L"NN"}});
        types.Row({{CDbfOrderType::kIdOrderType, L"DL"}, {CDbfOrderType::kOptions, L"NN"}});
        for (int c = 0; c < kClients; ++c) clients.Row({{CDbfClient::kIdClient, Id(L"K%05d", c)}, {CDbfClient::kName, Id(L"Klient %d", c)}});
        for (int p = 0; p < kProducts; ++p) {
            // Every hundredth product has no group: its lines are unassigned.
            const std::wstring g = p % 100 == 99 ? L"" : Id(L"G%02d", p % kGroups);
            products.Row({{CDbfProduct::kIdProduct, Id(L"P%05d", p)}, {CDbfProduct::kGroup1, g}, {CDbfProduct::kGroup2, g},
                          {CDbfProduct::kGroup3, g}, {CDbfProduct::kGroup4, g}});
            sql += "INSERT INTO prod VALUES(" + Quoted(Id(L"P%05d", p)) + "," + (g.empty() ? std::string("NULL") : Quoted(g)) + ");\n";
        }
        for (int o = 0; o < kOrders; ++o) {
            const std::wstring id = Id(L"O%06d", o), client = Id(L"K%05d", o % kClients), type = o % 3 ? L"FA" : L"DL";
            const int base = 1000 + o % 5000, vat = base / 5;
            orders.Row({{replication::kRowState, L"B"}, {CDbfOrder::kIdOrder, id}, {CDbfOrder::kIdClient, client},
                        {CDbfOrder::kIdOrderType, type}, {CDbfOrder::kIssueDate, Day(o)},
                        {CDbfOrder::kBaseVat1, Money(base)}, {CDbfOrder::kTotalVat1, Money(vat)}});
            sql += "INSERT INTO ordr VALUES(" + Quoted(id) + "," + Quoted(client) + ",'B'," + Quoted(type) + "," +
                   Narrow(Money(base)) + ",0,0," + Narrow(Money(vat)) + ",0,0,0);\n";
            for (int l = 0; l < kLinesPerOrder; ++l) {
                const std::wstring product = Id(L"P%05d", (o * 7 + l * 13) % kProducts), amount = Money(100 + (o + l) % 900);
                lines.Row({{CDbfOrderDetail::kIdOrder, id}, {CDbfOrderDetail::kIdClient, client},
                           {CDbfOrderDetail::kIdProduct, product}, {CDbfOrderDetail::kBase, amount}});
                sql += "INSERT INTO ordd VALUES(" + Quoted(id) + "," + Quoted(client) + "," + Quoted(product) + "," +
                       Narrow(amount) + ");\n";
            }
        }
        for (int d = 0; d < kCash; ++d) {
            const std::wstring id = Id(L"C%06d", d), io = d % 4 ? L"I" : L"O", amount = Money(500 + d % 3000);
            cash.Row({{CDbfCashDetail::kIdDoc, id}, {CDbfCashDetail::kIO, io}, {CDbfCashDetail::kAmount, amount},
                      {CDbfCashDetail::kDate, Day(d)}});
            sql += "INSERT INTO cshd VALUES(" + Quoted(id) + "," + Quoted(io) + "," + Narrow(amount) + ");\n";
        }
        const benchkit::RowWriter* writers[] = {&types, &clients, &products, &orders, &lines, &cash};
        for (size_t i = 0; i < std::size(writers); ++i) ASSERT_EQ(0, writers[i]->failed) << "writer " << i;
    }
    sql += "CREATE INDEX ordr_id ON ordr(idorder);\nCREATE INDEX prod_id ON prod(id);\nCOMMIT;\n";
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfGroup1), static_cast<CDatabaseFile*>(&g_dbfGroup2),
                                 static_cast<CDatabaseFile*>(&g_dbfGroup3), static_cast<CDatabaseFile*>(&g_dbfGroup4),
                                 static_cast<CDatabaseFile*>(&g_dbfOrderType), static_cast<CDatabaseFile*>(&g_dbfClient),
                                 static_cast<CDatabaseFile*>(&g_dbfProduct), static_cast<CDatabaseFile*>(&g_dbfOrder),
                                 static_cast<CDatabaseFile*>(&g_dbfOrderDetail), static_cast<CDatabaseFile*>(&g_dbfCashDetail)})
        data.Touch(*table);
    data.Commit();

    CFormRecordsetFilter::CDynamicReportContext context(nullptr);
    CTurnoverReport turnover;
    const double turnoverTime = Best([&] {
        turnover.BuildLayout(context, 0);
        turnover.Compute(context, CString(), ReportPeriod{});
    });
    ASSERT_EQ(kClients + 1, context.m_master.GetCount());
    ASSERT_TRUE(context.m_master.MoveLast());  // the rows go in last to first: the first written is "Celkem"
    const double turnoverTotal = Parse(context.m_master.GetField(CTurnoverReport::kColumnTotal).GetText());

    CRecordsetMaster documents(&g_dbfReportDocuments);
    CDocumentsReport::Request request;
    request.cash = true;
    const double documentsTime = Best([&] { CDocumentsReport::Compute(documents, request); });
    ASSERT_EQ(kOrders + 2 * 2 + kCash + 2 + 3, documents.GetCount());
    ASSERT_TRUE(documents.MoveLast());  // the rows go in last to first: the first written is the grand total
    const double documentsTotal = Parse(documents.GetField(CDocumentsReport::kColumnAmountVat).GetText());
    (void)documents.DiscardTableChanges();

    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::string db = UnixPathOf(data.File(L"reports.sqlite"));
    const std::wstring load = data.File(L"reports.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    const std::string program = UnixPathOf(data.File(L"reports_sqlite"));
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/reports_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));
    std::string out;
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' " + std::to_string(kRuns), &out));
    double sqliteTurnover = 0, sqliteTotal = 0, sqliteDocuments = 0, sqliteDocumentsTotal = 0, sqliteCash = 0;
    int cells = 0;
    ASSERT_EQ(6, std::sscanf(out.c_str(), "turnover %lf cells %d total %lf documents %lf total %lf cash %lf",
                             &sqliteTurnover, &cells, &sqliteTotal, &sqliteDocuments, &sqliteDocumentsTotal, &sqliteCash))
        << out;

    std::printf("turnover of %d lines:   reports %8.2f ms   SQLite %8.2f ms   (reports/SQLite %.2f)\n",
                kOrders * kLinesPerOrder, turnoverTime * 1000, sqliteTurnover * 1000, turnoverTime / sqliteTurnover);
    std::printf("daily documents (%d orders, %d cash): reports %8.2f ms   SQLite %8.2f ms   (reports/SQLite %.2f)\n",
                kOrders, kCash, documentsTime * 1000, sqliteDocuments * 1000, documentsTime / sqliteDocuments);
    EXPECT_NEAR(sqliteTotal, turnoverTotal, 0.005);
    EXPECT_NEAR(sqliteDocumentsTotal, documentsTotal, 0.005);
    EXPECT_LT(turnoverTime, 2.0) << "the turnover must take under 2 s";
}

}  // namespace
