// The amounts of a line from its quantity and price, repricing, typed prices,
// discount lists and the package action test.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/orders/OrderWorld.h"

namespace {

// Builds small order documents in an in-test world and checks the money columns that CModOrder
// writes to their lines. A test first adds products, price lists and discounts, then the header
// and lines, and only then opens the document with a string of option letters. Recalculation,
// repricing or a typed price changes the lines, and the results are read back through the
// document's single LineCursor. That cursor is shared state, so a line must be made current before
// its amounts are read. Expected figures are compared with a tolerance of 1e-9 because they are
// doubles.
struct LineAmounts {
    double base, vat, discount, action, bonus;
    std::wstring bonusProduct;
};

// Reads whichever row LineCursor stands on, so the caller positions the cursor first. The values
// are matched to LineAmounts by position, so a reordered member there needs the same change here.
LineAmounts Amounts(CModOrder& m) {
    CRecordset& l = m.LineCursor;
    return {l.GetField(CDbfOrderDetail::kBase).GetDouble(), l.GetField(CDbfOrderDetail::kTotalVat).GetDouble(),
            l.GetField(CDbfOrderDetail::kTotalDiscount).GetDouble(), l.GetField(CDbfOrderDetail::kTotalAction).GetDouble(),
            l.GetField(CDbfOrderDetail::kBonusPcs).GetDouble(),
            l.GetField(CDbfOrderDetail::kIdProductBonus).GetText().Text()};
}

// Quantity times price is reduced by the action first and by the discount list second. With option
// A, 2 pieces at 10 and action price 8 lose 4, the remaining 16 loses 10 percent or 1.6, and the
// base is 14.4. A cash issue computes the same way and negates the result: 20 less 2 gives -18 and
// -2. The gross case splits 363 into 299.98 and 63.02, which still add up to 363.
TEST(OrderPricing, ALinesAmountsFollowItsQuantityPriceVatDiscountActionAndBonus) {
    const struct Case {
        const char* what;
        const wchar_t* options;
        const wchar_t* pcs;
        const wchar_t* price;
        const wchar_t* inclVat;
        const wchar_t* idVat;
        const wchar_t* action;  // IDAction with ActionPrice 8
        const wchar_t* discount;
        const wchar_t* bonusMul;  // null: no bonus rule
        // The bonus members count only in rows with a bonusMul. Rows with null there are checked
        // against the line's starting bonus of 7 pieces of OLD instead.
        LineAmounts expected;
    } cases[] = {
        {"gross price: VAT split off", L"NN", L"3", L"121.00", L"1", L"1", L"", L"", nullptr, {299.98, 63.02, 0, 0, 0, L""}},
        {"net price: VAT on top", L"NN", L"3", L"100.00", L"0", L"2", L"", L"", nullptr, {300, 45, 0, 0, 0, L""}},
        {"cash issue turns the amounts", L"ON", L"2", L"10.00", L"0", L"", L"", L"D10", nullptr, {-18, 0, -2, 0, 0, L""}},
        {"an action without option A is ignored", L"NN", L"2", L"10.00", L"0", L"", L"AK", L"", nullptr, {20, 0, 0, 0, 0, L""}},
        {"option A takes the action's reduction", L"NNA", L"2", L"10.00", L"0", L"", L"AK", L"D10", nullptr,
         {14.4, 0, 1.6, 4, 0, L""}},
        {"delivered quantities under D", L"NOD", L"2", L"10.00", L"0", L"", L"", L"", nullptr, {50, 0, 0, 0, 0, L""}},
        {"a bonus per 5 pieces", L"NN", L"14", L"1.00", L"0", L"", L"", L"", L"5", {14, 0, 0, 0, 2, L"BB"}},
        {"too few for a bonus", L"NN", L"4", L"1.00", L"0", L"", L"", L"", L"5", {4, 0, 0, 0, 0, L""}},
        {"an empty multiple gives no bonus", L"NN", L"14", L"1.00", L"0", L"", L"", L"", L"", {14, 0, 0, 0, 0, L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Product(L"P");
        world.data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"C1"}});
        world.data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"D10"}, {"Coefficient", L"10"}});
        // Tests the pointer, not the text: an empty multiple still creates the rule, which then
        // clears the old bonus. With a multiple of 5, 14 pieces hold two full fives and earn 2
        // pieces of BB.
        if (c.bonusMul)
            world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", L"P"}, {"PriceUnit", L"1"},
                                                  {"IDProductBonus", L"BB"}, {"BonusMul", c.bonusMul}, {"BonusPcs", L"1"}});
        world.Header(L"O1");
        // DeliveredPcs 5 differs from the ordered quantities, so the base shows which one was
        // used: under D it is 5 times 10, or 50. ActionPrice 8 is present even where IDAction is
        // empty, which shows that the price alone reduces nothing.
        world.Line(L"O1", L"P", {{"OrderPcs", c.pcs}, {"DeliveredPcs", L"5"}, {"UnitPrice", c.price}, {"InclVAT", c.inclVat},
                                 {"IDVAT", c.idVat}, {"IDAction", c.action}, {"ActionPrice", L"8"}, {"IDDiscount", c.discount},
                                 {"IDProductBonus", L"OLD"}, {"BonusPcs", L"7"}});
        CModOrder& m = world.Open(L"O1", c.options, L"C1");
        ASSERT_TRUE(m.LineCursor.MoveFirst());
        m.RecalcLine(nullptr, 0);
        const LineAmounts a = Amounts(m);
        EXPECT_NEAR(c.expected.base, a.base, 1e-9);
        EXPECT_NEAR(c.expected.vat, a.vat, 1e-9);
        EXPECT_NEAR(c.expected.discount, a.discount, 1e-9);
        EXPECT_NEAR(c.expected.action, a.action, 1e-9);
        if (c.bonusMul) {
            EXPECT_NEAR(c.expected.bonus, a.bonus, 1e-9);
            EXPECT_EQ(c.expected.bonusProduct, a.bonusProduct);
        } else {
            // Without a rule the bonus columns keep what they held.
            EXPECT_NEAR(7, a.bonus, 1e-9);
            EXPECT_EQ(L"OLD", a.bonusProduct);
        }
    }
}

// Uses the same 3 pieces at 121.00 gross as the first pricing case, so the unrounded amounts are
// known to be 299.98 and 63.02, and any difference comes from the rounding settings.
TEST(OrderPricing, ItemRoundingAppliesToTheLinesBaseAndVat) {
    OrderWorld world;
    world.settings.Rounding(L"RoundingParams", L" MD");
    // The step is given in hundredths: 100 rounds to whole units, and 10 below rounds to 0.10.
    world.settings.Rounding(L"ItemBaseValue", L"100");
    world.settings.Rounding(L"ItemVATValue", L"10");
    world.data.Product(L"P");
    world.Header(L"O1");
    world.Line(L"O1", L"P", {{"OrderPcs", L"3"}, {"UnitPrice", L"121.00"}, {"InclVAT", L"1"}, {"IDVAT", L"1"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    ASSERT_TRUE(m.LineCursor.MoveFirst());
    m.RecalcLine(nullptr, 0);
    EXPECT_NEAR(300, Amounts(m).base, 1e-9);  // 299.98 to the nearest unit
    EXPECT_NEAR(63.0, Amounts(m).vat, 1e-9);  // 63.02 down to 0.10
}

// Repricing takes the price again from list C1 and then looks for an action that is valid for the
// document. P carries an action that has ended and must lose it, while Q carries none and must
// gain the running one.
TEST(OrderPricing, RepricingAfterAnActionEndedTakesTheBasePrice) {
    OrderWorld world;
    world.data.Product(L"P");
    // Q needs a VAT rate of its own, because its net base price has to be converted to gross
    // before it can be compared with the action.
    world.data.Row(g_dbfProduct, {{"IDProduct", L"Q"}, {"IDVAT", L"1"}});
    world.data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"C1"}});
    // Actions for documents of C1: one ended in November, one running through December.
    world.data.Row(g_dbfPriceList, {{"IDType", L"A"}, {"IDPriceList", L"A1"}, {"IDPriceListBase", L"C1"},
                                    {"DateStart", L"1.11.2026"}, {"DateEnd", L"30.11.2026"}});
    world.data.Row(g_dbfPriceList, {{"IDType", L"A"}, {"IDPriceList", L"A2"}, {"IDPriceListBase", L"C1"},
                                    {"DateStart", L"1.12.2026"}, {"DateEnd", L"31.12.2026"}});
    world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", L"Q"}, {"PriceUnit", L"100"}});
    // The action price is gross and the C1 price is net. As bare numbers 110 looks dearer than
    // 100, but with VAT the base is 121, so the action is cheaper by 11 and applies.
    world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"A2"}, {"IDProduct", L"Q"}, {"PriceUnit", L"110"},
                                          {"InclVAT", L"1"}});
    world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", L"P"}, {"PriceUnit", L"10"}});
    world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"A1"}, {"IDProduct", L"P"}, {"PriceUnit", L"8"}});
    world.Header(L"O1");
    world.Line(L"O1", L"P", {{"OrderPcs", L"2"}, {"UnitPrice", L"10"}, {"IDAction", L"A1"}, {"ActionPrice", L"8"}});
    // The starting price of 1 matches no list, so the 121 expected later can only come from
    // repricing.
    world.Line(L"O1", L"Q", {{"OrderPcs", L"1"}, {"UnitPrice", L"1"}});
    CModOrder& m = world.Open(L"O1", L"NNA", L"C1");
    m.RepriceAllLines(nullptr, 0);
    ASSERT_TRUE(m.LineCursor.MoveFirst());
    EXPECT_NEAR(10, m.LineCursor.GetField(CDbfOrderDetail::kUnitPrice).GetDouble(), 1e-9);
    EXPECT_STREQ(L"", m.LineCursor.GetField(CDbfOrderDetail::kIdAction).GetText().Text());
    EXPECT_NEAR(0, Amounts(m).action, 1e-9);
    // Two pieces at the full 10; the ended action's price of 8 would have given 16.
    EXPECT_NEAR(20, Amounts(m).base, 1e-9);
    // A gross action against a net base price: both compared gross.
    ASSERT_TRUE(m.LineCursor.MoveNext());
    EXPECT_STREQ(L"A2", m.LineCursor.GetField(CDbfOrderDetail::kIdAction).GetText().Text());
    EXPECT_NEAR(121, m.LineCursor.GetField(CDbfOrderDetail::kUnitPrice).GetDouble(), 1e-9);
    EXPECT_NEAR(110, m.LineCursor.GetField(CDbfOrderDetail::kActionPrice).GetDouble(), 1e-9);
    // The line takes over the action's gross setting, so its unit price is stored as 121 and not
    // as the list's 100.
    EXPECT_EQ(1, m.LineCursor.GetField(CDbfOrderDetail::kInclVat).GetInt());
    EXPECT_NEAR(11, Amounts(m).action, 1e-9);
}

// The three lines start at the same price and differ only in their restrictions: FIX accepts list
// prices only, FREE has a discount list to lose, and NET refuses discounts.
TEST(OrderPricing, ATypedPriceIsRefusedOnPriceListLinesAndDropsTheDiscountList) {
    OrderWorld world;
    world.data.Product(L"FIX");
    world.data.Product(L"FREE");
    world.data.Product(L"NET");
    world.data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"D10"}, {"Coefficient", L"10"}});
    world.Header(L"O1");
    world.Line(L"O1", L"FIX", {{"OrderPcs", L"1"}, {"UnitPrice", L"5"}, {"PriceListOnly", L"1"}});
    world.Line(L"O1", L"FREE", {{"OrderPcs", L"2"}, {"UnitPrice", L"5"}, {"IDDiscount", L"D10"}});
    world.Line(L"O1", L"NET", {{"OrderPcs", L"1"}, {"UnitPrice", L"5"}, {"NoDiscount", L"1"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    // The price arrives as typed text with a decimal comma, and 7,50 is stored as 7.5. On a
    // PriceListOnly line the call returns false and the price stays at 5.
    EXPECT_FALSE(m.SetLinePrice(nullptr, CModOrder::kLookupProduct, L"7,50", 0, 1, L"FIX"));
    EXPECT_NEAR(5, m.LineCursor.GetField(CDbfOrderDetail::kUnitPrice).GetDouble(), 1e-9);
    ASSERT_TRUE(m.SetLinePrice(nullptr, CModOrder::kLookupProduct, L"7,50", 0, 1, L"FREE"));
    EXPECT_NEAR(7.5, m.LineCursor.GetField(CDbfOrderDetail::kUnitPrice).GetDouble(), 1e-9);
    EXPECT_STREQ(L"", m.LineCursor.GetField(CDbfOrderDetail::kIdDiscount).GetText().Text());
    // Two pieces at 7.5 with no discount left; had D10 stayed on the line, the base would be 13.5.
    EXPECT_NEAR(15, Amounts(m).base, 1e-9);

    // Puts the list on the lines of the document but passes over those marked NoDiscount.
    EXPECT_EQ(1, m.SetDocumentDiscount(nullptr, L"D10"));
    for (bool on = m.LineCursor.MoveFirst(); on; on = m.LineCursor.MoveNext()) {
        const bool noDiscount = m.LineCursor.GetField(CDbfOrderDetail::kNoDiscount).GetInt() == 1;
        EXPECT_STREQ(noDiscount ? L"" : L"D10", m.LineCursor.GetField(CDbfOrderDetail::kIdDiscount).GetText().Text());
    }
    // The loop above ran the cursor past the last line, so FREE has to be found again before its
    // amounts are read.
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"FREE", nullptr, 0));
    EXPECT_NEAR(13.5, Amounts(m).base, 1e-9);
    // The document total follows the discount too: FIX drops from 5 to 4.5, FREE from 15 to 13.5,
    // and NET keeps its 5.
    EXPECT_NEAR(4.5 + 13.5 + 5, m.SumBase, 1e-9);

    // The price lock holds unless the order type allows typed prices.
    m.DisablePriceChange = 1;
    EXPECT_FALSE(m.SetLinePrice(nullptr, CModOrder::kLookupProduct, L"6", 0, 1, L"FREE"));
    // Q is the only letter added to the options. The call refused just before now succeeds,
    // although the test never clears DisablePriceChange.
    m.ApplyOrderType(L"NNQ", nullptr, nullptr, nullptr);
    EXPECT_TRUE(m.SetLinePrice(nullptr, CModOrder::kLookupProduct, L"6", 0, 1, L"FREE"));
    // The ban on zero prices is separate from the price lock: it still refuses a 0 while Q allows
    // typed prices.
    m.DisableZeroPrice = 1;
    EXPECT_FALSE(m.SetLinePrice(nullptr, CModOrder::kLookupProduct, L"0", 0, 1, L"FREE"));
}

// Two conditions are separated here. With IncludeAll each product of the package must have a line,
// and the pieces together must reach MinPcs, so 4 and 6 pass while 4 and 5 fail. Dropping
// IncludeAll does not help X alone, since 4 is still below 10.
TEST(OrderPricing, APackageWithIncludeAllNeedsEveryProductAndItsMinimum) {
    const struct Case {
        const char* what;
        const wchar_t* otherPcs;  // the order of Y; null: no line
        const wchar_t* includeAll;
        bool fulfilled;
        double accumulated;
    } cases[] = {
        {"Y missing", nullptr, L"1", false, 4},
        {"together 10", L"6", L"1", true, 10},
        {"together 9", L"5", L"1", false, 9},
        {"Y missing but not every product needed", nullptr, L"0", false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        for (const wchar_t* p : {L"X", L"Y"}) world.data.Product(p);
        world.data.Row(g_dbfPriceListPackage, {{"IDPriceListPackage", L"K"}, {"IncludeAll", c.includeAll},
                                               {"MinPcs", L"10"}, {"Priority", L"1"}});
        // A product belongs to the package through the IDPriceListPackage of its price row in the
        // action list.
        for (const wchar_t* p : {L"X", L"Y"})
            world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"A1"}, {"IDProduct", p}, {"PriceUnit", L"1"},
                                                  {"IDPriceListPackage", L"K"}});
        world.Header(L"O1");
        world.Line(L"O1", L"X", {{"OrderPcs", L"4"}});
        if (c.otherPcs) world.Line(L"O1", L"Y", {{"OrderPcs", c.otherPcs}});
        CModOrder& m = world.Open(L"O1", L"NNA");
        // Passed in as the 4 pieces of X and read back as the total for the package, for example
        // 10 once Y adds its 6.
        double quantity = 4;
        EXPECT_EQ(c.fulfilled, m.IsPackageFulfilled(L"X", L"A1", L"K", quantity));
        // The total is compared only if the package holds or Y has a line; in the rows without Y
        // the 4 in the table is not checked.
        if (c.fulfilled || c.otherPcs) {
            EXPECT_NEAR(c.accumulated, quantity, 1e-9);
        }
    }
}

// A package action end to end: the lines of the package reprice to the action's price, taken at the
// quantity of the whole package (its tier for 10 pieces), and only while the package holds.
TEST(OrderPricing, APackageActionPricesItsLinesAtThePackagesQuantity) {
    // An empty action with zero prices stands for the case where the package fails. X and Y must
    // then both stay at their base prices, even though each has a row in the action list.
    const struct Case {
        const char* what;
        const wchar_t* otherPcs;
        const wchar_t* action;
        double actionX, actionY;
    } cases[] = {
        {"together 10: the package's tier", L"6", L"A1", 7, 15},
        {"together 9: no action", L"5", L"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        for (const wchar_t* p : {L"X", L"Y"}) world.data.Row(g_dbfProduct, {{"IDProduct", p}, {"IDVAT", L"1"}});
        world.data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"C1"}});
        world.data.Row(g_dbfPriceList, {{"IDType", L"A"}, {"IDPriceList", L"A1"}, {"IDPriceListBase", L"C1"},
                                        {"DateStart", L"1.12.2026"}, {"DateEnd", L"31.12.2026"}});
        world.data.Row(g_dbfPriceListPackage, {{"IDPriceListPackage", L"K"}, {"IncludeAll", L"1"}, {"MinPcs", L"10"},
                                               {"Priority", L"1"}});
        world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", L"X"}, {"PriceUnit", L"10"}});
        world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", L"Y"}, {"PriceUnit", L"20"}});
        world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"A1"}, {"IDProduct", L"X"}, {"PriceUnit", L"8"},
                                              {"IDPriceListPackage", L"K"}});
        world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"A1"}, {"IDProduct", L"Y"}, {"PriceUnit", L"15"},
                                              {"IDPriceListPackage", L"K"}});
        // The tier starts at 10 pieces, and X alone has only 4. Getting 7 instead of the plain
        // action price 8 therefore proves that the package's total was used. Y has no tier and
        // gets its 15.
        world.data.Row(g_dbfPriceListDiscount, {{"IDPriceList", L"A1"}, {"IDProduct", L"X"}, {"IDPricePkg", L"K"},
                                                {"Pcs1", L"10"}, {"Price1", L"7"}});
        world.Header(L"O1");
        world.Line(L"O1", L"X", {{"OrderPcs", L"4"}});
        world.Line(L"O1", L"Y", {{"OrderPcs", c.otherPcs}});
        CModOrder& m = world.Open(L"O1", L"NNA", L"C1");
        m.RepriceAllLines(nullptr, 0);
        ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"X", nullptr, 0));
        EXPECT_STREQ(c.action, m.LineCursor.GetField(CDbfOrderDetail::kIdAction).GetText().Text());
        EXPECT_NEAR(10, m.LineCursor.GetField(CDbfOrderDetail::kUnitPrice).GetDouble(), 1e-9);
        EXPECT_NEAR(c.actionX, m.LineCursor.GetField(CDbfOrderDetail::kActionPrice).GetDouble(), 1e-9);
        // Zero means no action, so it must not go into the formula, which would give 40. With the
        // action, (10 - 7) * 4 is 12.
        EXPECT_NEAR(c.actionX ? (10 - c.actionX) * 4 : 0, Amounts(m).action, 1e-9);
        ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"Y", nullptr, 0));
        EXPECT_STREQ(c.action, m.LineCursor.GetField(CDbfOrderDetail::kIdAction).GetText().Text());
        EXPECT_NEAR(c.actionY, m.LineCursor.GetField(CDbfOrderDetail::kActionPrice).GetDouble(), 1e-9);
        EXPECT_TRUE(world.boxes.Shown().empty());
    }
}

}  // namespace
