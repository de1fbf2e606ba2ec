// Finding and creating the lines of a document, line numbers, product
// validity, the client's credit and a cash payment.
#include <gtest/gtest.h>

#include "tests/orders/OrderWorld.h"

namespace {

// Checks how a document's lines are found, created and numbered, and which products, clients and
// payments the module accepts. Each test fills the tables, opens the document O1 with a string of
// option letters and then works through GetOrderRecord, which leaves LineCursor on the line it
// found or made. The cursor is shared state: walking the lines, as this helper does, moves it, so
// a test reads the current line before it counts. Results come from the return value, from the
// cursor, from the boxes shown or from the client file read back.
int LineCount(CModOrder& m) {
    int n = 0;
    for (bool on = m.LineCursor.MoveFirst(); on; on = m.LineCursor.MoveNext()) ++n;
    return n;
}

TEST(OrderLines, GapsInTheNumbersCloseBeforeTheNextLine) {
    OrderWorld world;
    for (const wchar_t* p : {L"A", L"B", L"C"}) world.data.Product(p);
    world.Line(L"O1", L"A", {{"Line", L"1"}});
    world.Line(L"O1", L"B", {{"Line", L"2"}});
    world.Line(L"O1", L"C", {{"Line", L"5"}});
    // A line of another document with a higher number, which must not count towards the next
    // number of O1.
    world.Line(L"O2", L"C", {{"Line", L"9"}});
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NN");
    // Asking for the next number first renumbers the lines in their order: 1, 2, 5 become 1, 2, 3
    // and the answer is 4, not 6.
    EXPECT_EQ(4, m.NextLineNumber());
    std::vector<std::pair<std::wstring, int>> numbers;
    for (bool on = m.LineCursor.MoveFirst(); on; on = m.LineCursor.MoveNext())
        numbers.emplace_back(m.LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text(),
                             m.LineCursor.GetField(CDbfOrderDetail::kLine).GetInt());
    EXPECT_EQ((std::vector<std::pair<std::wstring, int>>{{L"A", 1}, {L"B", 2}, {L"C", 3}}), numbers);
    EXPECT_EQ(4, m.NextLineNumber());  // dense now: nothing moves
}

// Option u lets an ended product through and option v one that has not started yet. Today is
// 17.12.2026 in these worlds, so ENDED stopped the day before and LATER starts the day after.
// Neither option helps NONE, which has no product row at all.
TEST(OrderLines, AProductPastItsEndIsRefusedUnlessTheTypeAllowsIt) {
    const struct Case {
        const wchar_t* product;
        const wchar_t* options;
        bool valid;
    } cases[] = {
        {L"ENDED", L"NN", false}, {L"ENDED", L"NNu", true}, {L"LATER", L"NN", false},
        {L"LATER", L"NNv", true}, {L"PLAIN", L"NN", true},  {L"NONE", L"NNuv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product, c.product + wcslen(c.product)));
        OrderWorld world;
        world.data.Row(g_dbfProduct, {{"IDProduct", L"ENDED"}, {"DateEnd", L"16.12.2026"}});
        world.data.Row(g_dbfProduct, {{"IDProduct", L"LATER"}, {"DateStart", L"18.12.2026"}});
        world.data.Product(L"PLAIN");
        world.Header(L"O1");
        CModOrder& m = world.Open(L"O1", c.options);
        EXPECT_EQ(c.valid, m.IsProductValid(c.product));
        // The line lookup applies the same validity rule, so a refused product gets no line and
        // the call returns 0.
        EXPECT_EQ(c.valid ? 1 : 0, m.GetOrderRecord(CModOrder::kLookupProduct, c.product, nullptr, 0));
    }
}

// Products are looked up through a view sorted once; one added afterwards, not saved yet, is found too.
TEST(OrderLines, AProductAddedAfterTheFirstLookUpIsFoundBeforeItIsSaved) {
    OrderWorld world;
    world.data.Product(L"PLAIN");
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NN");
    EXPECT_TRUE(m.IsProductValid(L"PLAIN"));
    // The row is added through a separate recordset and without a commit, so the module is not
    // told of it. Its sorted view dates from the lookup above and has to take in the new row by
    // itself.
    CRecordsetMaster products(&g_dbfProduct);
    ASSERT_TRUE(products.AddNew());
    products.GetField(CDbfProduct::kIdProduct).SetText(L"FRESH");
    ASSERT_TRUE(products.Update());
    EXPECT_TRUE(m.IsProductValid(L"FRESH"));
    // The older product must still be found once the view has changed, and an unknown one must
    // still be refused.
    EXPECT_TRUE(m.IsProductValid(L"PLAIN"));
    EXPECT_FALSE(m.IsProductValid(L"NONE"));
}

TEST(OrderLines, AProductsLineIsFoundOnceAndNewOnlyWhenAsked) {
    OrderWorld world;
    world.data.Row(g_dbfProduct, {{"IDProduct", L"P"}, {"IDVAT", L"2"}, {"NoDiscount", L"0"}, {"PriceListOnly", L"1"}});
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NN");
    // The new line takes its discount list from the module and its VAT and price list flag from
    // the product row.
    m.IDDiscount = L"D5";
    // The product has no line yet, so the lookup creates one and leaves the cursor on it.
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"P", nullptr, 0));
    // The row id is kept because the cursor moves on. Comparing ids later tells whether a lookup
    // returned this line or made another.
    const CString first = m.LineCursor.GetField(replication::kRowId).GetText();
    EXPECT_STREQ(L"2", m.LineCursor.GetField(CDbfOrderDetail::kIdVat).GetText().Text());
    EXPECT_STREQ(L"D5", m.LineCursor.GetField(CDbfOrderDetail::kIdDiscount).GetText().Text());
    EXPECT_EQ(1, m.LineCursor.GetField(CDbfOrderDetail::kPriceListOnly).GetInt());
    EXPECT_EQ(1, m.LineCursor.GetField(CDbfOrderDetail::kLine).GetInt());
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"P", nullptr, 0));
    EXPECT_STREQ(first.Text(), m.LineCursor.GetField(replication::kRowId).GetText().Text());
    // With the new line flag the existing line is passed over and a second one is made for the
    // same product, with number 2.
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct | CModOrder::kLookupNewLine, L"P", nullptr, 0));
    EXPECT_STRNE(first.Text(), m.LineCursor.GetField(replication::kRowId).GetText().Text());
    EXPECT_EQ(2, m.LineCursor.GetField(CDbfOrderDetail::kLine).GetInt());
    EXPECT_EQ(2, LineCount(m));
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupRowId, first.Text(), nullptr, 0));
    EXPECT_EQ(1, m.LineCursor.GetField(CDbfOrderDetail::kLine).GetInt());
    // A lookup by row id never creates a line, so an unknown id gives 0.
    EXPECT_EQ(0, m.GetOrderRecord(CModOrder::kLookupRowId, L"none", nullptr, 0));
    // Without any lookup flag nothing is searched or created, even though P has lines.
    EXPECT_EQ(0, m.GetOrderRecord(0, L"P", nullptr, 0));
}

TEST(OrderLines, ASetOfLetterRBringsItsComponentsAsLinesOfTheirOwn) {
    OrderWorld world;
    world.data.Product(L"S", L"R");
    world.data.Product(L"A");
    world.data.Product(L"B");
    world.data.Row(g_dbfProductSet, {{"IDSet", L"S"}, {"IDProduct", L"A"}, {"Pcs", L"2"}});
    world.data.Row(g_dbfProductSet, {{"IDSet", L"S"}, {"IDProduct", L"B"}, {"Pcs", L"3"}});
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NN");
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"S", nullptr, 0));
    // Creating the set also adds its component lines, yet the cursor must end on the line of the
    // set itself.
    EXPECT_STREQ(L"S", m.LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text());
    const CString set = m.LineCursor.GetField(replication::kRowId).GetText();
    std::vector<std::wstring> components;
    for (bool on = m.LineCursor.MoveFirst(); on; on = m.LineCursor.MoveNext()) {
        // A zero related id marks a line that belongs to no set, which includes the line of the
        // set itself. Component lines carry the row id of the set's line there, and their RelPcs
        // comes from Pcs in the set's definition.
        if (m.LineCursor.GetField(CDbfOrderDetail::kIdRelated).GetGuid().IsZero()) continue;
        EXPECT_STREQ(set.Text(), m.LineCursor.GetField(CDbfOrderDetail::kIdRelated).GetText().Text());
        components.push_back(std::wstring(m.LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text()) + L"×" +
                             std::to_wstring(m.LineCursor.GetField(CDbfOrderDetail::kRelPcs).GetInt()));
    }
    // Sorted, so that the test does not depend on the order in which the components were added.
    std::sort(components.begin(), components.end());
    EXPECT_EQ((std::vector<std::wstring>{L"A×2", L"B×3"}), components);
}

TEST(OrderLines, AnExceededCreditIsToldAndStoredWhenAsked) {
    // The credit starts at 100 and the document's sum is 150. Stock-out on credit takes it to 100
    // - 150 = -50 and returns 0, but the new value is stored all the same. A cancellation or
    // stock-in adds the sum instead, 100 + 150 = 250. A cash payment or an order type without a
    // cash kind leaves 100.
    const struct Case {
        const char* what;
        const wchar_t* options;
        const wchar_t* payment;
        int reverse;
        int result;
        double stored;
    } cases[] = {
        {"stock-out on credit: exceeded by 50", L"IO", L"FAK", 0, 0, -50},
        {"cash payment leaves the credit", L"IO", L"HOT", 0, 1, 100},
        {"a cancellation gives it back", L"IO", L"FAK", 1, 1, 250},
        {"stock-in raises it", L"II", L"FAK", 0, 1, 250},
        {"no cash kind: no check", L"NO", L"FAK", 0, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Row(g_dbfPaymentType, {{"IDPayType", L"FAK"}, {"Flags", L"K"}});
        world.data.Row(g_dbfPaymentType, {{"IDPayType", L"HOT"}, {"Flags", L"C"}});
        world.data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"CreditActive", L"1"}, {"Credit", L"100"}});
        world.Header(L"O1", L"K1", {{"IDPaymentType", c.payment}});
        CModOrder& m = world.Open(L"O1", c.options);
        // The document has no lines, so its total is set by hand.
        m.SumTotal = 150;
        EXPECT_EQ(c.result, m.CheckClientCredit(nullptr, 1, 0, 1, c.reverse));
        if (c.result == 0) {
            // ASSERT stops the test here if no box was shown, so the next line cannot index an
            // empty list.
            ASSERT_EQ(1u, world.boxes.Shown().size());
            EXPECT_EQ(L"Kredit zákazníka byl překročen.", world.boxes.Shown()[0].text);
        }
        const auto clients = SalesData::ReadBack(world.data.File(L"client.dbf"));
        ASSERT_EQ(1u, clients.size());
        EXPECT_DOUBLE_EQ(c.stored, std::stod(OrderWorld::Trim(clients[0][37])));
    }
}

TEST(OrderLines, APaymentTypeWhoseFlagsBeginWithCIsCash) {
    // Only the first letter decides, so CX is cash as well. Empty flags have no first letter and
    // must count as not cash.
    const struct {
        const wchar_t* flags;
        bool cash;
    } cases[] = {{L"CX", true}, {L"C", true}, {L"K", false}, {L"", false}};
    for (const auto& c : cases) {
        OrderWorld world;
        world.data.Row(g_dbfPaymentType, {{"IDPayType", L"PT"}, {"Flags", c.flags}});
        world.Header(L"O1", L"K1", {{"IDPaymentType", L"PT"}});
        CModOrder& m = world.Open(L"O1", L"NN");
        EXPECT_EQ(c.cash, m.IsCashPayment()) << std::string(c.flags, c.flags + wcslen(c.flags));
    }
}

TEST(OrderLines, ABlockedClientIsRefusedOnStockOutUnlessTheTypeLetsItThrough) {
    const struct {
        const wchar_t* options;
        int refused;
    } cases[] = {{L"NO", 1}, {L"NM", 1}, {L"NI", 0}, {L"NOF", 0}, {L"NOf", 0}};
    for (const auto& c : cases) {
        OrderWorld world;
        world.data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Blocked", L"1"}});
        world.Header(L"O1");
        CModOrder& m = world.Open(L"O1", c.options);
        EXPECT_EQ(c.refused, m.CheckClientBlocked(nullptr)) << std::string(c.options, c.options + wcslen(c.options));
        if (c.refused) {
            ASSERT_EQ(1u, world.boxes.Shown().size());
            EXPECT_EQ(L"Prodej zboží tomuto klientovi je zablokován.", world.boxes.Shown()[0].text);
        }
    }
}

}  // namespace
