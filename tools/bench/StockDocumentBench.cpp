// New stock documents filled from a stock of 100,000 rows and an inventory
// closed with its commit, beside SQLite doing the same on the same rows in
// the same run: a new stock-out and a new inventory get a line for every
// stock row above 0 (as the header's OK does), the inventory's counted
// quantities are posted (every tenth line one short) and the set of stock
// tables committed; SQLite inserts the lines with INSERT ... SELECT and makes
// the same updates in one transaction (tools/bench/stock_document_sqlite.c).
// The line counts and the stock sums must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/DatabaseFile.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "stock/StockDocumentActions.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tools/bench/BenchKit.h"

namespace {

constexpr int kRows = 100000;
constexpr const wchar_t* kStock = L"ST01";

using namespace bench;
using Line = CDbfStockIODetail;

int LinesOf(const wchar_t* doc) {
    CRecordsetMaster lines(&g_dbfStockIODetail);
    lines.SetCriteria(Line::kIdDoc, std::make_unique<CCriteriaString>(doc, CCriteria::kEqual), 0, true);
    return lines.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
}

TEST(StockDocumentBench, FilledDocumentsAndAnInventoryClose) {
    MessageBoxRecorder boxes;
    SalesData data;
    std::string sql =
        "BEGIN;\n"
        "CREATE TABLE stde(stock TEXT, product TEXT, pcs REAL);\n"
        "CREATE TABLE stio(stock TEXT, doc TEXT, type TEXT, state TEXT);\n"
        "CREATE TABLE side(stock TEXT, doc TEXT, product TEXT, pcs REAL, req REAL, old REAL);\n";
    {
        CRecordsetMaster stocks(&g_dbfStock), rows(&g_dbfStockDetail), products(&g_dbfProduct);
        ASSERT_TRUE(stocks.AddNew());
        stocks.GetField(CDbfStock::kIdStock).SetText(kStock);
        stocks.GetField(CDbfStock::kType).SetText(L"L");
        ASSERT_TRUE(stocks.Update());
        for (int i = 0; i < kRows; ++i) {
            const std::wstring id = Id(L"P%06d", i);
            ASSERT_TRUE(products.AddNew());
            products.GetField(CDbfProduct::kIdProduct).SetText(id.c_str());
            ASSERT_TRUE(products.Update());
            // Every seventh row is empty: the documents leave it out.
            const int pcs = (i * 13) % 41 * (i % 7 != 0);
            ASSERT_TRUE(rows.AddNew());
            rows.GetField(CDbfStockDetail::kIdStock).SetText(kStock);
            rows.GetField(CDbfStockDetail::kIdProduct).SetText(id.c_str());
            rows.GetField(CDbfStockDetail::kStockPcs).SetDouble(pcs);
            ASSERT_TRUE(rows.Update());
            sql += "INSERT INTO stde VALUES('ST01'," + Quoted(id) + "," + std::to_string(pcs) + ");\n";
        }
    }
    for (CDatabaseFile* table : {static_cast<CDatabaseFile*>(&g_dbfStock), static_cast<CDatabaseFile*>(&g_dbfStockDetail),
                                 static_cast<CDatabaseFile*>(&g_dbfProduct)})
        data.Touch(*table);
    data.Commit();
    sql += "CREATE INDEX stde_key ON stde(stock, product);\nCREATE INDEX side_key ON side(stock, doc, product);\nCOMMIT;\n";

    CModStock& docs = StockDocumentsModule();
    CModStock& stocks = StockModule();
    CDatabaseFile* const set[] = {&g_dbfStock, &g_dbfStockDetail, &g_dbfStockItem,
                                  &g_dbfStockIO, &g_dbfStockIODetail, &g_dbfStockIOItem};
    // A new document filled from the stock and committed, as the header's OK does.
    auto newFilled = [&](int kind) {
        const CString id = stockdoc::NewDocument(docs, kind, stockdoc::kUnprocessed, kStock);
        CModStock::CModStockOnStock filling(docs, kStock);
        EXPECT_EQ(1, filling.SelectDocument(id.Text()));
        EXPECT_EQ(1, filling.FillDocumentFromStock(0));
        EXPECT_EQ(S_OK, CommitTables(set, std::size(set)));
        return id;
    };
    const double outStart = Now();
    const CString out = newFilled(stockdoc::kOut);
    const double outFill = Now() - outStart;
    const double inventoryStart = Now();
    const CString inventory = newFilled(stockdoc::kInventory);
    const double inventoryFill = Now() - inventoryStart;

    // Counted: every line its requirement, every tenth line (in file order) one short.
    {
        CRecordsetMaster lines(&g_dbfStockIODetail);
        lines.SetCriteria(Line::kIdDoc, std::make_unique<CCriteriaString>(inventory.Text(), CCriteria::kEqual), 0, true);
        for (bool on = lines.MoveFirst(true); on; on = lines.MoveNext(true)) {
            const double required = lines.GetField(Line::kReqPcs).GetDouble();
            lines.GetField(Line::kStockPcs).SetDouble((lines.RecordIndex() + 1) % 10 == 0 ? required - 1 : required);
            ASSERT_TRUE(lines.Update());
        }
        ASSERT_EQ(S_OK, CommitTables(set, std::size(set)));
    }
    const double closeStart = Now();
    ASSERT_EQ(1, docs.SelectStock(kStock, 1));
    ASSERT_EQ(1, docs.SelectDocument(inventory.Text()));
    ASSERT_EQ(stockdoc::CloseResult::kPosted,
              stockdoc::CloseDocument(docs, stocks, stockdoc::kInventory, stockdoc::kUnprocessed, 1, nullptr));
    ASSERT_EQ(S_OK, CommitTables(set, std::size(set)));
    const double close = Now() - closeStart;

    const int outLines = LinesOf(out.Text()), inventoryLines = LinesOf(inventory.Text());
    double stockSum = 0;
    CRecordsetMaster rows(&g_dbfStockDetail);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) stockSum += rows.GetField(CDbfStockDetail::kStockPcs).GetDouble();

    // SQLite, with the same rows.
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::string db = UnixPathOf(data.File(L"stockdoc.sqlite"));
    const std::wstring load = data.File(L"stockdoc.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    const std::string program = UnixPathOf(data.File(L"stock_document_sqlite"));
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/stock_document_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));
    std::string result;
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' ST01", &result));
    double sqlOut = 0, sqlInventory = 0, sqlClose = 0, sqlOutLines = 0, sqlInventoryLines = 0, sqlStockSum = 0;
    ASSERT_EQ(6, std::sscanf(result.c_str(), "outfill %lf inventoryfill %lf close %lf outlines %lf inventorylines %lf stocksum %lf",
                             &sqlOut, &sqlInventory, &sqlClose, &sqlOutLines, &sqlInventoryLines, &sqlStockSum))
        << result;

    std::printf("stock-out filled:  module %8.1f ms   SQLite %8.1f ms   (module/SQLite %.2f; %d lines)\n", outFill * 1000,
                sqlOut * 1000, outFill / sqlOut, outLines);
    std::printf("inventory filled:  module %8.1f ms   SQLite %8.1f ms   (module/SQLite %.2f; %d lines)\n",
                inventoryFill * 1000, sqlInventory * 1000, inventoryFill / sqlInventory, inventoryLines);
    std::printf("inventory closed:  module %8.1f ms   SQLite %8.1f ms   (module/SQLite %.2f)\n", close * 1000,
                sqlClose * 1000, close / sqlClose);
    std::printf("stock sums:        module %.3f   SQLite %.3f\n", stockSum, sqlStockSum);
    EXPECT_EQ(static_cast<int>(sqlOutLines), outLines);
    EXPECT_EQ(static_cast<int>(sqlInventoryLines), inventoryLines);
    EXPECT_NEAR(sqlStockSum, stockSum, 0.001);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
