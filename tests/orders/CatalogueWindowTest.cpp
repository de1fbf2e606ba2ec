// The HTML catalogue in its window: the add link of a shown page opens the
// add dialog, whose button sets the product's line and rewrites the page; the
// add dialog's quantity, price and stock checks; the catalogue's filter (the
// delayed search, the group tree, the flag field, the hide switches).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "exchange/XchgSettings.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "orders/FormCatalogue.h"
#include "orders/FormCatalogueAdd.h"
#include "orders/FormOrderDetail.h"
#include "orders/FormOrderLines.h"
#include "orders/FormOrderSelect.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/ModOrder.h"
#include "orders/QuickEntryChecks.h"
#include "platform/HtmlControl.h"
#include "products/OrderDocumentLink.h"
#include "resources/CatalogueIds.h"
#include "stock/ModStock.h"
#include "tables/DbfGroup.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tables/UserFieldTables.h"
#include "tests/orders/OrderWorld.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/PrivateUserHive.h"
#include "tests/support/SalesData.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

using Line = CDbfOrderDetail;

// Runs a function on the windows' thread while that thread sits in a modal loop (from a script).
LRESULT CALLBACK UiCallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The lParam points at the caller's function object. SendMessageW keeps the caller waiting
    // until this returns, so the object is still alive here, and the work may capture the caller's
    // locals by reference.
    if (message == WM_APP) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window made on the thread that builds the fixture. Windows delivers a sent
// message on the thread that owns the window, also inside a nested modal loop, so a script can
// touch the forms without racing them.
class UiCall {
public:
    UiCall() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = UiCallProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CatalogueTestUiCall";
        // Each test builds a new UiCall. The class stays registered after the first one, so later
        // calls fail, and the window is then made from the class already there.
        RegisterClassW(&wc);
        m_window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~UiCall() { DestroyWindow(m_window); }
    void operator()(const std::function<void()>& work) const {
        SendMessageW(m_window, WM_APP, 0, reinterpret_cast<LPARAM>(&work));
    }

private:
    HWND m_window = nullptr;
};

// Puts the main frame over a small shop: four products, two stocked, three priced, and a document
// D1 that a test adds with Header and AddLine before Open commits and opens it. Tests without a
// document use ShowCatalogue instead. A modal window blocks the test's thread, so RunAdd and Pick
// give DriveWhile two functions, one that runs the window and one that drives it; what changed is
// then read back through Ordered, Listed and Texts.
class CatalogueWindow : public ::testing::Test {
protected:
    // Registry values, templates and settings are in place before the application and the frame
    // start. If an ASSERT here fails, GoogleTest skips the test body but still calls TearDown,
    // which therefore has to cope with windows that were never made.
    void SetUp() override {
        SetApplicationName(L"Palvor");
        // Stops before the registry writes below if the private hive is not in force, as they
        // would otherwise land in the real user's settings.
        ASSERT_TRUE(hive.Overridden());
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kXchgRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        const std::wstring folder = dir.Path();
        RegSetValueExW(key, L"CatalogueDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        Write(L"header.htm", "<html><body>\n");
        // The name has no number, so a page holds one product and four products make four pages.
        // The brackets stay empty until the product has a line in the open document.
        Write(L"prod.htm", "<p><a href=\"app:addProduct?$IDProduct$\">$Name$</a> [$order.OrderPcs$]</p>\n");
        Write(L"footer.htm", "</body></html>\n");
        settings.store.values[CMemorySettings::Key(L"Forms\\form_catalogue", L"HomeTemplate")] = L"prod.htm";
        ModPriceList().ContextDate = CDateTime();
        ModPriceList().ContextPriceList.Empty();
        RegisterQuickEntryChecks(&QuickEntrySettingsChecks());
        QuickEntry(L"MessageTimeLimit", L"50");
        OrderHideSwitches() = OrderHideFlags();
        data.Row(g_dbfVAT, {{"IDVAT", L"1"}, {"PercentVAT", L"21"}});
        data.Client(L"K1");
        // Nápoje (G1) holds Pivo (G11); Pečivo (G2) stands beside them. P and R are in G11, S
        // straight in G1, Q in G2.
        data.Row(g_dbfGroup1, {{"IDGroup", L"G1"}, {"Name", L"Nápoje"}});
        data.Row(g_dbfGroup1, {{"IDGroup", L"G11"}, {"Name", L"Pivo"}, {"IDParent", L"G1"}});
        data.Row(g_dbfGroup1, {{"IDGroup", L"G2"}, {"Name", L"Pečivo"}});
        for (const auto& [id, name, group] : {std::tuple{L"P", L"Plzeň", L"G11"}, {L"Q", L"Rohlík", L"G2"},
                                              {L"R", L"Radler", L"G11"}, {L"S", L"Soda", L"G1"}})
            data.Row(g_dbfProduct, {{"IDProduct", id}, {"Name", name}, {"Code", id}, {"Group1", group}, {"IDVAT", L"1"}});
        // P has 10 pieces and Q has 3 in the stock SKL; R and S have no stock row, so hiding
        // unavailable products in a document takes them away.
        data.Row(g_dbfStock, {{"IDStock", L"SKL"}, {"Type", L"L"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"P"}, {"StockPcs", L"10"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"Q"}, {"StockPcs", L"3"}});
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"C1"}, {"Name", L"Základní"}});
        // R is the one product of the four without a price, so adding it to a document asks first.
        for (const wchar_t* product : {L"P", L"Q", L"S"})
            data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", product}, {"PriceUnit", L"12.5"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"NONE"}, {"Options", L"NN"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"LIMIT"}, {"Options", L"NNM"}});
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    // Windows go first, while the forms and the application behind them still live; those never
    // made have a null handle and are passed over. The rest resets globals that outlive the
    // fixture, such as the order module's context, the hide switches and the shared order
    // recordset, so that the next test does not start with D1 open.
    void TearDown() override {
        for (CFormWnd* form : {static_cast<CFormWnd*>(&catalogue), static_cast<CFormWnd*>(&g_formOrderDetail),
                               static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        g_rsOrder.SetCriteria(-1, nullptr, 0, true);
        g_rsOrder.FreeSortSlot(-1);
        OrderModule().SetContext(L"", L"", L"", L"", L"", L"", CDateTime::Zero());
        OrderModule().DisableZeroPrice = 0;
        OrderHideSwitches() = OrderHideFlags();
        RegisterQuickEntryChecks(nullptr);
    }
    void QuickEntry(const wchar_t* key, const wchar_t* value) {
        settings.store.values[CMemorySettings::Key(CFormQuickEntrySettings::kSettingsPath, key)] = value;
    }
    void Write(const std::wstring& name, const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(dir.File(name), bytes.data(), bytes.size()));
    }
    std::string Index() {
        const std::vector<unsigned char> bytes = ReadFileBytes(dir.File(L"index.htm"));
        return std::string(bytes.begin(), bytes.end());
    }
    void Header(const wchar_t* type, const wchar_t* priceDate = L"") {
        data.Row(g_dbfOrder, {{"IDOrder", L"D1"}, {"IDClient", L"K1"}, {"IDOrderType", type}, {"IDPriceList", L"C1"},
                              {"PriceDate", priceDate}});
    }
    void AddLine(const wchar_t* product, const wchar_t* pcs) {
        data.Row(g_dbfOrderDetail, {{"IDOrder", L"D1"}, {"IDClient", L"K1"}, {"IDProduct", product}, {"Line", L"1"},
                                    {"OrderPcs", pcs}, {"IDVAT", L"1"}});
    }
    // Opens D1 for editing on its lines page.
    void Open() {
        // The rows have to be committed before the document is opened from them. The lines page is
        // then found by its form and not by a fixed index, and slots without a page are passed
        // over.
        data.Commit();
        (void)StockModule().SelectStock(L"SKL", 1);
        ASSERT_EQ(1, g_formOrderDetail.OpenOrder(L"D1", 1));
        PumpPendingMessages();
        for (int i = 0; i < g_formOrderDetail.GetPageCount(); ++i)
            if (g_formOrderDetail.GetPage(i) && g_formOrderDetail.GetPage(i)->form == &OrderLinesForm())
                (void)g_formOrderDetail.SelectPage(i, 0);
        PumpPendingMessages();
    }
    // Returns -1 when the product has no line, which keeps that apart from a line whose quantity
    // is 0. The rows of the open document are selected anew before the search.
    double Ordered(const wchar_t* product) {
        CModOrder& module = OrderModule();
        (void)module.SelectDocumentRows();
        return module.FindOwnLine(CString(product)) ? module.LineCursor.GetField(Line::kOrderPcs).GetDouble() : -1;
    }
    // Runs the add dialog of the product while the script drives it (it gets the dialog); the result.
    INT_PTR RunAdd(const wchar_t* product, const std::function<void(HWND)>& script) {
        // Neither 1 nor IDCANCEL, which is 2, so a dialog that never ran cannot pass for either
        // outcome.
        INT_PTR result = -1;
        DriveWhile(
            [&] {
                CFormCatalogueAdd add(nullptr, product);
                result = add.DoModalForm(&frame, nullptr);
            },
            [&] {
                HWND dialog = driver.WaitForWindow(nullptr, L"Vložení položky dokladu");
                ASSERT_NE(nullptr, dialog);
                // The script has to end the dialog itself, by a successful insert or by Cancel, or
                // DoModalForm does not return.
                script(dialog);
            });
        return result;
    }
    static std::vector<std::wstring> Texts(const std::vector<CString>& texts) {
        std::vector<std::wstring> out;
        for (const CString& text : texts) out.push_back(text.Text());
        return out;
    }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> out;
        for (const ShownMessageBox& box : boxes.Shown()) out.push_back(box.text);
        return out;
    }
    // The catalogue of the pane, shown in the frame without a document.
    void ShowCatalogue() {
        data.Commit();
        ASSERT_EQ(1, frame.Navigate(&catalogue, 0, nullptr));
        PumpPendingMessages();
    }
    std::vector<std::wstring> Listed() {
        std::vector<std::wstring> ids;
        CRecordsetMaster& products = catalogue.Products();
        for (bool on = products.MoveFirst(); on; on = products.MoveNext())
            ids.push_back(products.GetField(CDbfProduct::kIdProduct).GetText().Text());
        return ids;
    }

    // The list position of a descriptor column of the picking list; a hidden column: its negative number.
    static int Position(CFormOrderSelect::CFormList& list, int column) {
        // Columns go by two numbers: the fixed descriptor number and the position in the list,
        // which depends on the columns shown. Cell edits take the position, CellText takes the
        // descriptor number.
        for (int p = 0; p < list.m_columns.m_count; ++p)
            if (list.m_columns.PositionToColumn(p) == column) return p;
        return -column;
    }
    // Runs the picking frame of the open document while the script drives its list on the windows' thread.
    void Pick(const std::function<void(CFormOrderSelect&, HWND)>& script) {
        CFormOrderSelect picking(L"K1");
        DriveWhile([&] { (void)picking.RunModalOverMainWindow(&OrderLinesForm()); },
                   [&] {
                       HWND window = driver.WaitForWindow(nullptr, L"Položky dokladu");
                       ASSERT_NE(nullptr, window);
                       ASSERT_TRUE(WaitFor([&] { return picking.m_list.m_hWnd != nullptr; }));
                       script(picking, window);
                       // Posted once the script is done. A failed ASSERT in the script leaves only
                       // the script's own function, so OK still follows and the modal loop ends.
                       PostMessageW(window, WM_COMMAND, IDOK, 0);
                   });
    }
    std::vector<std::wstring> PickListed(CFormOrderSelect::CFormList& list) {
        std::vector<std::wstring> ids;
        for (int row = 0; row < list.GetRowCount(); ++row)
            if (list.MoveToRow(&list.Cursor(), row)) ids.push_back(list.Cursor().GetField(CDbfProduct::kIdProduct).GetText().Text());
        return ids;
    }
    // The words "no row" tell a product missing from the list from an empty cell, which is a valid
    // result here.
    std::wstring PickCell(CFormOrderSelect::CFormList& list, const wchar_t* product, int column) {
        const int row = list.RowOf(product);
        if (row < 0 || !list.MoveToRow(&list.Cursor(), row)) return L"no row";
        return list.CellText(list.Cursor(), column).Text();
    }

    // Members are built from top to bottom and destroyed the other way, so the private hive is in
    // place before the settings, the data, the application and the forms, and outlives them.
    UiCall onUi;
    PrivateUserHive hive;
    ScratchDir dir;
    SettingsInUse settings;
    MessageBoxRecorder boxes;
    SalesData data;
    CApp app;
    CFormWnd frame;
    CFormCatalogue catalogue{0, nullptr};
    WindowDriver driver;
};

TEST_F(CatalogueWindow, AClickOnAnAddLinkOpensTheAddDialogAndItsButtonRewritesThePageWithTheLine) {
    Header(L"NONE");
    Open();
    // OnCommand stays in the catalogue's modal loop until the script posts OK. The page starts
    // with empty brackets, the click on P opens the add dialog over the catalogue, and the
    // inserted 4 then shows in the rewritten index file.
    DriveWhile([&] { (void)OrderLinesForm().OnCommand(CFormOrderLines::kCmdCatalogue, 0); },
               [&] {
                   HWND window = driver.WaitForWindow(nullptr, L"Katalog zboží");
                   ASSERT_NE(nullptr, window);
                   HWND view = FindById(window, IDC_CAT_VIEW);
                   ASSERT_NE(nullptr, view);
                   // The file is polled because the page is written on the other thread; F2 is the
                   // single byte for ň.
                   ASSERT_TRUE(WaitFor([&] { return Index().find("Plze\xF2</a> []") != std::string::npos; }));
                   EXPECT_EQ(L"1/4", driver.Text(FindById(window, IDC_CAT_PAGE)));
                   // The product's link is the first word of the page, at the view's margin.
                   PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(12, 14));
                   HWND add = driver.WaitForWindow(nullptr, L"Vložení položky dokladu");
                   ASSERT_NE(nullptr, add);
                   EXPECT_EQ(L"P", driver.Text(add, IDC_CA_ID));
                   EXPECT_EQ(L"Vložit", driver.Text(add, IDC_CA_INSERT));
                   EXPECT_EQ(L"Pivo", driver.Text(add, IDC_CA_GROUP1));
                   EXPECT_TRUE(driver.SetText(driver.Child(add, IDC_CA_PCS), L"4"));
                   EXPECT_TRUE(driver.PostClick(driver.Child(add, IDC_CA_INSERT)));
                   EXPECT_TRUE(WaitFor([&] { return Index().find("Plze\xF2</a> [4]") != std::string::npos; }));
                   PostMessageW(window, WM_COMMAND, IDOK, 0);
               });
    EXPECT_EQ(4, Ordered(L"P"));
    EXPECT_EQ(std::vector<std::wstring>{}, Texts());
}

TEST_F(CatalogueWindow, AProductsLineIsUpdatedToTheQuantityNotAddedTo) {
    Header(L"NONE");
    AddLine(L"P", L"5");
    Open();
    EXPECT_EQ(1, RunAdd(L"P", [&](HWND add) {
                  // The line's 5 is offered for editing and the button says it will update. Typing
                  // 3 therefore leaves 3, where adding would leave 8.
                  EXPECT_EQ(L"5", driver.Text(add, IDC_CA_PCS));
                  EXPECT_EQ(L"Aktualizovat", driver.Text(add, IDC_CA_INSERT));
                  EXPECT_TRUE(driver.SetText(driver.Child(add, IDC_CA_PCS), L"3"));
                  EXPECT_TRUE(driver.PostClick(driver.Child(add, IDC_CA_INSERT)));
              }));
    EXPECT_EQ(3, Ordered(L"P"));
}

TEST_F(CatalogueWindow, TheQuantityIsAnExpressionWithADecimalComma) {
    Header(L"NONE");
    Open();
    // 2*12 gives 24, more than the 10 pieces of P in stock, and still goes in under type NONE. Two
    // products are used so that each starts without a line.
    const struct {
        const wchar_t* product;
        const wchar_t* typed;
        double line;
    } cases[] = {{L"P", L"2*12", 24}, {L"Q", L"1,5", 1.5}};
    for (const auto& c : cases) {
        EXPECT_EQ(1, RunAdd(c.product, [&](HWND add) {
                      EXPECT_TRUE(driver.SetText(driver.Child(add, IDC_CA_PCS), c.typed));
                      EXPECT_TRUE(driver.PostClick(driver.Child(add, IDC_CA_INSERT)));
                  }));
        EXPECT_EQ(c.line, Ordered(c.product)) << c.typed;
    }
}

// Three refusals in a row on one document. In each the insert is refused and the dialog is then
// closed with Cancel; the result IDCANCEL shows that the insert had not closed it, and Ordered
// gives -1 because no line was made.
TEST_F(CatalogueWindow, RefusalsKeepTheDialogOpenAndTheDocumentUnchanged) {
    Header(L"LIMIT");
    Open();
    // All 10 available without a stock movement under option M: nothing would stay, below the minimum 1.
    QuickEntry(L"StockPcsMinAskType", L"2");
    boxes.Script({IDNO});
    EXPECT_EQ(IDCANCEL, RunAdd(L"P", [&](HWND add) {
                  EXPECT_TRUE(driver.SetText(driver.Child(add, IDC_CA_PCS), L"10"));
                  EXPECT_TRUE(driver.Click(driver.Child(add, IDC_CA_INSERT)));
                  EXPECT_TRUE(driver.PostClick(driver.Child(add, IDCANCEL)));
              }));
    ASSERT_EQ(1u, Texts().size());
    // A find result of 0 means the text begins with these words: 10 in stock less 10 ordered
    // leaves 0, against a limit of 1.
    EXPECT_EQ(0u, Texts()[0].find(L"Množství zboží na skladě (0")) << Texts()[0];
    EXPECT_NE(std::wstring::npos, Texts()[0].find(L"limitem (1")) << Texts()[0];
    EXPECT_EQ(-1, Ordered(L"P"));
    boxes.Clear();

    // A price that rounds to nothing while zero prices are refused.
    OrderModule().DisableZeroPrice = 1;
    EXPECT_EQ(IDCANCEL, RunAdd(L"S", [&](HWND add) {
                  // 0.0004 is not zero as typed; the refusal shows that the price is checked after
                  // rounding.
                  EXPECT_TRUE(driver.SetText(driver.Child(add, IDC_CA_PRICE), L"0.0004"));
                  EXPECT_TRUE(driver.Click(driver.Child(add, IDC_CA_INSERT)));
                  EXPECT_TRUE(driver.PostClick(driver.Child(add, IDCANCEL)));
              }));
    EXPECT_EQ(std::vector<std::wstring>{L"Zboží nemůže mít nulovou cenu ta MJ!"}, Texts());
    EXPECT_EQ(-1, Ordered(L"S"));
    boxes.Clear();

    // A product without a price asks even when a price was typed (its stock would let it through).
    QuickEntry(L"StockPcsMinAskType", L"0");
    data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"R"}, {"StockPcs", L"10"}});
    data.Commit();
    boxes.Script({IDNO});
    EXPECT_EQ(IDCANCEL, RunAdd(L"R", [&](HWND add) {
                  // The question depends on the price list and not on the price field: 10 is typed
                  // and the box still comes.
                  EXPECT_TRUE(driver.SetText(driver.Child(add, IDC_CA_PRICE), L"10"));
                  EXPECT_TRUE(driver.Click(driver.Child(add, IDC_CA_INSERT)));
                  EXPECT_TRUE(driver.PostClick(driver.Child(add, IDCANCEL)));
              }));
    EXPECT_EQ(std::vector<std::wstring>{L"Zboží není v ceníku, přejete si ho přesto přidat do dokladu ?"}, Texts());
    EXPECT_EQ(-1, Ordered(L"R"));
}

TEST_F(CatalogueWindow, TheSearchFiltersOnceAfterTypingStopsAndClearingFiltersAtOnce) {
    ShowCatalogue();
    EXPECT_EQ((std::vector<std::wstring>{L"P", L"R", L"S", L"Q"}), Listed());
    HWND search = FindById(catalogue.CommandBar().m_hWnd, IDC_CAT_SEARCH);
    ASSERT_NE(nullptr, search);
    // The timer ticks are passed in by hand, so the test need not wait for them. The search
    // ignores case: rad finds Radler.
    ASSERT_TRUE(driver.Type(search, L"rad"));
    // The tick that sees the typing only notes it; the next one filters.
    catalogue.OnTimer(CFormCatalogue::kSearchTimer);
    EXPECT_EQ(4u, Listed().size());
    catalogue.OnTimer(CFormCatalogue::kSearchTimer);
    EXPECT_EQ(std::vector<std::wstring>{L"R"}, Listed());
    catalogue.OnTimer(CFormCatalogue::kSearchTimer);
    EXPECT_EQ(std::vector<std::wstring>{L"R"}, Listed());
    (void)catalogue.OnCommand(CFormCatalogue::kCmdClearSearch, 0);
    EXPECT_EQ(4u, Listed().size());
    EXPECT_EQ(L"", driver.Text(search));
}

TEST_F(CatalogueWindow, AGroupFromTheTreeAndTheSearchTogetherKeepWhatMatchesBoth) {
    ShowCatalogue();
    HWND tree = catalogue.Tree();
    ASSERT_NE(nullptr, tree);
    // "Celý sortiment", then Nápoje with Pivo under it, and Pečivo.
    HTREEITEM drinks = TreeView_GetNextSibling(tree, TreeView_GetRoot(tree));
    ASSERT_NE(nullptr, drinks);
    catalogue.ToggleGroupTree();
    // Selecting by code makes the tree report TVC_UNKNOWN and not a mouse choice, so the
    // notification of a click is built by hand below, with the lParam that the item itself
    // carries.
    ASSERT_TRUE(TreeView_Select(tree, drinks, TVGN_CARET));
    NMTREEVIEWW change = {};
    change.hdr.code = TVN_SELCHANGEDW;
    change.action = TVC_BYMOUSE;
    TVITEMW item = {};
    item.mask = TVIF_PARAM;
    item.hItem = drinks;
    TreeView_GetItem(tree, &item);
    change.itemNew.lParam = item.lParam;
    (void)catalogue.OnNotify(0, &change.hdr);
    EXPECT_EQ(L"G1", std::wstring(catalogue.GroupFilter().Text()));
    // Group G1 takes in its subgroups: S is in it directly, P and R through G11. Q, in G2, is
    // gone.
    EXPECT_EQ((std::vector<std::wstring>{L"P", L"R", L"S"}), Listed());
    EXPECT_FALSE(IsWindowVisible(tree)) << "a new group closes the tree";
    // The same group again leaves the tree open and does not filter.
    catalogue.ToggleGroupTree();
    // The index file is taken away so that filtering again would show: it would write the file
    // anew.
    const std::string before = Index();
    DeleteFileW(dir.File(L"index.htm").c_str());
    (void)catalogue.OnNotify(0, &change.hdr);
    EXPECT_TRUE(IsWindowVisible(tree));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir.File(L"index.htm").c_str())) << "not filtered again";
    EXPECT_FALSE(before.empty());
    HWND search = FindById(catalogue.CommandBar().m_hWnd, IDC_CAT_SEARCH);
    ASSERT_TRUE(driver.Type(search, L"pl"));
    // Filters without waiting for ticks. The group G1 still holds, and of its three products only
    // Plzeň contains pl.
    catalogue.ApplyFilter();
    EXPECT_EQ(std::vector<std::wstring>{L"P"}, Listed());
}

TEST_F(CatalogueWindow, HidingUnavailableProductsWithoutADocumentAsksTheCentralStockAndGoesToPageOne) {
    // CENTR has type S and holds only Q. SKL has both P and Q but is of type L; if it counted, P
    // would stay in the list as well.
    data.Row(g_dbfStock, {{"IDStock", L"CENTR"}, {"Type", L"S"}});
    data.Row(g_dbfStockDetail, {{"IDStock", L"CENTR"}, {"IDProduct", L"Q"}, {"StockPcs", L"2"}});
    ShowCatalogue();
    (void)catalogue.OnCommand(CFormCatalogue::kCmdLastRecord, 0);
    // With four products on pages of one, the last page starts at 3. The filter leaves one
    // product, so the start has to go back to 0 or it would point past the list.
    EXPECT_EQ(3, catalogue.Pages().PageStart);
    (void)catalogue.OnCommand(CFormCatalogue::kCmdHideUnavailable, 0);
    EXPECT_EQ(1, OrderHideSwitches().hideUnavailable);
    EXPECT_EQ(L"1", settings.store.values[CMemorySettings::Key(kOrderDetailSettingsPath, L"HideUnavailable")]);
    EXPECT_EQ(std::vector<std::wstring>{L"Q"}, Listed());
    EXPECT_EQ(0, catalogue.Pages().PageStart);
    EXPECT_TRUE(SendMessageW(catalogue.CommandBar().m_hWnd, TB_ISBUTTONCHECKED, CFormCatalogue::kCmdHideUnavailable, 0));
}

TEST_F(CatalogueWindow, AHomeTemplateOutsideTheFolderCountsAsNone) {
    for (const wchar_t* home : {L"..\\prod.htm", L"C:\\prod.htm"}) {
        settings.store.values[CMemorySettings::Key(L"Forms\\form_catalogue", L"HomeTemplate")] = home;
        ShowCatalogue();
        // A refused home template leaves the name empty, and the page then has only the header and
        // the footer although there are products.
        EXPECT_EQ(L"", std::wstring(catalogue.Pages().Template.Text())) << home;
        EXPECT_EQ("<html><body>\n\r\n</body></html>\n\r\n", Index()) << home;
        DestroyWindow(catalogue.m_hWnd);
        ClearFormHistory();
    }
}

TEST_F(CatalogueWindow, AUserFieldFlaggedFIsOfferedAndKeepsTheProductsMarkedOneOrA) {
    ShowCatalogue();
    HWND flags = FindById(catalogue.CommandBar().m_hWnd, IDC_CAT_FLAG);
    ASSERT_NE(nullptr, flags);
    EXPECT_FALSE(IsWindowVisible(flags)) << "no flag field: no box";
    DestroyWindow(catalogue.m_hWnd);
    // AKCE has an F among its flags and POZN does not, so only AKCE is offered once the
    // catalogue's window is made anew.
    data.Row(g_dbfUserFieldDef, {{"AID", L"*"}, {"TblNickn", L"PROD"}, {"IDField", L"AKCE"}, {"Name", L"V akci"},
                                 {"Flags", L"BF"}});
    data.Row(g_dbfUserFieldDef, {{"AID", L"*"}, {"TblNickn", L"PROD"}, {"IDField", L"POZN"}, {"Name", L"Poznámka"},
                                 {"Flags", L"S"}});
    for (const auto& [product, value] : {std::pair{L"P", L"1"}, {L"Q", L"A"}, {L"R", L"0"}})
        data.Row(g_dbfProductUdf, {{"AID", L"*"}, {"RecROWID", product}, {"IDField", L"AKCE"}, {"Data", value}});
    ShowCatalogue();
    flags = FindById(catalogue.CommandBar().m_hWnd, IDC_CAT_FLAG);
    ASSERT_TRUE(IsWindowVisible(flags));
    EXPECT_EQ(2, SendMessageW(flags, CB_GETCOUNT, 0, 0));
    // AKCE stands at index 1. CB_SETCURSEL sends no CBN_SELCHANGE, so the test passes that command
    // to the form itself.
    SendMessageW(flags, CB_SETCURSEL, 1, 0);
    (void)catalogue.OnCommand(MAKEWPARAM(IDC_CAT_FLAG, CBN_SELCHANGE), reinterpret_cast<LPARAM>(flags));
    // P has 1 and Q has A; R's 0 drops it, and so does having no value at all, as with S.
    EXPECT_EQ((std::vector<std::wstring>{L"P", L"Q"}), Listed());
}

TEST_F(CatalogueWindow, PickingQuantitiesCreateOrSetTheLineAndAnUnpricedProductAsksFirst) {
    Header(L"NONE");
    AddLine(L"Q", L"2");
    Open();
    Pick([&](CFormOrderSelect& picking, HWND) {
        CFormOrderSelect::CFormList& list = picking.m_list;
        onUi([&] {
            const int quantity = Position(list, CFormOrderLines::kColOrderPcs);
            // P had no line, so this makes one. Q's line of 2 is set to 0 below and stays in the
            // document, which is why Ordered gives 0 for it and not -1.
            list.SetCellText(list.RowOf(L"P"), quantity, L"5");
            EXPECT_EQ(L"5", PickCell(list, L"P", CFormOrderLines::kColOrderPcs));
            list.SetCellText(list.RowOf(L"Q"), quantity, L"0");
            EXPECT_EQ(L"0", PickCell(list, L"Q", CFormOrderLines::kColOrderPcs));
            EXPECT_EQ(L"", PickCell(list, L"S", CFormOrderLines::kColOrderPcs)) << "no line: empty line cells";
            // R has no price, so the edit asks first; with No the quantity is dropped and no line
            // comes of it.
            boxes.Script({IDNO});
            list.SetCellText(list.RowOf(L"R"), quantity, L"3");
        });
    });
    EXPECT_EQ(5, Ordered(L"P"));
    EXPECT_EQ(0, Ordered(L"Q"));
    EXPECT_EQ(-1, Ordered(L"R"));
    EXPECT_EQ(std::vector<std::wstring>{L"Zboží není v ceníku, přejete si ho přesto přidat do dokladu ?"}, Texts());
}

TEST_F(CatalogueWindow, PickingDeliveredIsEditedOnlyWithAStockMovementWithoutEAndCargoNever) {
    data.Row(g_dbfOrderType, {{"IDOrderType", L"OUT"}, {"Options", L"NO"}});
    data.Row(g_dbfOrderType, {{"IDOrderType", L"OUTE"}, {"Options", L"NOE"}});
    // The O opens Delivered for editing and an E shuts it again: NO gives 1, NOE gives 0, and NN,
    // without an O, gives 0.
    const struct {
        const wchar_t* type;
        int delivered;
    } cases[] = {{L"OUT", 1}, {L"OUTE", 0}, {L"NONE", 0}};
    // The document itself stays of type OUT; each pass puts the options of its own type straight
    // into the order module.
    Header(L"OUT");
    Open();
    for (const auto& c : cases) {
        CModOrder& module = OrderModule();
        CRecordsetMaster types(&g_dbfOrderType);
        ASSERT_TRUE(types.Find(c.type, ColumnKey(CDbfOrderType::kIdOrderType)));
        module.ApplyOrderType(types.GetField(CDbfOrderType::kOptions).GetText().Text(), nullptr, nullptr, nullptr);
        Pick([&](CFormOrderSelect& picking, HWND) {
            CFormOrderSelect::CFormList& list = picking.m_list;
            onUi([&] {
                const int row = list.RowOf(L"P");
                // A hidden column has no list position, and a cell edit needs one, so both columns
                // are added at the end if they are not shown.
                for (int column : {CFormOrderLines::kColCargo, CFormOrderLines::kColDelivered})
                    if (Position(list, column) < 0) list.m_columns.InsertColumnAt(list.m_columns.m_count, column);
                EXPECT_EQ(c.delivered, list.BeginCellEdit(row, Position(list, CFormOrderLines::kColDelivered), nullptr))
                    << c.type;
                // Ends the edit that Delivered may have started before the next cell is tried.
                list.EndCellEdit(false);
                EXPECT_EQ(0, list.BeginCellEdit(row, Position(list, CFormOrderLines::kColCargo), nullptr)) << c.type;
            });
        });
    }
}

TEST_F(CatalogueWindow, PickingFilterTextsLocateOrNarrowByIdOrName) {
    Header(L"NONE");
    Open();
    Pick([&](CFormOrderSelect& picking, HWND) {
        CFormOrderSelect::CFormList& list = picking.m_list;
        // The leading sign decides: a comma only locates, so all four stay and R is marked; a
        // point narrows by id, which leaves out Rohlík though its name starts with R; the plain
        // rad narrows through the name Radler.
        const struct {
            const wchar_t* typed;
            std::vector<std::wstring> listed;
            const wchar_t* located;
        } cases[] = {
            {L",R", {L"P", L"Q", L"R", L"S"}, L"R"},
            {L".R", {L"R"}, nullptr},
            {L"rad", {L"R"}, nullptr},
        };
        for (const auto& c : cases) {
            onUi([&] {
                SetDlgItemTextW(list.m_hWnd, CFormOrderSelect::CFormList::kGroupFirst + 3, c.typed);
                (void)list.ApplyColumnFilters(false);
                std::vector<std::wstring> listed = PickListed(list);
                std::sort(listed.begin(), listed.end());
                EXPECT_EQ(c.listed, listed) << c.typed;
                EXPECT_EQ(c.located ? list.RowOf(c.located) : -1, list.LocatedRow()) << c.typed;
            });
        }
    });
}

TEST_F(CatalogueWindow, PickingGroupsMakeATreeWithoutALevelTwoTableAndAllFilterGroupOne) {
    data.Row(g_dbfGroup1, {{"IDGroup", L"G111"}, {"Name", L"Ležák"}, {"IDParent", L"G11"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"T"}, {"Name", L"Ležák"}, {"Group1", L"G111"}, {"IDVAT", L"1"}});
    Header(L"NONE");
    Open();
    Pick([&](CFormOrderSelect& picking, HWND) {
        CFormOrderSelect::CFormList& list = picking.m_list;
        onUi([&] {
            // With no row in the level two table, the three group choices walk down the one tree
            // of group 1: Nápoje, Pivo, Ležák.
            EXPECT_TRUE(list.Hierarchical());
            EXPECT_EQ((std::vector<std::wstring>{L"G1", L"G2"}), Texts(list.GroupItems(1)));
            // Choices count from 1 over the offered groups, so 1 is G1. Its products come with
            // those of the levels below: S from G1, P and R from G11, T from G111.
            list.ChooseGroup(1, 1);
            EXPECT_EQ(std::vector<std::wstring>{L"G11"}, Texts(list.GroupItems(2)));
            EXPECT_EQ((std::vector<std::wstring>{L"P", L"R", L"S", L"T"}), [&] {
                auto ids = PickListed(list);
                std::sort(ids.begin(), ids.end());
                return ids;
            }());
            list.ChooseGroup(2, 1);
            EXPECT_EQ(std::vector<std::wstring>{L"G111"}, Texts(list.GroupItems(3)));
            list.ChooseGroup(3, 1);
            EXPECT_EQ(std::vector<std::wstring>{L"T"}, PickListed(list));
        });
    });
}

TEST_F(CatalogueWindow, PickingRowsTakeTheirGroupColoursTheBackgroundFromLevelTwoWhenMissing) {
    // A value holds the text colour and then, optionally, the background. G1 has both; G2 has only
    // the text colour, so U keeps G2's blue text and takes the green background from its level two
    // group H1, whose own black text is not used.
    for (const auto& [group, value] : {std::pair{L"G1", L"#FF0000#FFFFFF"}, {L"G2", L"#0000FF"}}) {
        CRecordsetMaster groups(&g_dbfGroup1);
        ASSERT_TRUE(groups.Find(group, ColumnKey(7)));
        groups.GetField(9).SetText(value);
        ASSERT_TRUE(groups.Update());
        data.Touch(g_dbfGroup1);
    }
    data.Row(g_dbfGroup2, {{"IDGroup", L"H1"}, {"Name", L"Chlazené"}, {"Value", L"#000000#00FF00"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"U"}, {"Name", L"Uzené"}, {"Group1", L"G2"}, {"Group2", L"H1"}});
    data.Commit();
    CFormOrderSelect picking(L"K1");
    CRecordsetMaster products(&g_dbfProduct);
    const struct {
        const wchar_t* product;
        COLORREF text, background;
    } cases[] = {{L"S", RGB(0xFF, 0, 0), RGB(0xFF, 0xFF, 0xFF)}, {L"U", RGB(0, 0, 0xFF), RGB(0, 0xFF, 0)}};
    for (const auto& c : cases) {
        ASSERT_TRUE(products.Find(c.product, ColumnKey(CDbfProduct::kIdProduct)));
        COLORREF text = 0, background = 0;
        picking.m_list.RowColours(products, text, background);
        EXPECT_EQ(c.text, text) << c.product;
        EXPECT_EQ(c.background, background) << c.product;
    }
}

TEST_F(CatalogueWindow, PickingTogglesStoreBothSwitchesAndRebuildTheList) {
    data.Row(g_dbfOrderType, {{"IDOrderType", L"OUT"}, {"Options", L"NO"}});
    Header(L"OUT");
    Open();
    Pick([&](CFormOrderSelect& picking, HWND) {
        CFormOrderSelect::CFormList& list = picking.m_list;
        onUi([&] {
            // All four are listed at first. With the document open, SKL counts: P has 10 and Q has
            // 3, while R and S have no stock row.
            EXPECT_EQ(4u, PickListed(list).size());
            (void)list.OnCommand(CFormOrderSelect::CFormList::kCmdHideUnavailable, 0);
            std::vector<std::wstring> listed = PickListed(list);
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ((std::vector<std::wstring>{L"P", L"Q"}), listed);
            EXPECT_TRUE(SendMessageW(list.CommandBar().m_hWnd, TB_ISBUTTONCHECKED,
                                     CFormOrderSelect::CFormList::kCmdHideUnavailable, 0));
        });
    });
    EXPECT_EQ(L"1", settings.store.values[CMemorySettings::Key(kOrderDetailSettingsPath, L"HideUnavailable")]);
    // The other switch was not touched and is still written, as 0.
    EXPECT_EQ(L"0", settings.store.values[CMemorySettings::Key(kOrderDetailSettingsPath, L"HideNotInPriceList")]);
}

TEST_F(CatalogueWindow, PickingActionColumnsShowThePriceListsActionWithoutALineAndNothingForALineWithoutOne) {
    // A1 is a list of type A over the base C1, the document's price list, and its dates take in
    // the document's price date of 15.3.2026. It has a price for S only.
    data.Row(g_dbfPriceList, {{"IDType", L"A"}, {"IDPriceList", L"A1"}, {"IDPriceListBase", L"C1"},
                              {"Name", L"Jarní akce"}, {"DateStart", L"1.1.2020"}, {"DateEnd", L"31.12.2099"}});
    data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"A1"}, {"IDProduct", L"S"}, {"PriceUnit", L"9"}});
    Header(L"NONE", L"15.3.2026");
    AddLine(L"P", L"1");
    Open();
    Pick([&](CFormOrderSelect& picking, HWND) {
        CFormOrderSelect::CFormList& list = picking.m_list;
        onUi([&] {
            EXPECT_EQ(L"Jarní akce", PickCell(list, L"S", CFormOrderLines::kColAction));
            EXPECT_EQ(L"1.1.2020", PickCell(list, L"S", CFormOrderLines::kColActionStart));
            // P has a line without an action, so its action cells are empty.
            EXPECT_EQ(L"", PickCell(list, L"P", CFormOrderLines::kColAction));
            EXPECT_EQ(L"", PickCell(list, L"P", CFormOrderLines::kColActionEnd));
        });
    });
}

TEST_F(CatalogueWindow, PickingASerialWithACountAsksToTakeOne) {
    data.Row(g_dbfOrderType, {{"IDOrderType", L"OUT"}, {"Options", L"NO"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"SER"}, {"Name", L"SER"}, {"Code", L"SER"}, {"Flags", L"S"}, {"IDVAT", L"1"}});
    data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", L"SER"}, {"PriceUnit", L"100"}});
    data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"SER"}, {"StockPcs", L"3"}});
    Header(L"OUT");
    Open();
    Pick([&](CFormOrderSelect& picking, HWND) {
        onUi([&] {
            // The code names product SER, serial S9 and a count of 3. Refusing to cut the count to
            // 1 gives 0 and adds nothing; agreeing gives 1 and a line of one piece.
            boxes.Script({IDNO});
            EXPECT_EQ(0, picking.m_list.OnScannedCode(L"(01)SER(21)S9(30)3"));
            boxes.Script({IDYES});
            EXPECT_EQ(1, picking.m_list.OnScannedCode(L"(01)SER(21)S9(30)3"));
        });
    });
    EXPECT_EQ((std::vector<std::wstring>{L"Sériové číslo musí mít množství pouze 1. Upravit?",
                                         L"Sériové číslo musí mít množství pouze 1. Upravit?"}),
              Texts());
    EXPECT_EQ(1, Ordered(L"SER"));
}

TEST_F(CatalogueWindow, PickingKeepsItsSortAfterOk) {
    Header(L"NONE");
    Open();
    // The remembered sort is kept outside the picking frame, so an earlier test could have left
    // one behind; it starts from the default here.
    RememberedOrderSelectSort() = OrderSelectSort();
    Pick([&](CFormOrderSelect& picking, HWND) {
        onUi([&] { picking.m_list.SortByColumn(Position(picking.m_list, CFormOrderLines::kColProduct), 2, -1); });
    });
    const OrderSelectSort kept = RememberedOrderSelectSort();
    Pick([&](CFormOrderSelect& picking, HWND) {
        // A new frame, not the first one reopened, has to show the same position and direction.
        onUi([&] {
            EXPECT_EQ(kept.position, picking.m_list.SortPosition());
            EXPECT_EQ(kept.descending, (picking.m_list.Mode() & CFormRecordsetFilter::kModeDescending) != 0);
        });
    });
    // Two lists sorted by no column at all would also compare equal above; this rules that out.
    EXPECT_GE(kept.position, 0);
}

TEST_F(CatalogueWindow, TransfersAddressedToTheClientAreAcceptedAndRejectedLineByLine) {
    Header(L"NONE");
    AddLine(L"P", L"1");
    // A free transfer of the other client K2 to K1 with P 2 and Q 3, one taken by another document, one for K3.
    data.Client(L"K2");
    data.Row(g_dbfClient, {{"IDClient", L"K9"}, {"Name", L"Zelenina s.r.o."}});
    // T1 comes from K9, whose name the question shows. T2 already has a document in
    // IDOrderTransfer and T3 is meant for K3, so only T1 is offered to K1.
    data.Row(g_dbfOrder, {{"IDOrder", L"T1"}, {"IDClient", L"K9"}, {"IDClientTransfer", L"K1"}});
    data.Row(g_dbfOrder, {{"IDOrder", L"T2"}, {"IDClient", L"K9"}, {"IDClientTransfer", L"K1"}, {"IDOrderTransfer", L"D7"}});
    data.Row(g_dbfOrder, {{"IDOrder", L"T3"}, {"IDClient", L"K9"}, {"IDClientTransfer", L"K3"}});
    for (const auto& [product, pcs] : {std::pair{L"P", L"2"}, {L"Q", L"3"}})
        data.Row(g_dbfOrderDetail,
                 {{"IDOrder", L"T1"}, {"IDClient", L"K9"}, {"IDProduct", product}, {"OrderPcs", pcs}, {"IDVAT", L"1"}});
    Open();
    Pick([&](CFormOrderSelect& picking, HWND) {
        CFormOrderSelect::CFormTransfer& transfers = picking.m_transfer;
        onUi([&] {
            ASSERT_EQ(1, picking.SelectPage(1, 0));
            (void)transfers.ApplyColumnFilters(false);
            ASSERT_EQ(1, transfers.GetRowCount()) << "T2 belongs to another document, T3 to another client";
            auto akc = [&] {
                return transfers.MoveToRow(&transfers.Cursor(), 0)
                           ? std::wstring(transfers.FormatCellText(&transfers.Cursor(), &transfers.Cursor(), 0).Text())
                           : L"no row";
            };
            EXPECT_EQ(L"0", akc());
            boxes.Script({IDYES});
            // Accepting adds T1's quantities to the document: P goes from 1 to 1 + 2 = 3, and Q,
            // which had no line, gets one of 3.
            transfers.ToggleCheckCell(0, 0);
            EXPECT_EQ(L"1", akc());
            EXPECT_EQ(3, Ordered(L"P"));
            EXPECT_EQ(3, Ordered(L"Q"));
            // The Q line goes, then the transfer is given back: P is lowered and no Q line comes back.
            ASSERT_TRUE(OrderModule().FindOwnLine(CString(L"Q")));
            // Deletes the line that FindOwnLine has just placed the cursor on.
            ASSERT_TRUE(OrderModule().LineCursor.Delete());
            boxes.Script({IDYES});
            transfers.ToggleCheckCell(0, 0);
            EXPECT_EQ(L"0", akc());
        });
    });
    // Giving back takes 2 from P, so 3 - 2 = 1. Q has no line left to lower and does not return as
    // one with a quantity below zero; the -1 here means no line.
    EXPECT_EQ(1, Ordered(L"P"));
    EXPECT_EQ(-1, Ordered(L"Q"));
    ASSERT_EQ(2u, Texts().size()) << testing::PrintToString(Texts());
    EXPECT_EQ(L"Opravdu chcete akceptovat transferový doklad od 'Zelenina s.r.o.,,'?", Texts()[0]);
}

}  // namespace
