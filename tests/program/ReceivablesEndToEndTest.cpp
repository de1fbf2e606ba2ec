// The overdue receivables after a login in the real Palvor.exe: the demo
// device after its exchange holds overdue receivables of the first client
// and an activity due today. With the receivables list set to show them
// after the next login, the login opens the receivables frame and today's
// activities on top of it; without that setting the frame is not opened.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "tables/TableCatalogue.h"
#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

// The receivables frame's tab control ("Pohledávky", "Neplatiči"), shown or not; null when none exists.
HWND FindReceivablesFrame(const PalvorProcess& palvor, HWND frame) {
    struct Search {
        const PalvorProcess* palvor;
        HWND found;
    } search = {&palvor, nullptr};
    EnumChildWindows(
        frame,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (lstrcmpW(name, L"SysTabControl32") != 0) return TRUE;
            if (s->palvor->TabTexts(child) == std::vector<std::wstring>{L"Pohledávky", L"Neplatiči"}) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// "Aktivity dnes" shows its box over the list.
HWND TodaysActivities(HWND frame) {
    return WaitUntilFound([&] {
        for (HWND box = FindVisibleControl(frame, L"Button", -1); box; box = GetWindow(box, GW_HWNDNEXT)) {
            wchar_t text[80] = {};
            GetWindowTextW(box, text, 80);
            if (IsWindowVisible(box) && lstrcmpW(text, L"Zobrazit při příštím přihlášení uživatele") == 0) return box;
        }
        return static_cast<HWND>(nullptr);
    });
}

// The device's setting of the receivables list, as a global row of its settings table (the
// program's registry key is shared by the tests that run beside this one).
bool SetShowNext(const std::wstring& dataFolder, int value) {
    if (!OpenAllTables(dataFolder.c_str())) return false;
    bool ok = false;
    if (CDatabaseFile* settings = FindTableByName(L"SETT")) {
        CRecordsetMaster row(settings);
        ok = row.AddNew();
        if (ok) {
            row.GetField(3).SetText(L"*");  // every representative
            row.GetField(7).SetText(L"Forms\\form_receivable_listM\\ShowNext");
            row.GetField(8).SetText(L"");
            row.GetField(9).SetText(value ? L"1" : L"0");
            ok = row.Update() && SUCCEEDED(settings->Save());
        }
    }
    return CloseAllTables() && ok;
}

void RunLogin(int showNext, bool frameExpected) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    ASSERT_TRUE(SetShowNext(demo.DataFolder(), showNext));
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    HWND activities = TodaysActivities(frame);
    ASSERT_TRUE(activities) << "today's activities are not on top";
    HWND receivables = FindReceivablesFrame(demo.Program(), frame);
    if (!frameExpected) {
        EXPECT_FALSE(receivables) << "the receivables frame was opened";
        return;
    }
    ASSERT_TRUE(receivables) << "the receivables frame was not opened";
    EXPECT_FALSE(IsWindowVisible(receivables)) << "the receivables are not under the activities";
    (void)WindowDriver().SaveScreenshot(frame, L"login_receivables_under_activities.bmp");
}

TEST(ReceivablesEndToEnd, TheLoginOpensTheOverdueReceivablesUnderTodaysActivities) { RunLogin(1, true); }

TEST(ReceivablesEndToEnd, WithoutShowNextTheLoginLeavesTheReceivablesClosed) { RunLogin(0, false); }

}  // namespace
