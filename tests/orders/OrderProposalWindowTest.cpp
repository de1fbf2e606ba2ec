// The order proposal in its windows: the take-over into the open document
// with its questions, prices and clearing, the scanned code, the detail
// form's discount check, the settings page, and the client card's page.
#include "tests/orders/OrderLinesFixture.h"

#include <algorithm>

#include "clients/FormClientDetail.h"
#include "orders/FormOrderProposalList.h"
#include "orders/ModOrderProposal.h"
#include "orders/OrderProposalCardPage.h"
#include "resources/OrderLineIds.h"

namespace {

using namespace orderlinestest;
using Prop = CModOrderProposal;

// Compared as a whole text with the recorded boxes, so a change of wording, accents or punctuation
// in the program has to be repeated here.
const wchar_t kTakeOverQuestion[] = L"Opravdu chcete uvedená množství přidat do dokladu?";

// Each test writes proposal rows, opens the document and drives the proposal page, then reads the
// result back from the tables through new recordsets. A check on Proposed or LineField therefore
// proves what was stored, while the page's row count proves what the list shows.
class OrderProposals : public OrderLines {
protected:
    // The tests add these rows before they open the document or the card. Price and discount
    // default to empty, which is a proposal without either, not one with a price of 0.
    void Proposal(const wchar_t* client, const wchar_t* product, const wchar_t* pcs, const wchar_t* price = L"",
                  const wchar_t* discount = L"") {
        data.Row(g_dbfOrderProposal, {{"IDClient", client}, {"IDProduct", product}, {"OrderPcs", pcs},
                                      {"UnitPrice", price}, {"IDDiscount", discount}});
    }
    // The client's proposal as "product=quantity", sorted.
    std::vector<std::wstring> Proposed(const wchar_t* client) {
        // Sorting makes the result independent of the order of entry: rows entered as P, Q, BAT
        // come back as BAT, P, Q. The quantity loses its decimals, so 2.5 would read as "=2".
        std::vector<std::wstring> out;
        CRecordsetMaster rows(&g_dbfOrderProposal);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(Prop::kIdClient).GetText().Equals(client))
                out.push_back(std::wstring(rows.GetField(Prop::kIdProduct).GetText().Text()) + L"=" +
                              std::to_wstring(static_cast<int>(rows.GetField(Prop::kOrderPcs).GetDouble())));
        std::sort(out.begin(), out.end());
        return out;
    }
    CFormOrderProposalList& page() { return OrderProposalPage(); }
    // The page is found by its form, not by a fixed index, so the order of the document's pages
    // doesn't matter. Entries without a page are passed over, and the messages posted by the
    // switch are handled before the caller goes on.
    void ShowProposals() {
        for (int i = 0; i < detail().GetPageCount(); ++i)
            if (detail().GetPage(i) && detail().GetPage(i)->form == &page()) (void)detail().SelectPage(i, 0);
        PumpPendingMessages();
    }
    // Gives the value from the first line of the product, whichever document holds it. A product
    // without a line gives -1, which keeps it apart from a line whose value is 0.
    double LineField(const wchar_t* product, int column) {
        CRecordsetMaster rows(&g_dbfOrderDetail);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(Line::kIdProduct).GetText().Equals(product)) return rows.GetField(column).GetDouble();
        return -1;
    }
    // A take-over of K1's proposal with the ClrProposal setting given.
    void TakeOverWith(const wchar_t* clear) {
        // The setting is stored before the document and its page are opened. An empty value leaves
        // the proposal in place after the take-over, "R" clears it.
        settings.store.values[CMemorySettings::Key(CFormOrderProposalList::kSettingsPath, L"ClrProposal")] = clear;
        Header(L"OUT");
        Proposal(L"K1", L"P", L"3");
        Proposal(L"K1", L"Q", L"2");    // nothing of it on stock: asked, declined
        Proposal(L"K1", L"BAT", L"0");  // nothing proposed: skipped
        Proposal(L"K9", L"P", L"4");    // another client's
        Open();
        ShowProposals();
        // P, Q and the zero row BAT are listed; the row of K9 is not.
        ASSERT_EQ(3, page().GetRowCount());
        // Declining the question adds nothing.
        boxes.Script({IDNO});
        // SendMessageW returns only after the command has been handled, so the answers must be
        // scripted before it and the recorded texts are complete right after it.
        SendMessageW(page().m_hWnd, WM_COMMAND, CFormOrderProposalList::kCmdTakeOver, 0);
        EXPECT_EQ(std::vector<std::wstring>{kTakeOverQuestion}, Texts());
        EXPECT_EQ(-1, Ordered(L"P"));
        // Without this the declined question would stand in front of the texts expected from the
        // second take-over.
        boxes.Clear();
        // The answers are used in order: yes to the take-over, no to the overdraw of Q.
        boxes.Script({IDYES, IDNO});
        SendMessageW(page().m_hWnd, WM_COMMAND, CFormOrderProposalList::kCmdTakeOver, 0);
        PumpPendingMessages();
        // The list must match exactly, so it also proves that P with 3 pieces and BAT with 0 raise
        // no question of their own.
        EXPECT_EQ((std::vector<std::wstring>{kTakeOverQuestion, L"Požadované množství produktu 'Q' není k dispozici, "
                                                                 L"chcete ho přesto přidat od dokladu?"}),
                  Texts());
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(L"Návrh", boxes.Shown()[0].caption);
        EXPECT_EQ(3, Ordered(L"P"));
        EXPECT_EQ(-1, Ordered(L"Q"));
        EXPECT_EQ(-1, Ordered(L"BAT"));
        // Checked with either setting, since both tests come through here: clearing must stop at
        // the document's own client.
        EXPECT_EQ(std::vector<std::wstring>{L"P=4"}, Proposed(L"K9"));
    }
};

// With the setting empty even P, which was taken over, keeps its proposed 3 pieces; a second
// take-over would offer it again.
TEST_F(OrderProposals, TakeOverAsksAndSkipsADeclinedOverdraw) {
    TakeOverWith(L"");
    EXPECT_EQ((std::vector<std::wstring>{L"BAT=0", L"P=3", L"Q=2"}), Proposed(L"K1"));
    EXPECT_EQ(3, page().GetRowCount());
}

// Clearing goes by client and not by what was added: Q was declined and BAT skipped, yet both rows
// go along with P.
TEST_F(OrderProposals, TakeOverWithREmptiesTheClientsProposalDeclinedRowsIncluded) {
    TakeOverWith(L"R");
    EXPECT_EQ(std::vector<std::wstring>{}, Proposed(L"K1"));
    EXPECT_EQ(0, page().GetRowCount());
}


// The lock stops the user's editing, not the take-over: 7.5 reaches the line of P although the
// price cells refuse to open both in the proposal list and in the document's lines.
TEST_F(OrderProposals, AProposalPriceEntersTheLineWhilePricesStayLocked) {
    Header(L"NONE");
    Proposal(L"K1", L"P", L"2", L"7.5");
    Proposal(L"K1", L"Q", L"1", L"", L"D10");
    Open();
    OrderModule().DisablePriceChange = 1;
    ShowProposals();
    // The list's own price and discount cells are locked.
    for (int column : {CFormOrderProposalList::kColUnitPrice, CFormOrderProposalList::kColDiscount}) {
        // Cells are opened by position while the constants name columns, so the mapping is
        // searched backwards. A column that has no position leaves -1 and is skipped, because
        // there is no cell to try.
        int position = -1;
        for (int p = 0; p < page().m_columns.m_count; ++p)
            if (page().m_columns.PositionToColumn(p) == column) position = p;
        if (position >= 0) {
            EXPECT_EQ(0, page().BeginCellEdit(0, position, nullptr)) << column;
        }
    }
    boxes.Script({IDYES});
    EXPECT_EQ(1, page().TakeOver());
    EXPECT_DOUBLE_EQ(7.5, LineField(L"P", Line::kUnitPrice));
    EXPECT_DOUBLE_EQ(1, LineField(L"Q", Line::kOrderPcs));
    // The take-over must leave the lock as it found it; the refused price cell of the new line
    // below depends on it.
    EXPECT_EQ(1, OrderModule().DisablePriceChange);
    ShowLines();
    const int row = RowOf(L"P");
    // A missing line ends the test here, before a negative row could be passed to the cell editor.
    ASSERT_GE(row, 0);
    EXPECT_EQ(0, lines().BeginCellEdit(row, Position(CFormOrderLines::kColUnitPrice), nullptr));
    OrderModule().DisablePriceChange = 0;
}

TEST_F(OrderProposals, AScannedCodeAddsItsQuantityOrTheDefaultQuantity) {
    // The default quantity of 3 is what a scan without a usable quantity adds.
    QuickEntry(settings, L"Pcs", L"3");
    Header(L"NONE");
    Proposal(L"K1", L"P", L"1");
    Open();
    ShowProposals();
    const struct {
        const wchar_t* code;
        int result;
        std::vector<std::wstring> proposed;
    } cases[] = {
        {L"P", 1, {L"P=4"}},                          // quantity 0: the default quantity
        {L"(01)Q(30)2", 1, {L"P=4", L"Q=2"}},          // a new row with the scanned quantity
        {L"(01)Q(30)0", 1, {L"P=4", L"Q=5"}},
        {L"(30)2", 0, {L"P=4", L"Q=5"}},               // no product
    };
    // The cases build on one another, so their order matters. P starts at 1 and gets the default
    // 3, giving 4; Q enters with its scanned 2; a scanned 0 counts as no quantity and adds 3,
    // giving 5; the code without a product returns 0 and changes nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.result, page().OnScannedCode(c.code));
        EXPECT_EQ(c.proposed, Proposed(L"K1"));
    }
    // Repeated scans raise the existing row: three accepted codes leave two rows.
    EXPECT_EQ(2, page().GetRowCount());
}

TEST_F(OrderProposals, TheDetailFormRefusesADiscountAboveTheClientsLimit) {
    CRecordsetMaster clients(&g_dbfClient);
    ASSERT_TRUE(clients.MoveFirst());
    // The limit of 10 lies between the two outcomes: the discount of 12 added below exceeds it,
    // the stored D10 does not.
    clients.GetField(SalesData::ColumnOf(g_dbfClient, "MaxDiscount")).SetText(L"10");
    ASSERT_TRUE(clients.Update());
    data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"D12"}, {"Name", L"Sleva 12"}, {"Coefficient", L"12"}});
    Header(L"NONE");
    Proposal(L"K1", L"P", L"2", L"", L"D10");
    Open();
    ShowProposals();
    page().OpenDetailForm(0);
    PumpPendingMessages();
    CFormOrderProposalList::CFormDetail& form = page().m_detail;
    ASSERT_TRUE(form.m_hWnd);
    EXPECT_EQ(L"P", driver.Text(form.m_hWnd, IDC_PD_ID));
    HWND combo = GetDlgItem(form.m_hWnd, IDC_PD_DISCOUNT);
    // The combo shows names while the record holds identifiers, hence "Sleva 10" here and D10 in
    // the stored column.
    EXPECT_EQ(L"Sleva 10", driver.Text(combo));
    const struct {
        const wchar_t* chosen;
        std::vector<std::wstring> messages;
        const wchar_t* shown;
        const wchar_t* stored;
    } cases[] = {
        {L"Sleva 12", {L"Tato výše slevy není pro zákazníka povolena !"}, L"Sleva 10", L"D10"},
        {L"", {}, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The search can't find an empty text, so for the empty choice "-" is searched only as a
        // filler; its result is ignored and item 0 is selected instead.
        const LRESULT at = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(*c.chosen ? c.chosen : L"-"));
        SendMessageW(combo, CB_SETCURSEL, *c.chosen ? static_cast<WPARAM>(at) : 0, 0);
        // CB_SETCURSEL sends no notification to the parent, so the test sends CBN_SELCHANGE
        // itself; otherwise the discount check would not run.
        SendMessageW(form.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_PD_DISCOUNT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(c.messages, Texts());
        boxes.Clear();
        if (*c.shown) {
            EXPECT_EQ(c.shown, driver.Text(combo));
        }
        // Writes the form to the record before the table is read. After the refusal D10 must still
        // be stored, and the empty choice that follows must remove it.
        ASSERT_EQ(1, form.ExchangeData(1));
        CRecordsetMaster rows(&g_dbfOrderProposal);
        ASSERT_TRUE(rows.MoveFirst());
        EXPECT_EQ(c.stored, std::wstring(rows.GetField(Prop::kIdDiscount).GetText().Text()));
    }
}

TEST_F(OrderProposals, TheSettingsPageStoresLetterR) {
    EXPECT_FALSE(CFormOrderProposalList::ClearsAfterTakeOver());
    CFormOrderProposalList::CPropertyPage settingsPage;
    ASSERT_TRUE(settingsPage.CreateModeless(&frame, nullptr));
    EXPECT_FALSE(driver.IsChecked(GetDlgItem(settingsPage.m_hWnd, IDC_PS_CLEAR)));
    // CheckDlgButton only changes the box; the setting is stored by the IDOK command that follows.
    CheckDlgButton(settingsPage.m_hWnd, IDC_PS_CLEAR, BST_CHECKED);
    SendMessageW(settingsPage.m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(CFormOrderProposalList::ClearsAfterTakeOver());
    CheckDlgButton(settingsPage.m_hWnd, IDC_PS_CLEAR, BST_UNCHECKED);
    SendMessageW(settingsPage.m_hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(CFormOrderProposalList::ClearsAfterTakeOver());
    // The window goes while its page object, a local of this test, still exists.
    DestroyWindow(settingsPage.m_hWnd);
    // The module settings pane opens this page for the proposal object.
    EXPECT_NE(nullptr, page().GetDependentTable(CFormWnd::kPropertyPages));
}

TEST_F(OrderProposals, TheClientCardShowsTheClientsProposalOnceRegistered) {
    data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Beta"}});
    Proposal(L"K1", L"P", L"3");
    Proposal(L"K1", L"Q", L"1");
    Proposal(L"K2", L"BAT", L"7");
    data.Commit();
    CFormClientDetail& card = g_formClientDetail;
    auto tabs = [&]() { return TabTexts(card.MainControl()); };
    auto rows = [&]() {
        std::vector<std::wstring> out;
        // Read through the list's own cursor in the order of its rows and not sorted, so the
        // expected texts also fix the order shown.
        CFormOrderProposalList& list = ClientCardProposals();
        for (int row = 0; row < list.GetRowCount(); ++row)
            if (list.MoveToRow(&list.Cursor(), row))
                out.push_back(list.Cursor().GetField(Prop::kIdProduct).GetText().Text());
        return out;
    };
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    const std::vector<std::wstring> without = tabs();
    EXPECT_EQ(without.end(), std::find(without.begin(), without.end(), L"Návrh"));
    // The card is closed and the history emptied so that the next ShowRecord builds it anew, this
    // time with the registered page.
    DestroyWindow(card.m_hWnd);
    ClearFormHistory();

    RegisterOrderProposalCardPage();
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    const std::vector<std::wstring> with = tabs();
    const auto at = std::find(with.begin(), with.end(), L"Návrh");
    ASSERT_NE(with.end(), at);
    // The place of the tab's text serves as the page index.
    ASSERT_EQ(1, card.SelectPage(static_cast<int>(at - with.begin()), 0));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"P", L"Q"}), rows());
    // A rough proof that the page was painted: an empty area would hardly reach three colours.
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"client_card_proposals.bmp").DistinctColours(), 3u);
    // The next client.
    SendMessageW(card.m_hWnd, WM_COMMAND, 67, 0);
    PumpPendingMessages();
    EXPECT_EQ(std::vector<std::wstring>{L"BAT"}, rows());
    DestroyWindow(card.m_hWnd);
    // Takes the page out again, so a card opened later starts without it, as the first half of
    // this test expects.
    UnregisterOrderProposalCardPage();
}

}  // namespace
