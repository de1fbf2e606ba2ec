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
#include "tests/program/PalvorProcess.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"
constexpr int kCmdOpenDetail = 90;
constexpr int kUpdateButton = 4500;

HWND LoginDialog(HWND frame) {
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, 1002)) return child;
    return nullptr;
}

template <typename Find>
HWND WaitFor(Find find) {
    HWND found = nullptr;
    for (int i = 0; i < 200 && !found; ++i) {
        found = find();
        if (!found) Sleep(50);
    }
    return found;
}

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
    ScratchDir dir;
    ASSERT_TRUE(WriteDemoDevice(dir.Path(), WindowsPathOf(PALVOR_DEMO_DATA_EXE)));
    const std::wstring dataDir = dir.Path() + L"\\data\\";
    const auto basic = RowsOf(dataDir, L"PRLI000001");
    const auto before = RowsOf(dataDir, L"PRLI000002");
    ASSERT_EQ(24u, basic.size());
    ASSERT_EQ(12u, before.size());

    const DeviceSetUp setUp;
    ASSERT_TRUE(setUp.Written());

    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(dir.File(L"PalvorCfg.txt"), dir.Path()));
    HWND frame = palvor.WaitForWindow(kMainWindowClass);
    ASSERT_TRUE(frame);
    HWND login = LoginDialog(frame);
    ASSERT_TRUE(login);
    SendMessageW(GetDlgItem(login, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Admin"));
    SendMessageW(GetDlgItem(login, 1000), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"admin"));
    PostMessageW(login, WM_COMMAND, IDOK, 0);
    // The login opens every table and refreshes every form: on a busy machine that takes a while.
    std::wstring boxes;
    for (int i = 0; i < 160 && IsWindowVisible(login); ++i) {
        const PalvorProcess::Box box = palvor.AnswerMessageBox(IDOK, 250);
        if (box.shown) boxes += box.caption + L": " + box.text + L"\n";
    }
    ASSERT_FALSE(IsWindowVisible(login)) << boxes.size() << " characters of boxes";

    int item = -1;
    HWND pane = nullptr;
    for (int i = 0; i < 100 && item < 0; ++i, Sleep(50)) {
        pane = FindWindowExW(frame, nullptr, L"SysListView32", nullptr);
        if (pane) item = palvor.FindListItem(pane, L"Ceníky");
    }
    ASSERT_GE(item, 0) << "no Ceníky in the module pane";
    PostMessageW(frame, kMsgSelectPage, item, 0);

    // "Ceníky": the basic list and the derived one; "Akce": the action.
    HWND lists = WaitFor([&] { return FindVisibleControl(frame, L"SysListView32", -1, 2); });
    ASSERT_TRUE(lists) << "the price lists page with the two demo lists did not appear";
    HWND tabs = FindVisibleControl(frame, L"SysTabControl32", -1);
    ASSERT_TRUE(tabs);
    HWND priceFrame = GetParent(tabs);
    PostMessageW(priceFrame, kMsgSelectPage, 2, 0);
    HWND actions = WaitFor([&] {
        HWND list = FindVisibleControl(frame, L"SysListView32", -1, 1);
        return list && list != lists ? list : nullptr;
    });
    EXPECT_TRUE(actions) << "the actions page with the demo action did not appear";
    PostMessageW(priceFrame, kMsgSelectPage, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(lists) ? lists : nullptr; }));

    // The derived list opens in its detail; its header page recomputes the prices.
    int derived = palvor.FindListItem(lists, L"PRLI000002");
    if (derived < 0) derived = 1;  // the lists stand in their file order
    ASSERT_TRUE(palvor.SelectListItem(lists, derived));
    PostMessageW(GetParent(lists), WM_COMMAND, kCmdOpenDetail, 0);
    HWND update = WaitFor([&] { return FindVisibleControl(frame, L"Button", kUpdateButton); });
    ASSERT_TRUE(update) << "the detail of the derived list did not show its update button";
    wchar_t shownId[32] = {};
    SendMessageW(GetDlgItem(GetParent(update), 1550), WM_GETTEXT, 32, reinterpret_cast<LPARAM>(shownId));
    ASSERT_STREQ(L"PRLI000002", shownId);
    const LRESULT base = SendMessageW(GetDlgItem(GetParent(update), 1003), CB_GETCURSEL, 0, 0);
    const LRESULT bases = SendMessageW(GetDlgItem(GetParent(update), 1003), CB_GETCOUNT, 0, 0);
    EXPECT_EQ(1, base) << bases;
    PostMessageW(GetParent(update), WM_COMMAND, MAKEWPARAM(kUpdateButton, BN_CLICKED), reinterpret_cast<LPARAM>(update));
    Sleep(500);
    const PalvorProcess::Box unexpected = palvor.AnswerMessageBox(IDNO, 500);
    EXPECT_FALSE(unexpected.shown) << "a box asked: " << unexpected.text.size() << " characters";
    // OK keeps the new prices.
    HWND detailTabs = FindVisibleControl(frame, L"SysTabControl32", -1);
    ASSERT_TRUE(detailTabs);
    PostMessageW(GetParent(detailTabs), WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(update) ? nullptr : frame; }));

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
