// The lists a new user opens first on the demo device (today's activities after the login, the
// clients, the products, the price lists, the cash desk with his first document) show every
// column's caption and every row's text whole: no column is cut to "Prod…", "18.12…" or "CDIM…"
// on the first run.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr int kTextMargin = 12;  // what a list leaves either side of a cell's text, and a header of its caption

std::string Ascii(const std::wstring& text) {
    std::string ascii;
    for (wchar_t c : text) ascii.push_back(c < 128 ? static_cast<char>(c) : '?');
    return ascii;
}

int TextWidth(const PalvorProcess& palvor, HWND list, const std::wstring& text) {
    wchar_t block[256] = {};
    text.copy(block, 255);
    return static_cast<int>(palvor.Ask(list, LVM_GETSTRINGWIDTHW, 0, block, sizeof block));
}

// The columns narrower than their caption or a row's text, one a line ("" when none).
std::string CutColumns(const PalvorProcess& palvor, HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::ostringstream cut, fitting;
    for (int c = 0; c < columns; ++c) {
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
        const std::wstring caption = palvor.ListColumnText(list, c);
        int needed = TextWidth(palvor, list, caption);
        for (int r = 0; r < rows; ++r) needed = std::max(needed, TextWidth(palvor, list, palvor.ListItemText(list, r, c)));
        needed += kTextMargin;
        if (width < needed) cut << "column " << c << " \"" << Ascii(caption) << "\": " << width << " of " << needed << "\n";
        fitting << (c ? "," : "") << std::max(width, needed);
    }
    if (!cut.str().empty()) cut << "widths that fit: " << fitting.str() << "\n";
    return cut.str();
}

// The shown list of a form inside the frame (not the module pane) that has rows.
HWND ShownFormList(HWND frame) {
    return WaitUntilFound([&] {
        return FindVisibleChild(frame, WC_LISTVIEWW,
                                [&](HWND w) { return GetParent(w) != frame && SendMessageW(w, LVM_GETITEMCOUNT, 0, 0) > 0; });
    });
}

// The demo device after its first exchange, the administrator logged in, today's activities shown.
class ColumnWidthsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(demo.Ready());
        frame = demo.StartLoggedIn();
        ASSERT_TRUE(frame) << demo.Boxes();
        today = ShownFormList(frame);
        ASSERT_TRUE(today) << "today's activities did not show";
    }
    // Back from today's activities to the module pane.
    void LeaveToday() {
        PostMessageW(GetParent(today), WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(today); }));
    }

    DemoSession demo;
    PalvorProcess& palvor = demo.Program();
    HWND frame = nullptr;
    HWND today = nullptr;
};

TEST_F(ColumnWidthsEndToEnd, TheFirstListsShowTheirCaptionsAndTextsWhole) {
    EXPECT_EQ("", CutColumns(palvor, today)) << "today's activities";
    (void)WindowDriver().SaveScreenshot(frame, L"activities_today.bmp");
    ASSERT_NO_FATAL_FAILURE(LeaveToday());

    const struct {
        const wchar_t* module;
        const wchar_t* shot;
    } modules[] = {{L"Zákazníci", L"columns_clients.bmp"}, {L"Produkty", L"columns_products.bmp"}, {L"Ceníky", L"columns_price_lists.bmp"}};
    for (const auto& module : modules) {
        SCOPED_TRACE(Ascii(module.module));
        ASSERT_TRUE(palvor.OpenModule(frame, module.module));
        HWND list = ShownFormList(frame);
        ASSERT_TRUE(list);
        EXPECT_EQ("", CutColumns(palvor, list));
        (void)WindowDriver().SaveScreenshot(frame, module.shot);
        PostMessageW(GetParent(list), WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(list); }));
    }
    EXPECT_EQ(0, palvor.CloseAnsweringYes());
}

// "Pokladna": the first income a new user books shows its number, amounts and texts whole.
TEST_F(ColumnWidthsEndToEnd, TheCashDeskShowsItsFirstDocumentWhole) {
    constexpr int kNewRow = 61;
    constexpr int kDesk = 2610, kAmount = 2602, kPurpose = 2614, kClientText = 2617, kComment = 2603;
    ASSERT_NO_FATAL_FAILURE(LeaveToday());
    ASSERT_TRUE(palvor.OpenModule(frame, L"Pokladna"));
    HWND desk = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, kDesk); });
    ASSERT_TRUE(desk) << "the cash desk did not open";
    PostMessageW(GetParent(desk), WM_COMMAND, kNewRow, 0);
    HWND amount = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, kAmount); });
    ASSERT_TRUE(amount) << "no new cash document";
    HWND document = GetParent(amount);
    const struct {
        int id;
        const wchar_t* text;
    } fields[] = {{kAmount, L"1250.50"}, {kPurpose, L"Úhrada faktury 2026/0042"},
                  {kClientText, L"Zelenina Brno 1"}, {kComment, L"Hotově při návštěvě"}};
    for (const auto& field : fields)
        SendMessageW(GetDlgItem(document, field.id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(field.text));
    PostMessageW(document, WM_COMMAND, IDOK, 0);
    const PalvorProcess::Box book = palvor.AnswerMessageBox(IDYES);  // close (book) the document?
    ASSERT_TRUE(book.shown) << "no question before booking";
    HWND list = ShownFormList(frame);
    ASSERT_TRUE(list) << "the booked document is not listed";
    EXPECT_EQ(1, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(0u, palvor.ListItemText(list, 0).find(L"CDIM")) << Ascii(palvor.ListItemText(list, 0));
    EXPECT_EQ("", CutColumns(palvor, list));
    (void)WindowDriver().SaveScreenshot(frame, L"columns_cash.bmp");
    EXPECT_EQ(0, palvor.CloseAnsweringYes());
}

// The first demo client's card: its receivables (with their totals line) and its shipments show
// their numbers, dates and amounts whole.
TEST_F(ColumnWidthsEndToEnd, TheClientsReceivablesAndShipmentsShowWhole) {
    constexpr UINT kMsgSelectPage = WM_USER + 202;       // a switch form's "show page n"
    constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's double click on (row, column)
    constexpr int kReceivableTotals = 1194;
    ASSERT_NO_FATAL_FAILURE(LeaveToday());
    ASSERT_TRUE(palvor.OpenModule(frame, L"Zákazníci"));
    HWND clients = ShownFormList(frame);
    ASSERT_TRUE(clients);
    PostMessageW(GetParent(clients), kMsgCellDoubleClick, 0, 1);
    HWND tabs = WaitUntilFound([&] { return FindVisibleChild(frame, WC_TABCONTROLW); });
    ASSERT_TRUE(tabs) << "the card did not open";
    const std::vector<std::wstring> captions = palvor.TabTexts(tabs);
    const struct {
        const wchar_t* page;
        const wchar_t* shot;
    } pages[] = {{L"Pohledávky", L"columns_card_receivables.bmp"}, {L"Zásilky", L"columns_card_shipments.bmp"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(Ascii(page.page));
        const auto at = std::find(captions.begin(), captions.end(), page.page);
        ASSERT_NE(captions.end(), at) << "no such page";
        SendMessageW(GetParent(tabs), kMsgSelectPage, static_cast<WPARAM>(at - captions.begin()), 0);
        HWND list = WaitUntilFound([&] {
            return FindVisibleChild(GetParent(tabs), WC_LISTVIEWW,
                                    [](HWND w) { return SendMessageW(w, LVM_GETITEMCOUNT, 0, 0) > 0; });
        });
        ASSERT_TRUE(list) << "no rows on the page";
        EXPECT_EQ("", CutColumns(palvor, list));
        // The receivables' totals line ("4990.50 / 2140.00") shows both sums whole.
        if (HWND totals = FindVisibleControl(GetParent(tabs), L"Static", kReceivableTotals)) {
            const std::wstring text = WindowDriver().Text(totals);
            RECT box = {};
            GetClientRect(totals, &box);
            EXPECT_NE(std::wstring::npos, text.find(L" / ")) << Ascii(text);
            EXPECT_LE(TextWidth(palvor, list, text), box.right) << "the totals line is cut: " << Ascii(text);
        }
        (void)WindowDriver().SaveScreenshot(frame, page.shot);
    }
    EXPECT_EQ(0, palvor.CloseAnsweringYes());
}

}  // namespace
