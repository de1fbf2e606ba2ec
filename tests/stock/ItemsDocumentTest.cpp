// The serial numbers and batches of a document line: which item each kind of
// document accepts where, with the message a person would see, what entering
// and removing quantities does to the document's item rows and the list, the
// 3-decimal total, and the correction of items that no longer fit the stock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/FormSettings.h"
#include "resources/StockIds.h"
#include "stock/ModStockItemsDocument.h"
#include "tables/StockTables.h"
#include "tests/stock/ItemIOOptions.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using Item = StockItemColumns;

// Adds one document header, open (P) unless a state is given. Fixture commits it together with all
// its other rows.
void Header(SalesData& data, const wchar_t* stock, const wchar_t* doc, const wchar_t* type, const wchar_t* state = L"P") {
    data.Row(g_dbfStockIO, {{"IDStock", stock}, {"IDDoc", doc}, {"Type", type}, {"State", state}});
}

// Puts one item of a product into a document. One piece is the default because Fixture uses this
// for serial numbers, and a serial number stands for a single piece.
void DocItem(SalesData& data, const wchar_t* stock, const wchar_t* doc, const wchar_t* product, const wchar_t* item,
             const wchar_t* pcs = L"1") {
    data.Row(g_dbfStockIOItem, {{"IDStock", stock}, {"IDDoc", doc}, {"IDProduct", product}, {"IDItem", item}, {"StockPcs", pcs}});
}

void StockItem(SalesData& data, const wchar_t* stock, const wchar_t* product, const wchar_t* item, const wchar_t* pcs) {
    data.Row(g_dbfStockItem, {{"IDStock", stock}, {"IDProduct", product}, {"IDItem", item}, {"StockPcs", pcs}});
}

using Options = ItemIOOptions;

// Stock ST holds serial SN1 of product SER and 4 (batch B4) and 2.5 (batch B25) of product BAT.
// Open documents of ST: stock-out O1 with SN2, stock-in I1 with SN3, move M1 with SN4; stock-out
// OC (closed) with SN5.
void Fixture(SalesData& data) {
    // The flags decide how a product is tracked: S by serial number, B by batch, SB by both. PLAIN
    // has no flags, and OpenForProduct answers 0 for it.
    data.Product(L"SER", L"S");
    data.Product(L"BAT", L"B");
    data.Product(L"BOTH", L"SB");
    data.Product(L"PLAIN");
    data.Row(g_dbfStock, {{"IDStock", L"ST"}, {"Type", L"L"}});
    StockItem(data, L"ST", L"SER", L"SN1", L"1");
    StockItem(data, L"ST", L"BAT", L"B4", L"4");
    StockItem(data, L"ST", L"BAT", L"B25", L"2.5");
    // The same product on a different stock. SN9 must stay out of every list loaded for ST, which
    // the exact list in TheFilteredViewAndAFreshOwner confirms.
    StockItem(data, L"OTHER", L"SER", L"SN9", L"1");
    // One open document without items for each kind, named D plus the type letter: DO, DI, DV, DM
    // and DC. Line builds the same names, so the two must change together.
    for (const wchar_t* type : {L"O", L"I", L"V", L"M", L"C"}) Header(data, L"ST", (std::wstring(L"D") + type).c_str(), type);
    Header(data, L"ST", L"O1", L"O");
    Header(data, L"ST", L"I1", L"I");
    Header(data, L"ST", L"M1", L"M");
    Header(data, L"ST", L"OC", L"O", L"C");
    // These items belong to documents other than the D ones the tests open, so for the line under
    // test each of them is another document's entry. OC differs from O1 only in being closed.
    DocItem(data, L"ST", L"O1", L"SER", L"SN2");
    DocItem(data, L"ST", L"I1", L"SER", L"SN3");
    DocItem(data, L"ST", L"M1", L"SER", L"SN4");
    DocItem(data, L"ST", L"OC", L"SER", L"SN5");
    data.Commit();
}

// The document of a type, loaded for a product.
struct Line {
    // Must stay declared before items, whose initializer takes the address of this module's item
    // cursor; members are initialized in the order of declaration.
    CModStock& documents = StockDocumentsModule();
    CModStock::CModStockItemsDocument items{&documents.ItemCursor};
    int loaded = 0;
    Line(const wchar_t* type, const wchar_t* product, double required = 0, int strict = 0) {
        // Selects the stock and the D document first, then opens the line for the product and
        // loads its list. The document module and the stock module each get their own stock
        // selection, and LoadItems works with both. The checks are EXPECT because the ASSERT
        // macros return from the function and cannot be used in a constructor, so after a failed
        // step the remaining ones still run.
        const std::wstring doc = std::wstring(L"D") + type;
        (void)documents.SelectStock(L"ST", 1);
        EXPECT_EQ(1, documents.SelectDocument(doc.c_str()));
        (void)StockModule().SelectStock(L"ST", 1);
        EXPECT_EQ(1, items.OpenForProduct(product, doc.c_str(), L"ST", required, strict));
        loaded = items.LoadItems(documents, StockModule());
        documents.SelectProductItems(product, doc.c_str(), 0, 0, 1);
    }
};

// Builds the expected text from the string resource of the running test program. Texts with fewer
// than two placeholders leave a or b unused, hence the null defaults.
std::wstring Message(UINT id, const wchar_t* a = nullptr, const wchar_t* b = nullptr) {
    CString format;
    format.LoadResourceText(GetModuleHandleW(nullptr), id);
    CString text;
    text.Format(format.Text(), a, b);
    return text.Text();
}

// Runs CheckItem once per row against a newly written database. A row with passes 0 and an empty
// message is a refusal without a box, as for two pieces of one serial number. For batch B25 a
// quantity of 2.5 passes, while 3 is refused with a message that names only 2 pieces, the whole
// part of 2.5.
TEST(ItemsDocumentTest, WhichItemEachKindAccepts) {
    const struct Case {
        const char* what;
        const wchar_t* type;
        const wchar_t* options;
        const wchar_t* product;
        const wchar_t* item;
        double quantity;
        int passes;
        std::wstring message;  // empty: none
    } cases[] = {
        {"serial on the stock goes out", L"O", L"", L"SER", L"SN1", 1, 1, L""},
        {"a serial number is one piece", L"O", L"", L"SER", L"SN1", 2, 0, L""},
        {"serial not on the stock", L"O", L"", L"SER", L"SN7", 1, 0, Message(IDS_SERIAL_NOT_ON_STOCK, L"SN7")},
        {"option O: entered in another open stock-out", L"O", L"O", L"SER", L"SN2", 1, 0,
         Message(IDS_SERIAL_NOT_ON_STOCK, L"SN2")},
        {"option O: entered in an open move", L"M", L"O", L"SER", L"SN4", 1, 0, Message(IDS_SERIAL_NOT_ON_STOCK, L"SN4")},
        {"a closed document's serial is not met", L"O", L"O", L"SER", L"SN5", 1, 0, Message(IDS_SERIAL_NOT_ON_STOCK, L"SN5")},
        {"serial already on the stock cannot come in", L"I", L"", L"SER", L"SN1", 1, 0,
         Message(IDS_SERIAL_ALREADY_ON_STOCK, L"SN1", L"ST")},
        {"option O: entered in another open stock-in", L"I", L"O", L"SER", L"SN3", 1, 0,
         Message(IDS_SERIAL_ENTERED_ELSEWHERE, L"SN3")},
        {"without option O another document's serial is not met", L"I", L"", L"SER", L"SN3", 1, 1, L""},
        {"a new serial comes in", L"C", L"", L"SER", L"SN8", 1, 1, L""},
        {"inventory takes anything", L"V", L"", L"SER", L"SN1", 1, 1, L""},
        {"both S and B: serial mode", L"O", L"", L"BOTH", L"X", 2, 0, L""},
        {"batch within the stock", L"O", L"", L"BAT", L"B4", 4, 1, L""},
        {"batch above the stock", L"O", L"", L"BAT", L"B4", 5, 0,
         L"Požadované množství není možné přidat do návrhu dokladu. Požadujete zadání 5 kusů, na skladě je ale jen 4 kusů."},
        {"a batch of 2.5 gives 2.5", L"O", L"", L"BAT", L"B25", 2.5, 1, L""},
        {"3 of 2.5 counts whole pieces", L"O", L"", L"BAT", L"B25", 3, 0,
         L"Požadované množství není možné přidat do návrhu dokladu. Požadujete zadání 3 kusů, na skladě je ale jen 2 kusů."},
        {"batch not on the stock", L"M", L"", L"BAT", L"B9", 1, 0, Message(IDS_BATCH_NOT_ON_STOCK, L"B9")},
        {"a batch comes in freely", L"I", L"", L"BAT", L"B9", 100, 1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxRecorder boxes;
        SalesData data;
        Fixture(data);
        // Registers itself as the form settings when constructed and withdraws when destroyed. It
        // stands before Line so that the flags are set when the items are loaded, and it outlives
        // Line because locals are destroyed in reverse order.
        Options options;
        options.flags = c.options;
        Line line(c.type, c.product);
        EXPECT_EQ(1, line.loaded);
        EXPECT_EQ(c.passes, line.items.CheckItem(c.item, c.quantity, nullptr, 0, nullptr));
        const auto& shown = boxes.Shown();
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            // ASSERT, because the next lines read shown[0], which does not exist when no box was
            // shown.
            ASSERT_EQ(1u, shown.size());
            EXPECT_EQ(c.message, shown[0].text);
            EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), shown[0].type);
            // Quiet: the same answer without a word.
            boxes.Clear();
            EXPECT_EQ(c.passes, line.items.CheckItem(c.item, c.quantity, nullptr, 1, nullptr));
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
    // The table takes most expected texts from the same resources as the code under test, so a
    // changed wording would go unnoticed there. This literal pins one of them, with its
    // placeholder filled in.
    EXPECT_EQ(L"Sériové číslo 'SN7' není možné přidat do návrhu dokladu. Produkt s tímto sériovým číslem není na skladě.",
              Message(IDS_SERIAL_NOT_ON_STOCK, L"SN7"));
}

TEST(ItemsDocumentTest, EnteringQuantitiesAndTheTotal) {
    MessageBoxRecorder boxes;
    SalesData data;
    Fixture(data);
    Options options;
    // The line requires 0.3 pieces, the figure HasQuantityMismatch compares the total with.
    Line line(L"O", L"BAT", 0.3, 1);
    auto& items = line.items;
    // 0.1 + 0.2 is 0.3 to 3 decimals.
    EXPECT_EQ(1, items.SetEntryQuantity(L"B4", 0.1, nullptr));
    // N1 is not on the stock and is still entered: SetEntryQuantity does not apply the stock check
    // that CheckItem makes.
    EXPECT_EQ(1, items.SetEntryQuantity(L"N1", 0.2, nullptr));
    EXPECT_DOUBLE_EQ(0.3, items.GetTotalQuantity());
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3. EXPECT_DOUBLE_EQ tolerates
    // that difference, but an exact comparison with the required quantity would not, so this line
    // depends on the rounding.
    EXPECT_EQ(0, items.HasQuantityMismatch());
    // Adds to the entry instead of replacing it: B4 goes from 0.1 to 0.8, and with 0.2 of N1 the
    // total is 1.0. The result 0 does not mean that nothing was added.
    EXPECT_EQ(0, items.AddItemQuantity(L"B4", 0.7, nullptr));
    EXPECT_DOUBLE_EQ(1.0, items.GetTotalQuantity());
    EXPECT_EQ(1, items.HasQuantityMismatch());
    // The new entry is this document's; the stock's batch keeps its place and is tagged.
    ASSERT_TRUE(items.FindEntry(L"N1"));
    EXPECT_TRUE(items.FindEntry(L"B4"));
    // 0 removes the row; the entry made here goes, the stock's entry stays untagged.
    EXPECT_EQ(0, items.SetEntryQuantity(L"N1", 0, nullptr));
    EXPECT_FALSE(items.FindEntry(L"N1"));
    EXPECT_EQ(0, items.SetEntryQuantity(L"B4", 0, nullptr));
    ASSERT_TRUE(items.FindEntry(L"B4"));
    EXPECT_DOUBLE_EQ(0, items.GetTotalQuantity());
    // Growing an entry is checked against the stock: 4 of B4 fit, a fifth does not.
    EXPECT_EQ(1, items.SetEntryQuantity(L"B4", 3, nullptr));
    // The second argument is the increase, not the new quantity: 3 + 1 = 4 fits the stock of 4, 3
    // + 2 = 5 does not.
    EXPECT_EQ(1, items.CheckAddedQuantity(L"B4", 1));
    EXPECT_EQ(0, items.CheckAddedQuantity(L"B4", 2));
    // Counts from the start of the test, so the refused increase is the only step so far that
    // showed a box.
    EXPECT_EQ(1u, boxes.Shown().size());
    boxes.Clear();
    // Opening the line again empties the list.
    ASSERT_EQ(1, items.OpenForProduct(L"BAT", L"DO", L"ST", 0, 0));
    // B4 came from the stock, yet it is missing until LoadItems fills the list again;
    // OpenForProduct alone only empties it.
    EXPECT_FALSE(items.FindEntry(L"B4"));
    EXPECT_EQ(0, items.OpenForProduct(L"PLAIN", L"DO", L"ST", 0, 0));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ItemsDocumentTest, TheFilteredViewAndAFreshOwner) {
    MessageBoxRecorder boxes;
    SalesData data;
    Fixture(data);
    Options options;
    options.flags = L"O";
    {
        Line line(L"O", L"SER");
        // Walks whichever view is current, in its order, and puts a space after each number, hence
        // the trailing space in the expected texts.
        auto count = [&](CRecordsetMaster& list) {
            std::wstring ids;
            for (bool on = list.MoveFirst(); on; on = list.MoveNext())
                ids += std::wstring(list.GetField(CModStock::CModStockItemsDocument::kIdItem).GetText().Text()) + L" ";
            return ids;
        };
        // Everything met: the stock's SN1, the open stock-out's SN2 and the move's SN4.
        EXPECT_EQ(L"SN1 SN2 SN4 ", count(line.items.ListCursor));
        EXPECT_EQ(1, line.items.SetEntryQuantity(L"SN6", 1, nullptr));
        // SN2 and SN4 drop out because other open documents hold them. SN1 from the stock and SN6
        // entered here remain, which gives the 2.
        EXPECT_EQ(2, line.items.ApplyListFilter());
        line.items.SelectFilteredView();
        EXPECT_EQ(L"SN1 SN6 ", count(line.items.ListCursor));
        // Returns the cursor to view 0, the full list, after the filtered view was read.
        line.items.EndListUpdate();
        EXPECT_EQ(0, line.items.ListCursor.CurrentView());
    }
    // A new owner starts with an empty list.
    CModStock::CModStockItemsDocument fresh(&StockDocumentsModule().ItemCursor);
    // Neither OpenForProduct nor LoadItems has run on this owner, so anything found here would be
    // left over from the line that ended with the block above.
    EXPECT_EQ(0, fresh.ListCursor.GetCount());
    EXPECT_FALSE(fresh.FindEntry(L"SN1"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ItemsDocumentTest, ValidateLowersOrRemovesWhatNoLongerFits) {
    MessageBoxRecorder boxes;
    SalesData data;
    Fixture(data);
    Options options;
    Line line(L"O", L"BAT");
    auto& items = line.items;
    ASSERT_EQ(1, items.SetEntryQuantity(L"B25", 2.5, nullptr));
    int asked = 0;
    EXPECT_EQ(1, items.Validate(nullptr, &asked, 0, 1));  // 2.5 of 2.5 stays
    EXPECT_EQ(0, asked);
    EXPECT_DOUBLE_EQ(2.5, items.GetTotalQuantity());

    // Both misfits can be entered because SetEntryQuantity does not compare with the stock: 6 of
    // B4 where 4 exist, and GONE, which the stock lacks. The total is 2.5 + 6 + 1 = 9.5.
    ASSERT_EQ(1, items.SetEntryQuantity(L"B4", 6, nullptr));
    ASSERT_EQ(1, items.SetEntryQuantity(L"GONE", 1, nullptr));
    EXPECT_EQ(0, items.Validate(nullptr, &asked, 1, 1));  // failing on a misfit changes nothing
    EXPECT_DOUBLE_EQ(9.5, items.GetTotalQuantity());
    // Answering No gives the same result as failing outright: 0, with all quantities kept.
    boxes.Script({IDNO});
    EXPECT_EQ(0, items.Validate(nullptr, &asked, 0, 1));
    EXPECT_DOUBLE_EQ(9.5, items.GetTotalQuantity());
    boxes.Script({IDYES});
    // Only after Yes are the entries changed and the result 1: 2.5 of B25 plus 4 of B4 makes 6.5.
    EXPECT_EQ(1, items.Validate(nullptr, &asked, 0, 1));
    EXPECT_EQ(1, asked);
    EXPECT_DOUBLE_EQ(6.5, items.GetTotalQuantity());  // B4 lowered to 4, GONE removed
    const auto& shown = boxes.Shown();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(Message(IDS_ITEMS_CORRECT_QUESTION), shown[1].text);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONERROR), shown[1].type);
}

}  // namespace
