// The item grid in its window: the expiry every batch of such a product
// needs before OK, the date picker only for batches the stock does not hold
// yet, serial numbers never edited in place, the total written into an open
// document's line but never a closed one's, new items through the entry or
// the selection form, and the client card's transfer page.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clients/FormClientDetail.h"
#include "database/LookupTable.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/ListFormIds.h"
#include "resources/StockForms2Ids.h"
#include "resources/StockFormIds.h"
#include "stock/FormStockItemDetail.h"
#include "stock/ModStock.h"
#include "stock/StockClientPages.h"
#include "stock/StockDocRules.h"
#include "tables/ListLookups.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

using Item = StockItemColumns;

// The fixture fills the tables with one stock, starts an application object with a main window,
// and drives the global grid forms by window messages. A document test writes its rows with
// Document, opens the line's grid with Open, and then checks the windows, the recorded message
// boxes and the rows read back from the tables. The forms, the active form pointers and the
// current document kind and state are globals that outlive a test, so TearDown puts them back.
class StockItemDetailWindows : public ::testing::Test {
protected:
    // SetUp does not commit the rows it adds. Open commits before it selects anything, and a test
    // that shows a form another way has to call data.Commit() itself.
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfStock, {{"IDStock", L"A"}, {"Type", L"L"}, {"Label", L"Auto"}});
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Alfa"}});
        data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Beta"}});
        // PB is the product for the batch tests, where OK demands an expiry, and PS is the one for
        // the serial number test.
        data.Row(g_dbfProduct, {{"IDProduct", L"PB"}, {"Name", L"Víno"}, {"Flags", L"BX"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"PS"}, {"Name", L"Kávovar"}, {"Flags", L"S"}});
        // The stock holds batch L1 of the wine and serial S1 of the coffee machine.
        data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"PB"}, {"StockPcs", L"4"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"PS"}, {"StockPcs", L"1"}});
        data.Row(g_dbfStockItem, {{"IDStock", L"A"}, {"IDProduct", L"PB"}, {"IDItem", L"L1"}, {"StockPcs", L"4"},
                                  {"Expiration", L"30.11.2026"}});
        data.Row(g_dbfStockItem, {{"IDStock", L"A"}, {"IDProduct", L"PS"}, {"IDItem", L"S1"}, {"StockPcs", L"1"}});
        RegisterListLookups();
        // The common control classes must be registered before the forms create their lists, tabs
        // and date picker. The size field has to be filled in, or the call fails.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so it cannot
        // count on the windows being there.
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        // The frame has to be shown, because IsWindowVisible is false for a child whose parent is
        // hidden, and the tests use it on the editors and pages inside the frame.
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Both pointers start at the main window, so when g_activeForm later names a grid, the
        // navigation must have moved it there.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        RegisterClientStockPages(nullptr);
        // The frame stands last because destroying a window also destroys its children, and the
        // forms live inside it. The forms that were not opened by the test have no window and are
        // passed over.
        for (CFormWnd* form : std::vector<CFormWnd*>{&g_formClientDetail, &g_formClientMoveItemDetail,
                                                     &g_formStockInItemDetail, &g_formStockOutItemDetail, &frame})
            if (form->m_hWnd) form->Destroy();
        // Messages still queued are dropped here, so that none is dispatched while the next test
        // runs.
        DiscardPendingMessages();
        ClearFormHistory();
        // The frame is a member of the fixture and dies with it, so the global pointers must not
        // keep its address.
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        ClearLookupRecordsets();
        // Open sets these two globals. A test that never calls Open would otherwise start with the
        // kind and state of the document before it.
        CurrentStockDocKind = 0;
        CurrentStockDocState = 0;
        // The client list cursor is shared too, and criteria or a sort order left on it could
        // change which clients the next test sees.
        ClientListCursor.SetCriteria(-1, nullptr, 0, true);
        ClientListCursor.FreeSortSlot(-1);
    }

    // A document of the kind on stock A with one line of the product and its items.
    void Document(const wchar_t* id, const wchar_t* type, const wchar_t* state, const wchar_t* product, const wchar_t* pcs,
                  std::vector<std::pair<const wchar_t*, const wchar_t*>> items, const wchar_t* expiration = L"") {
        // The header, its single line and the item rows hang together by stock, document and
        // product. The line's quantity is given apart from the items, so a test can make them
        // differ: 10 on the line against items of 4 and 3 shows whether the grid rewrote it.
        data.Row(g_dbfStockIO, {{"IDStock", L"A"}, {"IDDoc", id}, {"Type", type}, {"State", state}});
        data.Row(g_dbfStockIODetail, {{"IDStock", L"A"}, {"IDDoc", id}, {"IDProduct", product}, {"StockPcs", pcs}});
        // L1 gets the expiry it has on the stock, whatever the caller passes. Any other item gets
        // the expiration argument, which is empty by default, so {L1, 4} and {L2, 3} leave just L2
        // without a date. The comparison goes through std::wstring because two plain pointers
        // would be compared by address. An empty list writes no item rows.
        for (auto [item, count] : items)
            data.Row(g_dbfStockIOItem, {{"IDStock", L"A"}, {"IDDoc", id}, {"IDProduct", product}, {"IDItem", item},
                                        {"StockPcs", count}, {"Expiration", item == std::wstring(L"L1") ? L"30.11.2026" : expiration}});
    }
    // Opens the item grid of the document's line as the document forms leave the modules.
    void Open(CFormStockItemDetail& grid, const wchar_t* id, int kind, int state, const wchar_t* product) {
        // The rows have to be committed before the modules select them. The ASSERTs below leave
        // only this helper, not the test that called it.
        data.Commit();
        CurrentStockDocKind = kind;
        CurrentStockDocState = state;
        // The selection narrows step by step: the stock, then its document, then the document's
        // line. Document writes a single line, so the first one is the line wanted.
        CModStock& docs = StockDocumentsModule();
        ASSERT_TRUE(docs.SelectStock(L"A", 1));
        ASSERT_TRUE(docs.SelectDocument(id));
        ASSERT_TRUE(docs.DetailCursor.MoveFirst(true));
        (void)StockModule().SelectStock(L"A", 1);
        // The grid is told its stock, document and product before Navigate shows it.
        grid.SetContext(L"A", id, product);
        ASSERT_EQ(1, frame.Navigate(&grid, 0, nullptr));
        PumpPendingMessages();
        ASSERT_EQ(&grid, g_activeForm);
    }
    int RowOf(CFormStockItemDetail& grid, const wchar_t* item) {
        // The column constants are not list positions, so the position is looked up first. The
        // result is -1 when no row shows the item.
        const int position = grid.m_columns.FindPosition(CFormStockItemDetail::kColItem);
        for (int r = 0; r < grid.GetRowCount(); ++r)
            if (ListCellText(grid.m_list.m_hWnd, r, position) == item) return r;
        return -1;
    }
    // Clicks a cell as a person would; whether an editor came up over it.
    bool ClickOpensEditor(CFormStockItemDetail& grid, int row, int column, int editorId) {
        // The editor is a child of the grid, found by its control id. If there is none, the answer
        // is false, the same as for an editor that stays hidden.
        HWND editor = GetDlgItem(grid.m_hWnd, editorId);
        // The click is posted and then pumped, so it is handled from the message queue. It carries
        // the row in wParam and the list position of the column in lParam.
        PostMessageW(grid.m_hWnd, CFormRecordsetFilter::kMsgCellClick, static_cast<WPARAM>(row),
                     grid.m_columns.FindPosition(column));
        PumpPendingMessages();
        const bool shown = editor && IsWindowVisible(editor);
        // Escape takes the editor away before the next step. It must store nothing: in the expiry
        // test the picker opens for L2, and the OK after it still finds L2 without a date.
        if (shown) SendMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 0);
        PumpPendingMessages();
        return shown;
    }
    // Reads the line through a recordset of its own, so the value comes from the table and not
    // from the grid. The document id is enough to find it, as each test document has one line.
    // With no line the result is -1, which no test uses as a quantity.
    static double LinePcs(const wchar_t* id) {
        CRecordsetMaster rs(&g_dbfStockIODetail);
        rs.SetCriteria(CDbfStockIODetail::kIdDoc, std::make_unique<CCriteriaString>(id, CCriteria::kEqual), 0, true);
        return rs.MoveFirst(true) ? rs.GetField(CDbfStockIODetail::kStockPcs).GetDouble() : -1;
    }
    // SendMessageW returns when the handler is done, and the pump then handles what the handler
    // posted. A command that keeps a form running until it is answered would not return here and
    // needs DriveWhile.
    static void Command(CFormWnd* form, WPARAM command) {
        SendMessageW(form->m_hWnd, WM_COMMAND, command, 0);
        PumpPendingMessages();
    }

    // Members are destroyed in reverse order, so the frame goes before the application object and
    // the table data goes last.
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

TEST_F(StockItemDetailWindows, ABatchWithoutExpiryKeepsTheGridOpenAndTheTotalGoesIntoTheOpenLine) {
    // The line says 10 and the items add up to 4 + 3 = 7. L1 has its date, L2 has none.
    Document(L"SI0001", L"I", L"P", L"PB", L"10", {{L"L1", L"4"}, {L"L2", L"3"}});
    Open(g_formStockInItemDetail, L"SI0001", stockdoc::kIn, stockdoc::kUnprocessed, L"PB");
    ASSERT_EQ(2, g_formStockInItemDetail.GetRowCount());
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_item_detail.bmp").DistinctColours(), 3u);

    // The date picker opens for the new batch only; the one on the stock keeps its date.
    EXPECT_FALSE(ClickOpensEditor(g_formStockInItemDetail, RowOf(g_formStockInItemDetail, L"L1"),
                                  CFormStockItemDetail::kColExpiration, IDC_ITEM_GRID_DATE));
    EXPECT_TRUE(ClickOpensEditor(g_formStockInItemDetail, RowOf(g_formStockInItemDetail, L"L2"),
                                 CFormStockItemDetail::kColExpiration, IDC_ITEM_GRID_DATE));

    Command(&g_formStockInItemDetail, IDOK);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Šarže L2 nemá zadanou expiraci.", boxes.Shown()[0].text);
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    EXPECT_EQ(&g_formStockInItemDetail, g_activeForm) << "the grid stays open";
    // The first OK's message is cleared, so the empty check at the end speaks for the second OK
    // alone.
    boxes.Clear();

    // With the date given the grid closes, and the line holds what its items add up to.
    CRecordsetMaster items(&g_dbfStockIOItem);
    // The date is written straight into the table and not through the picker, so the second OK has
    // to look at the stored rows again.
    ASSERT_TRUE(items.Find(L"L2", ColumnKey(Item::kIdItem)));
    items.GetField(Item::kExpiration).SetDateTime(CDateTime::Now());
    ASSERT_TRUE(items.Update());
    Command(&g_formStockInItemDetail, IDOK);
    EXPECT_NE(&g_formStockInItemDetail, g_activeForm);
    // The line started at 10 and now holds 7, the sum of its items.
    EXPECT_DOUBLE_EQ(7, LinePcs(L"SI0001"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockItemDetailWindows, AClosedDocumentsLineKeepsItsQuantity) {
    // Both batches have a date here, so a missing expiry cannot be what keeps the line from being
    // written. The items add up to 7 against the line's 10.
    Document(L"SI0002", L"I", L"C", L"PB", L"10", {{L"L1", L"4"}, {L"L2", L"3"}}, L"31.5.2027");
    Open(g_formStockInItemDetail, L"SI0002", stockdoc::kIn, stockdoc::kClosed, L"PB");
    EXPECT_EQ(0u, g_formStockInItemDetail.Mode() & 7);
    Command(&g_formStockInItemDetail, IDOK);
    // OK still closes the grid of a closed document, it just leaves the line as it was.
    EXPECT_NE(&g_formStockInItemDetail, g_activeForm);
    EXPECT_DOUBLE_EQ(10, LinePcs(L"SI0002"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockItemDetailWindows, SerialNumbersAreNeverEditedInPlace) {
    // The document is unprocessed, so it is the serial number and not a closed document that keeps
    // the quantity editor from opening.
    Document(L"SO0001", L"O", L"P", L"PS", L"1", {{L"S1", L"1"}});
    Open(g_formStockOutItemDetail, L"SO0001", stockdoc::kOut, stockdoc::kUnprocessed, L"PS");
    ASSERT_EQ(1, g_formStockOutItemDetail.GetRowCount());
    EXPECT_FALSE(ClickOpensEditor(g_formStockOutItemDetail, 0, CFormStockItemDetail::kColStockPcs, IDC_LIST_CELL_EDIT));
    EXPECT_TRUE(boxes.Shown().empty());
}

// A stock-in line's new items are typed on the entry page, which shows in the grid's place in the
// main window and goes back to the grid, now listing them.
TEST_F(StockItemDetailWindows, NewItemsOfAStockInLineComeThroughTheEntryPageInTheGridsPlace) {
    // The line asks for 2 and has no items yet. The test later enters exactly 2, and OK then
    // closes without a question.
    Document(L"SI0003", L"I", L"P", L"PB", L"2", {});
    Open(g_formStockInItemDetail, L"SI0003", stockdoc::kIn, stockdoc::kUnprocessed, L"PB");
    ASSERT_EQ(0, g_formStockInItemDetail.GetRowCount());
    Command(&g_formStockInItemDetail, CFormRecordsetFilter::kCmdAdd);
    // The pointer is kept because OK changes g_activeForm, and the page's window is looked at once
    // more after that.
    CFormWnd* page = g_activeForm;
    ASSERT_TRUE(page && page != &g_formStockInItemDetail);
    ASSERT_TRUE(page->IsKindOf("CFormStockItemEntry"));
    ASSERT_TRUE(page->m_hWnd && IsWindowVisible(page->m_hWnd));
    EXPECT_TRUE(IsChild(frame.m_hWnd, page->m_hWnd)) << "the page lives in the main window, not in a dialog of its own";
    EXPECT_FALSE(IsWindowVisible(g_formStockInItemDetail.m_hWnd));
    EXPECT_EQ(L"Víno", driver.Text(frame.m_hWnd));
    EXPECT_EQ(L"Šarže:", driver.Text(page->m_hWnd, IDC_ITEM_ENTRY_ID_LABEL));
    EXPECT_TRUE(driver.SetText(driver.Child(page->m_hWnd, IDC_ITEM_ENTRY_ID), L"L5"));
    EXPECT_TRUE(driver.SetText(driver.Child(page->m_hWnd, IDC_STOCK_ITEM_AMOUNT), L"2"));
    // Apply adds the typed batch while the page stays open, and the entered total, shown with two
    // decimals, follows it.
    Command(page, IDC_STOCK_ITEM_APPLY);
    EXPECT_EQ(L"2.00", driver.Text(page->m_hWnd, IDC_STOCK_ITEM_ENTERED));
    // A page that was not painted, or has no text on it, would fall short of the dark pixels asked
    // for here.
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_item_entry_page.bmp").DarkPixelsIn(page->m_hWnd), 20u);

    Command(page, IDOK);
    EXPECT_EQ(&g_formStockInItemDetail, g_activeForm) << "OK goes back to the grid";
    EXPECT_FALSE(IsWindowVisible(page->m_hWnd));
    EXPECT_GE(RowOf(g_formStockInItemDetail, L"L5"), 0) << "the grid lists the new batch";
    CRecordsetMaster items(&g_dbfStockIOItem);
    // The row is read back from the table to show that the typed batch was stored under this
    // document, with the quantity typed for it.
    ASSERT_TRUE(items.Find(L"L5", ColumnKey(Item::kIdItem)));
    EXPECT_STREQ(L"SI0003", items.GetField(Item::kIdDoc).GetText().Text());
    EXPECT_DOUBLE_EQ(2, items.GetField(Item::kStockPcs).GetDouble());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockItemDetailWindows, NewItemsOfAStockOutLineAreChosenInTheSelectionForm) {
    data.Row(g_dbfStockIO, {{"IDStock", L"A"}, {"IDDoc", L"SO0003"}, {"Type", L"O"}, {"State", L"P"}});
    data.Row(g_dbfStockIODetail, {{"IDStock", L"A"}, {"IDDoc", L"SO0003"}, {"IDProduct", L"PB"}, {"StockPcs", L"2"}});
    Open(g_formStockOutItemDetail, L"SO0003", stockdoc::kOut, stockdoc::kUnprocessed, L"PB");
    std::string opened;
    // Cancelling a selection can raise a question. Yes lets the form close, while No would keep it
    // open and leave the command below waiting.
    boxes.Script({IDYES});
    // The Add command does not return while the selection form is up, so the second function waits
    // for that form and answers it in the meantime.
    DriveWhile([&] { SendMessageW(g_formStockOutItemDetail.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0); },
               [&] {
                   ASSERT_TRUE(driver.WaitUntil([&] {
                       CFormWnd* active = g_activeForm;
                       return active && active != &g_formStockOutItemDetail && active->m_hWnd &&
                              IsWindowVisible(active->m_hWnd);
                   }));
                   CFormWnd* active = g_activeForm;
                   // The kind of form is only noted here and compared after it has closed. A wrong
                   // form is cancelled as well, so the test fails on the comparison and does not
                   // hang.
                   opened = active->IsKindOf("CFormStockItemSelect") ? "CFormStockItemSelect" : "another form";
                   PostMessageW(active->m_hWnd, WM_COMMAND, IDCANCEL, 0);
               });
    PumpPendingMessages();
    EXPECT_EQ("CFormStockItemSelect", opened);
    boxes.Forget();
}

TEST_F(StockItemDetailWindows, AClientWithATransferDocumentGetsItsPageUntilTheDocumentGoes) {
    // The document is filed under the client's own id as its stock, and that is what ties it to
    // the card of K1.
    data.Row(g_dbfStockIO, {{"IDStock", L"K1"}, {"IDDoc", L"SM0009"}, {"Type", L"M"}, {"State", L"A"}});
    data.Row(g_dbfStockIOItem, {{"IDStock", L"K1"}, {"IDDoc", L"SM0009"}, {"IDProduct", L"PB"}, {"IDItem", L"L7"},
                                {"StockPcs", L"2"}});
    data.Commit();
    RegisterStockClientPages();
    // The tabs are read anew on each call, because the set of pages can differ from one showing of
    // the card to the next.
    auto tabs = [&] { return TabTexts(g_formClientDetail.MainControl()); };
    ASSERT_EQ(1, g_formClientDetail.ShowRecord(L"K1"));
    PumpPendingMessages();
    std::vector<std::wstring> shown = tabs();
    ASSERT_EQ(1, std::count(shown.begin(), shown.end(), L"Sklad"));
    // TabCtrl_SetCurFocus notifies the parent of the change as a click does, where
    // TabCtrl_SetCurSel would move the tab silently and the page would not be shown.
    TabCtrl_SetCurFocus(g_formClientDetail.MainControl(),
                        static_cast<int>(std::find(shown.begin(), shown.end(), L"Sklad") - shown.begin()));
    PumpPendingMessages();
    ASSERT_EQ(&g_formClientMoveItemDetail, g_activeForm);
    EXPECT_EQ(1, g_formClientMoveItemDetail.GetRowCount());
    EXPECT_EQ(L"L7", ListCellText(g_formClientMoveItemDetail.m_list.m_hWnd, 0,
                                  g_formClientMoveItemDetail.m_columns.FindPosition(CFormStockItemDetail::kColItem)));

    // The document goes (as an exchange takes it away): the next showing has no page.
    Command(&g_formClientDetail, IDCANCEL);
    CRecordsetMaster transfer(&g_dbfStockIO);
    // The test deletes the header row and does not touch the item row of L7, so it is the header
    // that decides whether the card gets the page.
    ASSERT_TRUE(transfer.Find(L"SM0009", ColumnKey(CDbfStockIO::kIdDoc)));
    ASSERT_TRUE(transfer.Delete());
    data.Commit();
    ASSERT_EQ(1, g_formClientDetail.ShowRecord(L"K1"));
    PumpPendingMessages();
    shown = tabs();
    EXPECT_EQ(0, std::count(shown.begin(), shown.end(), L"Sklad"));
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
