// The stock settings: the page sets of the stock pane's entries as the
// settings pane opens them, the name and options pages that keep "C" and
// store under the form they edit, the ID templates with their defaults, and
// the serial and batch options that the postings read.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockPane.h"
#include "stock/FormStockPaneSettings.h"
#include "stock/ModStock.h"
#include "stock/StockIdTemplatePage.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// Each test starts the application with a visible main frame over the sales tables, and TearDown
// takes both down again with the globals that point at them. Where a settings window is tested,
// DriveWhile opens it and meanwhile runs a script that waits for the tab control, works the pages
// and posts OK or Cancel. The page set reaches the window through the global g_formStockPane, so
// it is chosen before the window opens. What was stored is read back afterwards through
// CSettingValue or GetItemIOOptions; the template test opens no settings window and works on
// stored values alone.
class StockSettingsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        // Registers the common control classes, among them the tab control and list view that the
        // tests find by class name.
        InitCommonControlsEx(&controls);
        // A fatal failure here skips the test's body but TearDown still runs, so it asks for a
        // window before destroying one.
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        // The pages after the first are the administrator's.
        g_pfnUserHasRights = [](const wchar_t*) { return 1; };
    }
    void TearDown() override {
        // The settings pane goes before the frame it was opened in, and only if the test opened
        // it.
        for (CFormWnd* form : std::vector<CFormWnd*>{&g_formStockPaneSettings, &frame})
            if (form->m_hWnd) form->Destroy();
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        g_formStockPane.PageSet = 5;
        g_pfnUserHasRights = nullptr;
    }
    // Runs the pane's settings of a page set; the script gets the frame's window.
    void RunPages(int set, const std::function<void(HWND frameWindow)>& script) {
        g_formStockPane.PageSet = set;
        INT_PTR result = 0;
        // ShowProperties holds until the window is closed, so each script has to end by posting
        // OK; the result is checked for it below.
        DriveWhile([&] { result = ShowProperties(&frame, &g_formStockPane, 0); },
                   [&] {
                       HWND top = nullptr;
                       ASSERT_TRUE(driver.WaitUntil([&] {
                           top = driver.Find(nullptr, nullptr);
                           return top && driver.FindChild(top, L"SysTabControl32");
                       }));
                       script(top);
                   });
        EXPECT_EQ(IDOK, result);
    }
    // Shows a tab of the frame and waits for a control of its page.
    HWND ShowTab(HWND top, int index, int controlId) {
        // The page switch is posted and runs later in the window's own message loop. The control
        // is therefore looked up again on each try, and has to be visible, since a page may exist
        // while hidden.
        PostMessageW(top, CFormSwitchWnd::kMsgSelectPage, static_cast<WPARAM>(index), 0);
        HWND control = nullptr;
        EXPECT_TRUE(driver.WaitUntil([&] {
            control = FindById(top, controlId);
            return control && IsWindowVisible(control);
        }));
        return control;
    }
    static std::wstring Setting(const wchar_t* path, const wchar_t* name) {
        return CSettingValue(path, name).GetString().Text();
    }

    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

// The administrator sees the five pages of "Převody"; another user only the first.
TEST_F(StockSettingsWindows, TheMovesEntryOfTheSettingsPaneShowsItsFivePagesToTheAdministrator) {
    ASSERT_EQ(1, frame.Navigate(&g_formStockPaneSettings, 0, nullptr));
    PumpPendingMessages();
    HWND list = driver.FindChild(g_formStockPaneSettings.m_hWnd, L"SysListView32");
    ASSERT_TRUE(list);
    int item = -1;
    for (int i = 0; i < ListView_GetItemCount(list); ++i)
        if (ListCellText(list, i, 0) == L"Převody") item = i;
    ASSERT_GE(item, 0);
    // The second user is refused only when the asked letters begin with A, and sees the first page
    // alone.
    const struct {
        int (*rights)(const wchar_t*);
        std::vector<std::wstring> tabs;
    } cases[] = {
        {[](const wchar_t*) { return 1; },
         {L"Převod", L"Převod", L"Detail převodu", L"Převody - doklad", L"Položky v pohybech"}},
        {[](const wchar_t* letters) { return letters && *letters == L'A' ? 0 : 1; }, {L"Převod"}},
    };
    for (const auto& c : cases) {
        g_pfnUserHasRights = c.rights;
        std::vector<std::wstring> tabs;
        // Turns 1 only when OnItemActivate has returned, which shows that Cancel closed the
        // window.
        INT_PTR shown = 0;
        DriveWhile([&] { g_formStockPaneSettings.OnItemActivate(item, 0); shown = 1; },
                   [&] {
                       HWND top = nullptr;
                       ASSERT_TRUE(driver.WaitUntil([&] {
                           top = driver.Find(nullptr, nullptr);
                           return top && driver.FindChild(top, L"SysTabControl32");
                       }));
                       tabs = TabTexts(driver.FindChild(top, L"SysTabControl32"));
                       PostMessageW(top, WM_COMMAND, IDCANCEL, 0);
                   });
        EXPECT_EQ(1, shown);
        EXPECT_EQ(c.tabs, tabs);
        // Activating the entry chooses page set 0, the one RunPages is given for the moves.
        EXPECT_EQ(0, g_formStockPane.PageSet);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockSettingsWindows, ListPagesKeepCAndStoreUnderTheListTheyEdit) {
    // The stock-out list page with only "Název formuláře" ticked.
    RunPages(2, [&](HWND top) {
        HWND title = ShowTab(top, 1, IDC_STOCK_PAGE_TITLE);
        ASSERT_TRUE(title);
        // A click toggles the box, so it is clicked only when it is not ticked yet.
        if (!driver.IsChecked(title)) {
            EXPECT_TRUE(driver.Click(title));
        }
        EXPECT_TRUE(driver.SetText(FindById(top, IDC_STOCK_PAGE_NAME), L"Výdej"));
        PostMessageW(top, WM_COMMAND, IDOK, 0);
    });
    const std::wstring options = Setting(L"Forms\\form_stock_out_list", L"Options");
    EXPECT_NE(std::wstring::npos, options.find(L'C')) << options;
    EXPECT_NE(std::wstring::npos, options.find(L'F')) << options;
    EXPECT_EQ(L"Výdej", Setting(L"Forms\\form_stock_out_list", L"Name"));

    // The move list's page goes by the stock-out page's name but stores under the move list.
    RunPages(0, [&](HWND top) {
        HWND name = ShowTab(top, 1, IDC_STOCK_PAGE_TITLE);
        ASSERT_TRUE(name);
        if (!driver.IsChecked(name)) {
            EXPECT_TRUE(driver.Click(name));
        }
        EXPECT_TRUE(driver.SetText(FindById(top, IDC_STOCK_PAGE_NAME), L"Přesuny"));
        PostMessageW(top, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(L"Přesuny", Setting(L"Forms\\form_stock_move_list", L"Name"));
    EXPECT_NE(std::wstring::npos, Setting(L"Forms\\form_stock_move_list", L"Options").find(L'C'));
    // The name from the first half must survive, which shows that the second run did not write
    // under the stock-out list.
    EXPECT_EQ(L"Výdej", Setting(L"Forms\\form_stock_out_list", L"Name"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockSettingsWindows, TheItemOptionsPageStoresTheLettersThePostingsRead) {
    RunPages(2, [&](HWND top) {
        HWND always = ShowTab(top, 4, IDC_ITEM_IO_ALWAYS_SHOW);
        ASSERT_TRUE(always);
        // Clicked without looking: both boxes have to start unticked, or the click would clear
        // them and the letters below be missing.
        EXPECT_TRUE(driver.Click(always));
        EXPECT_TRUE(driver.Click(FindById(top, IDC_ITEM_IO_FIXED_TOTAL)));
        PostMessageW(top, WM_COMMAND, IDOK, 0);
    });
    // Sorted, because the order in which the letters are stored is not part of the rule; CA and AC
    // both pass.
    std::wstring letters = GetItemIOOptions(CModStock::kTypeStockOut).Text();
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(L"AC", letters);
    // The options are kept by document type: the ticks made in the stock-out pages leave the
    // stock-in without letters.
    EXPECT_EQ(L"", std::wstring(GetItemIOOptions(CModStock::kTypeStockIn).Text()));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockSettingsWindows, TemplatesFallBackToTheKindsDefaultWhenEmpty) {
    ASSERT_TRUE(CSettingValue(L"Forms\\form_stock_id_template_property", L"StockInIdTemplate").SetString(L""));
    ASSERT_TRUE(CSettingValue(L"Forms\\form_stock_id_template_property", L"StockMoveIdTemplate").SetString(L"PR#J4"));
    // Kind 1 has an empty template stored and gets its fallback; kind 4 has PR#J4 stored, which
    // wins over SM#R2#J3. For 0, 8 and 5 this test stores nothing, and the fallback comes back
    // unchanged, even a plain X.
    const struct {
        int kind;
        const wchar_t* fallback;
        const wchar_t* expected;
    } cases[] = {{1, L"SI#R2#J3", L"SI#R2#J3"}, {4, L"SM#R2#J3", L"PR#J4"}, {0, L"ST#R2#J2", L"ST#R2#J2"},
                 {8, L"ST#R2#J2", L"ST#R2#J2"}, {5, L"X", L"X"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, std::wstring(CStockIdTemplatePage::GetTemplate(c.kind, c.fallback).Text())) << c.kind;
}

}  // namespace
