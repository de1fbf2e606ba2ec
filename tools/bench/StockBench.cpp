// The available quantity of every product of a stock of 100,000 products for
// one client (with 20,000 blocked rows of 200 clients on the stock), and a
// 100,000-product list filtered by the on-stock criterion, beside SQLite
// computing the same quantities with the same blocked sums over the same rows
// with indexed prepared statements: a small C program on the host
// (tools/bench/stock_sqlite.c, built with the host's gcc and libsqlite3),
// timed in the same run. Prints both sets of times; the counts must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/bench/BenchData.h"
#include "stock/ModStock.h"
#include "tables/ClientTables.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// Compares the stock module with SQLite on two tasks: the available quantity of each product for
// one client, and a product list filtered by the on-stock criterion. The rows go into the
// program's tables and, with the same values, into an SQL script. Once they are committed and the
// stock is selected, the module's two tasks are timed. The script is then loaded and a compiled C
// program does the same work in SQLite. A sum of quantities and two counts decide whether both
// sides agree; the times are printed without a limit.
constexpr int kProducts = 100000;
constexpr int kClients = 200;
constexpr int kBlockedRows = 20000;
constexpr const wchar_t* kStock = L"ST01";
// K001 is the one generated client with a parent, K000, so the measured queries have a parent to
// deal with. Both codes must match the "K%03d" pattern used for the client rows.
constexpr const wchar_t* kClient = L"K001";
constexpr const wchar_t* kParent = L"K000";

using namespace bench;

using Writer = benchkit::RowWriter;

TEST(StockBench, AvailableQuantitiesAndTheOnStockFilter) {
    // Set up before anything else, so that the check at the end covers the whole test.
    MessageBoxRecorder boxes;
    SalesData data;
    std::string sql =
        "BEGIN;\n"
        "CREATE TABLE prod(id TEXT PRIMARY KEY, unit TEXT, pcsperunit REAL, flags TEXT);\n"
        "CREATE TABLE stde(stock TEXT, product TEXT, pcs REAL, blocked REAL);\n"
        "CREATE TABLE stbl(stock TEXT, client TEXT, product TEXT, pcs REAL);\n";
    const double buildStart = Now();
    {
        // The block ends the writers' lives before the tables are touched and committed.
        Writer products(g_dbfProduct), quantities(g_dbfStockDetail), blocked(g_dbfStockBlocked), clients(g_dbfClient);
        Writer stocks(g_dbfStock);
        stocks.Row({{CDbfStock::kIdStock, kStock}, {CDbfStock::kType, L"L"}});
        for (int i = 0; i < kProducts; ++i) {
            const std::wstring id = Id(L"P%06d", i);
            // Every tenth product is a pack of six of the one before, with no row of its own on the
            // stock; every hundredth a service.
            const bool pack = i % 10 == 9, service = i % 100 == 50;
            // Product 9 is a pack of product 8, which has a stock row of its own. No product is
            // both pack and service, as the service numbers end in 50 and the pack numbers in 9.
            const std::wstring unit = pack ? Id(L"P%06d", i - 1) : L"";
            products.Row({{CDbfProduct::kIdProduct, id}, {CDbfProduct::kIdUnit, unit},
                          {CDbfProduct::kPcsPerUnit, pack ? L"6" : L""}, {CDbfProduct::kFlags, service ? L"V" : L""}});
            // A product that is no pack gets 0 pieces per unit here, while the table field is left
            // empty.
            sql += "INSERT INTO prod VALUES(" + Quoted(id) + "," + Quoted(unit) + "," + (pack ? "6" : "0") + "," +
                   (service ? "'V'" : "''") + ");\n";
            // Packs get no stock row, which leaves 90,000 rows for 100,000 products.
            if (pack) continue;
            // Stock runs from 0 to 39 pieces and the held quantity from 0 to 4. Some products have
            // more held than on stock: product 23 has 161 % 40 = 1 piece and 3 held.
            const std::wstring pcs = std::to_wstring((i * 7) % 40), held = std::to_wstring(i % 5);
            quantities.Row({{CDbfStockDetail::kIdStock, kStock}, {CDbfStockDetail::kIdProduct, id},
                            {CDbfStockDetail::kStockPcs, pcs}, {CDbfStockDetail::kBlocked, held}});
            sql += "INSERT INTO stde VALUES(" + Quoted(kStock) + "," + Quoted(id) + "," + Narrow(pcs) + "," + Narrow(held) +
                   ");\n";
        }
        for (int c = 0; c < kClients; ++c)
            clients.Row({{CDbfClient::kIdClient, Id(L"K%03d", c)}, {CDbfClient::kIdParent, c == 1 ? kParent : L""}});
        // Each client gets 100 blocked rows. As 37 shares no factor with 100,000, the 20,000 rows
        // fall on different products: row 1 blocks 2 pieces of P000037 for K001.
        for (int r = 0; r < kBlockedRows; ++r) {
            const std::wstring client = Id(L"K%03d", r % kClients);
            const std::wstring product = Id(L"P%06d", static_cast<int>((static_cast<long>(r) * 37) % kProducts));
            const std::wstring pcs = std::to_wstring(1 + r % 3);
            blocked.Row({{CDbfStockBlocked::kIdStock, kStock}, {CDbfStockBlocked::kIdClient, client},
                         {CDbfStockBlocked::kIdProduct, product}, {CDbfStockBlocked::kPcs, pcs}});
            sql += "INSERT INTO stbl VALUES(" + Quoted(kStock) + "," + Quoted(client) + "," + Quoted(product) + "," +
                   Narrow(pcs) + ");\n";
        }
        // One failed row in any of the five writers makes the sum nonzero and stops the test,
        // since the two data sets would then differ.
        ASSERT_EQ(0, products.failed + quantities.failed + blocked.failed + clients.failed + stocks.failed);
    }
    for (CDatabaseFile* table :
         {static_cast<CDatabaseFile*>(&g_dbfProduct), static_cast<CDatabaseFile*>(&g_dbfStockDetail),
          static_cast<CDatabaseFile*>(&g_dbfStockBlocked), static_cast<CDatabaseFile*>(&g_dbfClient),
          static_cast<CDatabaseFile*>(&g_dbfStock)})
        data.Touch(*table);
    data.Commit();
    // The indexes are built once, after the rows are in, and the COMMIT ends the transaction
    // opened at the top of the script.
    sql += "CREATE INDEX stde_key ON stde(stock, product);\nCREATE INDEX stbl_key ON stbl(stock, product, client);\n"
           "COMMIT;\n";
    std::printf("data written in %.1f s\n", Now() - buildStart);

    // Ours: every product's quantity for the client, then the product list filtered by the criterion.
    CModStock& module = StockModule();
    // The calls below name a product and a client but no stock, so the stock has to be selected
    // first.
    ASSERT_EQ(1, module.SelectStock(kStock, 1));
    double checksum = 0;
    int positive = 0;
    const double quantitiesStart = Now();
    // Formatting the product code is part of the measured time. The comparison counts as 0 or 1,
    // so positive ends as the number of products with something available.
    for (int i = 0; i < kProducts; ++i) {
        const double q = module.GetAvailablePcs(Id(L"P%06d", i).c_str(), kClient);
        checksum += q;
        positive += q > 0;
    }
    const double quantities = Now() - quantitiesStart;

    CRecordsetMaster products(&g_dbfProduct);
    // The recordset takes over the criterion through the unique_ptr. Setting it is not timed; the
    // clock starts just before the slot is built.
    products.SetCriteria(CDbfProduct::kIdProduct, std::make_unique<CModStock::CCriteriaProductOnStock>(kClient), 0, false);
    const double filterStart = Now();
    // The returned number is taken as the count of products that pass, and is compared with
    // SQLite's below.
    const int passing = products.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    const double filter = Now() - filterStart;

    // SQLite, with the same rows.
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::string db = UnixPathOf(data.File(L"stock.sqlite"));
    const std::wstring load = data.File(L"stock.sql");
    // The script is written through its Windows path and read by the host's sqlite3 through the
    // Unix form of the same path.
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    const std::string program = UnixPathOf(data.File(L"stock_sqlite"));
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/stock_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));
    std::string out;
    // The parent is passed as an argument because the SQL script has no client table to look it up
    // in.
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' " + std::to_string(kProducts) + " " + Narrow(kStock) + " " +
                                    Narrow(kClient) + " " + Narrow(kParent),
                                &out));
    double sqliteQuantities = 0, sqliteFilter = 0, sqliteChecksum = 0;
    int sqlitePositive = 0, sqlitePassing = 0;
    // Fewer than five values mean that the program printed something else; the text is then shown
    // with the failure.
    ASSERT_EQ(5, std::sscanf(out.c_str(), "quantities %lf filter %lf checksum %lf positive %d passing %d",
                             &sqliteQuantities, &sqliteFilter, &sqliteChecksum, &sqlitePositive, &sqlitePassing))
        << out;

    // A ratio above 1 means the module took longer than SQLite.
    std::printf("quantities: module %8.1f ms   SQLite %8.1f ms   (module/SQLite %.2f; %d of %d available)\n",
                quantities * 1000, sqliteQuantities * 1000, quantities / sqliteQuantities, positive, kProducts);
    std::printf("filter:     module %8.1f ms   SQLite %8.1f ms   (module/SQLite %.2f; %d of %d pass)\n", filter * 1000,
                sqliteFilter * 1000, filter / sqliteFilter, passing, kProducts);
    std::printf("checksums:  module %.3f   SQLite %.3f\n", checksum, sqliteChecksum);
    // The tolerance grows with the sum, because rounding errors add up over 100,000 doubles: a
    // checksum of 1,500,000 may differ by 0.0025.
    EXPECT_NEAR(sqliteChecksum, checksum, 0.001 + sqliteChecksum * 1e-9);
    EXPECT_EQ(sqlitePositive, positive);
    EXPECT_EQ(sqlitePassing, passing);
    // Fails if a message box came up at any point, even when the quantities agree.
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
