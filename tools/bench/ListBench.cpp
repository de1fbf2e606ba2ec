// A list form over a 100,000-row client table, as the user works with it:
// typing a filter into the name column one keystroke at a time (each
// keystroke's refresh: the criteria, the view rebuilt, sorted again by the
// sort column, the visible rows drawn), then re-sorting by a header click.
// Beside it, the same filter and sort straight on the recordset master, and
// SQLite (the host's sqlite3) doing each keystroke's filter and sort over the
// same rows in the same run. Prints the times; asserts only the row counts.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/DatabaseFileDBF.h"
#include "database/RecordsetMaster.h"
#include "foundation/AppName.h"
#include "foundation/Cp1250.h"
#include "framework/App.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "resources/ListFormIds.h"
#include "tests/support/TestFiles.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/SqliteBeside.h"

namespace {

using benchkit::Median;
using benchkit::Now;
using benchkit::Utf8;

enum { kIdClient, kName, kCity, kColumns };
const FIELD_DESCRIPTOR kFields[kColumns] = {
    {"IDClient", 'C', {}, 10, 0, {}}, {"Name", 'C', {}, 60, 0, {}}, {"City", 'C', {}, 30, 0, {}}};
const uint16_t kTypes[kColumns] = {FT_TEXT, FT_TEXT, FT_TEXT};

void Put(CDatabaseFile& t, BYTE* row, int column, const std::wstring& text) {
    const BYTE* data;
    int length;
    ASSERT_TRUE(t.LocateField(column, row, &data, &length));
    std::string bytes = cp1250::Narrow(text.c_str(), ptrdiff_t(text.size()));
    BYTE* p = const_cast<BYTE*>(data);
    std::memset(p, ' ', length);
    std::memcpy(p + length - bytes.size(), bytes.data(), bytes.size());
}

// Settings in memory: the bench leaves nothing behind.
class NoSettings : public IFormSettings {
public:
    bool ReadText(const wchar_t*, const wchar_t*, CString&) override { return false; }
    bool WriteText(const wchar_t*, const wchar_t*, const wchar_t*) override { return true; }
    bool ReadInt(const wchar_t*, const wchar_t*, int&) override { return false; }
};

GridColumn g_columns[kColumns];

class CBenchList : public CFormRecordsetFilter {
public:
    CBenchList(GridDescriptor* d, CRecordsetMaster* m) : CFormRecordsetFilter(d, m) { m_contextName = "bench_list"; }
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

TEST(Bench, ListFormFiltersAsTheUserTypesAndSorts100000Rows) {
    const int kRows = 100000;
    ScratchDir dir;
    const std::wstring path = dir.File(L"client.dbf");
    TABLE_DEFINITION def = {kColumns, OPEN_ALWAYS, -1, L"CLI", kTypes, 0, FT_ALIGN_RIGHT, nullptr, {}, 1};
    def.layout.descriptors = kFields;
    static const wchar_t* const names[] = {L"Novák", L"Svoboda", L"Dvořák", L"Černý", L"Procházka", L"Kučera", L"Veselý"};
    static const wchar_t* const cities[] = {L"Praha", L"Brno", L"Ostrava", L"Plzeň", L"Liberec", L"Olomouc"};
    std::string sql = "CREATE TABLE client(id TEXT, name TEXT, city TEXT);\nBEGIN;\n";
    {
        CDatabaseFileDBF t(&def);
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        for (int i = 0; i < kRows; ++i) {
            // Names in no order: a multiplicative scramble of the row number.
            const int k = int((int64_t(i) * 7919) % kRows);
            wchar_t id[16];
            std::swprintf(id, 16, L"CL%07d", i);
            BYTE* row = *t.AppendRecord();
            Put(t, row, kIdClient, id);
            Put(t, row, kName, std::wstring(names[k % 7]) + L" a syn " + std::to_wstring(k));
            Put(t, row, kCity, cities[i % 6]);
            sql += "INSERT INTO client VALUES('" + Utf8(id) + "','" + Utf8((std::wstring(names[k % 7]) + L" a syn " +
                   std::to_wstring(k)).c_str()) + "','" + Utf8(cities[i % 6]) + "');\n";
        }
        ASSERT_EQ(S_OK, t.Save());
    }
    sql += "COMMIT;\n";
    CDatabaseFileDBF table(&def);
    ASSERT_EQ(S_OK, table.Open(path.c_str(), -1));

    // The engine alone: a contains filter on the name and a sort of the whole view by name.
    double masterFilter = 1e9, masterSort = 1e9;
    for (int round = 0; round < 3; ++round) {
        CRecordsetMaster m(&table);
        double start = Now();
        m.SetCriteria(kName, std::make_unique<CCriteriaString>(L"*dvo*", CCriteria::kMatches), 0, false);
        const int n = m.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        masterFilter = std::min(masterFilter, Now() - start);
        EXPECT_EQ(kRows / 7 + (kRows % 7 > 2 ? 1 : 0), n);
        m.SetCriteria(-1, nullptr, 0, true);
        ASSERT_EQ(kRows, m.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
        start = Now();
        m.SortSlotByColumn(0, kName, 0);
        masterSort = std::min(masterSort, Now() - start);
    }

    // The list form in a window.
    NoSettings settings;
    SetFormSettings(&settings);
    SetApplicationName(L"Palvor");
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    CApp app;
    ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
    CFormWnd frame(0, 0, 0);
    ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – bench"));
    SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
    g_mainFrameForm = &frame;
    g_columns[0] = GridColumn{kIdClient, 0, GridColumn::kKindText, 0, {}};
    g_columns[1] = GridColumn{kName, 0, GridColumn::kKindText, 0, {}};
    g_columns[2] = GridColumn{kCity, 0, GridColumn::kKindText, 0, {}};
    GridDescriptor d = {0, kColumns, g_columns, nullptr, CFormWnd::kStyleAnchors | CFormRecordsetFilter::kStyleHeaderSorts,
                        IDD_LIST_FORM, 0, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};
    CRecordsetMaster master(&table);
    CBenchList form(&d, &master);
    ASSERT_TRUE(form.CreateModeless(&frame));
    SetWindowPos(form.m_hWnd, nullptr, 0, 0, 780, 560, SWP_NOZORDER | SWP_SHOWWINDOW);
    form.Layout(0, 0, -1, -1);

    // Opening with the name column as the stored sort column.
    form.m_columns.m_sortColumn = 1;
    double start = Now();
    form.ExchangeData(0);
    UpdateWindow(form.m_list.m_hWnd);
    const double opening = Now() - start;
    ASSERT_EQ(kRows, form.GetRowCount());

    // Typing "dvo" and then back to nothing, with the view kept sorted by name.
    form.ShowFilterRow(true);
    HWND combo = form.FilterCombo(1);
    ASSERT_NE(nullptr, combo);
    const wchar_t* typed[] = {L"d", L"dv", L"dvo", L"dv", L"d", L""};
    const size_t steps = sizeof(typed) / sizeof(typed[0]);
    const int kRounds = 5;
    std::printf("list form over %d rows, sorted by name; opening %8.2f ms\n", kRows, opening * 1000);
    double worst = 0;
    std::vector<std::vector<double>> took(steps);
    std::vector<int> counts(steps);
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < steps; ++i) {
            SetWindowTextW(combo, typed[i]);
            start = Now();
            const int count = form.ApplyColumnFilters(true);
            UpdateWindow(form.m_list.m_hWnd);
            took[i].push_back(Now() - start);
            counts[i] = count;
            worst = std::max(worst, took[i].back());
            Pump();
        }
    }
    SetWindowTextW(combo, L"");
    form.ApplyColumnFilters(true);

    // Re-sorting by a header click on the city column, then the other way round.
    start = Now();
    form.SortByColumn(2, CFormRecordsetFilter::kSortToggle, -1);
    UpdateWindow(form.m_list.m_hWnd);
    const double sortCity = Now() - start;
    start = Now();
    form.SortByColumn(2, CFormRecordsetFilter::kSortToggle, -1);
    UpdateWindow(form.m_list.m_hWnd);
    const double sortBack = Now() - start;
    EXPECT_TRUE(form.Mode() & CFormRecordsetFilter::kModeDescending);

    // Typing right after the header click.
    SetWindowTextW(combo, L"d");
    start = Now();
    const int afterClick = form.ApplyColumnFilters(true);
    UpdateWindow(form.m_list.m_hWnd);
    std::printf("  first keystroke after the click: %6d rows  %8.2f ms\n", afterClick, (Now() - start) * 1000);
    SetWindowTextW(combo, L"");
    form.ApplyColumnFilters(true);

    // SQLite: each keystroke's filter and the sort by name under ICU's Czech collation, over the same rows,
    // timed through the C API (sqlite_queries.c on the host); median and worst of five rounds.
    std::string queries;
    for (const wchar_t* text : typed)
        queries += "SELECT rowid FROM client WHERE name LIKE '%" + Utf8(text) + "%' ORDER BY name COLLATE cs\n";
    const benchkit::SqliteRun sqlite = benchkit::RunSqlite(dir, L"client", sql, queries, kRounds);
    ASSERT_TRUE(sqlite.failure.empty()) << sqlite.failure;
    std::vector<int> sqliteCounts;
    std::vector<double> sqliteMedian, sqliteWorst;
    for (const benchkit::SqliteQuery& q : sqlite.queries) {
        sqliteCounts.push_back(q.rows);
        sqliteMedian.push_back(q.median);
        sqliteWorst.push_back(q.worst);
    }
    EXPECT_EQ(counts, sqliteCounts);
    ASSERT_EQ(steps, sqliteMedian.size());
    std::printf("  %-24s %8s %16s %20s\n", "keystroke", "rows", "list ms med/worst", "SQLite ms med/worst");
    for (size_t i = 0; i < steps; ++i) {
        const std::string label = "filter \"" + Utf8(typed[i]) + "\"";
        std::printf("  %-24s %8d %7.2f / %6.2f %9.3f / %8.3f\n", label.c_str(), counts[i], Median(took[i]) * 1000,
                    *std::max_element(took[i].begin(), took[i].end()) * 1000, sqliteMedian[i] * 1000,
                    sqliteWorst[i] * 1000);
    }
    std::printf("  worst keystroke refresh                %8.2f ms (aim: under 50 ms)\n", worst * 1000);
    std::printf("  re-sort by city (header click)         %8.2f ms, descending %8.2f ms\n", sortCity * 1000,
                sortBack * 1000);
    std::printf("master alone: contains filter %8.2f ms, sort of %d rows by name %8.2f ms\n", masterFilter * 1000,
                kRows, masterSort * 1000);

    DestroyWindow(frame.m_hWnd);
    Pump();
    app.ExitInstance(0);
    SetFormSettings(nullptr);
}
