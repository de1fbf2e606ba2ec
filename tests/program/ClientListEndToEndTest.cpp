// The demo clients in the real Palvor.exe: the demo data written by the demo
// tool, the administrator logs in and opens "Zákazníci" from the module pane,
// and the list shows every demo client. A picture of the window is kept
// (artifacts\client_list_demo.bmp) for a person to look at the computed columns.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "foundation/Context.h"
#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

TEST(ClientListEndToEnd, TheAdministratorSeesTheDemoClients) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());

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

    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();

    // The module pane holds "Zákazníci" among the other modules; selecting it opens the list.
    ASSERT_TRUE(palvor.OpenModule(frame, L"Zákazníci")) << "no Zákazníci in the module pane";
    HWND clients = WaitUntilFound([&] { return VisibleListWithRows(frame, 24); });
    ASSERT_TRUE(clients) << "the client list with the 24 demo clients did not appear";
    // The seven columns picked, the first one the client's identifier.
    HWND header = reinterpret_cast<HWND>(SendMessageW(clients, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(7, SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(0u, palvor.ListItemText(clients, 0, 0).find(L"CLI")) << "the first column holds no client's identifier";
    (void)WindowDriver().SaveScreenshot(frame, L"client_list_demo.bmp");
}

}  // namespace
