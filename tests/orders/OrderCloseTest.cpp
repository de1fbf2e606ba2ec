// Closing and cancelling an order: what a close books at the cash desk and
// on the stock, what a storno takes back, the refusals that change nothing,
// the proposals, the visit, and the goods test of the order types.
#include <gtest/gtest.h>

#include <functional>

#include "orders/ModOrderProposal.h"
#include "tests/orders/CloseWorld.h"

namespace {

using closefixture::kOrder;

// The tests compare these texts with the recorded boxes character for character, \r included, so a
// change to a text the program shows must be made here too.
const wchar_t kCloseAsk[] = L"Po uzavření již nelze doklad měnit.\rChcete pokračovat?";
const wchar_t kStornoAsk[] = L"Storno již nelze vzít zpět !\rChcete pokračovat?";
const wchar_t kCashOutFailed[] = L"Doklad nebud uzavřen.\rSelhalo vydání hotovosti z pokladny.";

// Finds the row by its position, counted from 0, in a walk over the cash documents: after a close
// and its storno, row 0 is the close's and row 1 the storno's. Past the last row it gives "?", so
// a missing document fails the comparison.
std::wstring CashCell(int row, const char* name) {
    CRecordsetMaster rows(&g_dbfCashDetail);
    int at = 0;
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true), ++at)
        if (at == row) return rows.GetField(SalesData::ColumnOf(g_dbfCashDetail, name)).GetText().Text();
    return L"?";
}

// The stock document of a stock by its number: "type state" ("?" when there is none).
std::wstring StockDocument(const wchar_t* stock, const wchar_t* idDoc) {
    // Stock and number must both match, because the two documents of a transfer carry the same
    // number, one in each stock.
    CRecordsetMaster rows(&g_dbfStockIO);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        if (rows.GetField(CDbfStockIO::kIdStock).GetText().Equals(stock) &&
            rows.GetField(CDbfStockIO::kIdDoc).GetText().Equals(idDoc))
            return std::wstring(rows.GetField(CDbfStockIO::kType).GetText().Text()) + L" " +
                   rows.GetField(CDbfStockIO::kState).GetText().Text();
    return L"?";
}

// The pieces of the first line that matches stock, document and product; further lines are not
// added up. With no such line it gives -1, which no test here expects as a quantity.
double StockDocumentPcs(const wchar_t* stock, const wchar_t* idDoc, const wchar_t* product) {
    CRecordsetMaster rows(&g_dbfStockIODetail);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        if (rows.GetField(CDbfStockIODetail::kIdStock).GetText().Equals(stock) &&
            rows.GetField(CDbfStockIODetail::kIdDoc).GetText().Equals(idDoc) &&
            rows.GetField(CDbfStockIODetail::kIdProduct).GetText().Equals(product))
            return rows.GetField(CDbfStockIODetail::kStockPcs).GetDouble();
    return -1;
}

// Follows one order through its states N, B and S. The close takes the desk from 100 to 463 and
// the stock from 10 to 7; the storno must bring both back to where they began.
TEST(OrderClose, AReceiptStockOutBooksCashAndGoodsAndItsStornoTakesBothBack) {
    CloseWorld world;
    world.OpenOrder(L"IO");
    EXPECT_EQ(1, world.Close());
    EXPECT_EQ(std::vector<std::wstring>{kCloseAsk}, world.Boxes());
    EXPECT_EQ(L"B", CloseWorld::OrderState());
    EXPECT_EQ(L"B", CloseWorld::Cell(g_dbfOrderDetail, "IDOrder", kOrder, "ROWSTAT"));
    ASSERT_EQ(1, CloseWorld::Rows(g_dbfCashDetail));
    EXPECT_EQ(L"I", CashCell(0, "IO"));
    EXPECT_EQ(L"BI", CashCell(0, "Type"));
    EXPECT_EQ(kOrder, CashCell(0, "Reference"));
    EXPECT_DOUBLE_EQ(363.00, _wtof(CashCell(0, "Amount").c_str()));
    // The balance stored in the document is the one after the booking, 100 + 363 = 463, and must
    // agree with the desk's own credit.
    EXPECT_DOUBLE_EQ(463.00, _wtof(CashCell(0, "Balance").c_str()));
    EXPECT_DOUBLE_EQ(463.00, CloseWorld::DeskCredit());
    EXPECT_EQ(L"O C", StockDocument(L"L", kOrder));
    EXPECT_DOUBLE_EQ(3, StockDocumentPcs(L"L", kOrder, L"P"));
    EXPECT_DOUBLE_EQ(7, CloseWorld::StockPcs(L"L", L"P"));
    EXPECT_EQ(L"L", CloseWorld::Cell(g_dbfOrder, "IDOrder", kOrder, "IDStock"));
    EXPECT_EQ(kOrder, CloseWorld::Cell(g_dbfOrder, "IDOrder", kOrder, "IDStockDoc"));

    // Nothing is left pending: the close saved it all.
    EXPECT_FALSE(g_dbfOrder.HasPendingChanges() || g_dbfCashDetail.HasPendingChanges() ||
                 g_dbfStockDetail.HasPendingChanges());

    // The same call now cancels, because the order is in state B; the question shown tells which
    // of the two ways was taken.
    EXPECT_EQ(1, world.Close());
    EXPECT_EQ(std::vector<std::wstring>{kStornoAsk}, world.Boxes());
    EXPECT_EQ(L"S", CloseWorld::OrderState());
    EXPECT_EQ(L"S", CloseWorld::Cell(g_dbfOrderDetail, "IDOrder", kOrder, "ROWSTAT"));
    EXPECT_EQ(L"0", CloseWorld::Cell(g_dbfOrder, "IDOrder", kOrder, "Replicated"));
    ASSERT_EQ(2, CloseWorld::Rows(g_dbfCashDetail));
    // A storno removes nothing: the receipt stays as row 0 and a refund is added after it. Its
    // amount is positive as well, and only the O in IO makes it an outflow, 463 - 363 = 100.
    EXPECT_EQ(L"O", CashCell(1, "IO"));
    EXPECT_EQ(L"RF", CashCell(1, "Type"));
    EXPECT_DOUBLE_EQ(363.00, _wtof(CashCell(1, "Amount").c_str()));
    EXPECT_DOUBLE_EQ(100.00, CloseWorld::DeskCredit());
    EXPECT_EQ(L"I C", StockDocument(L"L", L"XB0001"));
    EXPECT_DOUBLE_EQ(10, CloseWorld::StockPcs(L"L", L"P"));

    EXPECT_EQ(0, world.Close());  // a cancelled document: nothing, not even a question
    EXPECT_TRUE(world.Boxes().empty());
}

// Refusals before anything is booked: the answer, the box and an unchanged document.
TEST(OrderClose, ARefusalBeforeTheBookingsChangesNothing) {
    // One refusal: setup spoils the data before the order is opened, answers are given to the
    // boxes in turn, and shown lists the boxes in order. There are fewer answers than boxes where
    // the last box is only a message.
    const struct Case {
        const char* name;
        std::function<void(CloseWorld&)> setup;
        std::vector<int> answers;
        std::vector<std::wstring> shown;
        int result;
    } cases[] = {
        {"no to the question", [](CloseWorld&) {}, {IDNO}, {kCloseAsk}, 0},
        {"no order type",
         [](CloseWorld& w) { w.Set(g_dbfOrder, CDbfOrder::kIdOrder, kOrder, {{"IDOrderType", L""}}); },
         {IDYES},
         {kCloseAsk, L"Doklad nelze uzavřít.\rNení vyplněn typ dokladu."},
         0},
        {"an unlisted line of a client with a list",
         [](CloseWorld& w) {
             // The client gets a product list that holds only Q, so the order's line of P is the
             // unlisted one.
             w.Set(g_dbfClient, CDbfClient::kIdClient, L"K1", {{"ProductList", L"1"}});
             w.data.Listing(L"K1", L"Q");
             w.data.Product(L"Q");
         },
         {IDYES},
         {kCloseAsk, L"Položka P není zalistovaná. Proto nemůžu uzavřít doklad. Prosím vymažte ji z dokladu."},
         0},
        {"no ICO, Yes opens the client",
         [](CloseWorld& w) { w.Set(g_dbfClient, CDbfClient::kIdClient, L"K1", {{"ICO", L""}}); },
         {IDYES, IDYES},
         {kCloseAsk, L"IČO nebo DIČ klienta chybí, nebo není správně zadáno. Chcete upravit záznam klienta?"},
         0},
        {"no DIC, Cancel",
         [](CloseWorld& w) { w.Set(g_dbfClient, CDbfClient::kIdClient, L"K1", {{"DIC", L""}}); },
         {IDYES, IDCANCEL},
         {kCloseAsk, L"IČO nebo DIČ klienta chybí, nebo není správně zadáno. Chcete upravit záznam klienta?"},
         0},
        {"a cash issue above the desk's balance",
         [](CloseWorld& w) {
             // The order's total becomes 49.59 + 10.41 = 60.00, which is 10 more than the 50 in
             // the desk.
             CloseWorld::SetDeskCredit(w, L"50");
             w.Set(g_dbfOrder, CDbfOrder::kIdOrder, kOrder, {{"BaseVAT1", L"49.59"}, {"TotalVAT1", L"10.41"}});
         },
         {IDYES},
         {kCloseAsk, kCashOutFailed},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a fresh world, so the data spoilt by one case cannot reach the next.
        CloseWorld world;
        c.setup(world);
        // The name of the case chooses the order type: with "issue" in it the order pays cash out,
        // otherwise it takes cash in. Renaming a case can therefore change what it tests.
        const bool issue = std::string(c.name).find("issue") != std::string::npos;
        world.OpenOrder(issue ? L"OO" : L"IO");
        // Read after setup, because one case sets the desk to 50; the check below needs the credit
        // just before the close, not the usual 100.
        const double credit = CloseWorld::DeskCredit();
        for (int answer : c.answers) world.boxes.Script({answer});
        EXPECT_EQ(c.result, world.Module().CloseDocument(nullptr));
        EXPECT_EQ(c.shown, world.Boxes());
        EXPECT_EQ(L"N", CloseWorld::OrderState());
        EXPECT_EQ(0, CloseWorld::Rows(g_dbfCashDetail));
        EXPECT_EQ(0, CloseWorld::Rows(g_dbfStockIO));
        EXPECT_DOUBLE_EQ(credit, CloseWorld::DeskCredit());
        EXPECT_DOUBLE_EQ(10, CloseWorld::StockPcs(L"L", L"P"));
    }
}

// Of the three answers to the question about the client's data only No lets the close go on; the
// cases above show that Yes and Cancel both end it with 0.
TEST(OrderClose, NoToTheClientDataQuestionGoesOn) {
    CloseWorld world;
    world.Set(g_dbfClient, CDbfClient::kIdClient, L"K1", {{"ICO", L""}});
    world.OpenOrder(L"IO");
    EXPECT_EQ(1, world.Close({IDYES, IDNO}));
    EXPECT_EQ(2u, world.Boxes().size());
    EXPECT_EQ(L"B", CloseWorld::OrderState());
}

// An outdated order needs two closes. The first only moves the dates and returns 0 with nothing
// booked; the second finds the issue date current, shows no message about it and closes.
TEST(OrderClose, AnOldDocumentFirstMovesItsDatesThenCloses) {
    CloseWorld world;
    world.Set(g_dbfOrder, CDbfOrder::kIdOrder, kOrder,
              {{"IssueDate", L"16.12.2026 00:00:00"}, {"DeliveryDate", L"18.12.2026 00:00:00"},
               {"DueDate", L"30.12.2026 00:00:00"}});
    CModOrder& m = world.OpenOrder(L"IO");
    m.DateAutomation = 1;
    EXPECT_EQ(0, world.Close());
    EXPECT_EQ((std::vector<std::wstring>{
                  kCloseAsk, L"Návrh dokladu je starší než jeden den. Nastavuji datum dokladu na dnešek."}),
              world.Boxes());
    EXPECT_EQ(L"N", CloseWorld::OrderState());
    EXPECT_EQ(0, CloseWorld::Rows(g_dbfCashDetail));
    const auto header = world.SavedHeader(kOrder);
    ASSERT_FALSE(header.empty());
    // All three dates move by the same one day that brings the issue date to today: 16 to 17, 18
    // to 19 and 30 to 31 December. The spans between them stay as they were.
    EXPECT_EQ("2026-12-17 00:00:00", header[CDbfOrder::kIssueDate]);
    EXPECT_EQ("2026-12-19 00:00:00", header[CDbfOrder::kDeliveryDate]);
    EXPECT_EQ("2026-12-31 00:00:00", header[CDbfOrder::kDueDate]);
    EXPECT_EQ(1, world.Close());
    EXPECT_EQ(std::vector<std::wstring>{kCloseAsk}, world.Boxes());
    EXPECT_EQ(L"B", CloseWorld::OrderState());
}

// The P in the third place of the options sends the undelivered rest to the proposal. Two orders
// each leave 10 - 7 = 3 of P, which add up in one row to 3 and then 6; the third leaves 4 - 4 = 0
// of Q and must add no row.
TEST(OrderClose, TheUndeliveredRestGoesToTheClientsProposalAndAddsUp) {
    CloseWorld world;
    world.Set(g_dbfOrderDetail, CDbfOrderDetail::kIdOrder, kOrder, {{"OrderPcs", L"10"}, {"DeliveredPcs", L"7"}});
    world.Header(L"OB0002", L"K1", {{"IDOrderType", L"PRODEJ"}, {"IssueDate", L"17.12.2026 08:00:00"}});
    world.Line(L"OB0002", L"P", {{"OrderPcs", L"10"}, {"DeliveredPcs", L"7"}, {"Line", L"1"}});
    world.data.Product(L"Q");
    world.Header(L"OB0003", L"K1", {{"IDOrderType", L"PRODEJ"}, {"IssueDate", L"17.12.2026 08:00:00"}});
    world.Line(L"OB0003", L"Q", {{"OrderPcs", L"4"}, {"DeliveredPcs", L"4"}, {"Line", L"1"}});
    // Looks the row up by product alone, which is enough because K1 is the only client with a
    // proposal in this test.
    const auto proposal = [] {
        return CloseWorld::Number(g_dbfOrderProposal, "IDProduct", L"P", "OrderPcs");
    };
    world.OpenOrder(L"NNP");
    EXPECT_EQ(1, world.Close());
    EXPECT_DOUBLE_EQ(3, proposal());
    EXPECT_EQ(L"K1", CloseWorld::Cell(g_dbfOrderProposal, "IDProduct", L"P", "IDClient"));
    world.OpenOrder(L"NNP", L"OB0002");
    EXPECT_EQ(1, world.Close());
    EXPECT_EQ(std::vector<std::wstring>{kCloseAsk}, world.Boxes());
    EXPECT_EQ(L"B", CloseWorld::Cell(g_dbfOrder, "IDOrder", L"OB0002", "ROWSTAT"));
    EXPECT_DOUBLE_EQ(6, proposal());
    world.OpenOrder(L"NNP", L"OB0003");
    EXPECT_EQ(1, world.Close());
    world.boxes.Forget();
    EXPECT_EQ(1, CloseWorld::Rows(g_dbfOrderProposal));  // the fully delivered Q added nothing
    EXPECT_FALSE(g_dbfOrderProposal.HasPendingChanges());
}

TEST(OrderClose, AStornoTheDeskCannotPayStaysClosed) {
    CloseWorld world;
    world.OpenOrder(L"IO");
    ASSERT_EQ(1, world.Close());
    // The close left 463 in the desk. Put back to 100, it cannot pay out the 363 the storno has to
    // return.
    CloseWorld::SetDeskCredit(world, L"100");
    world.OpenOrder(L"IO");
    EXPECT_EQ(0, world.Close());
    EXPECT_EQ((std::vector<std::wstring>{kStornoAsk, kCashOutFailed}), world.Boxes());
    EXPECT_EQ(L"B", CloseWorld::OrderState());
    // The storno is refused as a whole: with no cash paid out, no stock document may appear and
    // the stock must stay at 7.
    EXPECT_EQ(L"?", StockDocument(L"L", L"XB0001"));
    EXPECT_DOUBLE_EQ(100, CloseWorld::DeskCredit());
    EXPECT_EQ(1, CloseWorld::Rows(g_dbfCashDetail));
    EXPECT_DOUBLE_EQ(7, CloseWorld::StockPcs(L"L", L"P"));
}

TEST(OrderClose, AStockMovementAlreadyThereStopsTheCloseWithoutACashDocument) {
    CloseWorld world;
    // A stock document under the order's own number is there before the close, with 1 piece of P
    // where the close would book 3.
    world.data.Row(g_dbfStockIO, {{"IDStock", L"L"}, {"IDDoc", kOrder}, {"Type", L"O"}, {"State", L"C"}});
    world.data.Row(g_dbfStockIODetail, {{"IDStock", L"L"}, {"IDDoc", kOrder}, {"IDProduct", L"P"}, {"StockPcs", L"1"}});
    world.OpenOrder(L"IO");
    EXPECT_EQ(0, world.Close());
    EXPECT_EQ((std::vector<std::wstring>{kCloseAsk, L"Skladový pohyb již existuje, operace nemůže pokračovat !"}),
              world.Boxes());
    EXPECT_EQ(L"N", CloseWorld::OrderState());
    EXPECT_EQ(0, CloseWorld::Rows(g_dbfCashDetail));
    EXPECT_DOUBLE_EQ(100, CloseWorld::DeskCredit());
    // The existing document keeps its 1 piece: the close neither overwrites it nor adds its own 3
    // to it.
    EXPECT_DOUBLE_EQ(1, StockDocumentPcs(L"L", kOrder, L"P"));
    EXPECT_EQ(1, CloseWorld::Rows(g_dbfStockIODetail));
    EXPECT_DOUBLE_EQ(10, CloseWorld::StockPcs(L"L", L"P"));

    {
        // Only the head of the document is deleted; its line of 1 piece stays behind. The next
        // close must still succeed and give 3 pieces, not the 1 of the leftover line.
        CRecordsetMaster docs(&g_dbfStockIO);
        ASSERT_TRUE(docs.MoveFirst(true));
        ASSERT_TRUE(docs.Delete());
        world.data.Touch(g_dbfStockIO);
        world.data.Touch(g_dbfStockIODetail);
    }
    world.OpenOrder(L"IO");
    EXPECT_EQ(1, world.Close());
    world.boxes.Forget();
    EXPECT_EQ(1, CloseWorld::Rows(g_dbfCashDetail));
    EXPECT_EQ(1, CloseWorld::Rows(g_dbfStockIO));
    EXPECT_DOUBLE_EQ(3, StockDocumentPcs(L"L", kOrder, L"P"));
    EXPECT_DOUBLE_EQ(7, CloseWorld::StockPcs(L"L", L"P"));
}

TEST(OrderClose, TheVisitMadeByTheCloseIsTheDocumentsAndCarriesItsTotals) {
    CloseWorld world;
    CModOrder& m = world.OpenOrder(L"IO");
    // Both values are set on the opened module and must be there before Close, which makes the
    // visit.
    m.CreateVisit = 1;
    m.DefVisitType = L"OBCH";
    EXPECT_EQ(1, world.Close());
    world.boxes.Forget();
    ASSERT_EQ(1, CloseWorld::Rows(g_dbfVisit));
    CRecordsetMaster visit(&g_dbfVisit);
    ASSERT_TRUE(visit.MoveFirst(true));
    EXPECT_EQ(L"K1", std::wstring(visit.GetField(CDbfVisit::kIdClient).GetText().Text()));
    EXPECT_EQ(L"OBCH", std::wstring(visit.GetField(CDbfVisit::kIdVisitType).GetText().Text()));
    const std::wstring rowId = visit.GetField(replication::kRowId).GetText().Text();
    // The order refers to its visit by the visit's row id, and the module holds the same id after
    // the close.
    EXPECT_EQ(rowId, CloseWorld::Cell(g_dbfOrder, "IDOrder", kOrder, "IDVisit"));
    EXPECT_EQ(rowId, std::wstring(m.IDVisit.Text()));
    EXPECT_DOUBLE_EQ(299.98, CloseWorld::Number(g_dbfVisit, "IDClient", L"K1", "TotalVoVAT"));
    EXPECT_DOUBLE_EQ(63.02, CloseWorld::Number(g_dbfVisit, "IDClient", L"K1", "TotalVAT"));

    // The storno keeps the visit and sets its totals to 0. CreateVisit is still 1 here, yet no
    // second visit may be made.
    EXPECT_EQ(1, world.Close());
    world.boxes.Forget();
    EXPECT_EQ(1, CloseWorld::Rows(g_dbfVisit));
    EXPECT_DOUBLE_EQ(0, CloseWorld::Number(g_dbfVisit, "IDClient", L"K1", "TotalVoVAT"));
    EXPECT_DOUBLE_EQ(0, CloseWorld::Number(g_dbfVisit, "IDClient", L"K1", "TotalVAT"));
}

TEST(OrderClose, ATransferToTheClientsStockIsNumberedFromItsSeries) {
    for (const wchar_t* series : {L"", L"PR#J3"}) {
        SCOPED_TRACE(series[0] ? "series" : "no series");
        CloseWorld world;
        // Ties the stock G1 to client K1 through IDDoc, which makes it the target of the transfer.
        world.data.Row(g_dbfStock, {{"IDStock", L"G1"}, {"Type", L"G"}, {"IDDoc", L"K1"}});
        world.OpenOrder(L"NM");
        ASSERT_TRUE(CSettingValue(L"modules\\mod_stock", L"TemplateStockMoveOrder", false).SetString(series));
        EXPECT_EQ(1, world.Close());
        world.boxes.Forget();
        // With a series the transfer takes its first number, PR001; without one it takes the
        // order's number.
        const std::wstring idDoc = series[0] ? L"PR001" : kOrder;
        // A transfer makes two documents with one number, type M in the stock that gives and type
        // C in the one that receives. The 3 pieces leave L at 7 and G1 at 3.
        EXPECT_EQ(L"M C", StockDocument(L"L", idDoc.c_str()));
        EXPECT_EQ(L"C C", StockDocument(L"G1", idDoc.c_str()));
        EXPECT_DOUBLE_EQ(7, CloseWorld::StockPcs(L"L", L"P"));
        EXPECT_DOUBLE_EQ(3, CloseWorld::StockPcs(L"G1", L"P"));
        EXPECT_EQ(idDoc, CloseWorld::Cell(g_dbfOrder, "IDOrder", kOrder, "IDStockDoc"));
        EXPECT_EQ(0, CloseWorld::Rows(g_dbfCashDetail));
    }
}

// The mirror of the receipt test: the close adds the goods, 10 + 3 = 13, and the storno's X
// document is of type O and takes the same 3 out again.
TEST(OrderClose, AStornoOfAStockInPostsTheDeliveredGoodsOut) {
    CloseWorld world;
    world.OpenOrder(L"NI");
    EXPECT_EQ(1, world.Close());
    EXPECT_DOUBLE_EQ(13, CloseWorld::StockPcs(L"L", L"P"));
    EXPECT_EQ(L"I C", StockDocument(L"L", kOrder));
    EXPECT_EQ(1, world.Close());
    world.boxes.Forget();
    EXPECT_EQ(L"O C", StockDocument(L"L", L"XB0001"));
    EXPECT_DOUBLE_EQ(3, StockDocumentPcs(L"L", L"XB0001", L"P"));
    EXPECT_DOUBLE_EQ(10, CloseWorld::StockPcs(L"L", L"P"));
}

// A third letter O admits only products and B refuses a plain product but admits KAT and SET;
// without a third letter KAT passes too. NONE, which is never created, is refused without a box,
// so a refusal does not always come with a message.
TEST(OrderClose, TypesOfCategoriesOrOfProductsRefuseTheOtherGoods) {
    const struct Case {
        const wchar_t* options;
        const wchar_t* product;
        bool refused;
        const wchar_t* shown;
    } cases[] = {
        {L"NNO", L"KAT", true, L"V položkách máte kategorii zboží, ale tento typ dokladu má povoleno pouze zboží."},
        {L"NNO", L"P", false, nullptr},
        {L"NNB", L"P", true, L"V položkách máte zboží, ale tento typ dokladu má povoleny pouze kategorie zboží."},
        {L"NNB", L"KAT", false, nullptr},
        {L"NNB", L"SET", false, nullptr},
        {L"NNO", L"NONE", true, nullptr},
        {L"NN", L"KAT", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product, c.product + wcslen(c.product)));
        CloseWorld world;
        world.data.Product(L"KAT", L"C");
        world.data.Product(L"SET", L"T");
        CModOrder& m = world.OpenOrder(c.options);
        EXPECT_EQ(c.refused, m.CheckOrderTypeGoods(nullptr, c.product));
        std::vector<std::wstring> shown;
        if (c.shown) shown.push_back(c.shown);
        EXPECT_EQ(shown, world.Boxes());
    }
}

// Calls the proposal directly, without a close. P leaves 2.5 - 1 = 1.5 and gets a row; Q was
// delivered above its order, 1 - 2 = -1, and must neither get a row nor lower one.
TEST(OrderProposal, OnlyARestAboveZeroIsAdded) {
    CloseWorld world;
    // Another client's row for the same product: the rest of K1 must go to a row of its own and
    // leave these 5 pieces alone.
    world.data.Row(g_dbfOrderProposal, {{"IDClient", L"K2"}, {"IDProduct", L"P"}, {"OrderPcs", L"5"}});
    world.Line(L"OB0009", L"P", {{"OrderPcs", L"2.5"}, {"DeliveredPcs", L"1"}});
    world.Line(L"OB0009", L"Q", {{"OrderPcs", L"1"}, {"DeliveredPcs", L"2"}});
    world.data.Commit();
    CRecordsetMaster lines(&g_dbfOrderDetail);
    // Limits the recordset to the lines of OB0009, as the fixture's own order has lines in the
    // same table. A negative result from BuildSortSlot means failure and ends the test.
    lines.SetCriteria(CDbfOrderDetail::kIdOrder, std::make_unique<CCriteriaString>(L"OB0009"), 0, true);
    ASSERT_GE(lines.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder), 0);
    CModOrderProposal proposal(L"K1");
    proposal.AddUndeliveredToProposal(nullptr, lines);
    EXPECT_EQ(2, CloseWorld::Rows(g_dbfOrderProposal));  // K2's row stays apart, no row of Q
    EXPECT_DOUBLE_EQ(1.5, CloseWorld::Number(g_dbfOrderProposal, "IDClient", L"K1", "OrderPcs"));
    EXPECT_DOUBLE_EQ(5, CloseWorld::Number(g_dbfOrderProposal, "IDClient", L"K2", "OrderPcs"));
}

}  // namespace
