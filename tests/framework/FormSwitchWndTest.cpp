// Switch panes under Xvfb: the pages of a tab control and of a list view as
// a person switches them with the mouse and the keyboard, the access
// settings and the administrator's right deciding which pages there are, and
// what the switch form passes on to its pages.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "foundation/Context.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FrameworkState.h"
#include "resources/FrameworkIds.h"
#include "tests/database/TestTables.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/framework/SwitchPaneTestIds.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/TestUser.h"

namespace {

int g_livePages = 0;
bool g_administrator = false;

int TestRights(const wchar_t* letters) { return g_administrator || !letters || !*letters ? 1 : 0; }

// Context names of this test program's own, so parallel runs never meet in the registry.
std::string Context(const char* name) { return std::string(name) + "_" + std::to_string(GetCurrentProcessId()); }

// An access setting as the registry holds it below the program key, where
// the settings store reads what its table does not have.
void PutSetting(const std::string& context, const wchar_t* name, int value) {
    const std::wstring key =
        std::wstring(kProgramRegistryKey) + L"\\Forms\\" + std::wstring(context.begin(), context.end());
    const DWORD data = static_cast<DWORD>(value);
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_DWORD, &data, sizeof(data)));
}

void DropSettings(const std::string& context) {
    const std::wstring key =
        std::wstring(kProgramRegistryKey) + L"\\Forms\\" + std::wstring(context.begin(), context.end());
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// A page that shows its name in its edit, can refuse to be left, and records
// the form parameter of every IDOK it gets.
class CTestPage : public CFormWnd {
public:
    explicit CTestPage(const wchar_t* name) : CFormWnd(IDD_SWITCH_PAGE, 0, 0), name(name) { ++g_livePages; }
    ~CTestPage() override { --g_livePages; }

    int ExchangeData(int direction) override {
        if (direction == 0 && m_hWnd) SetDlgItemTextW(m_hWnd, IDC_SWITCH_PAGE_TEXT, name.c_str());
        return 1;
    }
    int Validate() override { return valid; }
    int Deactivate(CFormWnd* next) override {
        leftFor.push_back(next);
        return leave ? CFormWnd::Deactivate(next) : 0;
    }
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == IDOK) oks.push_back(g_formParameter);
        return CFormWnd::OnCommand(wParam, lParam);
    }
    void* const* GetDependentTable(int kind) override { return kind == kRecordsets ? dependents.data() : nullptr; }

    std::wstring name;
    int valid = 1;
    int leave = 1;
    std::vector<void*> oks;
    std::vector<void*> dependents{nullptr};
    std::vector<CFormWnd*> leftFor;  // the page named as the next one each time this one was left
};

class CTestFrame : public CFormWnd {
public:
    CTestFrame() : CFormWnd(0, 0, 0) {}
};

// A list switch form that records the commands reaching it.
class CTestListSwitch : public CFormSwitchWnd {
public:
    using CFormSwitchWnd::CFormSwitchWnd;
    std::vector<WORD> commands;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CFormSwitchWnd::OnCommand(wParam, lParam);
    }
};

// A left click at the middle of the rectangle, as the mouse sends it.
void ClickAt(HWND control, const RECT& r) {
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    PumpPendingMessages();
}

void ClickTab(HWND tabs, int index) {
    RECT r = {};
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
    ClickAt(tabs, r);
}

std::vector<int> TabImages(HWND tabs) {
    std::vector<int> images;
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TCITEMW item = {};
        item.mask = TCIF_IMAGE;
        SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        images.push_back(item.iImage);
    }
    return images;
}

int ListImage(HWND list, int index) {
    LVITEMW item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

// The names in the edits of the page windows a person can see in the form.
std::vector<std::wstring> VisiblePages(HWND form) {
    std::vector<std::wstring> names;
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        HWND edit = GetDlgItem(child, IDC_SWITCH_PAGE_TEXT);
        if (!edit || !IsWindowVisible(child)) continue;
        wchar_t text[64] = {};
        GetWindowTextW(edit, text, 64);
        names.push_back(text);
    }
    return names;
}

class SwitchPane : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        ClearFormHistory();
        g_administrator = false;
        g_pfnUserHasRights = TestRights;
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – přepínač"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        ClearFormHistory();
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        PumpPendingMessages();
        DiscardPendingMessages();
        app.ExitInstance(0);
        DropSettings(tabsContext);
        DropSettings(listContext);
        g_pfnUserHasRights = nullptr;
        ResetFrameworkState();
    }

    const std::string tabsContext = Context("form_test_switch");
    const std::string listContext = Context("form_test_modules");
    CTestApp app;
    WindowDriver driver;
    CTestFrame frame;
};

TEST_F(SwitchPane, TabsFollowTheSettingsAndTheRightAndChangePagesWhenClicked) {
    CTestPage head(L"Hlavička"), items(L"Položky"), note(L"Poznámka"), admin(L"Správa");
    int rowA = 0, rowB = 0, rowC = 0;
    head.dependents = {&rowA, &rowB, nullptr};
    note.dependents = {&rowC, nullptr};
    SwitchPage pages[] = {
        {IDI_SORT_UP, 0, &head, nullptr, nullptr, 0},
        {0, 0, &items, nullptr, nullptr, 0},
        {0, 0, &note, nullptr, nullptr, 0},
        {0, 0, &admin, nullptr, nullptr, 0},
    };
    SwitchPageTable table = {0, IDD_SWITCH_TABS, 0, IDC_SWITCH_TABS, IDS_SWITCH_TAB_CAPTIONS, 0, 0, 4, pages};
    CFormSwitchWnd detail(&table);
    detail.SetContextName(tabsContext.c_str());
    PutSetting(tabsContext, L"PageAccess1", -1);
    PutSetting(tabsContext, L"PageAccess3", 1000);

    ASSERT_EQ(1, frame.Navigate(&detail, 0, nullptr));
    PumpPendingMessages();
    HWND tabs = detail.MainControl();
    ASSERT_TRUE(tabs);
    EXPECT_EQ((std::vector<std::wstring>{L"Hlavička", L"Poznámka"}), TabTexts(tabs));
    EXPECT_EQ((std::vector<int>{0, -1}), TabImages(tabs));
    EXPECT_EQ(-1, pages[1].order);  // the setting stays in the table
    EXPECT_EQ(nullptr, items.m_hWnd);
    EXPECT_EQ(nullptr, note.m_hWnd);  // made when first selected
    EXPECT_EQ(&head, g_activeForm);
    EXPECT_EQ((std::vector<std::wstring>{L"Hlavička"}), VisiblePages(detail.m_hWnd));

    ClickTab(tabs, 1);
    EXPECT_EQ(1, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    EXPECT_EQ(&note, g_activeForm);
    EXPECT_EQ(&pages[2], g_formParameter);
    EXPECT_EQ((std::vector<std::wstring>{L"Poznámka"}), VisiblePages(detail.m_hWnd));
    EXPECT_EQ(1, detail.FindActivePage());
    Screenshot shot = driver.SaveScreenshot(frame.m_hWnd, L"switch_tabs.bmp");
    EXPECT_GT(shot.DarkPixelsIn(tabs), 0u) << "the tabs' captions are not drawn";

    // The page shown keeps the user while it is not valid or will not be left.
    struct Refusal {
        const char* what;
        int valid, leave;
    } refusals[] = {{"not valid", 0, 1}, {"refuses to be left", 1, 0}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        note.valid = r.valid;
        note.leave = r.leave;
        ClickTab(tabs, 0);
        EXPECT_EQ(1, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
        EXPECT_EQ(&note, g_activeForm);
        EXPECT_EQ((std::vector<std::wstring>{L"Poznámka"}), VisiblePages(detail.m_hWnd));
    }
    note.valid = note.leave = 1;

    // IDOK reaches every page that has a window once, each with its entry.
    SendMessageW(detail.m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ((std::vector<void*>{&pages[0]}), head.oks);
    EXPECT_EQ((std::vector<void*>{&pages[2]}), note.oks);
    EXPECT_EQ(&pages[2], g_formParameter);

    // A page that follows its parent takes the parent's access mode.
    head.SetModeFlags(CFormWnd::kModeFollowParent, CFormWnd::kModeFollowParent);
    detail.SetModeFlags(0, CFormWnd::kModeDelete);
    EXPECT_FALSE(head.Mode() & CFormWnd::kModeDelete);
    EXPECT_TRUE(note.Mode() & CFormWnd::kModeDelete);

    // Its own dependents, then those of each page in tab order.
    void* found[4] = {};
    EXPECT_EQ(3, detail.EnumDependents(IDependentObjects::kRecordsets, nullptr, 0));
    EXPECT_EQ(3, detail.EnumDependents(IDependentObjects::kRecordsets, found, 0));
    EXPECT_EQ(&rowA, found[0]);
    EXPECT_EQ(&rowB, found[1]);
    EXPECT_EQ(&rowC, found[2]);

    // Activation with flag 0x80 opens the first page whatever tab was current.
    ASSERT_EQ(1, detail.Activate(nullptr, CFormWnd::kNavFirstPage));
    PumpPendingMessages();
    EXPECT_EQ(0, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
    EXPECT_EQ(&head, g_activeForm);
    EXPECT_EQ((std::vector<std::wstring>{L"Hlavička"}), VisiblePages(detail.m_hWnd));

    // Page windows go with the switch form's; the forms stay.
    detail.Destroy();
    PumpPendingMessages();
    EXPECT_EQ(nullptr, head.m_hWnd);
    EXPECT_EQ(nullptr, note.m_hWnd);
}

// Mouse, arrow keys, Ctrl+Tab and Ctrl+Shift+Tab mixed in a fixed random order: every step shows
// the page asked for, and the page left is told which one comes next.
TEST_F(SwitchPane, EveryWayOfChangingTabsShowsThePageAskedForInAnyOrder) {
    CTestPage a(L"Hlavička"), b(L"Položky"), c(L"Poznámka"), d(L"Správa");
    CTestPage* forms[] = {&a, &b, &c, &d};
    SwitchPage pages[] = {
        {0, 0, &a, nullptr, nullptr, 0},
        {0, 0, &b, nullptr, nullptr, 0},
        {0, 0, &c, nullptr, nullptr, 0},
        {0, 0, &d, nullptr, nullptr, 0},
    };
    SwitchPageTable table = {0, IDD_SWITCH_TABS, 0, IDC_SWITCH_TABS, IDS_SWITCH_TAB_CAPTIONS, 0, 0, 4, pages};
    CFormSwitchWnd detail(&table);
    ASSERT_EQ(1, frame.Navigate(&detail, 0, nullptr));
    app.PumpMessages();
    HWND tabs = detail.MainControl();
    ASSERT_EQ(4, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));

    auto press = [&](HWND target, WPARAM key, bool control, bool shift) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = control ? 0x80 : 0;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        PostMessageW(target, WM_KEYDOWN, key, 1);
        app.PumpMessages();
        keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        app.PumpMessages();
    };
    enum Way { kClick, kArrow, kCtrlTab, kCtrlShiftTab };
    const char* const wayNames[] = {"click", "arrow", "Ctrl+Tab", "Ctrl+Shift+Tab"};
    unsigned seed = 57;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int shown = 0;
    std::string history;
    for (int step = 0; step < 50; ++step) {
        const Way way = static_cast<Way>(next() % 4);
        int wanted = shown;
        for (CTestPage* f : forms) f->leftFor.clear();
        if (way == kClick) {
            wanted = static_cast<int>(next() % 4);
            RECT r = {};
            ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, wanted, reinterpret_cast<LPARAM>(&r)));
            const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessageW(tabs, WM_LBUTTONUP, 0, at);
            app.PumpMessages();
        } else if (way == kArrow) {
            const bool right = next() % 2 == 0;
            wanted = right ? std::min(shown + 1, 3) : std::max(shown - 1, 0);
            press(tabs, right ? VK_RIGHT : VK_LEFT, false, false);
        } else {
            // In a field of the page shown, as a person types it.
            HWND field = GetDlgItem(forms[shown]->m_hWnd, IDC_SWITCH_PAGE_TEXT);
            ASSERT_TRUE(field);
            SetFocus(field);
            wanted = (shown + (way == kCtrlTab ? 1 : 3)) % 4;
            press(field, VK_TAB, true, way == kCtrlShiftTab);
        }
        history += std::string(" ") + wayNames[way] + "->" + std::to_string(wanted);
        SCOPED_TRACE(testing::Message() << "step " << step << ", after" << history);
        ASSERT_EQ(wanted, SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
        ASSERT_EQ(forms[wanted], g_activeForm);
        ASSERT_EQ((std::vector<std::wstring>{forms[wanted]->name}), VisiblePages(detail.m_hWnd));
        if (wanted != shown) {
            ASSERT_FALSE(forms[shown]->leftFor.empty());
            for (CFormWnd* named : forms[shown]->leftFor) ASSERT_EQ(forms[wanted], named);
        }
        shown = wanted;
    }
}

TEST_F(SwitchPane, APageForTheAdministratorStaysHisWhenThePagesAreBuiltAgain) {
    CTestPage head(L"Hlavička"), admin(L"Správa");
    SwitchPage pages[] = {
        {0, 0, &head, nullptr, nullptr, 0},
        {0, 0, &admin, nullptr, nullptr, 1000},
    };
    SwitchPageTable table = {0, IDD_SWITCH_TABS, 0, IDC_SWITCH_TABS, IDS_SWITCH_TAB_CAPTIONS, 0, 0, 2, pages};
    CFormSwitchWnd detail(&table);
    g_administrator = true;
    ASSERT_EQ(1, frame.Navigate(&detail, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Hlavička", L"Položky"}), TabTexts(detail.MainControl()));

    g_administrator = false;
    detail.BuildPages();
    EXPECT_EQ((std::vector<std::wstring>{L"Hlavička"}), TabTexts(detail.MainControl()));
    EXPECT_EQ(1000, pages[1].order);
}

CFormWnd* MakeClients() { return new CTestPage(L"Klienti"); }
CFormWnd* MakeOrders() { return new CTestPage(L"Objednávky"); }
CFormWnd* MakeStock() { return new CTestPage(L"Sklad"); }
CFormWnd* MakeNothing() { return nullptr; }

TEST_F(SwitchPane, ListShowsFactoryPagesReversedAndOpensThemByClickAndEnter) {
    SwitchPage pages[] = {
        {0, IDS_SWITCH_CLIENTS, nullptr, MakeClients, nullptr, 0},
        {IDI_SORT_DOWN, IDS_SWITCH_ORDERS, nullptr, MakeOrders, nullptr, 0},
        {0, IDS_SWITCH_STOCK, nullptr, MakeStock, nullptr, 0},
        {0, IDS_SWITCH_ADMIN, nullptr, MakeStock, nullptr, 0},
        {0, IDS_SWITCH_ADMIN, nullptr, MakeNothing, nullptr, 0},  // skipped silently
    };
    SwitchPageTable table = {CFormWnd::kStyleNoTabControl | CFormWnd::kStyleListSingleClick | CFormWnd::kStyleAnchors,
                             0,
                             0,
                             0,
                             IDS_SWITCH_LIST_COLUMNS,
                             WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                             CFormSwitchWnd::kPagesFromFactories,
                             5,
                             pages};
    CTestListSwitch modules(&table);
    modules.SetContextName(listContext.c_str());
    PutSetting(listContext, L"FormAccess3", -1);

    ASSERT_TRUE(modules.CreateMainWindow(L"Moduly"));
    SetWindowPos(modules.m_hWnd, nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpPendingMessages();
    HWND list = modules.MainControl();
    ASSERT_TRUE(list);
    EXPECT_EQ(3, g_livePages);  // the hidden page's form is not kept
    ASSERT_EQ(3, modules.GetPageCount());
    const wchar_t* expected[][2] = {{L"Sklad", L"Zásoby"}, {L"Objednávky", L"Příjem a vyřízení"},
                                    {L"Klienti", L"Adresář odběratelů"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i][0], ListCellText(list, i, 0));
        EXPECT_EQ(expected[i][1], ListCellText(list, i, 1));
    }
    EXPECT_EQ(0, ListImage(list, 1));  // the first icon in the list's image lists
    auto small = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    auto normal = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    ASSERT_TRUE(small && normal);
    EXPECT_EQ(1, ImageList_GetImageCount(small));
    EXPECT_EQ(1, ImageList_GetImageCount(normal));
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(2, SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(220, SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    EXPECT_TRUE(VisiblePages(modules.m_hWnd).empty());  // made at once, shown when opened

    // A click on an item opens its page.
    RECT r = {};
    r.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    ClickAt(list, r);
    EXPECT_EQ(1, SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
    EXPECT_EQ((std::vector<std::wstring>{L"Objednávky"}), VisiblePages(modules.m_hWnd));
    ASSERT_TRUE(g_activeForm);
    EXPECT_EQ(modules.GetPage(1)->form, g_activeForm);
    EXPECT_EQ(modules.GetPage(1), g_formParameter);
    Screenshot shot = driver.SaveScreenshot(modules.m_hWnd, L"switch_list.bmp");
    EXPECT_GT(shot.DarkPixelsIn(list), 0u) << "the items' names are not drawn";

    // Enter with nothing selected does nothing; with an item it opens that one.
    LVITEMW none = {};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    CFormWnd* const before = g_activeForm;
    SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    PumpPendingMessages();
    EXPECT_EQ(before, g_activeForm);
    ASSERT_EQ(1, modules.SelectPage(2, 0));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Klienti"}), VisiblePages(modules.m_hWnd));
    LVITEMW first = {};
    first.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&first));
    first.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Sklad"}), VisiblePages(modules.m_hWnd));

    // Backspace closes the form as Cancel.
    modules.commands.clear();
    SendMessageW(list, WM_KEYDOWN, VK_BACK, 0);
    PumpPendingMessages();
    EXPECT_EQ((std::vector<WORD>{IDCANCEL}), modules.commands);

    // Pages made by factories are deleted with the window.
    DestroyWindow(modules.m_hWnd);
    PumpPendingMessages();
    EXPECT_EQ(0, g_livePages);
}

// The server shapes the module list through the settings table: its rows
// win over the registry, and a global row may lift a page meant for the
// administrator (the rights are the client's own).
TEST_F(SwitchPane, TheServerShapesAListThroughTheSettingsTable) {
    TestUser user{L"AB0012", L"US07"};
    const CurrentUserGuard login(&user);
    ScratchDir dir;
    const std::wstring path = dir.File(L"settings.dbf");
    const std::string key = "Forms\\" + listContext + "\\";
    const std::string json = testtables::SettingsTableJson(
        {{"AB0012", "", key + "FormAccess0", "-1"}, {"*", "", key + "FormAccess2", "5"}});
    ASSERT_TRUE(testtables::WriteBySpec(dir, path, json));
    ASSERT_EQ(S_OK, g_dbfSettings.Open(path.c_str(), -1));
    PutSetting(listContext, L"FormAccess0", 3);  // the table has the key: the registry is not asked

    SwitchPage pages[] = {
        {0, IDS_SWITCH_CLIENTS, nullptr, MakeClients, nullptr, 0},
        {0, IDS_SWITCH_ORDERS, nullptr, MakeOrders, nullptr, 0},
        {0, IDS_SWITCH_ADMIN, nullptr, MakeStock, nullptr, 1000},
    };
    SwitchPageTable table = {CFormWnd::kStyleNoTabControl, 0, 0, 0, 0, WS_VISIBLE | LVS_REPORT,
                             CFormSwitchWnd::kPagesFromFactories, 3, pages};
    CFormSwitchWnd modules(&table);
    modules.SetContextName(listContext.c_str());
    ASSERT_TRUE(modules.CreateMainWindow(L"Moduly"));
    EXPECT_EQ(2, modules.GetPageCount());
    EXPECT_EQ(L"Objednávky", ListCellText(modules.MainControl(), 0, 0));
    EXPECT_EQ(L"Správa", ListCellText(modules.MainControl(), 1, 0));
    EXPECT_EQ(-1, pages[0].order);
    EXPECT_EQ(5, pages[2].order);
    DestroyWindow(modules.m_hWnd);

    CRecordsetMaster& settingsRows = SettingsRecordset();
    settingsRows.FreeSortSlot(-1);
    settingsRows.SetCriteria(-1, nullptr, 0, false);
    g_dbfSettings.Close();
}

TEST_F(SwitchPane, ADoubleClickOpensAPageWhenTheListAsksForIt) {
    SwitchPage pages[] = {
        {0, IDS_SWITCH_CLIENTS, nullptr, MakeClients, nullptr, 0},
        {0, IDS_SWITCH_ORDERS, nullptr, MakeOrders, nullptr, 0},
    };
    SwitchPageTable table = {CFormWnd::kStyleNoTabControl | CFormWnd::kStyleListDoubleClick, 0, 0, 0,
                             IDS_SWITCH_LIST_COLUMNS, WS_VISIBLE | LVS_REPORT, CFormSwitchWnd::kPagesFromFactories, 2,
                             pages};
    CFormSwitchWnd modules(&table);
    ASSERT_TRUE(modules.CreateMainWindow(L"Moduly"));
    SetWindowPos(modules.m_hWnd, nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpPendingMessages();
    HWND list = modules.MainControl();
    RECT r = {};
    r.left = LVIR_LABEL;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
    ClickAt(list, r);  // one click only selects
    EXPECT_TRUE(VisiblePages(modules.m_hWnd).empty());
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Objednávky"}), VisiblePages(modules.m_hWnd));
    DestroyWindow(modules.m_hWnd);

    // A plain switch form whose table names a template control has none: no window.
    SwitchPageTable broken = {CFormWnd::kStyleNoTabControl, 0, 0, IDC_SWITCH_TABS, 0, 0, 0, 0, nullptr};
    CFormSwitchWnd nothing(&broken);
    EXPECT_EQ(nullptr, nothing.CreateMainWindow(L"Nic"));
    EXPECT_EQ(nullptr, nothing.m_hWnd);
}

TEST_F(SwitchPane, RemovingAHeapPageThatIsTheFormParameterClearsIt) {
    SwitchPageTable table = {CFormWnd::kStyleNoTabControl, 0, 0, 0, 0, WS_VISIBLE | LVS_REPORT, 0, 0, nullptr};
    CFormSwitchWnd pane(&table);
    ASSERT_TRUE(pane.CreateMainWindow(L"Panel"));
    CTestPage* made = new CTestPage(L"Klienti");
    ASSERT_EQ(0, pane.InsertPage(0, L"Klienti;", made, nullptr,
                                 CFormSwitchWnd::kPageHeapEntry | CFormSwitchWnd::kPageOwnsForm, nullptr, 5));
    EXPECT_EQ(0, pane.InsertPage(0, L"Skryto;", nullptr, nullptr, CFormSwitchWnd::kPageHeapEntry, nullptr, -1));
    ASSERT_EQ(1, pane.GetPageCount());
    SwitchPage* entry = pane.GetPage(0);
    ASSERT_TRUE(entry);
    // The switch form owns the entry and its form; nothing in the entry marks that.
    EXPECT_EQ(0, entry->iconId);
    EXPECT_EQ(0, entry->captionId);
    g_formParameter = entry;
    EXPECT_EQ(1, pane.RemovePage(0));
    EXPECT_EQ(nullptr, g_formParameter);
    EXPECT_EQ(0, g_livePages);
    DestroyWindow(pane.m_hWnd);
}

}  // namespace
