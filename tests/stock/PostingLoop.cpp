// Helper program of the posting kill test: in the given folder, adds a
// stock-out document, posts it, closes it and commits the six stock tables
// as one set, one document after another, until it is ended.
#include <windows.h>

#include <string>

#include "database/DatabaseFile.h"
#include "database/RecordsetMaster.h"
#include "platform/ScopedWin.h"
#include "stock/ModStock.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"
#include "tables/TableCatalogue.h"
#include "tests/stock/PostingLoopSet.h"
#include "tests/support/KilledHelperRun.h"

using namespace postingloop;
using Item = StockItemColumns;

namespace {

// The tables a posted document touches. They are committed in one call so that a kill cannot leave
// the stock and the documents apart; products are not among them because the loop does not change
// them.
CDatabaseFile* const kSet[] = {&g_dbfStock,   &g_dbfStockDetail,   &g_dbfStockItem,
                               &g_dbfStockIO, &g_dbfStockIODetail, &g_dbfStockIOItem};

// Adds one row from pairs of column index and text. The row stays pending until a commit.
bool Row(CDatabaseFile& table, std::initializer_list<std::pair<int, const wchar_t*>> values) {
    CRecordsetMaster rs(&table);
    if (!rs.AddNew()) return false;
    for (const auto& [column, text] : values) rs.GetField(column).SetText(text);
    return rs.Update();
}

// Writes the starting stock. Each step runs only if those before it succeeded, so a failure also
// prevents the commit.
bool WriteStock() {
    bool ok = Row(g_dbfStock, {{CDbfStock::kIdStock, kStock}, {CDbfStock::kType, L"L"}}) &&
              Row(g_dbfProduct, {{CDbfProduct::kIdProduct, kTracked}, {CDbfProduct::kFlags, L"B"}}) &&
              Row(g_dbfStockItem, {{Item::kIdStock, kStock}, {Item::kIdProduct, kTracked}, {Item::kIdItem, kBatch},
                                   {Item::kStockPcs, L"1000000"}});
    for (const wchar_t* p : kPlain) ok = ok && Row(g_dbfProduct, {{CDbfProduct::kIdProduct, p}});
    for (const wchar_t* p : kPlain)
        ok = ok && Row(g_dbfStockDetail, {{CDbfStockDetail::kIdStock, kStock}, {CDbfStockDetail::kIdProduct, p},
                                          {CDbfStockDetail::kStockPcs, L"1000000"}});
    // The tracked product needs a detail row besides its batch row. Both start at the same million
    // and must fall together, one piece per document.
    ok = ok && Row(g_dbfStockDetail, {{CDbfStockDetail::kIdStock, kStock}, {CDbfStockDetail::kIdProduct, kTracked},
                                      {CDbfStockDetail::kStockPcs, L"1000000"}});
    // Products are committed along with the stock, so a kill here leaves either the whole start or
    // nothing, and an empty detail table is enough to tell wmain to write it again.
    CDatabaseFile* const withProducts[] = {&g_dbfProduct, &g_dbfStock, &g_dbfStockDetail, &g_dbfStockItem};
    return ok && SUCCEEDED(CommitTables(withProducts, std::size(withProducts)));
}

// Writes a document still open, in state P: six lines of one piece, and one batch item that covers
// the tracked line exactly, since a quiet posting fails when the items fall short.
bool WriteDocument(const wchar_t* id) {
    bool ok = Row(g_dbfStockIO, {{CDbfStockIO::kIdStock, kStock}, {CDbfStockIO::kIdDoc, id},
                                 {CDbfStockIO::kType, L"O"}, {CDbfStockIO::kState, L"P"}});
    for (const wchar_t* p : kPlain)
        ok = ok && Row(g_dbfStockIODetail, {{CDbfStockIODetail::kIdStock, kStock}, {CDbfStockIODetail::kIdDoc, id},
                                            {CDbfStockIODetail::kIdProduct, p}, {CDbfStockIODetail::kStockPcs, L"1"}});
    return ok &&
           Row(g_dbfStockIODetail, {{CDbfStockIODetail::kIdStock, kStock}, {CDbfStockIODetail::kIdDoc, id},
                                    {CDbfStockIODetail::kIdProduct, kTracked}, {CDbfStockIODetail::kStockPcs, L"1"}}) &&
           Row(g_dbfStockIOItem, {{Item::kIdStock, kStock}, {Item::kIdDoc, id}, {Item::kIdProduct, kTracked},
                                  {Item::kIdItem, kBatch}, {Item::kStockPcs, L"1"}, {Item::kReqPcs, L"1"}});
}

// Sets the document's state to C; false when the document is not found or the row cannot be
// written.
bool Close(const wchar_t* id) {
    CRecordsetMaster rs(&g_dbfStockIO);
    rs.SetCriteria(CDbfStockIO::kIdDoc, std::make_unique<CCriteriaString>(id, CCriteria::kEqual), 0, false);
    if (!rs.MoveFirst(true)) return false;
    rs.GetField(CDbfStockIO::kState).SetText(L"C");
    return rs.Update();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    KilledHelperRun run(argc, argv, 0);
    if (run.Failure()) return run.Failure();
    if (g_dbfStockDetail.LiveRowCount() == 0 && !WriteStock()) return 6;
    // Numbering goes on from the committed documents, which are never deleted: after 17 of them
    // the next id is D000018.
    int generation = g_dbfStockIO.LiveRowCount();
    CModStock& docs = StockDocumentsModule();
    CModStock& stocks = StockModule();
    for (;;) {
        const std::wstring id = DocumentId(++generation);
        if (!WriteDocument(id.c_str())) return 7;
        // Selection is forced in every round, after the new rows are written, so that both modules
        // work on the current ones.
        if (docs.SelectStock(kStock, 1) != 1 || docs.SelectDocument(id.c_str()) != 1 || stocks.SelectStock(kStock, 1) != 1)
            return 8;
        StockPostingParams params;
        params.InitForStockOut(nullptr);
        // Nobody is there to answer a question.
        params.Quiet = 1;
        docs.PostStockOut(stocks, params);
        // The posting reports through the parameters, and a failed line counts as a difference
        // too. The document is closed only after a full posting.
        if (params.HasDifferenceAbove() || !Close(id.c_str())) return 9;
        if (FAILED(CommitTables(kSet, std::size(kSet)))) return 4;
        // Reported only once the commit has succeeded, so the count of reported documents cannot
        // run ahead of the tables.
        run.Committed();
    }
}
