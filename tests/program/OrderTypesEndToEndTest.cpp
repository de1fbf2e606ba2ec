// The order types as a new user meets them in the real Palvor.exe: the demo
// device after its first exchange, "Nastavení" -> "Typy dokladů" lists the
// demo's cash sale ("IO") and invoice ("NO"); a new type made a cash receipt
// taking goods out of the stock shows "IO" in the list once the editor closes.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"
constexpr int kPaneList = 1053;
constexpr int kListView = 1053;  // the list forms' list (the pane's list has the same number)
constexpr int kCmdAdd = 61;
constexpr int kName = 1074;
constexpr int kCashKind = 1171;
constexpr int kStockKind = 1169;

// Chooses the combo's item by its index, as a click on it does.
void Choose(HWND combo, int index) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

TEST(OrderTypesEndToEnd, TheDemoTypesShowAndANewCashReceiptStockOutTypeShowsItsOptions) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    WindowDriver driver;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Nastavení")) << "no Nastavení in the module pane";
    HWND pane = WaitUntilFound([&] {
        HWND list = FindVisibleControl(frame, L"SysListView32", kPaneList);
        return list && palvor.FindListItem(list, L"Typy dokladů") >= 0 ? list : nullptr;
    });
    ASSERT_TRUE(pane) << "the settings pane has no Typy dokladů";
    for (const wchar_t* entry : {L"Způsoby dodání", L"Typy platby"})
        EXPECT_GE(palvor.FindListItem(pane, entry), 0) << "missing entry";

    PostMessageW(GetParent(pane), kMsgSelectPage, static_cast<WPARAM>(palvor.FindListItem(pane, L"Typy dokladů")), 0);
    HWND types = WaitUntilFound([&] {
        HWND list = FindVisibleControl(frame, L"SysListView32", kListView);
        return list && palvor.FindListItem(list, L"PRODEJ") >= 0 ? list : nullptr;
    });
    ASSERT_TRUE(types) << "the order types did not show";
    EXPECT_EQ(L"IO", palvor.ListItemText(types, palvor.FindListItem(types, L"PRODEJ"), 4));
    EXPECT_EQ(L"NO", palvor.ListItemText(types, palvor.FindListItem(types, L"FAKTURA"), 4));
    driver.SaveScreenshot(frame, L"order_types_e2e.bmp");

    PostMessageW(GetParent(types), WM_COMMAND, kCmdAdd, 0);
    HWND name = WaitUntilFound([&] { return FindVisibleControl(frame, L"Edit", kName); });
    ASSERT_TRUE(name) << "the new type's editor did not open";
    ASSERT_TRUE(driver.Type(name, L"HOTOVOST"));
    HWND cash = FindVisibleControl(frame, L"ComboBox", kCashKind);
    HWND stock = FindVisibleControl(frame, L"ComboBox", kStockKind);
    ASSERT_TRUE(cash && stock);
    Choose(cash, 1);   // Příjem
    Choose(stock, 4);  // Vyskladnění
    driver.SaveScreenshot(frame, L"order_type_detail_e2e.bmp");
    PostMessageW(GetParent(name), WM_COMMAND, IDOK, 0);
    HWND list = WaitUntilFound([&] {
        HWND found = FindVisibleControl(frame, L"SysListView32", kListView);
        return found && palvor.FindListItem(found, L"HOTOVOST") >= 0 ? found : nullptr;
    });
    ASSERT_TRUE(list) << "the new type is not in the list";
    EXPECT_EQ(L"IO", palvor.ListItemText(list, palvor.FindListItem(list, L"HOTOVOST"), 4));
    driver.SaveScreenshot(frame, L"order_types_new_e2e.bmp");
}

}  // namespace
