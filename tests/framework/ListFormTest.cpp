// The list form under Xvfb over small client and order tables: the filter
// row (each filter type, a picked value, a lookup column, the delayed
// filtering), header sorting, the keypad, adding and deleting rows with
// their questions, the CSV export, run-time columns, closing a form whose
// table cannot be saved, and the list under the keyboard (real key strokes
// through the program's message loop: focus, Tab, Enter and Esc in the
// filter row, the context-menu keys, type-ahead).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/DynamicReportContext.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/ListFilter.h"
#include "database/LookupTable.h"
#include "resources/ListFormIds.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/framework/ListFixtures.h"
#include "tests/framework/ListFormTestIds.h"
#include "tests/support/LookupRegistrationsGuard.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/TestUser.h"

using namespace listfixtures;

namespace {

GridColumn Column(uint16_t field, uint16_t flags, uint16_t keyColumn = 0) {
    GridColumn c = {};
    c.field = field;
    c.flags = flags;
    c.keyColumn = keyColumn;
    return c;
}

constexpr unsigned kListStyle = CFormWnd::kStyleAnchors | CFormRecordsetFilter::kStyleHeaderSorts;

// Clients: code, name (edited in place), city.
GridColumn g_clientColumns[3];
GridDescriptor ClientDescriptor() {
    g_clientColumns[0] = Column(kcIdClient, GridColumn::kKindText);
    g_clientColumns[1] = Column(kcName, GridColumn::kKindEditText);
    g_clientColumns[2] = Column(kcCity, GridColumn::kKindText);
    return GridDescriptor{IDS_LIST_TEST_CLIENTS, 3, g_clientColumns, nullptr, kListStyle, IDD_LIST_FORM, 0,
                          IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, kcSync, kcRowState};
}

// Orders: number, the client's name looked up in the client table, total.
GridColumn g_orderColumns[3];
GridDescriptor OrderDescriptor() {
    g_orderColumns[0] = Column(koNumber, GridColumn::kKindText);
    g_orderColumns[1] = Column(static_cast<uint16_t>(0xFE00 | kcName), GridColumn::kKindText, koIdClient);
    g_orderColumns[2] = Column(koTotal, GridColumn::kKindText);
    return GridDescriptor{IDS_LIST_TEST_ORDERS, 3, g_orderColumns, nullptr, kListStyle, IDD_LIST_FORM, 0,
                          IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};
}

class CTestList : public CFormRecordsetFilter {
public:
    CTestList(GridDescriptor* d, CRecordsetMaster* master, const char* name) : CFormRecordsetFilter(d, master) {
        m_contextName = name;
        m_mode = kModeAdd | kModeDelete | kModeChange | kModeMove;
    }
};

class ListForm : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        SetFormSettings(&settings);
        SetApplicationName(L"Palvor");
        login.emplace(&user);
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – seznam"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        PumpPendingMessages();
        app.ExitInstance(0);
        login.reset();
        SetFormSettings(nullptr);
        ResetFrameworkState();
    }

    HWND Open(CFormRecordsetFilter& form) {
        HWND w = form.CreateModeless(&frame);
        if (!w) return nullptr;
        SetWindowPos(w, nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
        form.Layout(0, 0, -1, -1);
        form.ExchangeData(0);
        PumpPendingMessages();
        return w;
    }

    static std::vector<std::wstring> ColumnTexts(CFormRecordsetFilter& form, int position) {
        std::vector<std::wstring> out;
        for (int r = 0; r < form.GetRowCount(); ++r) out.push_back(form.GetCellText(r, position, 0)->Text());
        return out;
    }
    static std::vector<std::wstring> Sorted(std::vector<std::wstring> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    static int ItemCount(CFormRecordsetFilter& form) {
        return static_cast<int>(SendMessageW(form.m_list.m_hWnd, LVM_GETITEMCOUNT, 0, 0));
    }
    // Types into the filter combo of a position as the user does; the filter follows after the pause.
    static void Type(CFormRecordsetFilter& form, int position, const wchar_t* text) {
        HWND combo = form.FilterCombo(position);
        ASSERT_NE(nullptr, combo);
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetWindowTextW(combo, text);
        SendMessageW(form.m_hWnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(combo));
    }
    static void SelectRows(CFormRecordsetFilter& form, std::vector<int> rows) {
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED;
        SendMessageW(form.m_list.m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED;
        for (int r : rows) SendMessageW(form.m_list.m_hWnd, LVM_SETITEMSTATE, r, reinterpret_cast<LPARAM>(&state));
    }
    static int Selected(CFormRecordsetFilter& form) {
        return static_cast<int>(
            SendMessageW(form.m_list.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }

    CMemorySettings settings;
    TestUser user{L"R1"};
    std::optional<CurrentUserGuard> login;
    CTestApp app;
    CFormWnd frame{0, 0, 0};
};

// Clients named for the keypad: every letter's rows, one of another representative.
struct KeypadClients : Table {
    KeypadClients() : Table(kcColumns, kClientTypes, kClientWidths, true) {
        const wchar_t* names[] = {L"Adam", L"Beneš", L"Cihla", L"Cukr", L"Dvořák", L"Emil",
                                  L"Franta", L"Karel", L"Novák", L"Nováková", L"Zeman"};
        int i = 1;
        for (const wchar_t* name : names) {
            const std::wstring code = L"C" + std::to_wstring(i++);
            Add({{kcIdClient, code.c_str()}, {kcName, name}, {kcCity, i % 2 ? L"Brno" : L"Praha"}});
        }
        (void)File();
    }
};

TEST_F(ListForm, EachFilterTypeAndAPickedValueAfterThePause) {
    KeypadClients clients;
    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &clients.Master(), "list_test_filters");
    ASSERT_TRUE(Open(form));
    EXPECT_EQ(11, ItemCount(form));
    EXPECT_EQ((std::vector<std::wstring>{L"Kód", L"Jméno", L"Město"}),
              (std::vector<std::wstring>{form.CsvCaption(0).Text(), form.CsvCaption(1).Text(), form.CsvCaption(2).Text()}));

    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdFilter, 0);
    ASSERT_TRUE(form.Mode() & CFormRecordsetFilter::kModeFilterShown);
    ASSERT_NE(nullptr, form.FilterCombo(1));
    EXPECT_TRUE(IsWindowVisible(form.FilterCombo(1)));

    // Typed text waits for the pause; then the default filter type keeps every name containing it.
    Type(form, 1, L"nov");
    PumpPendingMessages(3);
    EXPECT_EQ(11, ItemCount(form)) << "not before the pause";
    const DWORD until = GetTickCount() + 3000;
    while (ItemCount(form) == 11 && GetTickCount() < until) PumpPendingMessages(5);
    EXPECT_EQ((std::vector<std::wstring>{L"Novák", L"Nováková"}), Sorted(ColumnTexts(form, 1)));
    EXPECT_STREQ(L"nov", g_clientColumns[1].filterText) << "the text stays in the column entry";

    struct Case {
        int filterType;  // the setting's character
        const wchar_t* text;
        std::vector<std::wstring> names;
    } cases[] = {
        {'0', L"ák", {L"Dvořák", L"Novák", L"Nováková"}},
        {'1', L"ák", {}},
        {49, L"n", {L"Novák", L"Nováková"}},
        {'2', L"novák", {L"Novák"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterType);
        settings.values[L"Forms\\list_test_filters\\FilterType"] = std::to_wstring(c.filterType);
        Type(form, 1, c.text);
        form.OnTimer(CFormRecordsetFilter::kTimerTypedFilter);
        EXPECT_EQ(c.names, Sorted(ColumnTexts(form, 1)));
        EXPECT_EQ(static_cast<int>(c.names.size()), ItemCount(form));
    }

    // Picking from the drop-down: the distinct texts of the view; a picked text filters by equality.
    settings.values.erase(L"Forms\\list_test_filters\\FilterType");
    Type(form, 1, L"");
    Type(form, 2, L"");
    form.OnTimer(CFormRecordsetFilter::kTimerTypedFilter);
    HWND city = form.FilterCombo(2);
    SendMessageW(form.m_hWnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(city), CBN_DROPDOWN), reinterpret_cast<LPARAM>(city));
    ASSERT_EQ(2, SendMessageW(city, CB_GETCOUNT, 0, 0));
    SendMessageW(city, CB_SETCURSEL, 1, 0);
    SendMessageW(form.m_hWnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(city), CBN_SELCHANGE), reinterpret_cast<LPARAM>(city));
    PumpPendingMessages(10);
    EXPECT_EQ(6, ItemCount(form));
    for (const std::wstring& text : ColumnTexts(form, 2)) EXPECT_EQ(L"Praha", text);

    // Clearing the filters brings every row back; the row stays shown.
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdClearFilter, 0);
    EXPECT_EQ(11, ItemCount(form));
    EXPECT_EQ(L'\0', g_clientColumns[2].filterText[0]);
    EXPECT_TRUE(IsWindowVisible(form.FilterCombo(1)));
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdFilter, 0);
    EXPECT_FALSE(IsWindowVisible(form.FilterCombo(1)));
}

// Clients enough for a typed filter to narrow step by step: names made of syllables, Czech
// letters in both cases, cities in turn.
struct SyllableClients : Table {
    SyllableClients() : Table(kcColumns, kClientTypes, kClientWidths, true) {
        const wchar_t* first[] = {L"No", L"Dvo", L"Ká", L"ka", L"Ře", L"Ma"};
        const wchar_t* second[] = {L"vák", L"řák", L"rel", L"Kář", L"nová", L"ra"};
        const wchar_t* cities[] = {L"Brno", L"Praha", L"Olomouc"};
        int i = 0;
        for (const wchar_t* a : first) {
            for (const wchar_t* b : second) {
                const std::wstring code = L"C" + std::to_wstring(++i), name = std::wstring(a) + b;
                Add({{kcIdClient, code.c_str()}, {kcName, name.c_str()}, {kcCity, cities[i % 3]}});
            }
        }
    }
};

TEST_F(ListForm, TypingOnAndErasingListWhatTheFilterKeepsOfTheSortedWhole) {
    // Each keystroke may start from the rows an earlier text kept; whatever the path, the view must be
    // exactly the rows of the sorted whole that the whole filter keeps, in that order.
    SyllableClients clients;
    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &clients.Master(), "list_test_narrow");
    ASSERT_TRUE(Open(form));
    form.SortByColumn(1, CFormRecordsetFilter::kSortAscending, -1);
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdFilter, 0);
    const std::vector<std::wstring> wholeIds = ColumnTexts(form, 0), wholeNames = ColumnTexts(form, 1),
                                     wholeCities = ColumnTexts(form, 2);
    ASSERT_EQ(36u, wholeIds.size());
    std::map<std::wstring, std::wstring> renamed;  // code -> name written during the run

    struct Step {
        int filterType;  // the setting's character
        const wchar_t* name;
        const wchar_t* city;
    } steps[] = {
        {'0', L"a", L""},     {'0', L"ák", L""},    {'0', L"vák", L""},   {'0', L"ák", L""},  {'0', L"a", L""},
        {'0', L"", L""},      {'0', L"k", L""},     {'0', L"K", L""},     {'0', L"Ká", L""},  {'0', L"á", L""},
        {'0', L"o*á", L""},   {'0', L"o*ák", L""},  {'0', L"o_á", L""},   {'0', L"_", L""},   {'0', L"ra", L"r"},
        {'0', L"ra", L"Brno"}, {'0', L"a", L"Brno"}, {'0', L"a", L""},    {'1', L"a", L""},   {'1', L"N", L""},
        {'1', L"No", L""},    {'1', L"Nov", L""},   {'1', L"No", L""},    {'0', L"No", L""},  {'2', L"Novák", L""},
        {'2', L"Nová", L""},  {'0', L"nov", L""},   {'0', L"nová", L""},
        // A row renamed in the list now holds the text: the rows kept before no longer hold.
        {-1, L"Ranovák", L""}, {'0', L"nov", L""}, {'0', L"nová", L""}, {'0', L"Ra", L""},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << n++ << " " << step.filterType << " \"" << step.name << "\" \""
                                          << step.city << "\"");
        if (step.filterType < 0) {
            // The first row the last filter did not keep gets the name.
            const std::vector<std::wstring> shown = ColumnTexts(form, 0);
            auto row = std::find_if(wholeIds.begin(), wholeIds.end(), [&](const std::wstring& id) {
                return std::find(shown.begin(), shown.end(), id) == shown.end();
            });
            ASSERT_NE(wholeIds.end(), row);
            Type(form, 1, L"");
            Type(form, 2, L"");
            form.OnTimer(CFormRecordsetFilter::kTimerTypedFilter);
            const std::vector<std::wstring> ids = ColumnTexts(form, 0);
            form.SetCellText(static_cast<int>(std::find(ids.begin(), ids.end(), *row) - ids.begin()), 1, step.name);
            renamed[*row] = step.name;
            continue;
        }
        settings.values[L"Forms\\list_test_narrow\\FilterType"] = std::to_wstring(step.filterType);
        Type(form, 1, step.name);
        Type(form, 2, step.city);
        form.OnTimer(CFormRecordsetFilter::kTimerTypedFilter);

        const auto keeps = [&](const std::wstring& text, const wchar_t* typed) {
            if (!*typed) return true;
            const ColumnFilterSpec spec = MakeColumnFilter(typed, false, step.filterType - '0');
            return MatchWildcard(text.c_str(), spec.text.Text());
        };
        std::vector<std::wstring> expected;
        for (size_t i = 0; i < wholeIds.size(); ++i) {
            const auto it = renamed.find(wholeIds[i]);
            const std::wstring& name = it == renamed.end() ? wholeNames[i] : it->second;
            if (keeps(name, step.name) && keeps(wholeCities[i], step.city)) expected.push_back(wholeIds[i]);
        }
        if (renamed.empty()) {
            EXPECT_EQ(expected, ColumnTexts(form, 0));
        } else {
            // A renamed row has left its place in the order: compare the rows, not their order.
            EXPECT_EQ(Sorted(expected), Sorted(ColumnTexts(form, 0)));
        }
        EXPECT_EQ(static_cast<int>(expected.size()), ItemCount(form));
    }
}

TEST_F(ListForm, LookupColumnShowsFiltersAndSortsByTheOtherTable) {
    Clients clients;
    Orders orders;
    const LookupRegistrationsGuard lookups;
    ASSERT_TRUE(RegisterLookupRecordset(0xFE, &clients.Master(), kcIdClient));
    GridDescriptor d = OrderDescriptor();
    CTestList form(&d, &orders.Master(), "list_test_lookup");
    ASSERT_TRUE(Open(form));
    // O4's client is unknown: "N/A"; O5 has none: empty.
    EXPECT_EQ((std::vector<std::wstring>{L"", L"Dvořák", L"N/A", L"Novák", L"Nováková"}), Sorted(ColumnTexts(form, 1)));
    EXPECT_EQ(DT_LEFT, form.GetColumnKind(1));
    EXPECT_EQ(DT_RIGHT, form.GetColumnKind(2)) << "money";

    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdFilter, 0);
    Type(form, 1, L"nov");
    form.OnTimer(CFormRecordsetFilter::kTimerTypedFilter);
    EXPECT_EQ((std::vector<std::wstring>{L"O1", L"O3"}), Sorted(ColumnTexts(form, 0)));

    // A header click sorts by the looked-up names; a second click turns the order round.
    Type(form, 1, L"");
    form.OnTimer(CFormRecordsetFilter::kTimerTypedFilter);
    NMHEADERW click = {};
    click.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(form.m_list.m_hWnd, LVM_GETHEADER, 0, 0));
    click.hdr.code = HDN_ITEMCLICKW;
    click.iItem = 1;
    form.OnNotify(0, &click.hdr);
    EXPECT_EQ((std::vector<std::wstring>{L"", L"N/A", L"Dvořák", L"Novák", L"Nováková"}), ColumnTexts(form, 1));
    form.OnNotify(0, &click.hdr);
    std::vector<std::wstring> names = ColumnTexts(form, 1);
    names.resize(3);  // rows without a name share the lowest key
    EXPECT_EQ((std::vector<std::wstring>{L"Nováková", L"Novák", L"Dvořák"}), names);
    EXPECT_TRUE(form.Mode() & CFormRecordsetFilter::kModeDescending);
    EXPECT_EQ(1, form.m_columns.m_sortColumn);

    // A filter typed now keeps the order.
    Type(form, 1, L"nov");
    form.OnTimer(CFormRecordsetFilter::kTimerTypedFilter);
    EXPECT_EQ((std::vector<std::wstring>{L"Nováková", L"Novák"}), ColumnTexts(form, 1));
    Type(form, 1, L"");
    form.OnTimer(CFormRecordsetFilter::kTimerTypedFilter);
    EXPECT_EQ(5, ItemCount(form));
    names = ColumnTexts(form, 1);
    names.resize(3);
    EXPECT_EQ((std::vector<std::wstring>{L"Nováková", L"Novák", L"Dvořák"}), names);
}

TEST_F(ListForm, KeypadButtonsCycleAndSelectTheLettersRows) {
    KeypadClients clients;
    settings.values[L"Forms\\list_test_keypad\\UseNButtons"] = L"1";
    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &clients.Master(), "list_test_keypad");
    ASSERT_TRUE(Open(form));
    ASSERT_TRUE(form.HasKeypad());
    HWND cde = GetDlgItem(form.m_hWnd, 10001);
    ASSERT_NE(nullptr, cde);
    wchar_t caption[8] = {};
    GetWindowTextW(cde, caption, 8);
    EXPECT_STREQ(L"cde", caption);
    RECT button, list;
    GetWindowRect(cde, &button);
    GetWindowRect(form.m_list.m_hWnd, &list);
    EXPECT_EQ(button.bottom, list.top) << "the buttons sit in a row above the list";

    // Sorted by the name column first; c, d, e, then c again.
    form.SortByColumn(1, CFormRecordsetFilter::kSortAscending, -1);
    const wchar_t* expected[] = {L"Cihla", L"Dvořák", L"Emil", L"Cihla"};
    for (const wchar_t* name : expected) {
        SendMessageW(cde, BM_CLICK, 0, 0);
        const int row = Selected(form);
        ASSERT_GE(row, 0);
        EXPECT_STREQ(name, form.GetCellText(row, 1, 0)->Text());
    }
    // The digits' button first searches "0": the first row.
    SendMessageW(GetDlgItem(form.m_hWnd, 10000), BM_CLICK, 0, 0);
    EXPECT_EQ(0, Selected(form));

    // An empty view: nothing is selected, nothing changes.
    SelectRows(form, {});
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdFilter, 0);
    Type(form, 1, L"qqq");
    form.OnTimer(CFormRecordsetFilter::kTimerTypedFilter);
    ASSERT_EQ(0, ItemCount(form));
    SendMessageW(cde, BM_CLICK, 0, 0);
    EXPECT_EQ(-1, Selected(form));
}

TEST_F(ListForm, DeletingAsksByCountSkipsOthersRowsAndRefusesReferencedOnes) {
    KeypadClients clients;
    // C1 is referenced by an order.
    const FOREIGN_KEY_DEF keys[] = {{koIdClient, kcIdClient, &clients.File()}, {0, 0, nullptr}};
    TABLE_DEFINITION orderDefinition = Definition(koColumns, kOrderTypes, kOrderWidths);
    orderDefinition.foreignKeys = keys;
    CDatabaseFileFixed orderTable(&orderDefinition);
    CRecordsetMaster orders(&orderTable);
    orders.m_recordChange = false;
    ASSERT_TRUE(orders.AddNew());
    orders.GetField(koIdClient).SetText(L"C1");
    ASSERT_TRUE(orders.Update());

    // Rows of another representative (C3) and rows no longer new (C4) stay.
    CRecordsetMaster& master = clients.Master();
    ASSERT_TRUE(master.Find(L"C3", ColumnKey(kcIdClient)));
    master.GetField(kcOwner).SetText(L"R2");
    ASSERT_TRUE(master.Update());
    ASSERT_TRUE(master.Find(L"C4", ColumnKey(kcIdClient)));
    master.GetField(kcRowState).SetText(L"S");
    ASSERT_TRUE(master.Update());
    master.m_recordChange = true;

    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &master, "list_test_delete");
    ASSERT_TRUE(Open(form));
    form.SortByColumn(0, CFormRecordsetFilter::kSortAscending, -1);
    // Codes in text order: C1, C10, C11, C2, ... C9.
    auto rowOf = [&](const wchar_t* code) {
        const std::vector<std::wstring> codes = ColumnTexts(form, 0);
        return static_cast<int>(std::find(codes.begin(), codes.end(), code) - codes.begin());
    };
    MessageBoxRecorder boxes;

    // One row, answered No: nothing goes.
    SelectRows(form, {rowOf(L"C2")});
    boxes.Script({IDNO});
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdDelete, 0);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Opravdu chcete smazat vybranou položku?", boxes.Shown()[0].text);
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    EXPECT_EQ(11, form.GetRowCount());

    // Three rows, one of another representative: asked with 3, two go.
    boxes.Clear();
    SelectRows(form, {rowOf(L"C2"), rowOf(L"C3"), rowOf(L"C5")});
    boxes.Script({IDYES});
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdDelete, 0);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Opravdu chcete smazat 3 vybrané položky?", boxes.Shown()[0].text);
    EXPECT_EQ(9, form.GetRowCount());
    EXPECT_EQ(9, ItemCount(form));
    EXPECT_LT(rowOf(L"C3"), 9) << "another representative's row stays";

    // Five rows, among them one no longer new and one referenced: asked with 5, the referenced
    // row is refused with its message, three go.
    boxes.Clear();
    SelectRows(form, {rowOf(L"C1"), rowOf(L"C4"), rowOf(L"C6"), rowOf(L"C7"), rowOf(L"C8")});
    boxes.Script({IDYES});
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdDelete, 0);
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(L"Opravdu chcete smazat 5 vybraných položek?", boxes.Shown()[0].text);
    EXPECT_EQ(L"Položku se nepodařilo smazat, zřejmě na ni existují odkazy z jiných tabulek.", boxes.Shown()[1].text);
    EXPECT_TRUE(boxes.Shown()[1].type & MB_ICONERROR);
    EXPECT_EQ((std::vector<std::wstring>{L"C1", L"C10", L"C11", L"C3", L"C4", L"C9"}), ColumnTexts(form, 0));

    // Nothing selected, or no delete right: a beep and no question.
    boxes.Clear();
    SelectRows(form, {});
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdDelete, 0);
    form.SetMode(form.Mode() & ~CFormWnd::kModeDelete);
    SelectRows(form, {0});
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdDelete, 0);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(6, form.GetRowCount());
}

// A value the table cannot store (a total too long for its column) is not
// dropped without a word: the user is told, and the cell keeps the stored value.
TEST_F(ListForm, ACellEditTheTableRefusesIsReported) {
    Orders orders;
    GridDescriptor d = OrderDescriptor();
    CTestList form(&d, &orders.Master(), "list_test_refused");
    ASSERT_TRUE(Open(form));
    const std::wstring before = form.GetCellText(0, 2, 1)->Text();
    MessageBoxRecorder boxes;
    form.SetCellText(0, 2, L"99999999999999999999");
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Hodnotu \u201e99999999999999999999\u201c nelze uložit.", boxes.Shown()[0].text);
    EXPECT_EQ(L"Chyba", boxes.Shown()[0].caption);
    EXPECT_EQ(before, form.GetCellText(0, 2, 1)->Text());
    // A value that fits is taken without a word.
    boxes.Clear();
    form.SetCellText(0, 2, L"12.5");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ListForm, AddingEditingAndTheCellsOfOthersRows) {
    Clients clients;
    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &clients.Master(), "list_test_add");
    ASSERT_TRUE(Open(form));
    ASSERT_EQ(4, form.GetRowCount());

    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
    EXPECT_EQ(5, ItemCount(form));
    EXPECT_EQ(4, Selected(form)) << "the new row is selected";
    form.SetCellText(4, 1, L"Malý");
    EXPECT_STREQ(L"Malý", form.GetCellText(4, 1, 0)->Text());
    EXPECT_STREQ(L"Malý", form.GetCellText(4, 1, 1)->Text()) << "the own cursor sees it too";

    // Without the change right: no row, no edit.
    form.SetMode(form.Mode() & ~CFormWnd::kModeChange);
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
    EXPECT_EQ(5, ItemCount(form));
    form.SetCellText(4, 1, L"Velký");
    EXPECT_STREQ(L"Malý", form.GetCellText(4, 1, 0)->Text());
    EXPECT_STREQ(L"####", form.GetCellText(40, 1, 0)->Text());

    // Another representative's row is drawn dark blue.
    form.SetMode(form.Mode() | CFormWnd::kModeChange);
    CRecordsetMaster& master = clients.Master();
    ASSERT_TRUE(form.MoveToRow(&master, 0));
    master.GetField(kcOwner).SetText(L"R9");
    ASSERT_TRUE(master.Update());
    ASSERT_TRUE(form.MoveToRow(&form.Cursor(), 0));
    CFormRecordsetFilter::CellStyle style;
    form.GetCellStyle(L"", 0, &style);
    EXPECT_EQ(0xA00000u, style.text);
    ASSERT_TRUE(form.MoveToRow(&form.Cursor(), 1));
    form.GetCellStyle(L"", 0, &style);
    EXPECT_EQ(0u, style.text);
}

TEST_F(ListForm, ExportWritesTheShownColumnsAndRows) {
    Clients clients;
    ASSERT_TRUE(clients.Master().Find(L"C2", ColumnKey(kcIdClient)));
    clients.Master().GetField(kcCity).SetText(L"Praha; centrum");
    ASSERT_TRUE(clients.Master().Update());
    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &clients.Master(), "list_test_export");
    ASSERT_TRUE(Open(form));
    form.SortByColumn(0, CFormRecordsetFilter::kSortAscending, -1);

    ScratchDir dir;
    static std::wstring target;
    target = dir.File(L"Palvor.csv");
    const seams::FileDialogFn saved = seams::Current().saveFileDialog;
    seams::Current().saveFileDialog = [](OPENFILENAMEW* ofn) -> BOOL {
        lstrcpynW(ofn->lpstrFile, target.c_str(), static_cast<int>(ofn->nMaxFile));
        return TRUE;
    };
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdExport, 0);
    seams::Current().saveFileDialog = saved;
    const std::vector<unsigned char> bytes = ReadFileBytes(target);
    EXPECT_EQ(std::string("K\xF3" "d;Jm\xE9no;M\xECsto\r\n"
                          "C1;Nov\xE1k;Brno\r\n"
                          "C2;Dvo\xF8\xE1k;\"Praha; centrum\"\r\n"
                          "C3;Nov\xE1kov\xE1;Olomouc\r\n"
                          "C4;\xC8" "ern\xFD;Brno\r\n"
                          "\r\n"),
              std::string(bytes.begin(), bytes.end()));
}

TEST_F(ListForm, ModalChooserEndsWithTheChosenRowAndTextsTooWideAreCut) {
    // Clients kept in a file, nothing pending: OK has nothing to save.
    ScratchDir dir;
    TABLE_DEFINITION definition = Definition(kcColumns, kClientTypes, kClientWidths);
    definition.creationDisposition = OPEN_ALWAYS;
    CDatabaseFileFixed table(&definition);
    ASSERT_EQ(S_OK, table.Open(dir.File(L"client.txt").c_str(), OPEN_ALWAYS));
    CRecordsetMaster master(&table);
    master.m_recordChange = false;
    for (const wchar_t* code : {L"C1", L"C2", L"C3", L"C4"}) {
        ASSERT_TRUE(master.AddNew());
        master.GetField(kcIdClient).SetText(code);
        ASSERT_TRUE(master.Update());
    }
    ASSERT_EQ(S_OK, master.SaveTable());
    GridDescriptor d = ClientDescriptor();
    static CTestList* chooser;
    CTestList form(&d, &master, "list_test_chooser");
    chooser = &form;
    MessageBoxRecorder boxes;
    // Once the chooser runs: sort, choose the row of C3, OK.
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        chooser->ExchangeData(0);
        chooser->SortByColumn(0, CFormRecordsetFilter::kSortAscending, -1);
        SelectRows(*chooser, {2});
        SendMessageW(chooser->m_hWnd, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, form.RunModalOverMainWindow());
    EXPECT_TRUE(boxes.Shown().empty());
    ASSERT_TRUE(master.IsOnRow());
    EXPECT_STREQ(L"C3", master.GetField(kcIdClient).GetText().Text());

    // Cancel leaves with 2 (a chooser is built for each run).
    CTestList again(&d, &master, "list_test_chooser");
    chooser = &again;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        SendMessageW(chooser->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, again.RunModalOverMainWindow());

    // Twenty characters where ten fit: nine of them, then three dots.
    EXPECT_STREQ(L"abcdefghi...", CFormRecordsetFilter::CutCellText(L"abcdefghijklmnopqrst", 10).Text());
    EXPECT_STREQ(L"a.", CFormRecordsetFilter::CutCellText(L"abc", 0).Text());
}

// A report form whose columns are made at run time.
class CTestReport : public CFormRecordsetFilter {
public:
    CTestReport() : CFormRecordsetFilter(nullptr, nullptr), context(this) {
        m_contextName = "list_test_report";
        m_templateId = IDD_LIST_FORM;
        m_descriptor->templateId = IDD_LIST_FORM;
    }
    CDynamicReportContext context;
};

TEST_F(ListForm, RunTimeColumnsOverAnInMemoryTable) {
    CTestReport report;
    EXPECT_EQ(CFormRecordsetFilter::CDynamicReportContext::kDefaultStyle, report.context.m_descriptor.style);
    EXPECT_EQ(&report.context.m_master, report.Master());
    ASSERT_EQ(1, report.context.Reserve(4));
    EXPECT_EQ(1, report.context.AddColumn(L"Skupina", 120, 0, 0, GridColumn::kKindText, 0, 0, FT_TEXT));
    EXPECT_EQ(1, report.context.AddColumn(L"Obrat", 80, 1, 0, GridColumn::kKindText, 0, 0, FT_MONEY));
    // A caption that would make the column list too long is refused, and so is every later column.
    const std::wstring huge(2040, L'x');
    EXPECT_EQ(0, report.context.AddColumn(huge.c_str(), 80, 2, 0, 0, 0, 0, FT_TEXT));
    EXPECT_EQ(0, report.context.AddColumn(L"Kusy", 80, 2, 0, 0, 0, 0, FT_TEXT));
    EXPECT_EQ(2, report.context.m_count);

    ASSERT_TRUE(report.CreateModeless(&frame));
    report.context.Open();
    CRecordsetMaster& rows = report.context.m_master;
    rows.m_recordChange = false;
    for (const auto& [group, amount] : {std::pair{L"Nápoje", L"120.5"}, std::pair{L"Pečivo", L"80"}}) {
        ASSERT_TRUE(rows.AddNew());
        rows.GetField(0).SetText(group);
        rows.GetField(1).SetText(amount);
        ASSERT_TRUE(rows.Update());
    }
    EXPECT_EQ(2, report.ApplyColumnFilters(false));
    EXPECT_EQ(2, report.m_list.ColumnCount());
    EXPECT_STREQ(L"Obrat", report.CsvCaption(1).Text());
    EXPECT_EQ((std::vector<std::wstring>{L"Nápoje", L"Pečivo"}), Sorted(ColumnTexts(report, 0)));
    EXPECT_EQ(DT_RIGHT, report.GetColumnKind(1));
    EXPECT_STREQ(L"120;Skupina;80;Obrat;", settings.values[L"Forms\\list_test_report\\ColNames"].c_str());

    report.context.Close();
    EXPECT_EQ(0, report.m_list.ColumnCount());
    EXPECT_EQ(0, report.context.m_count);
    EXPECT_EQ(0, ItemCount(report));
}

// ---- The list under the keyboard ------------------------------------------------

// Counts Cancel instead of leaving, so that a test sees whether a key would have closed the form.
class CCountingList : public CTestList {
public:
    using CTestList::CTestList;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0) {
            ++cancels;
            return 1;
        }
        return CTestList::OnCommand(wParam, lParam);
    }
    int cancels = 0;
};

class ListKeyboard : public ListForm {
protected:
    // Opens the form as the active one, in the foreground, the keyboard in its list.
    HWND OpenActive(CFormRecordsetFilter& form) {
        HWND w = Open(form);
        if (!w) return nullptr;
        g_activeDialog = w;
        SetForegroundWindow(frame.m_hWnd);
        SetFocus(form.m_list.m_hWnd);
        Pump();
        return w;
    }
    // Presses the keys together (the first ones held), as the keyboard sends them.
    void Press(std::initializer_list<WORD> keys) {
        std::vector<INPUT> input;
        for (WORD key : keys) {
            INPUT i = {};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = key;
            input.push_back(i);
        }
        for (auto k = keys.end(); k != keys.begin();) {
            INPUT i = {};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = *--k;
            i.ki.dwFlags = KEYEVENTF_KEYUP;
            input.push_back(i);
        }
        SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
        Pump();
    }
    // As the program's loop does: the active form's dialog manager sees the keys first.
    static void Pump() {
        for (int round = 0; round < 5; ++round) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) continue;
                if (g_activeDialog && IsDialogMessageW(g_activeDialog, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    static HWND EditOf(HWND combo) {
        COMBOBOXINFO parts = {};
        parts.cbSize = sizeof parts;
        return GetComboBoxInfo(combo, &parts) ? parts.hwndItem : nullptr;
    }
};

TEST_F(ListKeyboard, FocusGoesBackToTheListAfterAKeypadButtonAndAMessageBox) {
    KeypadClients clients;
    settings.values[L"Forms\\list_test_focus\\UseNButtons"] = L"1";
    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &clients.Master(), "list_test_focus");
    ASSERT_TRUE(OpenActive(form));
    ASSERT_EQ(form.m_list.m_hWnd, GetFocus());
    form.SortByColumn(1, CFormRecordsetFilter::kSortAscending, -1);

    // A click on a keypad button: the row is found and the arrows work on the list again.
    WindowDriver driver;
    ASSERT_TRUE(driver.Click(GetDlgItem(form.m_hWnd, kKeypadFirstId + 1)));
    Pump();
    EXPECT_EQ(form.m_list.m_hWnd, GetFocus());
    ASSERT_EQ(2, Selected(form));
    Press({VK_DOWN});
    EXPECT_EQ(3, Selected(form)) << "the arrow moved in the list";

    // A real question box, answered No by a person: the keyboard is back in the list.
    const seams::MessageBoxFn saved = seams::Current().messageBox;
    seams::Current().messageBox = seams::Win32().messageBox;
    DriveWhile([&] { SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdDelete, 0); },
               [&] {
                   HWND box = driver.WaitForWindow(L"#32770", L"Palvor");
                   ASSERT_NE(nullptr, box);
                   PostMessageW(box, WM_COMMAND, IDNO, 0);
               });
    seams::Current().messageBox = saved;
    Pump();
    EXPECT_EQ(11, form.GetRowCount());
    EXPECT_EQ(form.m_list.m_hWnd, GetFocus());
}

TEST_F(ListKeyboard, TabReachesTheFilterRowWhereEnterFiltersAndEscClears) {
    KeypadClients clients;
    GridDescriptor d = ClientDescriptor();
    CCountingList form(&d, &clients.Master(), "list_test_filter_keys");
    ASSERT_TRUE(OpenActive(form));
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdFilter, 0);
    Pump();

    // Tab walks the combos left to right, then comes back to the list.
    SetFocus(form.m_list.m_hWnd);
    for (int position = 0; position < 3; ++position) {
        Press({VK_TAB});
        EXPECT_EQ(EditOf(form.FilterCombo(position)), GetFocus()) << "position " << position;
    }
    Press({VK_TAB});
    EXPECT_EQ(form.m_list.m_hWnd, GetFocus());
    Press({VK_SHIFT, VK_TAB});
    EXPECT_EQ(EditOf(form.FilterCombo(2)), GetFocus()) << "Shift+Tab goes back";

    // Enter filters at once, with no pause; Esc empties that combo only; the form stays.
    SetFocus(EditOf(form.FilterCombo(1)));
    WindowDriver().Type(EditOf(form.FilterCombo(1)), L"nov");
    Press({VK_RETURN});
    EXPECT_EQ((std::vector<std::wstring>{L"Novák", L"Nováková"}), Sorted(ColumnTexts(form, 1)));
    SetWindowTextW(form.FilterCombo(2), L"Praha");
    Press({VK_ESCAPE});
    EXPECT_EQ(L"", WindowDriver().Text(form.FilterCombo(1)));
    EXPECT_EQ(L"Praha", WindowDriver().Text(form.FilterCombo(2)));
    EXPECT_EQ(6, ItemCount(form)) << "only the city's filter is left";
    EXPECT_EQ(0, form.cancels) << "neither key closed the form";
    EXPECT_TRUE(IsWindowVisible(form.FilterCombo(1)));
    // In the list, Esc is Cancel as before.
    SetFocus(form.m_list.m_hWnd);
    Press({VK_ESCAPE});
    EXPECT_EQ(1, form.cancels);
}

struct TrackedMenu {
    int calls = 0;
    POINT at = {};
};
TrackedMenu g_tracked;
int RecordPopup(HMENU, UINT, int x, int y, HWND) {
    ++g_tracked.calls;
    g_tracked.at = {x, y};
    return 0;
}

TEST_F(ListKeyboard, TheMenuKeysOpenTheContextMenuAtTheSelectedRow) {
    KeypadClients clients;
    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &clients.Master(), "list_test_menu_keys");
    ASSERT_TRUE(OpenActive(form));
    const seams::TrackPopupMenuFn saved = seams::Current().trackPopupMenu;
    seams::Current().trackPopupMenu = RecordPopup;
    LoopWatchdog watchdog;  // a menu mode started by the keys would wait for a person
    struct Case {
        const char* keys;
        std::initializer_list<WORD> press;
        int row;
    } cases[] = {{"Shift+F10", {VK_SHIFT, VK_F10}, 4}, {"Menu key", {VK_APPS}, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        g_tracked = {};
        SelectRows(form, {c.row});
        SetFocus(form.m_list.m_hWnd);
        Press(c.press);
        ASSERT_EQ(1, g_tracked.calls);
        RECT row = {};
        row.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageW(form.m_list.m_hWnd, LVM_GETITEMRECT, c.row, reinterpret_cast<LPARAM>(&row)));
        MapWindowPoints(form.m_list.m_hWnd, nullptr, reinterpret_cast<POINT*>(&row), 2);
        EXPECT_EQ(row.bottom, g_tracked.at.y);
        EXPECT_GE(g_tracked.at.x, row.left);
        EXPECT_LT(g_tracked.at.x, row.right);
    }
    seams::Current().trackPopupMenu = saved;
    EXPECT_FALSE(watchdog.Fired());
}

TEST_F(ListKeyboard, TypedLettersFindTheNextRowInTheSortedColumn) {
    KeypadClients clients;
    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &clients.Master(), "list_test_type_ahead");
    ASSERT_TRUE(OpenActive(form));
    // Unsorted, the first column is searched; nothing typed finds nothing.
    EXPECT_EQ(0, form.FindRowStartingWith(L"c1", 0, true));
    EXPECT_EQ(-1, form.FindRowStartingWith(L"", 0, true));
    // Descending by name: Zeman, Nováková, Novák, Karel, Franta, Emil, Dvořák, Cukr, Cihla, Beneš, Adam.
    struct Case {
        const wchar_t* typed;
        const wchar_t* from;  // the selected row's name before (null: none selected)
        const wchar_t* name;  // the selected row's name after
    } cases[] = {
        {L"nov", nullptr, L"Nováková"},
        {L"n", L"Nováková", L"Novák"},  // the same letter again: the next row with it
        {L"CI", L"Zeman", L"Cihla"},     // letter case does not matter
        {L"dv", L"Adam", L"Dvořák"},     // from the last row round to the top
        {L"q", L"Karel", L"Karel"},      // nothing begins with it: the selection stays
    };
    DestroyWindow(form.m_hWnd);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed " << std::string(c.typed, c.typed + wcslen(c.typed)));
        // Each case types into a list of its own: letters typed into one list stay part of its search
        // until the list's own pause (a clock of the list control's, out of the test's reach) has passed.
        CTestList typed(&d, &clients.Master(), "list_test_type_ahead");
        struct Closer {
            CTestList& form;
            ~Closer() {
                if (form.m_hWnd) DestroyWindow(form.m_hWnd);
            }
        } closer{typed};
        ASSERT_TRUE(OpenActive(typed));
        typed.SortByColumn(1, CFormRecordsetFilter::kSortDescending, -1);
        SelectRows(typed, {});
        if (c.from) {
            const std::vector<std::wstring> names = ColumnTexts(typed, 1);
            LVITEMW state = {};
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(typed.m_list.m_hWnd, LVM_SETITEMSTATE, std::find(names.begin(), names.end(), c.from) - names.begin(),
                         reinterpret_cast<LPARAM>(&state));
        }
        WindowDriver().Type(typed.m_list.m_hWnd, c.typed);
        Pump();
        const int row = Selected(typed);
        ASSERT_GE(row, 0);
        EXPECT_STREQ(c.name, typed.GetCellText(row, 1, 0)->Text());
    }
}

// On a narrow, short window the last combo stops at the list's scroll bar; the list form
// with its filter row, a sort mark and the keypad is kept as a picture.
TEST_F(ListKeyboard, FilterCombosStayOffTheScrollBarAndTheFormIsPictured) {
    KeypadClients clients;
    settings.values[L"Forms\\list_test_narrow\\UseNButtons"] = L"1";
    GridDescriptor d = ClientDescriptor();
    CTestList form(&d, &clients.Master(), "list_test_narrow");
    ASSERT_TRUE(OpenActive(form));
    form.SortByColumn(1, CFormRecordsetFilter::kSortAscending, -1);
    Pump();
    // The filter row lies over the header: the sort mark is pictured before it is shown.
    const Screenshot sorted = WindowDriver().SaveScreenshot(frame.m_hWnd, L"list_form_sort_keypad.bmp");
    HWND header = reinterpret_cast<HWND>(SendMessageW(form.m_list.m_hWnd, LVM_GETHEADER, 0, 0));
    EXPECT_GT(sorted.DarkPixelsIn(header), 0u) << "the columns' titles are not drawn";
    SendMessageW(form.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdFilter, 0);
    SetWindowTextW(form.FilterCombo(2), L"Brno");
    Pump();
    const Screenshot filters = WindowDriver().SaveScreenshot(frame.m_hWnd, L"list_form_filter_row.bmp");
    EXPECT_GT(filters.DarkPixelsIn(form.FilterCombo(2)), 0u) << "the filter's text is not drawn";

    SetWindowPos(form.m_hWnd, nullptr, 0, 0, 220, 150, SWP_NOZORDER | SWP_NOMOVE);
    form.Layout(0, 0, -1, -1);
    Pump();
    ASSERT_TRUE(GetWindowLongPtrW(form.m_list.m_hWnd, GWL_STYLE) & WS_VSCROLL) << "the fixture needs a scroll bar";
    RECT rows = {};
    GetClientRect(form.m_list.m_hWnd, &rows);
    MapWindowPoints(form.m_list.m_hWnd, nullptr, reinterpret_cast<POINT*>(&rows), 2);
    int inSight = 0;
    for (int position = 0; position < 3; ++position) {
        HWND combo = form.FilterCombo(position);
        if (!IsWindowVisible(combo)) continue;  // its column is out of sight
        ++inSight;
        RECT r = {};
        GetWindowRect(combo, &r);
        EXPECT_LE(r.right, rows.right) << "position " << position;
    }
    EXPECT_GE(inSight, 1);
    // Scrolled to the right, the last column's combo is in sight and still stops at the bar.
    SendMessageW(form.m_list.m_hWnd, LVM_SCROLL, 400, 0);
    SendMessageW(form.m_list.m_hWnd, WM_HSCROLL, SB_ENDSCROLL, 0);
    Pump();
    ASSERT_TRUE(IsWindowVisible(form.FilterCombo(2)));
    RECT last = {};
    GetWindowRect(form.FilterCombo(2), &last);
    EXPECT_LE(last.right, rows.right);
    WindowDriver().SaveScreenshot(frame.m_hWnd, L"list_form_narrow.bmp");
}

// ---------------------------------------------------------------------------

// A detail form over a table kept in a file: its recordset is its dependent.
class CTestDetail : public CFormWnd {
public:
    explicit CTestDetail(CRecordsetMaster* rs) : CFormWnd(0, 0, 0) {
        m_contextName = "list_test_detail";
        m_dependents[0] = rs;
    }
    void* const* GetDependentTable(int kind) override { return kind == kRecordsets ? m_dependents : nullptr; }
    void* m_dependents[2] = {};
};

TEST_F(ListForm, ClosingWithATableThatCannotBeSavedKeepsTheFormAndItsChanges) {
    ScratchDir dir;
    TABLE_DEFINITION definition = Definition(kcColumns, kClientTypes, kClientWidths);
    definition.creationDisposition = OPEN_ALWAYS;
    CDatabaseFileFixed table(&definition);
    const std::wstring path = dir.File(L"client.txt");
    ASSERT_EQ(S_OK, table.Open(path.c_str(), OPEN_ALWAYS));
    CRecordsetMaster master(&table);
    master.m_recordChange = false;
    ASSERT_TRUE(master.AddNew());
    master.GetField(kcName).SetText(L"Nová");
    ASSERT_TRUE(master.Update());

    CTestDetail detail(&master);
    MessageBoxRecorder boxes;
    const seams::MoveFileFn saved = seams::Current().moveFile;
    seams::Current().moveFile = [](const wchar_t*, const wchar_t*, DWORD) -> BOOL {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    };
    EXPECT_EQ(0, CloseDetailForm(&detail, 1));
    seams::Current().moveFile = saved;
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(std::wstring(table.Path().Text()), boxes.Shown()[0].text);
    EXPECT_EQ(L"Chyba", boxes.Shown()[0].caption);
    EXPECT_TRUE(table.IsChanged()) << "the change is still pending";
    EXPECT_TRUE(ReadFileBytes(path).empty());

    // OK again once the fault is gone: saved.
    boxes.Clear();
    EXPECT_EQ(1, CloseDetailForm(&detail, 1));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(table.IsChanged());
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    EXPECT_NE(std::string::npos, std::string(bytes.begin(), bytes.end()).find("Nov\xE1"));

    // Cancel asks whether to keep the changes; No discards them.
    ASSERT_TRUE(master.AddNew());
    master.GetField(kcName).SetText(L"Zahodit");
    ASSERT_TRUE(master.Update());
    boxes.Script({IDNO});
    EXPECT_EQ(1, CloseDetailForm(&detail, 2));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Záznam byl změněn.\rChcete změny uchovat?", boxes.Shown()[0].text);
    EXPECT_FALSE(table.IsChanged());

    // The configuration file names the form without "C": OK discards, without a question.
    g_pfnFormConfigValue = [](const char* name, CString* value) {
        if (std::string(name) != "list_test_detail") return false;
        *value = L"AD";
        return true;
    };
    ASSERT_TRUE(master.AddNew());
    master.GetField(kcName).SetText(L"Jen ke čtení");
    ASSERT_TRUE(master.Update());
    boxes.Clear();
    EXPECT_EQ(1, CloseDetailForm(&detail, 1));
    g_pfnFormConfigValue = nullptr;
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(table.IsChanged());
    const std::vector<unsigned char> kept = ReadFileBytes(path);
    EXPECT_EQ(std::string::npos, std::string(kept.begin(), kept.end()).find("Jen ke"));
}

}  // namespace
