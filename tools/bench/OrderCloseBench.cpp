// One close and one storno of a 100-line cash sale taking its goods from the
// van (after a close and a storno of another order, untimed, have warmed the
// lookups), with the tables at the large demo sizes (1,000 orders of 100 lines,
// 100,000 stock rows, 20,000 cash documents, 20,000 visits), each timed with
// the commit of its set of tables; beside SQLite making the same inserts and
// updates on the same rows in one transaction each (rollback journal,
// synchronous FULL; commit_sqlite.c built with the host's gcc and
// libsqlite3), timed in the same run. Prints both; the stock sums agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/DatabaseFile.h"
#include "documents/Cash.h"
#include "orders/ModOrder.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tables/VisitTables.h"
#include "tests/orders/OrderWorld.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/BenchKit.h"

namespace {

using namespace bench;

// 1,000 orders of 100 lines name 100,000 products, so each product stands on exactly one order
// line. The warm-up order 999 therefore takes products 99900 to 99999 and the timed order 0 takes
// 0 to 99, and neither changes the other's stock rows.
constexpr int kProducts = 100000;
constexpr int kOrders = 1000;
constexpr int kLines = 100;
constexpr int kCashDocuments = 20000;
constexpr int kVisits = 20000;
// Order number 0 under the "OB%06d" pattern that fills the headers. The SQL in round() spells the
// same id out as a literal, so the two change together.
constexpr const wchar_t* kOrder = L"OB000000";

using Writer = benchkit::RowWriter;

std::wstring ProductId(int i) { return Id(L"P%06d", i); }
// Line j of order o names product o * 100 + j; order 0 is the one closed.
int LineProduct(int order, int line) { return (order * kLines + line) % kProducts; }

// Adds up one column by walking every row the recordset yields; with no row the loop never runs
// and the result is 0, as SQLite's TOTAL gives for an empty table.
double Sum(CDatabaseFile& table, int column) {
    CRecordsetMaster rs(&table);
    double sum = 0;
    for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext()) sum += rs.GetField(column).GetDouble();
    return sum;
}

// The rows go into the tables and, as INSERT text, into the load script in the same loops, so both
// sides start equal. The module runs first, then SQLite; the tables are then closed and opened
// again for the final sum.
TEST(OrderCloseBench, CloseAndStornoOfAHundredLineCashSale) {
    OrderWorld world;
    SalesData& data = world.data;
    CString* deskId = MakeDefaultCashId();
    ASSERT_TRUE(deskId);
    const std::wstring desk = deskId->Text();
    // The journal mode has to be set before BEGIN, as it cannot change inside a transaction. OFF
    // holds only for the connection that loads the rows, not for the program that is timed. One
    // transaction covers all 241,001 inserts, which would otherwise commit one by one.
    std::string load =
        "PRAGMA journal_mode=OFF;\nBEGIN;\n"
        "CREATE TABLE ordr(id TEXT, state TEXT, stock TEXT, stockdoc TEXT, replicated INT);\n"
        "CREATE TABLE ordd(ord TEXT, product TEXT, pcs REAL, state TEXT);\n"
        "CREATE TABLE stde(stock TEXT, product TEXT, pcs REAL);\n"
        "CREATE TABLE stio(stock TEXT, doc TEXT, type TEXT, state TEXT);\n"
        "CREATE TABLE side(stock TEXT, doc TEXT, product TEXT, pcs REAL, old REAL);\n"
        "CREATE TABLE cash(id TEXT, credit REAL);\n"
        "CREATE TABLE cshd(cash TEXT, doc TEXT, io TEXT, type TEXT, ref TEXT, amount REAL, balance REAL);\n"
        "CREATE TABLE vist(client TEXT, base REAL, vat REAL);\n";
    const double buildStart = Now();
    {
        // The writers live only in this block, so they are gone before the tables are touched and
        // committed.
        Writer products(g_dbfProduct), stock(g_dbfStockDetail), stocks(g_dbfStock), headers(g_dbfOrder),
            lines(g_dbfOrderDetail), cash(g_dbfCashDetail), desks(g_dbfCash), visits(g_dbfVisit),
            clients(g_dbfClient), payments(g_dbfPaymentType), types(g_dbfOrderType);
        stocks.Row({{CDbfStock::kIdStock, L"L"}, {CDbfStock::kType, L"L"}});
        clients.Row({{CDbfClient::kIdClient, L"K1"}, {30, L"12345678"}, {31, L"CZ12345678"}});
        payments.Row({{CDbfPaymentType::kIdPayType, L"HOT"}, {CDbfPaymentType::kFlags, L"C"}});
        types.Row({{CDbfOrderType::kIdOrderType, L"PRODEJ"}, {CDbfOrderType::kOptions, L"IO"}});
        // The desk starts at 1000 on both sides; in SQLite the close brings it to 11000 and the
        // storno back to 1000.
        desks.Row({{CDbfCash::kIdCash, desk}, {CDbfCash::kCredit, L"1000"}});
        load += "INSERT INTO cash VALUES(" + Quoted(desk) + ",1000);\n";
        for (int i = 0; i < kProducts; ++i) {
            const std::wstring id = ProductId(i);
            products.Row({{CDbfProduct::kIdProduct, id}, {CDbfProduct::kIdVat, L"1"}});
            // Every product starts with 50 pieces, which makes the whole stock 5,000,000.
            stock.Row({{CDbfStockDetail::kIdStock, L"L"}, {CDbfStockDetail::kIdProduct, id},
                       {CDbfStockDetail::kStockPcs, L"50"}});
            load += "INSERT INTO stde VALUES('L'," + Quoted(id) + ",50);\n";
        }
        for (int o = 0; o < kOrders; ++o) {
            const std::wstring order = Id(L"OB%06d", o);
            // Base 8264.46 and VAT 1735.54 make 10000, which is also 100 lines of 2 pieces at 50.
            // round() books this sum as a literal, so a new price, quantity or line count has to
            // be carried over there.
            headers.Row({{CDbfOrder::kIdOrder, order}, {CDbfOrder::kIdClient, L"K1"},
                         {CDbfOrder::kIdOrderType, L"PRODEJ"}, {CDbfOrder::kIdPaymentType, L"HOT"},
                         {CDbfOrder::kIssueDate, L"17.12.2026 08:00:00"}, {CDbfOrder::kBaseVat1, L"8264.46"},
                         {CDbfOrder::kTotalVat1, L"1735.54"}});
            // The replicated mark starts at 1 so that the storno's replicated=0 really changes the
            // row.
            load += "INSERT INTO ordr VALUES(" + Quoted(order) + ",'N','','',1);\n";
            for (int j = 0; j < kLines; ++j) {
                const std::wstring product = ProductId(LineProduct(o, j));
                lines.Row({{CDbfOrderDetail::kIdOrder, order}, {CDbfOrderDetail::kIdClient, L"K1"},
                           {CDbfOrderDetail::kIdProduct, product}, {CDbfOrderDetail::kLine, std::to_wstring(j + 1)},
                           {CDbfOrderDetail::kOrderPcs, L"2"}, {CDbfOrderDetail::kDeliveredPcs, L"2"},
                           {CDbfOrderDetail::kUnitPrice, L"50"}, {CDbfOrderDetail::kIdVat, L"1"}});
                load += "INSERT INTO ordd VALUES(" + Quoted(order) + "," + Quoted(product) + ",2,'N');\n";
            }
        }
        for (int i = 0; i < kCashDocuments; ++i) {
            const std::wstring doc = Id(L"CD%07d", i);
            // These ids run from CD0000000 to CD0019999, clear of the CDP0001 and CDV0001 that
            // round() inserts.
            cash.Row({{CDbfCashDetail::kIdCash, desk}, {CDbfCashDetail::kIdDoc, doc}, {CDbfCashDetail::kIO, L"I"},
                      {CDbfCashDetail::kType, L"PL"}, {CDbfCashDetail::kAmount, L"1"}});
            load += "INSERT INTO cshd VALUES(" + Quoted(desk) + "," + Quoted(doc) + ",'I','PL','',1,0);\n";
        }
        for (int i = 0; i < kVisits; ++i) {
            visits.Row({{CDbfVisit::kIdClient, L"K1"}});
            load += "INSERT INTO vist VALUES('K1',0,0);\n";
        }
        // A row that failed to be written ends the test here, before the commit, so no time is
        // taken on partly filled tables.
        ASSERT_EQ(0, products.failed + stock.failed + stocks.failed + headers.failed + lines.failed + cash.failed +
                         desks.failed + visits.failed + clients.failed + payments.failed + types.failed);
    }
    // The same eleven tables the writers filled; a table added there belongs in this list too.
    for (CDatabaseFile* t : std::initializer_list<CDatabaseFile*>{
             &g_dbfProduct, &g_dbfStock, &g_dbfStockDetail, &g_dbfOrder, &g_dbfOrderDetail, &g_dbfCashDetail,
             &g_dbfCash, &g_dbfVisit, &g_dbfClient, &g_dbfPaymentType, &g_dbfOrderType})
        data.Touch(*t);
    data.Commit();
    // Built after the inserts, so each index is made once instead of being kept up row by row.
    // They cover the lookups round() makes by stock, order and product; stio and vist are never
    // searched and have none.
    load += "CREATE INDEX stde_key ON stde(stock, product);\nCREATE INDEX ordd_key ON ordd(ord, product);\n"
            "CREATE INDEX ordr_key ON ordr(id);\nCREATE INDEX side_key ON side(stock, doc, product);\n"
            "CREATE INDEX cshd_key ON cshd(cash, doc);\nCOMMIT;\n";
    std::printf("data written in %.1f s\n", Now() - buildStart);

    // The same changes for SQLite: the close takes the goods, books the cash and closes the
    // document and its lines; the storno brings the goods back, pays the cash out and cancels it.
    const auto round = [&](bool storno) {
        // The storno's stock document has its own id, while the order itself is still found as
        // OB000000.
        const std::string doc = storno ? "'XB000000'" : "'OB000000'";
        std::string sql = "BEGIN;\n";
        sql += "INSERT INTO cshd VALUES(" + Quoted(desk) + "," + (storno ? "'CDV0001'" : "'CDP0001'") + "," +
               (storno ? "'O','RF'" : "'I','BI'") + ",'OB000000',10000,0);\n";
        sql += std::string("UPDATE cash SET credit=credit") + (storno ? "-" : "+") + "10000 WHERE id=" + Quoted(desk) + ";\n";
        sql += "INSERT INTO stio VALUES('L'," + doc + "," + (storno ? "'I'" : "'O'") + ",'C');\n";
        for (int j = 0; j < kLines; ++j) {
            const std::string p = Quoted(ProductId(LineProduct(0, j)));
            // This insert must come before the stock update below, because its subquery keeps the
            // count as it was: 50 at the close, 48 at the storno. After the update it would store
            // 48 and 50.
            sql += "INSERT INTO side VALUES('L'," + doc + "," + p + ",2,(SELECT pcs FROM stde WHERE stock='L' AND product=" +
                   p + "));\n";
            sql += std::string("UPDATE stde SET pcs=pcs") + (storno ? "+" : "-") + "2 WHERE stock='L' AND product=" + p + ";\n";
            // Order and product together pick a single line, since no product repeats within an
            // order.
            sql += "UPDATE ordd SET state=" + std::string(storno ? "'S'" : "'B'") + " WHERE ord='OB000000' AND product=" +
                   p + ";\n";
        }
        sql += "UPDATE ordr SET state=" + std::string(storno ? "'S'" : "'B'") + ", stock='L', stockdoc=" + doc +
               (storno ? ", replicated=0" : "") + " WHERE id='OB000000';\n";
        sql += "COMMIT;\n";
        return sql;
    };

    // Ours, warm as SQLite's indexes are: a close and a storno of another order first build the
    // lookups by product that every later close finds ready.
    CModOrder& m = world.Module();
    // Stays 0 for both orders, in step with round(), which changes no row of vist.
    m.CreateVisit = 0;
    m.SetContext(nullptr, L"K1", nullptr, L"OB000999", nullptr, nullptr, CDateTime::Zero());
    m.ApplyOrderType(L"IO", L"L", nullptr, nullptr);
    world.boxes.Script({IDYES, IDYES});
    ASSERT_EQ(1, m.CloseDocument(nullptr));
    // The same call does both jobs: the first closes the order, the second, finding it closed,
    // cancels it.
    ASSERT_EQ(1, m.CloseDocument(nullptr));
    m.SetContext(nullptr, L"K1", nullptr, kOrder, nullptr, nullptr, CDateTime::Zero());
    m.ApplyOrderType(L"IO", L"L", nullptr, nullptr);
    // The answers are scripted before the clock starts, so only the two calls are timed.
    world.boxes.Script({IDYES, IDYES});
    const double start = Now();
    ASSERT_EQ(1, m.CloseDocument(nullptr));
    // One reading ends the close and starts the storno.
    const double closed = Now();
    ASSERT_EQ(1, m.CloseDocument(nullptr));
    const double cancelled = Now();
    world.boxes.Forget();

    // SQLite, with the same rows.
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::wstring loadFile = data.File(L"close_load.sql"), closeFile = data.File(L"close.sql"),
                       stornoFile = data.File(L"storno.sql");
    const std::string closeSql = round(false), stornoSql = round(true);
    ASSERT_TRUE(WriteFileBytes(loadFile, load.data(), load.size()));
    ASSERT_TRUE(WriteFileBytes(closeFile, closeSql.data(), closeSql.size()));
    ASSERT_TRUE(WriteFileBytes(stornoFile, stornoSql.data(), stornoSql.size()));
    const std::string db = UnixPathOf(data.File(L"close.sqlite"));
    const std::string program = UnixPathOf(data.File(L"commit_sqlite"));
    // Without PALVOR_TEST_SOURCE the C source is looked for under the current folder.
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/commit_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(loadFile) + "'"));
    std::string timed, sums;
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' '" + UnixPathOf(closeFile) + "' '" +
                                    UnixPathOf(stornoFile) + "'",
                                &timed))
        << timed;
    double sqliteClose = 0, sqliteStorno = 0;
    // Both times must be read; otherwise the test stops and shows the program's output.
    ASSERT_EQ(2, std::sscanf(timed.c_str(), "close %lf storno %lf", &sqliteClose, &sqliteStorno)) << timed;
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' \"SELECT printf('%.3f', (SELECT TOTAL(pcs) FROM stde))\"", &sums));
    double sqliteStock = 0;
    ASSERT_EQ(1, std::sscanf(sums.c_str(), "%lf", &sqliteStock)) << sums;

    // The module goes before the tables it worked on are closed.
    world.module.reset();
    ASSERT_TRUE(CloseAllTables());
    // Opening the tables again makes the sum come from what the commits left on disk, not from
    // rows still in memory.
    ASSERT_TRUE(OpenAllTables((data.Dir().Path() + L"\\").c_str()));
    const double stock = Sum(g_dbfStockDetail, CDbfStockDetail::kStockPcs);
    const double ours = closed - start, oursStorno = cancelled - closed;
    std::printf("close of %d lines with its commit: module %8.1f ms   SQLite %8.1f ms   (module/SQLite %.2f)\n", kLines,
                ours * 1000, sqliteClose * 1000, sqliteClose > 0 ? ours / sqliteClose : 0);
    std::printf("storno with its commit:           module %8.1f ms   SQLite %8.1f ms   (module/SQLite %.2f)\n",
                oursStorno * 1000, sqliteStorno * 1000, sqliteStorno > 0 ? oursStorno / sqliteStorno : 0);
    std::printf("(one transaction each, journal_mode=DELETE, synchronous=FULL)\n");
    std::printf("sum of STDE: module %.3f   SQLite %.3f\n", stock, sqliteStock);
    // Each storno returns what its close took, so both sums should be 5,000,000 again, although
    // the module ran two pairs and SQLite one. The tolerance is half of the last decimal that
    // SQLite's sum is printed with.
    EXPECT_NEAR(sqliteStock, stock, 0.0005);
}

}  // namespace
