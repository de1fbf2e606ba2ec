// The default Name and Options pages as the property frame shows them (a tab
// switch form whose page entries carry the edited form), under Xvfb: what
// their boxes and name edit show for a form's settings, what a person's
// changes store, and how the stored letters and name act on the form.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>

#include "framework/DefaultPropertyPages.h"
#include "framework/FormOptions.h"
#include "framework/FormSettings.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FrameworkState.h"
#include "tests/framework/FrameworkTestIds.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/WindowDriver.h"

namespace {

// A control of the page, which lives in a window of its own inside the frame.
HWND Deep(HWND frame, int id) {
    struct Search {
        int id;
        HWND found;
    } search = {id, nullptr};
    EnumChildWindows(
        frame,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            if (GetDlgCtrlID(child) != s->id) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool Has(const std::wstring& text, wchar_t letter) { return text.find(letter) != std::wstring::npos; }
bool ReadOnly(HWND edit) { return (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0; }

class DefaultPages : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_TAB_CLASSES};
        InitCommonControlsEx(&controls);
        SetFormSettings(&settings);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        app.m_appName = L"Palvor";
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        edited.SetContextName("form_test_order");
        edited.m_pOwner = &frame;
    }
    void TearDown() override {
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        PumpPendingMessages();
        DiscardPendingMessages();
        app.ExitInstance(0);
        SetFormSettings(nullptr);
        ResetFrameworkState();
    }
    std::wstring& Value(const wchar_t* key) { return settings.values[std::wstring(L"Forms\\form_test_order\\") + key]; }

    // Shows the page the factory makes for the edited form, as the property frame does.
    void Open(CFormWnd* (*factory)()) {
        page[0] = {0, 0, nullptr, factory, &edited, 0};
        switcher = std::make_unique<CFormSwitchWnd>(&table);
        switcher->SetStyle(switcher->Style() | table.style);
        ASSERT_EQ(1, frame.Navigate(switcher.get(), 0, nullptr));
        PumpPendingMessages();
        ASSERT_EQ(1, switcher->GetPageCount());
    }
    // OK of the frame: every page takes its data from its controls and stores it.
    void Ok() {
        switcher->OnCommand(IDOK, 0);
        frame.Navigate(CFormWnd::kBack, 0, nullptr);
        PumpPendingMessages();
        DestroyWindow(switcher->m_hWnd);
        switcher.reset();
    }

    CMemorySettings settings;
    CTestApp app;
    CFormWnd frame;
    CFormWnd edited;
    WindowDriver driver;
    SwitchPage page[1] = {};
    SwitchPageTable table = {CFormWnd::kStyleHosted, IDD_TEST_ICON_TABS, 0, IDC_TEST_ICON_TABS, 0, 0,
                             CFormSwitchWnd::kPagesFromFactories, 1, page};
    std::unique_ptr<CFormSwitchWnd> switcher;
};

TEST_F(DefaultPages, DetailPageRenamesTheFormAndChoosesItsLetters) {
    Open(CreatePropertyPageDetail);
    HWND w = switcher->m_hWnd;
    HWND name = Deep(w, 1063);
    ASSERT_TRUE(name);
    EXPECT_TRUE(IsWindowVisible(name));
    EXPECT_EQ(L"form_test_order", driver.Text(Deep(w, 1003)));
    // No "Options" yet: the page's own letters A D C N, of which it shows C and N.
    EXPECT_FALSE(driver.IsChecked(Deep(w, 1069)));
    EXPECT_TRUE(driver.IsChecked(Deep(w, 1065)));
    EXPECT_TRUE(driver.IsChecked(Deep(w, 1064)));
    EXPECT_FALSE(IsWindowVisible(Deep(w, 1067)));  // "P" is only stored
    EXPECT_TRUE(ReadOnly(name));
    // "F" unlocks the name at once.
    EXPECT_TRUE(driver.Click(Deep(w, 1069)));
    EXPECT_FALSE(ReadOnly(name));
    EXPECT_TRUE(driver.Type(name, L"Objednávky – Novák"));
    EXPECT_TRUE(driver.Click(Deep(w, 1065)));  // no changes of records
    Screenshot shot = driver.SaveScreenshot(frame.m_hWnd, L"default_detail_page.bmp");
    EXPECT_GT(shot.DarkPixelsIn(name), 0u) << "the typed name is not drawn";
    Ok();

    EXPECT_EQ(L"Objednávky – Novák", Value(L"Name"));
    const std::wstring options = Value(L"Options");
    EXPECT_TRUE(Has(options, L'F') && Has(options, L'N') && Has(options, L'A') && Has(options, L'D')) << options;
    EXPECT_FALSE(Has(options, L'C')) << options;

    // At the next activation the letters set the mode, and the name is the title.
    edited.SetMode(15);
    CFormWnd::ApplyOptionLetters(&edited);
    EXPECT_EQ(static_cast<unsigned>(CFormWnd::kModeAdd | CFormWnd::kModeDelete | CFormWnd::kModeMove), edited.Mode() & 15);
    CString* title = GetFormTitle(&edited);
    ASSERT_TRUE(title);
    EXPECT_STREQ(L"Objednávky – Novák", title->Text());
}

TEST_F(DefaultPages, ListPageShowsEmptyOptionsAndKeepsTheNameWhenFIsCleared) {
    struct Case {
        const char* what;
        const wchar_t* options;
        bool title, add, remove, change;
    } cases[] = {
        {"an empty setting has no letters", L"", false, false, false, false},
        {"stored letters", L"FDA", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value(L"Options") = c.options;
        Value(L"Name") = L"Sklad";
        Open(CreatePropertyPageList);
        HWND w = switcher->m_hWnd;
        HWND name = Deep(w, 1071);
        ASSERT_TRUE(name);
        EXPECT_EQ(L"Sklad", driver.Text(name));
        EXPECT_EQ(c.title, driver.IsChecked(Deep(w, 1070)));
        EXPECT_EQ(c.add, driver.IsChecked(Deep(w, 1072)));
        EXPECT_EQ(c.remove, driver.IsChecked(Deep(w, 1066)));
        EXPECT_EQ(c.change, driver.IsChecked(Deep(w, 1073)));
        EXPECT_EQ(!c.title, ReadOnly(name));
        if (c.title) {
            EXPECT_TRUE(driver.Click(Deep(w, 1070)));  // cleared: the name is locked at once
            EXPECT_TRUE(ReadOnly(name));
        }
        Ok();
        EXPECT_EQ(L"Sklad", Value(L"Name"));  // the stored name stays
        EXPECT_FALSE(Has(Value(L"Options"), L'F'));
        CString* title = GetFormTitle(&edited);
        ASSERT_TRUE(title);
        EXPECT_STREQ(L"Palvor", title->Text());
        edited.SetMode(15);
        CFormWnd::ApplyOptionLetters(&edited);
        EXPECT_EQ((c.add ? 1u : 0u) | (c.remove ? 2u : 0u), edited.Mode() & 15);
    }
}

}  // namespace
