// The scripted use of the run command, in place of a person: tools/run.sh starts the demo as a new
// user gets it (its own demo folder, the simulated server, the map server, the GPS receiver) and
// runs this program beside Palvor.exe (PALVOR_RUN_TOUR). It takes over the program run.sh started,
// logs in, presses Komunikace -> "Spustit komunikaci", books a first income in Pokladna and sends
// it up with the next exchange, and then, for PALVOR_TOUR_MINUTES (at least one round), opens
// every module, the clients, a client's card page by page, the products (sorted by name, the
// Czech way) and a product, and goes back from each without an edit, checking what a person sees
// on the way. At the end it quits; the client and product tables read back byte for byte.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "tests/support/PalvorProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;       // a switch form's "show page n"
constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's double click on (row, column)
constexpr int kStartExchange = 4400;                  // "Spustit komunikaci"
constexpr int kProductId = 1105;
constexpr int kProductName = 1100;
constexpr int kDemoRows = 24;  // clients and products of the demo server

std::string Ascii(const std::wstring& text) {
    std::string ascii;
    for (wchar_t c : text) ascii.push_back(c < 128 ? static_cast<char>(c) : '?');
    return ascii;
}

std::wstring Setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? WindowsPathOf(value) : std::wstring();
}

int CountIn(const std::vector<unsigned char>& text, const std::string& what) {
    const std::string all(text.begin(), text.end());
    int n = 0;
    for (size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
    return n;
}

std::wstring Caption(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class RunTour : public ::testing::Test {
protected:
    // The module pane: the main window's own list.
    bool PaneShown() const {
        HWND pane = FindWindowExW(frame, nullptr, WC_LISTVIEWW, nullptr);
        return pane && IsWindowVisible(pane);
    }
    // A message box of the program, answered with OK and kept for the report.
    bool AnsweredABox() {
        const PalvorProcess::Box box = palvor.AnswerMessageBox(IDOK, 0);
        if (box.shown) boxes += Ascii(box.caption + L": " + box.text) + "\n";
        return box.shown;
    }
    // Steps back one screen with the main window's close button; shown is a window of the screen the
    // tour is on, hidden once that screen has gone.
    bool Back(HWND shown) {
        if (!IsWindowVisible(shown)) return false;  // not on that screen: a close might end the program
        palvor.CloseMainWindow();
        return WaitFor([&] { return !IsWindowVisible(shown); }, 15000);
    }
    bool BackToPane(HWND shown) { return Back(shown) && WaitFor([&] { return PaneShown(); }); }
    // The shown list of a form, not the pane; null when none.
    HWND ShownFormList() const {
        return FindVisibleChild(frame, WC_LISTVIEWW, [&](HWND w) { return GetParent(w) != frame; });
    }
    // The list of a form (not the pane) with this many rows.
    HWND FormList(int rows) {
        return WaitUntilFound(
            [&] {
                return FindVisibleChild(frame, WC_LISTVIEWW, [&](HWND w) {
                    return GetParent(w) != frame && SendMessageW(w, LVM_GETITEMCOUNT, 0, 0) == rows;
                });
            },
            20000);
    }
    // The column of the list whose first rows' texts start with one of the demo's names; -1 when none.
    int ColumnStarting(HWND list, const wchar_t* start) {
        for (int column = 0; column < 8; ++column)
            if (RowStarting(list, column, start) >= 0) return column;
        return -1;
    }
    // The first row whose text in the column starts so; -1 when none.
    int RowStarting(HWND list, int column, const wchar_t* start) {
        const size_t length = wcslen(start);
        for (int row = 0; row < kDemoRows; ++row) {
            const std::wstring text = palvor.ListItemText(list, row, column);
            if (wcsncmp(text.c_str(), start, length) == 0) return row;
        }
        return -1;
    }

    void Exchange() {
        ASSERT_TRUE(palvor.OpenModule(frame, L"Komunikace")) << "no Komunikace in the module pane";
        HWND start = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, kStartExchange); });
        ASSERT_TRUE(start) << "no \"Spustit komunikaci\"";
        HWND form = GetParent(start);
        const int logouts = CountIn(ReadFileBytes(serverLog), "logout");
        PostMessageW(form, WM_COMMAND, kStartExchange, 0);
        // The server sees the device log out; the form stays disabled through the import's last save.
        ASSERT_TRUE(WaitFor(
            [&] {
                (void)AnsweredABox();
                return CountIn(ReadFileBytes(serverLog), "logout") > logouts;
            },
            180000))
            << "the exchange did not end\n" << boxes;
        ASSERT_TRUE(WaitFor(
            [&] {
                (void)AnsweredABox();
                return IsWindowEnabled(form);
            },
            120000))
            << "the import did not end";
        (void)WindowDriver().SaveScreenshot(frame, L"run_tour_exchange.bmp");
        ASSERT_TRUE(BackToPane(start));
    }

    // Pokladna: a first income booked (the desk's balance shows it); the next exchange sends it up.
    void CashIncome() {
        constexpr int kNewRow = 61, kDesk = 2610, kBalance = 2609, kAmount = 2602, kPurpose = 2614, kClientText = 2617;
        ASSERT_TRUE(palvor.OpenModule(frame, L"Pokladna"));
        HWND desk = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, kDesk); });
        ASSERT_TRUE(desk) << "the cash desk did not open";
        PostMessageW(GetParent(desk), WM_COMMAND, kNewRow, 0);
        HWND amount = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, kAmount); });
        ASSERT_TRUE(amount) << "no new cash document";
        HWND document = GetParent(amount);
        SendMessageW(amount, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"250"));
        SendMessageW(GetDlgItem(document, kPurpose), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Úhrada faktury"));
        SendMessageW(GetDlgItem(document, kClientText), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Zelenina Brno 1"));
        PostMessageW(document, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(palvor.AnswerMessageBox(IDYES).shown) << "not asked before booking";
        HWND list = FormList(1);
        ASSERT_TRUE(list) << "the booked document is not listed";
        EXPECT_EQ(0u, palvor.ListItemText(list, 0).find(L"CDIM")) << Ascii(palvor.ListItemText(list, 0));
        EXPECT_TRUE(WaitFor([&] { return WindowDriver().Text(GetParent(desk), kBalance) == L"250.00"; }))
            << "balance " << Ascii(WindowDriver().Text(GetParent(desk), kBalance));
        (void)WindowDriver().SaveScreenshot(frame, L"run_tour_cash.bmp");
        ASSERT_TRUE(BackToPane(list));
        // The server's log tells which tables' rows each upload brought.
        ASSERT_NO_FATAL_FAILURE(Exchange());
        std::vector<unsigned char> log = ReadFileBytes(serverLog);
        std::string text(log.begin(), log.end());
        for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        const size_t package = text.rfind("\"kind\": \"package\"");
        ASSERT_NE(std::string::npos, package) << "no upload";
        const std::string upload = text.substr(package, text.find('\n', package) - package);
        EXPECT_NE(std::string::npos, upload.find("cshd.txt\": [\"")) << "the cash document was not sent: " << upload;
    }

    // Opens each module of the pane and goes back from it: each shows a screen of its own. (Zálohování
    // is left out: on a device without a backup folder it asks for the backup's file.)
    void Modules(bool firstRound) {
        for (const wchar_t* module : {L"Nastavení", L"Komunikace", L"Ceníky", L"Produkty", L"Sklady", L"Zákazníci",
                                      L"Mapy", L"Kniha jízd", L"Pokladna", L"Plán návštěv", L"Reporty"}) {
            SCOPED_TRACE(Ascii(module));
            const std::set<HWND> before = VisibleWindows();
            ASSERT_TRUE(palvor.OpenModule(frame, module)) << "not in the module pane";
            HWND shown = WaitUntilFound([&] {
                for (HWND w : VisibleWindows())
                    if (!before.count(w)) return w;
                return static_cast<HWND>(nullptr);
            });
            ASSERT_TRUE(shown) << "the module showed nothing";
            if (firstRound && module[0] == L'M')
                (void)WindowDriver().SaveScreenshot(frame, L"run_tour_map.bmp");
            ASSERT_TRUE(BackToPane(shown)) << "no way back from the module";
            ASSERT_TRUE(WaitFor([&] { return !ShownFormList(); })) << "a list stayed over the pane";
        }
    }
    // The windows shown inside the main window.
    std::set<HWND> VisibleWindows() const {
        std::set<HWND> shown;
        EnumChildWindows(
            frame,
            [](HWND w, LPARAM out) {
                if (IsWindowVisible(w)) reinterpret_cast<std::set<HWND>*>(out)->insert(w);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&shown));
        return shown;
    }

    // Zákazníci, the first client's card page by page, and back without an edit.
    void Clients(bool firstRound) {
        ASSERT_TRUE(palvor.OpenModule(frame, L"Zákazníci"));
        HWND list = FormList(kDemoRows);
        ASSERT_TRUE(list) << "the 24 demo clients are not listed";
        EXPECT_GE(ColumnStarting(list, L"Zelenina Brno 1"), 0) << "no client names shown";
        if (firstRound) (void)WindowDriver().SaveScreenshot(frame, L"run_tour_clients.bmp");
        PostMessageW(GetParent(list), kMsgCellDoubleClick, 0, 1);
        HWND tabs = WaitUntilFound([&] { return FindVisibleChild(frame, WC_TABCONTROLW); });
        ASSERT_TRUE(tabs) << "the client's card did not open";
        EXPECT_EQ(0u, Caption(frame).find(L"Zelenina Brno 1,")) << "the main window names another client: "
                                                                 << Ascii(Caption(frame));
        HWND card = GetParent(tabs);
        const int pages = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        EXPECT_GT(pages, 5);
        for (int page = 0; page < pages; ++page) {
            SendMessageW(card, kMsgSelectPage, static_cast<WPARAM>(page), 0);
            EXPECT_EQ(page, SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) << "page " << page << " not shown";
        }
        if (firstRound) (void)WindowDriver().SaveScreenshot(frame, L"run_tour_client_card.bmp");
        PostMessageW(card, WM_COMMAND, IDCANCEL, 0);  // Zpět
        // A card only looked at asks nothing on the way out.
        bool asked = false;
        ASSERT_TRUE(WaitFor([&] { return (asked = AnsweredABox()) || !IsWindowVisible(tabs); }, 15000))
            << "the card stayed open";
        EXPECT_FALSE(asked) << "asked on leaving an unedited card: " << boxes;
        ASSERT_TRUE(BackToPane(list));
    }

    // Produkty sorted by name, the first product opened, and back.
    void Products(bool firstRound) {
        ASSERT_TRUE(palvor.OpenModule(frame, L"Produkty"));
        HWND list = FormList(kDemoRows);
        ASSERT_TRUE(list) << "the 24 demo products are not listed";
        const int name = ColumnStarting(list, L"Mléko polotučné");
        ASSERT_GE(name, 0) << "no product names shown";
        if (firstRound) {
            // A click on the name's caption sorts by name under the Czech locale: "ch" after "h", so the
            // chocolate (Čokoláda) comes before the bread (Chléb).
            HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
            RECT item = {};
            ASSERT_TRUE(palvor.Ask(header, HDM_GETITEMRECT, static_cast<WPARAM>(name), &item, sizeof item));
            const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
            PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessageW(header, WM_LBUTTONUP, 0, at);
            EXPECT_TRUE(WaitFor([&] { return RowStarting(list, name, L"Čaj") == 0; }))
                << "not sorted by name: " << Ascii(palvor.ListItemText(list, 0, name));
            EXPECT_LT(RowStarting(list, name, L"Čokoláda"), RowStarting(list, name, L"Chléb"))
                << "Chléb sorted before Čokoláda";
            (void)WindowDriver().SaveScreenshot(frame, L"run_tour_products.bmp");
        }
        const std::wstring first = palvor.ListItemText(list, 0, name);
        PostMessageW(GetParent(list), kMsgCellDoubleClick, 0, 0);
        HWND id = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, kProductId); });
        ASSERT_TRUE(id) << "the product did not open";
        HWND title = FindVisibleControl(frame, nullptr, kProductName);
        ASSERT_TRUE(title);
        EXPECT_EQ(first, WindowDriver().Text(title)) << "another product opened";
        EXPECT_EQ(0u, WindowDriver().Text(id).find(L"PROD")) << Ascii(WindowDriver().Text(id));
        if (firstRound) (void)WindowDriver().SaveScreenshot(frame, L"run_tour_product.bmp");
        ASSERT_TRUE(Back(id)) << "no way back from the product";
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(list); })) << "not back on the product list";
        ASSERT_TRUE(BackToPane(list));
    }

    PalvorProcess palvor;
    HWND frame = nullptr;
    std::wstring serverLog;
    std::string boxes;
};

TEST_F(RunTour, ANewUserLogsInExchangesLooksAroundAndQuitsAndNothingChanges) {
    const std::wstring demo = Setting("PALVOR_TOUR_DEMO");
    serverLog = Setting("PALVOR_TOUR_SERVER_LOG");
    ASSERT_FALSE(demo.empty()) << "PALVOR_TOUR_DEMO: the run's demo folder";
    ASSERT_FALSE(serverLog.empty()) << "PALVOR_TOUR_SERVER_LOG: the demo server's log";
    const char* minutesText = std::getenv("PALVOR_TOUR_MINUTES");
    const DWORD tourMs = static_cast<DWORD>(std::max(1, minutesText ? std::atoi(minutesText) : 1)) * 60000;

    ASSERT_TRUE(palvor.Attach(kMainWindowClass, 120000)) << "the run command's Palvor did not show";
    frame = palvor.WaitForWindow(kMainWindowClass);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(WaitUntilFound([&] { return FindLoginDialog(frame); }, 60000)) << "no login form";
    std::wstring loginBoxes;
    ASSERT_TRUE(palvor.LogIn(frame, L"Admin", L"admin", &loginBoxes)) << Ascii(loginBoxes);
    // Today's activities, shown over the pane after the login, go back to it.
    HWND today = WaitUntilFound([&] { return ShownFormList(); }, 5000);
    if (today) {
        ASSERT_TRUE(BackToPane(today)) << "no way back from today's activities";
    }
    ASSERT_TRUE(WaitFor([&] { return PaneShown(); })) << "no module pane after the login";
    (void)WindowDriver().SaveScreenshot(frame, L"run_tour_pane.bmp");

    ASSERT_NO_FATAL_FAILURE(Exchange());
    ASSERT_NO_FATAL_FAILURE(CashIncome());
    const std::wstring clients = demo + L"\\data\\client.dbf", products = demo + L"\\data\\product.dbf";
    const std::vector<unsigned char> clientsBefore = ReadFileBytes(clients), productsBefore = ReadFileBytes(products);
    ASSERT_FALSE(clientsBefore.empty());
    ASSERT_FALSE(productsBefore.empty());

    const DWORD start = GetTickCount();
    int rounds = 0;
    do {
        SCOPED_TRACE(testing::Message() << "round " << rounds + 1);
        ASSERT_NO_FATAL_FAILURE(Modules(rounds == 0));
        ASSERT_NO_FATAL_FAILURE(Clients(rounds == 0));
        ASSERT_NO_FATAL_FAILURE(Products(rounds == 0));
        ++rounds;
    } while (GetTickCount() - start < tourMs);

    std::wstring closing;
    EXPECT_EQ(0, palvor.CloseAnsweringYes(&closing)) << "the program did not end: " << Ascii(closing);
    EXPECT_TRUE(ReadFileBytes(clients) == clientsBefore) << "the client table was written";
    EXPECT_TRUE(ReadFileBytes(products) == productsBefore) << "the product table was written";
    EXPECT_EQ("", boxes) << "message boxes met on the way";
    std::printf("rounds: %d\n", rounds);
}

}  // namespace
