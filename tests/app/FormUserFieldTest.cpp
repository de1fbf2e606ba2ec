// The user-field page in a detail form's switch pane, its type-specific
// edits, a client list filtered and sorted by a user field, and the file
// links of "X" fields confined to the synchronised folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/FormUserField.h"
#include "app/ModUserField.h"
#include "app/UserFieldLinks.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/App.h"
#include "framework/FormSwitchWnd.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/TableCatalogue.h"
#include "tables/UserFieldTables.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"
#include "tests/support/WindowDriver.h"

namespace {

using Values = std::initializer_list<std::pair<int, const wchar_t*>>;

// Adds one row from pairs of column number and text. A failed assertion leaves only this helper,
// not the test that called it, so the test runs on and fails later as well.
void Add(CRecordsetMaster& rs, Values values) {
    ASSERT_TRUE(rs.AddNew());
    for (auto [column, text] : values) rs.GetField(column).SetText(text);
    ASSERT_TRUE(rs.Update());
}
// Defines one user field of the client table "CLI". The id fills both column 8 and column 9, so
// the name shown in the page equals the id. The value in column 12 is what a client without a
// stored value shows, and the key in column 14 limits the field to rows that carry that key; left
// empty, the field applies to every client.
void Define(const wchar_t* id, const wchar_t* flags, const wchar_t* order, const wchar_t* value, const wchar_t* key = L"") {
    Add(g_rsUserFieldDef, {{3, L"*"}, {7, L"CLI"}, {8, id}, {9, id}, {10, flags}, {11, order}, {12, value}, {14, key}});
}

// Gives each test a running application with a visible main window and the whole table catalogue
// opened in a scratch folder, so forms and tables work together as in the program.
class FormUserFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        SetFormSettings(&settings);
        SetApplicationName(L"Palvor");
        // Stamping and the current user are in place before any test adds a row, because inserts
        // are stamped with that user's codes.
        replication::InstallRecordStamping();
        replication::SetCurrentUser(&user);
        // The list view, bar and date picker window classes must be registered before a form
        // creates such controls.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_DATE_CLASSES};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        ASSERT_TRUE(OpenAllTables((dir.Path() + L"\\").c_str()));
        // The bindings are installed once the tables are open, and before a test defines its
        // fields.
        InstallUserFieldBindings();
    }
    void TearDown() override {
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        // Messages left over from the destroyed window are handled while the application object is
        // still initialised.
        PumpPendingMessages();
        app.ExitInstance(0);
        // Changes still pending are dropped first, so that closing the tables is expected to
        // succeed even after a test that stopped halfway.
        for (const CatalogueEntry& entry : g_tableCatalogue) (void)entry.table->DiscardChanges();
        EXPECT_TRUE(CloseAllTables());
        // The user and the settings are members of this fixture, so the global pointers to them
        // are cleared before they are destroyed.
        replication::SetCurrentUser(nullptr);
        SetFormSettings(nullptr);
        ResetFrameworkState();
    }

    CMemorySettings settings;
    TestUser user{L"AB0012"};
    CApp app;
    CFormWnd frame;
    MessageBoxRecorder boxes;
    ScratchDir dir;
};

// The page's presence follows the keys of the current row: the same page object is added, kept and
// removed as UpdatePage is called with different key lists.
TEST_F(FormUserFieldTest, PageShowsOnlyWhenFieldsApply) {
    Define(L"VIPNOTE", L"S", L"1", L"", L"VIP");
    Add(SharedClientCursor, {{7, L"C1"}});
    // Without a tab control the switch pane lists its pages in a list view, which is why the page
    // title is read below as a list cell.
    SwitchPageTable table = {CFormWnd::kStyleNoTabControl, 0, 0, 0, 0, WS_VISIBLE | LVS_REPORT, 0, 0, nullptr};
    CFormSwitchWnd detail(&table);
    ASSERT_TRUE(detail.CreateMainWindow(L"Detail klienta"));
    CFormUserField page(&g_udfClient);

    // The only defined field asks for the key "VIP" and this row has none, so nothing applies and
    // no page is added.
    EXPECT_FALSE(page.UpdatePage(&detail, 10, L"", nullptr));
    EXPECT_EQ(0, detail.GetPageCount());
    EXPECT_TRUE(page.UpdatePage(&detail, 10, L"VIP;", nullptr));
    ASSERT_EQ(1, detail.GetPageCount());
    EXPECT_EQ(L"Uživatelské položky", ListCellText(detail.MainControl(), 0, 0));
    EXPECT_TRUE(page.UpdatePage(&detail, 10, L"VIP;", L"Doplňky"));  // already there: stays once
    EXPECT_EQ(1, detail.GetPageCount());
    // The next row has none: the page goes.
    EXPECT_FALSE(page.UpdatePage(&detail, 10, L"", nullptr));
    EXPECT_EQ(0, detail.GetPageCount());
    DestroyWindow(detail.m_hWnd);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Covers one field of each kind: decimal number, choice, whole number, read-only text and text.
// Each is written through the grid cell and then checked in the binding's value.
TEST_F(FormUserFieldTest, ValuesAreEditedByTheirType) {
    // A choice row names its field in column 8, the stored code in column 9 and the text shown in
    // column 10. The field KIND with the value "A" therefore shows "Alfa".
    Add(g_rsUserFieldSel, {{3, L"*"}, {7, L"CLI"}, {8, L"KIND"}, {9, L"A"}, {10, L"Alfa"}});
    Define(L"NUM", L"F", L"1", L"1.500000");
    Define(L"KIND", L"C", L"2", L"A");
    Define(L"COUNT", L"I", L"3", L"");
    // The "R" after the type letter makes the field read-only.
    Define(L"FIXED", L"SR", L"4", L"");
    Define(L"TEXT", L"S", L"5", L"");
    Add(SharedClientCursor, {{7, L"C1"}});
    CFormUserField page(&g_udfClient);
    // No switch pane is passed, as the page is created directly under the main frame here.
    ASSERT_TRUE(page.UpdatePage(nullptr, 0, L"", nullptr));
    ASSERT_TRUE(page.CreateModeless(&frame));
    SetWindowPos(page.m_hWnd, nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    page.Layout(0, 0, -1, -1);
    page.ApplyColumnFilters(true);
    PumpPendingMessages();
    ASSERT_EQ(5, page.GetRowCount());
    // Position 0 is the field's name and position 1 its value.
    auto cell = [&](int row, int position) { return std::wstring(page.GetCellText(row, position, 0)->Text()); };
    // Rows by Order.
    EXPECT_EQ(L"NUM", cell(0, 0));
    // The default "1.500000" is shown without its trailing zeros.
    EXPECT_EQ(L"1.5", cell(0, 1));
    EXPECT_EQ(L"Alfa", cell(1, 1));

    // The decimal comma is accepted and stored as a point. The digits after the sixth decimal are
    // 78, so 2.123456 is rounded up to 2.123457.
    page.SetCellText(0, 1, L"2,12345678");   // kept rounded to 6 decimals
    EXPECT_STREQ(L"2.123457", g_udfClient.GetValueField(L"NUM")->text.Text());
    EXPECT_EQ(L"2.123457", cell(0, 1));
    page.SetCellText(1, 1, L"");             // no choice selected: an empty value
    EXPECT_STREQ(L"", g_udfClient.GetValueField(L"KIND")->text.Text());
    // The leading digits are kept and the rest of the text is dropped.
    page.SetCellText(2, 1, L"42x");
    EXPECT_STREQ(L"42", g_udfClient.GetValueField(L"COUNT")->text.Text());
    page.SetCellText(3, 1, L"no");           // read-only: unchanged
    EXPECT_STREQ(L"", g_udfClient.GetValueField(L"FIXED")->text.Text());
    // A read-only field is refused on both ways in: writing the text directly and opening the
    // cell's editor.
    EXPECT_EQ(0, page.BeginCellEdit(3, 1, nullptr));
    page.SetCellText(4, 1, L"poznámka");
    EXPECT_EQ(L"poznámka", cell(4, 1));
    // What was written is in the value table.
    CRecordsetMaster values(&g_dbfClientUdf);
    int stored = 0;
    // Column 8 of the value table holds the field id and column 9 its data. Exactly one match is
    // expected, so an edit that stored the note twice would fail.
    for (bool on = values.MoveFirst(); on; on = values.MoveNext())
        if (values.GetField(8).GetText().Equals(L"TEXT") && values.GetField(9).GetText().Equals(L"poznámka")) ++stored;
    EXPECT_EQ(1, stored);
    page.Destroy();
    EXPECT_TRUE(boxes.Shown().empty());
}

// A client list with a user field as a computed column: its filter and sort go by the shown value.
class CClientList : public CFormRecordsetFilter {
public:
    explicit CClientList(GridDescriptor* d) : CFormRecordsetFilter(d, &ClientListCursor) {
        m_contextName = "list_test_user_fields";
        m_mode = kModeChange | kModeMove;
    }
    // Only the computed column gets its text from the user field. The column is tested for null
    // before its kind is read, and the argument 1 selects the field whose Order is "1", which is
    // REGION in the test below.
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override {
        if (m_columns.GetColumn(position) && m_columns.GetColumn(position)->Kind() == GridColumn::kKindComputed)
            return g_udfClient.GetValueTextByOrderFor(recordset, 1);
        return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    }
};

// Five clients are filtered and then sorted by the computed column, first both together and then
// the sort alone over all rows.
TEST_F(FormUserFieldTest, ListFiltersAndSortsByAUserField) {
    Define(L"REGION", L"S", L"1", L"");
    const struct {
        const wchar_t* client;
        const wchar_t* region;
    } rows[] = {{L"C1", L"Morava"}, {L"C2", L"Čechy"}, {L"C3", L"Morava-sever"}, {L"C4", L"Slezsko"}, {L"C5", L""}};
    CRecordsetMaster values(&g_dbfClientUdf);
    for (const auto& r : rows) {
        Add(SharedClientCursor, {{7, r.client}});
        // A client with an empty region gets no value row at all, so C5 tests a missing value.
        if (*r.region) Add(values, {{7, r.client}, {8, L"REGION"}, {9, r.region}});
    }
    // The descriptor only points at these columns, so changing filterText here is enough for the
    // next ApplyColumnFilters call to use it.
    GridColumn columns[2] = {};
    columns[0].field = 7;
    // A computed column has no table field behind it. Its value type is given in extra instead, so
    // that it is compared as text.
    columns[1].field = 0;
    columns[1].flags = GridColumn::kKindComputed;
    columns[1].extra = FT_TEXT;
    GridDescriptor descriptor = {0, 2, columns, nullptr, CFormRecordsetFilter::kStyleHeaderSorts, 0, 0, 0, 0, 0, 0};
    CClientList list(&descriptor);
    list.m_columns.SetDescriptor(&descriptor);  // the column model without a window
    wcscpy(columns[1].filterText, L"Morava*");
    // "Morava*" matches "Morava" of C1 and "Morava-sever" of C3, while the other three rows drop
    // out.
    EXPECT_EQ(2, list.ApplyColumnFilters(false));
    list.SortByColumn(1, CFormRecordsetFilter::kSortDescending, -1);
    std::vector<std::wstring> shown;
    for (int r = 0; r < list.GetRowCount(); ++r) shown.push_back(list.GetCellText(r, 0, 0)->Text());
    // In descending order the longer "Morava-sever" comes before "Morava", hence C3 before C1.
    EXPECT_EQ((std::vector<std::wstring>{L"C3", L"C1"}), shown);

    columns[1].filterText[0] = 0;
    EXPECT_EQ(5, list.ApplyColumnFilters(false));
    list.SortByColumn(1, CFormRecordsetFilter::kSortAscending, -1);
    shown.clear();
    for (int r = 0; r < list.GetRowCount(); ++r) shown.push_back(list.GetCellText(r, 0, 0)->Text());
    // The missing value sorts first. "Čechy" must come before "Morava" by language rules; by plain
    // character codes it would land after "Slezsko".
    EXPECT_EQ((std::vector<std::wstring>{L"C5", L"C2", L"C1", L"C3", L"C4"}), shown);
}

std::vector<std::wstring> g_started;
// Takes the place of the real program start: it records the file asked for and reports success, so
// the test launches nothing.
BOOL RecordStart(SHELLEXECUTEINFOW* info) {
    g_started.push_back(info && info->lpFile ? info->lpFile : L"");
    return TRUE;
}

// "X" values come from the server: they may name files in the synchronised folder, nothing else.
TEST(UserFieldFileTest, OnlyDocumentsInsideTheSyncFolderOpen) {
    ScratchDir dir;
    MessageBoxRecorder boxes;
    SetApplicationName(L"Palvor");
    const std::wstring sync = dir.Path() + L"\\sync\\";
    // The folder stays empty, so the paths expected to open name files that do not exist; the
    // outcome depends on the value's text alone.
    ASSERT_TRUE(CreateDirectoryW(sync.c_str(), nullptr));
    // The start function is shared by the whole process, so the previous one is kept and put back
    // at the end.
    auto saved = seams::Current().startProgram;
    seams::Current().startProgram = RecordStart;
    // The refused values cover parent steps that leave the folder, drive, network and root paths,
    // program, shortcut and script extensions, and a stream name. In "docs\\..\\..\\x.pdf" the
    // first ".." only undoes "docs" and the second leaves the folder. "b.BAT" shows that the case
    // of the extension does not matter.
    const struct {
        const wchar_t* value;
        bool opens;
    } cases[] = {
        {L"docs\\a.pdf", true},  {L"a.pdf", true},          {L"..\\x.pdf", false},       {L"docs\\..\\..\\x.pdf", false},
        {L"C:\\x.pdf", false},   {L"\\\\srv\\s\\x.pdf", false}, {L"\\x.pdf", false},      {L"run.exe", false},
        {L"a.lnk", false},       {L"docs\\b.BAT", false},   {L"c.js", false},            {L"a.pdf:stream", false},
    };
    for (const auto& c : cases) {
        g_started.clear();
        boxes.Clear();
        const HRESULT hr = OpenUserFieldFile(nullptr, sync.c_str(), c.value);
        // The values are plain ASCII, so copying character by character is enough for the failure
        // messages.
        std::string name(c.value, c.value + wcslen(c.value));
        if (c.opens) {
            EXPECT_EQ(S_OK, hr) << name;
            ASSERT_EQ(1u, g_started.size()) << name;
            EXPECT_EQ(sync + c.value, g_started[0]) << name;
            EXPECT_TRUE(boxes.Shown().empty()) << name;
        } else {
            EXPECT_EQ(E_ACCESSDENIED, hr) << name;
            EXPECT_TRUE(g_started.empty()) << name;
            ASSERT_EQ(1u, boxes.Shown().size()) << name;
            // 80070005 is E_ACCESSDENIED in hexadecimal, and the message names the full path that
            // was refused.
            EXPECT_EQ(L"Error(80070005)open file '" + sync + c.value + L"'", boxes.Shown()[0].text) << name;
        }
    }
    // Without a synchronised folder nothing opens.
    g_started.clear();
    boxes.Clear();
    // The same "a.pdf" opened above when a folder was given. The message now shows the bare value,
    // since there is no folder to put before it.
    EXPECT_EQ(E_ACCESSDENIED, OpenUserFieldFile(nullptr, L"", L"a.pdf"));
    EXPECT_TRUE(g_started.empty());
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Error(80070005)open file 'a.pdf'", boxes.Shown()[0].text);
    seams::Current().startProgram = saved;
}

}  // namespace
