// The price engine's rules, one case table per fixture: base lists and
// derived lists, unit products, quantity tiers, sets, net prices, discount
// lists, actions by day and base list, action tiers and packages, bonuses
// and the in-price-list criterion. The queries write nothing: every table
// file is the same afterwards and no table holds a pending change.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "database/SettingValue.h"
#include "products/ModPriceList.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

CModPriceList& Engine() { return ModPriceList(); }

CDateTime Day(int day, int month, int year = 2027) {
    SYSTEMTIME t{};
    t.wDay = static_cast<WORD>(day);
    t.wMonth = static_cast<WORD>(month);
    t.wYear = static_cast<WORD>(year);
    CDateTime d = CDateTime::FromSystemTime(t);
    d.SetKind(CDateTime::kDate);
    return d;
}

void PriceList(SalesData& data, const wchar_t* id, const wchar_t* type = L"P", const wchar_t* base = L"",
               const wchar_t* coefficient = L"0", const wchar_t* offset = L"0", const wchar_t* start = L"",
               const wchar_t* end = L"") {
    data.Row(g_dbfPriceList, {{"IDType", type}, {"IDPriceList", id}, {"IDPriceListBase", base},
                              {"Coefficient", coefficient}, {"Offset", offset}, {"DateStart", start},
                              {"DateEnd", end}, {"Name", (std::wstring(L"Název ") + id).c_str()}});
}

void Price(SalesData& data, const wchar_t* list, const wchar_t* product, const wchar_t* price,
           const wchar_t* inclVAT = L"0", const wchar_t* package = L"", const wchar_t* bonus = L"",
           const wchar_t* owner = nullptr) {
    if (owner)
        data.Row(g_dbfPriceListDetail, {{"IDPriceList", list}, {"IDProduct", product}, {"PriceUnit", price},
                                        {"InclVAT", inclVAT}, {"IDPriceListPackage", package}, {"AID", owner}});
    else
        data.Row(g_dbfPriceListDetail, {{"IDPriceList", list}, {"IDProduct", product}, {"PriceUnit", price},
                                        {"InclVAT", inclVAT}, {"IDPriceListPackage", package},
                                        {"IDProductBonus", bonus}, {"BonusMul", L"10"}, {"BonusPcs", L"1"}});
}

struct TierSpec {
    int k;
    const wchar_t* pcs;
    const wchar_t* price;  // empty: the coefficient applies
    const wchar_t* coefficient;
};

void Tiers(SalesData& data, const wchar_t* list, const wchar_t* product, std::initializer_list<TierSpec> tiers,
           const wchar_t* package = L"") {
    CRecordsetMaster rs(&g_dbfPriceListDiscount);
    ASSERT_TRUE(rs.AddNew());
    rs.GetField(CDbfPriceListDiscount::kIdPriceList).SetText(list);
    rs.GetField(CDbfPriceListDiscount::kIdProduct).SetText(product);
    rs.GetField(CDbfPriceListDiscount::kIdPackage).SetText(package);
    for (const TierSpec& t : tiers) {
        const int column = CDbfPriceListDiscount::TierColumn(t.k);
        rs.GetField(column).SetText(t.pcs);
        rs.GetField(column + 1).SetText(t.price);
        rs.GetField(column + 2).SetText(t.coefficient);
    }
    ASSERT_TRUE(rs.Update());
    data.Touch(g_dbfPriceListDiscount);
}

void SetOptions(const wchar_t* options) {
    EXPECT_TRUE(CSettingValue(L"Forms\\mod_price_list", L"Options").SetString(options));
}

// The bytes of every table file, to show that the queries wrote nothing.
std::map<std::wstring, std::vector<unsigned char>> Files() {
    std::map<std::wstring, std::vector<unsigned char>> files;
    for (const CatalogueEntry& entry : g_tableCatalogue) {
        const std::wstring path = entry.table->Path().Text();
        if (!path.empty()) files[path] = ReadFileBytes(path);
    }
    return files;
}

void ExpectNothingWritten(const std::map<std::wstring, std::vector<unsigned char>>& before) {
    EXPECT_TRUE(before == Files());
    const std::initializer_list<CDatabaseFile*> read = {&g_dbfPriceList, &g_dbfPriceListDetail, &g_dbfPriceListDiscount,
                                                        &g_dbfProduct,   &g_dbfProductSet,      &g_dbfVAT,
                                                        &g_dbfClient,    &g_dbfProductList};
    for (CDatabaseFile* table : read) EXPECT_FALSE(table->IsChanged()) << table->Path().Text();
}

// Lists L, P1, P2 (on P1, Coefficient 10, Offset 5), P3 (on itself), P4 and P5 (on each other),
// discount lists D1 and D2, and the products and rows of the base-price cases.
void BaseFixture(SalesData& data) {
    data.Row(g_dbfVAT, {{"IDVAT", L"1"}, {"PercentVAT", L"21.0"}});
    data.Row(g_dbfVAT, {{"IDVAT", L"2"}, {"PercentVAT", L"15.0"}});
    PriceList(data, L"L");
    PriceList(data, L"P1");
    PriceList(data, L"P2", L"P", L"P1", L"10", L"5");
    PriceList(data, L"P3", L"P", L"P3");
    PriceList(data, L"P4", L"P", L"P5");
    PriceList(data, L"P5", L"P", L"P4");
    PriceList(data, L"D1", L"D", L"", L"95", L"0");
    PriceList(data, L"D2", L"D", L"", L"90", L"5");
    for (const wchar_t* id : {L"X1", L"X2", L"X3", L"X4", L"A", L"A6", L"X9", L"X10", L"X11", L"X12", L"X13", L"A14",
                              L"A15", L"A16", L"B16", L"A18", L"B18", L"N1", L"N2", L"X22d", L"X22e"})
        data.Product(id);
    data.Product(L"B", L"", L"A", L"12");
    data.Product(L"B0", L"", L"A", L"0");
    data.Product(L"B6", L"", L"A6", L"12");
    data.Product(L"C", L"", L"C");
    data.Product(L"AC", L"", L"BC");
    data.Product(L"BC", L"", L"AC");
    data.Product(L"B14", L"", L"A14", L"12");
    data.Product(L"B15", L"", L"A15", L"12");
    for (const wchar_t* set : {L"S", L"S18", L"S19", L"S20"}) data.Product(set, L"T");
    for (const auto& [id, vat] : {std::pair{L"X21", L"1"}, {L"X22a", L"2"}, {L"X22b", L"1"}, {L"X22c", L"1"}})
        data.Row(g_dbfProduct, {{"IDProduct", id}, {"IDVAT", vat}});

    Price(data, L"L", L"X1", L"12.50", L"1");
    Price(data, L"P1", L"X2", L"200");
    Price(data, L"P1", L"X3", L"200");
    Price(data, L"P2", L"X3", L"150");
    Price(data, L"P1", L"X4", L"80", L"0", L"", L"", L"R2");  // another representative's row
    Price(data, L"L", L"A", L"2.50");
    Price(data, L"P1", L"A6", L"2.50");
    for (const wchar_t* id : {L"X9", L"X10", L"X11", L"X12"}) Price(data, L"L", id, L"10.00");
    Tiers(data, L"L", L"X9", {{1, L"10", L"", L"5"}, {3, L"50", L"8.00", L"0"}});
    Tiers(data, L"L", L"X10", {{2, L"30", L"0", L"0"}});
    Tiers(data, L"L", L"X11", {{1, L"0", L"1.00", L"0"}});
    Tiers(data, L"L", L"X12", {{9, L"100", L"7.00", L"0"}, {1, L"10", L"", L"5"}});
    Price(data, L"P1", L"X13", L"200");
    Tiers(data, L"P1", L"X13", {{1, L"100", L"", L"10"}});
    Price(data, L"L", L"A14", L"2.50");
    Tiers(data, L"L", L"A14", {{1, L"100", L"", L"20"}});
    Price(data, L"L", L"A15", L"2.50");
    Tiers(data, L"L", L"A15", {{1, L"100", L"2.00", L"0"}});
    // Sets: S and S20 of A16 x2 and B16 x1; S18 of A18 x2 and B18 x1; S19 of unpriced N1 and N2.
    for (const auto& [set, a, b] : {std::tuple{L"S", L"A16", L"B16"}, {L"S18", L"A18", L"B18"}, {L"S19", L"N1", L"N2"},
                                    {L"S20", L"A16", L"B16"}}) {
        data.Row(g_dbfProductSet, {{"IDSet", set}, {"IDProduct", a}, {"Pcs", L"2"}});
        data.Row(g_dbfProductSet, {{"IDSet", set}, {"IDProduct", b}, {"Pcs", L"1"}});
    }
    Price(data, L"L", L"A16", L"10.00");
    Price(data, L"L", L"B16", L"5.00");
    Price(data, L"L", L"A18", L"10.00");
    Price(data, L"L", L"B18", L"5.00");
    Tiers(data, L"L", L"A18", {{1, L"20", L"8.00", L"0"}});
    Price(data, L"L", L"S20", L"30.00");
    data.Client(L"ANY");
    data.Client(L"K17", L"", L"1");
    data.Listing(L"K17", L"A16");
    Price(data, L"L", L"X21", L"121.00", L"1");
    Price(data, L"L", L"X22a", L"115.00", L"1");
    Price(data, L"L", L"X22b", L"100.00", L"1");
    Price(data, L"L", L"X22c", L"1.00", L"1");
    Price(data, L"L", L"X22d", L"50.00", L"0");
    data.Commit();
    Engine().PreparePriceListCursors();
}

TEST(PriceEngineTest, BasePricesTiersSetsAndNetPrices) {
    MessageBoxRecorder boxes;
    SalesData data;
    BaseFixture(data);
    const auto before = Files();
    CModPriceList& e = Engine();

    struct Base {
        const wchar_t* product;
        const wchar_t* list;
        bool found;
        double price;
    };
    const Base bases[] = {
        {L"X2", L"P2", true, 175},   // derived: (100 - 10) / 100 x 200 - 5
        {L"X3", L"P2", true, 150},   // its own row first
        {L"X4", L"P1", false, 0},    // not visible
        {L"B", L"L", true, 30},      // unit product of 12
        {L"B0", L"L", true, 2.5},    // PcsPerUnit 0 counts as 1
        {L"B6", L"P2", true, 22},    // unit in P1, then derived
        {L"X2", L"P3", false, 0},    // based on itself
        {L"C", L"L", false, 0},      // its own unit
        {L"X2", L"P4", false, 0},    // lists based on each other
        {L"AC", L"L", false, 0},     // units naming each other
        {L"X2", L"NONE", false, 0},
    };
    for (const Base& c : bases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.product)) << " in "
                                        << testing::PrintToString(std::wstring(c.list)));
        double price = -1;
        int inclVAT = -1;
        EXPECT_EQ(c.found, e.GetBasePrice(&price, &inclVAT, c.product, c.list, true, true));
        EXPECT_NEAR(c.price, price, 1e-9);
    }
    double price = 0;
    int inclVAT = 0;
    EXPECT_TRUE(e.GetBasePrice(&price, &inclVAT, L"X1", L"L", true, true));
    EXPECT_DOUBLE_EQ(12.5, price);
    EXPECT_EQ(1, inclVAT);
    EXPECT_TRUE(e.GetBasePrice(nullptr, nullptr, L"X2", L"P2", true, true));

    // Tiers: (product, list, quantity) -> price, and whether a tier applied.
    struct Tiered {
        const wchar_t* product;
        const wchar_t* list;
        double quantity;
        double price;
    };
    const Tiered tiered[] = {
        {L"X9", L"L", 60, 8},     {L"X9", L"L", 50, 8},    {L"X9", L"L", 20, 9.5},  {L"X9", L"L", 5, 10},
        {L"X10", L"L", 40, 0},    {L"X11", L"L", 1, 10},   {L"X11", L"L", 1000, 10}, {L"X12", L"L", 100, 7},
        {L"X12", L"L", 99, 9.5},  {L"X13", L"P2", 100, 157.5}, {L"B14", L"L", 10, 24}, {L"B14", L"L", 8, 30},
        {L"B15", L"L", 10, 24},   {L"B15", L"L", 8, 30},
    };
    for (const Tiered& c : tiered) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.product)) << " x " << c.quantity);
        EXPECT_TRUE(e.GetPrice(&price, &inclVAT, c.product, c.list, c.quantity));
        EXPECT_NEAR(c.price, price, 1e-9);
    }
    price = 10;
    EXPECT_FALSE(e.ApplyQuantityBreaks(&price, 0, L"X9", L"L", true, true, 5));
    EXPECT_DOUBLE_EQ(10, price);
    EXPECT_TRUE(e.ApplyQuantityBreaks(&price, 0, L"X10", L"L", true, true, 40));
    EXPECT_DOUBLE_EQ(0, price);
    price = 10;
    EXPECT_FALSE(e.ApplyQuantityBreaks(&price, 0, L"AC", L"L", true, true, 100));
    EXPECT_FALSE(e.ApplyQuantityBreaks(&price, 0, L"X2", L"P4", true, true, 100));

    // Sets.
    struct Set {
        const wchar_t* product;
        const wchar_t* client;
        double quantity;
        bool found;
        double price;
    };
    const Set sets[] = {
        {L"S", L"ANY", 1, true, 25},  {L"S", L"K17", 1, true, 20},  // K17 may buy A16 only
        {L"S18", L"ANY", 10, true, 21},                              // A18's tier at 2 x 10 pieces
        {L"S19", L"ANY", 1, false, 0},                               // no component has a price
        {L"S20", L"ANY", 1, true, 30},                               // its own row
        {L"N1", L"ANY", 1, false, 0},
    };
    for (const Set& c : sets) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.product) + L" " + c.client));
        price = -1;
        EXPECT_EQ(c.found, e.GetSetPrice(&price, &inclVAT, c.product, L"L", c.client, c.quantity));
        EXPECT_NEAR(c.price, price, 1e-9);
    }

    // Net prices: the VAT share to 4 decimals, the VAT to cents.
    const struct {
        const wchar_t* product;
        double net;
    } nets[] = {{L"X21", 99.99}, {L"X22a", 100.00}, {L"X22b", 82.64}, {L"X22c", 0.83}, {L"X22d", 50.00}, {L"X22e", 0}};
    for (const auto& c : nets) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.product)));
        EXPECT_NEAR(c.net, e.GetProductNetPrice(c.product, L"L"), 1e-9);
    }
    CString foundIn;
    EXPECT_NEAR(175, e.GetProductNetPrice(L"X2", L"P2", &foundIn), 1e-9);
    EXPECT_STREQ(L"P1", foundIn.Text());
    EXPECT_NEAR(22, e.GetProductNetPrice(L"B6", L"P2", &foundIn), 1e-9);
    EXPECT_STREQ(L"P1", foundIn.Text());

    // Discount lists: only visible "D" lists, the offset added.
    double result = -1;
    EXPECT_TRUE(e.ApplyPriceListCoefficient(200, &result, L"D1"));
    EXPECT_DOUBLE_EQ(190, result);
    EXPECT_TRUE(e.ApplyPriceListCoefficient(200, &result, L"D2"));
    EXPECT_DOUBLE_EQ(185, result);
    for (const wchar_t* list : {L"P1", L"NONE"}) {
        result = -1;
        EXPECT_FALSE(e.ApplyPriceListCoefficient(200, &result, list));
        EXPECT_DOUBLE_EQ(0, result);
    }
    EXPECT_TRUE(e.ApplyPriceListCoefficient(200, nullptr, L"D1"));

    // The criterion passes exactly the products that have a base price in the list.
    CRecordsetMaster products(&g_dbfProduct);
    products.SetCriteria(CDbfProduct::kIdProduct,
                         std::make_unique<CModPriceList::CCriteriaProductInPriceList>(L"P2", L"ANY", true, true), 0, false);
    std::wstring passing;
    for (bool on = products.MoveFirst(true); on; on = products.MoveNext(true))
        passing += std::wstring(products.GetField(CDbfProduct::kIdProduct).GetText().Text()) + L" ";
    std::wstring priced;
    CRecordsetMaster all(&g_dbfProduct);
    for (bool on = all.MoveFirst(); on; on = all.MoveNext()) {
        const CString id = all.GetField(CDbfProduct::kIdProduct).GetText();
        if (e.GetBasePrice(nullptr, nullptr, id.Text(), L"P2", true, true)) priced += std::wstring(id.Text()) + L" ";
    }
    EXPECT_EQ(priced, passing);
    EXPECT_NE(std::wstring::npos, passing.find(L"X2 X3 "));
    EXPECT_NE(std::wstring::npos, passing.find(L"B6 "));
    EXPECT_EQ(std::wstring::npos, passing.find(L"X1 "));

    ExpectNothingWritten(before);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Quantities meet tier thresholds at their own precision (3 decimals), after the unit walk too; the
// chains of unit products and of base lists are each bounded on their own.
TEST(PriceEngineTest, TierThresholdsAndChainBounds) {
    MessageBoxRecorder boxes;
    SalesData data;
    PriceList(data, L"L");
    for (int k = 0; k <= 17; ++k) {
        const std::wstring id = L"C" + std::to_wstring(k), base = L"C" + std::to_wstring(k + 1);
        PriceList(data, id.c_str(), L"P", k < 17 ? base.c_str() : L"");
    }
    data.Product(L"TB");
    data.Product(L"TU", L"", L"TB", L"3");
    data.Product(L"TW");
    data.Product(L"TV", L"", L"TW", L"0.1");
    Price(data, L"L", L"TB", L"5");
    Tiers(data, L"L", L"TB", {{1, L"2.1", L"4", L""}});
    Price(data, L"L", L"TW", L"5");
    Tiers(data, L"L", L"TW", {{1, L"1", L"4", L""}});
    data.Product(L"CB");
    data.Product(L"CU", L"", L"CB", L"2");
    Price(data, L"C16", L"CB", L"7");
    Price(data, L"C17", L"CU", L"9");
    data.Commit();
    CModPriceList& e = Engine();

    double price = 0;
    int inclVAT = 0;
    // 0.7 x 3 is 2.0999999999999996 in binary: the tier of 2.1 is met (4 x 3 per unit).
    EXPECT_TRUE(e.GetPrice(&price, &inclVAT, L"TU", L"L", 0.7));
    EXPECT_NEAR(12, price, 1e-9);
    EXPECT_TRUE(e.GetPrice(&price, &inclVAT, L"TU", L"L", 0.69));
    EXPECT_NEAR(15, price, 1e-9);
    // 9.999 x 0.1 is 0.9999, 1.000 to 3 decimals: the tier of 1 is met.
    EXPECT_TRUE(e.GetPrice(&price, &inclVAT, L"TV", L"L", 9.999));
    EXPECT_NEAR(0.4, price, 1e-9);

    // Sixteen base lists and then the unit product: each chain within its bound.
    EXPECT_TRUE(e.GetBasePrice(&price, &inclVAT, L"CU", L"C0", true, true));
    EXPECT_NEAR(14, price, 1e-9);
    // Sixteen base lists are the most a chain may have: seventeen are taken for a loop.
    EXPECT_TRUE(e.GetBasePrice(&price, &inclVAT, L"CU", L"C1", false, true));
    EXPECT_NEAR(9, price, 1e-9);
    EXPECT_FALSE(e.GetBasePrice(&price, &inclVAT, L"CU", L"C0", false, true));
    EXPECT_TRUE(boxes.Shown().empty());
}

// Bonus rules follow the rows, then the base lists; a loop of base lists ends.
TEST(PriceEngineTest, BonusesFollowRowsThenBaseLists) {
    MessageBoxRecorder boxes;
    SalesData data;
    PriceList(data, L"P1");
    PriceList(data, L"P2", L"P", L"P1", L"10", L"5");
    PriceList(data, L"P4", L"P", L"P5");
    PriceList(data, L"P5", L"P", L"P4");
    Price(data, L"P2", L"X", L"1");
    Price(data, L"P1", L"X", L"1", L"0", L"", L"Z");
    Price(data, L"P1", L"XB", L"1", L"0", L"", L"Z");
    data.Commit();
    CModPriceList& e = Engine();
    e.PreparePriceListCursors();
    e.SetPriceContext(L"", Day(1, 1, 2001));  // no actions
    CString bonus;
    double mul = 0, pcs = 0;
    EXPECT_FALSE(e.GetProductBonus(L"X", L"P2", &bonus, &mul, &pcs, Day(1, 1, 2001)));  // the base is not consulted
    EXPECT_TRUE(e.GetProductBonus(L"XB", L"P2", &bonus, &mul, &pcs, Day(1, 1, 2001)));
    EXPECT_STREQ(L"Z", bonus.Text());
    EXPECT_DOUBLE_EQ(10, mul);
    EXPECT_DOUBLE_EQ(1, pcs);
    EXPECT_FALSE(e.GetProductBonus(L"XB", L"P4", &bonus, &mul, &pcs, Day(1, 1, 2001)));
    EXPECT_TRUE(boxes.Shown().empty());
}

// Actions, month by month of 2027 so that each group of lists is valid alone.
void ActionFixture(SalesData& data) {
    PriceList(data, L"P1");
    PriceList(data, L"L");
    for (const wchar_t* id : {L"X", L"X1", L"X2", L"A29", L"X30", L"X32", L"X40", L"X41", L"X42", L"X43", L"Z43", L"Y"})
        data.Product(id);
    data.Product(L"B29", L"", L"A29", L"12");
    // March: A1 open to every list, A2 for documents of P1; A12 without a start, A13 without an end.
    PriceList(data, L"A1", L"A", L"", L"0", L"0", L"1.3.2027", L"31.3.2027");
    PriceList(data, L"A2", L"A", L"P1", L"0", L"0", L"1.3.2027", L"31.3.2027");
    PriceList(data, L"A12", L"A", L"", L"0", L"0", L"", L"31.3.2027");
    PriceList(data, L"A13", L"A", L"", L"0", L"0", L"1.3.2027", L"");
    Price(data, L"A1", L"X", L"9.00", L"1", L"", L"Y");
    Price(data, L"A1", L"X1", L"4.00");
    Price(data, L"A2", L"X2", L"5.00");
    Tiers(data, L"A1", L"X", {{1, L"10", L"8.00", L"0"}});
    Price(data, L"A1", L"B29", L"24.00");
    Tiers(data, L"A1", L"A29", {{1, L"10", L"", L"10"}});
    Price(data, L"A1", L"X", L"7.50", L"0", L"K1");
    Tiers(data, L"A1", L"X", {{1, L"5", L"7.00", L"0"}}, L"K1");
    Price(data, L"A12", L"X43", L"7.00");
    Price(data, L"A13", L"Z43", L"6.00");
    // May: two actions hold X40; the row of A21 stands first in the table.
    PriceList(data, L"A20", L"A", L"", L"0", L"0", L"1.5.2027", L"31.5.2027");
    PriceList(data, L"A21", L"A", L"", L"0", L"0", L"1.5.2027", L"31.5.2027");
    Price(data, L"A21", L"X40", L"8.00", L"0", L"", L"Y");
    Price(data, L"A20", L"X40", L"9.00", L"0", L"", L"Z");
    // June: a based action with effect; July: without; August: packaged rows only.
    PriceList(data, L"A3", L"A", L"P1", L"20", L"0", L"1.6.2027", L"30.6.2027");
    PriceList(data, L"A3E", L"A", L"", L"0", L"0", L"1.6.2027", L"30.6.2027");
    Price(data, L"A3E", L"Y", L"1.00");
    PriceList(data, L"A31", L"A", L"P1", L"0", L"0", L"1.7.2027", L"31.7.2027");
    PriceList(data, L"A31E", L"A", L"", L"0", L"0", L"1.7.2027", L"31.7.2027");
    Price(data, L"A31E", L"Y", L"1.00");
    PriceList(data, L"A32", L"A", L"P1", L"20", L"0", L"1.8.2027", L"31.8.2027");
    Price(data, L"A32", L"X32", L"1.00", L"0", L"K");
    // September: the first list based on P1 has no effect; October: no list based on P1.
    PriceList(data, L"A41E", L"A", L"", L"0", L"0", L"1.9.2027", L"30.9.2027");
    Price(data, L"A41E", L"Y", L"1.00");
    PriceList(data, L"A44", L"A", L"P1", L"0", L"0", L"1.9.2027", L"30.9.2027");
    PriceList(data, L"A45", L"A", L"P1", L"20", L"0", L"1.9.2027", L"30.9.2027");
    PriceList(data, L"A10", L"A", L"", L"10", L"0", L"1.10.2027", L"31.10.2027");
    PriceList(data, L"A11", L"A", L"", L"20", L"0", L"1.10.2027", L"31.10.2027");
    Price(data, L"A10", L"Y", L"1.00");
    data.Commit();
    Engine().PreparePriceListCursors();
}

struct ActionCase {
    const wchar_t* options;
    const wchar_t* context;
    const wchar_t* product;
    CDateTime day;
    double documentPrice;
    double quantity;
    bool found;
    double price;
    const wchar_t* action;
};

TEST(PriceEngineTest, ActionsByDayBaseListAndOptions) {
    MessageBoxRecorder boxes;
    SalesData data;
    ActionFixture(data);
    const auto before = Files();
    CModPriceList& e = Engine();
    const ActionCase cases[] = {
        {L"", L"", L"X", Day(31, 3), 0, 1, true, 9, L"A1"},  // the last day of the action
        {L"", L"", L"X", Day(1, 4), 0, 1, false, -1, L"-"},
        // The base rule: every action without a list; with G only those without a base; with a list its
        // own, and with G also those without a base.
        {L"", L"", L"X1", Day(15, 3), 0, 1, true, 4, L"A1"},   {L"", L"", L"X2", Day(15, 3), 0, 1, true, 5, L"A2"},
        {L"G", L"", L"X1", Day(15, 3), 0, 1, true, 4, L"A1"},  {L"G", L"", L"X2", Day(15, 3), 0, 1, false, 0, L""},
        {L"", L"P1", L"X1", Day(15, 3), 0, 1, false, 0, L""},  {L"", L"P1", L"X2", Day(15, 3), 0, 1, true, 5, L"A2"},
        {L"G", L"P1", L"X1", Day(15, 3), 0, 1, true, 4, L"A1"}, {L"G", L"P1", L"X2", Day(15, 3), 0, 1, true, 5, L"A2"},
        // Action tiers, of the product and of its unit product (quantity not converted).
        {L"", L"", L"X", Day(15, 3), 0, 10, true, 8, L"A1"},   {L"", L"", L"X", Day(15, 3), 0, 5, true, 9, L"A1"},
        {L"", L"", L"B29", Day(15, 3), 0, 10, true, 21.6, L"A1"}, {L"", L"", L"B29", Day(15, 3), 0, 9, true, 24, L"A1"},
        // Empty dates: an open start, and an end that never comes.
        {L"", L"", L"X43", Day(1, 1), 0, 1, true, 7, L"A12"},  {L"", L"", L"X43", Day(31, 3), 0, 1, true, 7, L"A12"},
        {L"", L"", L"X43", Day(1, 4), 0, 1, false, -1, L"-"},  {L"", L"", L"Z43", Day(1, 3), 0, 1, false, 0, L""},
        {L"", L"", L"Z43", Day(1, 4), 0, 1, false, -1, L"-"},
        // Several actions hold the product: the first row in the table wins.
        {L"", L"", L"X40", Day(15, 5), 0, 1, true, 8, L"A21"},
        // Based actions.
        {L"G", L"P1", L"X30", Day(15, 6), 100, 1, true, 80, L"A3"},
        {L"G", L"P1", L"X30", Day(15, 7), 100, 1, false, 0, L""},
        {L"G", L"P1", L"X32", Day(15, 8), 100, 1, false, -1, L"-"},  // no plain action rows at all
        {L"", L"", L"X32", Day(15, 8), 100, 1, false, -1, L"-"},
        {L"G", L"P1", L"X41", Day(15, 9), 100, 1, false, 0, L""},    // A44 first, no fall-back
        {L"G", L"P1", L"X42", Day(15, 10), 100, 1, true, 90, L"A10"},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.options) + L"/" + c.context + L"/" +
                                                                  c.product)
                                        << " " << c.day.Time().wDay << "." << c.day.Time().wMonth << " q "
                                        << c.quantity);
        SetOptions(c.options);
        e.SetPriceContext(L"-", c.day);  // the options are read when the context changes
        double price = -1;
        int inclVAT = -1;
        CString action(L"-");
        EXPECT_EQ(c.found, e.GetActionPrice(c.context, &price, &inclVAT, &action, c.product, c.documentPrice, c.day,
                                            c.quantity));
        EXPECT_NEAR(c.price, price, 1e-9);
        EXPECT_STREQ(c.action, action.Text());
        // Without out-parameters the answer is the same.
        EXPECT_EQ(c.found, e.GetActionPrice(c.context, nullptr, nullptr, nullptr, c.product, c.documentPrice, c.day,
                                            c.quantity));
    }

    SetOptions(L"");
    CString action, name;
    CDateTime start, end;
    EXPECT_TRUE(e.GetProductActionInfo(L"", L"X", &action, &name, &start, &end, Day(15, 3)));
    EXPECT_STREQ(L"A1", action.Text());
    EXPECT_STREQ(L"Název A1", name.Text());
    EXPECT_EQ(0, start.Compare(Day(1, 3)));
    EXPECT_EQ(0, end.Compare(Day(31, 3)));
    EXPECT_FALSE(e.GetProductActionInfo(L"", L"X32", &action, &name, &start, &end, Day(15, 3)));
    EXPECT_TRUE(e.GetProductActionInfo(L"", L"X40", &action, nullptr, nullptr, nullptr, Day(15, 5)));
    EXPECT_STREQ(L"A21", action.Text());

    // Bonuses of the current context's action rows.
    CString bonus;
    double mul = 0, pcs = 0;
    e.SetPriceContext(L"", Day(15, 3));
    EXPECT_TRUE(e.GetProductBonus(L"X", L"L", &bonus, &mul, &pcs, Day(15, 3)));
    EXPECT_STREQ(L"Y", bonus.Text());
    EXPECT_DOUBLE_EQ(10, mul);
    EXPECT_DOUBLE_EQ(1, pcs);
    e.SetPriceContext(L"", Day(15, 5));
    EXPECT_TRUE(e.GetProductBonus(L"X40", L"L", &bonus, &mul, &pcs, Day(15, 5)));
    EXPECT_STREQ(L"Y", bonus.Text());

    // Packages.
    double price = 0;
    int inclVAT = 0;
    EXPECT_TRUE(e.GetActionPriceByKey(L"", L"K1", &price, &inclVAT, &action, L"X", 0, Day(15, 3), 5));
    EXPECT_DOUBLE_EQ(7, price);
    EXPECT_STREQ(L"A1", action.Text());
    EXPECT_TRUE(e.GetActionPriceByKey(L"", L"K1", &price, &inclVAT, &action, L"X", 0, Day(15, 3), 4));
    EXPECT_DOUBLE_EQ(7.5, price);
    EXPECT_FALSE(e.GetActionPriceByKey(L"", L"K2", &price, &inclVAT, &action, L"X", 0, Day(15, 3), 5));
    EXPECT_TRUE(e.FindActionListOfProduct(L"X", L"", &action, Day(15, 3)));
    EXPECT_STREQ(L"A1", action.Text());
    EXPECT_FALSE(e.FindActionListOfProduct(L"X1", L"", &action, Day(15, 3)));
    EXPECT_STREQ(L"", action.Text());

    ExpectNothingWritten(before);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(PriceEngineTest, AnUnchangedContextRebuildsNothing) {
    MessageBoxRecorder boxes;
    SalesData data;
    ActionFixture(data);
    CModPriceList& e = Engine();
    SalesData::Today(6, 3, 2027);
    const int start = e.ActionRebuildCount();
    e.SetPriceContext(L"P1", Day(5, 3));
    EXPECT_EQ(start + 1, e.ActionRebuildCount());
    e.SetPriceContext(L"P1", Day(5, 3));
    EXPECT_EQ(start + 1, e.ActionRebuildCount());
    e.SetPriceContext(L"P1", Day(6, 3));
    EXPECT_EQ(start + 2, e.ActionRebuildCount());
    e.SetPriceContext(L"P1", CDateTime::Zero());  // today, the same day
    EXPECT_EQ(start + 2, e.ActionRebuildCount());
    e.SetPriceContext(L"P2", CDateTime::Zero());
    EXPECT_EQ(start + 3, e.ActionRebuildCount());
    EXPECT_TRUE(boxes.Shown().empty());
}

// Another day or list that leaves the same actions valid keeps the action cursors: they answer as
// rebuilt ones would, and a row changed in between is seen at the next context change.
TEST(PriceEngineTest, KeptActionCursorsFollowChangedRows) {
    MessageBoxRecorder boxes;
    SalesData data;
    ActionFixture(data);
    CModPriceList& e = Engine();
    SetOptions(L"");
    double price = 0;
    CString action;
    auto actionPrice = [&](const wchar_t* product, const CDateTime& day) {
        price = -1;
        action = L"-";
        return e.GetActionPrice(L"", &price, nullptr, &action, product, 0, day, 1);
    };
    // A1, A2 and A12 are valid on each of these days.
    for (const CDateTime& day : {Day(15, 3), Day(16, 3), Day(17, 3)}) {
        SCOPED_TRACE(day.Time().wDay);
        EXPECT_TRUE(actionPrice(L"X1", day));
        EXPECT_DOUBLE_EQ(4, price);
        EXPECT_STREQ(L"A1", action.Text());
        EXPECT_TRUE(actionPrice(L"X2", day));
        EXPECT_STREQ(L"A2", action.Text());
        EXPECT_TRUE(e.GetActionPriceByKey(L"", L"K1", &price, nullptr, &action, L"X", 0, day, 5));
        EXPECT_DOUBLE_EQ(7, price);
    }

    // The row (A1, X1) moves to X9, not saved yet.
    CRecordsetMaster rows(&g_dbfPriceListDetail);
    bool moved = false;
    for (bool on = rows.MoveFirst(false); on && !moved; on = rows.MoveNext(false)) {
        if (std::wcscmp(rows.GetField(CDbfPriceListDetail::kIdPriceList).GetText().Text(), L"A1") != 0 ||
            std::wcscmp(rows.GetField(CDbfPriceListDetail::kIdProduct).GetText().Text(), L"X1") != 0)
            continue;
        rows.GetField(CDbfPriceListDetail::kIdProduct).SetText(L"X9");
        moved = rows.Update();
    }
    ASSERT_TRUE(moved);
    EXPECT_FALSE(actionPrice(L"X1", Day(18, 3)));
    EXPECT_TRUE(actionPrice(L"X9", Day(18, 3)));
    EXPECT_DOUBLE_EQ(4, price);
    EXPECT_STREQ(L"A1", action.Text());

    // Dropping the change brings the row back.
    EXPECT_EQ(S_OK, g_dbfPriceListDetail.DiscardChanges());
    EXPECT_TRUE(actionPrice(L"X1", Day(19, 3)));
    EXPECT_FALSE(actionPrice(L"X9", Day(19, 3)));
    EXPECT_TRUE(boxes.Shown().empty());
}

// Rows and tiers by list and product: texts that run together alike stay apart, the first row of a
// pair in the table wins, and a row moved and saved is found where it now stands.
TEST(PriceEngineTest, RowsByListAndProductFollowTheirPairs) {
    MessageBoxRecorder boxes;
    SalesData data;
    for (const wchar_t* id : {L"P1", L"P11", L"L"}) PriceList(data, id);
    for (const wchar_t* id : {L"X", L"1X", L"D", L"M", L"N"}) data.Product(id);
    Price(data, L"P1", L"1X", L"1.00");
    Price(data, L"P11", L"X", L"2.00");
    Tiers(data, L"P11", L"X", {{1, L"10", L"1.50", L"0"}});
    Price(data, L"L", L"D", L"3.00");
    Price(data, L"L", L"D", L"4.00", L"0", L"K");
    Price(data, L"L", L"M", L"5.00");
    data.Commit();
    CModPriceList& e = Engine();
    e.PreparePriceListCursors();
    struct Case {
        const wchar_t* product;
        const wchar_t* list;
        bool found;
        double price;  // at 10 pieces
    };
    auto check = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(c.list) + L"/" + c.product));
            double price = -1;
            int inclVAT = 0;
            EXPECT_EQ(c.found, e.GetPrice(&price, &inclVAT, c.product, c.list, 10));
            if (c.found) {
                EXPECT_DOUBLE_EQ(c.price, price);
            }
        }
    };
    check({{L"1X", L"P1", true, 1}, {L"X", L"P11", true, 1.5}, {L"X", L"P1", false, 0}, {L"1X", L"P11", false, 0},
           {L"D", L"L", true, 3}, {L"M", L"L", true, 5}, {L"N", L"L", false, 0}});

    CRecordsetMaster rows(&g_dbfPriceListDetail);
    bool moved = false;
    for (bool on = rows.MoveFirst(false); on && !moved; on = rows.MoveNext(false)) {
        if (std::wcscmp(rows.GetField(CDbfPriceListDetail::kIdProduct).GetText().Text(), L"M") != 0) continue;
        rows.GetField(CDbfPriceListDetail::kIdProduct).SetText(L"N");
        moved = rows.Update();
    }
    ASSERT_TRUE(moved);
    ASSERT_EQ(S_OK, rows.SaveTable());
    check({{L"N", L"L", true, 5}, {L"M", L"L", false, 0}, {L"D", L"L", true, 3}, {L"1X", L"P1", true, 1},
           {L"X", L"P11", true, 1.5}});
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
