/*
 * Answers how much of a product is available on a stock, and narrows the header, detail and item
 * cursors to one stock and document. The same class runs over two table families: the stocks
 * themselves and the stock documents. SelectStock comes first, since it resets the criteria and
 * sets CurrentStock, without which quantities are 0; SelectDocument then narrows further. A
 * quantity is looked up in the detail rows, else through the base unit or the parts of a set, and
 * corrected by what is blocked for clients. The sorted detail view, client facts and blocked sums
 * are renewed when their table's change count moves.
 */
#include "stock/ModStock.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "clients/ClientProductList.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/StPreserve.h"
#include "framework/FormSettings.h"
#include "products/ProductServices.h"
#include "tables/ClientTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CModStock, CObject);
DEFINE_CLASS_RECORD_NAMED(CModStock::CModStockOnStock, CModStock, "CModStockOnStock");
DEFINE_CLASS_RECORD_NAMED(CModStock::CCriteriaProductOnStock, CCriteria, "CCriteriaProductOnStock");

namespace {

// Every table of both families keeps these columns in the same places.
constexpr int kIdStockColumn = 7;
constexpr int kIdDocColumn = 8;
constexpr int kIdProductColumn = 9;  // detail and item tables
constexpr int kItemIdColumn = 10;
constexpr int kItemPcsColumn = 11;
constexpr int kDetailSlot = 0;
constexpr int kBlockedSlot = 0;
constexpr int kItemDocumentSlot = 1;
constexpr int kItemProductSlot = 2;

// Unit chains and sets come from the server: a walk longer than this is taken for a loop.
constexpr int kMaxChainSteps = 16;
// The start of the least set count, never an answer (a set no component allows has 0).
constexpr double kNoSetCountYet = 268435455;

// Compares the first character only. Null, empty and unknown text give 0, the same as a match on
// the first letter.
int LetterIndex(const wchar_t* letters, const wchar_t* text) {
    if (!text || !*text) return 0;
    const wchar_t* at = std::wcschr(letters, *text);
    return at ? static_cast<int>(at - letters) : 0;
}

// Quantities are N 10.3: what is left and what is asked compare to 3 decimals.
double RoundQuantity(double q) { return std::floor(q * 1000 + 0.5) / 1000; }

std::unique_ptr<CCriteria> Equals(const CString& text) {
    return std::make_unique<CCriteriaString>(text.Text(), CCriteria::kEqual);
}

CString SettingOf(IContext& context, const wchar_t* name) {
    CString* path = context.GetSettingsPath();
    return CSettingValue(CStringFromRegistryPath(path ? path->Text() : L"").Text(), name).GetString();
}

}  // namespace

int CModStock::TypeIndex(const wchar_t* text) { return LetterIndex(kTypeLetters, text); }
int CModStock::StateIndex(const wchar_t* text) { return LetterIndex(kStateLetters, text); }

CModStock::CModStock(CDatabaseFile* header, CDatabaseFile* detail, CDatabaseFile* item)
    : IContextModule("mod_stock"),
      HeaderCursor(header),
      DetailCursor(detail),
      ItemCursor(item),
      BlockedCursor(&g_dbfStockBlocked) {
    StampClassRecord();
}

// Makes fresh cursors over the same tables, so narrowing or moving them leaves the other module's
// cursors alone.
CModStock::CModStock(ShortLived, const CModStock& other)
    : IContextModule("mod_stock"),
      HeaderCursor(other.HeaderCursor.Table()),
      DetailCursor(other.DetailCursor.Table()),
      ItemCursor(other.ItemCursor.Table()) {
    StampClassRecord();
}

CModStock::~CModStock() = default;

CModStock::CModStockOnStock::CModStockOnStock(const CModStock& other, const wchar_t* idStock)
    : CModStock(ShortLived{}, other) {
    StampClassRecord();
    (void)SelectStock(idStock, 1);
}

CModStock& StockModule() {
    static CModStock module(&g_dbfStock, &g_dbfStockDetail, &g_dbfStockItem);
    return module;
}

CModStock& StockDocumentsModule() {
    static CModStock module(&g_dbfStockIO, &g_dbfStockIODetail, &g_dbfStockIOItem);
    return module;
}

void RegisterStockModuleOfStock() { RegisterStockModule(&StockModule()); }

CString GetItemIOOptions(int kind) {
    const wchar_t* context = nullptr;
    switch (kind) {
    case CModStock::kTypeStockIn: context = L"Forms\\form_stockin_item_detail"; break;
    case CModStock::kTypeStockOut: context = L"Forms\\form_stockout_item_detail"; break;
    case CModStock::kTypeInventory: context = L"Forms\\form_inventory_item_detail"; break;
    case CModStock::kTypeMove: context = L"Forms\\form_stock_move_item_detail"; break;
    default: return CString();
    }
    CString options;
    if (!FormSettings().ReadText(context, L"ItemIOFlags", options)) options.Empty();
    return options;
}

// ---- Selection ----------------------------------------------------------------------------

void CModStock::SetRecordsetKeyCriterion(CRecordsetMaster& cursor, const wchar_t* text) {
    // Clears what was set before, so callers add their other criteria after this call.
    replication::ResetRecordsetCriteria(cursor, true);
    cursor.SetCriteria(kIdStockColumn, std::make_unique<CCriteriaString>(text ? text : L"", CCriteria::kEqual), 0, true);
}

// Null means the mobile stock. Without force a stock already selected returns 1 at once and keeps
// the criteria, the document's among them; otherwise they are reset and the result says whether
// the stock has a header row.
int CModStock::SelectStock(const wchar_t* idStock, int force) {
    const CString stock = idStock ? CString(idStock) : GetMobileStockId();
    if (!force && stock.Equals(CurrentStock.Text())) return 1;
    CurrentStock = stock;
    for (CRecordsetMaster* cursor : {&HeaderCursor, &DetailCursor, &ItemCursor})
        if (cursor->Table()) SetRecordsetKeyCriterion(*cursor, stock.Text());
    return HeaderCursor.Table() && HeaderCursor.MoveFirst(true) ? 1 : 0;
}

// Null lifts the document criterion and leaves the whole stock selected. The result tells whether
// a header row passes.
int CModStock::SelectDocument(const wchar_t* idDoc) {
    for (CRecordsetMaster* cursor : {&HeaderCursor, &DetailCursor, &ItemCursor}) {
        if (!cursor->Table()) continue;
        cursor->SetCriteria(kIdDocColumn, idDoc ? std::make_unique<CCriteriaString>(idDoc, CCriteria::kEqual) : nullptr,
                            0, false);
    }
    // Drops a product criterion still on the items, which would hide the document's other
    // products.
    if (ItemCursor.Table()) ItemCursor.SetCriteria(kIdProductColumn, nullptr, 0, false);
    CurrentDocument = idDoc ? idDoc : L"";
    if (DetailCursor.Table()) {
        (void)DetailCursor.BuildSortSlot(kDetailSlot, CRecordsetMaster::kNaturalOrder);
        // FindDetailRow searches this slot by product, and the change count kept here tells it
        // when the slot is out of date.
        DetailCursor.SortSlotByColumn(kDetailSlot, kIdProductColumn, 0);
        m_detailChanges = DetailCursor.Table()->ChangeCount();
    }
    if (ItemCursor.Table()) (void)ItemCursor.BuildSortSlot(kItemDocumentSlot, CRecordsetMaster::kNaturalOrder);
    if (!HeaderCursor.Table()) return 0;
    HeaderCursor.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    return HeaderCursor.MoveFirst(true) ? 1 : 0;
}

// ---- Stock identifiers --------------------------------------------------------------------

CString CModStock::FindStockIdByType(const wchar_t* type, const wchar_t* key) {
    const CString letter = type && *type ? CString(type) : CString(L"L");
    const bool consignment = letter.Equals(L"G");
    CRecordsetMaster& stocks = SharedStockCursor;
    stocks.SetCriteria(CDbfStock::kType, Equals(letter), 0, false);
    // For type G the stock's IdDoc column, which holds the owner client, is compared with key, so
    // that client's stock is found.
    if (consignment) stocks.SetCriteria(CDbfStock::kIdDoc, std::make_unique<CCriteriaString>(key ? key : L""), 0, false);
    stocks.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    CString id;
    if (stocks.MoveFirst(true)) id = stocks.GetField(CDbfStock::kIdStock).GetText();
    if (consignment) stocks.SetCriteria(CDbfStock::kIdDoc, nullptr, 0, false);
    return id;
}

CString CModStock::GetMobileStockId() {
    CString id = FindStockIdByType(L"L");
    return id.IsEmpty() ? SettingOf(*this, L"mobile_stock") : id;
}

CString CModStock::GetGlobalStockId() {
    CString id = FindStockIdByType(L"S");
    return id.IsEmpty() ? SettingOf(*this, L"global_stock") : id;
}

std::unique_ptr<CCriteria> CModStock::NewProductOnStockCriterion(const wchar_t* idClient) {
    return std::make_unique<CCriteriaProductOnStock>(idClient);
}

// ---- Available quantities -----------------------------------------------------------------

bool CModStock::FindDetailRow(const CString& idProduct) {
    CDatabaseFile* table = DetailCursor.Table();
    if (!table) return false;
    const SortSlot& slot = DetailCursor.Slot(kDetailSlot);
    // A row added or changed through another cursor is not in the view: it is built again.
    if (DetailCursor.CurrentView() != kDetailSlot || !slot.IsValid() || !(slot.key == ColumnKey(kIdProductColumn)) ||
        table->ChangeCount() != m_detailChanges) {
        (void)DetailCursor.BuildSortSlot(kDetailSlot, CRecordsetMaster::kNaturalOrder);
        DetailCursor.SortSlotByColumn(kDetailSlot, kIdProductColumn, 0);
        m_detailChanges = table->ChangeCount();
    }
    DetailCursor.SetAfterLast();
    return DetailCursor.Find(idProduct.Text(), kIdProductColumn, CRecordset::kFindInSlot | (kDetailSlot << 16));
}

double CModStock::GetAvailablePcs(const wchar_t* idProduct, const wchar_t* idClient) {
    return AvailablePcs(CString(idProduct ? idProduct : L""), idClient, 0);
}

// Walks from the product to one with a detail row. A product without a row is counted as a set if
// it is one, else converted to its base unit, with factor holding the pieces of the base unit in
// one asked unit. With factor 12 and 30 base pieces in stock the answer is 30 / 12 = 2.5.
double CModStock::AvailablePcs(const CString& idProduct, const wchar_t* idClient, int depth) {
    // Depth grows by one for each set inside a set, so sets that contain each other end here with
    // 0 instead of recursing for ever.
    if (CurrentStock.IsEmpty() || depth > kMaxChainSteps) return 0;
    CString product = idProduct;
    double factor = 1;
    // The unit products met on the way: meeting one again, or too long a walk, finds nothing.
    std::vector<CString> met;
    while (!FindDetailRow(product)) {
        if (IsSetProduct(product.Text())) return SetQuantity(product, idClient, depth + 1) / factor;
        met.push_back(product);
        if (!ConvertToBaseUnit(product, factor) || static_cast<int>(met.size()) > kMaxChainSteps) return 0;
        for (const CString& earlier : met)
            if (earlier.Equals(product.Text())) return 0;
    }
    double q = DetailCursor.GetField(CDbfStockDetail::kStockPcs).GetDouble();
    // Document lines carry no blocked quantities: only a stock's rows are asked for a client.
    if (!idClient || !*idClient || DetailCursor.FieldCount() <= CDbfStockDetail::kClientBlocked) return q / factor;
    const ClientFacts& client = FactsOf(idClient);
    // A client that is not found gets the plain quantity, with nothing taken off for blocking.
    if (!client.known) return q / factor;
    // The blocked quantity is taken off and the client's own share given back: 20 in stock, 8
    // blocked, 3 of them for the client gives 15. Blocked 25 instead gives -2, which becomes 0.
    q -= DetailCursor.GetField(CDbfStockDetail::kBlocked).GetDouble();
    // The client's flag decides where the share is read: from the detail row's own column, or
    // summed from the blocked rows of client and parent.
    if (client.stockBlocked) q += DetailCursor.GetField(CDbfStockDetail::kClientBlocked).GetDouble();
    else q += ClientBlockedSum(CString(idClient), client.parent, product);
    if (q < 0) q = 0;
    return q / factor;
}

// Keeps the facts of the last client asked for, until the client table changes; a client not found
// is kept as well, with known false. The reference points at that one record, so a call for
// another client overwrites it.
const CModStock::ClientFacts& CModStock::FactsOf(const wchar_t* idClient) {
    const uint64_t changes = g_dbfClient.ChangeCount();
    if (m_clientChanges == changes && m_factsClient.Equals(idClient)) return m_facts;
    m_facts = ClientFacts();
    {
        StPreserveBookmark keep(&SharedClientCursor);
        if (FindSharedClient(idClient)) {
            m_facts.known = true;
            m_facts.stockBlocked = SharedClientCursor.GetField(CDbfClient::kStockBlocked).GetInt() != 0;
            m_facts.parent = SharedClientCursor.GetField(CDbfClient::kIdParent).GetText();
        }
    }
    m_factsClient = idClient;
    m_clientChanges = changes;
    return m_facts;
}

// Sums the blocked pieces by product for the current stock, client and parent in one pass, and
// then answers for single products from the map. A product without blocked rows gives 0.
double CModStock::ClientBlockedSum(const CString& idClient, const CString& idParent, const CString& idProduct) {
    if (!BlockedCursor.Table()) return 0;
    const uint64_t changes = BlockedCursor.Table()->ChangeCount();
    // The selection of the key is made again for every new key (also when the last one found no
    // row) and whenever the blocked rows changed.
    if (!CurrentStock.Equals(m_cachedStock.Text()) || !idClient.Equals(m_cachedClient.Text()) ||
        !idParent.Equals(m_cachedParent.Text()) || changes != m_blockedChanges) {
        m_cachedStock = CurrentStock;
        m_cachedClient = idClient;
        m_cachedParent = idParent;
        m_blockedChanges = changes;
        replication::ResetRecordsetCriteria(BlockedCursor, true);
        BlockedCursor.SetCriteria(CDbfStockBlocked::kIdStock, Equals(CurrentStock), 0, true);
        // Chained to the client's criterion, so that rows blocked for the parent count for the
        // client too; without a parent the client stands alone.
        std::unique_ptr<CCriteria> parent = idParent.IsEmpty() ? nullptr : Equals(idParent);
        BlockedCursor.SetCriteria(CDbfStockBlocked::kIdClient,
                                  std::make_unique<CCriteriaString>(idClient.Text(), CCriteria::kEqual, 0, std::move(parent)),
                                  0, false);
        (void)BlockedCursor.BuildSortSlot(kBlockedSlot, CRecordsetMaster::kNaturalOrder);
        m_blockedSums.clear();
        for (bool on = BlockedCursor.MoveFirst(); on; on = BlockedCursor.MoveNext()) {
            const CString product = BlockedCursor.GetField(CDbfStockBlocked::kIdProduct).GetText();
            m_blockedSums[std::wstring(product.Text())] += BlockedCursor.GetField(CDbfStockBlocked::kPcs).GetDouble();
        }
    }
    const auto found = m_blockedSums.find(std::wstring(idProduct.Text()));
    return found == m_blockedSums.end() ? 0 : found->second;
}

// A set is worth as many as its scarcest component allows. With 7 of a part needed twice and 5 of
// a part needed once the counts are 3.5 and 5, and the answer is 3.5: it is not rounded down to
// whole sets.
double CModStock::SetQuantity(const CString& idSet, const wchar_t* idClient, int depth) {
    CRecordsetMaster components(&g_dbfProductSet);
    replication::ResetRecordsetCriteria(components, true);
    components.SetCriteria(CDbfProductSet::kIdSet, Equals(idSet), 0, true);
    AddClientProductListCriteria(idClient, &components, CDbfProductSet::kIdProduct, 0);
    // The ids first: the walk below moves the shared cursors the criteria read.
    std::vector<std::pair<CString, double>> parts;
    for (bool on = components.MoveFirst(true); on; on = components.MoveNext(true)) {
        const double pcs = components.GetField(CDbfProductSet::kPcs).GetDouble();
        // A count of zero or less is taken as 1, which also keeps the division below from dividing
        // by zero.
        parts.emplace_back(components.GetField(CDbfProductSet::kIdProduct).GetText(), pcs > 0 ? pcs : 1);
    }
    double least = kNoSetCountYet;
    for (const auto& [component, pcs] : parts) {
        const double count = AvailablePcs(component, idClient, depth) / pcs;
        if (count < least) least = count;
        if (least <= 0) break;
    }
    // No component that passes gives no set.
    return parts.empty() ? 0 : least;
}

// taken goes in as the quantity already used and comes back as what remains, so it has to be set
// anew before another call. With 10 available and 4 taken, asking for 7 finds 6 remaining and
// returns 0. A service product or a quantity of zero or less returns 1 and leaves taken alone.
int CModStock::CheckAvailable(const wchar_t* idProduct, const wchar_t* idClient, double& taken, double quantity) {
    if (quantity <= 0 || IsServiceProduct(idProduct)) return 1;
    double remaining = RoundQuantity(GetAvailablePcs(idProduct, idClient) - taken);
    if (remaining < 0) remaining = 0;
    taken = remaining;
    return RoundQuantity(quantity) <= remaining ? 1 : 0;
}

// Cuts quantity down instead of refusing: 8 asked with 5.5 available leaves 5.5 and returns 0. The
// comparison is rounded, the quantity written back is not.
int CModStock::LimitToAvailable(const wchar_t* idProduct, const wchar_t* idClient, double& quantity) {
    if (IsServiceProduct(idProduct)) return 1;
    const double available = GetAvailablePcs(idProduct, idClient);
    if (RoundQuantity(available) < RoundQuantity(quantity)) {
        quantity = available;
        return 0;
    }
    return 1;
}

// ---- Items --------------------------------------------------------------------------------

void CModStock::SelectProductItems(const wchar_t* idProduct, const wchar_t* idDoc, int onlyPositive, int sortByItem,
                                   int reset) {
    // The product, document and quantity criteria set here are temporary. They choose the rows
    // while the slot is built and are lifted only afterwards, since lifting them earlier would let
    // other products in; the slot keeps the rows it was built with.
    if (!ItemCursor.Table()) return;
    if (reset) {
        ItemCursor.SetCriteria(-1, nullptr, 0, false);
        ItemCursor.SetCriteria(kIdStockColumn, Equals(CurrentStock), 0, true);
    }
    ItemCursor.SetCriteria(kIdProductColumn, std::make_unique<CCriteriaString>(idProduct ? idProduct : L""), 0, false);
    if (idDoc) ItemCursor.SetCriteria(kIdDocColumn, std::make_unique<CCriteriaString>(idDoc), 0, false);
    if (onlyPositive) ItemCursor.SetCriteria(kItemPcsColumn, std::make_unique<CCriteriaDouble>(0, CCriteria::kGreater), 0, false);
    if (m_indexItems) {
        // The product's own rows in natural order (appended rows first), tested against the criteria.
        const std::vector<int32_t> rows = ItemCandidates(idProduct);
        (void)ItemCursor.BuildSortSlotFromRows(kItemProductSlot, rows.data(), static_cast<int>(rows.size()));
    } else {
        (void)ItemCursor.BuildSortSlot(kItemProductSlot, CRecordsetMaster::kNaturalOrder);
    }
    if (sortByItem) ItemCursor.SortSlotByColumn(kItemProductSlot, kItemIdColumn, 0);
    ItemCursor.SetCriteria(kIdProductColumn, nullptr, 0, false);
    if (idDoc) ItemCursor.SetCriteria(kIdDocColumn, nullptr, 0, false);
    if (onlyPositive) ItemCursor.SetCriteria(kItemPcsColumn, nullptr, 0, false);
}

// File rows are indexed by product once, and again when their number changes. Appended rows have
// negative numbers and are added whatever their product, since the caller's criteria test them
// anyway. With a last appended index of -2 and file rows 4 and 9 for the product, the result is
// -2, -1, 4, 9.
std::vector<int32_t> CModStock::ItemCandidates(const wchar_t* idProduct) {
    CDatabaseFile* table = ItemCursor.Table();
    if (m_itemIndexFileRows != table->FileRowCount()) {
        m_itemRowsByProduct.clear();
        m_itemIndexFileRows = table->FileRowCount();
        CRecordsetMaster all(table);
        for (int r = 0; r < m_itemIndexFileRows; ++r)
            if (all.Move(r)) m_itemRowsByProduct[std::wstring(all.GetField(kIdProductColumn).GetText().Text())].push_back(r);
    }
    std::vector<int32_t> rows;
    for (int r = table->LastAppendedIndex(); r < 0; ++r) rows.push_back(r);
    const auto found = m_itemRowsByProduct.find(idProduct ? idProduct : L"");
    if (found != m_itemRowsByProduct.end()) rows.insert(rows.end(), found->second.begin(), found->second.end());
    return rows;
}

// m_outer is worked out before the flag is set, so in nested scopes only the outermost one, which
// found the flag off, cleans up at the end.
CModStock::ItemIndexScope::ItemIndexScope(CModStock& module) : m_module(module), m_outer(!module.m_indexItems) {
    module.m_indexItems = true;
}

CModStock::ItemIndexScope::~ItemIndexScope() {
    if (!m_outer) return;
    m_module.m_indexItems = false;
    // -1 equals no row count, so the next scope builds the index afresh.
    m_module.m_itemIndexFileRows = -1;
    m_module.m_itemRowsByProduct.clear();
}

// ---- The on-stock criterion ---------------------------------------------------------------

CModStock::CCriteriaProductOnStock::CCriteriaProductOnStock(const wchar_t* idClient)
    : CCriteria(kEqual), m_idClient(idClient) {
    StampClassRecord();
}

// Asks the stock module, so the answer follows the stock selected there at the time of the test,
// and the test moves that module's detail cursor. Service products pass without a stock quantity.
bool CModStock::CCriteriaProductOnStock::Test(CField& value, CRecordset*) {
    const CString product = value.GetText();
    if (IsServiceProduct(product.Text())) return true;
    return StockModule().GetAvailablePcs(product.Text(), m_idClient) > 0;
}
