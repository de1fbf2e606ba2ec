// The reclamation's rules without windows: the check before a save (the
// quantity as typed, the items' sum to 3 decimals), the items that a change
// of product drops, the colour of a list row, the choice of serial numbers
// and batches with its save, and the price and totals of the revaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "documents/ReclaimRules.h"
#include "foundation/DateTime.h"
#include "tables/DocumentTables.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// The three products cover the kinds of tracking the rules distinguish: PB by batch, PS by serial
// number, PU not at all. Tests add their rows through the helpers, which commit before returning,
// and then call the rules directly.
class ReclaimRules : public ::testing::Test {
protected:
    void SetUp() override {
        data.Product(L"PB", L"B");
        data.Product(L"PS", L"S");
        data.Product(L"PU");
        data.Commit();
    }
    // Item numbers start at I1 on each call, so different reclamations share the same item ids,
    // while a second call for one reclamation would repeat its own.
    void Items(const wchar_t* idReclaim, const wchar_t* product, std::vector<const wchar_t*> counts) {
        int n = 0;
        for (const wchar_t* count : counts) {
            const std::wstring item = L"I" + std::to_wstring(++n);
            data.Row(g_dbfReclaimItem, {{"IDReclaim", idReclaim}, {"IDProduct", product}, {"IDItem", item.c_str()},
                                        {"Count", count}});
        }
        data.Commit();
    }
    // Reads the table through a new recordset without criteria and compares the id itself, so the
    // count does not rely on the code under test.
    int ItemCount(const wchar_t* idReclaim) {
        CRecordsetMaster items(&g_dbfReclaimItem);
        int n = 0;
        for (bool on = items.MoveFirst(); on; on = items.MoveNext())
            n += items.GetField(CDbfReclaimItem::kIdReclaim).GetText().Equals(idReclaim);
        return n;
    }

    MessageBoxRecorder boxes;
    SalesData data;
};

}  // namespace

TEST_F(ReclaimRules, TheCheckBeforeASave) {
    // The sums are 5, 4 and 0.3; the cases below set them against the quantity of the reclamation.
    Items(L"B5", L"PB", {L"2", L"3"});
    Items(L"B4", L"PB", {L"2", L"2"});
    Items(L"TENTHS", L"PB", {L"0.1", L"0.2"});
    using reclaim::Check;
    // "X" has no items, yet PU passes because it is not tracked. "NONE" has none either, but PS is
    // tracked, so 0 stands against 1. "B5" with PS fails the same way: its 5 pieces belong to PB,
    // which leaves 0 for PS.
    const struct {
        const wchar_t* id;
        const wchar_t* product;
        double pcs;
        Check expected;
    } cases[] = {
        {L"X", L"PU", 0.0009, Check::kNoQuantity},  // not rounded up into a quantity
        {L"X", L"PU", 0.001, Check::kValid},
        {L"X", L"", 0, Check::kValid},  // no product: nothing to check
        {L"B5", L"PB", 5, Check::kValid},
        {L"B4", L"PB", 5, Check::kItemsDiffer},
        {L"TENTHS", L"PB", 0.3, Check::kValid},  // 0.1 + 0.2 is 0.3 to 3 decimals
        {L"NONE", L"PS", 1, Check::kItemsDiffer},
        {L"B5", L"PS", 5, Check::kItemsDiffer},  // items of another product do not count
    };
    for (const auto& c : cases) {
        // The distance from the start of the array is the index of the case, which names it in a
        // failure.
        SCOPED_TRACE(std::to_string(&c - cases));
        EXPECT_EQ(c.expected, reclaim::CheckReclamation(c.id, c.product, c.pcs));
    }
}

TEST_F(ReclaimRules, AChangeOfProductDropsOnlyTheOldTrackedProductsItems) {
    Items(L"R1", L"PS", {L"1", L"1", L"1"});
    // The arguments are the reclamation, the old product and the new one; the result is the number
    // of items deleted.
    EXPECT_EQ(0, reclaim::DropItemsOfOldProduct(L"R1", L"PS", L"PS"));  // the same product again
    EXPECT_EQ(3, ItemCount(L"R1"));
    // The items of R1 belong to PS, so a change from PU to PB must leave them alone.
    EXPECT_EQ(0, reclaim::DropItemsOfOldProduct(L"R1", L"PU", L"PB"));  // an untracked old product
    EXPECT_EQ(3, ItemCount(L"R1"));
    // R2 gets an item with the same product and the same id I1 as one of R1, so only the
    // reclamation's id can keep it from being deleted.
    Items(L"R2", L"PS", {L"1"});
    EXPECT_EQ(3, reclaim::DropItemsOfOldProduct(L"R1", L"PS", L"PU"));
    EXPECT_EQ(0, ItemCount(L"R1"));
    EXPECT_EQ(1, ItemCount(L"R2"));
}

// The rule gets its dates and flags as arguments, the current time included, so no fixture or
// database is needed.
TEST(ReclaimRowColour, OpenRowsByWarrantyAndAge) {
    SYSTEMTIME noon = {};
    // A fixed moment stands for now, so ages do not depend on the day the test runs.
    noon.wYear = 2026;
    noon.wMonth = 12;
    noon.wDay = 17;
    noon.wHour = 12;
    const CDateTime now = CDateTime::FromSystemTime(noon);
    auto daysAgo = [&](int days) {
        // AddDays changes the object it is called on, so it works on a copy and the common "now"
        // stays as it is.
        CDateTime date = now;
        date.AddDays(-days);
        return date;
    };
    // A missing warranty wins over age: 100 days still give the no-warranty colour. Under
    // warranty, 29 and 31 days lie on the two sides of the limit. A complete reclamation has no
    // colour whatever its age or warranty.
    const struct {
        int complete, warranty, age;
        bool coloured;
        COLORREF colour;
    } cases[] = {
        {0, 0, 100, true, reclaim::kColourNoWarranty},
        {0, 1, 31, true, reclaim::kColourOverdue},
        {0, 1, 29, true, reclaim::kColourWarranty},
        {1, 1, 31, false, 0},
        {1, 0, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        COLORREF colour = 0;
        EXPECT_EQ(c.coloured, reclaim::RowColour(c.complete, c.warranty, daysAgo(c.age), now, &colour));
        // Without a colour only the return value counts; the content of the output is left open.
        if (c.coloured) {
            EXPECT_EQ(c.colour, colour);
        }
    }
}

namespace {

// The items grid's choice over stock items and saved items of reclamation "R".
class ReclaimItemChoice : public ReclaimRules {
protected:
    // Each item has 10 pieces in stock, more than the totals the tests choose, so it is the
    // reclamation's quantity that limits a choice.
    void Stock(const wchar_t* product, std::vector<const wchar_t*> items) {
        for (const wchar_t* item : items)
            data.Row(g_dbfStockItem, {{"IDStock", L"S1"}, {"IDProduct", product}, {"IDItem", item}, {"StockPcs", L"10"}});
        data.Commit();
    }
    // These rows stand for an earlier save, so a choice loaded for "R" begins with them ticked.
    void Saved(const wchar_t* product, std::vector<std::pair<const wchar_t*, const wchar_t*>> items) {
        for (const auto& [item, count] : items)
            data.Row(g_dbfReclaimItem, {{"IDReclaim", L"R"}, {"IDProduct", product}, {"IDItem", item}, {"Count", count}});
        data.Commit();
    }
    // The item rows of "R" as "IDItem=Count", sorted.
    std::vector<std::wstring> Rows() {
        CRecordsetMaster items(&g_dbfReclaimItem);
        std::vector<std::wstring> out;
        for (bool on = items.MoveFirst(); on; on = items.MoveNext()) {
            CString count;
            // Three decimals are written and the needless zeros trimmed, so a count of 2 reads
            // "B=2" and comparisons need no tolerance.
            FormatFixed(3, 0, items.GetField(CDbfReclaimItem::kCount).GetDouble(), count);
            count.TrimNumber();
            out.push_back(std::wstring(items.GetField(CDbfReclaimItem::kIdItem).GetText().Text()) + L"=" + count.Text());
        }
        // Sorting makes the result independent of where a save puts its rows in the file.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Tests look an entry up by its id because its place in the list differs from the order of
    // saving. SIZE_MAX means not listed and must not be used as an index.
    static size_t IndexOf(const reclaim::CItemSelection& choice, const wchar_t* item) {
        for (size_t i = 0; i < choice.Entries().size(); ++i)
            if (choice.Entries()[i].idItem.Equals(item)) return i;
        return SIZE_MAX;
    }
};

}  // namespace

TEST_F(ReclaimItemChoice, SerialsStopAtTheTotal) {
    Stock(L"PS", {L"S4", L"S2", L"S1", L"S3"});
    // Three pieces against four serials in stock, so the last one has to be refused.
    reclaim::CItemSelection choice(3, L"R", L"PS");
    choice.Load();
    ASSERT_EQ(4u, choice.Entries().size());
    EXPECT_TRUE(choice.Entries()[0].idItem.Equals(L"S1"));  // offered sorted
    // Toggle tells whether the quantity can now be edited, so false is no failure here; the
    // selected sum of 3 shows that the ticks were accepted.
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(choice.Toggle(i)) << "a serial's quantity is not edited";
    EXPECT_DOUBLE_EQ(3, choice.Selected());
    EXPECT_FALSE(choice.CanInsert());
    EXPECT_FALSE(choice.Toggle(3));
    // The refused toggle returns false just like the accepted ones, so only the entry and the sum
    // can show that nothing was ticked.
    EXPECT_FALSE(choice.Entries()[3].ticked);
    EXPECT_DOUBLE_EQ(3, choice.Selected());
}

TEST_F(ReclaimItemChoice, BatchQuantitiesAreCutToWhatRemains) {
    Stock(L"PB", {L"B1", L"B2"});
    reclaim::CItemSelection choice(5, L"R", L"PB");
    choice.Load();
    EXPECT_TRUE(choice.Toggle(0));
    // Ticking a batch gives it everything that remains, here all 5, and returns true because its
    // quantity may be edited.
    EXPECT_DOUBLE_EQ(5, choice.Entries()[0].quantity);
    // The batch's own 5 do not count against it: with nothing else chosen the limit is 5 - 0, and
    // 7 is cut to that.
    choice.SetQuantity(0, L"7");
    EXPECT_DOUBLE_EQ(5, choice.Entries()[0].quantity);
    // A decimal comma is accepted as well as a point.
    choice.SetQuantity(0, L"2,5");
    EXPECT_DOUBLE_EQ(2.5, choice.Selected());
    // Less than a thousandth is not rounded up: it becomes 0, and an entry with 0 loses its tick.
    choice.SetQuantity(0, L"0.0005");
    EXPECT_DOUBLE_EQ(0, choice.Entries()[0].quantity);
    EXPECT_FALSE(choice.Entries()[0].ticked);
    EXPECT_DOUBLE_EQ(0, choice.Selected());
    // A listed batch typed in takes the quantity; an empty number or quantity does nothing.
    EXPECT_TRUE(choice.Insert(L"B2", L"2"));
    // The second insert adds to the first, 2 + 1 = 3, in the same entry.
    EXPECT_TRUE(choice.Insert(L"B2", L"1"));
    EXPECT_FALSE(choice.Insert(L"", L"1"));
    EXPECT_FALSE(choice.Insert(L"B9", L""));
    // Still two entries: the repeated B2 and the two refused inserts have added none. The indexes
    // below rely on this.
    ASSERT_EQ(2u, choice.Entries().size());
    EXPECT_DOUBLE_EQ(3, choice.Entries()[1].quantity);
    EXPECT_TRUE(choice.Insert(L"B9", L"9"));  // cut to the 2 that remain
    EXPECT_DOUBLE_EQ(2, choice.Entries()[2].quantity);
    // B2 with 3 and B9 with 2 fill the total of 5, so nothing is left for another batch.
    EXPECT_FALSE(choice.Insert(L"B8", L"1"));
}

TEST_F(ReclaimItemChoice, SavingFindsEachRowByItsIdWhateverTheOrder) {
    // Saved in another order than the grid shows them.
    Saved(L"PB", {{L"C", L"1"}, {L"A", L"1"}, {L"B", L"1"}});
    // Nothing is in stock for this test, so the three entries come from the saved rows alone.
    reclaim::CItemSelection choice(5, L"R", L"PB");
    choice.Load();
    ASSERT_EQ(3u, choice.Entries().size());
    EXPECT_DOUBLE_EQ(3, choice.Selected());
    (void)choice.Toggle(IndexOf(choice, L"A"));
    // Unticking A leaves 2 of the 5 selected, raising B to 2 makes 3, and D takes the last 2.
    choice.SetQuantity(IndexOf(choice, L"B"), L"2");
    EXPECT_TRUE(choice.Insert(L"D", L"2"));
    // Not saved: the rows stay as they were (Cancel).
    EXPECT_EQ((std::vector<std::wstring>{L"A=1", L"B=1", L"C=1"}), Rows());
    // One save covers each kind of change: A is deleted, B updated, C left alone and D added. Rows
    // matched by position instead of id would change the wrong batch.
    ASSERT_TRUE(choice.Save());
    EXPECT_EQ((std::vector<std::wstring>{L"B=2", L"C=1", L"D=2"}), Rows());
}

TEST_F(ReclaimItemChoice, AWholeThirtyTwoCharacterBatchIsSavedAndNotOfferedAgain) {
    const wchar_t* kLong = L"LOT-2026-12-17-ABCDEFGHIJKLMNOPQ";  // 32 characters
    ASSERT_EQ(32u, wcslen(kLong));
    Stock(L"PB", {kLong});
    {
        // The inner scope ends this choice before the next one is loaded, so the second can know
        // the batch only from the tables.
        reclaim::CItemSelection choice(1, L"R", L"PB");
        choice.Load();
        ASSERT_EQ(1u, choice.Entries().size());
        (void)choice.Toggle(0);
        ASSERT_TRUE(choice.Save());
    }
    EXPECT_EQ((std::vector<std::wstring>{std::wstring(kLong) + L"=1"}), Rows());
    reclaim::CItemSelection again(1, L"R", L"PB");
    again.Load();
    // The stock item and the saved row must be recognised as the same batch. An id cut short in
    // either place would not match the other and would give two entries.
    ASSERT_EQ(1u, again.Entries().size());
    EXPECT_TRUE(again.Entries()[0].ticked);
}

TEST_F(ReclaimRules, APriceComesFromTheClientsListElseFromItsParents) {
    // L1 is the parent's list at 12.5 and L2 the client's own at 9, so the price alone tells which
    // list was used.
    data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"L1"}, {"Name", L"Rodič"}});
    data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"L2"}, {"Name", L"Vlastní"}});
    data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"L1"}, {"IDProduct", L"PU"}, {"PriceUnit", L"12.5"}});
    data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"L2"}, {"IDProduct", L"PU"}, {"PriceUnit", L"9"}});
    data.Row(g_dbfClient, {{"IDClient", L"PAR"}, {"IDPriceList", L"L1"}});
    // CH has no list of its own and must fall back on PAR; OWN has both and must keep its own;
    // NONE below has neither.
    data.Row(g_dbfClient, {{"IDClient", L"CH"}, {"IDParent", L"PAR"}});
    data.Row(g_dbfClient, {{"IDClient", L"OWN"}, {"IDParent", L"PAR"}, {"IDPriceList", L"L2"}});
    data.Row(g_dbfClient, {{"IDClient", L"NONE"}});
    data.Commit();
    double price = -1;
    EXPECT_TRUE(reclaim::FetchReclaimPrice(L"PU", L"CH", &price));
    EXPECT_DOUBLE_EQ(12.5, price);
    EXPECT_TRUE(reclaim::FetchReclaimPrice(L"PU", L"OWN", &price));
    EXPECT_DOUBLE_EQ(9, price);
    // Set back to -1 because the last successful call left 9. The check after the three failing
    // calls then shows that none of them touched the output.
    price = -1;
    EXPECT_FALSE(reclaim::FetchReclaimPrice(L"PU", L"NONE", &price));
    EXPECT_FALSE(reclaim::FetchReclaimPrice(L"PU", L"", &price));
    EXPECT_FALSE(reclaim::FetchReclaimPrice(L"PB", L"CH", &price));  // no price on the list
    EXPECT_DOUBLE_EQ(-1, price);
    // The price difference times the quantity: (100.5 - 80) * 2 = 41, and with 2.5 pieces 20.5 *
    // 2.5 = 51.25.
    EXPECT_DOUBLE_EQ(41, reclaim::RevaluationTotal(100.5, 80, 2));
    EXPECT_DOUBLE_EQ(51.25, reclaim::RevaluationTotal(100.5, 80, 2.5));
    // Two products of price and quantity are added: 10 * 3 + 5.5 * 2 = 30 + 11 = 41.
    EXPECT_DOUBLE_EQ(41, reclaim::ReplacementTotal(10, 3, 5.5, 2));
}
