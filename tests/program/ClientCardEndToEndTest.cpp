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
constexpr int kParentName = 1200;
constexpr int kParentZip = 1203;
constexpr int kParentCity = 1205;
constexpr int kParentStreet = 1206;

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

    // "Blokace": the demo's three stocks (the van, the central store and the client's own
    // consignment stock), the representative's van chosen first; the van holds the client's two
    // blocked products.
    ASSERT_TRUE(showTab(L"Blokace"));
    HWND combo = WaitUntilFound([&] { return FindVisibleChild(card, L"ComboBox", [](HWND w) { return GetDlgCtrlID(w) == kStockCombo; }); });
    ASSERT_TRUE(combo);
    EXPECT_EQ(3, SendMessageW(combo, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, SendMessageW(combo, CB_GETCURSEL, 0, 0));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(kStockCombo, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    EXPECT_TRUE(WaitUntilFound([&] { return FindVisibleChild(GetParent(combo), L"SysListView32", [](HWND w) { return Rows(w) == 2; }); }));
}

// A card only looked at is no change: whoever opens it, whichever page he looks at, and whether he
// leaves with Zpět, OK or Esc, nothing is asked and the client table stays as it was, byte for byte.
TEST(ClientCardEndToEnd, ACardOnlyLookedAtAsksNothingAndWritesNothing) {
    struct User {
        const wchar_t* name;
        const wchar_t* password;
    };
    for (const User& user : {User{L"Admin", L"admin"}, User{L"Novák", L"novak"}}) {
        SCOPED_TRACE(testing::Message() << "user " << (user.name[0] == L'A' ? "Admin" : "Novak"));
        DemoSession demo;
        ASSERT_TRUE(demo.Ready());
        const std::wstring table = demo.DataFolder() + L"client.dbf";
        const std::vector<unsigned char> before = ReadFileBytes(table);
        ASSERT_FALSE(before.empty());

        HWND frame = demo.Start();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(demo.LogIn(user.name, user.password)) << demo.Boxes();
        PalvorProcess& palvor = demo.Program();
        ASSERT_TRUE(palvor.OpenModule(frame, L"Zákazníci"));
        // The client list with the demo's clients, not the module pane or today's activities.
        auto clientList = [&] { return FindVisibleList(frame, 24); };
        HWND clients = WaitUntilFound(clientList);
        ASSERT_TRUE(clients) << "no clients listed";

        enum class Leave { Back, Ok, Escape };
        for (Leave leave : {Leave::Back, Leave::Ok, Leave::Escape}) {
            SCOPED_TRACE(testing::Message() << "leaving by " << static_cast<int>(leave));
            PostMessageW(GetParent(clients), kMsgCellDoubleClick, 0, 1);
            HWND tabs = WaitUntilFound([&] { return FindVisibleChild(frame, L"SysTabControl32", [](HWND) { return true; }); });
            ASSERT_TRUE(tabs);
            HWND card = GetParent(tabs);
            const int pages = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
            ASSERT_GT(pages, 5);
            const std::vector<std::wstring> captions = palvor.TabTexts(tabs);
            // Last page first: the card has more tabs than its width shows, and the strip ends
            // scrolled back to the first tab, which is clicked below.
            for (int page = pages - 1; page >= 0; --page) {
                SendMessageW(card, kMsgSelectPage, page, 0);
                EXPECT_TRUE(WaitFor([&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == page; }));
                if (static_cast<size_t>(page) >= captions.size() || captions[page] != L"Organizace") continue;
                // The organisation's own name and address, as the data holds them.
                const struct {
                    int id;
                    const wchar_t* text;
                } fields[] = {{kParentName, L"Zelenina Brno 1"}, {kParentStreet, L"Náměstí Míru 1"},
                              {kParentCity, L"Brno"}, {kParentZip, L"602 00"}};
                for (const auto& f : fields) {
                    HWND edit = WaitUntilFound([&] { return FindVisibleChild(card, L"Edit", [&](HWND w) { return GetDlgCtrlID(w) == f.id; }); });
                    ASSERT_TRUE(edit) << f.id;
                    EXPECT_EQ(f.text, Text(edit)) << f.id;
                }
                (void)WindowDriver().SaveScreenshot(frame, L"client_card.bmp");
            }
            // Back on the first page by a click on its tab, where Esc is pressed (the focus is on the tabs).
            RECT first = {};
            ASSERT_TRUE(palvor.Ask(tabs, TCM_GETITEMRECT, 0, &first, sizeof first));
            const LPARAM at = MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2);
            PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessageW(tabs, WM_LBUTTONUP, 0, at);
            EXPECT_TRUE(WaitFor([&] { return SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == 0; }));
            if (leave == Leave::Escape) {
                PostMessageW(tabs, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                PostMessageW(tabs, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001));
            } else {
                PostMessageW(card, WM_COMMAND, leave == Leave::Ok ? IDOK : IDCANCEL, 0);
            }
            const PalvorProcess::Box box = palvor.AnswerMessageBox(IDYES, 1500);
            EXPECT_FALSE(box.shown) << "asked: " << std::string(box.text.begin(), box.text.end());
            EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(tabs); })) << "the card stayed open";
            EXPECT_TRUE(ReadFileBytes(table) == before) << "the client table was written";
            clients = WaitUntilFound(clientList);
            ASSERT_TRUE(clients);
        }
        EXPECT_EQ(0, palvor.CloseAnsweringYes());
        EXPECT_TRUE(ReadFileBytes(table) == before) << "the client table was written at the end";
    }
}

}  // namespace
