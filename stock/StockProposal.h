// A stock document proposed from the lines of a closed order: goods to be
// received into a stock, or moved from the central stock to the mobile one.
// The proposal adds the order's quantities to the open proposal document of
// its kind on its stock, or numbers a new one from the kind's template.
#pragma once
#include "foundation/String.h"
#include "stock/ModStock.h"

class CRecordset;

class CModStock::CStockProposal {
public:
    // The settings page of the proposals' number series (stock/StockProposalPage.h).
    class CPropertyPage;

    // The two kinds a proposal can be (type indexes of stock documents).
    static constexpr int kStockIn = kTypeStockIn;
    static constexpr int kMove = kTypeMove;
    static constexpr const wchar_t* kDefaultStockInTemplate = L"O_SI#J4";
    static constexpr const wchar_t* kDefaultMoveTemplate = L"O_SM#J4";
    // Order line columns the proposal reads.
    static constexpr int kOrderProductColumn = 9;
    static constexpr int kOrderPcsColumn = 15;
    // Where the quantities go: requested (stock-in) or to be moved (move).
    static constexpr int kTargetReqPcs = 11;
    static constexpr int kTargetStockPcs = 10;

    // module: the stock-documents module. An empty source stock is the mobile stock for a stock-in
    // and the central stock for a move, whose empty target is the mobile stock.
    CStockProposal(int kind, CModStock* module, const wchar_t* sourceStock, const wchar_t* targetStock);

    // The IDDoc of the first open proposal of this kind on the source stock, else a new number from
    // the template. The header cursor keeps the criteria of the search.
    CString GetProposalDocumentId();
    // Adds the order lines' quantities (services left out) into the proposal's target column;
    // whether the document already had lines.
    int CreateDocumentFromOrder(CRecordset& orderLines, int targetColumn);

    // The template the settings give the kind, the default when missing or empty.
    static CString TemplateOf(int kind);

    // Where the stock module keeps its settings, and the keys of the three number series.
    static constexpr const wchar_t* kSettingsPath = L"modules\\mod_stock";
    static constexpr const wchar_t* kKeyStockIn = L"TemplateStockIn";
    static constexpr const wchar_t* kKeyMove = L"TemplateStockMove";
    static constexpr const wchar_t* kKeyMoveOrder = L"TemplateStockMoveOrder";

    int Kind;
    int StateIndex;
    CString SourceStock;
    CString TargetStock;
    CString DocumentId;
    CString Template;
    CModStock* Module;
};
