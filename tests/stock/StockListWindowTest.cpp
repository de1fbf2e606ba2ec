// The stock list, the stock property form and the stock grid in their
// windows: a new stock numbered from the template with its property form, the
// kind and the owner client chosen through the chooser, the grid's prices,
// scanned codes and read-only mode, and the grid as the client card's page
// "Sklad" of a client that owns a consignment stock.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/FormSoundSettings.h"
#include "clients/FormClientDetail.h"
#include "clients/FormClientSelect.h"
#include "database/LookupTable.h"
#include "database/IdGenerator.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "products/FormProductDetail.h"
#include "products/ModPriceList.h"
#include "resources/ListFormIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStock.h"
#include "stock/FormStockDetail.h"
#include "stock/FormStockProperty.h"
#include "stock/ModStock.h"
#include "stock/StockClientPages.h"
#include "tables/ListLookups.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// The addresses passed to the sound call, in order. The scan test compares them with the addresses
// of the built-in sounds. It is a global because RecordSound is a plain function with no object to
// write to, so a test has to clear it before use.
std::vector<const void*> g_sounds;
// Stands in for the system's sound call. It keeps the pointer without reading it, since a sound
// played from memory is no text, and reports success to the caller.
BOOL RecordSound(const wchar_t* sound, HMODULE, DWORD) {
    g_sounds.push_back(sound);
    return TRUE;
}
// Takes spaces off the end only, so that "12.50 " compares equal to "12.50". Spaces in front stay,
// and an empty text comes back empty.
std::wstring Trimmed(std::wstring text) {
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}
// Gives the address of a WAV resource in this module. A resource of a loaded module stays at the
// same address, so the pointer recorded during a scan can be compared with the one found here. The
// result is null when there is no such resource.
const void* BuiltInSound(const wchar_t* name) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, name, L"WAV");
    return found ? LockResource(LoadResource(module, found)) : nullptr;
}

// The fixture sets up two stocks, two clients, three products and a price list, then opens the
// stock forms in a main window. The tests go from the list to the property form or the grid by
// messages, and read the result from the controls or, through StockField, from the table. The
// forms, the valuation price list and the sound call are global, so they are reset around each
// test.
class StockListWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfStock, {{"IDStock", L"A"}, {"Type", L"L"}, {"Label", L"Auto"}});
        data.Row(g_dbfStock, {{"IDStock", L"B"}, {"Type", L"S"}, {"Label", L"Centrála"}});
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Alfa"}, {"Street", L"Dlouhá 1"}, {"ZIP", L"60200"},
                               {"City", L"Brno"}});
        data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Beta"}});
        // The three codes are what the scan test sends: P2 lies on stock A, P3 only on stock B.
        for (auto [p, code] : {std::pair{L"P1", L"8594001234567"}, {L"P2", L"8594001234574"}, {L"P3", L"8594001234581"}})
            data.Row(g_dbfProduct, {{"IDProduct", p}, {"Name", (std::wstring(L"Výrobek ") + p).c_str()}, {"Code", code}});
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"PL1"}, {"Name", L"Základní"}});
        // P1 alone has a price. P2 is left without one so that the grid has to show a product
        // missing from the list.
        data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"PL1"}, {"IDProduct", L"P1"}, {"PriceUnit", L"12.5"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"P1"}, {"StockPcs", L"10"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"P2"}, {"StockPcs", L"4"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"B"}, {"IDProduct", L"P3"}, {"StockPcs", L"7"}});
        // The rows are committed here, so a test needs a commit of its own only for the rows it
        // adds.
        data.Commit();
        RegisterListLookups();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        // The price list used for valuation is global. It is emptied here and again in TearDown,
        // so a list chosen in one test does not price the grid of another.
        StockValuationPriceList().Empty();
    }
    void TearDown() override {
        RegisterClientStockPages(nullptr);
        // The recorder is taken out here and not at the end of the scan test, so it also goes when
        // an ASSERT leaves that test early.
        SetPlaySoundCall(nullptr);
        // The forms go before the frame, because destroying the frame would take their child
        // windows with it.
        for (CFormWnd* form : std::vector<CFormWnd*>{&g_formClientDetail, &g_formStockProperty, &g_formStockDetail,
                                                     &g_formStock, &frame})
            if (form->m_hWnd) form->Destroy();
        DiscardPendingMessages();
        ClearFormHistory();
        // The frame is a member of the fixture, so the globals must let go of its address before
        // it dies.
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        ClearLookupRecordsets();
        StockValuationPriceList().Empty();
        ClientListCursor.SetCriteria(-1, nullptr, 0, true);
        ClientListCursor.FreeSortSlot(-1);
    }
    // The value carries a control's handle or a pointer to scanned text. The text has to live
    // until the call returns, which a local of the test does.
    static void Command(CFormWnd* form, WPARAM command, LPARAM value = 0) {
        SendMessageW(form->m_hWnd, WM_COMMAND, command, value);
        PumpPendingMessages();
    }
    static std::wstring StockField(const wchar_t* idStock, int column) {
        CRecordsetMaster rs(&g_dbfStock);
        return rs.Find(idStock, ColumnKey(CDbfStock::kIdStock)) ? rs.GetField(column).GetText().Text() : L"<none>";
    }
    HWND Property(int id) { return GetDlgItem(g_formStockProperty.m_hWnd, id); }
    // Ticks or unticks the owner box as a click would; a tick runs the chooser, which the script answers.
    void ClickOwner(const std::function<void(HWND chooser)>& answer) {
        // The click does not return while the chooser is up, so the chooser is found by its title
        // and answered in the second function. Unticking brings up no chooser, and the test sends
        // that click directly.
        DriveWhile([&] { SendMessageW(Property(IDC_STOCK_PROP_OWNED), BM_CLICK, 0, 0); },
                   [&] {
                       HWND chooser = driver.WaitForWindow(nullptr, L"Výběr zákazníka");
                       ASSERT_TRUE(chooser);
                       answer(chooser);
                   });
        PumpPendingMessages();
    }
    // Opens the grid of a stock from the list, as a click on its row does.
    void OpenGrid(const wchar_t* idStock) {
        ASSERT_EQ(1, frame.Navigate(&g_formStock, 0, nullptr));
        PumpPendingMessages();
        int row = -1;
        // The stock's id is read from the first list position, and the loop ends at the first
        // match. An id that is not listed leaves row at -1 and stops the helper at the ASSERT.
        for (int r = 0; r < g_formStock.GetRowCount() && row < 0; ++r)
            if (ListCellText(g_formStock.m_list.m_hWnd, r, 0) == idStock) row = r;
        ASSERT_GE(row, 0);
        g_formStock.OpenDetailForm(row);
        PumpPendingMessages();
        ASSERT_EQ(&g_formStockDetail, g_activeForm);
    }
    // Takes a list position, not a column constant. The prices are looked up with FindPosition
    // first; kColProduct is passed as it is, which holds as long as the product column stands at
    // the position of its number.
    std::vector<std::wstring> GridColumn(int position) {
        std::vector<std::wstring> texts;
        for (int r = 0; r < g_formStockDetail.GetRowCount(); ++r)
            texts.push_back(Trimmed(ListCellText(g_formStockDetail.m_list.m_hWnd, r, position)));
        return texts;
    }

    // The members die in reverse order: the frame before the application object, the table data
    // last.
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

TEST_F(StockListWindows, ANewStockIsNumberedFromTheTemplateAndItsKindIsStored) {
    ASSERT_EQ(1, frame.Navigate(&g_formStock, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ(2, g_formStock.GetRowCount());
    Command(&g_formStock, CFormRecordsetFilter::kCmdAdd);
    ASSERT_EQ(&g_formStockProperty, g_activeForm);
    // The Add command has already written the new stock when the property form opens, so its row
    // can be read by this id before OK is pressed.
    const std::wstring id = driver.Text(Property(IDC_STOCK_PROP_ID));
    EXPECT_TRUE(MatchIdTemplate(id.c_str(), L"ST#R2#J2", nullptr)) << id;
    EXPECT_EQ(L"*", StockField(id.c_str(), CDbfStock::kType));
    EXPECT_EQ(L"P", StockField(id.c_str(), CDbfStock::kState));
    // A result of 0 means that the stored text begins with this date. What follows it, such as a
    // time, is not compared.
    EXPECT_EQ(0u, StockField(id.c_str(), CDbfStock::kDate).find(L"17.12.2026"));
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_property.bmp").DistinctColours(), 3u);

    // The kinds as a person reads them; "Komisní sklad" is stored as its letter.
    HWND kinds = Property(IDC_STOCK_PROP_TYPE);
    ASSERT_EQ(5, SendMessageW(kinds, CB_GETCOUNT, 0, 0));
    // CB_SETCURSEL sends no change notification, so the form has to read the chosen kind from the
    // box when OK is pressed. Entry 2 replaces the "*" of the new stock with "G".
    SendMessageW(kinds, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(L"Komisní sklad", driver.Text(kinds));
    ASSERT_TRUE(driver.SetText(Property(IDC_STOCK_PROP_LABEL), L"U zákazníka"));
    Command(&g_formStockProperty, IDOK);
    EXPECT_EQ(L"G", StockField(id.c_str(), CDbfStock::kType));
    EXPECT_EQ(L"U zákazníka", StockField(id.c_str(), CDbfStock::kLabel));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockListWindows, TheOwnerIsChosenShownWithItsAddressAndCleared) {
    ASSERT_EQ(1, frame.Navigate(&g_formStock, 0, nullptr));
    ASSERT_EQ(1, g_formStockProperty.ShowRecord(L"A"));
    PumpPendingMessages();
    ASSERT_EQ(&g_formStockProperty, g_activeForm);
    EXPECT_FALSE(driver.IsChecked(Property(IDC_STOCK_PROP_OWNED)));

    // Ticked: the chooser's client fills the owner and its address.
    ClickOwner([&](HWND chooser) {
        HWND list = driver.FindChild(chooser, L"SysListView32");
        ASSERT_TRUE(list);
        // The list may still be filling when the chooser appears, so the test waits until both
        // clients are in it.
        ASSERT_TRUE(driver.WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2; }));
        int row = -1;
        // The client's id is looked for in the first six positions of each row, so the test does
        // not depend on where that column stands.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 6; ++c)
                if (ListCellText(list, r, c) == L"K1") row = r;
        ASSERT_GE(row, 0);
        // Posted, not sent, so the chooser handles it from its own message loop. The row says
        // which client is taken.
        PostMessageW(chooser, CFormRecordsetFilter::kMsgCellDoubleClick, static_cast<WPARAM>(row), 1);
    });
    EXPECT_TRUE(driver.IsChecked(Property(IDC_STOCK_PROP_OWNED)));
    EXPECT_EQ(L"K1", driver.Text(Property(IDC_STOCK_PROP_OWNER)));
    EXPECT_EQ(L"Alfa\r\nDlouhá 1\r\n60200 Brno", driver.Text(Property(IDC_STOCK_PROP_ADDRESS)));

    // An unknown client typed in and left: no address; a known one: its address.
    ASSERT_TRUE(driver.SetText(Property(IDC_STOCK_PROP_OWNER), L"K9"));
    // Setting the text does not move the focus, so the notification the control would send on
    // leaving is sent by hand, with its id and handle packed as Windows does it.
    Command(&g_formStockProperty, MAKEWPARAM(IDC_STOCK_PROP_OWNER, EN_KILLFOCUS),
            reinterpret_cast<LPARAM>(Property(IDC_STOCK_PROP_OWNER)));
    EXPECT_EQ(L"", driver.Text(Property(IDC_STOCK_PROP_ADDRESS)));
    ASSERT_TRUE(driver.SetText(Property(IDC_STOCK_PROP_OWNER), L"K2"));
    Command(&g_formStockProperty, MAKEWPARAM(IDC_STOCK_PROP_OWNER, EN_KILLFOCUS),
            reinterpret_cast<LPARAM>(Property(IDC_STOCK_PROP_OWNER)));
    // K2 has a name only. The street line stays empty, and the last line is just the space between
    // an empty ZIP and an empty city.
    EXPECT_EQ(L"Beta\r\n\r\n ", driver.Text(Property(IDC_STOCK_PROP_ADDRESS)));
    Command(&g_formStockProperty, IDOK);
    // The owner is kept in the stock's kIdDoc column. K9 was typed earlier but replaced before OK,
    // so K2 is what gets stored.
    EXPECT_EQ(L"K2", StockField(L"A", CDbfStock::kIdDoc));

    // Unticked: the owner goes, and so does the stored one.
    ASSERT_EQ(1, g_formStockProperty.ShowRecord(L"A"));
    PumpPendingMessages();
    EXPECT_TRUE(driver.IsChecked(Property(IDC_STOCK_PROP_OWNED)));
    SendMessageW(Property(IDC_STOCK_PROP_OWNED), BM_CLICK, 0, 0);
    PumpPendingMessages();
    // The fields are checked before OK and the table after it, since the stored owner changes with
    // OK.
    EXPECT_EQ(L"", driver.Text(Property(IDC_STOCK_PROP_OWNER)));
    EXPECT_EQ(L"", driver.Text(Property(IDC_STOCK_PROP_ADDRESS)));
    Command(&g_formStockProperty, IDOK);
    EXPECT_EQ(L"", StockField(L"A", CDbfStock::kIdDoc));

    // Ticked and the chooser cancelled: the box is unticked again.
    ASSERT_EQ(1, g_formStockProperty.ShowRecord(L"A"));
    PumpPendingMessages();
    // The stock has no owner at this point, so after the cancel there is nothing to go back to but
    // an unticked box and an empty field.
    ClickOwner([&](HWND chooser) { PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(driver.IsChecked(Property(IDC_STOCK_PROP_OWNED)));
    EXPECT_EQ(L"", driver.Text(Property(IDC_STOCK_PROP_OWNER)));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockListWindows, TheGridShowsTheStockWithNetPricesAndStaysReadOnly) {
    // The setting is written before the grid opens, so the grid starts with this price list.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_stock_detail", L"IDPricelist").SetString(L"PL1"));
    OpenGrid(L"A");
    EXPECT_EQ((std::vector<std::wstring>{L"P1", L"P2"}), GridColumn(CFormStockDetail::kColProduct));
    const int unit = g_formStockDetail.m_columns.FindPosition(CFormStockDetail::kColUnitPrice);
    const int total = g_formStockDetail.m_columns.FindPosition(CFormStockDetail::kColTotalPrice);
    ASSERT_GE(unit, 0);
    ASSERT_GE(total, 0);
    // P2 has no price in the list: the engine's answer for that, 0.
    EXPECT_EQ((std::vector<std::wstring>{L"12.50", L"0.00"}), GridColumn(unit));
    // P1 has 10 pieces at 12.5, which makes 125.00. The 4 pieces of P2 at 0 make 0.00.
    EXPECT_EQ((std::vector<std::wstring>{L"125.00", L"0.00"}), GridColumn(total));
    EXPECT_EQ(0u, g_formStockDetail.Mode() & 7);
    HWND bar = g_formStockDetail.CommandBar().m_hWnd;
    // Without this check a missing command bar would pass unnoticed, because a message to a null
    // window also answers 0, the same as a disabled button.
    ASSERT_TRUE(bar);
    for (int command : {CFormRecordsetFilter::kCmdAdd, CFormRecordsetFilter::kCmdDelete})
        EXPECT_FALSE(SendMessageW(bar, TB_ISBUTTONENABLED, static_cast<WPARAM>(command), 0)) << command;
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_grid.bmp").DistinctColours(), 3u);
    // The grid's editor over the list, and the stock's options menu: one item, no popup.
    EXPECT_TRUE(GetDlgItem(g_formStockDetail.m_hWnd, 1054));
    HMENU options = g_formStockDetail.OptionsMenu();
    ASSERT_TRUE(options);
    ASSERT_EQ(1, GetMenuItemCount(options));
    EXPECT_EQ(40015u, GetMenuItemID(options, 0));
    EXPECT_FALSE(GetSubMenu(options, 0));

    // Without a price list the cells show what the engine gives for the empty list.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_stock_detail", L"IDPricelist").SetString(L""));
    // The grid's window is destroyed so that the next OpenGrid builds it again with the changed
    // setting.
    g_formStockDetail.Destroy();
    // The expected price is asked from the price module and not written as a number, so the test
    // only demands that the grid shows the same.
    const double none = ModPriceList().GetProductNetPrice(L"P1", L"");
    OpenGrid(L"B");
    EXPECT_EQ((std::vector<std::wstring>{L"P3"}), GridColumn(CFormStockDetail::kColProduct));
    // The position in unit was found in the earlier grid, so this relies on the columns standing
    // in the same order after the grid is opened again.
    EXPECT_EQ(Trimmed(StockPriceText(none).Text()), GridColumn(unit)[0]);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockListWindows, AScannedProductIsSelectedAndOneNotOnTheStockChangesNothing) {
    // Sounds recorded earlier would shift the exact list compared at the end.
    g_sounds.clear();
    SetPlaySoundCall(RecordSound);
    OpenGrid(L"A");
    const std::wstring p2 = L"8594001234574";
    Command(&g_formStockDetail, CFormWnd::kCmdScannedText, reinterpret_cast<LPARAM>(p2.c_str()));
    // One selected row in all shows that the scan moves the selection and does not add to it. P2
    // is the second product of stock A, hence row 1.
    EXPECT_EQ(1, ListView_GetSelectedCount(g_formStockDetail.m_list.m_hWnd));
    EXPECT_EQ(1, ListView_GetNextItem(g_formStockDetail.m_list.m_hWnd, -1, LVNI_SELECTED));
    const std::wstring p3 = L"8594001234581";  // on the other stock only
    Command(&g_formStockDetail, CFormWnd::kCmdScannedText, reinterpret_cast<LPARAM>(p3.c_str()));
    // P3 is a known product but not on stock A. The selection stays on P2, and the two rows
    // checked next show that nothing was added.
    EXPECT_EQ(1, ListView_GetNextItem(g_formStockDetail.m_list.m_hWnd, -1, LVNI_SELECTED));
    EXPECT_EQ(2, g_formStockDetail.GetRowCount());
    const std::wstring unknown = L"0000000000000";
    Command(&g_formStockDetail, CFormWnd::kCmdScannedText, reinterpret_cast<LPARAM>(unknown.c_str()));
    const void* recognised = BuiltInSound(L"GETSCANCODE.WAV");
    const void* unrecognised = BuiltInSound(L"NOTGETSCANCODE.WAV");
    // Both sounds must be found, or a null address could match a null recorded by the call.
    ASSERT_TRUE(recognised && unrecognised);
    // The sound tells whether the code belongs to a product, not whether the product is on this
    // stock. P2 and P3 both give the recognised sound, and only the unknown code gives the other
    // one.
    EXPECT_EQ((std::vector<const void*>{recognised, recognised, unrecognised}), g_sounds);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockListWindows, AClientCardShowsItsConsignmentStockOnceItArrives) {
    RegisterStockClientPages();
    // No stock names K1 as its owner yet, so the first showing must come without the page.
    ASSERT_EQ(1, g_formClientDetail.ShowRecord(L"K1"));
    PumpPendingMessages();
    std::vector<std::wstring> tabs = TabTexts(g_formClientDetail.MainControl());
    EXPECT_EQ(tabs.end(), std::find(tabs.begin(), tabs.end(), L"Sklad"));

    // The stock arrives (as an exchange writes it): the next showing has the page, with its rows.
    data.Row(g_dbfStock, {{"IDStock", L"G1"}, {"IDDoc", L"K1"}, {"Type", L"G"}, {"Label", L"U Alfy"}});
    data.Row(g_dbfStockDetail, {{"IDStock", L"G1"}, {"IDProduct", L"P3"}, {"StockPcs", L"2"}});
    data.Commit();
    // The card is closed and shown again, because its pages are settled when it is shown.
    Command(&g_formClientDetail, IDCANCEL);
    ASSERT_EQ(1, g_formClientDetail.ShowRecord(L"K1"));
    PumpPendingMessages();
    tabs = TabTexts(g_formClientDetail.MainControl());
    ASSERT_NE(tabs.end(), std::find(tabs.begin(), tabs.end(), L"Sklad"));
    // The shared stock grid is already set to G1 at this point, before its tab has been chosen.
    EXPECT_EQ(L"G1", std::wstring(g_formStockDetail.IdStock.Text()));
    const int index = static_cast<int>(std::find(tabs.begin(), tabs.end(), L"Sklad") - tabs.begin());
    // Setting the tab focus notifies the card as a click would, which is what brings the grid up
    // as the active form.
    TabCtrl_SetCurFocus(g_formClientDetail.MainControl(), index);
    PumpPendingMessages();
    EXPECT_EQ(&g_formStockDetail, g_activeForm);
    EXPECT_EQ((std::vector<std::wstring>{L"P3"}), GridColumn(CFormStockDetail::kColProduct));
    PumpPendingMessages();
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_client_page.bmp").DistinctColours(), 3u);

    // Another client without a stock of its own: no page.
    SendMessageW(g_formClientDetail.m_hWnd, WM_COMMAND, CFormWnd::kCmdNextRecord, 0);
    PumpPendingMessages();
    tabs = TabTexts(g_formClientDetail.MainControl());
    EXPECT_EQ(tabs.end(), std::find(tabs.begin(), tabs.end(), L"Sklad"));
}

}  // namespace
