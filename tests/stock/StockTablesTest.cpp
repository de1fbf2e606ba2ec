// The record triggers of the stock tables: what a deleted document, line or
// stock takes with it and what a new row starts with, read back from the
// files by the independent format reader after the tables are saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// "[text]" of a C field as the reader shows it, without its padding.
std::string Trimmed(const std::string& field) {
    std::string text = field.size() >= 2 ? field.substr(1, field.size() - 2) : field;
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The rows of a file as "column|column|..." of the named columns, sorted (a save may move rows).
std::vector<std::string> Keys(const Rows& rows, std::initializer_list<int> columns) {
    std::vector<std::string> keys;
    for (const auto& row : rows) {
        std::string key;
        for (int c : columns) key += (key.empty() ? "" : "|") + Trimmed(row[static_cast<size_t>(c)]);
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Deletes the first row of the table whose columns hold the texts, then saves every stock table.
void DeleteWhere(CDatabaseFile& table, int column, const wchar_t* text, int column2 = -1, const wchar_t* text2 = nullptr) {
    CRecordsetMaster rs(&table);
    rs.SetCriteria(column, std::make_unique<CCriteriaString>(text), 0, false);
    if (column2 >= 0) rs.SetCriteria(column2, std::make_unique<CCriteriaString>(text2), 0, false);
    ASSERT_TRUE(rs.MoveFirst(true));
    ASSERT_TRUE(rs.Delete());
    for (CDatabaseFile* t : {static_cast<CDatabaseFile*>(&g_dbfStock), static_cast<CDatabaseFile*>(&g_dbfStockDetail),
                             static_cast<CDatabaseFile*>(&g_dbfStockItem), static_cast<CDatabaseFile*>(&g_dbfStockIO),
                             static_cast<CDatabaseFile*>(&g_dbfStockIODetail),
                             static_cast<CDatabaseFile*>(&g_dbfStockIOItem),
                             static_cast<CDatabaseFile*>(&g_dbfStockBlocked)}) {
        CRecordsetMaster save(t);
        ASSERT_EQ(S_OK, save.SaveTable());
    }
}

// Two stocks A and B, each with a document "X1" of two lines (P1, P2) with items, and a second
// document "X2" in A; quantities, items and a blocked row on both stocks.
void Fixture(SalesData& data) {
    data.Product(L"P1", L"S");
    data.Product(L"P2", L"B");
    data.Client(L"K1");
    for (const wchar_t* stock : {L"A", L"B"}) {
        data.Row(g_dbfStock, {{"IDStock", stock}, {"Type", L"S"}});
        for (const wchar_t* product : {L"P1", L"P2"}) {
            data.Row(g_dbfStockDetail, {{"IDStock", stock}, {"IDProduct", product}, {"StockPcs", L"5"}});
            data.Row(g_dbfStockItem, {{"IDStock", stock}, {"IDProduct", product}, {"IDItem", L"I"}, {"StockPcs", L"1"}});
        }
        for (const wchar_t* document : {L"X1", L"X2"}) {
            if (std::wstring(stock) == L"B" && std::wstring(document) == L"X2") continue;
            data.Row(g_dbfStockIO, {{"IDStock", stock}, {"IDDoc", document}, {"Type", L"O"}});
            for (const wchar_t* product : {L"P1", L"P2"}) {
                data.Row(g_dbfStockIODetail, {{"IDStock", stock}, {"IDDoc", document}, {"IDProduct", product}});
                data.Row(g_dbfStockIOItem,
                         {{"IDStock", stock}, {"IDDoc", document}, {"IDProduct", product}, {"IDItem", L"I"}});
            }
        }
    }
    // B is blocked for a client; A is not.
    data.Row(g_dbfStockBlocked, {{"IDStock", L"B"}, {"IDClient", L"K1"}, {"IDProduct", L"P1"}, {"Pcs", L"1"}});
    data.Commit();
}

TEST(StockTablesTest, DeletesTakeOnlyTheirOwnDependants) {
    using Lines = std::vector<std::string>;
    const struct Case {
        const char* what;
        CDatabaseFile* table;
        int column;
        const wchar_t* text;
        int column2;
        const wchar_t* text2;
        Lines documents, lines, items, stocks, quantities, stockItems, blocked;
    } cases[] = {
        {"document X1 of stock A; B's X1 stays", &g_dbfStockIO, 7, L"A", 8, L"X1",
         {"A|X2", "B|X1"},
         {"A|X2|P1", "A|X2|P2", "B|X1|P1", "B|X1|P2"},
         {"A|X2|P1", "A|X2|P2", "B|X1|P1", "B|X1|P2"},
         {"A", "B"}, {"A|P1", "A|P2", "B|P1", "B|P2"}, {"A|P1", "A|P2", "B|P1", "B|P2"}, {"B|K1"}},
        {"line P1 of A's X1: its items only", &g_dbfStockIODetail, 8, L"X1", 7, L"A",
         {"A|X1", "A|X2", "B|X1"},
         {"A|X1|P2", "A|X2|P1", "A|X2|P2", "B|X1|P1", "B|X1|P2"},
         {"A|X1|P2", "A|X2|P1", "A|X2|P2", "B|X1|P1", "B|X1|P2"},
         {"A", "B"}, {"A|P1", "A|P2", "B|P1", "B|P2"}, {"A|P1", "A|P2", "B|P1", "B|P2"}, {"B|K1"}},
        {"stock A: its quantities and items; documents and B's blocked rows stay", &g_dbfStock, 7, L"A", -1, nullptr,
         {"A|X1", "A|X2", "B|X1"},
         {"A|X1|P1", "A|X1|P2", "A|X2|P1", "A|X2|P2", "B|X1|P1", "B|X1|P2"},
         {"A|X1|P1", "A|X1|P2", "A|X2|P1", "A|X2|P2", "B|X1|P1", "B|X1|P2"},
         {"B"}, {"B|P1", "B|P2"}, {"B|P1", "B|P2"}, {"B|K1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxRecorder boxes;
        SalesData data;
        Fixture(data);
        DeleteWhere(*c.table, c.column, c.text, c.column2, c.text2);
        EXPECT_EQ(c.documents, Keys(SalesData::ReadBack(data.File(L"stockio.dbf")), {7, 8}));
        EXPECT_EQ(c.lines, Keys(SalesData::ReadBack(data.File(L"stockio_det.dbf")), {7, 8, 9}));
        EXPECT_EQ(c.items, Keys(SalesData::ReadBack(data.File(L"stockio_item.dbf")), {7, 8, 9}));
        EXPECT_EQ(c.stocks, Keys(SalesData::ReadBack(data.File(L"stock.dbf")), {7}));
        EXPECT_EQ(c.quantities, Keys(SalesData::ReadBack(data.File(L"stock_det.dbf")), {7, 9}));
        EXPECT_EQ(c.stockItems, Keys(SalesData::ReadBack(data.File(L"stock_item.dbf")), {7, 9}));
        EXPECT_EQ(c.blocked, Keys(SalesData::ReadBack(data.File(L"stock_blocked.dbf")), {7, 8}));
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

// A stock that blocked rows name is not deleted: nothing of it goes.
TEST(StockTablesTest, AStockWithBlockedRowsStays) {
    MessageBoxRecorder boxes;
    SalesData data;
    Fixture(data);
    CRecordsetMaster stocks(&g_dbfStock);
    ASSERT_TRUE(stocks.Find(L"B", CDbfStock::kIdStock));
    EXPECT_FALSE(stocks.Delete());
    ASSERT_EQ(S_OK, stocks.SaveTable());
    CRecordsetMaster quantities(&g_dbfStockDetail);
    ASSERT_EQ(S_OK, quantities.SaveTable());
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Keys(SalesData::ReadBack(data.File(L"stock.dbf")), {7}));
    EXPECT_EQ((std::vector<std::string>{"A|P1", "A|P2", "B|P1", "B|P2"}),
              Keys(SalesData::ReadBack(data.File(L"stock_det.dbf")), {7, 9}));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(StockTablesTest, NewRowsStartAtZeroAndKeepWhatTheCallerWrites) {
    MessageBoxRecorder boxes;
    SalesData data;
    data.Product(L"P1");
    data.Client(L"K1");
    data.Row(g_dbfStock, {{"IDStock", L"A"}});
    data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"P1"}});
    data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"P2"}, {"StockPcs", L"7.5"}, {"Blocked", L"1"}});
    data.Row(g_dbfStockIODetail, {{"IDStock", L"A"}, {"IDDoc", L"X1"}, {"IDProduct", L"P1"}});
    data.Row(g_dbfStockBlocked, {{"IDStock", L"A"}, {"IDClient", L"K1"}, {"IDProduct", L"P1"}});
    data.Commit();

    const Rows quantities = SalesData::ReadBack(data.File(L"stock_det.dbf"));
    ASSERT_EQ(2u, quantities.size());
    // StockPcs, ReqPcs, OldStockPcs (left empty), Blocked, ClientBlocked.
    EXPECT_EQ((std::vector<std::string>{"[     0.000]", "[     0.000]", "[          ]", "[     0.000]", "[     0.000]"}),
              std::vector<std::string>(quantities[0].begin() + 10, quantities[0].begin() + 15));
    EXPECT_EQ("[       7.5]", quantities[1][10]);  // the caller's text as it wrote it
    EXPECT_EQ("[         1]", quantities[1][13]);
    EXPECT_EQ("[     0.000]", quantities[1][14]);
    const Rows lines = SalesData::ReadBack(data.File(L"stockio_det.dbf"));
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("[     0.000]", lines[0][10]);
    EXPECT_EQ("[     0.000]", lines[0][11]);
    const Rows blocked = SalesData::ReadBack(data.File(L"stock_blocked.dbf"));
    ASSERT_EQ(1u, blocked.size());
    EXPECT_EQ("[     0.000]", blocked[0][10]);
    // Every row is stamped as the representative's new row.
    for (const Rows& rows : {quantities, lines, blocked}) {
        EXPECT_EQ("[N]", rows[0][1]);
        EXPECT_EQ("[    R1]", rows[0][3]);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
