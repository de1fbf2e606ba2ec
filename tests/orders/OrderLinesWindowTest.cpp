// The lines page of the order document in its window: the computed cells,
// which cells may be edited, deleting with renumbering, the delivered
// quantity check before a close, the scanned-code entry with its questions,
// and the quick-entry settings that answer them.
#include "tests/orders/OrderLinesFixture.h"

#include <algorithm>

#include "orders/FormOrderLineDetail.h"
#include "orders/FormQuickEntry.h"
#include "orders/OrderItemSelection.h"
#include "resources/OrderLineIds.h"
#include "resources/OrderPrintIds.h"

namespace {

using namespace orderlinestest;

TEST_F(OrderLines, TheComputedCellsShowStockPricesAndActionsAndStayEmptyWhereNothingIsKnown) {
    Header(L"OUT");
    // The amounts are given and not calculated: the total cell is 25 + 5.25 = 30.25, and the
    // discounted price is the base for 2 pieces, 25 / 2 = 12.50.
    AddLine(L"P", {{"OrderPcs", L"2"}, {"UnitPrice", L"12.5"}, {"Base", L"25"}, {"TotalVAT", L"5.25"},
                   {"IDDiscount", L"D10"}, {"IDAction", L"A1"}});
    // Neither GONE nor OLD has a row in the price list table. The name cells then fall back to the
    // ID, while the action dates have nothing to show.
    AddLine(L"Q", {{"OrderPcs", L"0"}, {"UnitPrice", L"20"}, {"IDDiscount", L"GONE"}, {"IDAction", L"OLD"}});
    AddLine(L"SER", {{"OrderPcs", L"0"}, {"UnitPrice", L"20"}, {"IDDiscount", L"D10"}});
    Open();
    ASSERT_EQ(3, lines().GetRowCount());
    const struct {
        const wchar_t* product;
        int column;
        const wchar_t* text;
    } cases[] = {
        {L"P", CFormOrderLines::kColDiscount, L"Sleva 10"},
        {L"Q", CFormOrderLines::kColDiscount, L"GONE"},            // the list is gone: its ID
        {L"P", CFormOrderLines::kColPriceBase, L"12.50/25.00"},
        {L"P", CFormOrderLines::kColTotal, L"30.25"},
        {L"P", CFormOrderLines::kColDiscounted, L"12.50"},          // 25 / 2
        {L"Q", CFormOrderLines::kColDiscounted, L"20.00"},          // nothing ordered, the list gone: 20
        {L"SER", CFormOrderLines::kColDiscounted, L"18.00"},        // nothing ordered: 20 less 10 %
        {L"P", CFormOrderLines::kColMobile, L"5"},
        {L"P", CFormOrderLines::kColCentral, L""},                 // no central stock row
        {L"Q", CFormOrderLines::kColMobile, L""},                  // no row on the mobile stock
        {L"P", CFormOrderLines::kColAvailable, L"5"},
        {L"Q", CFormOrderLines::kColAvailable, L""},               // exactly 0 available
        {L"P", CFormOrderLines::kColAction, L"Jarní akce"},
        {L"P", CFormOrderLines::kColActionStart, L"1.3.2026"},
        {L"P", CFormOrderLines::kColActionEnd, L"31.3.2026"},
        {L"Q", CFormOrderLines::kColAction, L"OLD"},               // the action is gone: its ID
        {L"Q", CFormOrderLines::kColActionStart, L""},
        {L"SER", CFormOrderLines::kColAction, L""},                // no action: nothing
        {L"SER", CFormOrderLines::kColActionEnd, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.column) + L" " + c.product);
        EXPECT_EQ(c.text, Cell(c.product, c.column));
    }
    // At least three different colours show that the page was really painted and is not a blank
    // area.
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"order_lines.bmp").DistinctColours(), 3u);
}

// All cases run on one order. The first pass creates it with both products, and the later passes
// rewrite the order type in the header row and open the document again.
TEST_F(OrderLines, TheDeliveredCellIsEditedOnlyWithAStockMovementWithoutOptionEAndNeverForSerials) {
    const struct {
        const wchar_t* type;
        const wchar_t* product;
        int editable;
    } cases[] = {
        {L"OUT", L"P", 1}, {L"OUTE", L"P", 0}, {L"NONE", L"P", 0}, {L"OUT", L"SER", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.type) + L" " + c.product);
        CRecordsetMaster headers(&g_dbfOrder);
        if (headers.MoveFirst()) {
            headers.GetField(CDbfOrder::kIdOrderType).SetText(c.type);
            ASSERT_TRUE(headers.Update());
            data.Touch(g_dbfOrder);
        } else {
            Header(c.type);
            AddLine(L"P", {{"OrderPcs", L"2"}});
            AddLine(L"SER", {{"OrderPcs", L"0"}});
        }
        // The lines page is left first, so that Open enters it anew under the order type of this
        // case.
        ShowHeader();
        Open();
        const int row = RowOf(c.product);
        ASSERT_GE(row, 0);
        // The editor takes a position in the list and not a descriptor column, hence the
        // translation by Position.
        EXPECT_EQ(c.editable, lines().BeginCellEdit(row, Position(CFormOrderLines::kColDelivered), nullptr));
        // The editor is closed before the next case opens the document again.
        lines().EndCellEdit(false);
    }
}

// Three lines of 10, 20 and 30 total 60. Without P the total is 50, and the numbers close up: Q
// moves from 2 to 1 and SER from 3 to 2.
TEST_F(OrderLines, DeletingLinesRenumbersTheRestAndTheTotalFollows) {
    Header(L"NONE");
    AddLine(L"P", {{"OrderPcs", L"1"}, {"UnitPrice", L"10"}, {"Base", L"10"}});
    AddLine(L"Q", {{"OrderPcs", L"1"}, {"UnitPrice", L"20"}, {"Base", L"20"}});
    AddLine(L"SER", {{"OrderPcs", L"1"}, {"UnitPrice", L"30"}, {"Base", L"30"}});
    Open();
    lines().RecalcAndReload();
    EXPECT_EQ(L"60.00", std::wstring(lines().TotalText().Text()));
    // The answer has to be ready beforehand, because the question appears inside the SendMessageW
    // call below, which does not return until the command is done.
    boxes.Script({IDYES});
    lines().ClearSelection();
    // The delete command works on the selected rows, so the selection is cleared and then set to P
    // alone.
    ListView_SetItemState(lines().m_list.m_hWnd, RowOf(L"P"), LVIS_SELECTED, LVIS_SELECTED);
    SendMessageW(lines().m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdDelete, 0);
    PumpPendingMessages();
    boxes.Forget();
    EXPECT_EQ(L"50.00", std::wstring(lines().TotalText().Text()));
    std::vector<std::wstring> numbered;
    CRecordsetMaster rows(&g_dbfOrderDetail);
    // The numbers are read from the table, which shows that the renumbering was saved and not
    // merely displayed.
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        numbered.push_back(std::wstring(rows.GetField(Line::kIdProduct).GetText().Text()) + L"#" +
                           rows.GetField(Line::kLine).GetText().Text());
    EXPECT_EQ((std::vector<std::wstring>{L"Q#1", L"SER#2"}), numbered);
}

// The line has 3 ordered and 2 delivered in every case, and just the options differ. With E and R
// the user decides, with E alone the close is stopped after a message, and without E nothing is
// shown.
TEST_F(OrderLines, AShortLineUnderOptionEStopsACloseOrAsksWithOptionR) {
    const struct {
        const wchar_t* type;
        int answer;
        int result;
        const wchar_t* text;
    } cases[] = {
        {L"OUTER", IDYES, 1, L"Požadované množství některého produktu neodpovídá dodanému množství, mám pokračovat?"},
        {L"OUTER", IDNO, 0, L"Požadované množství některého produktu neodpovídá dodanému množství, mám pokračovat?"},
        {L"OUTE", IDOK, 0, L"Dodané množství neodpovídá počtu kusů, nastavte znovu počet kusů. Nebo některá z položek "
                           L"obsahuje sériová čísla. Ta je třeba nastavit."},
        {L"OUT", 0, 1, nullptr},
    };
    Header(L"OUTER");
    AddLine(L"P", {{"OrderPcs", L"3"}, {"DeliveredPcs", L"2"}});
    data.Commit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CModOrder& module = OrderModule();
        // The check receives nothing but a window, so the order and its options come from the
        // shared order module. Setting that context by hand replaces opening the document.
        module.SetContext(nullptr, L"K1", nullptr, L"D1", L"C1", nullptr, CDateTime::Zero());
        CRecordsetMaster types(&g_dbfOrderType);
        ASSERT_TRUE(types.Find(c.type, ColumnKey(CDbfOrderType::kIdOrderType)));
        // The options of the case are applied directly, so the order type stored in the header
        // row, OUTER, can stay the same for all cases.
        module.ApplyOrderType(types.GetField(CDbfOrderType::kOptions).GetText().Text(), nullptr, nullptr, nullptr);
        // An answer of 0 marks the case in which no box is expected, so nothing is scripted for
        // it.
        if (c.answer) boxes.Script({c.answer});
        EXPECT_EQ(c.result, orderdoc::CheckDeliveredQuantities(frame.m_hWnd) ? 1 : 0);
        EXPECT_EQ(c.text ? std::vector<std::wstring>{c.text} : std::vector<std::wstring>{}, Texts());
        // Without this the texts of one case would be counted in the next.
        boxes.Clear();
    }
}

// With ItemsExist at 2, adding to a present product asks. The line starts at 1 and two scans bring
// it to 3 with a single question. Entering the page again forgets the product last confirmed, so
// the third scan asks, and No leaves the 3 as it is.
TEST_F(OrderLines, ScanningTheSameCodeAgainAddsWithoutAskingUntilThePageIsEnteredAgain) {
    QuickEntry(settings, L"ItemsExist", L"2");
    Header(L"NONE");
    AddLine(L"P", {{"OrderPcs", L"1"}});
    Open();
    // One answer is scripted for two scans, because the second scan must not ask.
    boxes.Script({IDYES});
    EXPECT_EQ(1, Scan(L"P"));
    EXPECT_EQ(1, Scan(L"P"));
    EXPECT_EQ(3, Ordered(L"P"));
    EXPECT_EQ(std::vector<std::wstring>{L"Zboží je již do dokladu přidáno. Přidat položku do dokladu ?"}, Texts());
    boxes.Clear();
    ShowHeader();
    ShowLines();
    boxes.Script({IDNO});
    EXPECT_EQ(0, Scan(L"P"));
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(3, Ordered(L"P"));
}

// The codes are element strings in the GS1 manner: (01) names the product, which here is its Code
// column, and (21) the serial number.
TEST_F(OrderLines, ScannedSerialNumbersTakeOneEachAndAreRefusedTwiceOrWhenNotOnStock) {
    Header(L"OUT");
    Open();
    EXPECT_EQ(1, Scan(L"(01)SER(21)S1"));
    EXPECT_EQ(1, Ordered(L"SER"));
    // A scan writes two things that have to agree: the quantity on the line and a row for the
    // serial number.
    EXPECT_EQ(std::vector<std::wstring>{L"S1=1"}, Items());
    // The same serial number again.
    EXPECT_EQ(0, Scan(L"(01)SER(21)S1"));
    EXPECT_EQ(std::vector<std::wstring>{L"Sériové číslo je již do dokladu přidáno!"}, Texts());
    boxes.Clear();
    // A serial number the stock does not know.
    EXPECT_EQ(0, Scan(L"(01)SER(21)S9"));
    EXPECT_EQ(std::vector<std::wstring>{L"Sériové číslo / šarže S9 není registrované na skladě!"}, Texts());
    boxes.Clear();
    // After two refusals a valid serial number still goes to the same line. The quantity of 2 also
    // shows that the refused scans added nothing.
    EXPECT_EQ(1, Scan(L"(01)SER(21)S2"));
    EXPECT_EQ(2, Ordered(L"SER"));
}

// The count in (30) is 3, but a serial number stands for one piece. No gives up the scan and
// leaves no line behind, and Yes takes 1 instead of 3.
TEST_F(OrderLines, AScannedSerialWithACountAsksToTakeOneAndABatchWithAnotherExpiryIsRefused) {
    Header(L"OUT");
    Open();
    boxes.Script({IDNO});
    EXPECT_EQ(0, Scan(L"(01)SER(21)S1(30)3"));
    EXPECT_EQ(std::vector<std::wstring>{L"Sériové číslo musí mít množství pouze 1. Upravit?"}, Texts());
    EXPECT_EQ(-1, Ordered(L"SER"));
    boxes.Clear();
    boxes.Script({IDYES});
    EXPECT_EQ(1, Scan(L"(01)SER(21)S1(30)3"));
    boxes.Forget();
    EXPECT_EQ(1, Ordered(L"SER"));
    // The (17) field is a date as year, month and day, so 280101 is 1 January 2028. Batch L1 is on
    // stock with 31 December 2027, and the difference refuses the scan before a line is created.
    EXPECT_EQ(0, Scan(L"(01)BAT(17)280101(10)L1(30)2"));
    EXPECT_EQ(std::vector<std::wstring>{L"Šarže má zadánu jinou expiraci, než je skladem."}, Texts());
    EXPECT_EQ(-1, Ordered(L"BAT"));
}

// Client K2 has a product list that contains Q and not P. P is refused without a line, and Q goes
// through on the same document.
TEST_F(OrderLines, AProductNotListedForTheClientIsRefusedWhateverTheReactions) {
    data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"ProductList", L"1"}});
    data.Listing(L"K2", L"Q");
    // The row is written directly because Header would set client K1. The ID must still be D1,
    // since Open looks for that order.
    data.Row(g_dbfOrder, {{"IDOrder", L"D1"}, {"IDClient", L"K2"}, {"IDOrderType", L"NONE"}, {"IDPriceList", L"C1"}});
    Open();
    EXPECT_EQ(0, Scan(L"P"));
    EXPECT_EQ(-1, Ordered(L"P"));
    EXPECT_TRUE(boxes.Shown().empty());  // a timed message, no box
    EXPECT_EQ(1, Scan(L"Q"));
}

// ---- The quick-entry settings ------------------------------------------------------------------

TEST_F(OrderLines, QuickEntrySettingsDefaultAndTheDefaultQuantityRisesToTheProductsStep) {
    CFormQuickEntrySettings quick;
    // SetUp has stored 50 under this key. It has to be removed before the built-in default of 5000
    // can be seen.
    settings.store.values.erase(CMemorySettings::Key(CFormQuickEntrySettings::kSettingsPath, L"MessageTimeLimit"));
    EXPECT_EQ(0, quick.GetItem());
    EXPECT_EQ(1, quick.GetPcs());
    EXPECT_EQ(5000, quick.GetMessageTimeLimit());
    EXPECT_EQ(0, quick.GetItemsExist());
    EXPECT_EQ(0, quick.GetStockPcsAskType());
    // With check type 0 the answer is yes without a box, so no reply is scripted.
    EXPECT_EQ(1, quick.AskByCheckType(frame.m_hWnd, quick.GetItemsExist(), 1686, 1687, 0, 0));
    EXPECT_DOUBLE_EQ(1, quick.GetDefaultPcs(nullptr));
    data.Row(g_dbfProduct, {{"IDProduct", L"SIX"}, {"AddOrderPcs", L"6"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"HALF"}, {"AddOrderPcs", L"0.5"}});
    data.Commit();
    // The quantity is raised to the next multiple of the product's step: with step 6, 1 becomes 6
    // and 10 becomes 12. With step 0.5, 2 is already a multiple and stays. P has no step and keeps
    // 3, and a setting of 0 counts as 1.
    const struct {
        const wchar_t* pcs;
        const wchar_t* product;
        double quantity;
    } cases[] = {
        {L"0", nullptr, 1}, {L"1", L"SIX", 6}, {L"10", L"SIX", 12}, {L"2", L"HALF", 2}, {L"3", L"P", 3},
    };
    for (const auto& c : cases) {
        // One settings object serves all cases, so this also requires that the stored quantity is
        // read again on every call.
        QuickEntry(settings, L"Pcs", c.pcs);
        EXPECT_DOUBLE_EQ(c.quantity, quick.GetDefaultPcs(c.product)) << c.pcs;
    }
}

// With StockPcsAskType at 1 the shortage is a warning and not a refusal: 7 pieces are scanned
// against 5 on stock, and all 7 are ordered.
TEST_F(OrderLines, AWarningForAShortageClosesItselfAndTheLineIsAdded) {
    QuickEntry(settings, L"StockPcsAskType", L"1");
    // The 50 ms from SetUp would be too short to measure reliably, so the warning gets 300 ms
    // here.
    QuickEntry(settings, L"MessageTimeLimit", L"300");
    Header(L"OUT");
    Open();
    const DWORD start = GetTickCount();
    EXPECT_EQ(1, Scan(L"(01)P(30)7"));
    // The bound lies below 300 because GetTickCount advances in steps of several milliseconds. The
    // unsigned difference stays right even when the counter wraps around.
    EXPECT_GE(GetTickCount() - start, 250u);  // the warning stood for its time
    EXPECT_EQ(7, Ordered(L"P"));
}

TEST_F(OrderLines, TheSettingsFormShowsSecondsAndStoresMilliseconds) {
    // 2500 ms is no whole number of seconds, which shows how the form rounds: the field reads 2,
    // with the fraction dropped.
    QuickEntry(settings, L"MessageTimeLimit", L"2500");
    QuickEntry(settings, L"ItemsDuplicated", L"3");
    CFormQuickEntrySettings form;
    ASSERT_TRUE(form.CreateModeless(&frame, nullptr));
    (void)form.ExchangeData(0);
    EXPECT_EQ(L"2", driver.Text(form.m_hWnd, 1177));
    EXPECT_EQ(L"1", driver.Text(form.m_hWnd, 1106));
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(form.m_hWnd, 1188)));
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(form.m_hWnd, 1168)));
    SetDlgItemTextW(form.m_hWnd, 1177, L"3");
    // CheckDlgButton changes one button and leaves the others of its group alone, so the old
    // choice is unchecked by hand before the new one is set.
    CheckDlgButton(form.m_hWnd, 1168, BST_UNCHECKED);
    CheckDlgButton(form.m_hWnd, 1170, BST_CHECKED);
    (void)form.ExchangeData(1);
    // A second object reads the values back, so they must have reached the store and not just the
    // form. ItemsDuplicated was not touched and has to survive the exchange as 3.
    CFormQuickEntrySettings read;
    EXPECT_EQ(3000, read.GetMessageTimeLimit());
    EXPECT_EQ(2, read.GetItem());
    EXPECT_EQ(3, read.GetItemsDuplicated());
    // The form is a local object, so its window is destroyed before the object goes out of scope.
    DestroyWindow(form.m_hWnd);
}

}  // namespace

namespace {

using namespace orderlinestest;

// The two locks are independent: NoDiscount on the line disables the discount, and option E on the
// order type disables the delivered quantity. The ordered quantity stays open in all three cases.
TEST_F(OrderLines, TheLineDetailLocksTheDiscountOfANoDiscountLineAndTheDeliveredQuantityUnderOptionE) {
    struct Case {
        const wchar_t* type;
        const wchar_t* noDiscount;
        bool discount, delivered;
    } cases[] = {{L"OUT", L"0", true, true}, {L"OUT", L"1", false, true}, {L"OUTE", L"0", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.type) + L" " + c.noDiscount);
        CRecordsetMaster headers(&g_dbfOrder);
        // Later passes reuse the order of the first one. Both the header type and the NoDiscount
        // of the line are rewritten, so that no case inherits a value from the one before.
        if (headers.MoveFirst()) {
            headers.GetField(CDbfOrder::kIdOrderType).SetText(c.type);
            ASSERT_TRUE(headers.Update());
            data.Touch(g_dbfOrder);
            CRecordsetMaster rows(&g_dbfOrderDetail);
            ASSERT_TRUE(rows.MoveFirst());
            rows.GetField(Line::kNoDiscount).SetText(c.noDiscount);
            ASSERT_TRUE(rows.Update());
            data.Touch(g_dbfOrderDetail);
        } else {
            Header(c.type);
            AddLine(L"P", {{"OrderPcs", L"2"}, {"NoDiscount", c.noDiscount}, {"Comment", L"ráno"}});
        }
        ShowHeader();
        Open();
        lines().ClearSelection();
        // The detail command opens the selected line, so P has to be the one selected row.
        ListView_SetItemState(lines().m_list.m_hWnd, RowOf(L"P"), LVIS_SELECTED, LVIS_SELECTED);
        SendMessageW(lines().m_hWnd, WM_COMMAND, CFormOrderLines::kCmdLineDetail, 0);
        PumpPendingMessages();
        CFormOrderLines::CFormDetail& page = OrderLineDetailForm();
        ASSERT_NE(nullptr, page.m_hWnd);
        EXPECT_TRUE(boxes.Shown().empty()) << "no longer a message that it is missing";
        EXPECT_EQ(L"P", driver.Text(page.m_hWnd, IDC_LD_PRODUCT));
        // IsWindowEnabled returns a BOOL, and the comparison turns it into a bool that can be
        // compared with the expected value.
        EXPECT_EQ(c.discount, IsWindowEnabled(GetDlgItem(page.m_hWnd, IDC_LD_DISCOUNT)) != FALSE);
        EXPECT_EQ(c.delivered, IsWindowEnabled(GetDlgItem(page.m_hWnd, IDC_LD_DELIVERED_PCS)) != FALSE);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page.m_hWnd, IDC_LD_ORDER_PCS)));
        // A changed comment is the line's once the page is left with OK.
        driver.SetText(GetDlgItem(page.m_hWnd, IDC_LD_COMMENT), L"večer");
        SendMessageW(page.m_hWnd, WM_COMMAND, IDOK, 0);
        PumpPendingMessages();
        CRecordsetMaster rows(&g_dbfOrderDetail);
        ASSERT_TRUE(rows.MoveFirst());
        EXPECT_EQ(L"večer", std::wstring(rows.GetField(Line::kComment).GetText().Text()));
        // The page is a shared form. Its window is destroyed here if OK has left it open, so that
        // the next case starts with a new one.
        if (page.m_hWnd) DestroyWindow(page.m_hWnd);
        PumpPendingMessages();
    }
}

}  // namespace

// ---- The serial numbers and batches of a line ------------------------------------------------

namespace {

using namespace orderlinestest;

// Returns a pointer into the selection's own list, or null when the item is not there. Look the
// entry up again after a change to the selection instead of keeping the pointer.
const COrderItemSelection::Entry* EntryOf(const COrderItemSelection& selection, const wchar_t* item) {
    for (const COrderItemSelection::Entry& entry : selection.Entries())
        if (entry.idItem.Equals(item)) return &entry;
    return nullptr;
}

// Gives the index that Toggle and SetCount expect. An unknown item gives the size of the list,
// which is no valid index, so test for it where the item may be absent.
size_t IndexOf(const COrderItemSelection& selection, const wchar_t* item) {
    for (size_t i = 0; i < selection.Entries().size(); ++i)
        if (selection.Entries()[i].idItem.Equals(item)) return i;
    return selection.Entries().size();
}

// Four serial numbers are offered for a maximum of 3. Once three are ticked, the fourth stays
// unticked and adding is closed. Unticking S2 brings the total down to 2 and opens it again.
TEST_F(OrderLines, AtTheMaximumNoFurtherSerialIsTickedAndNoneCanBeAdded) {
    // The fourth serial number has to be written before Open, which commits the rows.
    data.Row(g_dbfStockItem, {{"IDStock", L"SKL"}, {"IDProduct", L"SER"}, {"IDItem", L"S4"}, {"StockPcs", L"1"}});
    Header(L"OUT");
    Open();
    COrderItemSelection serials(L"D1", L"SER", 3, true);
    serials.Load(true);
    ASSERT_EQ(4u, serials.Entries().size());
    for (const wchar_t* item : {L"S1", L"S2", L"S3"}) (void)serials.Toggle(IndexOf(serials, item));
    EXPECT_DOUBLE_EQ(3, serials.Total());
    (void)serials.Toggle(IndexOf(serials, L"S4"));
    EXPECT_FALSE(EntryOf(serials, L"S4")->ticked);
    EXPECT_FALSE(serials.CanAdd(true));
    // One unticked: room again.
    (void)serials.Toggle(IndexOf(serials, L"S2"));
    EXPECT_TRUE(serials.CanAdd(true));
}

// The limits are the maximum given to the selection and the 10 pieces of batch L1. Typing 8 with a
// maximum of 5 gives 5, and typing 15 with a maximum of 20 gives 10. With option R the same 15
// stays, as it is below 20.
TEST_F(OrderLines, ABatchCountIsCutToTheRemainderAndOnAStockOutToTheStock) {
    const struct {
        const wchar_t* type;
        double maximum;
        const wchar_t* typed;
        double count;
    } cases[] = {
        {L"OUT", 5, L"8", 5},     // the remainder
        {L"OUT", 20, L"15", 10},  // the batch's stock
        {L"OUTER", 20, L"15", 15},  // R: the stock does not bind
    };
    Header(L"OUT");
    data.Commit();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.type) + L" " + c.typed);
        CModOrder& module = OrderModule();
        // The order type is put into the order module without opening a document. This has to
        // happen before the selection is created, so that the selection works under the options of
        // this case.
        module.SetContext(nullptr, L"K1", nullptr, L"D1", L"C1", nullptr, CDateTime::Zero());
        CRecordsetMaster types(&g_dbfOrderType);
        ASSERT_TRUE(types.Find(c.type, ColumnKey(CDbfOrderType::kIdOrderType)));
        module.ApplyOrderType(types.GetField(CDbfOrderType::kOptions).GetText().Text(), L"SKL", nullptr, nullptr);
        (void)StockModule().SelectStock(L"SKL", 1);
        // Every case gets its own selection, and nothing is saved, so the cases do not influence
        // each other.
        COrderItemSelection batches(L"D1", L"BAT", c.maximum, true);
        batches.Load(true);
        const size_t at = IndexOf(batches, L"L1");
        ASSERT_LT(at, batches.Entries().size());
        (void)batches.Toggle(at);
        // The batch is ticked first, and the typed text then replaces the count.
        batches.SetCount(at, c.typed);
        EXPECT_DOUBLE_EQ(c.count, batches.Entries()[at].count);
    }
}

TEST_F(OrderLines, TypedNumbersAreCheckedOnTheStockAndAnUntickedItemLeavesTheDocument) {
    Header(L"OUT");
    // The serial number is already part of the document, so Load has to show it ticked.
    data.Row(g_dbfOrderDetailItem, {{"IDOrder", L"D1"}, {"IDProduct", L"SER"}, {"IDItem", L"S1"}, {"Count", L"1"}});
    Open();
    COrderItemSelection serials(L"D1", L"SER", 3, true);
    serials.Load(true);
    ASSERT_TRUE(EntryOf(serials, L"S1") && EntryOf(serials, L"S1")->ticked);
    // A serial number the stock does not know, on a stock-out without R.
    EXPECT_FALSE(serials.Add(frame.m_hWnd, L"1", L"S9"));
    EXPECT_EQ(std::vector<std::wstring>{L"Sériové číslo / šarže S9 není registrované na skladě!"}, Texts());
    // The refused number must not stay in the list either, or Save could write it to the document.
    EXPECT_EQ(nullptr, EntryOf(serials, L"S9"));
    (void)serials.Toggle(IndexOf(serials, L"S1"));
    // Unticking changes the selection in memory. It is Save that removes the row of S1 from the
    // table.
    serials.Save();
    EXPECT_TRUE(Items().empty());
}

// Two numbers are saved under option R: one typed in and unknown to the stock, and a long one from
// the stock. The typed one looks like a date, so it is kept as the batch number and also fills the
// expiration.
TEST_F(OrderLines, ABatchNumberReadAsADateBecomesTheExpirationAndALongBatchIsKeptWhole) {
    // The length matters: the same 32 characters must come back from the stock, from the saved
    // document and from the selection loaded again.
    const std::wstring whole = L"LOT-2027-0123456789-ABCDEFGHIJKL";  // 32 characters
    ASSERT_EQ(32u, whole.size());
    data.Row(g_dbfStockItem, {{"IDStock", L"SKL"}, {"IDProduct", L"BAT"}, {"IDItem", whole.c_str()}, {"StockPcs", L"4"},
                              {"Expiration", L"30.6.2028"}});
    Header(L"OUTER");
    Open();
    COrderItemSelection batches(L"D1", L"BAT", 10, true);
    batches.Load(true);
    ASSERT_TRUE(batches.Add(frame.m_hWnd, L"2", L"31.12.2029"));  // not on stock: R lets it in
    const COrderItemSelection::Entry* dated = EntryOf(batches, L"31.12.2029");
    ASSERT_TRUE(dated);
    EXPECT_EQ(2029, dated->expiration.Time().wYear);
    EXPECT_EQ(12, dated->expiration.Time().wMonth);
    EXPECT_EQ(31, dated->expiration.Time().wDay);
    (void)batches.Toggle(IndexOf(batches, whole.c_str()));
    batches.Save();
    std::vector<std::wstring> items = Items();
    // The order of rows in the table is not part of the test, so the list is sorted. A digit sorts
    // before a letter, which puts the date first.
    std::sort(items.begin(), items.end());
    EXPECT_EQ((std::vector<std::wstring>{L"31.12.2029=2", whole + L"=1"}), items);
    // Reopened: the long batch once, ticked.
    COrderItemSelection again(L"D1", L"BAT", 10, true);
    again.Load(true);
    // The batch is known both from the stock and from the document. The two have to meet in one
    // entry, and an ID cut short on one side would give no such match.
    EXPECT_EQ(1, std::count_if(again.Entries().begin(), again.Entries().end(),
                               [&](const COrderItemSelection::Entry& e) { return e.idItem.Equals(whole.c_str()); }));
    EXPECT_TRUE(EntryOf(again, whole.c_str())->ticked);
}

}  // namespace

// ---- The quick entry -----------------------------------------------------------------------

namespace {

using namespace orderlinestest;

// Adds the quick entry window to the order document. A test calls Open and then Start, because the
// entry works on the order that is open.
class QuickEntryForm : public OrderLines {
protected:
    // Every product has its price in the basic list, so that no line asks about the price list.
    void SetUp() override {
        OrderLines::SetUp();
        for (const wchar_t* product : {L"P", L"Q", L"SER", L"BAT", L"SRV"})
            data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", product}, {"PriceUnit", L"10"}});
    }
    void Start() {
        ASSERT_TRUE(entry.CreateModeless(&frame, nullptr));
        PumpPendingMessages();
    }
    void TearDown() override {
        // The entry window has to go first, since the base class destroys its owner frame and ends
        // the application.
        if (entry.m_hWnd) DestroyWindow(entry.m_hWnd);
        OrderLines::TearDown();
    }
    // The product found by its ID with the quantity typed; "Přidat" (0) or "Nová" (1).
    int Enter(const wchar_t* id, const wchar_t* quantity, int newLine = 0) {
        // The search comes before the quantity, so the typed value is what Add reads. A null
        // quantity leaves the field as the search left it.
        SetDlgItemTextW(entry.m_hWnd, IDC_QN_ID, id);
        entry.Search();
        if (quantity) SetDlgItemTextW(entry.m_hWnd, IDC_QN_PCS, quantity);
        return entry.Add(newLine);
    }
    // The entry is given the address of the central stock held by the shared lines form, so both
    // work on the same object.
    CFormQuickEntry entry{&OrderLinesForm().CentralStock()};
};

// The quantities add up on one line: 3*4 gives 12, and 2,5 with a decimal comma brings it to 14.5.
// Zero and the broken expression leave 14.5 unchanged.
TEST_F(QuickEntryForm, QuantitiesAreExpressionsAndNothingIsAddedForZeroOrNonsense) {
    Header(L"NONE");
    Open();
    Start();
    const struct {
        const wchar_t* typed;
        int added;
        double ordered;
    } cases[] = {{L"3*4", 1, 12}, {L"2,5", 1, 14.5}, {L"0", 0, 14.5}, {L"x+", 0, 14.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(c.added, Enter(L"P", c.typed));
        EXPECT_DOUBLE_EQ(c.ordered, Ordered(L"P"));
        if (!c.added) {
            // After a refusal the focus returns to the quantity, so it can be typed again at once.
            EXPECT_EQ(GetDlgItem(entry.m_hWnd, IDC_QN_PCS), GetFocus());
        }
    }
}

// The entry remembers the product confirmed last and no others: P asks once for two additions, Q
// asks, and P then asks again. P started at 1 and got three pieces, which makes 4.
TEST_F(QuickEntryForm, AddingToAPresentProductAsksOncePerProductAndNewLinesAskPerDiscountList) {
    QuickEntry(settings, L"ItemsExist", L"2");
    QuickEntry(settings, L"ItemsDuplicated", L"2");
    Header(L"NONE");
    AddLine(L"P", {{"OrderPcs", L"1"}});
    AddLine(L"Q", {{"OrderPcs", L"1"}});
    Open();
    Start();
    const wchar_t* asked = L"Zboží je již do dokladu přidáno. Přidat položku do dokladu ?";
    boxes.Script({IDYES});
    EXPECT_EQ(1, Enter(L"P", L"1"));
    EXPECT_EQ(1, Enter(L"P", L"1"));  // the same product: not again
    EXPECT_EQ(std::vector<std::wstring>{asked}, Texts());
    boxes.Clear();
    boxes.Script({IDYES});
    EXPECT_EQ(1, Enter(L"Q", L"1"));  // another product asks
    EXPECT_EQ(std::vector<std::wstring>{asked}, Texts());
    boxes.Clear();
    boxes.Script({IDYES});
    EXPECT_EQ(1, Enter(L"P", L"1"));  // and then the first one again
    EXPECT_EQ(std::vector<std::wstring>{asked}, Texts());
    EXPECT_DOUBLE_EQ(4, Ordered(L"P"));
    boxes.Clear();
    // "Nová" with the line's own (empty) discount list asks; with another list it does not.
    const wchar_t* duplicate = L"Doklad již obsahuje shodnou položku. Přidat položku do dokladu ?";
    // With the last argument of 1 the entry is to make a new line. The line of Q has the same
    // empty discount list, so it counts as a duplicate, and No adds nothing.
    boxes.Script({IDNO});
    EXPECT_EQ(0, Enter(L"Q", L"1", 1));
    EXPECT_EQ(std::vector<std::wstring>{duplicate}, Texts());
    boxes.Clear();
    // Enter cannot be used here, because the discount list has to be chosen between the search and
    // the adding.
    SetDlgItemTextW(entry.m_hWnd, IDC_QN_ID, L"Q");
    entry.Search();
    HWND lists = GetDlgItem(entry.m_hWnd, IDC_QN_DISCOUNT);
    // The entry is found by its exact text, and -1 starts the search at the top of the list.
    // CB_SETCURSEL sends no change notification to the form.
    SendMessageW(lists, CB_SETCURSEL,
                 static_cast<WPARAM>(SendMessageW(lists, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(L"Sleva 10"))),
                 0);
    SetDlgItemTextW(entry.m_hWnd, IDC_QN_PCS, L"1");
    EXPECT_EQ(1, entry.Add(1));
    const std::vector<std::wstring> shown = Texts();
    // Just the duplicate question is ruled out. Other questions may appear and do not matter here.
    EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), duplicate));
    int linesOfQ = 0;
    CRecordsetMaster rows(&g_dbfOrderDetail);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        linesOfQ += rows.GetField(Line::kIdProduct).GetText().Equals(L"Q") ? 1 : 0;
    EXPECT_EQ(2, linesOfQ);  // a line of its own
}

// P has 5 pieces on stock and 6 are entered. Under option E this is a plain refusal that leaves no
// line behind, although no reaction to shortages was set.
TEST_F(QuickEntryForm, UnderOptionEAQuantityAboveTheStockIsRefusedWithoutAQuestion) {
    Header(L"OUTE");
    Open();
    Start();
    EXPECT_EQ(0, Enter(L"P", L"6"));  // 5 on stock
    EXPECT_EQ(std::vector<std::wstring>{L"Požadované množství není na skladě!"}, Texts());
    EXPECT_DOUBLE_EQ(-1, Ordered(L"P"));
}

TEST_F(QuickEntryForm, AScannedCountIsShownAndAddedOnlyByTheButtons) {
    Header(L"NONE");
    Open();
    Start();
    // A scan in this window fills the product and the quantity and writes nothing. The line
    // appears with the Add call below, unlike a scan on the lines page, which adds at once.
    entry.OnScannedCode(L"(01)P(30)6");
    EXPECT_EQ(L"P", driver.Text(entry.m_hWnd, IDC_QN_ID));
    EXPECT_EQ(L"6", driver.Text(entry.m_hWnd, IDC_QN_PCS));
    EXPECT_DOUBLE_EQ(-1, Ordered(L"P"));
    EXPECT_EQ(1, entry.Add(0));
    EXPECT_DOUBLE_EQ(6, Ordered(L"P"));
}

TEST_F(QuickEntryForm, TheSpinnerOfAServiceReaches32767) {
    // SRV is not among the products of SetUp, although its price is there, so it is written here
    // before Open commits.
    data.Row(g_dbfProduct, {{"IDProduct", L"SRV"}, {"Name", L"Montáž"}, {"Flags", L"V"}, {"IDVAT", L"1"}});
    Header(L"OUT");
    Open();
    Start();
    // The service has no stock to limit it, while P gets 6, one above its 5 pieces on stock.
    const struct {
        const wchar_t* product;
        int top;
    } cases[] = {{L"SRV", 32767}, {L"P", 6}};
    for (const auto& c : cases) {
        SetDlgItemTextW(entry.m_hWnd, IDC_QN_ID, c.product);
        entry.Search();
        // The message returns the range through these two pointers. Starting at -1, a control that
        // does not answer cannot match an expected top.
        int low = -1, high = -1;
        SendDlgItemMessageW(entry.m_hWnd, IDC_QN_SPIN, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                            reinterpret_cast<LPARAM>(&high));
        EXPECT_EQ(c.top, high) << c.product;
    }
}

}  // namespace
