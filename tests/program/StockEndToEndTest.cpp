// The stock documents as a new user meets them in the real Palvor.exe: the
// demo device after its first exchange, "Sklady" in the module pane shows the
// four document lists; "Naskladnění" lists the representative's van in its
// stock choice, a new document opens its header numbered "SI…", and OK opens
// the lines with the product picker over them.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"
constexpr int kPaneList = 1053;
constexpr int kStateCombo = 1942;
constexpr int kStockCombo = 1066;
constexpr int kDocumentId = 1949;
constexpr int kOptionsButton = 1957;

std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

// What a person sees: the control's text shows in a picture of the window, not a form
// shown before it and left painting over it.
bool ShowsItsText(const WindowDriver& driver, HWND frame, HWND control, const wchar_t* name) {
    return WaitFor([&] { return driver.SaveScreenshot(frame, name).DarkPixelsIn(control) > 5; }, 3000);
}

TEST(StockEndToEnd, ANewStockInFromTheStockPaneOpensItsHeaderLinesAndPicker) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    WindowDriver driver;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Sklady")) << "no Sklady in the module pane";

    HWND pane = WaitUntilFound([&] {
        HWND list = FindVisibleControl(frame, L"SysListView32", kPaneList);
        return list && palvor.FindListItem(list, L"Naskladnění") >= 0 ? list : nullptr;
    });
    ASSERT_TRUE(pane) << "the stock pane did not show its entries";
    for (const wchar_t* entry : {L"Převody", L"Vyskladnění", L"Inventura"})
        EXPECT_GE(palvor.FindListItem(pane, entry), 0) << "missing entry";
    EXPECT_TRUE(palvor.ItemsWithoutPicture(pane).empty()) << "an entry has no picture";
    driver.SaveScreenshot(frame, L"stock_pane_e2e.bmp");

    PostMessageW(GetParent(pane), kMsgSelectPage, static_cast<WPARAM>(palvor.FindListItem(pane, L"Naskladnění")), 0);
    HWND states = WaitUntilFound([&] { return FindVisibleControl(frame, L"ComboBox", kStateCombo); });
    ASSERT_TRUE(states) << "the stock-in list did not open";
    EXPECT_EQ(L"Nezpracováno", Text(states));
    HWND stocks = FindVisibleControl(frame, L"ComboBox", kStockCombo);
    ASSERT_TRUE(stocks);
    EXPECT_NE(std::wstring::npos, Text(stocks).find(L"Dodávka")) << "the van is the stock chosen first";
    EXPECT_TRUE(ShowsItsText(driver, frame, states, L"stock_in_list_e2e.bmp")) << "the list is not seen";

    PostMessageW(GetParent(states), WM_COMMAND, 61, 0);
    HWND id = WaitUntilFound([&] { return FindVisibleControl(frame, L"Edit", kDocumentId); });
    ASSERT_TRUE(id) << "the new document's header did not open";
    EXPECT_EQ(0u, Text(id).rfind(L"SI", 0)) << "numbered from the stock-in template";
    HWND date = FindWindowExW(GetParent(id), nullptr, L"SysDateTimePick32", nullptr);
    ASSERT_TRUE(date);
    EXPECT_TRUE(ShowsItsText(driver, frame, date, L"stock_in_header_e2e.bmp")) << "the header is hidden under the pane";

    PostMessageW(GetParent(id), WM_COMMAND, IDOK, 0);
    HWND picker = WaitUntilFound([] { return FindWindowW(nullptr, L"Výběr produktu"); });
    ASSERT_TRUE(picker) << "the new stock-in did not open the product picker";
    driver.SaveScreenshot(picker, L"stock_in_picker_e2e.bmp");
    PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    HWND options = WaitUntilFound([&] { return FindVisibleControl(frame, L"Button", kOptionsButton); });
    EXPECT_TRUE(options) << "the lines grid did not show";
    driver.SaveScreenshot(frame, L"stock_in_detail_e2e.bmp");
}

}  // namespace
