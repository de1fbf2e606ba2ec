// The demo clients in the real Palvor.exe: the demo data written by the demo
// tool, the administrator logs in and opens "Zákazníci" from the module pane,
// and the list shows every demo client. A picture of the window is kept
// (artifacts\client_list_demo.bmp) for a person to look at the computed columns.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "foundation/Context.h"
#include "tests/program/PalvorProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

std::wstring DemoDataExePath() {
    std::wstring path = L"Z:";
    for (const char* p = PALVOR_DEMO_DATA_EXE; *p; ++p) path.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(*p));
    return path;
}

constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"

HWND LoginDialog(HWND frame) {
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, 1002)) return child;
    return nullptr;
}

// A visible list view below the frame with this many rows (-1: any number but none); null when none.
HWND ListWithRows(HWND frame, int rows) {
    struct Search {
        int rows;
        HWND found;
    } search = {rows, nullptr};
    EnumChildWindows(
        frame,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            const LRESULT count = SendMessageW(child, LVM_GETITEMCOUNT, 0, 0);
            if (lstrcmpW(name, L"SysListView32") == 0 && IsWindowVisible(child) &&
                (s->rows < 0 ? count > 0 : count == s->rows)) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(ClientListEndToEnd, TheAdministratorSeesTheDemoClients) {
    ScratchDir dir;
    {
        PalvorProcess demo;
        ASSERT_TRUE(demo.Start(dir.Path() + L" --after-exchange", dir.Path(), DemoDataExePath()));
        ASSERT_EQ(0, demo.WaitForExit(120000));
    }
    // The same prefix serves the other tests: what this test writes into the program's key
    // goes again however it ends.
    struct ValueRemover {
        ~ValueRemover() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kProgramRegistryKey, L"Update"); }
    } updateRemover;
    // The demo device counts as set up: no welcome after the login.
    DWORD zero = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, kProgramRegistryKey, L"Update", REG_DWORD, &zero,
                                             sizeof zero));

    // Columns as the user would pick them: ID, Název, Město, Typ, Pohledávky, Poslední návštěva and
    // Poslední poznámka (the form's settings read the program key when the settings table has none).
    const wchar_t order[] = L"01111305262728";  // stored as hexadecimal text
    const DWORD count = 7;
    const std::wstring formKey = std::wstring(kProgramRegistryKey) + L"\\Forms\\form_client_list";
    struct KeyRemover {
        std::wstring key;
        ~KeyRemover() { RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str()); }
    } remover{formKey};
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, formKey.c_str(), L"ColOrder", REG_SZ, order, sizeof order));
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, formKey.c_str(), L"ColCount", REG_DWORD, &count, sizeof count));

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

    // The module pane holds "Zákazníci" among the other modules; selecting it opens the list.
    HWND pane = nullptr;
    int clientsItem = -1;
    for (int i = 0; i < 100 && clientsItem < 0; ++i, Sleep(50)) {
        pane = FindWindowExW(frame, nullptr, L"SysListView32", nullptr);
        if (pane) clientsItem = palvor.FindListItem(pane, L"Zákazníci");
    }
    ASSERT_GE(clientsItem, 0) << "no Zákazníci in the module pane";
    PostMessageW(frame, kMsgSelectPage, clientsItem, 0);
    HWND clients = nullptr;
    for (int i = 0; i < 200 && !clients; ++i, Sleep(50)) clients = ListWithRows(frame, 24);
    ASSERT_TRUE(clients) << "the client list with the 24 demo clients did not appear";
    Sleep(300);
    WindowDriver driver;
    const Screenshot shot = driver.SaveScreenshot(frame, L"client_list_demo.bmp");
    EXPECT_GT(shot.DistinctColours(), 2u);
}

}  // namespace
