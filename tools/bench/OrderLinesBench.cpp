// The lines page of a 1,000-line order, as a representative opens it with all
// 44 columns shown, over 50,000 products with a row on the central and on the
// mobile stock each (100,000 STDE rows) and a price row each: the first page,
// a scroll to the last line, and one quantity typed into a line with the
// document's totals following. Beside it SQLite (the host's sqlite3) computes
// the same cells (the lines joined with both stock rows and the price rows),
// the same pages and the totals over the same rows in the same run. Prints the
// times and their ratio; the checksums of the stock and price cells agree.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "orders/FormOrderDetail.h"
#include "orders/FormOrderLines.h"
#include "orders/ModOrder.h"
#include "stock/ModStock.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/TestFiles.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/SqliteBeside.h"

namespace {

using benchkit::Median;
using benchkit::Now;
using benchkit::Utf8;

constexpr int kProducts = 50000;
constexpr int kLines = 1000;
// The scroll, the quantity edit and the SQLite queries are repeated this often and compared by
// their medians. The first page is timed once, because the page is selected only once.
constexpr int kRounds = 5;
// Rows in one SQLite page. The grid takes no notice of this number: it draws as many rows as its
// window holds.
constexpr int kPage = 40;

// Three decimals hold every value made below exactly, since pieces are whole and prices move in
// steps of 0.5. The same text therefore serves as a table field and as a number in the SQL.
std::wstring Number(double value) {
    wchar_t text[32];
    swprintf(text, 32, L"%.3f", value);
    return text;
}

// The product of line l (numbered from 1) and its stock and price.
int LineProduct(int l) { return (l * 47) % kProducts; }
double CentralPcs(int p) { return 100 + p % 89; }
// Runs from 0 to 12, so some lines show a mobile stock of zero.
double MobilePcs(int p) { return p % 13; }
double Price(int p) { return 10 + (p % 97) * 0.5; }

// Handles what is already queued and returns once the queue is empty; GetMessage would wait for
// the next message instead.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A shown number: blanks and thousands spaces dropped, a decimal comma read as a point; empty is 0.
double Parse(const CString& text) {
    std::wstring digits;
    // The cell text is formatted for a reader, so "1 234,50" has to become "1234.50". 0xA0 is the
    // no-break space; _wtof would stop reading at it, or at a comma, and lose the rest of the
    // number.
    for (const wchar_t* c = text.Text(); *c; ++c)
        if (*c == L',') digits += L'.';
        else if (*c != L' ' && *c != 0xA0) digits += *c;
    // An empty cell counts as 0 here just as coalesce(..., 0) does in the SQLite checksum, so a
    // missing stock or price row weighs the same on both sides.
    return digits.empty() ? 0 : _wtof(digits.c_str());
}

}  // namespace

TEST(Bench, OrderLinesGridOfAThousandLinesOverAHundredThousandStockRows) {
    MessageBoxRecorder boxes;
    CMemorySettings settings;
    // The settings object is local to this test, which is why the pointer is taken back with
    // SetFormSettings(nullptr) at the end.
    SetFormSettings(&settings);
    SalesData data;
    // The script grows alongside the table rows, so both sides get the same data. One BEGIN and
    // COMMIT around the inserts spares SQLite a transaction for each of them.
    std::string sql = "CREATE TABLE stde(stock TEXT, product TEXT, pcs REAL);\n"
                      "CREATE TABLE prld(list TEXT, product TEXT, price REAL);\n"
                      "CREATE TABLE ordd(ord TEXT, line INTEGER, product TEXT, pcs REAL, base REAL);\nBEGIN;\n";
    {
        // The writers live only in this block, so they are gone before the tables are touched and
        // committed below.
        benchkit::RowWriter products(g_dbfProduct), stock(g_dbfStockDetail), stocks(g_dbfStock),
            prices(g_dbfPriceListDetail), lists(g_dbfPriceList), headers(g_dbfOrder), lines(g_dbfOrderDetail),
            clients(g_dbfClient), types(g_dbfOrderType), rates(g_dbfVAT);
        rates.Row({{7, L"1"}, {8, L"21"}});
        clients.Row({{CDbfClient::kIdClient, L"K1"}, {CDbfClient::kIdPriceList, L"C1"}});
        types.Row({{CDbfOrderType::kIdOrderType, L"PRODEJ"}, {CDbfOrderType::kOptions, L"NN"}});
        lists.Row({{CDbfPriceList::kIdType, L"P"}, {CDbfPriceList::kIdPriceList, L"C1"}, {CDbfPriceList::kName, L"Základní"}});
        // VAN is the stock chosen further down with SelectStock, and its rows are compared with
        // the grid's mobile column; those of CEN are compared with the central column.
        stocks.Row({{CDbfStock::kIdStock, L"VAN"}, {CDbfStock::kType, L"L"}});
        stocks.Row({{CDbfStock::kIdStock, L"CEN"}, {CDbfStock::kType, L"S"}});
        for (int p = 0; p < kProducts; ++p) {
            const std::wstring id = bench::Id(L"P%06d", p);
            products.Row({{CDbfProduct::kIdProduct, id}, {CDbfProduct::kName, bench::Id(L"Výrobek %d", p)},
                          {CDbfProduct::kIdVat, L"1"}});
            stock.Row({{CDbfStockDetail::kIdStock, L"CEN"}, {CDbfStockDetail::kIdProduct, id},
                       {CDbfStockDetail::kStockPcs, Number(CentralPcs(p))}});
            stock.Row({{CDbfStockDetail::kIdStock, L"VAN"}, {CDbfStockDetail::kIdProduct, id},
                       {CDbfStockDetail::kStockPcs, Number(MobilePcs(p))}});
            prices.Row({{CDbfPriceListDetail::kIdPriceList, L"C1"}, {CDbfPriceListDetail::kIdProduct, id},
                        {CDbfPriceListDetail::kPriceUnit, Number(Price(p))}});
            // These are the same three rows again, with their numbers made by the same Number
            // calls, so a difference in the checksums can't come from rounding the input.
            sql += "INSERT INTO stde VALUES('CEN','" + Utf8(id.c_str()) + "'," + Utf8(Number(CentralPcs(p)).c_str()) +
                   ");\nINSERT INTO stde VALUES('VAN','" + Utf8(id.c_str()) + "'," +
                   Utf8(Number(MobilePcs(p)).c_str()) + ");\nINSERT INTO prld VALUES('C1','" + Utf8(id.c_str()) +
                   "'," + Utf8(Number(Price(p)).c_str()) + ");\n";
        }
        headers.Row({{CDbfOrder::kIdOrder, L"D1"}, {CDbfOrder::kIdClient, L"K1"}, {CDbfOrder::kIdOrderType, L"PRODEJ"},
                     {CDbfOrder::kIdPriceList, L"C1"}});
        for (int l = 1; l <= kLines; ++l) {
            const int p = LineProduct(l);
            const std::wstring id = bench::Id(L"P%06d", p);
            // Each line has one piece, so its base equals its unit price and the total before the
            // edit is the plain sum of the prices.
            lines.Row({{CDbfOrderDetail::kIdOrder, L"D1"}, {CDbfOrderDetail::kIdClient, L"K1"},
                       {CDbfOrderDetail::kIdProduct, id}, {CDbfOrderDetail::kLine, std::to_wstring(l)},
                       {CDbfOrderDetail::kOrderPcs, L"1"}, {CDbfOrderDetail::kUnitPrice, Number(Price(p))},
                       {CDbfOrderDetail::kBase, Number(Price(p))}, {CDbfOrderDetail::kIdVat, L"1"}});
            sql += "INSERT INTO ordd VALUES('D1'," + std::to_string(l) + ",'" + Utf8(id.c_str()) + "',1," +
                   Utf8(Number(Price(p)).c_str()) + ");\n";
        }
        const benchkit::RowWriter* writers[] = {&products, &stock, &stocks, &prices, &lists,
                                                &headers,  &lines, &clients, &types, &rates};
        // Failed rows are counted by the writers and looked at once here. A lost row would
        // otherwise surface only as a checksum that doesn't agree.
        for (size_t i = 0; i < std::size(writers); ++i) ASSERT_EQ(0, writers[i]->failed) << "writer " << i;
    }
    // The indexes are built after the load, which is cheaper than keeping them up to date through
    // every insert. Their leading columns are the ones the joins and the WHERE clause below look
    // up.
    sql += "COMMIT;\nCREATE INDEX stde_key ON stde(stock, product);\nCREATE INDEX prld_key ON prld(list, product);\n"
           "CREATE INDEX ordd_key ON ordd(ord, line);\n";
    // These are the ten tables written above. A table that gets a writer there belongs in this
    // list too.
    for (CDatabaseFile* table : std::initializer_list<CDatabaseFile*>{
             &g_dbfProduct, &g_dbfStockDetail, &g_dbfStock, &g_dbfPriceListDetail, &g_dbfPriceList, &g_dbfOrder,
             &g_dbfOrderDetail, &g_dbfClient, &g_dbfOrderType, &g_dbfVAT})
        data.Touch(*table);
    data.Commit();

    SetApplicationName(L"Palvor");
    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
    // The common control classes have to be registered before a window that uses them, such as the
    // list view, can be created.
    InitCommonControlsEx(&controls);
    CApp app;
    ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
    CFormWnd frame(0, 0, 0);
    ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – bench"));
    // A fixed size keeps the number of rows to draw the same from run to run, and the page times
    // depend on it.
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
    g_mainFrameForm = &frame;
    g_activeForm = &frame;
    CFormOrderDetail& detail = g_formOrderDetail;
    CFormOrderLines& grid = OrderLinesForm();
    std::vector<unsigned char> all;
    // Each column number goes in once, in ascending order, so no column is left out of the drawing
    // that is timed.
    for (int c = 0; c < CFormOrderLines::kColumnCount; ++c) all.push_back(static_cast<unsigned char>(c));
    grid.m_columns.SetOrder(all);
    (void)StockModule().SelectStock(L"VAN", 1);
    ASSERT_EQ(1, detail.OpenOrder(L"D1", 1));
    // Messages left over from opening the document are handled now, so that they don't count
    // towards the first page.
    Pump();
    int linesPage = -1;
    // The page is found by the form it holds, not by a fixed number, so reordering the pages
    // doesn't break the test. Entries without a page are skipped, and -1 stops the test at the
    // check below.
    for (int i = 0; i < detail.GetPageCount(); ++i)
        if (detail.GetPage(i) && detail.GetPage(i)->form == &grid) linesPage = i;
    ASSERT_GE(linesPage, 0);

    // The first page: the lines page selected and drawn with its stock cursors.
    double start = Now();
    ASSERT_EQ(1, detail.SelectPage(linesPage, 0));
    // UpdateWindow paints at once when something is invalid. Without it the WM_PAINT would wait
    // for the message loop and the drawing would fall outside the measured time.
    UpdateWindow(grid.m_list.m_hWnd);
    const double firstPage = Now() - start;
    ASSERT_EQ(kLines, grid.GetRowCount());

    // The checksum of the stock and price cells of every line (central, mobile, list price).
    double checksum = 0;
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        ASSERT_TRUE(grid.MoveToRow(&grid.Cursor(), row));
        for (int column : {CFormOrderLines::kColCentral, CFormOrderLines::kColMobile, CFormOrderLines::kColListPrice})
            checksum += Parse(grid.CellText(grid.Cursor(), column));
    }

    // A scroll to the last line, drawn.
    std::vector<double> scrolls, edits;
    for (int round = 0; round < kRounds; ++round) {
        // Going back to the first row and drawing it stays outside the clock. Without this step
        // the last line would already be visible from the second round on, and the scroll would
        // have nothing to do.
        ListView_EnsureVisible(grid.m_list.m_hWnd, 0, FALSE);
        UpdateWindow(grid.m_list.m_hWnd);
        start = Now();
        ListView_EnsureVisible(grid.m_list.m_hWnd, kLines - 1, FALSE);
        UpdateWindow(grid.m_list.m_hWnd);
        scrolls.push_back(Now() - start);
    }
    // One quantity typed into the last line; the module reprices it and the totals follow.
    int position = -1;
    // SetCellText is given the column's place in the shown order, so that place is looked up from
    // the column number.
    for (int p = 0; p < grid.m_columns.m_count; ++p)
        if (grid.m_columns.PositionToColumn(p) == CFormOrderLines::kColOrderPcs) position = p;
    ASSERT_GE(position, 0);
    for (int round = 0; round < kRounds; ++round) {
        // The rounds type 2, 3, 4, 5 and 6, so each one really changes the quantity. The last
        // value, 2 + kRounds - 1 = 6, is the one the SQLite total uses.
        const std::wstring typed = std::to_wstring(2 + round);
        start = Now();
        grid.SetCellText(kLines - 1, position, typed.c_str());
        UpdateWindow(grid.m_list.m_hWnd);
        edits.push_back(Now() - start);
        Pump();
    }
    const double total = OrderModule().SumBase;

    // SQLite: the first page and the last page of the lines joined with both stock rows and the
    // price, the checksum of those cells, and the document's total after the edit.
    const std::string cells =
        "SELECT o.line, o.product, o.pcs, c.pcs, m.pcs, p.price, o.base FROM ordd o"
        " LEFT JOIN stde c ON c.stock = 'CEN' AND c.product = o.product"
        " LEFT JOIN stde m ON m.stock = 'VAN' AND m.product = o.product"
        " LEFT JOIN prld p ON p.list = 'C1' AND p.product = o.product WHERE o.ord = 'D1' ORDER BY o.line";
    const int last = kLines - 1 + 1;
    // One query per text line, and the results are indexed in this order: first page, last page,
    // total. The second skips 960 lines and returns 961 to 1,000. The third leaves the stored rows
    // alone and puts 6 times the list price in place of the edited line's base.
    const std::string queries =
        cells + " LIMIT " + std::to_string(kPage) + "\n" + cells + " LIMIT " + std::to_string(kPage) + " OFFSET " +
        std::to_string(kLines - kPage) + "\n" +
        "SELECT total(CASE WHEN line = " + std::to_string(last) + " THEN " + std::to_string(2 + kRounds - 1) +
        " * (SELECT price FROM prld WHERE list = 'C1' AND product = ordd.product) ELSE base END) FROM ordd"
        " WHERE ord = 'D1'\n";
    ScratchDir dir;
    const benchkit::SqliteRun sqlite = benchkit::RunSqlite(dir, L"order_lines", sql, queries, kRounds);
    ASSERT_TRUE(sqlite.failure.empty()) << sqlite.failure;
    ASSERT_EQ(3u, sqlite.queries.size());
    EXPECT_EQ(kPage, sqlite.queries[0].rows);
    EXPECT_EQ(kPage, sqlite.queries[1].rows);
    std::string out;
    // Checksum and total come from a separate, untimed call on the same database. The two SELECTs
    // print one number each, and %lf skips the line break between them; anything else in the
    // output fails the sscanf check, which then shows it.
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + sqlite.database +
                                    "' \"SELECT printf('%.3f', total(coalesce(c.pcs, 0) + coalesce(m.pcs, 0) +"
                                    " coalesce(p.price, 0))) FROM ordd o LEFT JOIN stde c ON c.stock = 'CEN' AND"
                                    " c.product = o.product LEFT JOIN stde m ON m.stock = 'VAN' AND m.product ="
                                    " o.product LEFT JOIN prld p ON p.list = 'C1' AND p.product = o.product"
                                    " WHERE o.ord = 'D1'; SELECT printf('%.3f', total(CASE WHEN line = " +
                                    std::to_string(last) + " THEN " + std::to_string(2 + kRounds - 1) +
                                    " * (SELECT price FROM prld WHERE list = 'C1' AND product = ordd.product)"
                                    " ELSE base END)) FROM ordd WHERE ord = 'D1'\"",
                                &out));
    double sqliteChecksum = 0, sqliteTotal = 0;
    ASSERT_EQ(2, std::sscanf(out.c_str(), "%lf %lf", &sqliteChecksum, &sqliteTotal)) << out;

    const double scroll = Median(scrolls), edit = Median(edits);
    std::printf("lines grid of %d lines, all %d columns, over %d STDE rows\n", kLines, CFormOrderLines::kColumnCount,
                2 * kProducts);
    // Times are in seconds, hence the factor 1000. The lower bound of 1e-9 keeps the ratio finite
    // when a query is too quick for the clock. The aim is only printed; a slow run doesn't fail
    // the test.
    std::printf("  first page        %8.2f ms   SQLite %8.3f ms  (ratio %.2f; aim: under 50 ms)\n", firstPage * 1000,
                sqlite.queries[0].median * 1000, firstPage / std::max(sqlite.queries[0].median, 1e-9));
    std::printf("  scroll to the end %8.2f ms   SQLite %8.3f ms  (ratio %.2f)\n", scroll * 1000,
                sqlite.queries[1].median * 1000, scroll / std::max(sqlite.queries[1].median, 1e-9));
    std::printf("  quantity edit     %8.2f ms   SQLite %8.3f ms  (ratio %.2f; aim: under 50 ms)\n", edit * 1000,
                sqlite.queries[2].median * 1000, edit / std::max(sqlite.queries[2].median, 1e-9));
    std::printf("  checksum of the stock and price cells: grid %.3f   SQLite %.3f\n", checksum, sqliteChecksum);
    std::printf("  total without VAT after the edit:      grid %.3f   SQLite %.3f\n", total, sqliteTotal);
    EXPECT_NEAR(sqliteChecksum, checksum, 0.01);
    EXPECT_NEAR(sqliteTotal, total, 0.01);

    // The windows go first, while the application and the global form pointers still stand, and
    // Pump handles what their destruction leaves in the queue. Only then are the pointers to the
    // local frame cleared.
    DestroyWindow(detail.m_hWnd);
    DestroyWindow(frame.m_hWnd);
    Pump();
    ClearFormHistory();
    g_mainFrameForm = g_activeForm = nullptr;
    app.ExitInstance(0);
    SetFormSettings(nullptr);
}
