// The totals of a document by VAT class with delivery and distribution
// charges, payment discounts and the rounding options, read back from the
// saved header by the independent table reader.
#include <gtest/gtest.h>

#include <map>

#include "tests/orders/OrderWorld.h"

namespace {

using Columns = std::map<int, std::string>;

// One order line as it is stored. Base and VAT are given separately and no rate ties them
// together, so a case can put 21.40 of VAT on a base of 100 and leave the rounding something to
// do.
struct LineSpec {
    const wchar_t* product;
    const wchar_t* idVat;
    const wchar_t* base;
    const wchar_t* vat;
};

// Ids 1 to 9 repeat the classes in threes, as (id - 1) % 3 + 1 would: 8 gives class 2. Zero, a
// negative number, an empty text and a text with a letter in it give 0, which means no class. A
// leading blank does no harm, so " 2" is class 2, while "1x" is 0.
TEST(OrderTotals, TheVatClassOfAnId) {
    const struct {
        const wchar_t* id;
        int vatClass;
    } cases[] = {{L"1", 1}, {L"4", 1}, {L"7", 1}, {L"2", 2}, {L"5", 2}, {L"8", 2}, {L"3", 3}, {L"6", 3},
                 {L"9", 3}, {L"0", 0}, {L"-1", 0}, {L"", 0},  {L"x", 0}, {L" 2", 2}, {L"1x", 0}};
    // The id is narrowed character by character for the failure message; the ids are plain ASCII,
    // so nothing is lost.
    for (const auto& c : cases) EXPECT_EQ(c.vatClass, CModOrder::VatClassOf(c.id)) << std::string(c.id, c.id + wcslen(c.id));
}

// Each case builds its own world, so no rounding setting or charge row leaks into the next one.
// The total is checked in memory and the columns in the saved header, which catches a total that
// is computed correctly but not stored.
TEST(OrderTotals, ClassesChargesPaymentDiscountAndRoundingReachTheHeader) {
    const struct Case {
        const char* what;
        std::vector<LineSpec> lines;
        // The charge joins the class of its own IDVAT. In the first case 50 in class 3 adds 5 of
        // VAT, so the total is 121 + 230 + 55 = 406. In the third case the goods come to 108.90
        // with VAT, which reaches the limit of 100, so the delivery base stays blank although its
        // VAT id is still written.
        SalesData::Values delivery;  // DLVT row D1 (empty: none)
        // The gross case takes 10 percent of 108.90, which is 10.89, and splits it into 9.00 and
        // 1.89.
        SalesData::Values distribution;  // DIST row R1 (empty: none)
        // In the tier case 1200 meets both limits, and the second tier's 1 percent is used instead
        // of the first one's 2: 1200 becomes 1188.00 and 252 becomes 249.48. TotalDetail keeps the
        // undiscounted 1200.00.
        SalesData::Values payment;  // PMTT row PT (empty: none)
        // The position of the letter picks the rounding group, counted from 0: an M after four
        // blanks sets group 4, the class VAT, and after five blanks group 5, the document total.
        // The blanks must therefore be kept.
        const wchar_t* params;
        // B takes the difference out of the class instead of storing it: 100.37 becomes 100 by
        // lowering the base by 0.31 and the VAT by 0.06. V keeps the total and shifts the VAT
        // difference into the base: 21.40 becomes 21.00 and 100 becomes 100.40, while 1.55 becomes
        // 2.00 and 10 becomes 9.55.
        const wchar_t* options;
        // A step of 100 rounds to whole units here, as 100.37 to 100 shows.
        const wchar_t* step;  // of groups 4 and 5
        // Only the columns listed are compared. An empty text demands a blank field, which is not
        // the same as a stored zero.
        Columns expected;
        double sumTotal;
    } cases[] = {
        {"a class-3 delivery beside classes 1 and 2",
         {{L"A", L"1", L"100", L"21"}, {L"B", L"2", L"200", L"30"}},
         {{"Price", L"50"}, {"IDVAT", L"3"}}, {}, {}, L"", L"", L"0",
         {{CDbfOrder::kBaseVat1, "100.00"}, {CDbfOrder::kTotalVat1, "21.00"}, {CDbfOrder::kBaseVat2, "200.00"},
          {CDbfOrder::kTotalVat2, "30.00"}, {CDbfOrder::kBaseVat3, "50.00"}, {CDbfOrder::kTotalVat3, "5.00"},
          {CDbfOrder::kTotalDetail, "300.00"}, {CDbfOrder::kTotalVatDetail, "51.00"},
          {CDbfOrder::kDeliveryBase, "50.00"}, {CDbfOrder::kDeliveryIdVat, "3"}, {CDbfOrder::kDeliveryVat, "5.00"}},
         406},
        {"a limit of 0.5 is none, and a price wins over the coefficient",
         {{L"A", L"1", L"100", L"21"}},
         {{"Price", L"50"}, {"Coefficient", L"10"}, {"FreeTotal", L"0.5"}, {"IDVAT", L"1"}}, {}, {}, L"", L"", L"0",
         {{CDbfOrder::kBaseVat1, "150.00"}, {CDbfOrder::kTotalVat1, "31.50"}, {CDbfOrder::kDeliveryBase, "50.00"}},
         181.5},
        {"free from 100 with VAT; a gross distribution by coefficient",
         {{L"A", L"1", L"90", L"18.90"}},
         {{"Price", L"50"}, {"FreeTotal", L"100"}, {"FreeInclVAT", L"1"}, {"IDVAT", L"1"}},
         {{"Coefficien", L"10"}, {"InclVAT", L"1"}, {"IDVAT", L"1"}}, {}, L"", L"", L"0",
         {{CDbfOrder::kDeliveryBase, ""}, {CDbfOrder::kDeliveryIdVat, "1"}, {CDbfOrder::kDistrBase, "9.00"},
          {CDbfOrder::kDistrVat, "1.89"}, {CDbfOrder::kBaseVat1, "99.00"}, {CDbfOrder::kTotalVat1, "20.79"}},
         119.79},
        {"payment tiers: the last one met wins",
         {{L"A", L"1", L"1200", L"252"}}, {}, {},
         {{"Total1", L"1000"}, {"Discount1", L"2"}, {"Total2", L"500"}, {"Discount2", L"1"}}, L"", L"", L"0",
         {{CDbfOrder::kPaymentDiscount, "1"}, {CDbfOrder::kBaseVat1, "1188.00"}, {CDbfOrder::kTotalVat1, "249.48"},
          {CDbfOrder::kTotalDetail, "1200.00"}},
         1437.48},
        {"no payment discount beside a discount list unless the type adds it",
         {{L"A", L"1", L"1200", L"252"}}, {}, {},
         {{"Total1", L"1000"}, {"Discount1", L"2"}, {"AdDiscount", L"0"}}, L"", L"", L"0",
         {{CDbfOrder::kPaymentDiscount, ""}, {CDbfOrder::kBaseVat1, "1200.00"}},
         1452},
        {"the total rounded to units",
         {{L"A", L"1", L"82.95", L"17.42"}}, {}, {}, {}, L"     M", L"", L"100",
         {{CDbfOrder::kTotalRounding, "-0.37"}, {CDbfOrder::kBaseVat1, "82.95"}, {CDbfOrder::kTotalVat1, "17.42"}},
         100},
        {"option B spreads the rounding into the class",
         {{L"A", L"1", L"82.95", L"17.42"}}, {}, {}, {}, L"     M", L"B", L"100",
         {{CDbfOrder::kTotalRounding, ""}, {CDbfOrder::kBaseVat1, "82.64"}, {CDbfOrder::kTotalVat1, "17.36"}},
         100},
        {"class VAT rounded by group 4",
         {{L"A", L"1", L"100", L"21.40"}}, {}, {}, {}, L"    M ", L"", L"100",
         {{CDbfOrder::kBaseVat1, "100.00"}, {CDbfOrder::kTotalVat1, "21.00"}},
         121},
        {"option V moves the VAT rounding into the base",
         {{L"A", L"1", L"100", L"21.40"}, {L"B", L"2", L"10", L"1.55"}}, {}, {}, {}, L"    M ", L"V", L"100",
         {{CDbfOrder::kBaseVat1, "100.40"}, {CDbfOrder::kTotalVat1, "21.00"}, {CDbfOrder::kBaseVat2, "9.55"},
          {CDbfOrder::kTotalVat2, "2.00"}},
         132.95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.settings.Rounding(L"RoundingParams", c.params);
        world.settings.Rounding(L"RoundingOptions", c.options);
        world.settings.Rounding(L"SumVATValue", c.step);
        world.settings.Rounding(L"SumTotalValue", c.step);
        if (c.delivery.size()) {
            world.data.Row(g_dbfDeliveryType, {{"IDDelType", L"D1"}});
            world.Set(g_dbfDeliveryType, 7, L"D1", c.delivery);
        }
        if (c.distribution.size()) {
            world.data.Row(g_dbfDistrType, {{"IDDistType", L"R1"}});
            world.Set(g_dbfDistrType, 7, L"R1", c.distribution);
        }
        if (c.payment.size()) {
            // AdDiscount starts at 1, so the payment discount applies beside the discount list set
            // below; a case overrides it with 0 to switch that off.
            world.data.Row(g_dbfPaymentType, {{"IDPayType", L"PT"}, {"AdDiscount", L"1"}});
            world.Set(g_dbfPaymentType, 7, L"PT", c.payment);
        }
        // A charge the case does not define gets an empty id in the header, so no row is referred
        // to that was never created.
        world.Header(L"O1", L"K1",
                     {{"IDDeliveryType", c.delivery.size() ? L"D1" : L""}, {"IDDistrType", c.distribution.size() ? L"R1" : L""},
                      {"IDPaymentType", c.payment.size() ? L"PT" : L""}});
        for (const LineSpec& l : c.lines) {
            world.data.Product(l.product);
            world.Line(L"O1", l.product, {{"IDVAT", l.idVat}, {"Base", l.base}, {"TotalVAT", l.vat}});
        }
        CModOrder& m = world.Open(L"O1", L"NN");
        m.IDDiscount = L"D5";  // a discount list on the document
        m.RecalcTotals();
        EXPECT_NEAR(c.sumTotal, m.SumTotal, 1e-6);
        const auto saved = world.SavedHeader(L"O1");
        // A missing header ends the whole test here, before the lookups below could report
        // misleading blank columns.
        ASSERT_FALSE(saved.empty());
        for (const auto& [column, text] : c.expected) EXPECT_EQ(text, OrderWorld::Trim(saved[column])) << column;
        EXPECT_TRUE(world.boxes.Shown().empty());
    }
}

// The stored totals are 5 and 1 while the line would give 100 and 21, so any recalculation would
// move the sum from 6 to 121. Recalculating, resetting and storing must all leave a document with
// status B alone.
TEST(OrderTotals, AClosedDocumentKeepsItsStoredTotals) {
    OrderWorld world;
    world.data.Product(L"A");
    world.Header(L"O1", L"K1", {{"BaseVAT1", L"5"}, {"TotalVAT1", L"1"}});
    world.Set(g_dbfOrder, CDbfOrder::kIdOrder, L"O1", {{"ROWSTAT", L"B"}});
    world.Line(L"O1", L"A", {{"IDVAT", L"1"}, {"Base", L"100"}, {"TotalVAT", L"21"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    EXPECT_NEAR(6, m.SumTotal, 1e-9);  // the stored totals, completed
    m.RecalcTotals();
    m.ResetTotals();
    m.StoreTotals();
    EXPECT_NEAR(6, m.SumTotal, 1e-9);
    const auto saved = world.SavedHeader(L"O1");
    // Untouched: the texts the fixture wrote.
    EXPECT_EQ("5", OrderWorld::Trim(saved[CDbfOrder::kBaseVat1]));
    // The texts stored by the cases above carry two decimals, so a bare "1" also shows that the
    // field was not rewritten with the same value.
    EXPECT_EQ("1", OrderWorld::Trim(saved[CDbfOrder::kTotalVat1]));
}

// The line without a class comes first and the class 1 line second. Its base is still added to
// class 1, giving 200, but its 5 of VAT is dropped, so the class VAT is 21 and not 26.
TEST(OrderTotals, ClassOneVatAfterAnAmountWithoutVatIsWarnedAbout) {
    OrderWorld world;
    world.data.Product(L"A");
    world.data.Product(L"B");
    world.Header(L"O1");
    world.Line(L"O1", L"A", {{"IDVAT", L"0"}, {"Base", L"100"}, {"TotalVAT", L"5"}});
    world.Line(L"O1", L"B", {{"IDVAT", L"1"}, {"Base", L"100"}, {"TotalVAT", L"21"}});
    CModOrder& m = world.Open(L"O1", L"NN");
    m.RecalcTotals();
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"V dokladu jsou položky bez definované DPH současně s platnou první sazbou!", world.boxes.Shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), world.boxes.Shown()[0].type);
    // The totals are computed all the same; the VAT of the line without a class is not counted.
    EXPECT_NEAR(200, m.BaseVAT1, 1e-9);
    EXPECT_NEAR(21, m.TotalVAT1, 1e-9);
}

}  // namespace

namespace {

// Several VAT ids share a class, so a class can have more than one rate in the table. The rate on
// a document line settles which one is meant: with id 5 on the line class 2 reads 15.00, without
// it 14.00.
TEST(OrderTotals, TheRateTextsOfTheClassesTakeTheLinesRateWhereTheTableIsAmbiguous) {
    const struct Case {
        const char* what;
        int day;
        const wchar_t* lineVat;  // null: no line
        std::wstring class1, class2, class3;
    } cases[] = {
        {"rates created after the date count for nothing", 16, L"5", L"", L"", L""},
        {"the table alone: class 1 keeps its first rate, the others the last", 18, nullptr, L"21.00", L"14.00", L"10.00"},
        {"the document's line decides an ambiguous class", 18, L"5", L"21.00", L"15.00", L"10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        {
            // The inner block closes this cursor before the order is opened. Id 8 belongs to class
            // 2, and its 14 is the rate expected when the table alone decides.
            CRecordsetMaster rates(&g_dbfVAT);
            for (bool on = rates.MoveFirst(); on; on = rates.MoveNext())
                if (rates.GetField(CDbfVAT::kIdVat).GetInt() == 8) {
                    rates.GetField(CDbfVAT::kPercentVat).SetText(L"14");
                    ASSERT_TRUE(rates.Update());
                }
        }
        world.Header(L"O1");
        if (c.lineVat) {
            world.data.Product(L"A");
            world.Line(L"O1", L"A", {{"IDVAT", c.lineVat}});
        }
        CModOrder& m = world.Open(L"O1", L"NN");
        // Zeroing the structure first leaves the time at midnight, so only the day varies between
        // the cases.
        SYSTEMTIME t{};
        t.wDay = static_cast<WORD>(c.day);
        t.wMonth = 12;
        t.wYear = 2026;
        CString texts[3];
        m.GetVatClassRateTexts(texts[0], texts[1], texts[2], CDateTime::FromSystemTime(t));
        EXPECT_EQ(c.class1, texts[0].Text());
        EXPECT_EQ(c.class2, texts[1].Text());
        EXPECT_EQ(c.class3, texts[2].Text());
    }
}

}  // namespace
