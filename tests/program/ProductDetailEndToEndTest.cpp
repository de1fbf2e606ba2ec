// A product tried as a new user would: the demo device after its first
// exchange, the administrator logs in, opens "Produkty", opens a product with
// a double click and looks at its pages: its data, its picture from the demo
// synchronised files, its stock and its prices; and in "Nastavení" the product
// groups and the VAT rates each get a new row. Pictures are kept
// (artifacts\product_detail_demo_*.bmp, settings_demo_*.bmp).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <set>
#include <string>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;       // a switch form's "show page n"
constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's double click on (row, column)

TEST(ProductDetailEndToEnd, ANewUserOpensAProductAndReadsItsPages) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    ASSERT_TRUE(palvor.OpenModule(frame, L"Produkty")) << "no Produkty in the module pane";
    HWND products = WaitUntilFound([&] { return VisibleListWithRows(frame, 24); });
    ASSERT_TRUE(products) << "the product list with the 24 demo products did not appear";

    // A double click on the first product opens its detail.
    PostMessageW(GetParent(products), kMsgCellDoubleClick, 0, 0);
    HWND id = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, 1105); });
    ASSERT_TRUE(id) << "the product detail did not open";
    WindowDriver driver;
    EXPECT_EQ(L"PROD000001", driver.Text(id));
    HWND name = FindVisibleControl(frame, nullptr, 1100);
    ASSERT_TRUE(name);
    EXPECT_EQ(L"Mléko polotučné 1", driver.Text(name));
    EXPECT_EQ(driver.Text(name), driver.Text(frame));  // the main window is titled with the product
    driver.SaveScreenshot(frame, L"product_detail_demo_detail.bmp");

    // The pages by their places: Obrázek 4, Sklad 6, Ceník 7.
    HWND detail = GetParent(FindVisibleControl(frame, nullptr, 1052));
    ASSERT_TRUE(detail);
    PostMessageW(detail, kMsgSelectPage, 4, 0);
    HWND picture = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, 1139); });
    ASSERT_TRUE(picture) << "no picture page";
    // The picture area as the main window shows it: more than white (the carton is drawn). The page
    // loads its picture after it shows: the window is pictured until the carton is there.
    std::set<uint32_t> colours;
    WaitFor([&] {
        const Screenshot shot = driver.SaveScreenshot(frame, L"product_detail_demo_picture.bmp");
        RECT window, area;
        GetWindowRect(frame, &window);
        GetWindowRect(picture, &area);
        colours.clear();
        for (int y = area.top - window.top + 4; y < area.bottom - window.top - 4 && y < shot.height; y += 2)
            for (int x = area.left - window.left + 4; x < area.right - window.left - 4 && x < shot.width; x += 2)
                colours.insert(shot.pixels[static_cast<size_t>(y * shot.width + x)] & 0xFFFFFF);
        return colours.count(0x1E5AC8) != 0;
    });
    EXPECT_GT(colours.size(), 2u) << "the demo picture was not drawn";
    EXPECT_TRUE(colours.count(0x1E5AC8)) << "no blue stripe of the demo carton";

    PostMessageW(detail, kMsgSelectPage, 6, 0);
    HWND stock = WaitUntilFound([&] { return VisibleListWithRows(frame, -1); });
    ASSERT_TRUE(stock) << "no stock rows";
    driver.SaveScreenshot(frame, L"product_detail_demo_stock.bmp");

    PostMessageW(detail, kMsgSelectPage, 7, 0);
    HWND prices = WaitUntilFound([&] {
        HWND list = VisibleListWithRows(frame, -1);
        return list != stock ? list : nullptr;
    });
    ASSERT_TRUE(prices) << "no price-list rows";
    driver.SaveScreenshot(frame, L"product_detail_demo_prices.bmp");
}

// The visible list view of the process's windows below the frame that has an item with this text.
HWND ListWithItem(const PalvorProcess& palvor, HWND frame, const wchar_t* text, int* item) {
    int found = -1;
    HWND list = FindVisibleChild(frame, L"SysListView32",
                                 [&](HWND child) { return (found = palvor.FindListItem(child, text)) >= 0; });
    if (item) *item = found;
    return list;
}

// "Nastavení": the product groups and the VAT rates open from the settings pane, and a new row is added to each.
TEST(ProductDetailEndToEnd, TheSettingsPaneEditsProductGroupsAndVatRates) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    std::wstring boxes;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Nastavení")) << "no Nastavení in the module pane";

    for (const wchar_t* page : {L"Skupiny produktů", L"DPH"}) {
        int item = -1;
        HWND pane = WaitUntilFound([&] { return ListWithItem(palvor, frame, page, &item); });
        ASSERT_TRUE(pane) << "a settings page is missing";
        PostMessageW(GetParent(pane), kMsgSelectPage, static_cast<WPARAM>(item), 0);
        // The demo has four groups of each level and four rates.
        HWND rows = WaitUntilFound([&] { return VisibleListWithRows(frame, 4); });
        ASSERT_TRUE(rows) << "the list of four rows did not open";
        PostMessageW(GetParent(rows), WM_COMMAND, 61, 0);  // new row
        HWND grown = WaitUntilFound([&] { return SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0) == 5 ? rows : nullptr; });
        EXPECT_TRUE(grown) << "no new row";
        WindowDriver().SaveScreenshot(frame, std::wstring(L"settings_demo_") + (page[0] == L'D' ? L"vat" : L"groups") + L".bmp");
        // Back to the pane, the new row kept.
        PostMessageW(GetParent(rows), WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] {
            const PalvorProcess::Box box = palvor.AnswerMessageBox(IDYES, 0);
            if (box.shown) boxes += box.caption + L": " + box.text + L"\n";
            return !IsWindowVisible(rows);
        })) << "the list stayed open";
    }
    EXPECT_TRUE(boxes.empty()) << std::string(boxes.begin(), boxes.end());
}

}  // namespace
