// The document against the stock: the quantity check with the quick-entry
// reactions, delivered quantities limited to the stock, serial and batch
// items against their lines, and replacement products.
#include <gtest/gtest.h>

#include <algorithm>

#include "orders/QuickEntryChecks.h"
#include "tests/orders/OrderStockWorld.h"

namespace {

// Runs the stock-related operations of CModOrder on documents with known stock levels and checks
// their return values, the changed lines and the message texts. A test fills the stock, adds the
// header and lines, and then opens the document. Message boxes are answered from a script set
// before the call and read back afterwards. Quick-entry reactions go through one globally
// registered object instead, which a test replaces for as long as it needs it. Lines are compared
// as text in the form product, ordered/delivered, so P 6/4 means 6 ordered and 4 delivered.
const HWND kWindow = kOrderWindow;

void Stock(OrderWorld& world, const wchar_t* id, const wchar_t* type,
           std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> levels) {
    StockWith(world, id, type, levels);
}

// Fixes the order to O1. The leading :: selects the shared helper that also takes the order's id.
CModOrder& OpenOnStock(OrderWorld& world, const wchar_t* options) { return ::OpenOnStock(world, L"O1", options); }

std::vector<std::wstring> Texts(OrderWorld& world) { return BoxTexts(world); }

std::vector<std::wstring> Lines(CModOrder& m) { return LineTexts(m, false); }

// Quick-entry settings that record what they were asked and answer as told.
struct RecordedChecks : IQuickEntryChecks {
    // An askType or minAskType of 0 leaves that question unasked. An answer of 1 lets the quantity
    // through.
    int askType = 0, minAskType = 0, answer = 1;
    double minimum = 0;
    std::vector<std::vector<int>> asked;  // check type, warning, question, first, second
    // Registration is global and holds a plain pointer, so the object must outlive the calls that
    // use it. The destructor takes it out again, and only one such object should exist at a time.
    RecordedChecks() { RegisterQuickEntryChecks(this); }
    ~RecordedChecks() override { RegisterQuickEntryChecks(nullptr); }
    int StockPcsAskType() override { return askType; }
    double StockPcsMin() override { return minimum; }
    int StockPcsMinAskType() override { return minAskType; }
    int AskByCheckType(HWND, int type, UINT warn, UINT ask, int first, int second, const wchar_t*) override {
        // The window and the trailing text are not recorded; the remaining arguments are kept in
        // call order so that a test can compare them as one list.
        asked.push_back({type, static_cast<int>(warn), static_cast<int>(ask), first, second});
        return answer;
    }
};

// The stock holds 4 pieces of P. Where nothing is to be checked, the reactions are set to 2 with a
// minimum of 10, so that any question would show up in asked. Under M a request for 6 passes 6 and
// 4 to the reaction and shows no box. The minimum concerns what is left: taking 3 leaves 1, below
// 2, and asks, while taking 2 leaves exactly 2 and does not.
TEST(OrderStockChecks, AQuantityIsCheckedAgainstTheStockByTheTypeAndTheQuickEntrySettings) {
    const struct Case {
        const char* what;
        const wchar_t* options;
        const wchar_t* product;
        double quantity;
        int askType, minAskType;
        double minimum;
        int boxAnswer;  // 0: no box
        int result;
        std::vector<std::vector<int>> asked;
    } cases[] = {
        {"stock-in allows anything", L"NI", L"P", 50, 2, 2, 10, 0, 1, {}},
        {"option R checks nothing", L"NOR", L"P", 50, 2, 2, 10, 0, 1, {}},
        {"no stock movement without M", L"NN", L"P", 50, 2, 2, 10, 0, 1, {}},
        {"enough on the stock", L"NO", L"P", 4, 0, 0, 0, 0, 1, {}},
        {"short: the user adds it anyway", L"NO", L"P", 6, 0, 0, 0, IDYES, 1, {}},
        {"short: the user declines", L"NO", L"P", 6, 0, 0, 0, IDNO, 0, {}},
        {"short under E", L"NOE", L"P", 6, 0, 0, 0, IDOK, 0, {}},
        {"a service is never short", L"NO", L"SRV", 6, 0, 0, 0, 0, 1, {}},
        {"option M asks the quick-entry reaction", L"NNM", L"P", 6, 3, 0, 0, 0, 1, {{3, 3004, 3005, 6, 4}}},
        {"too little would remain", L"NO", L"P", 3, 0, 1, 2, 0, 1, {{1, 1683, 1685, 1, 2}}},
        {"enough would remain", L"NO", L"P", 2, 0, 1, 2, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        // Created anew for each case, so the recorded calls start empty.
        RecordedChecks checks;
        checks.askType = c.askType;
        checks.minAskType = c.minAskType;
        checks.minimum = c.minimum;
        world.data.Product(L"P");
        world.data.Product(L"SRV", L"V");
        Stock(world, L"SKL", L"L", {{L"P", L"4"}});
        world.Header(L"O1");
        CModOrder& m = OpenOnStock(world, c.options);
        // The answer has to be queued before the check runs, because the box is answered during
        // the call.
        if (c.boxAnswer) world.boxes.Script({c.boxAnswer});
        EXPECT_EQ(c.result, m.CheckStockForQuantity(kWindow, c.product, c.quantity));
        EXPECT_EQ(c.asked, checks.asked);
        // Must stop the test on a mismatch, since the first box is indexed right after it.
        ASSERT_EQ(c.boxAnswer ? 1u : 0u, world.boxes.Shown().size());
        // IDOK marks the plain notice shown under E, which refuses the quantity without a choice.
        // The other answers belong to the question that names the requested 6 and the available 4.
        if (c.boxAnswer == IDOK) {
            EXPECT_EQ(L"Požadované množství není na skladě!", world.boxes.Shown()[0].text);
        } else if (c.boxAnswer) {
            EXPECT_EQ(L"Požadované množství (6 ) není na skladě (4 ), přidat položku do dokladu?",
                      world.boxes.Shown()[0].text);
        }
    }
}

// The last argument decides whether lines are changed. With 0 the call only reports, returning 0
// while P delivers 6 of 4 in stock. With 1 it cuts P to 4 and leaves the ordered 6 alone. The
// final call with 0 returns 1 because nothing exceeds the stock any more; the service SRV is not
// limited.
TEST(OrderStockChecks, DeliveredQuantitiesAreLimitedToTheStockOnlyWhenAsked) {
    OrderWorld world;
    world.data.Product(L"P");
    world.data.Product(L"Q");
    world.data.Product(L"SRV", L"V");
    Stock(world, L"SKL", L"L", {{L"P", L"4"}, {L"Q", L"9"}});
    world.Header(L"O1");
    world.Line(L"O1", L"P", {{"OrderPcs", L"6"}, {"DeliveredPcs", L"6"}});
    world.Line(L"O1", L"Q", {{"OrderPcs", L"6"}, {"DeliveredPcs", L"6"}});
    world.Line(L"O1", L"SRV", {{"OrderPcs", L"6"}, {"DeliveredPcs", L"6"}});
    CModOrder& m = OpenOnStock(world, L"NO");
    EXPECT_EQ(0, m.LimitDeliveredToStock(nullptr, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"P 6/6", L"Q 6/6", L"SRV 6/6"}), Lines(m));
    EXPECT_EQ(1, m.LimitDeliveredToStock(nullptr, 1));
    EXPECT_EQ((std::vector<std::wstring>{L"P 6/4", L"Q 6/6", L"SRV 6/6"}), Lines(m));
    EXPECT_EQ(1, m.LimitDeliveredToStock(nullptr, 0));
}

// The items of O1 add up to 2 + 3 = 5. A delivered 4 is raised to 5, yet the call still returns 0,
// and silent drops only the message. An ordered quantity that differs is reported but not changed.
// A result of 1 means that the line already agreed.
TEST(OrderStockChecks, SerialAndBatchItemsSetTheDeliveredQuantityOfTheirLines) {
    const struct Case {
        const char* what;
        const wchar_t* options;
        const wchar_t* flags;
        const wchar_t* ordered;
        const wchar_t* delivered;
        int silent;
        int result;
        std::vector<std::wstring> texts;
        const wchar_t* line;
    } cases[] = {
        {"items agree", L"NO", L"S", L"5", L"5", 0, 1, {}, L"P 5/5"},
        {"delivered follows the items", L"NO", L"S", L"5", L"4", 0, 0,
         {L"P P - dodané množství bylo upraveno podle množství sériových čísel nebo šarží."}, L"P 5/5"},
        {"silently", L"NO", L"S", L"5", L"4", 1, 0, {}, L"P 5/5"},
        {"the order differs", L"NI", L"B", L"6", L"5", 0, 0,
         {L"P P - množství sériových čísel nebo šarží nesouhlasí s celkovým množstvím."}, L"P 6/5"},
        {"more items than on the stock", L"NO", L"S", L"9", L"9", 0, 0, {}, L"P 9/9"},
        {"a batch without expiration", L"NO", L"BX", L"5", L"5", 0, 0, {L"Šarže P nemá zadanou expiraci."}, L"P 5/5"},
        {"items on a type without stock movement", L"NN", L"S", L"5", L"5", 0, 0, {}, L"P 5/5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Product(L"P", c.flags);
        world.data.Product(L"PLAIN");
        // The stock level depends on the text of the case's label, so renaming that label also
        // changes the stock used.
        const bool moreThanStock = std::string(c.what) == "more items than on the stock";
        Stock(world, L"SKL", L"L", {{L"P", moreThanStock ? L"3" : L"20"}});
        world.Header(L"O1");
        world.Line(L"O1", L"P", {{"OrderPcs", c.ordered}, {"DeliveredPcs", c.delivered}});
        // PLAIN has no serial or batch flag, so its 7/1 must survive although no items back it.
        world.Line(L"O1", L"PLAIN", {{"OrderPcs", L"7"}, {"DeliveredPcs", L"1"}});
        world.data.Row(g_dbfOrderDetailItem, {{"IDOrder", L"O1"}, {"IDProduct", L"P"}, {"IDItem", L"A"},
                                              {"Count", L"2"}, {"Expiration", L"1.1.2027"}});
        // This item has no expiration date, which matters only for the product flagged X.
        world.data.Row(g_dbfOrderDetailItem, {{"IDOrder", L"O1"}, {"IDProduct", L"P"}, {"IDItem", L"B"},
                                              {"Count", L"3"}});
        // Belongs to another order and must stay out of the sum, which would otherwise be 8.
        world.data.Row(g_dbfOrderDetailItem, {{"IDOrder", L"O2"}, {"IDProduct", L"P"}, {"IDItem", L"C"},
                                              {"Count", L"3"}});
        CModOrder& m = OpenOnStock(world, c.options);
        EXPECT_EQ(c.result, m.SyncDeliveredWithItems(kWindow, c.silent));
        std::vector<std::wstring> texts = Texts(world);
        // The 5 items exceed the 3 in stock. The line stays at 9/9, so this refusal leaves the
        // delivered quantity unadjusted.
        if (moreThanStock) {
            ASSERT_EQ(1u, texts.size());
            EXPECT_EQ(L"P P - celkové množství sériových čísel nebo není skladem.", texts[0]);
        } else {
            EXPECT_EQ(c.texts, texts);
        }
        EXPECT_EQ((std::vector<std::wstring>{c.line, L"PLAIN 7/1"}), Lines(m));
    }
}

// R1 to R4 name U as the product they replace. Their central stock is 10 + 30 + 60 + 0 = 100, so a
// request for 20 takes a fifth of each: 2, 6 and 12. R4 has nothing in stock and gets no line.
TEST(OrderStockChecks, ARequestIsSpreadOverReplacementsInProportionToTheCentralStock) {
    OrderWorld world;
    world.data.Product(L"U");
    for (const wchar_t* p : {L"R1", L"R2", L"R3", L"R4"}) world.data.Product(p, L"", L"U");
    world.data.Product(L"OTHER");
    Stock(world, L"CEN", L"S", {{L"R1", L"10"}, {L"R2", L"30"}, {L"R3", L"60"}, {L"R4", L"0"}, {L"OTHER", L"50"}});
    Stock(world, L"SKL", L"L", {});
    world.Header(L"O1");
    CModOrder& m = OpenOnStock(world, L"NN");
    EXPECT_DOUBLE_EQ(20, m.AddReplacementProducts(20, kWindow, L"U"));
    EXPECT_EQ((std::vector<std::wstring>{L"R1 2/0", L"R2 6/0", L"R3 12/0"}), Lines(m));
    // Checked before the refusals below, so the two texts compared at the end can only come from
    // them.
    EXPECT_TRUE(world.boxes.Shown().empty());

    // More than the 100 available is refused as a whole and returns 0; it is not filled in part.
    // OTHER has stock of its own, but no product is entered as its replacement.
    EXPECT_DOUBLE_EQ(0, m.AddReplacementProducts(150, kWindow, L"U"));
    EXPECT_DOUBLE_EQ(0, m.AddReplacementProducts(1, kWindow, L"OTHER"));
    EXPECT_EQ((std::vector<std::wstring>{L"Skladem není dostatek zboží (100 ks) pro provedení náhrady 150 ks.",
                                         L"Nebylo nalezeno žádné náhradní zboží."}),
              Texts(world));
}

// A replacement exists here but has no stock, which gives a different message from finding no
// replacement, and no line is added.
TEST(OrderStockChecks, ReplacementsWithoutStockAreRefused) {
    OrderWorld world;
    world.data.Product(L"U");
    world.data.Product(L"R1", L"", L"U");
    Stock(world, L"CEN", L"S", {{L"R1", L"0"}});
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NN");
    EXPECT_DOUBLE_EQ(0, m.AddReplacementProducts(5, kWindow, L"U"));
    EXPECT_EQ((std::vector<std::wstring>{L"Skladem není žádné zboží pro provedení náhrady."}), Texts(world));
    EXPECT_TRUE(Lines(m).empty());
}

}  // namespace
