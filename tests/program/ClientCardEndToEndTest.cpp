// The client card's persons, blocked stock and listing in the real
// Palvor.exe, as a new user tries them: the administrator logs in to the
// demo device, opens "Zákazníci", opens the first demo client, adds a contact
// person on "Osoby", looks at "Zalistováno" and chooses a stock on "Blokace".
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;     // a switch form's "show page n"
constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's double click on (row, column)
constexpr int kPersonId = 1293;
constexpr int kPersonName = 1294;
constexpr int kStockCombo = 1277;

LRESULT Rows(HWND list) { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); }

std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST(ClientCardEndToEnd, PersonsListingAndBlockedStockOfADemoClient) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();

    ASSERT_TRUE(palvor.OpenModule(frame, L"Zákazníci"));
    HWND clients = WaitUntilFound([&] { return FindVisibleChild(frame, L"SysListView32", [](HWND w) { return Rows(w) == 24; }); });
    ASSERT_TRUE(clients);

    // The first demo client's card.
    PostMessageW(GetParent(clients), kMsgCellDoubleClick, 0, 1);
    HWND tabs = WaitUntilFound([&] { return FindVisibleChild(frame, L"SysTabControl32", [](HWND) { return true; }); });
    ASSERT_TRUE(tabs);
    EXPECT_EQ(0u, Text(frame).find(L"Zelenina Brno 1,")) << std::string(Text(frame).begin(), Text(frame).end());
    const std::vector<std::wstring> captions = palvor.TabTexts(tabs);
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
    HWND persons = WaitUntilFound([&] { return FindVisibleChild(card, L"SysListView32", [](HWND w) { return Rows(w) == 2; }); });
    ASSERT_TRUE(persons);
    PostMessageW(GetParent(persons), WM_COMMAND, 61, 0);
    HWND idEdit = WaitUntilFound([&] { return FindVisibleChild(frame, L"Edit", [](HWND w) { return GetDlgCtrlID(w) == kPersonId; }); });
    ASSERT_TRUE(idEdit);
    EXPECT_EQ(L"CLI000001_003", Text(idEdit));
    HWND detail = GetParent(idEdit);
    SendMessageW(GetDlgItem(detail, kPersonName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Nová Osoba"));
    PostMessageW(detail, WM_COMMAND, IDOK, 0);
    persons = WaitUntilFound([&] { return FindVisibleChild(card, L"SysListView32", [](HWND w) { return Rows(w) == 3; }); });
    EXPECT_TRUE(persons) << "the new person is not on the client's list";

    // "Zalistováno": its own two products and group, and the common product.
    ASSERT_TRUE(showTab(L"Zalistováno"));
    EXPECT_TRUE(WaitUntilFound([&] { return FindVisibleChild(card, L"SysListView32", [](HWND w) { return Rows(w) == 4; }); }));
    WindowDriver driver;
    (void)driver.SaveScreenshot(frame, L"client_card_listing.bmp");  // for a person to look at

    // "Blokace": without a stock module no stock is chosen and nothing is listed; the first stock
    // holds the client's two blocked products.
    ASSERT_TRUE(showTab(L"Blokace"));
    HWND combo = WaitUntilFound([&] { return FindVisibleChild(card, L"ComboBox", [](HWND w) { return GetDlgCtrlID(w) == kStockCombo; }); });
    ASSERT_TRUE(combo);
    EXPECT_EQ(4, SendMessageW(combo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(-1, SendMessageW(combo, CB_GETCURSEL, 0, 0));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(kStockCombo, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    EXPECT_TRUE(WaitUntilFound([&] { return FindVisibleChild(GetParent(combo), L"SysListView32", [](HWND w) { return Rows(w) == 2; }); }));
}

}  // namespace
