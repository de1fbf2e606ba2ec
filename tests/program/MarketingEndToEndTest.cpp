// The marketing module as a new user meets it in the real Palvor.exe: the demo
// device after its first exchange, "Marketing" in the module pane lists its
// entries, each with a picture; "Marketingové produkty" lists the surveyed
// products the server sent, and "Průzkum trhu" opens the research results.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"
constexpr int kPaneList = 1053;
constexpr int kList = 1053;

bool OpenEntry(const PalvorProcess& palvor, HWND pane, const wchar_t* caption) {
    const int item = palvor.FindListItem(pane, caption);
    if (item < 0) return false;
    PostMessageW(GetParent(pane), kMsgSelectPage, static_cast<WPARAM>(item), 0);
    return true;
}

TEST(MarketingEndToEnd, ThePaneAndTheSurveyedProductsFromTheServer) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    WindowDriver driver;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Marketing")) << "no Marketing in the module pane";

    const auto findPane = [&] {
        return WaitUntilFound([&] {
            HWND list = FindVisibleControl(frame, L"SysListView32", kPaneList);
            return list && palvor.FindListItem(list, L"Marketingové produkty") >= 0 ? list : nullptr;
        });
    };
    HWND pane = findPane();
    ASSERT_TRUE(pane) << "the marketing pane did not show its entries";
    for (const wchar_t* entry : {L"Přehled výrobců", L"Průzkum trhu", L"Marketingový výzkum"})
        EXPECT_GE(palvor.FindListItem(pane, entry), 0) << "missing entry";
    EXPECT_TRUE(palvor.ItemsWithoutPicture(pane).empty()) << "an entry has no picture";
    driver.SaveScreenshot(frame, L"marketing_pane_e2e.bmp");

    ASSERT_TRUE(OpenEntry(palvor, pane, L"Marketingové produkty"));
    HWND products = WaitUntilFound([&] {
        HWND list = FindVisibleControl(frame, L"SysListView32", kList);
        return list && palvor.FindListItem(list, L"PRMK000001") >= 0 ? list : nullptr;
    });
    ASSERT_TRUE(products) << "the surveyed products did not arrive";
    EXPECT_EQ(L"Kofola Original 2 l", palvor.ListItemText(products, palvor.FindListItem(products, L"PRMK000001"), 1));
    driver.SaveScreenshot(frame, L"marketing_products_e2e.bmp");

    ASSERT_TRUE(palvor.OpenModule(frame, L"Marketing"));
    pane = findPane();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(OpenEntry(palvor, pane, L"Průzkum trhu"));
    HWND results = WaitUntilFound([&] {
        HWND list = FindVisibleControl(frame, L"SysListView32", kList);
        return list && FindVisibleControl(frame, L"ComboBox", 778) ? list : nullptr;
    });
    ASSERT_TRUE(results) << "the research results did not open";
    driver.SaveScreenshot(frame, L"marketing_results_e2e.bmp");
}

}  // namespace
