// What the serial-number and batch forms decide: adding typed items (decimal
// quantities, nothing below 0.001, the batch limit of what is on stock), when
// the entry form may take more, the questions of OK and Cancel and what they
// close with, and the quantities the selection form enters.
#include <gtest/gtest.h>

#include <string>

#include "resources/StockFormIds.h"
#include "resources/StockIds.h"
#include "stock/ModStockItemsDocument.h"
#include "stock/StockItemChoice.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using namespace stockitems;

std::wstring Loaded(UINT id) {
    CString text;
    text.LoadResourceText(GetModuleHandleW(nullptr), id);
    return text.Text();
}

// Stock ST holds batch B4 (4) of BAT and serial SN1 of SER. Documents of ST: stock-in DI, stock-out DO.
class StockItemChoiceTest : public testing::Test {
protected:
    StockItemChoiceTest() {
        data.Product(L"SER", L"S");
        data.Product(L"BAT", L"B");
        data.Row(g_dbfStock, {{"IDStock", L"ST"}, {"Type", L"L"}});
        data.Row(g_dbfStockItem, {{"IDStock", L"ST"}, {"IDProduct", L"SER"}, {"IDItem", L"SN1"}, {"StockPcs", L"1"}});
        data.Row(g_dbfStockItem, {{"IDStock", L"ST"}, {"IDProduct", L"BAT"}, {"IDItem", L"B4"}, {"StockPcs", L"4"}});
        for (const wchar_t* type : {L"I", L"O"})
            data.Row(g_dbfStockIO, {{"IDStock", L"ST"}, {"IDDoc", (std::wstring(L"D") + type).c_str()}, {"Type", type}, {"State", L"P"}});
        data.Commit();
    }
    // The items of a line of document D<type>.
    void Open(const wchar_t* type, const wchar_t* product, double required, int strict) {
        const std::wstring doc = std::wstring(L"D") + type;
        (void)docs.SelectStock(L"ST", 1);
        ASSERT_EQ(1, docs.SelectDocument(doc.c_str()));
        (void)StockModule().SelectStock(L"ST", 1);
        ASSERT_EQ(1, items.OpenForProduct(product, doc.c_str(), L"ST", required, strict));
        ASSERT_EQ(1, items.LoadItems(docs, StockModule()));
        docs.SelectProductItems(product, doc.c_str(), 0, 0, 1);
    }

    MessageBoxRecorder boxes;
    SalesData data;
    CModStock& docs = StockDocumentsModule();
    CModStock::CModStockItemsDocument items{&docs.ItemCursor};
};

TEST_F(StockItemChoiceTest, EntryQuantitiesAreDecimals) {
    const struct {
        const wchar_t* typed;
        double quantity;
    } cases[] = {{L"2,5", 2.5}, {L"3", 3}, {L" 0.0004 ", 0}, {L"abc", 1}, {L"", 1}, {L"1,23456", 1.235}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.quantity, ParseEntryQuantity(c.typed)) << c.typed;
}

TEST_F(StockItemChoiceTest, SerialsFillAStrictRequirementAndOkCloses) {
    Open(L"I", L"SER", 3, 1);
    for (const wchar_t* serial : {L"N1", L"N2", L"N3"}) {
        EXPECT_TRUE(CanAddMore(items)) << serial;
        EXPECT_TRUE(AddItem(items, serial, 5, L"ST")) << serial;  // a serial number is always one piece
    }
    EXPECT_DOUBLE_EQ(3, items.GetTotalQuantity());
    EXPECT_FALSE(CanAddMore(items));
    EXPECT_EQ(kClosedOk, EntryOk(items, nullptr));
    // The rows carry the document's keys.
    CRecordsetMaster rows(&g_dbfStockIOItem);
    int keyed = 0;
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        keyed += rows.GetField(StockItemColumns::kIdDoc).GetText().Equals(L"DI") &&
                 rows.GetField(StockItemColumns::kIdStock).GetText().Equals(L"ST") &&
                 rows.GetField(StockItemColumns::kIdProduct).GetText().Equals(L"SER");
    EXPECT_EQ(3, keyed);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockItemChoiceTest, ABatchShortOfAStrictRequirementAsksBeforeClosing) {
    Open(L"I", L"BAT", 10, 1);
    const auto kept = KeepItems(items);
    EXPECT_FALSE(AddItem(items, L"L1", 0, L"ST"));  // quantity 0 adds nothing
    ASSERT_TRUE(AddItem(items, L"L1", 4, L"ST"));
    std::wstring mismatch = Loaded(IDS_ITEM_MISMATCH_ASCII);
    mismatch.replace(mismatch.find(L"%s"), 2, L"BAT");

    boxes.Script({IDNO});
    EXPECT_EQ(kStay, EntryOk(items, nullptr));
    boxes.Script({IDYES});
    EXPECT_EQ(kClosedCancel, EntryOk(items, nullptr));
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(mismatch, boxes.Shown()[0].text);

    // Cancel asks first, puts the items back, and the mismatch is asked again.
    boxes.Clear();
    boxes.Script({IDNO});
    EXPECT_EQ(kStay, EntryCancel(items, kept, L"ST", nullptr));
    EXPECT_DOUBLE_EQ(4, items.GetTotalQuantity());
    boxes.Script({IDYES, IDNO});
    EXPECT_EQ(kStay, EntryCancel(items, kept, L"ST", nullptr));
    ASSERT_EQ(3u, boxes.Shown().size());
    EXPECT_EQ(Loaded(IDS_ITEM_CANCEL_QUESTION), boxes.Shown()[1].text);
    EXPECT_EQ(mismatch, boxes.Shown()[2].text);
    EXPECT_DOUBLE_EQ(0, items.GetTotalQuantity());  // the entered batch went
}

TEST_F(StockItemChoiceTest, AnOutgoingBatchTakesNoMoreThanTheStockHolds) {
    Open(L"O", L"BAT", 0, 0);
    EXPECT_FALSE(AddItem(items, L"B4", 5, L"ST"));
    ASSERT_EQ(1u, boxes.Shown().size());
    CString format, text;
    format.LoadResourceText(GetModuleHandleW(nullptr), IDS_BATCH_QUANTITY_TOO_HIGH);
    text.Format(format.Text(), 5, 4);
    EXPECT_EQ(text.Text(), boxes.Shown()[0].text);
    EXPECT_DOUBLE_EQ(0, items.GetTotalQuantity());
    EXPECT_TRUE(AddItem(items, L"B4", ParseEntryQuantity(L"2,5"), L"ST"));
    EXPECT_DOUBLE_EQ(2.5, items.GetTotalQuantity());
    // The selection form lowers a typed 7 to the 4 there are.
    EXPECT_TRUE(ChooseQuantity(items, L"B4", 7, L"ST", nullptr));
    EXPECT_DOUBLE_EQ(4, items.GetTotalQuantity());
    boxes.Forget();
}

TEST_F(StockItemChoiceTest, SelectionOkComparesToThreeDecimals) {
    Open(L"O", L"SER", 0, 0);
    // Not strict, no requirement: no question either way.
    EXPECT_EQ(kClosedOk, SelectOk(items, nullptr));
    EXPECT_EQ(kClosedCancel, SelectCancel(items, nullptr));
    EXPECT_TRUE(ChooseQuantity(items, L"SN1", 1, L"ST", nullptr));  // a ticked serial enters 1
    EXPECT_DOUBLE_EQ(1, items.GetTotalQuantity());
    EXPECT_TRUE(boxes.Shown().empty());

    Open(L"O", L"BAT", 2.5, 1);
    ASSERT_TRUE(ChooseQuantity(items, L"B4", 2.5, L"ST", nullptr));
    EXPECT_EQ(kClosedOk, SelectOk(items, nullptr));
    ASSERT_TRUE(ChooseQuantity(items, L"B4", 2.499, L"ST", nullptr));
    boxes.Script({IDYES});
    EXPECT_EQ(kStay, SelectOk(items, nullptr));
    boxes.Script({IDNO});
    EXPECT_EQ(kClosedCancel, SelectOk(items, nullptr));
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_NE(std::wstring::npos, boxes.Shown()[0].text.find(L"'BAT'"));
    // A strict cancel asks first.
    boxes.Script({IDNO});
    EXPECT_EQ(kStay, SelectCancel(items, nullptr));
    boxes.Forget();
}

}  // namespace
