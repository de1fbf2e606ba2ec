// Icon panes under Xvfb: the view buttons of the command bar switch the
// view as a person clicks them, the view is stored as "Style" when the pane
// is left (and taken up again by the next pane of that name), a tab pane
// opens its first or its current page, and setting changes reach the form
// being shown.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "framework/CtlCommandBar.h"
#include "framework/FormIconPane.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "resources/FrameworkIds.h"
#include "tests/framework/FrameworkTestIds.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"
#include "tests/support/WindowDriver.h"

namespace {

// A form that notes the navigations asked of it and the setting changes it hears.
class CWatchForm : public CFormWnd {
public:
    // Forms that serve only as frame or owner use template 0; the pages pass a dialog template.
    explicit CWatchForm(int templateId = 0) : CFormWnd(templateId, 0, 0) {}
    std::vector<CFormWnd*> navigations;
    int settingChanges = 0;
    // A step back is noted and answered with 1 but not carried out, so no history is needed. Other
    // targets go on to the real Navigate, which the tab pane test uses to show its pane.
    int Navigate(CFormWnd* target, unsigned flags, void* parameter) override {
        navigations.push_back(target);
        return target == kBack ? 1 : CFormWnd::Navigate(target, flags, parameter);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETTINGCHANGE) ++settingChanges;
        return CFormWnd::WindowProc(message, wParam, lParam);
    }
};

// The view is held in the low style bits: LVS_ICON is 0, LVS_REPORT 1 and LVS_SMALLICON 2. Masking
// leaves out visibility and the other list styles.
DWORD View(HWND list) { return static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE)) & LVS_TYPEMASK; }

class IconPane : public ::testing::Test {
protected:
    // The control classes are registered and the memory settings put in place before any window
    // exists, since panes create list, toolbar and tab controls and read their stored view. The
    // frame becomes the main frame form only once its window is made.
    void SetUp() override {
        ResetFrameworkState();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
        InitCommonControlsEx(&controls);
        SetFormSettings(&settings);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – panel"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
    }
    // The window goes first, while the form object behind it still exists, and its remaining
    // messages are handled before the application ends. The settings pointer is withdrawn because
    // it points to a member of this fixture.
    void TearDown() override {
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        PumpPendingMessages();
        DiscardPendingMessages();
        app.ExitInstance(0);
        SetFormSettings(nullptr);
        ResetFrameworkState();
    }

    // Members are destroyed in reverse order, so the settings outlive the application and the
    // frame.
    CMemorySettings settings;
    CTestApp app;
    CWatchForm frame;
    WindowDriver driver;
};

TEST_F(IconPane, ViewButtonsSwitchTheViewAndThePaneStoresIt) {
    CWatchForm users(IDD_TEST_FORM), sounds(IDD_TEST_FORM);
    SwitchPage pages[] = {
        {IDI_SORT_UP, IDS_TEST_PANE_USERS, &users, nullptr, nullptr, 0},
        {IDI_SORT_DOWN, IDS_TEST_PANE_SOUNDS, &sounds, nullptr, nullptr, 0},
    };
    // LVS_ICON makes large icons the starting view, so a later pane built from this same table can
    // start in details only through the stored style.
    SwitchPageTable table = {CFormWnd::kStyleNoTabControl | CFormWnd::kStyleOwnToolbar | CFormWnd::kStyleListSingleClick |
                                 CFormWnd::kStyleBelowCommandBar | CFormWnd::kStyleAnchors,
                             0, 0, 0, IDS_TEST_COLUMNS, WS_VISIBLE | LVS_ICON | LVS_SHOWSELALWAYS, 0, 2, pages};
    CFormIconPane pane(&table);
    // The table's style is added to the pane's own before the window is created. The context name
    // becomes part of the settings key, so it too is set first.
    pane.SetStyle(pane.Style() | table.style);
    pane.SetContextName("form_test_settings_pane");
    ASSERT_TRUE(pane.CreateMainWindow(L"Nastavení"));
    SetWindowPos(pane.m_hWnd, nullptr, 0, 0, 500, 320, SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpPendingMessages();
    HWND list = pane.MainControl();
    ASSERT_TRUE(list);
    EXPECT_EQ(2, pane.GetPageCount());
    EXPECT_EQ(static_cast<DWORD>(LVS_ICON), View(list));

    // The command bar holds the three view buttons: large icons, small icons, details.
    HWND toolbar = pane.CommandBar().m_hWnd;
    ASSERT_TRUE(toolbar);
    ASSERT_EQ(3, SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    // These are the command numbers in button order. TB_GETBUTTON below takes the position 0 to 2,
    // whereas TB_GETRECT further down takes the command number.
    const int commands[] = {40, 41, 43};
    for (int i = 0; i < 3; ++i) {
        TBBUTTON b = {};
        SendMessageW(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(commands[i], b.idCommand);
    }
    Screenshot icons = driver.SaveScreenshot(pane.m_hWnd, L"icon_pane_large.bmp");
    for (int item = 0; item < 2; ++item) {
        RECT icon = {};
        // The message reads from the left member which rectangle is wanted, so it must be set
        // before sending; the reply overwrites it.
        icon.left = LVIR_ICON;
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&icon)));
        // A RECT is converted as two points, from list coordinates to screen coordinates, which is
        // what the pixel count is given.
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&icon), 2);
        EXPECT_GT(icons.DarkPixelsIn(icon), 0u) << "page " << item << " shows no icon";
    }
    EXPECT_GT(icons.DistinctColoursIn(toolbar), 2u) << "the view buttons' images are not drawn";

    // A person clicks "details": the list shows its columns.
    const DWORD others = static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE)) & ~LVS_TYPEMASK;
    RECT r = {};
    ASSERT_TRUE(SendMessageW(toolbar, TB_GETRECT, 43, reinterpret_cast<LPARAM>(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The press and release are posted at the middle of the button and then pumped, so the toolbar
    // itself has to turn them into the command. The later switches send WM_COMMAND directly and
    // skip the toolbar.
    PostMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(toolbar, WM_LBUTTONUP, 0, at);
    PumpPendingMessages();
    EXPECT_EQ(static_cast<DWORD>(LVS_REPORT), View(list));
    Screenshot details = driver.SaveScreenshot(pane.m_hWnd, L"icon_pane_details.bmp");
    EXPECT_GT(details.DarkPixelsIn(list), 0u) << "the details' texts are not drawn";

    // Small icons from details: only the view bits change.
    EXPECT_EQ(0, SendMessageW(pane.m_hWnd, WM_COMMAND, CFormIconPane::kCmdSmallIcons, 0));
    EXPECT_EQ(static_cast<DWORD>(LVS_SMALLICON), View(list));
    EXPECT_EQ(others, static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE)) & ~LVS_TYPEMASK);
    EXPECT_EQ(0, pane.OnCommand(75, 0));  // any other command: nothing
    EXPECT_EQ(static_cast<DWORD>(LVS_SMALLICON), View(list));
    EXPECT_TRUE(frame.navigations.empty());
    // Cancel and OK both ask the main frame for kBack. The pane returns 1 and the frame notes the
    // two requests without moving.
    EXPECT_EQ(1, pane.OnCommand(IDCANCEL, 0));  // back through the main frame
    EXPECT_EQ(1, pane.OnCommand(IDOK, 0));
    EXPECT_EQ((std::vector<CFormWnd*>{CFormWnd::kBack, CFormWnd::kBack}), frame.navigations);

    // Leaving stores the style; in details also the column widths.
    ASSERT_EQ(1, pane.Deactivate(nullptr));
    const std::wstring key = L"Forms\\form_test_settings_pane\\";
    ASSERT_EQ(1u, settings.values.count(key + L"Style"));
    // The whole window style is stored as decimal text, not only the view bits, so it is compared
    // with the list's full style.
    EXPECT_EQ(static_cast<long>(GetWindowLongPtrW(list, GWL_STYLE)), _wtol(settings.values[key + L"Style"].c_str()));
    // The list is in small icons at this point, and widths are stored only when leaving in
    // details.
    EXPECT_EQ(0u, settings.values.count(key + L"Cols"));
    SendMessageW(pane.m_hWnd, WM_COMMAND, CFormIconPane::kCmdDetails, 0);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, 90);
    ASSERT_EQ(1, pane.Deactivate(nullptr));
    EXPECT_EQ(static_cast<DWORD>(LVS_REPORT), static_cast<DWORD>(_wtol(settings.values[key + L"Style"].c_str())) & LVS_TYPEMASK);
    // Each width is written as two bytes in hexadecimal, low byte first: 90 is 0x5A and gives
    // "5a00", 120 is 0x78 and gives "7800".
    EXPECT_EQ(L"5a007800", settings.values[key + L"Cols"]);  // 90 and 120

    // Entering again keeps the view (laid out anew), and the next pane of that name starts in it.
    ASSERT_EQ(1, pane.Activate(nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(LVS_REPORT), View(list));
    DestroyWindow(pane.m_hWnd);
    // A new pane object with the same context name has nothing in common with the first but the
    // table and the settings, so its details view must come from the stored "Style".
    CFormIconPane again(&table);
    again.SetStyle(again.Style() | table.style);
    again.SetContextName("form_test_settings_pane");
    ASSERT_TRUE(again.CreateMainWindow(L"Nastavení"));
    EXPECT_EQ(static_cast<DWORD>(LVS_REPORT), View(again.MainControl()));
    DestroyWindow(again.m_hWnd);
}

TEST_F(IconPane, TabPaneOpensItsFirstPageOrTheCurrentOne) {
    CWatchForm general(IDD_TEST_FORM), printing(IDD_TEST_FORM);
    SwitchPage pages[] = {
        {0, 0, &general, nullptr, nullptr, 0},
        {0, 0, &printing, nullptr, nullptr, 0},
    };
    // This pane uses a dialog template with a tab control in place of the list, so the column and
    // list style entries are not needed.
    SwitchPageTable table = {CFormWnd::kStyleHosted, IDD_TEST_ICON_TABS, 0, IDC_TEST_ICON_TABS, IDS_TEST_PANE_TABS, 0, 0, 2, pages};
    CFormIconPane pane(&table);
    pane.SetStyle(pane.Style() | table.style);
    pane.SetContextName("form_test_tab_pane");
    // The frame counts as the active form, so the navigation starts from it as from any form being
    // shown.
    g_activeForm = &frame;
    ASSERT_EQ(1, frame.Navigate(&pane, 0, nullptr));
    PumpPendingMessages();
    HWND tabs = pane.MainControl();
    ASSERT_TRUE(tabs);
    ASSERT_EQ(2, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(0, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));

    // "current" is the tab selected before leaving and -1 stands for none; "shown" is the tab
    // expected after entering again.
    struct Case {
        const char* what;
        unsigned flags;
        int current, shown;
    } cases[] = {
        {"the current page", 0, 1, 1},
        {"the first page with flag 0x80", CFormWnd::kNavFirstPage, 1, 0},
        {"no current page: the first", 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.current >= 0) ASSERT_EQ(1, pane.SelectPage(c.current, 0));
        else SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(-1), 0);
        PumpPendingMessages();
        // The page is chosen on activation, so the pane has to be left and entered again for the
        // flags to matter.
        ASSERT_EQ(1, pane.Deactivate(nullptr));
        ASSERT_EQ(1, pane.Activate(nullptr, c.flags));
        PumpPendingMessages();
        EXPECT_EQ(c.shown, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
        // Exactly one page may be visible. The other may have no window yet, which is why the
        // handle is tested before its visibility.
        CWatchForm* shown = c.shown == 0 ? &general : &printing;
        CWatchForm* hidden = c.shown == 0 ? &printing : &general;
        EXPECT_TRUE(shown->m_hWnd && IsWindowVisible(shown->m_hWnd));
        EXPECT_FALSE(hidden->m_hWnd && IsWindowVisible(hidden->m_hWnd));
    }
    Screenshot shot = driver.SaveScreenshot(frame.m_hWnd, L"icon_pane_tabs.bmp");
    EXPECT_GT(shot.DarkPixelsIn(tabs), 0u) << "the tabs' captions are not drawn";

    // A setting change goes on to the form being shown (its owner is this pane).
    ASSERT_EQ(&general, g_activeForm);
    SendMessageW(pane.m_hWnd, WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(1, general.settingChanges);
    // A form shown elsewhere gets it through its owner.
    CWatchForm owner, other;
    ASSERT_TRUE(owner.CreateMainWindow(L"Jinde"));
    ASSERT_TRUE(other.CreateMainWindow(L"Formulář"));
    // The message goes to the owner of the active form when that owner is not this pane, so the
    // owner counts one change and the form itself none.
    other.m_pOwner = &owner;
    g_activeForm = &other;
    SendMessageW(pane.m_hWnd, WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(1, owner.settingChanges);
    EXPECT_EQ(0, other.settingChanges);
    // Both counters must stay at 1: with the pane itself active, there is no other form to tell.
    g_activeForm = &pane;  // the pane itself is shown: nothing to pass on
    SendMessageW(pane.m_hWnd, WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(1, owner.settingChanges);
    EXPECT_EQ(1, general.settingChanges);
    // The local forms are about to go, so the global must not keep pointing at one of them.
    g_activeForm = nullptr;
    DestroyWindow(other.m_hWnd);
    DestroyWindow(owner.m_hWnd);
}

// The program's own settings store: the view and the widths become the
// user's rows in settings.dbf, read back as the settings store reads them.
TEST_F(IconPane, ViewAndWidthsAreKeptInTheSettingsStore) {
    // The settings rows belong to a user, so the test supplies a fixed one; the guard keeps it in
    // place for the length of the test.
    struct User : replication::ICurrentUser {
        CString UserAID() const override { return CString(L"AB0012"); }
        CString UserUID() const override { return CString(L"US07"); }
    } user;
    ScratchDir dir;
    const CurrentUserGuard login(&user);
    ASSERT_EQ(S_OK, g_dbfSettings.Open(dir.File(L"settings.dbf").c_str(), -1));
    // Without a settings object of the test, the forms turn to the program's own store, which was
    // opened just before in the scratch directory.
    SetFormSettings(nullptr);

    CWatchForm page(IDD_TEST_FORM);
    SwitchPage pages[] = {{IDI_SORT_UP, IDS_TEST_PANE_USERS, &page, nullptr, nullptr, 0}};
    SwitchPageTable table = {CFormWnd::kStyleNoTabControl | CFormWnd::kStyleOwnToolbar | CFormWnd::kStyleBelowCommandBar,
                             0, 0, 0, IDS_TEST_COLUMNS, WS_VISIBLE | LVS_ICON, 0, 1, pages};
    {
        CFormIconPane pane(&table);
        pane.SetStyle(pane.Style() | table.style);
        pane.SetContextName("form_test_store_pane");
        ASSERT_TRUE(pane.CreateMainWindow(L"Sklad"));
        // The pane must be in details when it is left, or no widths would be stored.
        SendMessageW(pane.m_hWnd, WM_COMMAND, CFormIconPane::kCmdDetails, 0);
        SendMessageW(pane.MainControl(), LVM_SETCOLUMNWIDTH, 1, 200);
        ASSERT_EQ(1, pane.Deactivate(nullptr));
        CSettingValue style(L"Forms\\form_test_store_pane", L"Style", false);
        ASSERT_TRUE(style.Exists());
        EXPECT_EQ(static_cast<int>(GetWindowLongPtrW(pane.MainControl(), GWL_STYLE)), style.GetInt());
        unsigned char widths[8] = {};
        int length = 0;
        ASSERT_TRUE(CSettingValue(L"Forms\\form_test_store_pane", L"Cols", false).GetBinary(widths, 8, &length));
        // Two columns at two bytes each make 4 bytes, though the buffer has room for 8. The second
        // width, 200, comes back as the bytes 200 and 0.
        ASSERT_EQ(4, length);
        EXPECT_EQ(50, widths[0] | widths[1] << 8);
        EXPECT_EQ(200, widths[2] | widths[3] << 8);
        DestroyWindow(pane.m_hWnd);
    }
    // The first pane is gone by now, so this one can learn of the details view only from the
    // stored rows.
    CFormIconPane again(&table);
    again.SetStyle(again.Style() | table.style);
    again.SetContextName("form_test_store_pane");
    ASSERT_TRUE(again.CreateMainWindow(L"Sklad"));
    EXPECT_EQ(static_cast<DWORD>(LVS_REPORT), View(again.MainControl()));
    DestroyWindow(again.m_hWnd);

    // The settings recordset is shared and outlives this test, so its sort slots and criteria are
    // given up before the file is closed. Closing comes before the scratch directory goes out of
    // scope.
    SettingsRecordset().FreeSortSlot(-1);
    SettingsRecordset().SetCriteria(-1, nullptr, 0, false);
    g_dbfSettings.Close();
}

}  // namespace
