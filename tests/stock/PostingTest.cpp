// Stock postings on small stock fixtures: what a stock-out, a stock-in and an
// inventory write into the stock (STDE, STIT) and back into the document
// (SIDE, SIIT), with the two totals by which a caller judges the result; the
// document helpers; and that a posting leaves only pending changes, which
// the caller discards whole or commits as one set.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "database/DatabaseFile.h"
#include "database/DatabaseFileDBF.h"
#include "database/SettingValue.h"
#include "framework/FormSettings.h"
#include "stock/ModStock.h"
#include "stock/ModStockItemsDocument.h"
#include "stock/StockItemEntry.h"
#include "stock/StockProposal.h"
#include "tables/StockTables.h"
#include "tests/database/TestTables.h"
#include "tests/stock/ItemIOOptions.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using Item = StockItemColumns;
constexpr double kGone = -999;

using Options = ItemIOOptions;

// The item entry as the user would leave it: OK with the items as they stand, or cancel.
struct ScriptedEntry : IStockItemEntry {
    bool ok = true;
    int asked = 0;
    bool EnterItems(Variant, CModStock::CModStockItemsDocument&, const wchar_t*) override {
        ++asked;
        return ok;
    }
    ScriptedEntry() { RegisterStockItemEntry(this); }
    ~ScriptedEntry() override { RegisterStockItemEntry(nullptr); }
};

// Stock ST (mobile) and GS (central). On ST: P 3, A 24 (B is a pack of 12 A), INV 10, batch
// product BT 5 (batch L1 5), batch product BI 10 (batches K1 4 and K2 6). Not on ST: NEW, BN
// (batches), the unit loop CY1 <-> CY2, the service SV.
void Fixture(SalesData& data) {
    data.Row(g_dbfStock, {{"IDStock", L"ST"}, {"Type", L"L"}});
    data.Row(g_dbfStock, {{"IDStock", L"GS"}, {"Type", L"S"}});
    for (const wchar_t* p : {L"P", L"A", L"INV", L"NEW", L"Z"}) data.Product(p);
    for (const wchar_t* p : {L"BT", L"BI", L"BN"}) data.Product(p, L"B");
    data.Product(L"B", L"", L"A", L"12");
    data.Product(L"CY1", L"", L"CY2", L"2");
    data.Product(L"CY2", L"", L"CY1", L"2");
    data.Product(L"SV", L"V");
    const struct {
        const wchar_t *product, *pcs;
    } quantities[] = {{L"P", L"3"}, {L"A", L"24"}, {L"INV", L"10"}, {L"BT", L"5"}, {L"BI", L"10"}, {L"Z", L"1"}};
    for (const auto& q : quantities)
        data.Row(g_dbfStockDetail, {{"IDStock", L"ST"}, {"IDProduct", q.product}, {"StockPcs", q.pcs}});
    const struct {
        const wchar_t *product, *item, *pcs;
    } items[] = {{L"BT", L"L1", L"5"}, {L"BI", L"K1", L"4"}, {L"BI", L"K2", L"6"}};
    for (const auto& i : items)
        data.Row(g_dbfStockItem, {{"IDStock", L"ST"}, {"IDProduct", i.product}, {"IDItem", i.item}, {"StockPcs", i.pcs}});
    data.Commit();
}

struct DocLine {
    const wchar_t* product;
    const wchar_t* pcs;
};
struct DocItem {
    const wchar_t* product;
    const wchar_t* item;
    const wchar_t* pcs;
};

void Document(SalesData& data, const wchar_t* type, const wchar_t* id, std::vector<DocLine> lines,
              std::vector<DocItem> items = {}) {
    data.Row(g_dbfStockIO, {{"IDStock", L"ST"}, {"IDDoc", id}, {"Type", type}, {"State", L"P"}});
    for (const DocLine& l : lines)
        data.Row(g_dbfStockIODetail, {{"IDStock", L"ST"}, {"IDDoc", id}, {"IDProduct", l.product}, {"StockPcs", l.pcs}});
    for (const DocItem& i : items)
        data.Row(g_dbfStockIOItem, {{"IDStock", L"ST"}, {"IDDoc", id}, {"IDProduct", i.product}, {"IDItem", i.item},
                                    {"StockPcs", i.pcs}, {"ReqPcs", i.pcs}});
    data.Commit();
}

// A column of the first row of the table with these keys (kGone when there is none).
double Value(CDatabaseFile& table, std::map<int, const wchar_t*> keys, int column) {
    CRecordsetMaster rs(&table);
    for (const auto& [key, text] : keys) rs.SetCriteria(key, std::make_unique<CCriteriaString>(text, CCriteria::kEqual), 0, false);
    return rs.MoveFirst(true) ? rs.GetField(column).GetDouble() : kGone;
}
double Stock(const wchar_t* product) {
    return Value(g_dbfStockDetail, {{7, L"ST"}, {9, product}}, CDbfStockDetail::kStockPcs);
}
double StockItem(const wchar_t* product, const wchar_t* item) {
    return Value(g_dbfStockItem, {{7, L"ST"}, {9, product}, {10, item}}, Item::kStockPcs);
}
double LineOf(const wchar_t* doc, const wchar_t* product, int column = CDbfStockIODetail::kStockPcs) {
    return Value(g_dbfStockIODetail, {{8, doc}, {9, product}}, column);
}
double DocItemOf(const wchar_t* doc, const wchar_t* item, int column = Item::kStockPcs) {
    return Value(g_dbfStockIOItem, {{8, doc}, {10, item}}, column);
}

class PostingTest : public testing::Test {
protected:
    PostingTest() { Fixture(data); }

    void Select(const wchar_t* doc) {
        ASSERT_EQ(1, docs.SelectStock(L"ST", 1));
        ASSERT_EQ(1, docs.SelectDocument(doc));
        ASSERT_EQ(1, stocks.SelectStock(L"ST", 1));
    }
    StockPostingParams Out(const wchar_t* doc, StockPostingParams params) {
        Select(doc);
        docs.PostStockOut(stocks, params);
        return params;
    }
    StockPostingParams In(const wchar_t* doc, StockPostingParams params, int createMissing) {
        Select(doc);
        docs.PostStockIn(nullptr, stocks, params, createMissing);
        return params;
    }

    MessageBoxRecorder boxes;
    SalesData data;
    Options options;
    CModStock& docs = StockDocumentsModule();
    CModStock& stocks = StockModule();
};

StockPostingParams ForOut(const wchar_t* options = nullptr) {
    StockPostingParams p;
    p.InitForStockOut(options);
    p.Quiet = 1;
    return p;
}
StockPostingParams ForIn(const wchar_t* options = nullptr) {
    StockPostingParams p;
    p.InitForStockIn(options);
    p.Quiet = 1;
    return p;
}

}  // namespace

TEST(StockPostingParams, InitialisationAndDifferences) {
    StockPostingParams p;
    p.InitForStockIn(nullptr);
    EXPECT_EQ(1, p.AllowNegative);
    EXPECT_EQ(1, p.DropEmptyStockRows);
    EXPECT_EQ(0, p.ShortageFails + p.AcceptAnyItemTotal + p.AlwaysAskItems + p.ZeroLinesOrInventory);
    p.InitForStockOut(L"A");
    EXPECT_EQ(1, p.ShortageFails);
    EXPECT_EQ(0, p.AllowNegative + p.DropEmptyStockRows);
    EXPECT_EQ(1, p.AlwaysAskItems);
    EXPECT_EQ(1, p.AcceptAnyItemTotal);
    p.InitForStockOut(L"AC");
    EXPECT_EQ(0, p.AcceptAnyItemTotal);
    // Running totals to 3 decimals: 0.1 + 0.2 is 0.3.
    p.RequestedTotal = 0.3;
    p.PostedTotal = StockPostingParams::AddQuantity(StockPostingParams::AddQuantity(0, 0.1), 0.2);
    EXPECT_EQ(0, p.HasDifference());
    p.PostedTotal = 0.301;
    EXPECT_EQ(1, p.HasDifference());
    EXPECT_EQ(1, p.HasDifferenceAbove());
    p.PostedTotal = 0.3004;
    EXPECT_EQ(0, p.HasDifferenceAbove());
    p.PostedTotal = 0.3;
    p.Failed = 1;
    EXPECT_EQ(1, p.HasDifferenceAbove());
    EXPECT_EQ(5, CModStock::TypeIndex(L"C"));
    EXPECT_EQ(0, CModStock::StateIndex(L"A"));
    EXPECT_EQ(0, CModStock::TypeIndex(nullptr));
}

TEST_F(PostingTest, StockOutOfPlainLines) {
    const struct {
        const char* what;
        const wchar_t *product, *pcs;
        int shortageFails, dropEmpty, zeroLines;
        int failed;
        const wchar_t* lineProduct;  // the line's product afterwards (null: the line is gone)
        double line, stock;           // the line's StockPcs; the stock of the line's product afterwards
        double requested, posted;
    } cases[] = {
        {"a shortage fails and writes nothing of the line", L"P", L"5", 1, 0, 0, 1, L"P", 5, 3, 0, 0},
        {"without ShortageFails what is there is posted", L"P", L"5", 0, 0, 0, 0, L"P", 3, 0, 3, 3},
        {"and the emptied row goes with DropEmptyStockRows", L"P", L"5", 0, 1, 0, 0, L"P", 3, kGone, 3, 3},
        {"a pack is posted against its unit product", L"B", L"1", 1, 0, 0, 0, L"A", 12, 12, 12, 12},
        {"a zero line stays without ZeroLinesOrInventory", L"Z", L"0", 1, 0, 0, 0, L"Z", 0, 1, 0, 0},
        {"and goes with it", L"Z", L"0", 1, 0, 1, 0, nullptr, kGone, 1, 0, 0},
        {"a unit loop is not found on the stock", L"CY1", L"1", 1, 0, 0, 0, L"CY1", 1, kGone, 1, 0},
        {"a service is never posted", L"SV", L"4", 1, 0, 0, 0, L"SV", 4, kGone, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring doc = L"SO" + std::to_wstring(++n);
        Document(data, L"O", doc.c_str(), {{c.product, c.pcs}});
        StockPostingParams p = ForOut();
        p.ShortageFails = c.shortageFails;
        p.DropEmptyStockRows = c.dropEmpty;
        p.ZeroLinesOrInventory = c.zeroLines;
        p = Out(doc.c_str(), p);
        EXPECT_EQ(c.failed, p.Failed);
        EXPECT_DOUBLE_EQ(c.requested, p.RequestedTotal);
        EXPECT_DOUBLE_EQ(c.posted, p.PostedTotal);
        const wchar_t* product = c.lineProduct ? c.lineProduct : c.product;
        EXPECT_DOUBLE_EQ(c.line, LineOf(doc.c_str(), product));
        EXPECT_DOUBLE_EQ(c.stock, Stock(product));
        if (c.lineProduct && std::wstring(c.lineProduct) != c.product) {
            EXPECT_DOUBLE_EQ(kGone, LineOf(doc.c_str(), c.product));
        }
        // Every case starts from the fixture's stock again.
        for (const auto& t : g_tableCatalogue) (void)t.table->DiscardChanges();
    }
}

TEST_F(PostingTest, StockInAndInventoryOfPlainLines) {
    // A product the stock lacks is refused without createMissing...
    Document(data, L"I", L"SI1", {{L"P", L"2"}, {L"NEW", L"4"}});
    StockPostingParams p = In(L"SI1", ForIn(), 0);
    EXPECT_EQ(1, p.Failed);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Produkt NEW není přiřazen k vybranému skladu!", boxes.Shown()[0].text);
    EXPECT_EQ(kGone, Stock(L"NEW"));
    boxes.Clear();
    for (const auto& t : g_tableCatalogue) (void)t.table->DiscardChanges();
    // ...and added with the line's quantity with it.
    p = In(L"SI1", ForIn(), 1);
    EXPECT_EQ(0, p.HasDifference());
    EXPECT_DOUBLE_EQ(6, p.PostedTotal);
    EXPECT_DOUBLE_EQ(4, Stock(L"NEW"));
    EXPECT_DOUBLE_EQ(5, Stock(L"P"));
    EXPECT_DOUBLE_EQ(3, LineOf(L"SI1", L"P", CDbfStockIODetail::kOldStockPcs));
    EXPECT_DOUBLE_EQ(0, LineOf(L"SI1", L"NEW", CDbfStockIODetail::kOldStockPcs));

    // An inventory counting 7 where the stock holds 10.
    Document(data, L"V", L"SV1", {{L"INV", L"7"}});
    StockPostingParams inventory = ForIn();
    inventory.ZeroLinesOrInventory = 1;
    inventory = In(L"SV1", inventory, 0);
    EXPECT_EQ(0, inventory.HasDifference());
    EXPECT_DOUBLE_EQ(7, Stock(L"INV"));
    EXPECT_DOUBLE_EQ(-3, LineOf(L"SV1", L"INV"));
    EXPECT_DOUBLE_EQ(7, LineOf(L"SV1", L"INV", CDbfStockIODetail::kReqPcs));
    EXPECT_DOUBLE_EQ(10, LineOf(L"SV1", L"INV", CDbfStockIODetail::kOldStockPcs));
}

TEST_F(PostingTest, TrackedLines) {
    ScriptedEntry entry;
    // Stock-out of a batch line of 5 with items for 3: with "A" the entry is asked and its total
    // taken, so line and stock move by 3 and the totals agree.
    Document(data, L"O", L"SO1", {{L"BT", L"5"}}, {{L"BT", L"L1", L"3"}});
    StockPostingParams p = Out(L"SO1", ForOut(L"A"));
    EXPECT_EQ(1, entry.asked);
    EXPECT_EQ(0, p.HasDifferenceAbove());
    EXPECT_DOUBLE_EQ(3, p.PostedTotal);
    EXPECT_DOUBLE_EQ(3, LineOf(L"SO1", L"BT"));
    EXPECT_DOUBLE_EQ(2, Stock(L"BT"));
    EXPECT_DOUBLE_EQ(2, StockItem(L"BT", L"L1"));
    EXPECT_DOUBLE_EQ(5, DocItemOf(L"SO1", L"L1", Item::kOldStPcs));
    for (const auto& t : g_tableCatalogue) (void)t.table->DiscardChanges();
    // With "AC" the items must cover the line: it fails.
    p = Out(L"SO1", ForOut(L"AC"));
    EXPECT_EQ(1, p.Failed);
    EXPECT_DOUBLE_EQ(5, Stock(L"BT"));
    // A cancelled entry fails too; quietly, without "A", a short entry fails without asking.
    for (const auto& t : g_tableCatalogue) (void)t.table->DiscardChanges();
    entry.ok = false;
    EXPECT_EQ(1, Out(L"SO1", ForOut(L"A")).Failed);
    entry.asked = 0;
    StockPostingParams strict = ForOut();
    EXPECT_EQ(1, Out(L"SO1", strict).Failed);
    EXPECT_EQ(0, entry.asked);
    for (const auto& t : g_tableCatalogue) (void)t.table->DiscardChanges();

    // Stock-in with createMissing of a batch product not on the stock: line 5, items 4, any total
    // accepted: the new stock row, the line and the totals all say 4.
    Document(data, L"I", L"SI1", {{L"BN", L"5"}}, {{L"BN", L"N1", L"4"}});
    StockPostingParams anyTotal = ForIn();
    anyTotal.AcceptAnyItemTotal = 1;
    p = In(L"SI1", anyTotal, 1);
    EXPECT_EQ(0, p.HasDifference());
    EXPECT_DOUBLE_EQ(4, p.PostedTotal);
    EXPECT_DOUBLE_EQ(4, p.RequestedTotal);
    EXPECT_DOUBLE_EQ(4, Stock(L"BN"));
    EXPECT_DOUBLE_EQ(4, LineOf(L"SI1", L"BN"));
    EXPECT_DOUBLE_EQ(4, StockItem(L"BN", L"N1"));

    // A batch line of 0.3 entered as 0.1 + 0.2 that must match exactly posts.
    Document(data, L"I", L"SI2", {{L"BT", L"0.3"}}, {{L"BT", L"L1", L"0.1"}, {L"BT", L"L2", L"0.2"}});
    p = In(L"SI2", ForIn(L"C"), 0);
    EXPECT_EQ(0, p.HasDifference());
    EXPECT_DOUBLE_EQ(5.3, Stock(L"BT"));
    EXPECT_DOUBLE_EQ(5.1, StockItem(L"BT", L"L1"));
    EXPECT_DOUBLE_EQ(0.2, StockItem(L"BT", L"L2"));

    // An inventory of BI counting only K2 (6): the uncounted K1 (4) leaves the stock and is
    // recorded as -4 under the inventory.
    Document(data, L"V", L"SV1", {{L"BI", L"6"}}, {{L"BI", L"K2", L"6"}});
    StockPostingParams inventory = ForIn();
    inventory.ZeroLinesOrInventory = 1;
    inventory.AcceptAnyItemTotal = 1;
    inventory = In(L"SV1", inventory, 0);
    EXPECT_EQ(0, inventory.HasDifference());
    EXPECT_DOUBLE_EQ(6, Stock(L"BI"));
    EXPECT_DOUBLE_EQ(-4, LineOf(L"SV1", L"BI"));
    EXPECT_DOUBLE_EQ(kGone, StockItem(L"BI", L"K1"));
    EXPECT_DOUBLE_EQ(-4, DocItemOf(L"SV1", L"K1"));
    EXPECT_DOUBLE_EQ(4, DocItemOf(L"SV1", L"K1", Item::kOldStPcs));
    EXPECT_DOUBLE_EQ(0, DocItemOf(L"SV1", L"K2"));
    EXPECT_DOUBLE_EQ(6, StockItem(L"BI", L"K2"));
}

TEST_F(PostingTest, BuildingDocuments) {
    // A header of another type or state is left as it is.
    Document(data, L"O", L"D1", {{L"P", L"1"}});
    EXPECT_EQ(1, docs.EnsureDocumentHeader(L"ST", L"D1", L"", CModStock::kTypeStockOut, CModStock::kStateUnprocessed, nullptr));
    EXPECT_EQ(0, docs.EnsureDocumentHeader(L"ST", L"D1", L"", CModStock::kTypeStockIn, CModStock::kStateUnprocessed, nullptr));
    EXPECT_EQ(0, docs.EnsureDocumentHeader(L"ST", L"D1", L"", CModStock::kTypeStockOut, CModStock::kStateClosed, nullptr));
    EXPECT_FALSE(g_dbfStockIO.IsChanged());
    // A new one is added, and the lines of a source add up per product, services left out.
    ASSERT_EQ(1, docs.EnsureDocumentHeader(L"GS", L"D2", L"ST", CModStock::kTypeMove, CModStock::kStateClosed, L"c"));
    EXPECT_EQ(L"M", std::wstring(docs.HeaderCursor.GetField(CDbfStockIO::kType).GetText().Text()));
    CRecordsetMaster source(&g_dbfStockIODetail);
    source.SetCriteria(8, std::make_unique<CCriteriaString>(L"D1", CCriteria::kEqual), 0, false);
    ASSERT_EQ(1, source.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    EXPECT_EQ(0, docs.AddDocumentLinesFrom(L"D2", source, 9, 10, 11));
    EXPECT_EQ(1, docs.AddDocumentLinesFrom(L"D2", source, 9, 10, 11));
    EXPECT_DOUBLE_EQ(2, Value(g_dbfStockIODetail, {{7, L"GS"}, {8, L"D2"}, {9, L"P"}}, CDbfStockIODetail::kReqPcs));
    // Take-over and zeroing of the document's lines.
    ASSERT_EQ(1, docs.SelectDocument(L"D2"));
    EXPECT_EQ(1, docs.TakeAllItems());
    EXPECT_DOUBLE_EQ(2, Value(g_dbfStockIODetail, {{7, L"GS"}, {8, L"D2"}, {9, L"P"}}, CDbfStockIODetail::kStockPcs));
    EXPECT_EQ(1, docs.ZeroAllItems());
    EXPECT_DOUBLE_EQ(0, Value(g_dbfStockIODetail, {{7, L"GS"}, {8, L"D2"}, {9, L"P"}}, CDbfStockIODetail::kStockPcs));
    // A document filled from the stock asks for what the stock holds.
    ASSERT_EQ(1, docs.EnsureDocumentHeader(L"ST", L"V9", L"", CModStock::kTypeInventory, CModStock::kStateUnprocessed, nullptr));
    EXPECT_EQ(1, docs.FillDocumentFromStock(1));
    EXPECT_DOUBLE_EQ(10, LineOf(L"V9", L"INV", CDbfStockIODetail::kReqPcs));
    EXPECT_DOUBLE_EQ(0, LineOf(L"V9", L"INV"));
    EXPECT_DOUBLE_EQ(6, DocItemOf(L"V9", L"K2"));
}

namespace {

std::vector<char> Bytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CDatabaseFile* const kStockTables[] = {&g_dbfStock, &g_dbfStockDetail, &g_dbfStockItem,
                                       &g_dbfStockIO, &g_dbfStockIODetail, &g_dbfStockIOItem};
const wchar_t* const kStockFiles[] = {L"stock.dbf", L"stock_det.dbf", L"stock_item.dbf",
                                      L"stockio.dbf", L"stockio_det.dbf", L"stockio_item.dbf"};

}  // namespace

// A posting that fails half-way leaves pending changes only: discarding them leaves every file as
// it was. A posting that succeeds is committed as one set: every file new, or (a write, flush or
// rename failing) every file old with the changes still pending.
TEST_F(PostingTest, PendingChangesAreDiscardedOrCommittedWhole) {
    Document(data, L"O", L"SO1", {{L"INV", L"2"}, {L"P", L"5"}, {L"A", L"1"}});
    std::vector<std::vector<char>> before;
    for (const wchar_t* f : kStockFiles) before.push_back(Bytes(data.File(f)));
    StockPostingParams p = Out(L"SO1", ForOut());
    ASSERT_EQ(1, p.Failed);
    EXPECT_DOUBLE_EQ(8, Stock(L"INV"));  // the first line was posted before the shortage
    for (CDatabaseFile* t : kStockTables) {
        CRecordsetMaster rs(t);
        ASSERT_EQ(S_OK, rs.DiscardTableChanges());
    }
    for (size_t i = 0; i < std::size(kStockFiles); ++i) EXPECT_EQ(before[i], Bytes(data.File(kStockFiles[i])));
    EXPECT_DOUBLE_EQ(10, Stock(L"INV"));

    // The same document without a shortage, committed with a fault at each step in turn.
    int steps = 0;
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE("failing step " + std::to_string(failAt));
        StockPostingParams q = ForOut();
        q.ShortageFails = 0;
        q = Out(L"SO1", q);
        ASSERT_EQ(0, q.HasDifferenceAbove());
        HRESULT hr;
        {
            testtables::FailingWrites failing(failAt);
            hr = CommitTables(kStockTables, std::size(kStockTables));
            steps = testtables::FailingWrites::Count();
        }
        if (SUCCEEDED(hr)) break;
        for (size_t i = 0; i < std::size(kStockFiles); ++i) EXPECT_EQ(before[i], Bytes(data.File(kStockFiles[i])));
        EXPECT_DOUBLE_EQ(8, Stock(L"INV"));  // still pending
        for (CDatabaseFile* t : kStockTables) ASSERT_EQ(S_OK, t->DiscardChanges());
        ASSERT_LT(failAt, 200);
    }
    EXPECT_GE(steps, 6);  // the journal written and flushed, then each changed table written and flushed
    // Reopened, every table of the set shows the posting.
    ASSERT_TRUE(CloseAllTables());
    ASSERT_TRUE(OpenAllTables((data.Dir().Path() + L"\\").c_str()));
    EXPECT_DOUBLE_EQ(8, Stock(L"INV"));
    EXPECT_DOUBLE_EQ(0, Stock(L"P"));
    EXPECT_DOUBLE_EQ(23, Stock(L"A"));
    EXPECT_DOUBLE_EQ(3, LineOf(L"SO1", L"P"));
    EXPECT_DOUBLE_EQ(24, LineOf(L"SO1", L"A", CDbfStockIODetail::kOldStockPcs));
}

namespace {

// Order lines as the order close hands them over: the product in column 9, the ordered quantity
// in column 15.
const FIELD_DESCRIPTOR kOrderLineFields[16] = {
    {"C0", 'C', {}, 4, 0, {}},  {"C1", 'C', {}, 4, 0, {}},  {"C2", 'C', {}, 4, 0, {}},
    {"C3", 'C', {}, 4, 0, {}},  {"C4", 'C', {}, 4, 0, {}},  {"C5", 'C', {}, 4, 0, {}},
    {"C6", 'C', {}, 4, 0, {}},  {"C7", 'C', {}, 4, 0, {}},  {"C8", 'C', {}, 4, 0, {}},
    {"IDProduct", 'C', {}, 30, 0, {}}, {"C10", 'N', {}, 10, 3, {}}, {"C11", 'N', {}, 10, 3, {}},
    {"C12", 'N', {}, 10, 3, {}}, {"C13", 'N', {}, 10, 3, {}}, {"C14", 'N', {}, 10, 3, {}},
    {"OrderPcs", 'N', {}, 10, 3, {}},
};
const uint16_t kOrderLineTypes[16] = {FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
                                      FT_TEXT, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL};

struct OrderLines {
    explicit OrderLines(const std::wstring& path) : definition{16, OPEN_ALWAYS, -1, L"ORLT", kOrderLineTypes, 0,
                                                               FT_ALIGN_RIGHT, nullptr, {}, 1} {
        definition.layout.descriptors = kOrderLineFields;
        table = std::make_unique<CDatabaseFileDBF>(&definition);
        EXPECT_EQ(S_OK, table->Open(path.c_str(), -1));
        cursor.Attach(table.get());
    }
    ~OrderLines() { cursor.Attach(nullptr); }
    CRecordsetMaster& Order(std::vector<std::pair<const wchar_t*, double>> lines) {
        (void)table->DiscardChanges();
        cursor.Attach(table.get());
        for (const auto& [product, pcs] : lines) {
            EXPECT_TRUE(cursor.AddNew());
            cursor.GetField(9).SetText(product);
            cursor.GetField(15).SetDouble(pcs);
            EXPECT_TRUE(cursor.Update());
        }
        (void)cursor.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        return cursor;
    }
    TABLE_DEFINITION definition;
    std::unique_ptr<CDatabaseFileDBF> table;
    CRecordsetMaster cursor;
};

CString HeaderText(const wchar_t* stock, const wchar_t* doc, int column) {
    CRecordsetMaster rs(&g_dbfStockIO);
    rs.SetCriteria(7, std::make_unique<CCriteriaString>(stock, CCriteria::kEqual), 0, false);
    rs.SetCriteria(8, std::make_unique<CCriteriaString>(doc, CCriteria::kEqual), 0, false);
    return rs.MoveFirst(true) ? rs.GetField(column).GetText() : CString(L"(none)");
}

}  // namespace

TEST_F(PostingTest, StockProposals) {
    OrderLines order(data.File(L"order_lines.dbf"));
    // Stored empty, the template is the default one.
    ASSERT_TRUE(CSettingValue(L"modules\\mod_stock", L"TemplateStockIn").SetString(L""));
    {
        CModStock::CStockProposal proposal(CModStock::CStockProposal::kStockIn, &docs, nullptr, nullptr);
        EXPECT_EQ(L"ST", std::wstring(proposal.SourceStock.Text()));
        EXPECT_EQ(L"O_SI0001", std::wstring(proposal.DocumentId.Text()));
        EXPECT_EQ(0, proposal.CreateDocumentFromOrder(order.Order({{L"P", 2}, {L"SV", 1}, {L"A", 1}}), 11));
    }
    {
        CModStock::CStockProposal proposal(CModStock::CStockProposal::kStockIn, &docs, nullptr, nullptr);
        EXPECT_EQ(1, proposal.CreateDocumentFromOrder(order.Order({{L"P", 3}}), 11));
    }
    EXPECT_EQ(L"D", std::wstring(HeaderText(L"ST", L"O_SI0001", CDbfStockIO::kState).Text()));
    EXPECT_EQ(L"O", std::wstring(HeaderText(L"ST", L"O_SI0001", CDbfStockIO::kFlags).Text()));
    EXPECT_EQ(L"I", std::wstring(HeaderText(L"ST", L"O_SI0001", CDbfStockIO::kType).Text()));
    EXPECT_DOUBLE_EQ(5, LineOf(L"O_SI0001", L"P", CDbfStockIODetail::kReqPcs));
    EXPECT_DOUBLE_EQ(1, LineOf(L"O_SI0001", L"A", CDbfStockIODetail::kReqPcs));
    EXPECT_DOUBLE_EQ(kGone, LineOf(L"O_SI0001", L"SV", CDbfStockIODetail::kReqPcs));

    // Once the proposal is processed, the next order starts a new one.
    {
        CRecordsetMaster rs(&g_dbfStockIO);
        rs.SetCriteria(8, std::make_unique<CCriteriaString>(L"O_SI0001", CCriteria::kEqual), 0, false);
        ASSERT_TRUE(rs.MoveFirst(true));
        rs.GetField(CDbfStockIO::kState).SetText(L"C");
        ASSERT_TRUE(rs.Update());
    }
    {
        CModStock::CStockProposal proposal(CModStock::CStockProposal::kStockIn, &docs, nullptr, nullptr);
        EXPECT_EQ(0, proposal.CreateDocumentFromOrder(order.Order({{L"P", 1}}), 11));
        EXPECT_EQ(L"O_SI0002", std::wstring(proposal.DocumentId.Text()));
    }

    // A move proposal without stocks: from the central stock to the mobile one, quantities to move.
    {
        CModStock::CStockProposal move(CModStock::CStockProposal::kMove, &docs, nullptr, nullptr);
        EXPECT_EQ(L"GS", std::wstring(move.SourceStock.Text()));
        EXPECT_EQ(L"ST", std::wstring(move.TargetStock.Text()));
        EXPECT_EQ(0, move.CreateDocumentFromOrder(order.Order({{L"P", 4}}), 10));
        EXPECT_EQ(L"O_SM0001", std::wstring(move.DocumentId.Text()));
    }
    EXPECT_EQ(L"ST", std::wstring(HeaderText(L"GS", L"O_SM0001", CDbfStockIO::kLabel).Text()));
    EXPECT_EQ(L"P", std::wstring(HeaderText(L"GS", L"O_SM0001", CDbfStockIO::kState).Text()));
    EXPECT_DOUBLE_EQ(4, Value(g_dbfStockIODetail, {{7, L"GS"}, {8, L"O_SM0001"}, {9, L"P"}}, CDbfStockIODetail::kStockPcs));
}
