/*
 * Gathers order lines into a stock document that stays open for further orders. The constructor
 * settles the stocks and the number template and looks up a document id; CreateDocumentFromOrder
 * looks it up afresh, makes sure of the header, marks it with "O" and adds the lines. That mark is
 * what the next search recognises, so later orders land in the same document as long as its state
 * is unchanged.
 */
#include "stock/StockProposal.h"

#include "database/IdGenerator.h"
#include "database/Recordset.h"
#include "database/SettingValue.h"
#include "tables/StockTables.h"

namespace {

std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text ? text : L"", CCriteria::kEqual);
}

}  // namespace

CString CModStock::CStockProposal::TemplateOf(int kind) {
    const bool in = kind == kStockIn;
    // A setting stored empty (the settings page stores empty edits) would key every proposal "",
    // which selects every document: it counts as missing.
    CString text = CSettingValue(kSettingsPath, in ? kKeyStockIn : kKeyMove).GetString();
    if (text.IsEmpty()) text = in ? kDefaultStockInTemplate : kDefaultMoveTemplate;
    return text;
}

CModStock::CStockProposal::CStockProposal(int kind, CModStock* module, const wchar_t* sourceStock,
                                          const wchar_t* targetStock)
    : Kind(kind),
      StateIndex(kind == kStockIn ? kStateDraft : kStateUnprocessed),
      SourceStock(sourceStock ? sourceStock : L""),
      TargetStock(targetStock ? targetStock : L""),
      Module(module) {
    CModStock& stocks = StockModule();
    if (kind == kStockIn) {
        if (SourceStock.IsEmpty()) SourceStock = stocks.GetMobileStockId();
    } else {
        if (SourceStock.IsEmpty()) SourceStock = stocks.GetGlobalStockId();
        if (TargetStock.IsEmpty()) TargetStock = stocks.GetMobileStockId();
    }
    // The stocks and the template must be set before the lookup: SourceStock is one of its
    // criteria, and Template feeds a new number when nothing is found.
    Template = TemplateOf(kind);
    DocumentId = GetProposalDocumentId();
}

CString CModStock::CStockProposal::GetProposalDocumentId() {
    CRecordsetMaster& headers = Module->HeaderCursor;
    const wchar_t type[2] = {kTypeLetters[Kind], 0};
    const wchar_t state[2] = {kStateLetters[StateIndex], 0};
    headers.SetCriteria(-1, nullptr, 0, false);
    headers.SetCriteria(CDbfStockIO::kIdStock, Equals(SourceStock.Text()), 0, true);
    headers.SetCriteria(CDbfStockIO::kType, Equals(type), 0, false);
    headers.SetCriteria(CDbfStockIO::kState, Equals(state), 0, false);
    headers.SetCriteria(CDbfStockIO::kFlags, Equals(L"O"), 0, false);
    headers.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    if (headers.MoveFirst(true)) return headers.GetField(CDbfStockIO::kIdDoc).GetText();
    CString id;
    // A failed generation gives an empty id, on which CreateDocumentFromOrder stops before it
    // writes anything.
    if (FAILED(GenerateId(headers.Table(), CDbfStockIO::kIdDoc, Template.Text(), &id))) id.Empty();
    return id;
}

int CModStock::CStockProposal::CreateDocumentFromOrder(CRecordset& orderLines, int targetColumn) {
    // The id from the constructor may be stale by now: that document may have left its state, or
    // another may have been started.
    DocumentId = GetProposalDocumentId();
    if (DocumentId.IsEmpty()) return 0;
    if (!Module->EnsureDocumentHeader(SourceStock.Text(), DocumentId.Text(), TargetStock.Text(), Kind, StateIndex,
                                      nullptr))
        return 0;
    // Relies on the header cursor standing on this document's row after EnsureDocumentHeader.
    // Without the flag the next search would miss the document and number another one.
    Module->HeaderCursor.GetField(CDbfStockIO::kFlags).SetText(L"O");
    (void)Module->HeaderCursor.Update();
    return Module->AddDocumentLinesFrom(DocumentId.Text(), orderLines, kOrderProductColumn, kOrderPcsColumn,
                                        targetColumn);
}
