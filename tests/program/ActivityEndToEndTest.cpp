// A new user's first look at the activities and organisations in the real
// Palvor.exe: the demo device after its exchange has an activity whose
// reminder is today, so the administrator's login shows "Aktivity dnes"; then
// the first demo client's card shows its two branches on "Organizace" and its
// activity on "Aktivity".
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "foundation/Context.h"
#include "tests/program/PalvorProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;      // a switch form's "show page n"
constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's double click on (row, position)

HWND LoginDialog(HWND frame) {
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, 1002)) return child;
    return nullptr;
}

HWND WaitFor(const std::function<HWND()>& find) {
    for (int i = 0; i < 200; ++i, Sleep(50))
        if (HWND found = find()) return found;
    return nullptr;
}

// The index of the tab with the caption in the other process's tab control; -1 when none.
int FindTab(const PalvorProcess& palvor, HWND tabs, const wchar_t* caption) {
    struct Block {
        TCITEMW item;
        wchar_t text[64];
    };
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    void* remote = VirtualAllocEx(palvor.Handle(), nullptr, sizeof(Block), MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return -1;
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
        Block local = {};
        local.item.mask = TCIF_TEXT;
        local.item.cchTextMax = 64;
        local.item.pszText = static_cast<Block*>(remote)->text;
        if (WriteProcessMemory(palvor.Handle(), remote, &local, sizeof local, nullptr) &&
            SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(remote)) &&
            ReadProcessMemory(palvor.Handle(), remote, &local, sizeof local, nullptr) &&
            lstrcmpW(local.text, caption) == 0)
            found = i;
    }
    VirtualFreeEx(palvor.Handle(), remote, 0, MEM_RELEASE);
    return found;
}

TEST(ActivityEndToEnd, TodaysActivityGreetsTheLoginAndTheCardShowsBranchesAndActivities) {
    ScratchDir dir;
    ASSERT_TRUE(WriteDemoDevice(dir.Path(), WindowsPathOf(PALVOR_DEMO_DATA_EXE)));
    const DeviceSetUp setUp;
    ASSERT_TRUE(setUp.Written());

    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(dir.File(L"PalvorCfg.txt"), dir.Path()));
    HWND frame = palvor.WaitForWindow(kMainWindowClass);
    ASSERT_TRUE(frame);
    HWND login = LoginDialog(frame);
    ASSERT_TRUE(login);
    SendMessageW(GetDlgItem(login, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Admin"));
    SendMessageW(GetDlgItem(login, 1000), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"admin"));
    PostMessageW(login, WM_COMMAND, IDOK, 0);
    std::wstring boxes;
    for (int i = 0; i < 40 && IsWindowVisible(login); ++i) {
        const PalvorProcess::Box box = palvor.AnswerMessageBox(IDOK, 250);
        if (box.shown) boxes += box.caption + L": " + box.text + L"\n";
    }
    ASSERT_FALSE(IsWindowVisible(login)) << std::string(boxes.begin(), boxes.end());

    // "Aktivity dnes": the box that keeps it for the next login, over the one activity due today.
    HWND showNext = WaitFor([&] {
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
    EXPECT_TRUE(WaitFor([&] { return FindVisibleControl(GetParent(showNext), L"SysListView32", -1, 1); }));
    WindowDriver driver;
    (void)driver.SaveScreenshot(frame, L"activities_today_demo.bmp");

    // The first demo client, an organisation, from the client list into its card.
    HWND pane = nullptr;
    int clientsItem = -1;
    for (int i = 0; i < 100 && clientsItem < 0; ++i, Sleep(50)) {
        pane = FindWindowExW(frame, nullptr, L"SysListView32", nullptr);
        if (pane) clientsItem = palvor.FindListItem(pane, L"Zákazníci");
    }
    ASSERT_GE(clientsItem, 0);
    PostMessageW(frame, kMsgSelectPage, clientsItem, 0);
    HWND clients = WaitFor([&] { return FindVisibleControl(frame, L"SysListView32", -1, 24); });
    ASSERT_TRUE(clients);
    PostMessageW(GetParent(clients), kMsgCellDoubleClick, 0, 1);
    HWND tabs = WaitFor([&] { return FindVisibleControl(frame, L"SysTabControl32", -1); });
    ASSERT_TRUE(tabs) << "the client card did not open";
    HWND card = GetParent(tabs);

    const int organisation = FindTab(palvor, tabs, L"Organizace");
    ASSERT_GE(organisation, 0);
    PostMessageW(card, kMsgSelectPage, organisation, 0);
    EXPECT_TRUE(WaitFor([&] { return FindVisibleControl(card, L"SysListView32", -1, 2); })) << "the two branches are not listed";
    (void)driver.SaveScreenshot(frame, L"organisation_demo.bmp");

    const int activities = FindTab(palvor, tabs, L"Aktivity");
    ASSERT_GE(activities, 0);
    PostMessageW(card, kMsgSelectPage, activities, 0);
    EXPECT_TRUE(WaitFor([&] { return FindVisibleControl(card, L"SysListView32", -1, 1); })) << "the client's activity is not listed";
    (void)driver.SaveScreenshot(frame, L"client_activities_demo.bmp");
}

}  // namespace
