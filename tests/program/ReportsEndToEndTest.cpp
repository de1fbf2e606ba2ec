// The reports as a new user meets them in the real Palvor.exe: the demo
// device after its first exchange, "Reporty" in the module pane lists the
// reports and overviews, each with a picture; "Přehled obratů" opens on the
// first group level with a column per product group the server sent and the
// row "Celkem"; "Uzávěrka" opens with "Doklady" ticked and its totals row.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"
constexpr int kPaneList = 1053;
constexpr int kTurnoverList = 1803;
constexpr int kTurnoverLevel = 1804;
constexpr int kDocumentsList = 1811;
constexpr int kDocumentsOrders = 1816;

// Opens the entry of the report pane; false when the pane has no such entry.
bool OpenEntry(const PalvorProcess& palvor, HWND pane, const wchar_t* caption) {
    const int item = palvor.FindListItem(pane, caption);
    if (item < 0) return false;
    PostMessageW(GetParent(pane), kMsgSelectPage, static_cast<WPARAM>(item), 0);
    return true;
}

TEST(ReportsEndToEnd, ThePaneTheTurnoverByProductGroupsAndTheDailyClosing) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    WindowDriver driver;
    ASSERT_TRUE(palvor.OpenModule(frame, L"Reporty")) << "no Reporty in the module pane";

    const auto findPane = [&] {
        return WaitUntilFound([&] {
            HWND list = FindVisibleControl(frame, L"SysListView32", kPaneList);
            return list && palvor.FindListItem(list, L"Přehled obratů") >= 0 ? list : nullptr;
        });
    };
    HWND pane = findPane();
    ASSERT_TRUE(pane) << "the report pane did not show its entries";
    for (const wchar_t* entry : {L"Doklady", L"Transferové doklady", L"Pohledávky", L"Reklamace", L"Aktivity",
                                 L"Aktivity dnes", L"Uzávěrka", L"Report transferů", L"Zásilky"})
        EXPECT_GE(palvor.FindListItem(pane, entry), 0) << "missing entry";
    EXPECT_TRUE(palvor.ItemsWithoutPicture(pane).empty()) << "an entry has no picture";
    driver.SaveScreenshot(frame, L"report_pane_e2e.bmp");

    ASSERT_TRUE(OpenEntry(palvor, pane, L"Přehled obratů"));
    HWND turnover = WaitUntilFound([&] { return FindVisibleControl(frame, L"SysListView32", kTurnoverList); });
    ASSERT_TRUE(turnover) << "the turnover did not open";
    HWND level = FindVisibleControl(frame, L"ComboBox", kTurnoverLevel);
    ASSERT_TRUE(level);
    wchar_t text[64] = {};
    SendMessageW(level, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(L"Skupina1", text);
    // ID, Klient, #, Nezařazeno and the server's groups of the first level; "Celkem" at the end.
    HWND header = reinterpret_cast<HWND>(SendMessageW(turnover, LVM_GETHEADER, 0, 0));
    EXPECT_GT(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 4) << "no product group columns";
    EXPECT_TRUE(WaitFor([&] { return palvor.FindListItem(turnover, L"Celkem") >= 0; }, 5000));
    driver.SaveScreenshot(frame, L"report_turnover_e2e.bmp");

    ASSERT_TRUE(palvor.OpenModule(frame, L"Reporty"));
    pane = findPane();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(OpenEntry(palvor, pane, L"Uzávěrka"));
    HWND documents = WaitUntilFound([&] { return FindVisibleControl(frame, L"SysListView32", kDocumentsList); });
    ASSERT_TRUE(documents) << "the daily closing did not open";
    HWND orders = FindVisibleControl(frame, L"Button", kDocumentsOrders);
    ASSERT_TRUE(orders);
    EXPECT_EQ(BST_CHECKED, SendMessageW(orders, BM_GETCHECK, 0, 0));
    EXPECT_TRUE(WaitFor([&] { return palvor.FindListItem(documents, L"Celkem") >= 0; }, 5000));
    driver.SaveScreenshot(frame, L"report_documents_e2e.bmp");
}

}  // namespace
