// A stock-out of a 1,000-line document and an inventory of the same size
// against a stock of 100,000 products (a tenth of them tracked in batches,
// the documents' tracked lines with their items), then the commit of the six
// stock tables as one set; beside SQLite applying the same row updates,
// inserts and deletes to the same rows in one transaction (rollback journal,
// synchronous FULL; commit_sqlite.c built with the host's gcc and
// libsqlite3), timed in the same run. Prints both times; the stock sums of
// both must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "database/DatabaseFile.h"
#include "stock/ModStock.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"
#include "tests/stock/ItemIOOptions.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tools/bench/BenchData.h"

namespace {

using namespace bench;
using Item = StockItemColumns;

constexpr int kProducts = 100000;
constexpr int kLines = 1000;
constexpr const wchar_t* kStock = L"ST";

using Writer = benchkit::RowWriter;

// The fixture's numbers: product i is tracked when i % 10 is 0 and holds 20 + i % 7, in batches L1 (10)
// and L2 (the rest) when tracked. Stock-out line k takes 1 + k % 3 of product k * 100 + k % 10 (from L1);
// inventory line k counts 5 + k % 11 of product k * 100 + 50 + k % 10 (all in L2, so L1 leaves the stock).
bool Tracked(int product) { return product % 10 == 0; }
// Holdings run from 20 to 26. With 10 pieces in L1, a tracked product keeps 10 to 16 in L2, so
// neither batch starts empty.
int Held(int product) { return 20 + product % 7; }
// The last two digits are 00 to 09 here and 50 to 59 in CountedProduct, so the two documents never
// share a product and the order of the two postings does not change the result. Line k is tracked
// in either document when k % 10 is 0, which makes 100 tracked lines in each.
int OutProduct(int k) { return k * 100 + k % 10; }
int OutPcs(int k) { return 1 + k % 3; }
int CountedProduct(int k) { return k * 100 + 50 + k % 10; }
// Counts run from 5 to 15 and so stay below each product's holding of at least 20: every inventory
// line lowers the stock.
int Counted(int k) { return 5 + k % 11; }
std::wstring ProductId(int i) { return Id(L"P%06d", i); }
std::string Num(int n) { return std::to_string(n); }

// Adds one column over a fresh recordset of the table, without a document or stock filter; an
// empty table gives 0.
double Sum(CDatabaseFile& table, int column) {
    CRecordsetMaster rs(&table);
    double sum = 0;
    for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext()) sum += rs.GetField(column).GetDouble();
    return sum;
}

TEST(StockPostingBench, StockOutAndInventoryOfAThousandLinesThenTheCommit) {
    MessageBoxRecorder boxes;
    ItemIOOptions options;
    SalesData data;
    // Turning the journal off affects only the connection that loads this script. The posting runs
    // later in another process, on its own connection, so it is timed with its own journal mode.
    std::string load =
        "PRAGMA journal_mode=OFF;\nBEGIN;\n"
        "CREATE TABLE stde(stock TEXT, product TEXT, pcs REAL);\n"
        "CREATE TABLE stit(stock TEXT, product TEXT, item TEXT, pcs REAL);\n"
        "CREATE TABLE side(stock TEXT, doc TEXT, product TEXT, pcs REAL, req REAL, old REAL);\n"
        "CREATE TABLE siit(stock TEXT, doc TEXT, product TEXT, item TEXT, pcs REAL, req REAL, old REAL);\n";
    const double buildStart = Now();
    {
        Writer products(g_dbfProduct), stock(g_dbfStockDetail), items(g_dbfStockItem), stocks(g_dbfStock);
        stocks.Row({{CDbfStock::kIdStock, kStock}, {CDbfStock::kType, L"L"}});
        for (int i = 0; i < kProducts; ++i) {
            const std::wstring id = ProductId(i);
            products.Row({{CDbfProduct::kIdProduct, id}, {CDbfProduct::kFlags, Tracked(i) ? L"B" : L""}});
            stock.Row({{CDbfStockDetail::kIdStock, kStock}, {CDbfStockDetail::kIdProduct, id},
                       {CDbfStockDetail::kStockPcs, std::to_wstring(Held(i))}});
            load += "INSERT INTO stde VALUES('ST'," + Quoted(id) + "," + Num(Held(i)) + ");\n";
            // An untracked product has only its stock row. The 10,000 tracked ones get two batch
            // rows each, 20,000 in all, whose quantities add up to the stock row.
            if (!Tracked(i)) continue;
            items.Row({{Item::kIdStock, kStock}, {Item::kIdProduct, id}, {Item::kIdItem, L"L1"}, {Item::kStockPcs, L"10"}});
            items.Row({{Item::kIdStock, kStock}, {Item::kIdProduct, id}, {Item::kIdItem, L"L2"},
                       {Item::kStockPcs, std::to_wstring(Held(i) - 10)}});
            load += "INSERT INTO stit VALUES('ST'," + Quoted(id) + ",'L1',10);\n";
            load += "INSERT INTO stit VALUES('ST'," + Quoted(id) + ",'L2'," + Num(Held(i) - 10) + ");\n";
        }
        Writer headers(g_dbfStockIO), lines(g_dbfStockIODetail), docItems(g_dbfStockIOItem);
        headers.Row({{CDbfStockIO::kIdStock, kStock}, {CDbfStockIO::kIdDoc, L"SO"}, {CDbfStockIO::kType, L"O"},
                     {CDbfStockIO::kState, L"P"}});
        headers.Row({{CDbfStockIO::kIdStock, kStock}, {CDbfStockIO::kIdDoc, L"SV"}, {CDbfStockIO::kType, L"V"},
                     {CDbfStockIO::kState, L"P"}});
        // Each pass writes one line for SO and one for SV, so the lines of the two documents
        // alternate in the file instead of lying in two blocks.
        for (int k = 0; k < kLines; ++k) {
            const struct {
                const wchar_t* doc;
                int product, pcs;
                const wchar_t* item;
            } docLines[] = {{L"SO", OutProduct(k), OutPcs(k), L"L1"}, {L"SV", CountedProduct(k), Counted(k), L"L2"}};
            for (const auto& l : docLines) {
                const std::wstring id = ProductId(l.product), pcs = std::to_wstring(l.pcs);
                lines.Row({{CDbfStockIODetail::kIdStock, kStock}, {CDbfStockIODetail::kIdDoc, l.doc},
                           {CDbfStockIODetail::kIdProduct, id}, {CDbfStockIODetail::kStockPcs, pcs}});
                load += "INSERT INTO side VALUES('ST'," + Quoted(l.doc) + "," + Quoted(id) + "," + Num(l.pcs) + ",0,0);\n";
                if (!Tracked(l.product)) continue;
                // The item row carries the line's whole quantity, both as its pieces and as its
                // requirement. For the inventory this is the counted number, which is why the SQL
                // posting below leaves req alone on the L2 rows.
                docItems.Row({{Item::kIdStock, kStock}, {Item::kIdDoc, l.doc}, {Item::kIdProduct, id},
                              {Item::kIdItem, l.item}, {Item::kStockPcs, pcs}, {Item::kReqPcs, pcs}});
                load += "INSERT INTO siit VALUES('ST'," + Quoted(l.doc) + "," + Quoted(id) + "," + Quoted(l.item) + "," +
                        Num(l.pcs) + "," + Num(l.pcs) + ",0);\n";
            }
        }
        ASSERT_EQ(0, products.failed + stock.failed + items.failed + stocks.failed + headers.failed + lines.failed +
                         docItems.failed);
    }
    // These are the seven tables filled above. They are committed before the clock starts, so the
    // timed commit carries the postings' changes and not the fixture.
    for (CDatabaseFile* t : std::initializer_list<CDatabaseFile*>{&g_dbfProduct, &g_dbfStock, &g_dbfStockDetail,
                                                                  &g_dbfStockItem, &g_dbfStockIO, &g_dbfStockIODetail,
                                                                  &g_dbfStockIOItem})
        data.Touch(*t);
    data.Commit();
    // Each index covers the columns of the WHERE clauses in the posting script, so SQLite finds
    // every row it updates or deletes by key and does not scan 100,000 stock rows.
    load += "CREATE INDEX stde_key ON stde(stock, product);\nCREATE INDEX stit_key ON stit(stock, product, item);\n"
            "CREATE INDEX side_key ON side(stock, doc, product);\nCREATE INDEX siit_key ON siit(stock, doc, product, item);\n"
            "COMMIT;\n";
    std::printf("data written in %.1f s\n", Now() - buildStart);

    // The same changes for SQLite, written as the posting makes them: the old quantities into the
    // document, the stock rows moved, the uncounted batch written under the inventory and dropped.
    std::string posting = "BEGIN;\n";
    // This is a subquery that SQLite evaluates when the statement runs, not a number fixed here. A
    // statement that needs the quantity from before the posting must therefore stand ahead of the
    // one that changes the stock row.
    const auto stockOf = [](const std::string& p) { return "(SELECT pcs FROM stde WHERE stock='ST' AND product=" + p + ")"; };
    const auto itemOf = [](const std::string& p, const char* item) {
        return "(SELECT pcs FROM stit WHERE stock='ST' AND product=" + p + " AND item='" + item + "')";
    };
    for (int k = 0; k < kLines; ++k) {
        const std::string p = Quoted(ProductId(OutProduct(k))), q = Num(OutPcs(k));
        // The old quantity is saved before the stock is reduced; in the other order old would hold
        // the new stock. For k = 10, product 1000 holds 26 and loses 2: old becomes 26, the stock
        // 24, and batch L1 goes from 10 to 8.
        posting += "UPDATE side SET old=" + stockOf(p) + " WHERE stock='ST' AND doc='SO' AND product=" + p + ";\n";
        posting += "UPDATE stde SET pcs=pcs-" + q + " WHERE stock='ST' AND product=" + p + ";\n";
        if (!Tracked(OutProduct(k))) continue;
        posting += "UPDATE siit SET old=" + itemOf(p, "L1") + " WHERE stock='ST' AND doc='SO' AND product=" + p +
                   " AND item='L1';\n";
        posting += "UPDATE stit SET pcs=pcs-" + q + " WHERE stock='ST' AND product=" + p + " AND item='L1';\n";
    }
    for (int k = 0; k < kLines; ++k) {
        const std::string p = Quoted(ProductId(CountedProduct(k))), c = Num(Counted(k));
        // The inventory line ends up with the difference in pcs and the count in req. For k = 1,
        // product 151 holds 24 and 6 are counted: old is 24, req 6, pcs -18 and the stock row is
        // set to 6.
        posting += "UPDATE side SET old=" + stockOf(p) + ", req=" + c + ", pcs=" + c + "-" + stockOf(p) +
                   " WHERE stock='ST' AND doc='SV' AND product=" + p + ";\n";
        posting += "UPDATE stde SET pcs=" + c + " WHERE stock='ST' AND product=" + p + ";\n";
        if (!Tracked(CountedProduct(k))) continue;
        // The batch differences must add up to the line's. For k = 0, product 50 holds 21 and 5
        // are counted, a difference of -16: L2 goes from 11 to 5, which is -6, and the uncounted
        // L1 brings the other -10.
        posting += "UPDATE siit SET old=" + itemOf(p, "L2") + ", pcs=" + c + "-" + itemOf(p, "L2") +
                   " WHERE stock='ST' AND doc='SV' AND product=" + p + " AND item='L2';\n";
        posting += "UPDATE stit SET pcs=" + c + " WHERE stock='ST' AND product=" + p + " AND item='L2';\n";
        // The insert records L1 with its full 10 pieces as old quantity and as a negative change,
        // then its stock row goes. Over the 100 tracked lines the document items grow from 200
        // rows to 300 and the stock batches shrink from 20,000 to 19,900.
        posting += "INSERT INTO siit VALUES('ST','SV'," + p + ",'L1',-10,0,10);\n";
        posting += "DELETE FROM stit WHERE stock='ST' AND product=" + p + " AND item='L1';\n";
    }
    posting += "COMMIT;\n";

    // Ours: the two postings, quiet as the order close runs them, then the set's commit.
    CModStock& docs = StockDocumentsModule();
    CModStock& stocks = StockModule();
    // The clock starts before the selections, so finding the stock and the document counts as part
    // of our time.
    const double start = Now();
    ASSERT_EQ(1, docs.SelectStock(kStock, 1));
    ASSERT_EQ(1, docs.SelectDocument(L"SO"));
    ASSERT_EQ(1, stocks.SelectStock(kStock, 1));
    // Quiet is set after the Init call, so nothing that call fills in can replace it. The same
    // order is kept for the inventory's parameters.
    StockPostingParams out;
    out.InitForStockOut(nullptr);
    out.Quiet = 1;
    docs.PostStockOut(stocks, out);
    const double outDone = Now();
    // Only the document changes between the postings; both modules stay on stock ST.
    ASSERT_EQ(1, docs.SelectDocument(L"SV"));
    StockPostingParams inventory;
    inventory.InitForStockIn(nullptr);
    inventory.Quiet = 1;
    // The inventory goes through PostStockIn as well, and this field is what sets its parameters
    // apart from those of a plain stock-in.
    inventory.ZeroLinesOrInventory = 1;
    docs.PostStockIn(nullptr, stocks, inventory, 0);
    const double inventoryDone = Now();
    // The product table is left out because the postings change only stock and document rows. The
    // commit lies inside the timed span, as SQLite's COMMIT does.
    CDatabaseFile* const set[] = {&g_dbfStock,   &g_dbfStockDetail,   &g_dbfStockItem,
                                  &g_dbfStockIO, &g_dbfStockIODetail, &g_dbfStockIOItem};
    ASSERT_EQ(S_OK, CommitTables(set, std::size(set)));
    const double end = Now();
    // The outcomes are checked after the last time stamp, so the checks add nothing to the
    // measured time.
    EXPECT_EQ(0, out.Failed);
    EXPECT_EQ(0, out.HasDifferenceAbove());
    EXPECT_EQ(0, inventory.Failed);
    EXPECT_EQ(0, inventory.HasDifferenceAbove());

    // SQLite, with the same rows.
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::wstring loadFile = data.File(L"posting_load.sql"), postingFile = data.File(L"posting.sql");
    ASSERT_TRUE(WriteFileBytes(loadFile, load.data(), load.size()));
    ASSERT_TRUE(WriteFileBytes(postingFile, posting.data(), posting.size()));
    const std::string db = UnixPathOf(data.File(L"posting.sqlite"));
    const std::string program = UnixPathOf(data.File(L"commit_sqlite"));
    // Compiling the program and loading the database are separate commands ahead of the timed one,
    // and the time used is the one the program itself prints, so neither they nor process start-up
    // on this side enter the comparison.
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/commit_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(loadFile) + "'"));
    std::string timed, sums;
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' '" + UnixPathOf(postingFile) + "'", &timed)) << timed;
    double sqlite = 0;
    ASSERT_EQ(1, std::sscanf(timed.c_str(), "posting %lf", &sqlite)) << timed;
    // The three totals come back in the order stock, stock batches, document items, which the
    // sscanf below relies on. TOTAL gives 0.0 and not NULL for an empty table, so three numbers
    // can always be read.
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' \"SELECT printf('%.3f %.3f %.3f', (SELECT TOTAL(pcs) FROM stde), "
                                "(SELECT TOTAL(pcs) FROM stit), (SELECT TOTAL(pcs) FROM siit))\"",
                                &sums));
    double sqliteStock = 0, sqliteItems = 0, sqliteDocItems = 0;
    ASSERT_EQ(3, std::sscanf(sums.c_str(), "%lf %lf %lf", &sqliteStock, &sqliteItems, &sqliteDocItems)) << sums;

    // Our sums read back from the files.
    ASSERT_TRUE(CloseAllTables());
    ASSERT_TRUE(OpenAllTables((data.Dir().Path() + L"\\").c_str()));
    const double stock = Sum(g_dbfStockDetail, CDbfStockDetail::kStockPcs);
    const double items = Sum(g_dbfStockItem, Item::kStockPcs);
    const double docItems = Sum(g_dbfStockIOItem, Item::kStockPcs);

    const double ours = end - start;
    // The three parts are the gaps between four consecutive time stamps, so they add up to the
    // total on the next line.
    std::printf("stock-out of %d lines %.1f ms, inventory of %d lines %.1f ms, commit of the six tables %.1f ms\n",
                kLines, (outDone - start) * 1000, kLines, (inventoryDone - outDone) * 1000, (end - inventoryDone) * 1000);
    std::printf("postings and commit: module %8.1f ms   SQLite %8.1f ms   (module/SQLite %.2f; one transaction, "
                "journal_mode=DELETE, synchronous=FULL)\n",
                ours * 1000, sqlite * 1000, sqlite > 0 ? ours / sqlite : 0);
    std::printf("sums of STDE, STIT, SIIT: module %.3f %.3f %.3f   SQLite %.3f %.3f %.3f\n", stock, items, docItems,
                sqliteStock, sqliteItems, sqliteDocItems);
    // The tolerance is half of the last digit in SQLite's three-decimal output. Fixture quantities
    // are whole numbers, so a single piece posted differently exceeds it by far.
    EXPECT_NEAR(sqliteStock, stock, 0.0005);
    EXPECT_NEAR(sqliteItems, items, 0.0005);
    EXPECT_NEAR(sqliteDocItems, docItems, 0.0005);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
