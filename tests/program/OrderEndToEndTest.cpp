// The order documents as a new user meets them in the real Palvor.exe: the
// demo device after its first exchange, "Doklady" in the module pane lists
// the documents; "new" asks for the client, and the chosen client's new
// document opens in the order form on its header, numbered, editable, with
// its type and the client's price list filled in.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr int kListView = 1000;
constexpr int kOrderNumber = 1604;
constexpr int kOrderReference = 1607;
constexpr int kOrderType = 1656;
constexpr int kPriceList = 1606;
constexpr int kCmdNew = 61;

std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST(OrderEndToEnd, ANewDocumentForAChosenClientOpensOnItsHeader) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    WindowDriver driver;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Doklady")) << "no Doklady in the module pane";
    HWND list = WaitUntilFound([&] {
        HWND view = FindVisibleControl(frame, L"SysListView32", -1);
        return view && palvor.ListColumnText(view, 1) == L"Doklad" ? view : nullptr;
    });
    ASSERT_TRUE(list) << "the order list did not open";
    driver.SaveScreenshot(frame, L"order_list_e2e.bmp");

    PostMessageW(GetParent(list), WM_COMMAND, kCmdNew, 0);
    HWND chooser = WaitUntilFound([] { return FindWindowW(nullptr, L"Výběr zákazníka"); });
    ASSERT_TRUE(chooser) << "new did not ask for the client";
    HWND clients = WaitUntilFound([&] { return FindVisibleControl(chooser, L"SysListView32", -1); });
    ASSERT_TRUE(clients);
    ASSERT_TRUE(palvor.SelectListItem(clients, 0));
    driver.SaveScreenshot(chooser, L"order_chooser_e2e.bmp");
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);

    HWND number = WaitUntilFound([&] { return FindVisibleControl(frame, L"Edit", kOrderNumber); });
    ASSERT_TRUE(number) << "the new document did not open on its header";
    EXPECT_TRUE(WaitFor([&] { return !Text(number).empty(); })) << "the document has no number";
    HWND reference = FindVisibleControl(frame, L"Edit", kOrderReference);
    ASSERT_TRUE(reference);
    EXPECT_TRUE(IsWindowEnabled(reference)) << "a new document is editable";
    // The demo's first client has its price list and discount, and new documents get the default type.
    HWND type = FindVisibleControl(frame, L"ComboBox", kOrderType);
    HWND priceList = FindVisibleControl(frame, L"ComboBox", kPriceList);
    ASSERT_TRUE(type && priceList);
    EXPECT_NE(L"<žádný>", Text(type));
    EXPECT_EQ(L"Základní ceník", Text(priceList));
    EXPECT_TRUE(WaitFor([&] { return driver.SaveScreenshot(frame, L"order_header_e2e.bmp").DarkPixelsIn(number) > 5; },
                        3000))
        << "the header is not seen";
}

}  // namespace
