// The stock module: one current stock (and optionally one current document)
// selected on the cursors of a table family, either the stocks (STCK, STDE,
// STIT, with the blocked quantities of STBL) or the stock documents (STIO,
// SIDE, SIIT). It finds stocks by type, answers how much of a product is
// available to a client, tests and limits order quantities against that, and
// selects the serial numbers and batches of a product. Two global modules
// live for the whole run; short-lived ones are built over the tables of one
// of them for one job.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "clients/StockModuleLink.h"
#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "foundation/Context.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "stock/StockPostingParams.h"

class CDatabaseFile;

class CModStock : public CObject, public IContextModule, public IStockModule {
    DECLARE_CLASS_RECORD()
public:
    // The letters of stock and document types and of document states; a letter is passed around
    // as its index in these texts.
    static constexpr const wchar_t* kTypeLetters = L"*IOVMCSLGPR";
    static constexpr const wchar_t* kStateLetters = L"PRCDW";
    enum TypeIndexes : int {
        kTypeNone = 0, kTypeStockIn = 1, kTypeStockOut = 2, kTypeInventory = 3, kTypeMove = 4, kTypeMoveReceipt = 5,
        kTypeMain = 6, kTypeMobile = 7, kTypeConsignment = 8, kTypePos = 9, kTypeReclamation = 10,
    };
    enum StateIndexes : int { kStateUnprocessed = 0, kStateRejected = 1, kStateClosed = 2, kStateDraft = 3, kStateWaiting = 4 };
    // The index of the text's first letter in the alphabet; 0 for null or a letter not in it.
    static int TypeIndex(const wchar_t* text);
    static int StateIndex(const wchar_t* text);

    // Over a header, a detail and an item table of one family; nothing selected.
    CModStock(CDatabaseFile* header, CDatabaseFile* detail, CDatabaseFile* item);
    ~CModStock() override;
    CModStock(const CModStock&) = delete;
    CModStock& operator=(const CModStock&) = delete;

    // A module for one job over the tables of another one, with the stock selected at once. It has no
    // blocked quantities: availability for a client is asked of the global stocks module.
    class CModStockOnStock;

    // Selects a stock (null: the mobile stock) on the three cursors; without force the same stock
    // again changes nothing and answers 1. Else whether the stock's header row exists (the header
    // cursor then stands on it).
    int SelectStock(const wchar_t* idStock, int force);
    // Clears the cursor's sorts and criteria, keeps the rows the representative may see and makes
    // IDStock (column 7) = text the primary criterion.
    static void SetRecordsetKeyCriterion(CRecordsetMaster& cursor, const wchar_t* text);
    // Narrows the three cursors to a document of the stock (null: every document); whether the
    // document's header exists (the header cursor then stands on its first row).
    int SelectDocument(const wchar_t* idDoc);

    // The IDStock of the first stock of the type ("L" for null or empty); a consignment stock ("G")
    // is the one whose IDDoc is the key (the client holding it). Empty when there is none.
    CString FindStockIdByType(const wchar_t* type, const wchar_t* key = nullptr);
    // The representative's own stock (type "L"), else the setting mobile_stock.
    CString GetMobileStockId() override;
    // The central stock (type "S"), else the setting global_stock.
    CString GetGlobalStockId() override;
    std::unique_ptr<CCriteria> NewProductOnStockCriterion(const wchar_t* idClient) override;

    // What of the product the current stock holds for the client (null: no client): the stock
    // quantity less what is blocked plus what is blocked for the client, never below 0 for a client;
    // through the product's unit product, or the least set count its components allow.
    double GetAvailablePcs(const wchar_t* idProduct, const wchar_t* idClient);
    // Whether the quantity fits what is left once `taken` (what the document already uses) is
    // subtracted; `taken` comes back as what is left. Services and quantities <= 0 always fit.
    int CheckAvailable(const wchar_t* idProduct, const wchar_t* idClient, double& taken, double quantity);
    // Lowers the quantity to what is available and answers 0; 1 when it fits or for a service.
    int LimitToAvailable(const wchar_t* idProduct, const wchar_t* idClient, double& quantity);

    // Builds item view slot 2 with the item rows of the product (and of the document when given; only
    // those with a positive quantity on request), sorted by IDItem on request; the view stays current.
    // With reset the item cursor's criteria go first and only IDStock = the current stock stays.
    void SelectProductItems(const wchar_t* idProduct, const wchar_t* idDoc, int onlyPositive, int sortByItem, int reset);

    // While it lives, the module's item selections test only the rows of the product asked for: the
    // item table's file rows are indexed by IDProduct once, and the appended rows are always tested.
    // For the span of a posting: neither the posting nor the item entry it may ask for changes the
    // product or stock of a row already in the file (new rows are appended, gone ones removed).
    class ItemIndexScope {
    public:
        explicit ItemIndexScope(CModStock& module);
        ~ItemIndexScope();
        ItemIndexScope(const ItemIndexScope&) = delete;
        ItemIndexScope& operator=(const ItemIndexScope&) = delete;

    private:
        CModStock& m_module;
        bool m_outer;
    };

    // Passes the products the global stocks module has available for the client; services always.
    // The client text is the caller's and must outlive the criterion (null: no client).
    class CCriteriaProductOnStock : public CCriteria {
        DECLARE_CLASS_RECORD()
    public:
        explicit CCriteriaProductOnStock(const wchar_t* idClient);
        bool Test(CField& value, CRecordset* recordset) override;

        const wchar_t* m_idClient;
    };

    class CModStockItemsDocument;
    class CStockProposal;

    // ---- Building a document (on the stock-documents module or a short-lived one) ----
    // Selects the stock (forced) and the document. A header of the document already there answers
    // 1 when its type and state are the given ones and 0 otherwise, changing nothing; else a header
    // is added (Date now, the comment when given) and the answer is 1. The header cursor stands on it.
    int EnsureDocumentHeader(const wchar_t* idStock, const wchar_t* idDoc, const wchar_t* label, int typeIndex,
                             int stateIndex, const wchar_t* comment);
    // Adds the quantity column of every row of the source's current view to the document's line of
    // the row's product (added when missing) in the target column (StockPcs or ReqPcs); services and
    // rows without a product are left out. Whether the document had lines before.
    int AddDocumentLinesFrom(const wchar_t* idDoc, CRecordset& source, int productColumn, int quantityColumn,
                             int targetColumn);
    // Copies the item rows of the current document into the target module's current document.
    void CopyDocumentItemsTo(CModStock& target);
    // Fills the document the header cursor stands on with a line for every product the stock holds
    // (requested and earlier quantity = the stock quantity, nothing taken yet), and with items a row
    // for every serial number and batch on it. 1.
    int FillDocumentFromStock(int withItems);
    // Every line with a requirement and every item row of the current document takes its requested
    // quantity; a line without one keeps its quantity. 1.
    int TakeAllItems();
    // Every line of the current document goes to 0 and its item rows are deleted. 1.
    int ZeroAllItems();
    // Lowers every line of the current document to what the stocks module's current stock holds. 1.
    int LimitDocumentToStock();
    // Brings the items of the document's tracked lines in line with the stock without asking: items
    // that do not fit are lowered to what fits or removed. 0 when a line's items cannot be checked.
    int CheckDocumentItems(const wchar_t* idStock, const wchar_t* idDoc);

    // ---- Postings (this: the document's module with stock and document selected) ----
    // Nothing here saves or discards a table: what a posting writes stays pending until the caller
    // commits the set of tables or discards it, also when the posting fails half-way.
    // Moves every line of the document out of the target module's stock.
    void PostStockOut(CModStock& target, StockPostingParams& params);
    // Moves every line into the target module's stock (the counted quantities replace it in the
    // inventory mode); a product the stock lacks is added with createMissing, else refused.
    void PostStockIn(HWND owner, CModStock& target, StockPostingParams& params, int createMissing);

    CString CurrentStock;     // empty until a stock is selected
    CString CurrentDocument;  // empty for every document
    CRecordsetMaster HeaderCursor;
    CRecordsetMaster DetailCursor;  // view slot 0: the stock's rows by IDProduct
    CRecordsetMaster ItemCursor;
    CRecordsetMaster BlockedCursor;  // STBL; not attached in a short-lived module

protected:
    struct ShortLived {};
    CModStock(ShortLived, const CModStock& other);

private:
    enum class ItemVariant { kIn, kOut, kInventory };
    // Posts the document's items of a tracked line; the quantity posted, or -1 with Failed set.
    double PostItems(ItemVariant variant, HWND owner, CModStock& target, const CString& product, double quantity,
                     StockPostingParams& params);
    double PostItemRows(ItemVariant variant, CModStock& target, const CString& product, double quantity,
                        StockPostingParams& params);
    // The record indexes of the current document's lines.
    std::vector<int32_t> DocumentLineRows();

    // The rows of the product in the stock's detail view; false when it has none.
    bool FindDetailRow(const CString& idProduct);
    double AvailablePcs(const CString& idProduct, const wchar_t* idClient, int depth);
    double SetQuantity(const CString& idSet, const wchar_t* idClient, int depth);
    // What the client and its parent have blocked of the product on the current stock.
    double ClientBlockedSum(const CString& idClient, const CString& idParent, const CString& idProduct);

    struct ClientFacts {
        bool known = false;
        bool stockBlocked = false;
        CString parent;
    };
    // The client's StockBlocked and IDParent, read once per client while the client table stands.
    const ClientFacts& FactsOf(const wchar_t* idClient);

    // The candidate rows of an item selection: all of them (empty) without an item index.
    std::vector<int32_t> ItemCandidates(const wchar_t* idProduct);

    bool m_indexItems = false;
    int m_itemIndexFileRows = -1;  // the item table's file row count when the index was built
    std::unordered_map<std::wstring, std::vector<int32_t>> m_itemRowsByProduct;
    uint64_t m_detailChanges = UINT64_MAX;  // the detail table's change count when view slot 0 was built
    CString m_cachedStock, m_cachedClient, m_cachedParent;  // key of the blocked sums
    uint64_t m_blockedChanges = UINT64_MAX;
    std::unordered_map<std::wstring, double> m_blockedSums;  // by IDProduct, for the cached key
    CString m_factsClient;
    uint64_t m_clientChanges = UINT64_MAX;
    ClientFacts m_facts;
};

class CModStock::CModStockOnStock : public CModStock {
    DECLARE_CLASS_RECORD()
public:
    CModStockOnStock(const CModStock& other, const wchar_t* idStock);
};

// The global modules, built on first use (after the tables they read): the stocks module over
// STCK, STDE and STIT, and the stock-documents module over STIO, SIDE and SIIT.
CModStock& StockModule();
CModStock& StockDocumentsModule();
// Makes the stocks module the one the product and client forms ask for stocks and availability.
void RegisterStockModuleOfStock();

// Copies the listed columns (ending with -1) of the source's current row into the target's.
void CopyColumns(CRecordset& source, CRecordset& target, const int* columns);

// The serial and batch options (ItemIOFlags) of a document kind's item grid; empty for other kinds.
CString GetItemIOOptions(int kind);
