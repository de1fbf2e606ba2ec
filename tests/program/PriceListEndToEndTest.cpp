// The price lists as a new user meets them in the real Palvor.exe: the demo
// device after its first exchange, the administrator logs in and opens
// "Ceníky" from the module pane; the lists page shows the basic price list
// and the wholesale list derived from it, the actions page the action. The
// derived list's "Aktualizovat ceny" recomputes its prices from the basic
// list, and closing its detail with OK writes them into the table file.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>

#include "database/RecordsetMaster.h"
#include "foundation/Context.h"
#include "tables/PriceListTables.h"
#include "tables/TableCatalogue.h"
#include "tests/support/DemoSession.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"
constexpr int kCmdOpenDetail = 90;
constexpr int kUpdateButton = 4500;

// PriceUnit of the rows of a list by IDProduct, read from the data folder's table file.
std::map<std::wstring, double> RowsOf(const std::wstring& dataDir, const wchar_t* list) {
    std::map<std::wstring, double> prices;
    if (!OpenAllTables(dataDir.c_str())) return prices;
    CRecordsetMaster rows(&g_dbfPriceListDetail);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        if (rows.GetField(CDbfPriceListDetail::kIdPriceList).GetText().Equals(list))
            prices[rows.GetField(CDbfPriceListDetail::kIdProduct).GetText().Text()] =
                rows.GetField(CDbfPriceListDetail::kPriceUnit).GetDouble();
    (void)CloseAllTables();
    return prices;
}

TEST(PriceListEndToEnd, TheDerivedListIsRecomputedFromTheBasicList) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    const std::wstring dataDir = demo.DataFolder();
    const auto basic = RowsOf(dataDir, L"PRLI000001");
    const auto before = RowsOf(dataDir, L"PRLI000002");
    ASSERT_EQ(24u, basic.size());
    ASSERT_EQ(12u, before.size());

    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    ASSERT_TRUE(palvor.OpenModule(frame, L"Ceníky")) << "no Ceníky in the module pane";

    // "Ceníky": the basic list and the derived one; "Akce": the action.
    HWND lists = WaitUntilFound([&] { return FindVisibleControl(frame, L"SysListView32", -1, 2); });
    ASSERT_TRUE(lists) << "the price lists page with the two demo lists did not appear";
    HWND tabs = FindVisibleControl(frame, L"SysTabControl32", -1);
    ASSERT_TRUE(tabs);
    HWND priceFrame = GetParent(tabs);
    PostMessageW(priceFrame, kMsgSelectPage, 2, 0);
    HWND actions = WaitUntilFound([&] {
        HWND list = FindVisibleControl(frame, L"SysListView32", -1, 1);
        return list && list != lists ? list : nullptr;
    });
    EXPECT_TRUE(actions) << "the actions page with the demo action did not appear";
    PostMessageW(priceFrame, kMsgSelectPage, 0, 0);
    ASSERT_TRUE(WaitUntilFound([&] { return IsWindowVisible(lists) ? lists : nullptr; }));

    // The derived list opens in its detail; its header page recomputes the prices.
    int derived = palvor.FindListItem(lists, L"PRLI000002");
    if (derived < 0) derived = 1;  // the lists stand in their file order
    ASSERT_TRUE(palvor.SelectListItem(lists, derived));
    PostMessageW(GetParent(lists), WM_COMMAND, kCmdOpenDetail, 0);
    HWND update = WaitUntilFound([&] { return FindVisibleControl(frame, L"Button", kUpdateButton); });
    ASSERT_TRUE(update) << "the detail of the derived list did not show its update button";
    wchar_t shownId[32] = {};
    SendMessageW(GetDlgItem(GetParent(update), 1550), WM_GETTEXT, 32, reinterpret_cast<LPARAM>(shownId));
    ASSERT_STREQ(L"PRLI000002", shownId);
    const LRESULT base = SendMessageW(GetDlgItem(GetParent(update), 1003), CB_GETCURSEL, 0, 0);
    const LRESULT bases = SendMessageW(GetDlgItem(GetParent(update), 1003), CB_GETCOUNT, 0, 0);
    EXPECT_EQ(1, base) << bases;
    // The click is handled in full before the send returns: a box it asked would hold the send until it timed out.
    DWORD_PTR ignored = 0;
    const bool handled = SendMessageTimeoutW(GetParent(update), WM_COMMAND, MAKEWPARAM(kUpdateButton, BN_CLICKED),
                                             reinterpret_cast<LPARAM>(update), SMTO_NORMAL, 30000, &ignored) != 0;
    const PalvorProcess::Box unexpected = palvor.AnswerMessageBox(IDNO, 0);
    EXPECT_TRUE(handled) << "the update was not handled";
    EXPECT_FALSE(unexpected.shown) << "a box asked: " << unexpected.text.size() << " characters";
    // OK keeps the new prices.
    HWND detailTabs = FindVisibleControl(frame, L"SysTabControl32", -1);
    ASSERT_TRUE(detailTabs);
    PostMessageW(GetParent(detailTabs), WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntilFound([&] { return IsWindowVisible(update) ? nullptr : frame; }));

    // Each close goes one form back, the last one ends the program.
    for (int i = 0; i < 10 && palvor.WaitForExit(1500) == -1; ++i) {
        const PalvorProcess::Box box = palvor.AnswerMessageBox(IDNO, 100);
        EXPECT_FALSE(box.shown) << "a box asked on the way out";
        palvor.CloseMainWindow();
    }
    ASSERT_EQ(0, palvor.WaitForExit(5000));

    // 10 % off the basic price, less 5; the row kept by hand keeps its price.
    const auto after = RowsOf(dataDir, L"PRLI000002");
    ASSERT_EQ(before.size(), after.size());
    int recomputed = 0;
    for (const auto& [product, price] : after) {
        ASSERT_TRUE(basic.count(product)) << std::string(product.begin(), product.end());
        if (price == before.at(product)) continue;
        EXPECT_NEAR(0.9 * basic.at(product) - 5, price, 0.00005);
        ++recomputed;
    }
    EXPECT_EQ(11, recomputed);
}

}  // namespace
