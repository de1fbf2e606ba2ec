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

TEST(ClientListEndToEnd, TheAdministratorSeesTheDemoClients) {
    ScratchDir dir;
    ASSERT_TRUE(WriteDemoDevice(dir.Path(), WindowsPathOf(PALVOR_DEMO_DATA_EXE)));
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
    std::wstring boxes;
    ASSERT_TRUE(palvor.LogIn(frame, L"Admin", L"admin", &boxes)) << std::string(boxes.begin(), boxes.end());

    // The module pane holds "Zákazníci" among the other modules; selecting it opens the list.
    ASSERT_TRUE(palvor.OpenModule(frame, L"Zákazníci")) << "no Zákazníci in the module pane";
    HWND clients = nullptr;
    for (int i = 0; i < 200 && !clients; ++i, Sleep(50)) clients = VisibleListWithRows(frame, 24);
    ASSERT_TRUE(clients) << "the client list with the 24 demo clients did not appear";
    Sleep(300);
    WindowDriver driver;
    const Screenshot shot = driver.SaveScreenshot(frame, L"client_list_demo.bmp");
    EXPECT_GT(shot.DistinctColours(), 2u);
}

}  // namespace
