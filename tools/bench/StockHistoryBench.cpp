// The movement history of one product on a stock with 20,000 closed
// documents (200,000 document lines, 50,000 item rows), and the stock grid's
// net prices for a stock of 100,000 products (its first page and its last),
// beside SQLite computing the same rows on the same data in the same run
// (tools/bench/sqlite_queries.c, median of five rounds): the product's lines
// of closed documents with their signed change, and the stock rows joined to
// the price list. Row counts and sums must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/DatabaseFile.h"
#include "products/FormProductDetail.h"
#include "stock/FormStockDetail.h"
#include "stock/FormStockProductMoveDetail.h"
#include "stock/ModStock.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/SqliteBeside.h"

namespace {

using namespace bench;
using benchkit::RowWriter;
using Item = StockItemColumns;

// Product numbers run from 0 to 99,999, so the six-digit ids from ProductId sort as text in the
// same order as the numbers. The grid's last page and SQLite's OFFSET are both worked out from
// this count.
constexpr int kProducts = 100000;
constexpr int kDocuments = 20000;
constexpr int kLinesPerDocument = 10;
constexpr int kItemsEvery = 4;  // every fourth line has one item row: 50,000
constexpr int kPage = 30;
// Both sides run this many rounds and report the median, so one slow round, such as a first one
// with cold caches, does not decide the figure.
constexpr int kRounds = 5;
constexpr const wchar_t* kStock = L"ST";

std::wstring ProductId(int i) { return Id(L"P%06d", i); }
std::wstring DocId(int d) { return Id(L"D%06d", d); }
const wchar_t* TypeOf(int d) { return d % 3 == 0 ? L"I" : d % 3 == 1 ? L"O" : L"V"; }
// Line k of document d: product (d * 7 + k * 9973) % kProducts; the followed product is on line 0 of every
// tenth document.
int LineProduct(int d, int k) { return k == 0 && d % 10 == 0 ? 42 : (d * 7 + k * 9973 + 1) % kProducts; }
// Prices cycle from 1 to 50: product 49 costs 50 and product 50 costs 1 again.
int Price(int i) { return i % 50 + 1; }

TEST(StockHistoryBench, AProductsMovementsAndTheGridsNetPrices) {
    MessageBoxRecorder boxes;
    SalesData data;
    // The script gathers the same rows as the tables below, inserted in one transaction, because a
    // commit for each of several hundred thousand inserts would dominate the load.
    std::string sql =
        "PRAGMA journal_mode=OFF;\nBEGIN;\n"
        "CREATE TABLE stde(stock TEXT, product TEXT, pcs REAL);\n"
        "CREATE TABLE prld(list TEXT, product TEXT, price REAL);\n"
        "CREATE TABLE stio(stock TEXT, doc TEXT, type TEXT, state TEXT);\n"
        "CREATE TABLE side(stock TEXT, doc TEXT, product TEXT, pcs REAL, old REAL);\n"
        "CREATE TABLE siit(stock TEXT, doc TEXT, product TEXT, item TEXT, pcs REAL);\n";
    const double buildStart = Now();
    {
        // The writers live only in this block, so they are gone before the tables are touched and
        // committed. Their failure counts have to be read before the closing brace.
        RowWriter products(g_dbfProduct), stock(g_dbfStockDetail), stocks(g_dbfStock), lists(g_dbfPriceList),
            prices(g_dbfPriceListDetail), headers(g_dbfStockIO), lines(g_dbfStockIODetail), items(g_dbfStockIOItem);
        stocks.Row({{CDbfStock::kIdStock, kStock}, {CDbfStock::kType, L"L"}});
        lists.Row({{CDbfPriceList::kIdType, L"P"}, {CDbfPriceList::kIdPriceList, L"PL1"}});
        for (int i = 0; i < kProducts; ++i) {
            // Quantity and price are computed once and used for both the table row and the INSERT,
            // which keeps the two data sets equal. Product 42 holds 42 % 13 + 1 = 4 pieces at a
            // price of 43.
            const std::wstring id = ProductId(i), pcs = std::to_wstring(i % 13 + 1), price = std::to_wstring(Price(i));
            products.Row({{CDbfProduct::kIdProduct, id}});
            stock.Row({{CDbfStockDetail::kIdStock, kStock}, {CDbfStockDetail::kIdProduct, id}, {CDbfStockDetail::kStockPcs, pcs}});
            prices.Row({{CDbfPriceListDetail::kIdPriceList, L"PL1"}, {CDbfPriceListDetail::kIdProduct, id},
                        {CDbfPriceListDetail::kPriceUnit, price}});
            sql += "INSERT INTO stde VALUES('ST'," + Quoted(id) + "," + Narrow(pcs) + ");\n";
            sql += "INSERT INTO prld VALUES('PL1'," + Quoted(id) + "," + Narrow(price) + ");\n";
        }
        for (int d = 0; d < kDocuments; ++d) {
            const std::wstring doc = DocId(d);
            headers.Row({{CDbfStockIO::kIdStock, kStock}, {CDbfStockIO::kIdDoc, doc}, {CDbfStockIO::kType, TypeOf(d)},
                         {CDbfStockIO::kState, L"C"}});
            sql += "INSERT INTO stio VALUES('ST'," + Quoted(doc) + "," + Quoted(TypeOf(d)) + ",'C');\n";
            for (int k = 0; k < kLinesPerDocument; ++k) {
                const std::wstring product = ProductId(LineProduct(d, k));
                const int pcs = 1 + (d + k) % 5, old = 10 + d % 17;
                lines.Row({{CDbfStockIODetail::kIdStock, kStock}, {CDbfStockIODetail::kIdDoc, doc},
                           {CDbfStockIODetail::kIdProduct, product}, {CDbfStockIODetail::kStockPcs, std::to_wstring(pcs)},
                           {CDbfStockIODetail::kOldStockPcs, std::to_wstring(old)}});
                sql += "INSERT INTO side VALUES('ST'," + Quoted(doc) + "," + Quoted(product) + "," + std::to_string(pcs) +
                       "," + std::to_string(old) + ");\n";
                if ((d * kLinesPerDocument + k) % kItemsEvery != 0) continue;
                items.Row({{Item::kIdStock, kStock}, {Item::kIdDoc, doc}, {Item::kIdProduct, product},
                           {Item::kIdItem, L"B1"}, {Item::kStockPcs, std::to_wstring(pcs)}});
                sql += "INSERT INTO siit VALUES('ST'," + Quoted(doc) + "," + Quoted(product) + ",'B1'," +
                       std::to_string(pcs) + ");\n";
            }
        }
        ASSERT_EQ(0, products.failed + stock.failed + stocks.failed + lists.failed + prices.failed + headers.failed +
                         lines.failed + items.failed);
    }
    // The list has to name each table filled above; a table added to the fixture belongs here too.
    for (CDatabaseFile* t : std::initializer_list<CDatabaseFile*>{&g_dbfProduct, &g_dbfStock, &g_dbfStockDetail,
                                                                  &g_dbfPriceList, &g_dbfPriceListDetail, &g_dbfStockIO,
                                                                  &g_dbfStockIODetail, &g_dbfStockIOItem})
        data.Touch(*t);
    data.Commit();
    // The indexes are built after the inserts, so the load does not maintain them row by row.
    // side_key starts with stock and product because the history query looks lines up by product,
    // and stio_key serves its join from line to header.
    sql += "CREATE INDEX stde_key ON stde(stock, product);\nCREATE INDEX prld_key ON prld(list, product);\n"
           "CREATE INDEX stio_key ON stio(stock, doc);\nCREATE INDEX side_key ON side(stock, product);\nCOMMIT;\n";
    std::printf("data written in %.1f s\n", Now() - buildStart);

    // Ours: the view the movements list builds (its criteria over the slot of the product's rows) and
    // the computed change of every listed line.
    const std::wstring followed = ProductId(42);
    CRecordsetMaster& lines = StockDocumentsModule().DetailCursor;
    std::vector<double> historyTimes;
    int historyRows = 0;
    double historySum = 0;
    for (int r = 0; r < kRounds; ++r) {
        const double start = Now();
        // The product and stock are set first, since both the filter and the slot of the product's
        // rows used in the next calls depend on them. All of this is inside the timed span, as is
        // the walk over the rows.
        g_formStockProductMoves.SetProduct(followed.c_str(), kStock);
        g_formStockProductMoves.ResetFilter();
        historyRows = lines.BuildSortSlot(0, g_formStockProductMoves.ProductRowsSlot());
        lines.SelectSortSlot(0);
        // The sum starts again in each round, so after the loop it holds one round's total and not
        // five times that.
        historySum = 0;
        CRecordset row(&lines);
        for (bool on = row.MoveFirst(); on; on = row.MoveNext()) historySum += g_formStockProductMoves.RowChange(row);
        historyTimes.push_back(Now() - start);
    }

    // Ours: the stock grid's rows and the net prices of its first and last page.
    StockValuationPriceList() = L"PL1";
    CModStock& stocks = StockModule();
    std::vector<double> gridFirst, gridLast;
    double firstSum = 0, lastSum = 0;
    int gridRows = 0;
    for (int r = 0; r < kRounds; ++r) {
        double start = Now();
        // Selecting the stock, building the view and sorting it all count towards the first page's
        // time. The last page reuses that view, so its time covers only moving to the rows and
        // pricing them.
        ASSERT_EQ(1, stocks.SelectStock(kStock, 1));
        g_formStockDetail.ResetFilter();
        CRecordsetMaster& rows = stocks.DetailCursor;
        gridRows = rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        // The slot is sorted by product and then made current before the pages are read, so
        // Move(i) counts in product order, as SQLite's ORDER BY does. Row 0 is P000000.
        rows.SortSlotByColumn(0, ColumnKey(CDbfStockDetail::kIdProduct), 0);
        rows.SelectSortSlot(0);
        auto page = [&](int from, double& sum) {
            sum = 0;
            // The loop also ends when Move fails, so a view shorter than the page gives a smaller
            // sum instead of reading past its end.
            for (int i = from; i < from + kPage && rows.Move(i); ++i)
                sum += StockNetPrice(rows.GetField(CDbfStockDetail::kIdProduct).GetText().Text()) *
                       rows.GetField(CDbfStockDetail::kStockPcs).GetDouble();
        };
        page(0, firstSum);
        gridFirst.push_back(Now() - start);
        // The clock restarts here to keep the view's cost out of the last page, which starts at
        // row 100,000 - 30 = 99,970, the same row as SQLite's OFFSET.
        start = Now();
        page(gridRows - kPage, lastSum);
        gridLast.push_back(Now() - start);
    }

    // SQLite on the same rows.
    const std::string queries =
        "SELECT d.doc, CASE WHEN h.type IN ('I','C','V') THEN d.pcs WHEN h.type IN ('O','M') THEN -d.pcs ELSE 0 END, "
        "d.old FROM side d JOIN stio h ON h.stock = d.stock AND h.doc = d.doc WHERE d.stock = 'ST' AND d.product = " +
        Quoted(followed) + " AND h.state = 'C'\n"
        "SELECT d.product, d.pcs, p.price, p.price * d.pcs FROM stde d LEFT JOIN prld p ON p.list = 'PL1' AND "
        "p.product = d.product WHERE d.stock = 'ST' ORDER BY d.product LIMIT " + std::to_string(kPage) + "\n"
        "SELECT d.product, d.pcs, p.price, p.price * d.pcs FROM stde d LEFT JOIN prld p ON p.list = 'PL1' AND "
        "p.product = d.product WHERE d.stock = 'ST' ORDER BY d.product LIMIT " + std::to_string(kPage) + " OFFSET " +
        std::to_string(kProducts - kPage) + "\n";
    const benchkit::SqliteRun sqlite = benchkit::RunSqlite(data, L"history", sql, queries, kRounds);
    ASSERT_TRUE(sqlite.failure.empty()) << sqlite.failure;
    ASSERT_EQ(3u, sqlite.queries.size());
    int sqliteRows[3] = {};
    double sqliteMedian[3] = {};
    for (int i = 0; i < 3; ++i) {
        sqliteRows[i] = sqlite.queries[i].rows;
        sqliteMedian[i] = sqlite.queries[i].median;
    }
    const std::string& db = sqlite.database;
    std::string sums;
    // The timed run yields row counts and medians, so the history sum is asked for separately.
    // TOTAL returns 0.0 for no rows where SUM would return NULL, which leaves a number for sscanf
    // to read. With this fixture the sum is 662: 667 - 667 + 666 single pieces from every tenth
    // document, less the 4 of document 7168.
    ASSERT_EQ(0, RunHostCommand(
                     "sqlite3 '" + db + "' \"SELECT printf('%.2f', (SELECT TOTAL(CASE WHEN h.type IN ('I','C','V') "
                     "THEN d.pcs ELSE -d.pcs END) FROM side d JOIN stio h ON h.stock = d.stock AND h.doc = d.doc "
                     "WHERE d.stock = 'ST' AND d.product = " + Quoted(followed) + " AND h.state = 'C'))\"",
                     &sums));
    double sqliteHistorySum = 0;
    ASSERT_EQ(1, std::sscanf(sums.c_str(), "%lf", &sqliteHistorySum)) << sums;

    const double history = benchkit::Median(historyTimes), first = benchkit::Median(gridFirst),
                 last = benchkit::Median(gridLast);
    // The ratio is printed as 0 when SQLite's median is 0, which avoids a division by zero.
    std::printf("movement history of one product (%d lines): module %8.2f ms   SQLite %8.2f ms   (module/SQLite %.2f)\n",
                historyRows, history * 1000, sqliteMedian[0] * 1000, sqliteMedian[0] > 0 ? history / sqliteMedian[0] : 0);
    std::printf("stock grid first page (view of %d rows + %d prices): module %8.2f ms   SQLite %8.2f ms   (%.2f)\n",
                gridRows, kPage, first * 1000, sqliteMedian[1] * 1000, sqliteMedian[1] > 0 ? first / sqliteMedian[1] : 0);
    std::printf("stock grid last page (%d prices): module %8.2f ms   SQLite %8.2f ms   (%.2f)\n", kPage, last * 1000,
                sqliteMedian[2] * 1000, sqliteMedian[2] > 0 ? last / sqliteMedian[2] : 0);
    std::printf("aim: within 1.5x of SQLite, a page of the grid under 50 ms; first page sum %.2f, last %.2f\n", firstSum,
                lastSum);
    EXPECT_EQ(sqliteRows[0], historyRows);
    // The tolerance is half of the last digit that SQLite's two-decimal output carries.
    EXPECT_NEAR(sqliteHistorySum, historySum, 0.005);
    EXPECT_EQ(kProducts, gridRows);
    EXPECT_EQ(kPage, sqliteRows[1]);
    EXPECT_EQ(kPage, sqliteRows[2]);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
