// The grid form under Xvfb: its column menu, the column manager in the
// property frame (with the administrator's limit), in-place cell editing
// with keyboard movement, and column widths that survive dragged headers.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "foundation/Seams.h"
#include "framework/ColumnManagerPage.h"
#include "framework/FormGrid.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/GridSettings.h"
#include "framework/PropertyFrame.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/framework/GridTestIds.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

namespace {

// Opens a grid form inside a live main window and checks its list, its dialogs and its stored
// settings after the actions a user would take. The fixture starts the application, the frame and
// the registry settings before a test and takes them down afterwards. A grid gets a context name
// of its own, which becomes its path under "Forms\" and keeps one test's layout apart from
// another's. Popup menus are answered by a scripted function from a queue of commands filled
// beforehand. Modal dialogs run in the first callback given to DriveWhile, while the second finds,
// operates and closes them.
const wchar_t kDigitsOnly[] = L"0123456789,";

// Zeroes the column first, so the fields a test does not set are zero or null. The extra value is
// an integer wide enough to carry a pointer, here the list of characters a number column accepts.
GridColumn MakeColumn(uint16_t flags, uintptr_t extra = 0) {
    GridColumn c = {};
    c.flags = flags;
    c.extra = extra;
    return c;
}

// A column's place in this table is its identity throughout: 0 "Skupina", 1 "Popis", 2 "Cena", 3
// the internal one. Stored orders, menu commands and the sort column use these indexes, so
// reordering the table changes the expected values in the tests.
GridColumn g_columns[4] = {
    MakeColumn(GridColumn::kKindText),
    MakeColumn(GridColumn::kKindEditText),
    MakeColumn(GridColumn::kKindEditNumber, reinterpret_cast<uintptr_t>(kDigitsOnly)),
    MakeColumn(GridColumn::kKindInternal),
};
// Holds column indexes ended by a marker. The internal column 3 is left out, so a grid without a
// stored layout opens with three columns.
const unsigned char kDefaultOrder[] = {0, 1, 2, GridDescriptor::kOrderEnd};

// Returned by value, so a test owns its descriptor, though the column table behind it is shared.
// The count of 4 includes the internal column. The descriptor must outlive the grid built over it.
GridDescriptor MakeDescriptor() {
    return GridDescriptor{IDS_GRID_TEST_COLUMNS, 4, g_columns, kDefaultOrder, 0, IDD_GRID_TEST, 0, IDC_GRID_LIST,
                          IDC_GRID_EDIT, 0, 0};
}

// The popup menus the grid tracked, and the commands a test chooses in them.
struct MenuItem {
    std::wstring text;
    UINT id;
    bool checked;
};
// One entry for a tracked menu, in order of appearance: g_menus[1] is the second menu of the
// running test.
std::vector<std::vector<MenuItem>> g_menus;
std::vector<int> g_choices;

// Stands in for the system's popup tracking. It copies the entries while the menu is open, because
// the handle is the caller's and may be gone when the test looks. Separators are copied too and
// count in the size. With no command queued it returns 0, which is what a menu dismissed without a
// choice gives.
int ScriptedPopup(HMENU menu, UINT, int, int, HWND) {
    std::vector<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, i, text, 128, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        items.push_back({text, GetMenuItemID(menu, i), (state & MF_CHECKED) != 0});
    }
    g_menus.push_back(items);
    if (g_choices.empty()) return 0;
    const int choice = g_choices.front();
    // A choice is used up once, so a test that opens several menus can queue their commands in
    // order.
    g_choices.erase(g_choices.begin());
    return choice;
}

class CTestGrid : public CFormGrid {
public:
    // The name must be set before the window is opened and its layout read; two grids with the
    // same name share one stored layout.
    CTestGrid(GridDescriptor* d, const char* name) : CFormGrid(d) { m_contextName = name; }
};

// A grid that also offers a page only the administrator may see.
CFormWnd* NewAdminPage() { return new CFormWnd(IDD_GRID_TEST_PAGE, CFormWnd::kStyleRefit, 0); }
CFormWnd* NoPage() { return nullptr; }
PageDescriptor g_adminPage = {0, IDS_GRID_TEST_PAGE, &NewAdminPage, nullptr, 0};
PageDescriptor g_missingPage = {0, IDS_GRID_TEST_PAGE, &NoPage, nullptr, 0};  // its factory makes nothing
// Ends with a null entry. The page that cannot be made stands before the good one and has the same
// title, so the test would notice both a search that stops there and an extra empty tab.
void* g_adminPages[] = {&g_missingPage, &g_adminPage, nullptr};

class CGridWithAdminPage : public CTestGrid {
public:
    using CTestGrid::CTestGrid;
    // Only the property pages are supplied; for another kind of table the answer is null.
    void* const* GetDependentTable(int kind) override { return kind == kPropertyPages ? g_adminPages : nullptr; }
};

int g_rightsLetters = 0;  // 1: the user has every right
// An empty or null list of letters asks for no right and is granted to everyone. With
// g_rightsLetters at 0, a page that names a right is refused.
int TestRights(const wchar_t* letters) { return g_rightsLetters || !letters || !*letters; }

class Grid : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, so it has to cope with
    // a frame that was never created.
    void SetUp() override {
        ResetFrameworkState();
        // Every test starts without stored layouts.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Dravenkol\\Halverdine\\Forms");
        // Layouts go to the registry here: no settings table is open.
        SetFormSettings(&registry);
        // The hook is a global that outlives a test. Tests about rights install TestRights
        // themselves.
        g_pfnUserHasRights = nullptr;
        g_menus.clear();
        g_choices.clear();
        seams::Current().trackPopupMenu = ScriptedPopup;
        // The list view, tab and header classes must be registered before a dialog template that
        // uses them is opened, or the dialog cannot be created.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – mřížka"));
        // The frame's size at 100 %; the layout test multiplies these same numbers for larger
        // scales.
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    // The window goes first, while the settings are still attached, because closing a grid writes
    // its layout. The settings pointer is cleared last: it refers to a member of the fixture,
    // which is about to be destroyed.
    void TearDown() override {
        seams::Current().trackPopupMenu = seams::Win32().trackPopupMenu;
        g_pfnUserHasRights = nullptr;
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        PumpPendingMessages();
        DiscardPendingMessages();
        app.ExitInstance(0);
        ResetFrameworkState();
        SetFormSettings(nullptr);
    }

    // Returns null when the form could not be created, which the callers assert on. The messages
    // queued by showing and sizing are handled before it returns, so a test sees a settled window.
    HWND Open(CFormGrid& grid) {
        HWND w = grid.CreateModeless(&frame);
        if (w) {
            SetWindowPos(w, nullptr, 0, 0, 600, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
            PumpPendingMessages();
        }
        return w;
    }

    CRegistryFormSettings registry;
    CTestApp app;
    CFormWnd frame{0, 0, 0};
};

// Walks one grid through four menus: hide "Popis", hide "Cena", try to hide "Skupina", then show
// "Cena" again. A command names the column by its table index, whatever its present position, so
// "Cena" keeps the id 42 throughout.
TEST_F(Grid, ColumnMenuShowsAndHidesColumnsButNeverTheLastOne) {
    GridDescriptor d = MakeDescriptor();
    CTestGrid grid(&d, "grid_test_menu");
    ASSERT_TRUE(Open(grid));
    HWND list = grid.m_list.m_hWnd;
    ASSERT_EQ((std::vector<std::wstring>{L"Skupina", L"Popis", L"Cena"}), ListColumnTitles(list));

    // The menu lists the shown columns checked, then the hidden ones; never the internal one.
    g_choices = {CFormGrid::kCmdFirstColumn + 1};
    // The choice is queued beforehand because the menu opens and is answered inside this call. The
    // last argument is the position of the clicked header.
    grid.m_columns.ShowColumnMenu(&grid, POINT{10, 10}, 0);
    ASSERT_EQ(1u, g_menus.size());
    // This reference is good only until the next menu is recorded, since adding to g_menus may
    // move its elements. It is not used past the second ShowColumnMenu.
    const std::vector<MenuItem>& menu = g_menus[0];
    ASSERT_EQ(5u, menu.size());
    EXPECT_EQ(L"Možnosti...", menu[0].text);
    EXPECT_EQ(4077u, menu[0].id);
    EXPECT_EQ(L"Skupina", menu[2].text);
    EXPECT_TRUE(menu[2].checked);
    EXPECT_EQ(L"Cena", menu[4].text);
    EXPECT_EQ(42u, menu[4].id);
    EXPECT_EQ((std::vector<std::wstring>{L"Skupina", L"Cena"}), ListColumnTitles(list));

    // Hidden columns come after the shown ones, unchecked.
    g_choices = {CFormGrid::kCmdFirstColumn + 2};
    grid.m_columns.ShowColumnMenu(&grid, POINT{10, 10}, 1);
    ASSERT_EQ(5u, g_menus[1].size());
    // The shown "Skupina" and "Cena" now take entries 2 and 3, which pushes the hidden "Popis" to
    // entry 4.
    EXPECT_EQ(L"Popis", g_menus[1][4].text);
    EXPECT_FALSE(g_menus[1][4].checked);
    EXPECT_EQ((std::vector<std::wstring>{L"Skupina"}), ListColumnTitles(list));

    // The last shown column stays.
    g_choices = {CFormGrid::kCmdFirstColumn + 0};
    grid.m_columns.ShowColumnMenu(&grid, POINT{10, 10}, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"Skupina"}), ListColumnTitles(list));
    EXPECT_EQ(1, grid.m_columns.m_count);

    // A hidden column goes in at the clicked header.
    g_choices = {CFormGrid::kCmdFirstColumn + 2};
    grid.m_columns.ShowColumnMenu(&grid, POINT{10, 10}, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"Cena", L"Skupina"}), ListColumnTitles(list));

    // Every change is stored at once.
    std::vector<unsigned char> stored;
    ASSERT_TRUE(GridSettings::ReadBytes(L"Forms\\grid_test_menu", L"ColOrder", stored));
    // The bytes are table indexes in display order: 2 is "Cena", 0 is "Skupina". The hidden column
    // 1 is simply absent.
    EXPECT_EQ((std::vector<unsigned char>{2, 0}), stored);
    grid.Destroy();
}

TEST_F(Grid, ColumnManagerOkRebuildsTheColumns) {
    GridDescriptor d = MakeDescriptor();
    CTestGrid grid(&d, "grid_test_manager");
    ASSERT_TRUE(Open(grid));
    g_rightsLetters = 1;
    g_pfnUserHasRights = TestRights;
    // Puts a "Cols" value in place first; otherwise the later check that OK removed it would pass
    // without proving anything.
    grid.m_list.SaveColumnWidths(grid.WidthsPath().Text());
    ASSERT_TRUE(GridSettings::Exists(L"Forms\\grid_test_manager", L"Cols"));
    INT_PTR result = 0;
    DriveWhile([&] { result = grid.RunColumnManager(0); },
               [&] {
                   WindowDriver driver;
                   // "#32770" is the Windows class of dialogs. The property frame and the page
                   // inside it both have it, so the frame is found by its title and the page as
                   // its child.
                   HWND w = driver.WaitForWindow(L"#32770", L"Nastavení");
                   ASSERT_NE(nullptr, w);
                   HWND page = driver.FindChild(w, L"#32770");
                   ASSERT_NE(nullptr, page);
                   HWND columns = driver.Child(page, CColumnManager::CPropertyPage::kIdColumns);
                   ASSERT_NE(nullptr, columns);
                   ASSERT_EQ(3, SendMessageW(columns, LVM_GETITEMCOUNT, 0, 0));  // the internal column is not offered
                   EXPECT_EQ(L"grid_test_manager", driver.Text(page, CColumnManager::CPropertyPage::kIdContext));
                   // "Skupina" off; "Cena" moved up before "Popis".
                   LVITEMW state = {};
                   state.stateMask = LVIS_STATEIMAGEMASK;
                   // State image 1 is the empty check box and 2 the ticked one. The mask limits
                   // the change to the box and leaves the selection alone.
                   state.state = INDEXTOSTATEIMAGEMASK(1);
                   SendMessageW(columns, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
                   state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                   state.state = LVIS_SELECTED | LVIS_FOCUSED;
                   // Move Up acts on the selected row. The rows 0, 1, 2 become 0, 2, 1, and with
                   // column 0 unchecked the result is 2, 1.
                   SendMessageW(columns, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
                   EXPECT_TRUE(driver.Click(page, CColumnManager::CPropertyPage::kIdMoveUp));
                   // "Shoda" and the keypad buttons.
                   EXPECT_TRUE(driver.IsChecked(driver.Child(page, 1006)));  // no "FilterType" yet: "Výskyt"
                   EXPECT_TRUE(driver.Click(page, 1008));
                   EXPECT_TRUE(driver.Click(page, CColumnManager::CPropertyPage::kIdUseNButtons));
                   Screenshot shot = driver.SaveScreenshot(w, L"column_manager.bmp");
                   EXPECT_GT(shot.DarkPixelsIn(columns), 0u) << "the columns' names are not drawn";
                   // Posted rather than sent, so this callback can return before the dialog
                   // handles the command and closes.
                   PostMessageW(w, WM_COMMAND, IDOK, 0);
               });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ((std::vector<std::wstring>{L"Cena", L"Popis"}), ListColumnTitles(grid.m_list.m_hWnd));
    EXPECT_FALSE(GridSettings::Exists(L"Forms\\grid_test_manager", L"Cols"));  // widths of another column set
    EXPECT_EQ(1, grid.m_columns.m_useNButtons);
    int filterType = 0;
    ASSERT_TRUE(grid.m_columns.ReadIntSetting(L"FilterType", filterType));
    // The setting holds the character code of the digit, 50, not the number 2.
    EXPECT_EQ(L'2', filterType);
    std::vector<unsigned char> stored;
    ASSERT_TRUE(GridSettings::ReadBytes(L"Forms\\grid_test_manager", L"ColOrder", stored));
    EXPECT_EQ((std::vector<unsigned char>{2, 1}), stored);

    // Cancel changes nothing.
    DriveWhile([&] { result = grid.RunColumnManager(0); },
               [&] {
                   WindowDriver driver;
                   HWND w = driver.WaitForWindow(L"#32770", L"Nastavení");
                   ASSERT_NE(nullptr, w);
                   HWND columns = driver.Child(driver.FindChild(w, L"#32770"), CColumnManager::CPropertyPage::kIdColumns);
                   LVITEMW state = {};
                   state.stateMask = LVIS_STATEIMAGEMASK;
                   state.state = INDEXTOSTATEIMAGEMASK(1);
                   // Leaves a real change pending on the page, so that Cancel has something to
                   // throw away.
                   SendMessageW(columns, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
                   PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
               });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ((std::vector<std::wstring>{L"Cena", L"Popis"}), ListColumnTitles(grid.m_list.m_hWnd));
    grid.Destroy();
}

TEST_F(Grid, OnlyTheAdministratorSeesMoreThanTheColumnsPage) {
    GridDescriptor d = MakeDescriptor();
    CGridWithAdminPage grid(&d, "grid_test_admin");
    ASSERT_TRUE(Open(grid));
    struct Case {
        int admin;
        std::vector<std::wstring> tabs;
    } cases[] = {{0, {L"Sloupce"}}, {1, {L"Sloupce", L"Správa"}}};
    for (const Case& c : cases) {
        g_rightsLetters = c.admin;
        g_pfnUserHasRights = TestRights;
        // Filled while the dialog is open and compared after it has closed, when the tab control
        // no longer exists.
        std::vector<std::wstring> tabs;
        DriveWhile([&] { grid.RunColumnManager(0); },
                   [&] {
                       WindowDriver driver;
                       HWND w = driver.WaitForWindow(L"#32770", L"Nastavení");
                       ASSERT_NE(nullptr, w);
                       HWND tab = driver.Child(w, CPropertyFrame::kTabControlId);
                       tabs = TabTexts(tab);
                       PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
                   });
        EXPECT_EQ(c.tabs, tabs) << "admin " << c.admin;
    }
    grid.Destroy();
}

// A printout's columns: the print variant of the page over a column model of its own.
class CPrintColumns : public CFormWnd {
public:
    // The model receives this form before the context name is set, so the name is there only for
    // later reads. The page and the table point at members of the same object, which therefore
    // must not be copied or moved.
    CPrintColumns(GridDescriptor* d) : CFormWnd(0, 0, 0), model(d, this) {
        m_contextName = "grid_test_print";
        page = {0, 86, &CColumnManager::CPropertyPage::NewPrintPage, &model, 0};
        pages[0] = &page;
    }
    void* const* GetDependentTable(int kind) override { return kind == kPropertyPages ? pages : nullptr; }
    CColumnManager model;
    PageDescriptor page;
    // The second element stays null and ends the table.
    void* pages[2] = {};
};

// Reads the entries in list order. The message that fetches a text takes no length, so entries
// must fit in 64 characters with the terminator. For a null combo the count is not positive and
// the result is empty.
std::vector<std::wstring> ComboTexts(HWND combo) {
    std::vector<std::wstring> texts;
    const int n = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

TEST_F(Grid, PrintPageOffersTheShownColumnsForSorting) {
    GridDescriptor d = MakeDescriptor();
    CPrintColumns print(&d);
    // Written after the model was constructed, yet the page is expected to select it: the setting
    // has to be read when the page opens.
    GridSettings::WriteInt(L"Forms\\grid_test_print", L"SortColumn", 1);
    INT_PTR result = 0;
    DriveWhile([&] { result = ShowProperties(&frame, &print, 0); },
               [&] {
                   WindowDriver driver;
                   HWND w = driver.WaitForWindow(L"#32770", L"Nastavení");
                   ASSERT_NE(nullptr, w);
                   HWND page = driver.FindChild(w, L"#32770");
                   ASSERT_NE(nullptr, page);
                   HWND columns = driver.Child(page, CColumnManager::CPropertyPage::kIdColumns);
                   HWND combo = driver.Child(page, CColumnManager::CPropertyPage::kIdSortCombo);
                   EXPECT_EQ((std::vector<std::wstring>{L"(netřídit)", L"Skupina", L"Popis", L"Cena"}), ComboTexts(combo));
                   // Entry 0 is "(netřídit)", so with the three columns in default order column 1
                   // is entry 2.
                   EXPECT_EQ(2, SendMessageW(combo, CB_GETCURSEL, 0, 0));  // "Popis", column 1
                   // Unchecking the sort column falls back to no sorting; checking it again puts it back in place.
                   LVITEMW state = {};
                   state.stateMask = LVIS_STATEIMAGEMASK;
                   state.state = INDEXTOSTATEIMAGEMASK(1);
                   SendMessageW(columns, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
                   EXPECT_EQ((std::vector<std::wstring>{L"(netřídit)", L"Skupina", L"Cena"}), ComboTexts(combo));
                   EXPECT_EQ(0, SendMessageW(combo, CB_GETCURSEL, 0, 0));
                   state.state = INDEXTOSTATEIMAGEMASK(2);
                   SendMessageW(columns, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
                   // Only the entry returns, not the selection: the sort column stays "none",
                   // which is why OK stores -1 over the 1 written above.
                   EXPECT_EQ((std::vector<std::wstring>{L"(netřídit)", L"Skupina", L"Popis", L"Cena"}), ComboTexts(combo));
                   PostMessageW(w, WM_COMMAND, IDOK, 0);
               });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(-1, print.model.m_sortColumn);
    int stored = 0;
    ASSERT_TRUE(GridSettings::ReadInt(L"Forms\\grid_test_print", L"SortColumn", stored));
    EXPECT_EQ(-1, stored);  // the print page writes "no sorting" too
}

// The pages' controls, their rectangles read back: none runs into another, none leaves the page.
void ExpectNoOverlaps(HWND page) {
    struct Control {
        int id;
        RECT r;
    };
    std::vector<Control> controls;
    RECT client = {};
    GetClientRect(page, &client);
    // Converts the page's client area to screen coordinates, the ones GetWindowRect gives for the
    // controls. The rectangle is passed as two points.
    MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        // A group box frames the choices inside it.
        if ((GetWindowLongPtrW(c, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) {
            wchar_t name[16] = {};
            GetClassNameW(c, name, 16);
            if (lstrcmpiW(name, L"Button") == 0) continue;
        }
        RECT r = {};
        GetWindowRect(c, &r);
        RECT inside = {};
        // The intersection with the page equals the control's own rectangle only if no edge sticks
        // out. A control of no size fails as well, since its intersection is empty.
        EXPECT_TRUE(IntersectRect(&inside, &r, &client) && EqualRect(&inside, &r)) << "control " << GetDlgCtrlID(c);
        controls.push_back({GetDlgCtrlID(c), r});
    }
    // Keeps the check from passing on a page whose controls were not created or are hidden.
    EXPECT_GE(controls.size(), 5u);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            RECT common = {};
            // Controls that merely touch are allowed: one ending at 100 and another starting at
            // 100 have no common pixel. Starting j after i compares a pair once.
            EXPECT_FALSE(IntersectRect(&common, &controls[i].r, &controls[j].r))
                << "controls " << controls[i].id << " and " << controls[j].id;
        }
}

TEST_F(Grid, ColumnManagerPagesKeepTheirControlsApartAtEachScale) {
    GridDescriptor d = MakeDescriptor();
    CTestGrid grid(&d, "grid_test_layout");
    ASSERT_TRUE(Open(grid));
    CPrintColumns print(&d);
    for (unsigned percent : {100u, 150u}) {
        // Set before the dialog opens, because the page is laid out while it is being created.
        g_dpiPercent = percent;
        // The screen of a user at 150 % has half as many pixels again: so has the main window.
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640 * percent / 100, 420 * percent / 100, SWP_NOZORDER | SWP_NOMOVE);
        for (int variant = 0; variant < 2; ++variant) {
            SCOPED_TRACE(testing::Message() << percent << " %, " << (variant ? "print" : "list") << " page");
            DriveWhile([&] { variant ? ShowProperties(&frame, &print, 0) : grid.RunColumnManager(0); },
                       [&] {
                           WindowDriver driver;
                           HWND w = driver.WaitForWindow(L"#32770", L"Nastavení");
                           ASSERT_NE(nullptr, w);
                           HWND page = driver.FindChild(w, L"#32770");
                           ASSERT_NE(nullptr, page);
                           ExpectNoOverlaps(page);
                           // The column's text is not cut by a column wider than the list.
                           HWND columns = driver.Child(page, CColumnManager::CPropertyPage::kIdColumns);
                           RECT inside = {};
                           GetClientRect(columns, &inside);
                           // The single column must fill the list's client width exactly at either
                           // scale.
                           EXPECT_EQ(inside.right, SendMessageW(columns, LVM_GETCOLUMNWIDTH, 0, 0));
                           // Scale and variant are both in the name, so the four pictures do not
                           // overwrite one another.
                           const std::wstring name = std::wstring(L"column_manager_") + (variant ? L"print_" : L"list_") +
                                                     std::to_wstring(percent) + L".bmp";
                           driver.SaveScreenshot(w, name);
                           PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
                       });
        }
    }
    g_dpiPercent = 100;
    grid.Destroy();
}

TEST_F(Grid, AnObjectWithoutPagesSaysSoAndShowsNoFrame) {
    // Has to exist before the call, so that the message is recorded rather than left waiting for
    // someone to press OK.
    MessageBoxRecorder boxes;
    CFormWnd plain(0, 0, 0);
    // Called directly, without DriveWhile, because no frame opens. The result is IDOK all the
    // same, so a caller cannot tell this case from an accepted dialog.
    EXPECT_EQ(IDOK, ShowProperties(&frame, &plain, 0));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Tento objekt neumožňuje žádná nastavení.", boxes.Shown()[0].text);
}

TEST_F(Grid, CellEditsLandInTheRowAndTheKeysMoveBetweenCells) {
    GridDescriptor d = MakeDescriptor();
    CTestGrid grid(&d, "grid_test_edit");
    // The first argument gives the new bits, the second the bits they replace. Including the whole
    // edit mask drops another edit mode that may have been set.
    grid.SetModeFlags(CFormGrid::kModeEditSingleClick | CFormWnd::kModeChange,
                      CFormGrid::kModeEditMask | CFormWnd::kModeChange);
    ASSERT_TRUE(Open(grid));
    HWND list = grid.m_list.m_hWnd;
    ASSERT_EQ(0, grid.m_list.InsertRow(CtlListView::kAppendRow, L"Ovoce", L"jablka", L"12"));
    ASSERT_EQ(1, grid.m_list.InsertRow(CtlListView::kAppendRow, L"Zelenina", L"", L"7"));
    ASSERT_EQ(2, grid.m_list.InsertRow(CtlListView::kAppendRow, L"Žampiony", L"Šťovík", L"3"));
    // One edit control serves the whole grid; it is shown over the cell being edited and hidden
    // otherwise, so its visibility tells whether an edit is open.
    HWND editor = GetDlgItem(grid.m_hWnd, IDC_GRID_EDIT);
    WindowDriver().SaveScreenshot(frame.m_hWnd, L"grid_filled.bmp");

    // A double click does not start editing in single-click mode; a text column never edits.
    grid.ActivateCell(0, 1, 1);
    EXPECT_FALSE(IsWindowVisible(editor));
    grid.ActivateCell(0, 0, 0);
    EXPECT_FALSE(IsWindowVisible(editor));

    grid.ActivateCell(0, 1, 0);
    ASSERT_TRUE(IsWindowVisible(editor));
    WindowDriver driver;
    EXPECT_EQ(L"jablka", driver.Text(editor));
    SetWindowTextW(editor, L"hrušky");
    // The editor acts on the release of a key. Sending the message runs the handler at once, so
    // the cell can be read on the next line without pumping messages.
    SendMessageW(editor, WM_KEYUP, VK_RETURN, 0);
    EXPECT_FALSE(IsWindowVisible(editor));
    EXPECT_EQ(L"hrušky", ListCellText(list, 0, 1));

    // Escape leaves the cell as it was.
    ASSERT_EQ(1, grid.BeginCellEdit(0, 1, nullptr));
    SetWindowTextW(editor, L"švestky");
    SendMessageW(editor, WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(L"hrušky", ListCellText(list, 0, 1));

    // Tab commits and opens the next editable column; it takes only its allowed characters.
    ASSERT_EQ(1, grid.BeginCellEdit(0, 1, nullptr));
    SetWindowTextW(editor, L"třešně");
    SendMessageW(editor, WM_KEYUP, VK_TAB, 0);
    EXPECT_EQ(L"třešně", ListCellText(list, 0, 1));
    ASSERT_TRUE(IsWindowVisible(editor));
    EXPECT_EQ(2, CFormGrid::s_cell.position);
    EXPECT_EQ(L"12", driver.Text(editor));
    // Puts the caret after "12". Of the typed "x5,a0" the letters are refused and "5,0" is
    // appended, which gives "125,0".
    SendMessageW(editor, EM_SETSEL, 2, 2);
    EXPECT_TRUE(driver.Type(editor, L"x5,a0"));
    EXPECT_EQ(L"125,0", driver.Text(editor));

    // Down commits and edits the same column of the next row.
    SendMessageW(editor, WM_KEYUP, VK_DOWN, 0);
    EXPECT_EQ(L"125,0", ListCellText(list, 0, 2));
    // The edited cell is kept in a static member shared by grids, not in this object.
    EXPECT_EQ(1, CFormGrid::s_cell.row);
    EXPECT_EQ(L"7", driver.Text(editor));
    // Closes the edit that Down has just opened, leaving "7" as it was, before another cell is
    // opened.
    SendMessageW(editor, WM_KEYUP, VK_ESCAPE, 0);

    // The empty choice of a choice list does not fill an empty cell.
    ASSERT_EQ(1, grid.BeginCellEdit(1, 1, nullptr));
    SetWindowTextW(editor, L"<žádný>");
    SendMessageW(editor, WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(L"", ListCellText(list, 1, 1));

    // Without the change right nothing is edited.
    grid.SetModeFlags(0, CFormWnd::kModeChange);
    EXPECT_EQ(0, grid.BeginCellEdit(0, 1, nullptr));
    EXPECT_FALSE(IsWindowVisible(editor));
    grid.Destroy();
}

TEST_F(Grid, DraggedHeadersKeepTheirWidthsAcrossHidingAndRestart) {
    GridDescriptor d = MakeDescriptor();
    {
        CTestGrid grid(&d, "grid_test_widths");
        ASSERT_TRUE(Open(grid));
        HWND list = grid.m_list.m_hWnd;
        const int widths[] = {50, 60, 70};
        // Widths are set by column index, not by position: "Skupina" 50, "Popis" 60, "Cena" 70.
        for (int i = 0; i < 3; ++i) SendMessageW(list, LVM_SETCOLUMNWIDTH, i, widths[i]);
        // The array lists column indexes by position, as dragging would leave them: "Cena",
        // "Skupina", "Popis". The indexes themselves do not change.
        int order[] = {2, 0, 1};
        SendMessageW(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
        // Leaving the form and coming back must not disturb widths the user has set; they are
        // compared by the unchanged indexes.
        grid.Deactivate(nullptr);
        grid.Activate(nullptr, 0);
        PumpPendingMessages();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(widths[i], SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0)) << i;
        // Closing stores the layout, which the second grid of the same name reads back when it
        // opens.
        grid.Destroy();
    }
    // The next start builds the columns in the order the user left them.
    CTestGrid grid(&d, "grid_test_widths");
    ASSERT_TRUE(Open(grid));
    HWND list = grid.m_list.m_hWnd;
    EXPECT_EQ((std::vector<std::wstring>{L"Cena", L"Skupina", L"Popis"}), ListColumnTitles(list));
    // The columns were created in the stored order, so "Cena" is now index 0 and brings its width
    // of 70 along.
    EXPECT_EQ(70, SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    EXPECT_EQ(50, SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    EXPECT_EQ(60, SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0));

    // Dragged back into the default order, the stored order goes.
    int back[] = {1, 2, 0};
    SendMessageW(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(back));
    grid.Destroy();
    EXPECT_TRUE(GridSettings::Exists(L"Forms\\grid_test_widths", L"ColOrder"));  // the default order is stored
    std::vector<unsigned char> stored;
    ASSERT_TRUE(GridSettings::ReadBytes(L"Forms\\grid_test_widths", L"ColOrder", stored));
    // The stored bytes are indexes in the descriptor's table, not in the list: the list order 1,
    // 2, 0 is translated to 0, 1, 2.
    EXPECT_EQ((std::vector<unsigned char>{0, 1, 2}), stored);
}

}  // namespace
