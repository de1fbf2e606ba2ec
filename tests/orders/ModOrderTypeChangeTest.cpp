// Moving a document to another order type: the blocked-client rules, the
// invalid type, the number of the new series, the lines' quantities derived
// for the new stock kind, serial and batch rows, payment, delivery and
// distribution types.
#include <gtest/gtest.h>

#include "database/IdGenerator.h"
#include "tests/orders/OrderStockWorld.h"

namespace {

// The IDOrder of every row of the table, sorted.
std::vector<std::wstring> Owners(CDatabaseFile& table, int column) {
    std::vector<std::wstring> out;
    CRecordsetMaster rows(&table);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) out.push_back(rows.GetField(column).GetText().Text());
    // Sorting makes the result independent of the physical row order. Duplicates stay, so the size
    // is also the number of rows.
    std::sort(out.begin(), out.end());
    return out;
}

// The first letter of the options is the cash kind, the second the stock kind, and the rest are
// single-letter options; the same letter can mean something else in another position. Columns
// beyond the id and the options are filled in afterwards, on the row found by its id.
void Type(OrderWorld& world, const wchar_t* id, const wchar_t* options, SalesData::Values more = {}) {
    world.data.Row(g_dbfOrderType, {{"IDOrderType", id}, {"Options", options}});
    if (more.size()) world.Set(g_dbfOrderType, CDbfOrderType::kIdOrderType, id, more);
}

// Writes the serial or batch row straight into the table, without needing a matching order line.
// One test relies on this to plant a row of a foreign order.
void Item(OrderWorld& world, const wchar_t* order, const wchar_t* product, const wchar_t* item, const wchar_t* count) {
    world.data.Row(g_dbfOrderDetailItem, {{"IDOrder", order}, {"IDProduct", product}, {"IDItem", item}, {"Count", count}});
}

// A client with Blocked 1 needs an F in the type, and it counts even in the stock kind's place. A
// type with option f takes only blocked clients, yet an f in the cash kind's place does not
// trigger that rule. Blocked 2 passes in the one case that uses it, with option f and no F.
TEST(OrderTypeChange, TheBlockedClientRulesReadTheLettersFAndF) {
    const struct Case {
        const char* what;
        const wchar_t* blocked;
        const wchar_t* options;
        int result;
        // Null means that the change must succeed without a message.
        const wchar_t* text;
    } cases[] = {
        {"blocked, no F", L"1", L"NN", 0, L"Zakaznik je blokován, není u něj možné vystavit tento typ dokladu !"},
        {"blocked, option F", L"1", L"NNF", 1, nullptr},
        {"blocked, F as the stock kind", L"1", L"NF", 1, nullptr},
        {"blocked 2 passes both rules", L"2", L"NNf", 1, nullptr},
        {"not blocked, option f", L"0", L"NNf", 0, L"Tento typ dokladu je určen pouze pro blokované zákazníky."},
        {"not blocked, f as the cash kind", L"0", L"fN", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Blocked", c.blocked}});
        StockWith(world, L"SKL", L"L", {});
        world.data.Row(g_dbfStock, {{"IDStock", L"KONS"}, {"Type", L"G"}, {"IDDoc", L"K1"}});
        Type(world, L"OLD", L"NN");
        Type(world, L"NEW", c.options, {{"StockType", L"L"}, {"IDStock", L"SKL"}});
        world.Header(L"O1", L"K1", {{"IDOrderType", L"OLD"}});
        CModOrder& m = OpenOnStock(world, L"O1", L"NN");
        EXPECT_EQ(c.result, m.ChangeOrderType(kOrderWindow, L"NEW", 0));
        // A refusal must leave the old type in the header, not merely return 0.
        EXPECT_EQ(c.result ? L"NEW" : L"OLD", HeaderText(m, CDbfOrder::kIdOrderType));
        // The count is asserted before the text is read, because indexing an empty list of boxes
        // would be undefined.
        ASSERT_EQ(c.text ? 1u : 0u, world.boxes.Shown().size());
        if (c.text) {
            EXPECT_EQ(c.text, world.boxes.Shown()[0].text);
        }
    }
}

// The new type carries option J, which this document does not fit. The refusal has to take back
// the header's type, the options held by the module and the document number together; if one
// stayed behind, later steps would work with a mixture of both types.
TEST(OrderTypeChange, ATypeTheDocumentDoesNotFitIsUndone) {
    OrderWorld world;
    world.data.Product(L"P");
    Type(world, L"OLD", L"NN");
    Type(world, L"PDA", L"NNJ");
    world.Header(L"O1", L"K1", {{"IDOrderType", L"OLD"}});
    world.Line(L"O1", L"P", {{"OrderPcs", L"2"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    EXPECT_EQ(0, m.ChangeOrderType(kOrderWindow, L"PDA", 0));
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"Tento typ dokladu nelze vytvořit na PDA.", world.boxes.Shown()[0].text);
    EXPECT_EQ(L"OLD", HeaderText(m, CDbfOrder::kIdOrderType));
    // The options live in the module beside the header field, so restoring the header alone would
    // not pass this check.
    EXPECT_FALSE(m.HasOption(CModOrder::kOptionJ));
    EXPECT_STREQ(L"O1", m.IDOrder.Text());
}

// Three paths are covered: a document whose own type is unknown too, where nothing happens; a No,
// which keeps everything; and a Yes, which empties the document and gives it a new number. The
// client, payment, delivery and distribution types, the issue date and the rounding survive the
// emptying.
TEST(OrderTypeChange, AnUnknownTypeEmptiesTheDocumentOnlyWhenTheUserAgrees) {
    OrderWorld world;
    world.data.Product(L"P");
    // This series differs from the one expected after the emptying, so a number still taken from
    // the old type would be noticed.
    Type(world, L"OLD", L"NN", {{"Comment", L"ZZ#J2"}});
    world.Header(L"O1", L"K1",
                 {{"IDOrderType", L"OLD"}, {"IDPriceList", L"C1"}, {"IDDiscount", L"D10"}, {"TotalDetail", L"100"},
                  {"BaseVAT1", L"100"}, {"TotalVAT1", L"21"}, {"TotalRounding", L"0.4"}, {"IDPaymentType", L"FAK"},
                  {"IDDeliveryType", L"DL"}, {"IDDistrType", L"DS"}, {"IssueDate", L"3.12.2026 10:00:00"}});
    // No type row GONE is created, which makes the document's current type as unknown as the
    // requested one.
    world.Header(L"O2", L"K1", {{"IDOrderType", L"GONE"}});
    world.Line(L"O1", L"P", {{"OrderPcs", L"2"}});
    world.Line(L"O2", L"P", {{"OrderPcs", L"2"}});
    Item(world, L"O1", L"P", L"S1", L"1");

    // Neither type exists: nothing is asked or changed.
    CModOrder& m = world.Open(L"O2", L"NN");
    EXPECT_EQ(0, m.ChangeOrderType(kOrderWindow, L"NOPE", 0));
    EXPECT_TRUE(world.boxes.Shown().empty());
    EXPECT_EQ(L"GONE", HeaderText(m, CDbfOrder::kIdOrderType));

    // Opening the other order reuses the same module, so m now refers to O1.
    world.Open(L"O1", L"NN");
    world.boxes.Script({IDNO});
    EXPECT_EQ(0, m.ChangeOrderType(kOrderWindow, L"NOPE", 0));
    EXPECT_EQ(L"OLD", HeaderText(m, CDbfOrder::kIdOrderType));
    world.boxes.Script({IDYES});
    EXPECT_EQ(1, m.ChangeOrderType(kOrderWindow, L"NOPE", 0));
    // The boxes add up over both attempts: the first was answered No, the second Yes.
    ASSERT_EQ(2u, world.boxes.Shown().size());
    EXPECT_EQ(L"Vybral jste neplatný typ dokladu, mám smazat všechny položky na dokladu ?", world.boxes.Shown()[1].text);
    CString expected;
    // The expected number is expanded from the template instead of being written out. The template
    // is the one for a document without a valid type, not the old type's ZZ#J2.
    ExpandIdTemplate(expected, L"OR#R2#W2#J3", 0, 1, 0, true);
    EXPECT_STREQ(expected.Text(), m.IDOrder.Text());
    EXPECT_EQ(std::wstring(expected.Text()), HeaderText(m, CDbfOrder::kIdOrder));
    for (int column : {CDbfOrder::kIdOrderType, CDbfOrder::kIdPriceList, CDbfOrder::kIdDiscount})
        EXPECT_EQ(L"", HeaderText(m, column));
    for (int column : {CDbfOrder::kTotalDetail, CDbfOrder::kBaseVat1, CDbfOrder::kTotalVat1})
        EXPECT_DOUBLE_EQ(0, m.HeaderCursor.GetField(column).GetDouble());
    // The rounding is the one amount checked here that is not reset with the totals.
    EXPECT_DOUBLE_EQ(0.4, m.HeaderCursor.GetField(CDbfOrder::kTotalRounding).GetDouble());
    EXPECT_EQ(L"K1", HeaderText(m, CDbfOrder::kIdClient));
    EXPECT_EQ(L"FAK", HeaderText(m, CDbfOrder::kIdPaymentType));
    EXPECT_EQ(L"DL", HeaderText(m, CDbfOrder::kIdDeliveryType));
    EXPECT_EQ(L"DS", HeaderText(m, CDbfOrder::kIdDistrType));
    EXPECT_TRUE(m.HeaderCursor.GetField(CDbfOrder::kIssueDate).GetDateTime().IsValid());
    // Only O1 loses its lines; the line of O2 must still be there.
    EXPECT_EQ((std::vector<std::wstring>{L"O2"}), Owners(g_dbfOrderDetail, CDbfOrderDetail::kIdOrder));
    EXPECT_TRUE(Owners(g_dbfOrderDetailItem, CDbfOrderDetailItem::kIdOrder).empty());
}

// The texts read ordered/delivered/transferred. Going from stock-out to stock-in raises the
// delivered count to the ordered one, so P goes from 1 to 10 and Q from 1 to 3, while the
// transferred 4 of P is kept. The stock is empty, which shows that an incoming line is not limited
// by it.
TEST(OrderTypeChange, TheLinesAreDerivedAgainForTheNewStockKind) {
    OrderWorld world;
    for (const wchar_t* p : {L"P", L"Q"}) world.data.Product(p);
    StockWith(world, L"SKL", L"L", {});
    Type(world, L"OLD", L"NO");
    Type(world, L"IN", L"NI", {{"StockType", L"L"}});
    world.Header(L"O1", L"K1", {{"IDOrderType", L"OLD"}});
    world.Line(L"O1", L"P", {{"OrderPcs", L"10"}, {"TransferPcs", L"4"}, {"DeliveredPcs", L"1"}});
    world.Line(L"O1", L"Q", {{"OrderPcs", L"3"}, {"DeliveredPcs", L"1"}});
    CModOrder& m = OpenOnStock(world, L"O1", L"NO");
    EXPECT_EQ(1, m.ChangeOrderType(kOrderWindow, L"IN", 0));
    EXPECT_EQ((std::vector<std::wstring>{L"P 10/10/4", L"Q 3/3/0"}), LineTexts(m, true));
    EXPECT_TRUE(world.boxes.Shown().empty());
}

// With N as the stock kind the delivered counts fall to 0 while the ordered 2 and 3 stay. The
// serial rows have no movement left to belong to and are deleted once the user agrees.
TEST(OrderTypeChange, ATypeWithoutStockMovementDeliversNothingAndDropsTheSerialRows) {
    OrderWorld world;
    world.data.Product(L"P", L"S");
    world.data.Product(L"Q");
    StockWith(world, L"SKL", L"L", {{L"P", L"10"}, {L"Q", L"10"}});
    Type(world, L"OLD", L"NO");
    Type(world, L"NONE", L"NN", {{"Comment", L"NEW#J2"}});
    world.Header(L"O1", L"K1", {{"IDOrderType", L"OLD"}});
    world.Line(L"O1", L"P", {{"OrderPcs", L"2"}, {"DeliveredPcs", L"2"}});
    world.Line(L"O1", L"Q", {{"OrderPcs", L"3"}, {"DeliveredPcs", L"3"}});
    Item(world, L"O1", L"P", L"S1", L"1");
    Item(world, L"O1", L"P", L"S2", L"1");
    // This row belongs to another order with the same product, so a deletion by product alone
    // would wrongly take it too.
    Item(world, L"O9", L"P", L"S3", L"1");
    CModOrder& m = OpenOnStock(world, L"O1", L"NO");
    world.boxes.Script({IDYES});  // the serial rows may go
    EXPECT_EQ(1, m.ChangeOrderType(kOrderWindow, L"NONE", 0));
    // The new type has its own series, and NEW#J2 gives NEW01 as its first number.
    EXPECT_STREQ(L"NEW01", m.IDOrder.Text());
    EXPECT_EQ((std::vector<std::wstring>{L"P 2/0", L"Q 3/0"}), LineTexts(m, false));
    EXPECT_EQ((std::vector<std::wstring>{L"O9"}), Owners(g_dbfOrderDetailItem, CDbfOrderDetailItem::kIdOrder));
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"Doklad obsahuje sériová čísla nebo šarže. Smazat?", world.boxes.Shown()[0].text);
}

// The delivered count follows the stock, and the order's letter E decides whether the ordered
// count is cut as well. A line with serial numbers keeps its delivered 2 although only 1 is in
// stock, because that count belongs to the recorded serials.
TEST(OrderTypeChange, ToStockOutLinesAreCutToTheStockExceptThoseWithSerialNumbers) {
    OrderWorld world;
    world.data.Product(L"P");
    world.data.Product(L"SER", L"S");
    world.data.Product(L"E");
    StockWith(world, L"SKL", L"L", {{L"P", L"10"}, {L"SER", L"1"}, {L"E", L"2"}});
    // One series: the number stays, so the serial rows are not checked again.
    Type(world, L"OLD", L"NN", {{"Comment", L"KP#J2"}});
    Type(world, L"OUT", L"NO", {{"StockType", L"L"}, {"Comment", L"KP#J2"}});
    Type(world, L"OUTE", L"NOE", {{"StockType", L"L"}, {"Comment", L"KP#J2"}});
    world.Header(L"KP01", L"K1", {{"IDOrderType", L"OLD"}});
    world.Line(L"KP01", L"P", {{"OrderPcs", L"3"}});
    world.Line(L"KP01", L"SER", {{"OrderPcs", L"5"}, {"DeliveredPcs", L"2"}});
    CModOrder& m = OpenOnStock(world, L"KP01", L"NN");
    EXPECT_EQ(1, m.ChangeOrderType(kOrderWindow, L"OUT", 0));
    // P has 10 in stock, so its 3 are delivered in full. SER stays at 5/2.
    EXPECT_EQ((std::vector<std::wstring>{L"P 3/3", L"SER 5/2"}), LineTexts(m, false));
    EXPECT_TRUE(world.boxes.Shown().empty());  // the serial line's difference raises nothing

    // A short line: under E its order is cut and told, and without E the difference is told.
    world.Line(m.IDOrder.Text(), L"E", {{"OrderPcs", L"5"}});
    world.data.Commit();
    EXPECT_EQ(1, m.ChangeOrderType(kOrderWindow, L"OUTE", 0));
    // Under E the ordered count is cut to the stock, also for SER, which goes from 5 to 1, while
    // its delivered 2 is still left alone.
    EXPECT_EQ((std::vector<std::wstring>{L"E 2/2", L"P 3/3", L"SER 1/2"}), LineTexts(m, false));
    const std::wstring told =
        L"Některé položky nemáte na skladě.\rHodnoty \"Dodáno\" byly nastaveny podle aktuálního stavu skladu.\r"
        L"Množství zboží na dokladu bylo změněno. Proto proveďte kontrolu množství zboží na dokladu.";
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(told, world.boxes.Shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK), world.boxes.Shown()[0].type);
    // Without this the message of the first change would be counted again below.
    world.boxes.Clear();
    // The lookup places LineCursor on line E; the edit that follows would otherwise hit whichever
    // line the cursor was on. Setting 5 again undoes the cut and recreates the shortage.
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"E", nullptr, 0));
    m.LineCursor.GetField(CDbfOrderDetail::kOrderPcs).SetDouble(5);
    ASSERT_TRUE(m.LineCursor.Update());
    EXPECT_EQ(1, m.ChangeOrderType(kOrderWindow, L"OUT", 0));
    // Without E the ordered 5 stays and only the delivered count drops to 2. The message is the
    // same, but now has the information icon.
    EXPECT_EQ((std::vector<std::wstring>{L"E 5/2", L"P 3/3", L"SER 1/2"}), LineTexts(m, false));
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(told, world.boxes.Shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONINFORMATION), world.boxes.Shown()[0].type);
}

// Changing within one series must not use up a number, while a different series renames the
// header, the lines and the serial rows together. A row left under KP01 would be orphaned.
TEST(OrderTypeChange, ANewNumberTakesEveryLineAndSerialRowAlongAndTheSameSeriesKeepsIt) {
    OrderWorld world;
    world.data.Product(L"S", L"R");
    for (const wchar_t* p : {L"A", L"B", L"P", L"Q"}) world.data.Product(p);
    world.data.Row(g_dbfProductSet, {{"IDSet", L"S"}, {"IDProduct", L"A"}, {"Pcs", L"1"}});
    world.data.Row(g_dbfProductSet, {{"IDSet", L"S"}, {"IDProduct", L"B"}, {"Pcs", L"2"}});
    StockWith(world, L"SKL", L"L", {});
    Type(world, L"OLD", L"NI", {{"Comment", L"KP#J2"}});
    Type(world, L"SAME", L"NIA", {{"Comment", L"KP#J2"}});
    Type(world, L"NEW", L"NI", {{"Comment", L"NEW#J2"}});
    world.Header(L"KP01", L"K1", {{"IDOrderType", L"OLD"}});
    world.Line(L"KP01", L"P", {{"OrderPcs", L"1"}});
    world.Line(L"KP01", L"Q", {{"OrderPcs", L"1"}});
    Item(world, L"KP01", L"P", L"S1", L"1");
    Item(world, L"KP01", L"Q", L"S2", L"1");
    CModOrder& m = OpenOnStock(world, L"KP01", L"NI");
    // Adding the set S also adds its parts, A once and B twice, as lines of their own.
    ASSERT_EQ(1, m.AddProduct(nullptr, CModOrder::kLookupProduct, 1, nullptr, 0, 0, L"S"));
    world.data.Touch(g_dbfOrderDetail);
    world.data.Commit();
    // Two plain lines plus the set and its two parts make five.
    EXPECT_EQ(5u, Owners(g_dbfOrderDetail, CDbfOrderDetail::kIdOrder).size());

    EXPECT_EQ(1, m.ChangeOrderType(nullptr, L"SAME", 1));
    EXPECT_STREQ(L"KP01", m.IDOrder.Text());
    // Both vectors hold one entry per serial row, so a lost or doubled row would fail too.
    EXPECT_EQ((std::vector<std::wstring>(2, L"KP01")), Owners(g_dbfOrderDetailItem, CDbfOrderDetailItem::kIdOrder));

    EXPECT_EQ(1, m.ChangeOrderType(nullptr, L"NEW", 1));
    EXPECT_STREQ(L"NEW01", m.IDOrder.Text());
    EXPECT_EQ(L"NEW01", HeaderText(m, CDbfOrder::kIdOrder));
    EXPECT_EQ((std::vector<std::wstring>(5, L"NEW01")), Owners(g_dbfOrderDetail, CDbfOrderDetail::kIdOrder));
    EXPECT_EQ((std::vector<std::wstring>(2, L"NEW01")), Owners(g_dbfOrderDetailItem, CDbfOrderDetailItem::kIdOrder));
    // The quantities survive the renumbering; B shows 2/2 because the set holds two of it.
    EXPECT_EQ((std::vector<std::wstring>{L"A 1/1", L"B 2/2", L"P 1/1", L"Q 1/1", L"S 1/1"}), LineTexts(m, false));
}

// The client K1 has no delivery or distribution type of its own, so those of its parent PAR are
// expected. The second type carries its own values instead: its delivery type DLT replaces DLP,
// and as it names no distribution type, that field ends up empty.
TEST(OrderTypeChange, PaymentDeliveryAndDistributionFollowTheTypeAndTheClient) {
    OrderWorld world;
    world.data.Row(g_dbfClient, {{"IDClient", L"PAR"}, {"IDDeliveryType", L"DLP"}, {"IDDistrType", L"DSP"}});
    world.data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"IDParent", L"PAR"}});
    world.data.Row(g_dbfPaymentType, {{"IDPayType", L"FAK"}, {"Priority", L"5"}});
    world.data.Row(g_dbfPaymentType, {{"IDPayType", L"HOT"}, {"Priority", L"1"}});
    world.data.Row(g_dbfPaymentType, {{"IDPayType", L"DOB"}, {"Priority", L"0"}});
    Type(world, L"OLD", L"NN");
    Type(world, L"NEW", L"NN", {{"IDPaymentType", L"HOT"}, {"VATDatePrevMonth", L"5"}, {"VATDateLock", L"10"}});
    Type(world, L"OWN", L"NNpt", {{"IDPaymentType", L"DOB"}, {"IDDeliveryType", L"DLT"}});
    world.Header(L"O1", L"K1",
                 {{"IDOrderType", L"OLD"}, {"IDPaymentType", L"FAK"}, {"IssueDate", L"3.12.2026 10:00:00"},
                  {"VATDate", L"3.12.2026 10:00:00"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    EXPECT_EQ(1, m.ChangeOrderType(kOrderWindow, L"NEW", 0));
    EXPECT_EQ(L"HOT", HeaderText(m, CDbfOrder::kIdPaymentType));
    EXPECT_EQ(L"DLP", HeaderText(m, CDbfOrder::kIdDeliveryType));
    EXPECT_EQ(L"DSP", HeaderText(m, CDbfOrder::kIdDistrType));
    // The document is dated the 3rd, within the 5 days set by VATDatePrevMonth, so the VAT date
    // goes back to the last day of November, the 30th.
    EXPECT_EQ(30, m.HeaderCursor.GetField(CDbfOrder::kVatDate).GetDateTime().Time().wDay);
    EXPECT_EQ(1, m.ChangeOrderType(kOrderWindow, L"OWN", 0));
    EXPECT_EQ(L"DOB", HeaderText(m, CDbfOrder::kIdPaymentType));
    EXPECT_EQ(L"DLT", HeaderText(m, CDbfOrder::kIdDeliveryType));
    EXPECT_EQ(L"", HeaderText(m, CDbfOrder::kIdDistrType));
}

// Two pieces at 10 make 20, above the limit of 1. The limit is checked only after the change is
// made, so its refusal shows a message but the call still returns 1 and the new type stays.
TEST(OrderTypeChange, ValueLimitsRefusingAfterTheChangeLeaveItStanding) {
    OrderWorld world;
    world.data.Product(L"P");
    Type(world, L"OLD", L"NN");
    Type(world, L"NEW", L"NN", {{"TotalMax", L"1"}, {"TotalMaxAction", L"R"}});
    world.Header(L"O1", L"K1", {{"IDOrderType", L"OLD"}});
    world.Line(L"O1", L"P", {{"OrderPcs", L"2"}, {"UnitPrice", L"10"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    EXPECT_EQ(1, m.ChangeOrderType(kOrderWindow, L"NEW", 0));
    EXPECT_EQ(L"NEW", HeaderText(m, CDbfOrder::kIdOrderType));
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"Hodnota dokladu 20 je vetší než povolený limit 1 !", world.boxes.Shown()[0].text);
}

}  // namespace
