// A program posting stock-out documents and committing the six stock tables
// as one set is ended at random moments (fixed seed); after every kill the
// tables open, and the stock, the documents and their items agree: every
// document there is closed with all its lines and items, and the stock is
// lower by exactly one piece per document, never fewer documents than
// before the kill.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

#include "database/RecordsetMaster.h"
#include "tables/StockTables.h"
#include "tables/TableCatalogue.h"
#include "tests/stock/PostingLoopSet.h"
#include "tests/support/KilledHelper.h"

using namespace postingloop;

namespace {

using Item = StockItemColumns;

std::wstring Text(CRecordsetMaster& rs, int column) { return rs.GetField(column).GetText().Text(); }

// Opens the folder's tables (which puts back a set cut off half-way) and checks that they agree;
// the fault, or empty with the number of posted documents.
std::string CheckStock(const std::wstring& folder, int* posted) {
    if (!OpenAllTables((folder + L"\\").c_str())) return "the tables do not open";
    std::string fault;
    const auto fail = [&](const std::string& what) {
        if (fault.empty()) fault = what;
    };
    std::map<std::wstring, int> lines, items;
    int documents = 0;
    {
        CRecordsetMaster headers(&g_dbfStockIO);
        for (bool on = headers.MoveFirst(true); on; on = headers.MoveNext()) {
            ++documents;
            lines[Text(headers, CDbfStockIO::kIdDoc)] += 0;
            items[Text(headers, CDbfStockIO::kIdDoc)] += 0;
            if (Text(headers, CDbfStockIO::kState) != L"C") fail("a document is not closed");
        }
        CRecordsetMaster detail(&g_dbfStockIODetail);
        for (bool on = detail.MoveFirst(true); on; on = detail.MoveNext()) {
            auto at = lines.find(Text(detail, CDbfStockIODetail::kIdDoc));
            if (at == lines.end()) fail("a line without its document");
            else ++at->second;
            if (detail.GetField(CDbfStockIODetail::kStockPcs).GetDouble() != 1) fail("a line not of one piece");
        }
        CRecordsetMaster docItems(&g_dbfStockIOItem);
        for (bool on = docItems.MoveFirst(true); on; on = docItems.MoveNext()) {
            auto at = items.find(Text(docItems, Item::kIdDoc));
            if (at == items.end()) fail("an item without its document");
            else ++at->second;
        }
    }
    for (const auto& [doc, count] : lines)
        if (count != kLinesPerDocument || items[doc] != 1) fail("a document without all its lines and items");
    const double expected = kStart - documents;
    int stockRows = 0;
    {
        CRecordsetMaster stock(&g_dbfStockDetail);
        for (bool on = stock.MoveFirst(true); on; on = stock.MoveNext()) {
            ++stockRows;
            if (stock.GetField(CDbfStockDetail::kStockPcs).GetDouble() != expected)
                fail("the stock of " + std::to_string(documents) + " documents reads " +
                     std::to_string(stock.GetField(CDbfStockDetail::kStockPcs).GetDouble()));
        }
        CRecordsetMaster batch(&g_dbfStockItem);
        if (!batch.MoveFirst(true) || batch.GetField(Item::kStockPcs).GetDouble() != expected)
            fail("the batch does not follow the documents");
    }
    if (stockRows != static_cast<int>(std::size(kPlain)) + 1) fail("stock rows missing");
    if (!CloseAllTables()) fail("the tables do not close");
    *posted = documents;
    return fault;
}

}  // namespace

TEST(PostingKill, ShortLoop) {
    EXPECT_EQ(0, RunKillLoop(L"stock_posting_loop.exe", 6, 0x5707C, CheckStock, "documents posted and committed"));
}

// The long run: the soak label runs it with 1,000 kills.
TEST(PostingKill, Soak) {
    const int kills = SoakKills();
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int inconsistent = RunKillLoop(L"stock_posting_loop.exe", kills, 0x57AC, CheckStock, "documents posted and committed");
    std::printf("kills: %d, inconsistent stocks: %d\n", kills, inconsistent);
    EXPECT_EQ(0, inconsistent);
}
