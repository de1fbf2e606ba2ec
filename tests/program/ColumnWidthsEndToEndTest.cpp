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

TEST(ColumnWidthsEndToEnd, TheFirstListsShowTheirCaptionsAndTextsWhole) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();

    HWND today = ShownFormList(frame);
    ASSERT_TRUE(today) << "today's activities did not show";
    EXPECT_EQ("", CutColumns(palvor, today)) << "today's activities";
    (void)WindowDriver().SaveScreenshot(frame, L"activities_today.bmp");
    PostMessageW(GetParent(today), WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(today); }));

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
TEST(ColumnWidthsEndToEnd, TheCashDeskShowsItsFirstDocumentWhole) {
    constexpr int kNewRow = 61;
    constexpr int kDesk = 2610, kAmount = 2602, kPurpose = 2614, kClientText = 2617, kComment = 2603;
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    HWND today = ShownFormList(frame);
    ASSERT_TRUE(today) << "today's activities did not show";
    PostMessageW(GetParent(today), WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(today); }));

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

}  // namespace
