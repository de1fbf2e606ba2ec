// A new user's first look at the activities and organisations in the real
// Palvor.exe: the demo device after its exchange has an activity whose
// reminder is today, so the administrator's login shows "Aktivity dnes"; then
// the first demo client's card shows its two branches on "Organizace" and its
// activity on "Aktivity".
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;      // a switch form's "show page n"
constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's double click on (row, position)

// The index of the tab with the caption in the other process's tab control; -1 when none.
int FindTab(const PalvorProcess& palvor, HWND tabs, const wchar_t* caption) {
    const std::vector<std::wstring> texts = palvor.TabTexts(tabs);
    const auto at = std::find(texts.begin(), texts.end(), caption);
    return at == texts.end() ? -1 : static_cast<int>(at - texts.begin());
}

TEST(ActivityEndToEnd, TodaysActivityGreetsTheLoginAndTheCardShowsBranchesAndActivities) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();

    // "Aktivity dnes": the box that keeps it for the next login, over the one activity due today.
    HWND showNext = WaitUntilFound([&] {
        HWND box = FindVisibleControl(frame, L"Button", -1);
        for (; box; box = GetWindow(box, GW_HWNDNEXT)) {
            wchar_t text[80] = {};
            GetWindowTextW(box, text, 80);
            if (IsWindowVisible(box) && lstrcmpW(text, L"Zobrazit při příštím přihlášení uživatele") == 0) return box;
        }
        return static_cast<HWND>(nullptr);
    });
    ASSERT_TRUE(showNext) << "the start list of today's activities did not appear";
    EXPECT_EQ(BST_CHECKED, SendMessageW(showNext, BM_GETCHECK, 0, 0));
    EXPECT_TRUE(WaitUntilFound([&] { return FindVisibleControl(GetParent(showNext), L"SysListView32", -1, 1); }));
    WindowDriver driver;
    (void)driver.SaveScreenshot(frame, L"activities_today_demo.bmp");

    // The first demo client, an organisation, from the client list into its card.
    ASSERT_TRUE(palvor.OpenModule(frame, L"Zákazníci"));
    HWND clients = WaitUntilFound([&] { return FindVisibleControl(frame, L"SysListView32", -1, 24); });
    ASSERT_TRUE(clients);
    PostMessageW(GetParent(clients), kMsgCellDoubleClick, 0, 1);
    HWND tabs = WaitUntilFound([&] { return FindVisibleControl(frame, L"SysTabControl32", -1); });
    ASSERT_TRUE(tabs) << "the client card did not open";
    HWND card = GetParent(tabs);

    const int organisation = FindTab(palvor, tabs, L"Organizace");
    ASSERT_GE(organisation, 0);
    PostMessageW(card, kMsgSelectPage, organisation, 0);
    EXPECT_TRUE(WaitUntilFound([&] { return FindVisibleControl(card, L"SysListView32", -1, 2); })) << "the two branches are not listed";
    (void)driver.SaveScreenshot(frame, L"organisation_demo.bmp");

    const int activities = FindTab(palvor, tabs, L"Aktivity");
    ASSERT_GE(activities, 0);
    PostMessageW(card, kMsgSelectPage, activities, 0);
    EXPECT_TRUE(WaitUntilFound([&] { return FindVisibleControl(card, L"SysListView32", -1, 1); })) << "the client's activity is not listed";
    (void)driver.SaveScreenshot(frame, L"client_activities_demo.bmp");
}

}  // namespace
