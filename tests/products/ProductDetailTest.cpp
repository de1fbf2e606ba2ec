// The product detail in its window: its pages and the "Sada" page that comes
// and goes with the flags, the check and padding when it is saved, the title,
// the unit and groups, the bar codes with scanned codes, the stock and
// price-list rows, the picture from the synchronised files fitted into its
// area (pixel probes), and the VAT list's order after it closes.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/FormUserField.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "products/FormProductDetail.h"
#include "products/FormProductList.h"
#include "products/FormProductSet.h"
#include "products/FormVATList.h"
#include "products/ProductIdSettings.h"
#include "resources/ListFormIds.h"
#include "resources/ProductFormIds.h"
#include "tables/DbfGroup.h"
#include "tables/ListLookups.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tests/support/LookupRegistrationsGuard.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// The ASSERT needs a void function and, when it fails, leaves just this helper: the calling test
// runs on with the failure recorded.
void WriteBitmap(const std::wstring& path, int width, int height, COLORREF colour) {
    ASSERT_TRUE(WriteSolidBitmap(path, width, height, colour));
}

// The tests share program-wide objects: the detail, the product recordset, the main frame pointer
// and the ID options. SetUp fills the tables and opens the frame, and TearDown has to put the
// shared state back, or one test would leak into the next.
class ProductDetail : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        // VAT 2 is written before VAT 1 on purpose of order: the last test expects the IDs
        // ascending, which the order of entry would not give.
        data.Row(g_dbfVAT, {{"IDVAT", L"2"}, {"PercentVAT", L"15"}});
        data.Row(g_dbfVAT, {{"IDVAT", L"1"}, {"PercentVAT", L"21"}});
        data.Row(g_dbfGroup1, {{"IDGroup", L"G1"}, {"Name", L"Nápoje"}});
        // P1 is the product with data on nearly every page: batches flag, group, own code, a
        // further bar code, stock and price. P2 has few fields, so tests can fill them and see
        // what arrives.
        data.Row(g_dbfProduct, {{"IDProduct", L"P1"}, {"Name", L"Mléko"}, {"Flags", L"B"}, {"Group1", L"G1"},
                                {"Packaging", L"krabice"}, {"EUPrice", L"19.90"}, {"Code", L"8590001"},
                                {"WeightPerUnit", L"0.75"}, {"PcsPerOrder", L"6"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"P2"}, {"Name", L"Sýr"}, {"Packaging", L"kus"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"SET"}, {"Name", L"Snídaně"}, {"Flags", L"T"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"MAC"}, {"Name", L"Karta"}, {"Flags", L"M"}});
        data.Row(g_dbfProductSet, {{"IDSet", L"SET"}, {"IDProduct", L"P1"}, {"Pcs", L"2"}});
        data.Row(g_dbfProductSet, {{"IDSet", L"SET"}, {"IDProduct", L"P2"}, {"Pcs", L"1"}});
        data.Row(g_dbfBarCode, {{"IDProduct", L"P1"}, {"Code", L"111"}, {"Pcs", L"6"}});
        data.Row(g_dbfBarCode, {{"IDProduct", L"P2"}, {"Code", L"222"}, {"Pcs", L"1"}});
        data.Row(g_dbfStock, {{"IDStock", L"S1"}, {"Label", L"Sklad Brno"}});
        // 4 pieces here and the unit price 12.5 below give the 50.00 the stock test expects.
        data.Row(g_dbfStockDetail, {{"IDStock", L"S1"}, {"IDProduct", L"P1"}, {"StockPcs", L"4"}});
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"PL1"}, {"Name", L"Základní"}});
        data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"PL1"}, {"IDProduct", L"P1"}, {"PriceUnit", L"12.5"}});
        // A second product in the same price list, so the price page shows one row only if it
        // filters by product.
        data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"PL1"}, {"IDProduct", L"P2"}, {"PriceUnit", L"30"}});
        // Tier 1 has a price and tier 2 a coefficient, so both kinds of tier can be checked in one
        // row.
        data.Row(g_dbfPriceListDiscount, {{"IDPriceList", L"PL1"}, {"IDProduct", L"P1"}, {"Pcs1", L"10"},
                                          {"Price1", L"11"}, {"Pcs2", L"50"}, {"Coefficient2", L"5"}});
        // The rows are committed before the first form opens, as the forms read them from the
        // tables.
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Both globals point into the fixture, so TearDown clears them before the frame object
        // dies.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        RegisterListLookups();
        g_formProductList.Reload();
        // A copy, because the saving test changes the length and padding of the shared options.
        savedIds = ProductIdOptions();
    }
    void TearDown() override {
        ProductIdOptions() = savedIds;
        // These forms are global objects and outlive the test; just their windows are destroyed
        // here, ahead of the frame that hosts them. The handle check covers forms the test never
        // opened.
        for (CFormWnd* form : std::vector<CFormWnd*>{&detail, &g_formVATList, &g_formProductList})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        // Messages still queued are dropped after the windows are gone, so the next test's pump
        // does not meet them.
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The product recordset is shared as well: its criteria and sort order would otherwise
        // carry over to the next test.
        g_rsProductList.SetCriteria(-1, nullptr, 0, true);
        g_rsProductList.FreeSortSlot(-1);
    }
    // Pumping afterwards lets posted messages finish, so the checks see the settled form. A failed
    // ASSERT ends this helper but not the test that called it.
    void Show(const wchar_t* id) {
        ASSERT_EQ(1, detail.ShowRecord(id));
        PumpPendingMessages();
    }
    std::vector<std::wstring> Tabs() { return TabTexts(detail.MainControl()); }
    // Pages are found by caption because their index moves: "Čárové kódy" is page 3 without "Sada"
    // and page 4 with it.
    void ShowTab(const wchar_t* caption) {
        const std::vector<std::wstring> tabs = Tabs();
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == caption) {
                ASSERT_EQ(1, detail.SelectPage(static_cast<int>(i), 0));
                PumpPendingMessages();
                return;
            }
        FAIL() << "no tab";
    }
    // Reads the current row of the shared recordset, not the controls. An edit shows up here once
    // ExchangeData(1) or Validate has carried it over.
    CString Stored(int column) { return g_rsProductList.GetField(column).GetText(); }

    // Members are destroyed in reverse order, so the frame and the application go before the test
    // data, and this guard goes last.
    LookupRegistrationsGuard lookups;
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    ProductIdSettings savedIds;
    WindowDriver driver;
    // A reference to the global form, so each test works on the same object and Show has to bring
    // it to a known record first.
    CFormProductDetail& detail = g_formProductDetail;
};

// The pages of a product without the set page. Index 3, right after "Skupiny", is where "Sada" is
// inserted when the flags ask for it.
const std::vector<std::wstring> kPages = {L"Detail", L"Jednotka", L"Skupiny", L"Čárové kódy",
                                          L"Obrázek", L"Komentář", L"Sklad", L"Ceník"};

// The flags are clicked on P1 first, without saving through Validate, then stored products with
// the flags T and M are shown to check that the page also follows the data.
TEST_F(ProductDetail, TheSetPageComesAndGoesWithTheFlags) {
    Show(L"P1");
    EXPECT_EQ(kPages, Tabs());
    EXPECT_EQ(L"Mléko", driver.Text(frame.m_hWnd));  // the main window's title
    EXPECT_GT(driver.SaveScreenshot(frame.m_hWnd, L"product_detail.bmp").DarkPixelsIn(detail.MainControl()), 0u)
        << "the pages' captions are not drawn";
    HWND page = detail.m_detail.m_hWnd;
    ASSERT_TRUE(page);
    // P1 is stored with flag B, so this box starts ticked and the click on T below has something
    // to untick.
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(page, IDC_PRODUCT_FLAG_B)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_PRODUCT_FLAG_X)));

    // Ticking "set" unticks batches and shows "Sada" after "Skupiny"; unticking takes it away.
    ASSERT_TRUE(driver.Click(page, IDC_PRODUCT_FLAG_T));
    EXPECT_FALSE(driver.IsChecked(GetDlgItem(page, IDC_PRODUCT_FLAG_B)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_PRODUCT_FLAG_X)));
    std::vector<std::wstring> withSet = kPages;
    // Position 3 gives Detail, Jednotka, Skupiny, Sada, then the rest in the old order.
    withSet.insert(withSet.begin() + 3, L"Sada");
    EXPECT_EQ(withSet, Tabs());
    ASSERT_TRUE(driver.Click(page, IDC_PRODUCT_FLAG_T));
    EXPECT_EQ(kPages, Tabs());
    // R brings the page back by itself, with T already off again.
    ASSERT_TRUE(driver.Click(page, IDC_PRODUCT_FLAG_R));
    EXPECT_EQ(withSet, Tabs());
    // Moves the page's controls into the row. P1 began with "B"; ticking T removed it and
    // unticking T did not bring it back, so "R" is all that is stored.
    ASSERT_EQ(1, detail.m_detail.ExchangeData(1));
    CString flags = Stored(CDbfProduct::kFlags);
    // The comparison is exact, so blanks at the end of the stored text have to go first.
    flags.TrimRight();
    EXPECT_STREQ(L"R", flags.Text());

    // A set lists its components; a macro card without components shows an empty page. Moving to
    // another product while one is shown leaves both rows their own data.
    Show(L"SET");
    EXPECT_STREQ(L"SET", Stored(CDbfProduct::kIdProduct).Text());
    // A second recordset on the same table looks at P1 without moving the shared one off SET.
    CRecordsetMaster check(&g_dbfProduct);
    ASSERT_TRUE(check.Find(L"P1", ColumnKey(CDbfProduct::kIdProduct)));
    EXPECT_STREQ(L"Mléko", check.GetField(CDbfProduct::kName).GetText().Text());
    EXPECT_EQ(withSet, Tabs());
    ShowTab(L"Sada");
    EXPECT_EQ(2, g_formProductSet.GetRowCount());
    // The names are sorted before comparing, so the test does not depend on the order in which the
    // components are listed.
    std::vector<std::wstring> names = {ListCellText(g_formProductSet.m_list.m_hWnd, 0, 1),
                                       ListCellText(g_formProductSet.m_list.m_hWnd, 1, 1)};
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Mléko", L"Sýr"}), names);
    // "Min. prodej" shows the weight per unit, not the allowed quantities.
    const int milk = names[0] == ListCellText(g_formProductSet.m_list.m_hWnd, 0, 1) ? 0 : 1;
    // The row index comes from the unsorted list: "Mléko" sorts first, so row 0 is taken if it
    // holds that name, otherwise row 1. P1's weight 0.75 is shown with three decimals.
    EXPECT_EQ(L"0.750", ListCellText(g_formProductSet.m_list.m_hWnd, milk, 7));
    Show(L"MAC");
    EXPECT_EQ(withSet, Tabs());
    ShowTab(L"Sada");
    // MAC has no rows in the set table: the page is there because of its flag, and the components
    // of SET shown before must be gone.
    EXPECT_EQ(0, g_formProductSet.GetRowCount());

    // An unknown ID gives 0 and no message box, so the caller has to look at the result.
    EXPECT_EQ(0, detail.ShowRecord(L"NIKDO"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ProductDetail, SavingPadsTheIdAndRefusesAnEmptyIdOrName) {
    // With length 8 and padding "0", the slash marks where the zeros go: "12/34" has four digits,
    // so four zeros fill the gap and give "12000034".
    ProductIdOptions().length = 8;
    ProductIdOptions().padding = L"0";
    Show(L"P2");
    HWND page = detail.m_detail.m_hWnd;
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_PRODUCT_ID), L"12/34"));
    EXPECT_EQ(1, detail.Validate());
    EXPECT_STREQ(L"12000034", Stored(CDbfProduct::kIdProduct).Text());
    // The control shows the padded ID too, so a second Validate starts from the full ID and not
    // from "12/34".
    EXPECT_EQ(L"12000034", driver.Text(page, IDC_PRODUCT_ID));

    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_PRODUCT_NAME), L""));
    // Just the name is empty here, which gives the first message.
    EXPECT_EQ(0, detail.Validate());
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_PRODUCT_ID), L""));
    // Now both are empty and the ID's message comes, so the ID is checked before the name and one
    // refusal shows one box.
    EXPECT_EQ(0, detail.Validate());
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(L"Prosim zadejte jmeno produktu !", boxes.Shown()[0].text);
    EXPECT_EQ(L"Chyba", boxes.Shown()[0].caption);
    EXPECT_EQ(L"Prosim zadejte ID produktu.", boxes.Shown()[1].text);
    EXPECT_EQ(L"Chyba", boxes.Shown()[1].caption);
    // OK does not close it either.
    SendMessageW(detail.m_hWnd, WM_COMMAND, IDOK, 0);
    PumpPendingMessages();
    // The fields are still empty, so OK runs into the same check and adds a third box.
    EXPECT_EQ(3u, boxes.Shown().size());
    EXPECT_TRUE(IsWindowVisible(detail.m_hWnd));
    boxes.Clear();

    // With "F" in the options the main window keeps its title.
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_PRODUCT_ID), L"P2"));
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_PRODUCT_NAME), L"Sýr"));
    ASSERT_EQ(1, detail.Validate());
    // The title is set to a known text first. Showing P1 would change it to "Mléko", as the first
    // test saw, so an unchanged "Palvor" proves the option works.
    SetWindowTextW(frame.m_hWnd, L"Palvor");
    ASSERT_TRUE(CSettingValue(L"Forms\\form_product_detail", L"Options").SetString(L"ACDNF"));
    Show(L"P1");
    EXPECT_EQ(L"Palvor", driver.Text(frame.m_hWnd));
}

TEST_F(ProductDetail, UnitGroupsAndComment) {
    Show(L"P2");
    ShowTab(L"Jednotka");
    detail.m_unit.TakeUnit(L"P2");  // its own unit: stored as it is
    EXPECT_STREQ(L"P2", Stored(CDbfProduct::kIdUnit).Text());
    // The page shows the name of the product used as the unit, here P2 itself.
    EXPECT_EQ(L"Sýr", driver.Text(detail.m_unit.m_hWnd, IDC_PRODUCT_UNIT_NAME));
    // A decimal comma is accepted: "1,5" is stored as the number 1.5.
    ASSERT_TRUE(driver.SetText(GetDlgItem(detail.m_unit.m_hWnd, IDC_PRODUCT_WEIGHT), L"1,5"));
    ASSERT_EQ(1, detail.m_unit.ExchangeData(1));
    EXPECT_DOUBLE_EQ(1.5, g_rsProductList.GetField(19).GetDouble());

    ShowTab(L"Skupiny");
    HWND group1 = GetDlgItem(detail.m_group.m_hWnd, IDC_PRODUCT_DETAIL_GROUP1);
    EXPECT_EQ(2, SendMessageW(group1, CB_GETCOUNT, 0, 0));  // the empty item and "Nápoje"
    // CB_SETCURSEL sends the parent no selection notice, so the choice reaches the row through
    // ExchangeData below. Item 1 is "Nápoje", and its ID G1 is stored, not its name.
    SendMessageW(group1, CB_SETCURSEL, 1, 0);
    ASSERT_EQ(1, detail.m_group.ExchangeData(1));
    EXPECT_STREQ(L"G1", Stored(CDbfProduct::kGroup1).Text());

    ShowTab(L"Komentář");
    ASSERT_TRUE(driver.SetText(GetDlgItem(detail.m_comment.m_hWnd, IDC_PRODUCT_COMMENT), L"Chladit"));
    ASSERT_EQ(1, detail.m_comment.ExchangeData(1));
    EXPECT_STREQ(L"Chladit", Stored(24).Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ProductDetail, BarCodesTakeTheProductAndScannedCodes) {
    Show(L"P1");
    ShowTab(L"Čárové kódy");
    CFormProductDetail::CFormBarCode& codes = detail.m_barCode;
    // The table holds codes of two products; P2's "222" must not be listed.
    EXPECT_EQ(1, codes.GetRowCount());
    // This edit shows the product's own code, which is separate from the rows of the bar code
    // list.
    EXPECT_EQ(L"8590001", driver.Text(codes.m_hWnd, IDC_PRODUCT_EAN));
    SendMessageW(codes.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
    PumpPendingMessages();
    EXPECT_EQ(2, codes.GetRowCount());
    // Adding leaves the recordset on the new row, which must already belong to P1, or it would
    // drop out of this product's list.
    EXPECT_STREQ(L"P1", codes.m_codes.GetField(7).GetText().Text());

    // A scan lands in the focused EAN edit, or in the open cell editor.
    codes.EndCellEdit(true);
    // The focus decides where a scan goes, so it is set explicitly; the cell editor was closed
    // just before so that it cannot take the text.
    SetFocus(GetDlgItem(codes.m_hWnd, IDC_PRODUCT_EAN));
    // The scan is sent to the detail, which passes it on to the page. SendMessage returns after
    // the text is handled, so the pointer stays valid and the edit can be read at once.
    SendMessageW(detail.m_hWnd, WM_COMMAND, CFormWnd::kCmdScannedText, reinterpret_cast<LPARAM>(L"8594444"));
    EXPECT_EQ(L"8594444", driver.Text(codes.m_hWnd, IDC_PRODUCT_EAN));
    ASSERT_EQ(1, codes.BeginCellEdit(0, 0, nullptr));
    SetFocus(CFormGrid::s_cell.editor);
    SendMessageW(detail.m_hWnd, WM_COMMAND, CFormWnd::kCmdScannedText, reinterpret_cast<LPARAM>(L"999"));
    EXPECT_EQ(L"999", driver.Text(CFormGrid::s_cell.editor));
    // The second scan must replace the cell's text alone; the EAN edit keeps the first scan.
    EXPECT_EQ(L"8594444", driver.Text(codes.m_hWnd, IDC_PRODUCT_EAN));
    codes.EndCellEdit(true);
    // Just the lowest bit of the result is tested. The scanned EAN then ends up in the product's
    // own code field.
    ASSERT_EQ(1, codes.ExchangeData(1) & 1);
    EXPECT_STREQ(L"8594444", Stored(CDbfProduct::kCode).Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ProductDetail, StockIsValuedByTheStockFormsListAndPricesShowTheirTiers) {
    // The price list for valuing stock is taken from another form's setting, so it is written
    // before the detail is shown.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_stock_detail", L"IDPricelist").SetString(L"PL1"));
    Show(L"P1");
    ShowTab(L"Sklad");
    HWND stock = detail.m_stock.m_list.m_hWnd;
    ASSERT_EQ(1, detail.m_stock.GetRowCount());
    EXPECT_EQ(L"S1", ListCellText(stock, 0, 0));
    EXPECT_EQ(L"Sklad Brno", ListCellText(stock, 0, 1));
    // Unit price 12.5 from PL1, and beside it 4 pieces × 12.5 = 50.00.
    EXPECT_EQ(L"12.50", ListCellText(stock, 0, 5));
    EXPECT_EQ(L"50.00", ListCellText(stock, 0, 6));

    ShowTab(L"Ceník");
    HWND prices = detail.m_priceList.m_list.m_hWnd;
    ASSERT_EQ(1, detail.m_priceList.GetRowCount());  // the rows of this product only
    EXPECT_GT(driver.SaveScreenshot(frame.m_hWnd, L"product_detail_prices.bmp").DarkPixelsIn(prices), 0u)
        << "the price row is not drawn";
    EXPECT_EQ(L"PL1", ListCellText(prices, 0, 0));
    EXPECT_EQ(L"Základní", ListCellText(prices, 0, 1));
    // Just the leading digits are compared in the tier columns, so the number of decimals shown
    // does not matter here.
    EXPECT_EQ(L"10", ListCellText(prices, 0, 4).substr(0, 2));   // Množství 1
    EXPECT_EQ(L"50", ListCellText(prices, 0, 5).substr(0, 2));   // Množství 2
    EXPECT_EQ(L"11", ListCellText(prices, 0, 9).substr(0, 2));   // Cena 1
    EXPECT_EQ(L"5", ListCellText(prices, 0, 15).substr(0, 1));   // Sleva 2
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ProductDetail, PicturesComeOnlyFromInsideTheSyncFolderAndAreFitted) {
    const std::wstring sync = data.Dir().Path() + L"\\sync\\";
    ASSERT_TRUE(CreateDirectoryW(sync.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((sync + L"sub").c_str(), nullptr));
    // The two pictures have sides of 4:1 and 1:4, so one is limited by the width of the area and
    // the other by its height.
    WriteBitmap(sync + L"a.jpg", 80, 20, RGB(255, 0, 0));      // wide, red
    WriteBitmap(sync + L"sub\\b.jpg", 20, 80, RGB(0, 0, 255));  // tall, blue
    // This file exists right beside the sync folder, so "..\\x.jpg" must be refused for its path,
    // not because nothing is there.
    WriteBitmap(data.Dir().Path() + L"\\x.jpg", 40, 40, RGB(0, 255, 0));
    ASSERT_TRUE(CSettingValue(L"data_xchg", L"SyncDir").SetString(sync.c_str()));

    CRecordsetMaster rows(&g_dbfProduct);
    ASSERT_TRUE(rows.Find(L"P2", ColumnKey(CDbfProduct::kIdProduct)));
    const struct {
        const wchar_t* name;
        bool loads;
    } cases[] = {{L"a.jpg", true}, {L"sub\\b.jpg", true}, {L"..\\x.jpg", false}, {L"C:\\x.jpg", false},
                 {L"\\\\srv\\s\\x.jpg", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(rows.Find(L"P2", ColumnKey(CDbfProduct::kIdProduct)));
        // The name is written through a separate recordset and saved before Show, so the detail
        // has to read it from the table again.
        rows.GetField(23).SetText(c.name);
        ASSERT_TRUE(rows.Update());
        Show(L"P2");
        ShowTab(L"Obrázek");
        EXPECT_EQ(c.loads, detail.m_picture.HasPicture()) << testing::PrintToString(std::wstring(c.name));
        HWND control = GetDlgItem(detail.m_picture.m_hWnd, IDC_PRODUCT_PICTURE);
        ASSERT_TRUE(control);
        // RDW_UPDATENOW paints before the call returns, so the screenshot cannot catch the picture
        // of the case before.
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const Screenshot shot = driver.SaveScreenshot(control, L"product_picture.bmp");
        // The probes step a few pixels around the edges and the centre; an area this large keeps
        // them inside the image.
        ASSERT_GT(shot.width, 40);
        ASSERT_GT(shot.height, 40);
        // Pixels lie row by row and the top byte is masked off. The result reads as red, green,
        // blue, so red is 0xFF0000 here although RGB(255, 0, 0) is 0x0000FF as a COLORREF.
        auto at = [&](int x, int y) { return shot.pixels[static_cast<size_t>(y * shot.width + x)] & 0xFFFFFF; };
        const int w = shot.width, h = shot.height;
        // A refused name leaves the whole area white. The earlier cases loaded pictures for the
        // same product, so this also shows that the old one is cleared.
        if (!c.loads) {
            EXPECT_EQ(1u, shot.DistinctColours()) << testing::PrintToString(std::wstring(c.name));
            EXPECT_EQ(0xFFFFFFu, at(w / 2, h / 2));
            continue;
        }
        if (std::wstring(c.name) == L"a.jpg") {
            // Wide: from 2 pixels in to 2 pixels before the right edge, centred vertically.
            const int drawnH = (w - 4) * 20 / 80;
            // For an area of 204 × 104 the height drawn is 200 * 20 / 80 = 50 and top is 2 + (100
            // - 50) / 2 = 27. The probes below then expect white at row 25, red at 28 and 75, and
            // white at 78.
            const int top = 2 + (h - 4 - drawnH) / 2;
            EXPECT_EQ(0xFF0000u, at(2, h / 2));
            // The picture fills columns 2 to w - 3, so this is its last column and w - 2 is
            // already margin.
            EXPECT_EQ(0xFF0000u, at(w - 3, h / 2));
            EXPECT_EQ(0xFFFFFFu, at(1, h / 2));
            EXPECT_EQ(0xFFFFFFu, at(w - 2, h / 2));
            // The probes keep a little away from the computed edges, as the drawing may round by a
            // pixel differently.
            EXPECT_EQ(0xFFFFFFu, at(w / 2, top - 2));
            EXPECT_EQ(0xFF0000u, at(w / 2, top + 1));
            EXPECT_EQ(0xFF0000u, at(w / 2, top + drawnH - 2));
            EXPECT_EQ(0xFFFFFFu, at(w / 2, top + drawnH + 1));
        } else {
            // Tall: limited by the height, centred horizontally.
            const int drawnW = (h - 4) * 20 / 80;
            // For an area of 124 × 84 the width drawn is 80 * 20 / 80 = 20 and left is 2 + (120 -
            // 20) / 2 = 52. White is expected at column 50, blue at 53 and 70, and white at 73.
            const int left = 2 + (w - 4 - drawnW) / 2;
            EXPECT_EQ(0x0000FFu, at(w / 2, 2));
            EXPECT_EQ(0x0000FFu, at(w / 2, h - 3));
            EXPECT_EQ(0xFFFFFFu, at(w / 2, 1));
            EXPECT_EQ(0xFFFFFFu, at(left - 2, h / 2));
            EXPECT_EQ(0x0000FFu, at(left + 1, h / 2));
            EXPECT_EQ(0x0000FFu, at(left + drawnW - 2, h / 2));
            EXPECT_EQ(0xFFFFFFu, at(left + drawnW + 1, h / 2));
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ProductDetail, TheProductListOpensTheDetailAndTheVatListClosesInIdOrder) {
    ASSERT_EQ(1, frame.Navigate(&g_formProductList, 0, nullptr));
    PumpPendingMessages();
    ASSERT_GT(g_formProductList.GetRowCount(), 1);
    g_formProductList.OpenDetailForm(0);
    PumpPendingMessages();
    ASSERT_TRUE(detail.m_hWnd);
    EXPECT_TRUE(IsWindowVisible(detail.m_hWnd));
    // The plain number of pages, so the product opened from the list has no "Sada" page.
    EXPECT_EQ(kPages.size(), Tabs().size());
    SendMessageW(detail.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    PumpPendingMessages();

    ASSERT_EQ(1, frame.Navigate(&g_formVATList, 0, nullptr));
    PumpPendingMessages();
    g_formVATList.AddNewRow(true);
    // AddNewRow leaves the shared recordset on the new row, so the ID can be set directly. "0" is
    // entered last but has to come out first.
    g_rsVAT.GetField(CDbfVAT::kIdVat).SetText(L"0");
    ASSERT_TRUE(g_rsVAT.Update());
    SendMessageW(g_formVATList.m_hWnd, WM_COMMAND, IDOK, 0);
    PumpPendingMessages();
    std::vector<std::wstring> ids;
    // Walks the recordset in whatever order the closed form left it; the rows were entered as 2,
    // 1, 0.
    for (bool on = g_rsVAT.MoveFirst(); on; on = g_rsVAT.MoveNext())
        ids.push_back(g_rsVAT.GetField(CDbfVAT::kIdVat).GetText().Text());
    EXPECT_EQ((std::vector<std::wstring>{L"0", L"1", L"2"}), ids);
    EXPECT_EQ(0, g_rsVAT.CurrentView());
    // The order belongs to the shared recordset and would outlive this test.
    g_rsVAT.FreeSortSlot(-1);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
