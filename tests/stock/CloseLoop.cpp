// Helper program of the close kill test: in the given data folder it writes
// a move of one piece of every product from the van A to the store B, saves
// it, closes it (the move posted out of A, its receipt made and posted into
// B) and saves the close as one set, as the document forms do, one move after
// another, until it is ended.
#include <windows.h>

#include <cwchar>
#include <iterator>
#include <string>

#include "database/DatabaseFile.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/Seams.h"
#include "framework/FormRecordsetFilter.h"
#include "platform/ScopedWin.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "stock/StockDocumentActions.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"
#include "tables/TableCatalogue.h"
#include "tests/stock/CloseLoopSet.h"
#include "tests/support/KilledHelperRun.h"

using namespace closeloop;
using Item = StockItemColumns;

namespace {

bool Row(CDatabaseFile& table, std::initializer_list<std::pair<int, const wchar_t*>> values) {
    CRecordsetMaster rs(&table);
    if (!rs.AddNew()) return false;
    for (const auto& [column, text] : values) rs.GetField(column).SetText(text);
    return rs.Update();
}

bool WriteStocks() {
    bool ok = Row(g_dbfStock, {{CDbfStock::kIdStock, kFrom}, {CDbfStock::kType, L"L"}}) &&
              Row(g_dbfStock, {{CDbfStock::kIdStock, kTo}, {CDbfStock::kType, L"S"}}) &&
              Row(g_dbfStockItem, {{Item::kIdStock, kFrom}, {Item::kIdProduct, kTracked}, {Item::kIdItem, kBatch},
                                   {Item::kStockPcs, L"1000000"}});
    for (const wchar_t* p : kProducts) {
        ok = ok && Row(g_dbfProduct, {{CDbfProduct::kIdProduct, p}, {CDbfProduct::kFlags, std::wcscmp(p, kTracked) ? L"" : L"B"}}) &&
             Row(g_dbfStockDetail, {{CDbfStockDetail::kIdStock, kFrom}, {CDbfStockDetail::kIdProduct, p},
                                    {CDbfStockDetail::kStockPcs, L"1000000"}});
    }
    CDatabaseFile* const set[] = {&g_dbfProduct, &g_dbfStock, &g_dbfStockDetail, &g_dbfStockItem};
    return ok && SUCCEEDED(CommitTables(set, std::size(set)));
}

// The move with its lines and its batch item, saved open.
bool WriteMove(Form& form, CModStock& docs, const std::wstring& id) {
    if (!docs.EnsureDocumentHeader(kFrom, id.c_str(), kTo, CModStock::kTypeMove, CModStock::kStateUnprocessed, nullptr))
        return false;
    bool ok = true;
    for (const wchar_t* p : kProducts)
        ok = ok && Row(g_dbfStockIODetail, {{CDbfStockIODetail::kIdStock, kFrom}, {CDbfStockIODetail::kIdDoc, id.c_str()},
                                            {CDbfStockIODetail::kIdProduct, p}, {CDbfStockIODetail::kStockPcs, L"1"}});
    ok = ok && Row(g_dbfStockIOItem, {{Item::kIdStock, kFrom}, {Item::kIdDoc, id.c_str()}, {Item::kIdProduct, kTracked},
                                      {Item::kIdItem, kBatch}, {Item::kStockPcs, L"1"}, {Item::kReqPcs, L"1"}});
    return ok && CommitDependentChanges(1, &form, nullptr);
}

bool CloseMove(Form& form, CModStock& docs, const std::wstring& id) {
    (void)docs.SelectStock(kFrom, 1);
    if (docs.SelectDocument(id.c_str()) != 1) return false;
    if (stockdoc::CloseDocument(docs, StockModule(), stockdoc::kMove, stockdoc::kUnprocessed, 1, nullptr) !=
        stockdoc::CloseResult::kPosted)
        return false;
    return CommitDependentChanges(1, &form, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    KilledHelperRun run(argc, argv, IDOK);
    if (run.Failure()) return run.Failure();
    Form form;
    if (g_dbfStockDetail.LiveRowCount() == 0 && !WriteStocks()) return 6;
    int closed = 0;
    if (!Check(&closed).empty()) return 8;
    CModStock& docs = StockDocumentsModule();
    // A move the last run saved but did not close is closed first.
    for (int generation = closed + 1;; ++generation) {
        const std::wstring id = MoveId(generation);
        (void)docs.SelectStock(kFrom, 1);
        if (!docs.SelectDocument(id.c_str()) && !WriteMove(form, docs, id)) return 7;
        if (!CloseMove(form, docs, id)) return 4;
        run.Committed();
    }
}
