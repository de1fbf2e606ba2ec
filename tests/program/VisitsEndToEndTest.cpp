// The visits as a new user meets them in the real Palvor.exe on the demo device
// after its first exchange: "Návštěvy" shows today's plan (the weekly demo
// route falls on the weekday the demo was written, the client entry is today)
// on the first of the pages "Plán", "Mapa" and "Přehled"; "Nastavení" opens the
// visit ratings and the visit types.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"
constexpr int kPaneList = 1053;
constexpr int kListView = 1053;
constexpr int kDayList = 171;
constexpr int kFrameTabs = 1052;
constexpr int kClientName = 5;  // the day plan's "Klient"

TEST(VisitsEndToEnd, TodaysPlanShowsTheDemoRoutesAndEntry) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    WindowDriver driver;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Návštěvy")) << "no Návštěvy in the module pane";
    std::vector<std::wstring> names;
    HWND list = WaitUntilFound([&]() -> HWND {
        HWND found = FindVisibleControl(frame, L"SysListView32", kDayList);
        if (!found) return nullptr;
        names.clear();
        const int rows = static_cast<int>(SendMessageW(found, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) names.push_back(palvor.ListItemText(found, row, kClientName));
        return rows > 0 ? found : nullptr;
    });
    ASSERT_TRUE(list) << "the day plan shows no rows";
    auto shows = [&](const wchar_t* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    std::string shown;
    for (const std::wstring& name : names) shown += std::string(name.begin(), name.end()) + "; ";
    EXPECT_TRUE(shows(L"Lékárna Brno 7")) << "today's client entry is missing: " << shown;
    EXPECT_TRUE(shows(L"Potraviny Brno 4")) << "the weekly route is missing: " << shown;
    EXPECT_EQ(L"Klient", palvor.ListColumnText(list, kClientName));
    HWND tabs = FindVisibleControl(frame, WC_TABCONTROLW, kFrameTabs);
    ASSERT_TRUE(tabs);
    EXPECT_EQ((std::vector<std::wstring>{L"Plán", L"Mapa", L"Přehled"}), palvor.TabTexts(tabs));
    driver.SaveScreenshot(frame, L"visit_day_plan_e2e.bmp");
}

TEST(VisitsEndToEnd, TheSettingsPaneOpensTheRatingsAndTheVisitTypes) {
    for (const wchar_t* entry : {L"Ratingy Návštev", L"Typ návštěvy"}) {
        SCOPED_TRACE(std::string(entry, entry + wcslen(entry)).c_str());
        DemoSession demo;
        ASSERT_TRUE(demo.Ready());
        HWND frame = demo.StartLoggedIn();
        ASSERT_TRUE(frame) << demo.Boxes();
        PalvorProcess& palvor = demo.Program();
        ASSERT_TRUE(palvor.OpenModule(frame, L"Nastavení"));
        HWND pane = WaitUntilFound([&] {
            HWND found = FindVisibleControl(frame, L"SysListView32", kPaneList);
            return found && palvor.FindListItem(found, entry) >= 0 ? found : nullptr;
        });
        ASSERT_TRUE(pane) << "the settings pane has no such entry";
        PostMessageW(GetParent(pane), kMsgSelectPage, static_cast<WPARAM>(palvor.FindListItem(pane, entry)), 0);
        HWND list = WaitUntilFound([&] {
            HWND found = FindVisibleControl(frame, L"SysListView32", kListView);
            return found && found != pane && palvor.ListColumnText(found, 0) == L"ID" ? found : nullptr;
        });
        EXPECT_TRUE(list) << "its list did not open";
    }
}

}  // namespace
