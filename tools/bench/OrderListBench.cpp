// The order list over 10,000 documents with 100,000 lines, as a user opens
// it with the computed columns (total without VAT, total with VAT, sent) and
// the ten user-field columns visible: the first page, a sort by the total
// without VAT, and a filter typed letter by letter into the client column.
// Beside it SQLite (the host's sqlite3) computes the same columns and the
// same filter over the same rows in the same run. Prints the times; the row
// counts must agree.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ModUserField.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "orders/FormOrderList.h"
#include "tables/OrderTables.h"
#include "tables/UserFieldTables.h"
#include "tables/SharedRecordsets.h"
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

constexpr int kOrders = 10000;
constexpr int kLinesPerOrder = 10;
// Each SQLite query and each keystroke is repeated this often; the first page and the sort of the
// list are timed once.
constexpr int kRounds = 5;
constexpr int kUserFields = 10;

// Two decimals, so the same text can be stored in a table field and placed as a number in the SQL.
std::wstring Money(double value) {
    wchar_t text[32];
    swprintf(text, 32, L"%.2f", value);
    return text;
}

// Empties the message queue without waiting for new messages.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

TEST(Bench, OrderListShowsSortsAndFilters10000DocumentsWithComputedColumns) {
    MessageBoxRecorder boxes;
    CMemorySettings settings;
    SetFormSettings(&settings);
    SalesData data;
    std::string sql = "CREATE TABLE ordr(id TEXT, client TEXT, base REAL, total REAL, sent TEXT);\n"
                      "CREATE TABLE udf(row TEXT, field INTEGER, value TEXT);\nBEGIN;\n";
    {
        benchkit::RowWriter headers(g_dbfOrder), lines(g_dbfOrderDetail), fields(g_dbfUserFieldDef);
        // Only the definitions F01 to F10 are written, with no values for any document. The udf
        // table on the SQLite side stays empty as well, so its count is 0 for every order.
        for (int f = 1; f <= kUserFields; ++f)
            fields.Row({{CModUserField::kDefTable, L"ORDR"}, {CModUserField::kDefId, bench::Id(L"F%02d", f)},
                        {CModUserField::kDefName, bench::Id(L"Pole %d", f)}, {CModUserField::kDefFlags, L"S"},
                        {CModUserField::kDefOrder, std::to_wstring(f)}});
        for (int i = 0; i < kOrders; ++i) {
            const std::wstring id = bench::Id(L"D%06d", i);
            // 7919 shares no factor with 2000, so the clients are scattered yet evenly used:
            // document 1 gets K1919, and each of the 2,000 clients ends up with five documents.
            const std::wstring client = bench::Id(L"K%04d", (i * 7919) % 2000);
            // Two bases with 21 % and 15 % VAT on them. Document 1 has 1.25 and 3.50, so its total
            // without VAT is 4.75. The differing cycles of 997 and 13 mix the values, so the sort
            // has real work to do.
            const double b1 = (i % 997) * 1.25, b2 = (i % 13) * 3.5, v1 = b1 * 0.21, v2 = b2 * 0.15;
            // Every third document, starting with the first, is marked as not sent: 3,334 of the
            // 10,000.
            const wchar_t* sent = i % 3 ? L"1" : L"0";
            headers.Row({{CDbfOrder::kIdOrder, id}, {CDbfOrder::kIdClient, client}, {CDbfOrder::kBaseVat1, Money(b1)},
                         {CDbfOrder::kBaseVat2, Money(b2)}, {CDbfOrder::kTotalVat1, Money(v1)},
                         {CDbfOrder::kTotalVat2, Money(v2)}, {CDbfOrder::kReplicated, sent}});
            // The lines go into the order detail table alone. SQLite gets none, because its ordr
            // rows carry both sums ready made.
            for (int l = 0; l < kLinesPerOrder; ++l)
                lines.Row({{CDbfOrderDetail::kIdOrder, id}, {CDbfOrderDetail::kIdClient, client},
                           {CDbfOrderDetail::kIdProduct, bench::Id(L"P%05d", (i + l) % 5000)},
                           {CDbfOrderDetail::kLine, std::to_wstring(l + 1)}, {CDbfOrderDetail::kOrderPcs, L"1"}});
            sql += "INSERT INTO ordr VALUES('" + Utf8(id.c_str()) + "','" + Utf8(client.c_str()) + "'," +
                   Utf8(Money(b1 + b2).c_str()) + "," + Utf8(Money(b1 + b2 + v1 + v2).c_str()) + ",'" +
                   Utf8(sent) + "');\n";
        }
        const benchkit::RowWriter* writers[] = {&headers, &lines, &fields};
        // A failed row would make the row counts below disagree, so the writers' failures are
        // checked first.
        for (size_t i = 0; i < std::size(writers); ++i) ASSERT_EQ(0, writers[i]->failed) << "writer " << i;
    }
    sql += "COMMIT;\n";
    // The casts give all entries one type; a braced list of pointers to different table classes
    // couldn't be deduced in this loop.
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfOrder), static_cast<CDatabaseFile*>(&g_dbfOrderDetail),
                                 static_cast<CDatabaseFile*>(&g_dbfUserFieldDef)})
        data.Touch(*table);
    data.Commit();

    // The editable list in a window, with the computed and the user-field columns shown.
    SetApplicationName(L"Palvor");
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    CApp app;
    ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
    CFormWnd frame(0, 0, 0);
    ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – bench"));
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
    g_mainFrameForm = &frame;
    g_activeForm = &frame;
    CFormOrderList& list = g_formOrderList;
    // Column numbers in the order they are shown: position 0 holds column 6, position 1 column 1
    // and position 2 column 25. The sort and the filter below address columns by these positions,
    // so a change here moves them too.
    std::vector<unsigned char> shown = {6, 1, 25, 26, 28};
    for (int c = CFormOrderList::kColumnFirstUserField; c <= CFormOrderList::kColumnLastUserField; ++c)
        shown.push_back(static_cast<unsigned char>(c));
    list.m_columns.SetOrder(shown);

    double start = Now();
    ASSERT_EQ(1, frame.Navigate(&list, 0, nullptr));
    // Forces the painting into the measured time instead of leaving it to the message loop.
    UpdateWindow(list.m_list.m_hWnd);
    const double firstPage = Now() - start;
    ASSERT_EQ(kOrders, list.GetRowCount());

    // Sorting by the total without VAT (position 2).
    start = Now();
    list.SortByColumn(2, CFormRecordsetFilter::kSortAscending, -1);
    UpdateWindow(list.m_list.m_hWnd);
    const double sort = Now() - start;

    // A client number typed letter by letter into the client column (position 0 shows the client's
    // name; the number is looked for in the order number's neighbour, the client number, position 1
    // is the order number).
    list.ShowFilterRow(true);
    HWND combo = list.FilterCombo(1);
    ASSERT_NE(nullptr, combo);
    // The texts are parts of order numbers, which run from D000000 to D009999. "D00" still matches
    // all documents, "D001" 1,000 of them and "D0012" 100; after that the filter widens again, as
    // when letters are deleted.
    const wchar_t* typed[] = {L"D", L"D0", L"D00", L"D001", L"D0012", L"D001", L"D00", L"D0", L"D", L""};
    const size_t steps = std::size(typed);
    std::vector<std::vector<double>> took(steps);
    std::vector<int> counts(steps);
    double worst = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < steps; ++i) {
            // Filling the box is not timed; the clock covers applying the filter and drawing the
            // result.
            SetWindowTextW(combo, typed[i]);
            start = Now();
            // The returned row count is compared with SQLite's below. Each round overwrites it, so
            // the counts of the last round are the ones checked.
            counts[i] = list.ApplyColumnFilters(true);
            UpdateWindow(list.m_list.m_hWnd);
            took[i].push_back(Now() - start);
            worst = std::max(worst, took[i].back());
            // Messages left by this step are handled off the clock, so they don't slow the next
            // one.
            Pump();
        }
    }

    // SQLite: the first page with its computed columns, the sort by the total, each keystroke's filter.
    std::string queries =
        "SELECT id, client, printf('%.2f', base), printf('%.2f', total), CASE WHEN sent <> '0' THEN 'A' ELSE 'N' END,"
        " (SELECT count(*) FROM udf WHERE udf.row = ordr.id) FROM ordr LIMIT 40\n"
        "SELECT rowid, printf('%.2f', base) FROM ordr ORDER BY base\n";
    // One query per typed text, in the same order as the list's steps. LIKE with % on both sides
    // finds the text anywhere in the order number, and ORDER BY base matches the list, which was
    // sorted by the total without VAT before filtering.
    for (const wchar_t* text : typed)
        queries += "SELECT rowid, printf('%.2f', base), printf('%.2f', total) FROM ordr WHERE id LIKE '%" +
                   Utf8(text) + "%' ORDER BY base\n";
    ScratchDir dir;
    const benchkit::SqliteRun sqlite = benchkit::RunSqlite(dir, L"orders", sql, queries, kRounds);
    ASSERT_TRUE(sqlite.failure.empty()) << sqlite.failure;
    std::vector<int> sqliteCounts;
    std::vector<double> sqliteMedian, sqliteWorst;
    for (const benchkit::SqliteQuery& q : sqlite.queries) {
        sqliteCounts.push_back(q.rows);
        sqliteMedian.push_back(q.median);
        sqliteWorst.push_back(q.worst);
    }
    // Result 0 is the first page, result 1 the sort, and the keystrokes start at 2; that offset is
    // used in the comparison and in the printed table.
    ASSERT_EQ(steps + 2, sqliteCounts.size());
    EXPECT_EQ(kOrders, sqliteCounts[1]);
    EXPECT_EQ(counts, std::vector<int>(sqliteCounts.begin() + 2, sqliteCounts.end()));

    // The column numbers in this text are written by hand and have to follow the shown vector
    // above.
    std::printf("order list over %d documents (%d lines), columns 25, 26, 28 and 30-39 shown\n", kOrders,
                kOrders * kLinesPerOrder);
    std::printf("  first page          %8.2f ms   SQLite %8.3f ms\n", firstPage * 1000, sqliteMedian[0] * 1000);
    // The lower bound of 1e-9 avoids a division by zero when SQLite's time is too short to
    // measure.
    std::printf("  sort by column 25   %8.2f ms   SQLite %8.3f ms  (ratio %.2f)\n", sort * 1000,
                sqliteMedian[1] * 1000, sort / std::max(sqliteMedian[1], 1e-9));
    std::printf("  %-22s %8s %18s %20s\n", "keystroke", "rows", "list ms med/worst", "SQLite ms med/worst");
    for (size_t i = 0; i < steps; ++i) {
        const std::string label = "filter \"" + Utf8(typed[i]) + "\"";
        // Median and worst are taken over the rounds of this one keystroke, while the line after
        // the table gives the worst over all keystrokes.
        std::printf("  %-22s %8d %8.2f / %7.2f %9.3f / %8.3f\n", label.c_str(), counts[i], Median(took[i]) * 1000,
                    *std::max_element(took[i].begin(), took[i].end()) * 1000, sqliteMedian[i + 2] * 1000,
                    sqliteWorst[i + 2] * 1000);
    }
    std::printf("  worst keystroke     %8.2f ms (aim: under 50 ms)\n", worst * 1000);

    // The frame is a local object and the two globals point to it, so its window is destroyed and
    // the queue emptied before they are cleared.
    DestroyWindow(frame.m_hWnd);
    Pump();
    g_mainFrameForm = g_activeForm = nullptr;
    app.ExitInstance(0);
    SetFormSettings(nullptr);
}
