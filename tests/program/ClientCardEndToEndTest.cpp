// The client card's persons, blocked stock and listing in the real
// Palvor.exe, as a new user tries them: the administrator logs in to the
// demo device, opens "Zákazníci", opens the first demo client, adds a contact
// person on "Osoby", looks at "Zalistováno" and chooses a stock on "Blokace".
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Context.h"
#include "tests/program/PalvorProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;     // a switch form's "show page n"
constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's double click on (row, column)
constexpr int kLoginUser = 1002;
constexpr int kLoginPassword = 1000;
constexpr int kPersonId = 1293;
constexpr int kPersonName = 1294;
constexpr int kStockCombo = 1277;

HWND WaitFor(const std::function<HWND()>& find, int tries = 200) {
    HWND found = nullptr;
    for (int i = 0; i < tries && !(found = find()); ++i) Sleep(50);
    return found;
}

LRESULT Rows(HWND list) { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); }

std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

// The captions of a tab control of the other process, read through its memory.
std::vector<std::wstring> TabCaptions(const PalvorProcess& palvor, HWND tabs) {
    struct Block {
        TCITEMW item;
        wchar_t text[64];
    };
    std::vector<std::wstring> captions;
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    void* remote = VirtualAllocEx(palvor.Handle(), nullptr, sizeof(Block), MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return captions;
    for (int i = 0; i < count; ++i) {
        Block local = {};
        local.item.mask = TCIF_TEXT;
        local.item.cchTextMax = 64;
        local.item.pszText = static_cast<Block*>(remote)->text;
        if (!WriteProcessMemory(palvor.Handle(), remote, &local, sizeof local, nullptr) ||
            !SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(remote)) ||
            !ReadProcessMemory(palvor.Handle(), remote, &local, sizeof local, nullptr))
            break;
        local.text[63] = 0;
        captions.push_back(local.text);
    }
    VirtualFreeEx(palvor.Handle(), remote, 0, MEM_RELEASE);
    return captions;
}

TEST(ClientCardEndToEnd, PersonsListingAndBlockedStockOfADemoClient) {
    ScratchDir dir;
    ASSERT_TRUE(WriteDemoDevice(dir.Path(), WindowsPathOf(PALVOR_DEMO_DATA_EXE)));
    // The same prefix serves the other tests: what this test writes into the program's key goes again.
    const DeviceSetUp setUp;
    ASSERT_TRUE(setUp.Written());

    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(dir.File(L"PalvorCfg.txt"), dir.Path()));
    HWND frame = palvor.WaitForWindow(kMainWindowClass);
    ASSERT_TRUE(frame);
    HWND login = WaitFor([&] { return FindVisibleChild(frame, L"#32770", [](HWND w) { return GetDlgItem(w, kLoginUser) != nullptr; }); });
    ASSERT_TRUE(login);
    SendMessageW(GetDlgItem(login, kLoginUser), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Admin"));
    SendMessageW(GetDlgItem(login, kLoginPassword), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"admin"));
    PostMessageW(login, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 40 && IsWindowVisible(login); ++i) (void)palvor.AnswerMessageBox(IDOK, 250);
    ASSERT_FALSE(IsWindowVisible(login));

    HWND pane = nullptr;
    int clientsItem = -1;
    for (int i = 0; i < 100 && clientsItem < 0; ++i, Sleep(50)) {
        pane = FindWindowExW(frame, nullptr, L"SysListView32", nullptr);
        if (pane) clientsItem = palvor.FindListItem(pane, L"Zákazníci");
    }
    ASSERT_GE(clientsItem, 0);
    PostMessageW(frame, kMsgSelectPage, clientsItem, 0);
    HWND clients = WaitFor([&] { return FindVisibleChild(frame, L"SysListView32", [](HWND w) { return Rows(w) == 24; }); });
    ASSERT_TRUE(clients);

    // The first demo client's card.
    PostMessageW(GetParent(clients), kMsgCellDoubleClick, 0, 1);
    HWND tabs = WaitFor([&] { return FindVisibleChild(frame, L"SysTabControl32", [](HWND) { return true; }); });
    ASSERT_TRUE(tabs);
    EXPECT_EQ(0u, Text(frame).find(L"Zelenina Brno 1,")) << std::string(Text(frame).begin(), Text(frame).end());
    const std::vector<std::wstring> captions = TabCaptions(palvor, tabs);
    HWND card = GetParent(tabs);
    auto showTab = [&](const wchar_t* caption) {
        for (size_t i = 0; i < captions.size(); ++i)
            if (captions[i] == caption) {
                SendMessageW(card, kMsgSelectPage, i, 0);
                return true;
            }
        return false;
    };

    // "Osoby": the client's two persons; a new one is named after the client and kept with OK.
    ASSERT_TRUE(showTab(L"Osoby"));
    HWND persons = WaitFor([&] { return FindVisibleChild(card, L"SysListView32", [](HWND w) { return Rows(w) == 2; }); });
    ASSERT_TRUE(persons);
    PostMessageW(GetParent(persons), WM_COMMAND, 61, 0);
    HWND idEdit = WaitFor([&] { return FindVisibleChild(frame, L"Edit", [](HWND w) { return GetDlgCtrlID(w) == kPersonId; }); });
    ASSERT_TRUE(idEdit);
    EXPECT_EQ(L"CLI000001_003", Text(idEdit));
    HWND detail = GetParent(idEdit);
    SendMessageW(GetDlgItem(detail, kPersonName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Nová Osoba"));
    PostMessageW(detail, WM_COMMAND, IDOK, 0);
    persons = WaitFor([&] { return FindVisibleChild(card, L"SysListView32", [](HWND w) { return Rows(w) == 3; }); });
    EXPECT_TRUE(persons) << "the new person is not on the client's list";

    // "Zalistováno": its own two products and group, and the common product.
    ASSERT_TRUE(showTab(L"Zalistováno"));
    EXPECT_TRUE(WaitFor([&] { return FindVisibleChild(card, L"SysListView32", [](HWND w) { return Rows(w) == 4; }); }));
    WindowDriver driver;
    EXPECT_GT(driver.SaveScreenshot(frame, L"client_card_listing.bmp").DistinctColours(), 2u);

    // "Blokace": without a stock module no stock is chosen and nothing is listed; the first stock
    // holds the client's two blocked products.
    ASSERT_TRUE(showTab(L"Blokace"));
    HWND combo = WaitFor([&] { return FindVisibleChild(card, L"ComboBox", [](HWND w) { return GetDlgCtrlID(w) == kStockCombo; }); });
    ASSERT_TRUE(combo);
    EXPECT_EQ(4, SendMessageW(combo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(-1, SendMessageW(combo, CB_GETCURSEL, 0, 0));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(kStockCombo, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    EXPECT_TRUE(WaitFor([&] { return FindVisibleChild(GetParent(combo), L"SysListView32", [](HWND w) { return Rows(w) == 2; }); }));
}

}  // namespace
