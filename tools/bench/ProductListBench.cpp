// The product list and the single product picker over 100,000 products with
// four group levels, the picker with the client's listing and "only products
// in the price list" switched on, as the representative works with them:
// typing a name into the filter row one keystroke at a time, then choosing a
// group in a combo. Beside it SQLite does the same filter (the same joins and
// pattern) and sort over the same rows in the same run, through the host's
// sqlite3. Prints the times; asserts only that both find the same rows.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bench/BenchData.h"
#include "tools/bench/SqliteBeside.h"
#include "tools/bench/BenchKit.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "products/FormProductList.h"
#include "products/FormProductSelect.h"
#include "products/ModPriceList.h"
#include "products/OrderDocumentLink.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/TestFiles.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/BenchKit.h"

namespace {

// The multiplier 7919 that scrambles the names must have no factor in common with this count.
constexpr int kProducts = 100000;
// The product rows use the literals 20, 400 and 8000 (20, 20 * 20 and 20 * 20 * 20) to pick
// groups, so they have to change together with this value.
constexpr int kGroupsPerLevel = 20;

using namespace bench;
using benchkit::Median;

// Plain ASCII names, because SQLite's LIKE ignores case only for ASCII letters and the typed text
// is in lower case. Only Mleko and Maslo contain an m, and only Mleko goes on matching from "ml".
const wchar_t* const kGoods[] = {L"Mleko", L"Chleb", L"Maslo", L"Syr", L"Jogurt", L"Sunka", L"Kava", L"Caj"};

// Settings that keep nothing: a read reports that no value is stored, with one exception, and a
// write claims success and drops the value. The run therefore does not depend on what is stored on
// the machine.
class NoSettings : public IFormSettings {
public:
    bool ReadText(const wchar_t*, const wchar_t*, CString&) override { return false; }
    bool WriteText(const wchar_t*, const wchar_t*, const wchar_t*) override { return true; }
    bool ReadInt(const wchar_t*, const wchar_t* key, int& out) override {
        // The picker's "only products in the price list" switch is on.
        if (lstrcmpW(key, L"HideNotInPriceList") != 0) return false;
        out = 1;
        return true;
    }
};

struct Document : IOrderDocumentContext {
    // Must name the same list as the price rows and the SQL query, or the picker and SQLite would
    // filter by different lists.
    CString DocumentPriceList() override { return CString(L"PL"); }
};

// Handles the messages waiting in the queue and returns once it is empty, where a GetMessage loop
// would block.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

TEST(Bench, ProductListAndPickerFilterAsTheUserTypes) {
    MessageBoxRecorder boxes;
    SalesData data;
    std::string sql = "CREATE TABLE prod(id TEXT PRIMARY KEY, name TEXT, g1 TEXT, g2 TEXT, g3 TEXT, g4 TEXT);\n"
                      "CREATE TABLE listing(client TEXT, grp TEXT);\n"
                      "CREATE TABLE prld(list TEXT, product TEXT, PRIMARY KEY(list, product));\nBEGIN;\n";
    const double writeStart = Now();
    {
        CDbfGroup* levels[] = {&g_dbfGroup1, &g_dbfGroup2, &g_dbfGroup3, &g_dbfGroup4};
        for (int level = 0; level < 4; ++level) {
            CRecordsetMaster groups(levels[level]);
            for (int g = 0; g < kGroupsPerLevel; ++g) {
                ASSERT_TRUE(groups.AddNew());
                // The letter tells the level, so codes never repeat between levels: A05 and B05
                // are different groups.
                groups.GetField(7).SetText(Id(level == 0 ? L"A%02d" : level == 1 ? L"B%02d" : level == 2 ? L"C%02d" : L"D%02d", g).c_str());
                groups.GetField(8).SetText(Id(L"Skupina %02d", g).c_str());
                groups.GetField(9).SetText(g % 3 == 0 ? L"#A00000#FFF0F0" : L"");
                ASSERT_TRUE(groups.Update());
            }
            data.Touch(*levels[level]);
        }
        CRecordsetMaster products(&g_dbfProduct);
        CRecordsetMaster prices(&g_dbfPriceListDetail);
        for (int i = 0; i < kProducts; ++i) {
            // A permutation of 0 to 99999, so every k occurs once and the names come in a
            // different order than the IDs. Product 1 gets k = 7919, which makes it "Caj 7919" in
            // groups A19, B15, C19 and D00. As k / 8000 is at most 12, groups D13 to D19 stay
            // empty.
            const int k = int((int64_t(i) * 7919) % kProducts);
            const std::wstring id = Id(L"P%06d", i);
            const std::wstring name = std::wstring(kGoods[k % 8]) + L" " + std::to_wstring(k);
            const std::wstring g[4] = {Id(L"A%02d", (k / 3) % 20), Id(L"B%02d", (k / 20) % 20), Id(L"C%02d", (k / 400) % 20),
                                       Id(L"D%02d", (k / 8000) % 20)};
            ASSERT_TRUE(products.AddNew());
            products.GetField(CDbfProduct::kIdProduct).SetText(id.c_str());
            products.GetField(CDbfProduct::kName).SetText(name.c_str());
            for (int l = 0; l < 4; ++l) products.GetField(CDbfProduct::kGroup1 + l).SetText(g[l].c_str());
            ASSERT_TRUE(products.Update());
            sql += "INSERT INTO prod VALUES('" + Narrow(id) + "','" + Narrow(name) + "','" + Narrow(g[0]) + "','" +
                   Narrow(g[1]) + "','" + Narrow(g[2]) + "','" + Narrow(g[3]) + "');\n";
            // Two products of three get a price: P000001 and P000002 do, P000000 does not. That
            // leaves 66,666 for the price list switch to let through.
            if (i % 3 != 0) {
                ASSERT_TRUE(prices.AddNew());
                prices.GetField(7).SetText(L"PL");
                prices.GetField(8).SetText(id.c_str());
                prices.GetField(9).SetDouble(10 + i % 50);
                ASSERT_TRUE(prices.Update());
                // The price itself is left out on the SQL side, since the query only asks whether
                // the row exists.
                sql += "INSERT INTO prld VALUES('PL','" + Narrow(id) + "');\n";
            }
        }
        data.Touch(g_dbfProduct);
        data.Touch(g_dbfPriceListDetail);
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"PL"}, {"Name", L"Ceník"}});
        data.Client(L"K1", L"", L"1");
        // The client's listing names every other first-level group, A00, A02 up to A18, so a
        // product in A19 is filtered out of the picker.
        for (int g = 0; g < kGroupsPerLevel; g += 2) {
            data.Listing(L"K1", Id(L"A%02d", g).c_str(), L"1");
            sql += "INSERT INTO listing VALUES('K1','" + Narrow(Id(L"A%02d", g)) + "');\n";
        }
        data.Commit();
    }
    // The patterns start with %, so this index cannot narrow the search by name; SQLite has to
    // test the names one by one, too.
    sql += "COMMIT;\nCREATE INDEX prod_name ON prod(name);\n";
    std::printf("data written in %.1f s\n", Now() - writeStart);
    ModPriceList().PreparePriceListCursors();

    NoSettings settings;
    // Only the address is registered, so the object has to outlive the forms, and the registration
    // is cleared at the end of the test.
    SetFormSettings(&settings);
    SetApplicationName(L"Palvor");
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    CApp app;
    ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
    CFormWnd frame(0, 0, 0);
    ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – bench"));
    // The windows are really shown, because a hidden window is not painted and the UpdateWindow
    // calls inside the timings would measure nothing.
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
    g_mainFrameForm = &frame;

    const wchar_t* typed[] = {L"m", L"ml", L"mle", L"mlek", L"mleko", L"mleko 1"};
    // Filled in the order of the typed texts, with the group change last; the SQLite queries below
    // must keep the same order.
    std::vector<int> pickerCounts;
    // Each keystroke of the name typed five times over: its median and worst refresh.
    auto typeInto = [&](CFormRecordsetFilter& form, const char* what, std::vector<int>* counts) {
        form.ShowFilterRow(true);
        HWND combo = form.FilterCombo(form.m_columns.FindPosition(1));
        // Inside the lambda this leaves only the lambda, so the test itself goes on after a
        // failure here.
        ASSERT_NE(nullptr, combo);
        constexpr int kRounds = 5;
        const size_t steps = std::size(typed);
        // took covers the filter and the repaint, view only the filter.
        std::vector<std::vector<double>> took(steps), view(steps);
        std::vector<int> rows(steps);
        double worst = 0;
        // The rounds are the outer loop so that each text follows the one before it, as in real
        // typing, instead of the same text being applied five times in a row.
        for (int round = 0; round < kRounds; ++round) {
            for (size_t i = 0; i < steps; ++i) {
                SetWindowTextW(combo, typed[i]);
                const double start = Now();
                rows[i] = form.ApplyColumnFilters(true);
                const double built = Now();
                // Paints at once instead of leaving WM_PAINT in the queue, where Pump would handle
                // it after the clock has been read.
                UpdateWindow(form.m_list.m_hWnd);
                took[i].push_back(Now() - start);
                view[i].push_back(built - start);
                worst = std::max(worst, took[i].back());
                Pump();
            }
        }
        for (size_t i = 0; i < steps; ++i) {
            // The product list passes null here: it has neither the listing nor the price list
            // filter of the SQL queries, so its counts are only printed.
            if (counts) counts->push_back(rows[i]);
            std::printf("  %s keystroke \"%ls\": %6d rows  median %8.2f ms, worst %8.2f ms (view %.2f)\n", what,
                        typed[i], rows[i], Median(took[i]) * 1000,
                        *std::max_element(took[i].begin(), took[i].end()) * 1000, Median(view[i]) * 1000);
        }
        std::printf("  %s worst keystroke refresh %8.2f ms (aim: under 50 ms)\n", what, worst * 1000);
    };

    // The product list.
    {
        CFormProductList& list = g_formProductList;
        ASSERT_TRUE(list.CreateModeless(&frame));
        SetWindowPos(list.m_hWnd, nullptr, 0, 0, 780, 560, SWP_NOZORDER | SWP_SHOWWINDOW);
        // The window already exists at this point, so the list's opening time covers loading,
        // filtering, sorting and painting. The picker's clock starts before CreateModeless and
        // includes creating the window.
        double start = Now();
        list.Reload();
        list.ExchangeData(0);
        list.ApplyColumnFilters(true);
        list.SortByColumn(0, CFormRecordsetFilter::kSortAscending, -1);
        UpdateWindow(list.m_list.m_hWnd);
        std::printf("product list over %d products; opening %8.2f ms\n", list.GetRowCount(), (Now() - start) * 1000);
        typeInto(list, "list", nullptr);
        // The list is destroyed and its remaining messages handled before the picker opens, so
        // they do not fall into the picker's times.
        DestroyWindow(list.m_hWnd);
        Pump();
    }

    // The picker of the order quick entry: the client's listing, only products in the price list.
    Document document;
    // Registered by address and shared by the whole process, like the switch set next; both are
    // put back after the picker is gone so that later tests start from the defaults.
    RegisterOrderDocumentContext(&document);
    OrderHideSwitches().hideNotInPriceList = 1;
    static const wchar_t kClient[] = L"K1";
    double groupChange = 0;
    int groupCount = 0;
    {
        CFormProductSelect picker(kClient, 1, nullptr, 1, 0, 1, 1);
        double start = Now();
        ASSERT_TRUE(picker.CreateModeless(&frame));
        SetWindowPos(picker.m_hWnd, nullptr, 0, 0, 780, 560, SWP_NOZORDER | SWP_SHOWWINDOW);
        UpdateWindow(picker.m_list.m_hWnd);
        std::printf("picker over %d products; opening %8.2f ms, %d rows listed\n", kProducts, (Now() - start) * 1000,
                    picker.GetRowCount());
        typeInto(picker, "picker", &pickerCounts);
        start = Now();
        // The name filter still holds "mleko 1", the last text typed, so the count is for both
        // conditions. "Mleko 104" fits: 104 / 20 = 5 gives B05, and 104 / 3 = 34 gives the listed
        // group A14, so only its price row decides.
        picker.SelectGroup(2, L"B05");
        groupCount = picker.ApplyColumnFilters(true);
        UpdateWindow(picker.m_list.m_hWnd);
        groupChange = Now() - start;
        std::printf("  picker group change: %6d rows  %8.2f ms\n", groupCount, groupChange * 1000);
        DestroyWindow(picker.m_hWnd);
        Pump();
    }
    RegisterOrderDocumentContext(nullptr);
    OrderHideSwitches() = OrderHideFlags();

    // SQLite: the same joins and pattern, sorted by ID under ICU's Czech collation, timed through the C API
    // (sqlite_queries.c on the host); median and worst of five runs of each query.
    std::string queries;
    // The two conditions stand for the client's listing and the price list switch. The line break
    // at the end separates one query from the next.
    const std::string joins = "p.g1 IN (SELECT grp FROM listing WHERE client='K1') AND EXISTS (SELECT 1 FROM prld d "
                              "WHERE d.list='PL' AND d.product=p.id) ORDER BY p.id COLLATE cs\n";
    for (const wchar_t* text : typed)
        queries += "SELECT p.id FROM prod p WHERE p.name LIKE '%" + Narrow(text) + "%' AND " + joins;
    // The seventh query matches the group change, with the last typed text and the second-level
    // group together.
    queries += "SELECT p.id FROM prod p WHERE p.name LIKE '%mleko 1%' AND p.g2 LIKE 'B05%' AND " + joins;
    // Five runs for each query, the same number as kRounds, so the medians and worst times of both
    // sides rest on equally many samples.
    const benchkit::SqliteRun sqlite = benchkit::RunSqlite(data, L"products", sql, queries, 5);
    ASSERT_TRUE(sqlite.failure.empty()) << sqlite.failure;
    std::vector<int> sqliteCounts;
    for (const benchkit::SqliteQuery& q : sqlite.queries) {
        sqliteCounts.push_back(q.rows);
        std::printf("  SQLite query %zu: %6d rows  median %9.3f ms, worst %9.3f ms\n", sqliteCounts.size(), q.rows,
                    q.median * 1000, q.worst * 1000);
    }
    // Added only now so that it lines up with the seventh SQLite count. The comparison then covers
    // the number of queries as well as each row count.
    pickerCounts.push_back(groupCount);
    EXPECT_EQ(sqliteCounts, pickerCounts);

    DestroyWindow(frame.m_hWnd);
    Pump();
    app.ExitInstance(0);
    SetFormSettings(nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
}
