// The movement history in its windows: the products moved on the chosen
// stock (another stock at once when chosen), a product's closed movements
// with the quantity before, the signed change and after, the items tab of a
// batch product only, and a move's receipt opening the move itself.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/LookupTable.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDocDetail.h"
#include "stock/FormStockProductMoveDetail.h"
#include "stock/FormStockProductMoveFrame.h"
#include "stock/FormStockProductMoveList.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "tables/ListLookups.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// Runs the stock history forms as real windows over a small set of table rows and checks what the
// user would read in them. Each test starts from the rows written in SetUp, moves from the product
// list to a product's movements by window messages, and compares the displayed cell texts. The
// forms are globals that outlive a test, so TearDown destroys their windows and resets the stock
// choice and document state they share. Messages are posted or sent and then pumped, and the
// checks rely on that pumping having finished.
class StockHistoryWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfStock, {{"IDStock", L"A"}, {"Type", L"L"}, {"Label", L"Auto"}});
        data.Row(g_dbfStock, {{"IDStock", L"B"}, {"Type", L"S"}, {"Label", L"Centrála"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"P1"}, {"Name", L"Mléko"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"P2"}, {"Name", L"Chléb"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"PB"}, {"Name", L"Víno"}, {"Flags", L"B"}});
        // Quantities are unsigned here and the type decides the sign shown later: SO0001 takes 3
        // from 10, SV0001 adds 2.5 to 4. The remaining rows mostly exist to be filtered out, by
        // open state or by the other stock.
        Document(L"A", L"SO0001", L"O", L"C", L"P1", L"3", L"10");
        Document(L"A", L"SV0001", L"V", L"C", L"P1", L"2.5", L"4");
        Document(L"A", L"SO0002", L"O", L"P", L"P1", L"1", L"7");  // still open
        Document(L"B", L"SI0009", L"I", L"C", L"P2", L"5", L"0");
        Document(L"B", L"SO0009", L"O", L"C", L"P1", L"8", L"9");  // the other stock's
        // A receipt on A and its move on B carry the same number after the prefix, 0012001. The
        // last test follows that pair from one stock to the other.
        Document(L"A", L"SC0012001", L"C", L"C", L"PB", L"2", L"1");
        Document(L"B", L"SM0012001", L"M", L"C", L"PB", L"2", L"6");
        // The batch line repeats the receipt's quantities, 2 on top of 1, so the items tab has one
        // row to show for PB.
        data.Row(g_dbfStockIOItem, {{"IDStock", L"A"}, {"IDDoc", L"SC0012001"}, {"IDProduct", L"PB"}, {"IDItem", L"L1"},
                                    {"StockPcs", L"2"}, {"OldStPcs", L"1"}});
        data.Commit();
        RegisterListLookups();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        // A fixed size keeps the label and combo positions, and the screenshots, independent of
        // the default window size.
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        // The main window comes last, after the forms opened from it. A test that stopped early
        // may not have created some of them, hence the handle check.
        for (CFormWnd* form : std::vector<CFormWnd*>{&g_formStockMoveDetail, &g_formStockProductMoveItems,
                                                     &g_formStockProductMoves, &g_formStockProductMoveFrame,
                                                     &g_formStockProductMoveList, &frame})
            if (form->m_hWnd) form->Destroy();
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        ClearLookupRecordsets();
        // Without this the next test would open the list on the stock chosen here, for example B,
        // instead of on the first one.
        g_formStockProductMoveList.IdStock.Empty();
        CurrentStockDocKind = CurrentStockDocState = 0;
    }
    // Writes a header and exactly one line under the same stock and document keys. Nothing is
    // visible to the forms' checks until SetUp commits. Every document gets the same date, so the
    // date cannot tell two movements apart.
    void Document(const wchar_t* stock, const wchar_t* id, const wchar_t* type, const wchar_t* state,
                  const wchar_t* product, const wchar_t* pcs, const wchar_t* old) {
        data.Row(g_dbfStockIO, {{"IDStock", stock}, {"IDDoc", id}, {"Type", type}, {"State", state},
                                {"Date", L"15.12.2026 09:00:00"}});
        data.Row(g_dbfStockIODetail,
                 {{"IDStock", stock}, {"IDDoc", id}, {"IDProduct", product}, {"StockPcs", pcs}, {"OldStockPcs", old}});
    }
    // Reads the texts as displayed, not the table values, so formatting is tested too. The column
    // number is the form's own identifier and is translated to its current position first; the
    // same number can mean different data in another form.
    static std::vector<std::wstring> Column(CFormRecordsetFilter& form, int column) {
        std::vector<std::wstring> texts;
        const int position = form.m_columns.FindPosition(column);
        for (int r = 0; r < form.GetRowCount(); ++r) texts.push_back(ListCellText(form.m_list.m_hWnd, r, position));
        return texts;
    }
    // The list on its first stock; a product's movements open with a double click on its row.
    void OpenProduct(const wchar_t* product) {
        if (g_activeForm != &g_formStockProductMoveList) {
            ASSERT_EQ(1, frame.Navigate(&g_formStockProductMoveList, 0, nullptr));
            PumpPendingMessages();
        }
        const std::vector<std::wstring> products = Column(g_formStockProductMoveList, 0);
        const auto at = std::find(products.begin(), products.end(), product);
        // A failed assertion leaves only this helper, not the calling test.
        ASSERT_NE(products.end(), at);
        // The row index travels in the first parameter, so the product is looked up in the
        // displayed order, whatever that is. The message is only queued here; the pump below opens
        // the form.
        PostMessageW(g_formStockProductMoveList.m_hWnd, CFormRecordsetFilter::kMsgCellDoubleClick,
                     static_cast<WPARAM>(at - products.begin()), 0);
        PumpPendingMessages();
        ASSERT_EQ(&g_formStockProductMoves, g_activeForm);
    }
    std::vector<std::wstring> Tabs() { return TabTexts(g_formStockProductMoveFrame.MainControl()); }

    // Members are destroyed in reverse order, so the table data outlives the frame and the
    // application object.
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

TEST_F(StockHistoryWindows, TheListShowsEachProductOfTheChosenStockOnceAndFollowsTheCombo) {
    ASSERT_EQ(1, frame.Navigate(&g_formStockProductMoveList, 0, nullptr));
    PumpPendingMessages();
    std::vector<std::wstring> products = Column(g_formStockProductMoveList, 0);
    // Sorted because the test is about which products appear, not their order. P1 has two
    // documents on A that differ in state, yet must give one row.
    std::sort(products.begin(), products.end());
    EXPECT_EQ((std::vector<std::wstring>{L"P1", L"PB"}), products) << "the representative's own stock first";
    HWND combo = GetDlgItem(g_formStockProductMoveList.m_hWnd, IDC_MOVE_STOCK);
    // The stock can be chosen, and its caption stands beside the combo, below the command bar.
    EXPECT_TRUE(IsWindowEnabled(combo));
    RECT label = {}, bar = {}, box = {};
    // All three rectangles are in screen coordinates, so they compare directly although they
    // belong to different windows.
    GetWindowRect(GetDlgItem(g_formStockProductMoveList.m_hWnd, IDC_MOVE_STOCK_LABEL), &label);
    GetWindowRect(g_formStockProductMoveList.CommandBar().m_hWnd, &bar);
    GetWindowRect(combo, &box);
    EXPECT_GE(label.top, bar.bottom);
    EXPECT_LT(label.top, box.bottom);
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (text[0] == L'B') SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    // CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause is
    // sent by hand.
    SendMessageW(g_formStockProductMoveList.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MOVE_STOCK, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(combo));
    PumpPendingMessages();
    products = Column(g_formStockProductMoveList, 0);
    std::sort(products.begin(), products.end());
    // B's documents cover P2, P1 and PB, one each.
    EXPECT_EQ((std::vector<std::wstring>{L"P1", L"P2", L"PB"}), products);
    // A blank window would have fewer than three colours.
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_history_list.bmp").DistinctColours(), 3u);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockHistoryWindows, ClosedMovementsShowBeforeChangeAndAfter) {
    OpenProduct(L"P1");
    EXPECT_EQ((std::vector<std::wstring>{L"Produkty"}), Tabs());
    CFormStockProductMoveDetail& page = g_formStockProductMoves;
    // By default: date, document, before, change, after.
    EXPECT_EQ((std::vector<std::wstring>{L"Datum", L"Doklad", L"Stav před", L"Změna", L"Stav po"}),
              ListColumnTitles(page.m_list.m_hWnd));
    // SO0002 is missing because it is still open, SO0009 because it belongs to B.
    EXPECT_EQ((std::vector<std::wstring>{L"SO0001", L"SV0001"}), Column(page, CFormStockProductMoveDetail::kColDoc));
    EXPECT_EQ((std::vector<std::wstring>{L"10", L"4"}), Column(page, 5));
    // After is before plus the signed change: 10 - 3 = 7 and 4 + 2.5 = 6.5.
    EXPECT_EQ((std::vector<std::wstring>{L"7", L"6.5"}), Column(page, 6));
    EXPECT_EQ((std::vector<std::wstring>{L"-3", L"2.5"}), Column(page, 7));
    // The stored time, 09:00:00, is not shown.
    EXPECT_EQ((std::vector<std::wstring>{L"15.12.2026", L"15.12.2026"}), Column(page, CFormStockProductMoveDetail::kColDate));
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_history_movements.bmp").DistinctColours(), 3u);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockHistoryWindows, ABatchProductHasItsItemsTabAndAReceiptOpensItsMove) {
    OpenProduct(L"PB");
    // PB carries the flag B, which P1 lacks, and so gets the second tab.
    EXPECT_EQ((std::vector<std::wstring>{L"Produkty", L"Šarže"}), Tabs());
    CFormStockProductMoveDetail& page = g_formStockProductMoves;
    ASSERT_EQ((std::vector<std::wstring>{L"SC0012001"}), Column(page, CFormStockProductMoveDetail::kColDoc));
    // 1 before plus 2 received.
    EXPECT_EQ((std::vector<std::wstring>{L"3"}), Column(page, 6));

    // The items tab: exactly two decimals.
    TabCtrl_SetCurFocus(g_formStockProductMoveFrame.MainControl(), 1);
    // Changing the tab focus notifies the parent as a click would, and the page switch is complete
    // only after pumping.
    PumpPendingMessages();
    ASSERT_EQ(&g_formStockProductMoveItems, g_activeForm);
    // Column 5 is the batch here, while in the movements page it is the quantity before.
    EXPECT_EQ((std::vector<std::wstring>{L"L1"}), Column(g_formStockProductMoveItems, 5));
    EXPECT_EQ((std::vector<std::wstring>{L"1.00"}), Column(g_formStockProductMoveItems, 6));
    EXPECT_EQ((std::vector<std::wstring>{L"3.00"}), Column(g_formStockProductMoveItems, 7));

    // The receipt's number opens the move that made it, read-only.
    PostMessageW(g_formStockProductMoveItems.m_hWnd, CFormRecordsetFilter::kMsgCellClick, 0,
                 g_formStockProductMoveItems.m_columns.FindPosition(CFormStockProductMoveDetail::kColDoc));
    PumpPendingMessages();
    ASSERT_EQ(&g_formStockMoveDetail, g_activeForm);
    CRecordsetMaster& header = StockDocumentsModule().HeaderCursor;
    ASSERT_TRUE(header.IsOnRow());
    // The click was on SC0012001 of stock A, yet the shared header cursor now stands on SM0012001
    // of stock B.
    EXPECT_STREQ(L"SM0012001", header.GetField(CDbfStockIO::kIdDoc).GetText().Text());
    // The masked bits are those for adding, deleting and changing.
    EXPECT_EQ(0u, g_formStockMoveDetail.Mode() & 7);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
