// Adding goods to a document: quantities against the stock by the order
// type's stock kind, set components, transfers, and the checks a document
// must pass for its type (stock cover, serial rows, prices, value limits).
#include <gtest/gtest.h>

#include <algorithm>

#include "database/Criteria.h"
#include "tests/orders/OrderStockWorld.h"

namespace {

// Window handed to the module where a test expects message boxes. With nullptr in its place the
// same calls stay silent: a refusal then shows only in the return value, and a warning lets the
// document pass.
const HWND kWindow = kOrderWindow;

// Fills the stock SKL, of type L, with pairs of product and quantity. Tests that depend on these
// levels then open their order through OpenOnStock instead of world.Open.
void Stock(OrderWorld& world, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> levels) {
    StockWith(world, L"SKL", L"L", levels);
}

// Reads a numeric column of the row LineCursor stands on, so it belongs right after a call that
// leaves the cursor on the wanted line. It serves prices and bases as well as quantities.
double Pcs(CModOrder& m, int column) { return m.LineCursor.GetField(column).GetDouble(); }

// Each line reads as "product ordered/delivered/third quantity". The third number is 0 except in
// the tests that take over or add transfer lines.
std::vector<std::wstring> Lines(CModOrder& m) { return LineTexts(m, true); }

// The lookup by product finds the line that is already there, and the add flag decides whether the
// new quantity joins the old one or replaces it. Under the options NN the delivered quantity stays
// 0 throughout.
TEST(OrderAdd, AddingTwiceWithTheAddModeSumsOneLine) {
    OrderWorld world;
    world.data.Product(L"P");
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NN");
    const int mode = CModOrder::kLookupProduct | CModOrder::kLookupAddQuantity;
    ASSERT_EQ(1, m.AddProduct(nullptr, mode, 2.5, nullptr, 1, 0, L"P"));
    ASSERT_EQ(1, m.AddProduct(nullptr, mode, 4, nullptr, 1, 0, L"P"));
    EXPECT_DOUBLE_EQ(6.5, Pcs(m, CDbfOrderDetail::kOrderPcs));
    // Subtracting is a modifier of the add mode, so both flags are set: 6.5 - 1.5 leaves 5.
    ASSERT_EQ(1, m.AddProduct(nullptr, mode | CModOrder::kLookupSubtract, 1.5, nullptr, 1, 0, L"P"));
    EXPECT_EQ((std::vector<std::wstring>{L"P 5/0/0"}), Lines(m));
    // Without the add flag the quantity is set, so the line goes from 5 to 2 and not to 7.
    ASSERT_EQ(1, m.AddProduct(nullptr, CModOrder::kLookupProduct, 2, nullptr, 1, 0, L"P"));
    EXPECT_EQ((std::vector<std::wstring>{L"P 2/0/0"}), Lines(m));
    // Both the decimal comma and the decimal point must be accepted.
    EXPECT_DOUBLE_EQ(2, CModOrder::ParseQuantity(L"2,0"));
    EXPECT_DOUBLE_EQ(1.25, CModOrder::ParseQuantity(L"1.25"));
}

// The return value is 0 with or without a window; only the box differs. The silent call comes
// first because the shown boxes accumulate, and a box from the second call would spoil the check
// for none. Neither call may leave a line behind.
TEST(OrderAdd, AnUnknownProductIsRefusedWithItsIdWhenAWindowIsGiven) {
    OrderWorld world;
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NN");
    EXPECT_EQ(0, m.AddProduct(nullptr, CModOrder::kLookupProduct, 1, nullptr, 0, 0, L"NONE"));
    EXPECT_TRUE(world.boxes.Shown().empty());
    EXPECT_EQ(0, m.AddProduct(kWindow, CModOrder::kLookupProduct, 1, nullptr, 0, 0, L"NONE"));
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"Zboží nelze přidat do dokladu!\r\nNONE", world.boxes.Shown()[0].text);
    EXPECT_TRUE(Lines(m).empty());
}

TEST(OrderAdd, ASetsComponentsFollowItsOrderedQuantity) {
    OrderWorld world;
    world.data.Product(L"S", L"R");
    world.data.Product(L"A");
    world.data.Product(L"B");
    world.data.Product(L"C");
    world.data.Row(g_dbfProductSet, {{"IDSet", L"S"}, {"IDProduct", L"A"}, {"Pcs", L"2"}});
    world.data.Row(g_dbfProductSet, {{"IDSet", L"S"}, {"IDProduct", L"B"}, {"Pcs", L"0.5"}});
    world.data.Row(g_dbfProductSet, {{"IDSet", L"S"}, {"IDProduct", L"C"}, {"Pcs", L"0"}});  // counts as one
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NI");
    ASSERT_EQ(1, m.AddProduct(nullptr, CModOrder::kLookupProduct, 1, nullptr, 1, 0, L"S"));
    // Taken while the cursor is still on the set's line. The components are compared with it after
    // the second add, so changing the quantity must keep the same row and not replace it with a
    // new one.
    const CString set = m.LineCursor.GetField(replication::kRowId).GetText();
    EXPECT_STREQ(L"S", m.LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text());
    // No add flag, so the set goes from 1 to 4, and the components must be worked out anew:
    // summing would give 5 sets and A 10.
    ASSERT_EQ(1, m.AddProduct(nullptr, CModOrder::kLookupProduct, 4, nullptr, 1, 0, L"S"));
    std::vector<std::wstring> components;
    for (bool on = m.LineCursor.MoveFirst(); on; on = m.LineCursor.MoveNext()) {
        // The set's own line has a zero related id; only the components are collected.
        if (m.LineCursor.GetField(CDbfOrderDetail::kIdRelated).GetGuid().IsZero()) continue;
        EXPECT_STREQ(set.Text(), m.LineCursor.GetField(CDbfOrderDetail::kIdRelated).GetText().Text());
        CString text;
        // The casts drop fractions, which is enough while the expected component quantities are
        // whole numbers.
        text.Format(L"%s %d/%d", m.LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text(),
                    static_cast<int>(Pcs(m, CDbfOrderDetail::kOrderPcs)),
                    static_cast<int>(Pcs(m, CDbfOrderDetail::kDeliveredPcs)));
        components.push_back(text.Text());
    }
    // Sorted so that the test does not depend on the order in which the cursor returns the lines.
    std::sort(components.begin(), components.end());
    EXPECT_EQ((std::vector<std::wstring>{L"A 8/8", L"B 2/2", L"C 4/4"}), components);
    // The set and its three components: the second add must reuse the lines and not append another
    // group.
    EXPECT_EQ(4u, Lines(m).size());
}

// Every case orders 10 pieces. P and SIX have 4 in stock, while SRV, a product with the flag V,
// has no stock level at all. The options decide whether the shortage lowers the delivered
// quantity, the ordered one too, or neither.
TEST(OrderAdd, TheDeliveredQuantityFollowsTheStockKindAndTheStock) {
    const struct Case {
        const char* what;
        const wchar_t* options;
        const wchar_t* product;
        const wchar_t* expected;
        // Expected value of AddProduct's output argument: 1 when the ordered quantity was cut.
        // Lowering only the delivered quantity, as in "P 10/4/0", leaves it 0.
        int cut;
    } cases[] = {
        {"stock-out: delivered what is there", L"NO", L"P", L"P 10/4/0", 0},
        {"option E cuts the order too", L"NOE", L"P", L"P 4/4/0", 1},
        {"option E cuts to the allowed quantities", L"NOE", L"SIX", L"SIX 3/3/0", 1},
        {"option R overdraws", L"NOR", L"P", L"P 10/10/0", 0},
        {"a service is never short", L"NO", L"SRV", L"SRV 10/10/0", 0},
        {"transfer to stock takes from the stock too", L"NM", L"P", L"P 10/4/0", 0},
        {"stock-in delivers what is ordered", L"NI", L"P", L"P 10/10/0", 0},
        {"no stock movement leaves delivered alone", L"NN", L"P", L"P 10/0/0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Product(L"P");
        world.data.Product(L"SRV", L"V");
        // With 3 pieces per order and this rounding, the 4 in stock allow only 3, so option E ends
        // at 3/3 and not at 4/4.
        world.data.Row(g_dbfProduct, {{"IDProduct", L"SIX"}, {"PcsPerOrder", L"3"}, {"RoundPcs", L"A"}});
        Stock(world, {{L"P", L"4"}, {L"SIX", L"4"}});
        world.Header(L"O1");
        CModOrder& m = OpenOnStock(world, L"O1", c.options);
        // Starts at a value no case expects, so an expected 0 also proves that AddProduct wrote
        // the argument.
        int cut = -1;
        ASSERT_EQ(1, m.AddProduct(nullptr, CModOrder::kLookupProduct, 10, &cut, 1, 0, c.product));
        EXPECT_EQ((std::vector<std::wstring>{c.expected}), Lines(m));
        EXPECT_EQ(c.cut, cut);
    }
}

// The sixth argument is 1 here and 0 in the other tests; it makes AddProduct look up the price.
// The order is opened with price list C1, which gives 12.5, so two pieces have a base of 25. That
// amount lands in BaseVAT2 because the product has VAT 2.
TEST(OrderAdd, ThePriceFlagTakesTheProductsPriceAndTheLineIsTotalled) {
    OrderWorld world;
    world.data.Row(g_dbfProduct, {{"IDProduct", L"P"}, {"IDVAT", L"2"}});
    world.data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"C1"}});
    world.data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"C1"}, {"IDProduct", L"P"}, {"PriceUnit", L"12.5"}});
    world.Header(L"O1");
    CModOrder& m = world.Open(L"O1", L"NN", L"C1");
    ASSERT_EQ(1, m.AddProduct(nullptr, CModOrder::kLookupProduct, 2, nullptr, 1, 1, L"P"));
    EXPECT_DOUBLE_EQ(12.5, Pcs(m, CDbfOrderDetail::kUnitPrice));
    EXPECT_DOUBLE_EQ(25, Pcs(m, CDbfOrderDetail::kBase));
    EXPECT_DOUBLE_EQ(25, m.BaseVAT2);
}

// T1, another client's document, supplies the lines. Taking them over fills all three quantities
// of O1's lines; giving them back runs the same call with the subtract flag. A result of 0 is the
// normal outcome here, unlike AddProduct, where 0 means refused.
TEST(OrderAdd, ATransferTakesItsQuantitiesAndGivingItBackLowersOnlyLinesStillThere) {
    OrderWorld world;
    for (const wchar_t* p : {L"P", L"Q"}) world.data.Product(p);
    world.Header(L"O1");
    world.Header(L"T1", L"K2");
    world.Line(L"T1", L"P", {{"OrderPcs", L"2"}});
    world.Line(L"T1", L"Q", {{"OrderPcs", L"3"}});
    CModOrder& m = world.Open(L"O1", L"NI");
    CRecordsetMaster transfer(&g_dbfOrderDetail);
    // Limits the recordset to T1's lines, so that just these are taken over and later given back.
    transfer.SetCriteria(CDbfOrderDetail::kIdOrder, std::make_unique<CCriteriaString>(L"T1"), 0, true);
    EXPECT_EQ(0, m.TakeOverTransferLines(kWindow, CModOrder::kLookupAddQuantity, &transfer));
    EXPECT_EQ((std::vector<std::wstring>{L"P 2/2/2", L"Q 3/3/3"}), Lines(m));

    // Puts the cursor on Q's line, which the Delete below then removes.
    ASSERT_EQ(1, m.GetOrderRecord(CModOrder::kLookupProduct, L"Q", nullptr, 0));
    ASSERT_TRUE(m.LineCursor.Delete());
    // P drops from 2 to 0 in all three quantities but keeps its line. Q is no longer in the order
    // and must not come back with a negative quantity.
    EXPECT_EQ(0, m.TakeOverTransferLines(kWindow, CModOrder::kLookupAddQuantity | CModOrder::kLookupSubtract, &transfer));
    EXPECT_EQ((std::vector<std::wstring>{L"P 0/0/0"}), Lines(m));
}

// The ordered and transferred quantities grow in full, 5 + 1 = 6, while the delivered one stops at
// the 3 pieces in stock.
TEST(OrderAdd, ATransferLineDeliversWhatTheStockHolds) {
    OrderWorld world;
    world.data.Product(L"P");
    Stock(world, {{L"P", L"3"}});
    world.Header(L"O1");
    CModOrder& m = OpenOnStock(world, L"O1", L"NO");
    ASSERT_EQ(1, m.AddTransferLine(nullptr, CModOrder::kLookupProduct, 5, 1, L"P"));
    ASSERT_EQ(1, m.AddTransferLine(nullptr, CModOrder::kLookupProduct | CModOrder::kLookupAddQuantity, 1, 1, L"P"));
    EXPECT_EQ((std::vector<std::wstring>{L"P 6/3/6"}), Lines(m));
}

// Only the delivered quantity moves; the ordered 5 stays. Adding gives 1 + 2 = 3, subtracting 3 -
// 1 = 2, and the call without the add flag then sets 4 whatever was there before.
TEST(OrderAdd, TheDeliveredQuantityIsSetAddedOrSubtracted) {
    OrderWorld world;
    world.data.Product(L"P");
    world.Header(L"O1");
    world.Line(L"O1", L"P", {{"OrderPcs", L"5"}, {"DeliveredPcs", L"1"}});
    CModOrder& m = world.Open(L"O1", L"NO");
    const int add = CModOrder::kLookupProduct | CModOrder::kLookupAddQuantity;
    ASSERT_EQ(1, m.SetLineDeliveredPcs(nullptr, add, 2, 0, 1, L"P"));
    EXPECT_EQ((std::vector<std::wstring>{L"P 5/3/0"}), Lines(m));
    ASSERT_EQ(1, m.SetLineDeliveredPcs(nullptr, add | CModOrder::kLookupSubtract, 1, 0, 0, L"P"));
    ASSERT_EQ(1, m.SetLineDeliveredPcs(nullptr, CModOrder::kLookupProduct, 4, 0, 0, L"P"));
    EXPECT_EQ((std::vector<std::wstring>{L"P 5/4/0"}), Lines(m));
    // A row id that matches no line gives 0.
    EXPECT_EQ(0, m.SetLineDeliveredPcs(nullptr, CModOrder::kLookupRowId, 4, 0, 0, L"none"));
}

// The limits and their actions come from the order type, the value from the header's totals:
// 800.40 without VAT, 968.40 with it. The action W asks and lets the user go on, R refuses. A
// result of 1 means the document may continue.
TEST(OrderChecks, TheValueLimitsWarnOrRefuse) {
    const struct Case {
        const char* what;
        const wchar_t* min;
        const wchar_t* minAction;
        const wchar_t* max;
        const wchar_t* maxAction;
        const wchar_t* minInclVat;
        int checkMin;
        HWND window;
        int answer;  // 0: no box expected
        int result;
        // Null means the text is not compared; a box may still appear, as in the case answered No.
        const wchar_t* text;
    } cases[] = {
        {"below the minimum, warned: Yes", L"1000", L"W", L"0", L"", L"0", 1, kWindow, IDYES, 1,
         L"Hodnota dokladu 800 je menší než povolený limit 1000 !\r\nChcete pokračovat ?"},
        {"below the minimum, warned: No", L"1000", L"W", L"0", L"", L"0", 1, kWindow, IDNO, 0, nullptr},
        {"below the minimum, refused", L"1000", L"R", L"0", L"", L"0", 1, kWindow, IDOK, 0,
         L"Hodnota dokladu 800 je menší než povolený limit 1000 !"},
        {"the minimum not asked for", L"1000", L"R", L"0", L"", L"0", 0, kWindow, 0, 1, nullptr},
        {"another action letter checks nothing", L"1000", L"X", L"0", L"", L"0", 1, kWindow, 0, 1, nullptr},
        {"with VAT the value is 968", L"900", L"R", L"0", L"", L"1", 1, kWindow, 0, 1, nullptr},
        {"no window: a warning passes", L"1000", L"W", L"0", L"", L"0", 1, nullptr, 0, 1, nullptr},
        {"no window: a refusal is 0", L"0", L"", L"500", L"R", L"0", 1, nullptr, 0, 0, nullptr},
        {"both fail: the texts follow each other", L"1000", L"W", L"500", L"W", L"0", 1, kWindow, IDYES, 1,
         L"Hodnota dokladu 800 je menší než povolený limit 1000 !Hodnota dokladu 800 je vetší než povolený limit 500 !"
         L"\r\nChcete pokračovat ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Product(L"P");
        world.data.Row(g_dbfOrderType, {{"IDOrderType", L"T"}, {"Options", L"NN"}, {"TotalMin", c.min},
                                          {"TotalMinAction", c.minAction}, {"TotalMinInclVAT", c.minInclVat},
                                          {"TotalMax", c.max}, {"TotalMaxAction", c.maxAction}});
        // With VAT included, 800.40 + 168 = 968.40 clears the minimum of 900, which the net value
        // alone would miss.
        world.Header(L"O1", L"K1", {{"IDOrderType", L"T"}, {"TotalDetail", L"800.40"}, {"TotalVATDetail", L"168"}});
        // Needed although the totals come from the header: a document without lines is not checked
        // against the limits at all.
        world.Line(L"O1", L"P");
        CModOrder& m = world.Open(L"O1", L"NN");
        if (c.answer) world.boxes.Script({c.answer});
        EXPECT_EQ(c.result, m.CheckTotalLimits(c.window, c.checkMin));
        ASSERT_EQ(c.answer ? 1u : 0u, world.boxes.Shown().size());
        if (c.text) {
            EXPECT_EQ(c.text, world.boxes.Shown()[0].text);
        }
    }
}

// Each document lacks one thing: O1 has a type with a refusing minimum but no line, O2 has a line
// but its type has no row. Both must pass.
TEST(OrderChecks, ADocumentWithoutLinesOrWithoutAKnownTypeHasNoLimits) {
    OrderWorld world;
    world.data.Product(L"P");
    world.data.Row(g_dbfOrderType, {{"IDOrderType", L"T"}, {"TotalMin", L"1000"}, {"TotalMinAction", L"R"}});
    world.Header(L"O1", L"K1", {{"IDOrderType", L"T"}});
    world.Header(L"O2", L"K1", {{"IDOrderType", L"GONE"}});
    world.Line(L"O2", L"P");
    EXPECT_EQ(1, world.Open(L"O1", L"NN").CheckTotalLimits(kWindow, 1));
    EXPECT_EQ(1, world.Open(L"O2", L"NN").CheckTotalLimits(kWindow, 1));
}

// Every case starts from a line of 6 ordered and 6 delivered against 4 in stock. A refusal must
// leave the line untouched; only the answer Yes lowers the delivered quantity to 4, and the
// ordered 6 stays even then.
TEST(OrderChecks, ADocumentIsCheckedAgainstItsType) {
    const struct Case {
        const char* what;
        const wchar_t* options;
        const wchar_t* stockType;
        int checkStock;
        std::vector<int> answers;
        int result;
        std::vector<std::wstring> texts;
        const wchar_t* lines;  // after the check
    } cases[] = {
        {"option J", L"NNJ", nullptr, 1, {}, 0, {L"Tento typ dokladu nelze vytvořit na PDA."}, L"P 6/6/0"},
        {"the client lacks the stock type", L"NO", L"X", 1, {}, 0,
         {L"Skladový převod nelze realizovat.\rKlient nemá přiřazený žádný sklad."}, L"P 6/6/0"},
        {"transfers need a consignment stock", L"NM", nullptr, 1, {}, 0,
         {L"Skladový převod nelze realizovat.\rKlient nemá přiřazený žádný sklad."}, L"P 6/6/0"},
        {"short under E", L"NOE", L"L", 1, {}, 0, {L"Požadované množství není na skladě!"}, L"P 6/6/0"},
        {"short: declined", L"NO", nullptr, 1, {IDNO}, 0,
         {L"Některé položky nemáte na skladě.\rPřejete si omezit hodnoty \"Dodáno\" podle aktuálního stavu skladu?"},
         L"P 6/6/0"},
        {"short: limited", L"NO", nullptr, 1, {IDYES}, 1,
         {L"Některé položky nemáte na skladě.\rPřejete si omezit hodnoty \"Dodáno\" podle aktuálního stavu skladu?"},
         L"P 6/4/0"},
        {"short under R passes", L"NOR", nullptr, 1, {}, 1, {}, L"P 6/6/0"},
        {"short but the stock not checked", L"NO", nullptr, 0, {}, 1, {}, L"P 6/6/0"},
        {"stock-in passes", L"NI", nullptr, 1, {}, 1, {}, L"P 6/6/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Product(L"P");
        Stock(world, {{L"P", L"4"}});
        world.Header(L"O1");
        world.Line(L"O1", L"P", {{"OrderPcs", L"6"}, {"DeliveredPcs", L"6"}, {"UnitPrice", L"1"}});
        CModOrder& m = OpenOnStock(world, L"O1", c.options);
        for (int answer : c.answers) world.boxes.Script({answer});
        EXPECT_EQ(c.result, m.CheckDocumentForType(kWindow, c.checkStock, c.stockType));
        // Compares the whole list, so an empty expectation also proves that no box appeared.
        EXPECT_EQ(c.texts, BoxTexts(world));
        // Only the cases with a scripted answer show a question, so the question caption is
        // checked for them alone.
        if (!world.boxes.Shown().empty() && c.answers.size()) {
            EXPECT_EQ(L"Dotaz", world.boxes.Shown()[0].caption);
        }
        EXPECT_EQ((std::vector<std::wstring>{c.lines}), Lines(m));
    }
}

// These checks look at the lines themselves, not at the stock. Serial rows under options without
// stock movement raise a question, and No stops the check with 0. The price 0.0004 counts as zero,
// but a zero price is refused only when the setting forbids it. A product past its end gets the
// same message as an unknown one in AddProduct, without the id.
TEST(OrderChecks, SerialRowsPricesAndValidityOfTheLines) {
    const struct Case {
        const char* what;
        const wchar_t* options;
        const wchar_t* product;
        const wchar_t* price;
        bool items;
        bool disableZeroPrice;
        std::vector<int> answers;
        int result;
        const wchar_t* text;
    } cases[] = {
        {"serial rows without stock movement: kept", L"NN", L"P", L"1", true, false, {IDNO}, 0,
         L"Doklad obsahuje sériová čísla nebo šarže. Smazat?"},
        {"serial rows without stock movement: go on", L"NN", L"P", L"1", true, false, {IDYES}, 1,
         L"Doklad obsahuje sériová čísla nebo šarže. Smazat?"},
        {"a zero price refused", L"NN", L"P", L"0.0004", false, true, {}, 0, L"Zboží nemůže mít nulovou cenu ta MJ!"},
        {"a zero price allowed", L"NN", L"P", L"0", false, false, {}, 1, nullptr},
        {"a product past its end", L"NN", L"ENDED", L"1", false, false, {}, 0, L"Zboží nelze přidat do dokladu!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        if (c.disableZeroPrice) world.settings.Order(L"DisableZeroPrice", L"1");
        world.data.Product(L"P");
        world.data.Row(g_dbfProduct, {{"IDProduct", L"ENDED"}, {"DateEnd", L"16.12.2026"}});
        world.Header(L"O1");
        world.Line(L"O1", c.product, {{"OrderPcs", L"1"}, {"UnitPrice", c.price}});
        // Ties a serial row to the order and product of the line, which is what raises the
        // question about deleting them.
        if (c.items) world.data.Row(g_dbfOrderDetailItem, {{"IDOrder", L"O1"}, {"IDProduct", c.product}, {"IDItem", L"S1"}});
        CModOrder& m = world.Open(L"O1", c.options);
        for (int answer : c.answers) world.boxes.Script({answer});
        EXPECT_EQ(c.result, m.CheckDocumentForType(kWindow, 1, nullptr));
        ASSERT_EQ(c.text ? 1u : 0u, world.boxes.Shown().size());
        if (c.text) {
            EXPECT_EQ(c.text, world.boxes.Shown()[0].text);
        }
    }
}

}  // namespace
