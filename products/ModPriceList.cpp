#include "products/ModPriceList.h"

#include <cmath>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "clients/ClientProductList.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/StPreserve.h"
#include "products/ModVAT.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CModPriceList, CObject);
DEFINE_CLASS_RECORD_NAMED(CModPriceList::CCriteriaProductInPriceList, CCriteria, "CCriteriaProductInPriceList");

namespace {

using List = CDbfPriceList;
using Row = CDbfPriceListDetail;
using Tier = CDbfPriceListDiscount;

// Chains of unit products and of base lists come from the server: a longer one is taken for a loop.
constexpr int kMaxChainSteps = 16;

const int16_t kListAndProduct[] = {7, 8, -1};        // IDPriceList, IDProduct of rows and tiers
const int16_t kRowProductAndPackage[] = {8, 12, -1};  // IDProduct, IDPriceListPackage of rows
const int16_t kTierProductAndPackage[] = {8, 27, -1};  // IDProduct, IDPricePkg of tiers

const ColumnKey& ListAndProduct() {
    static const ColumnKey key = ColumnKey::List(kListAndProduct);
    return key;
}
const ColumnKey& RowProductAndPackage() {
    static const ColumnKey key = ColumnKey::List(kRowProductAndPackage);
    return key;
}
const ColumnKey& TierProductAndPackage() {
    static const ColumnKey key = ColumnKey::List(kTierProductAndPackage);
    return key;
}

// The first row of the key in a sort slot (built and sorted by the key when a save or a reload
// freed it). The search never starts from the row the cursor stands on, so among equal keys the
// first in table order always wins.
bool FindKey(CRecordsetMaster& cursor, const wchar_t* text, const ColumnKey& key, int slot = 0) {
    cursor.SetAfterLast();
    return cursor.Find(text, key, CRecordset::kFindInSlot | (static_cast<uint32_t>(slot) << 16));
}

// The row whose two key columns hold exactly a and b. The slot is ordered by the two texts run
// together, so ("P1", "1X") and ("P11", "X") meet there: the rows of the joined text are checked.
bool FindPair(CRecordsetMaster& cursor, const ColumnKey& key, const CString& a, const CString& b, int slot = 0) {
    CString joined(a);
    joined.AppendString(b);
    if (!FindKey(cursor, joined.Text(), key, slot)) return false;
    const int columnA = key.list[0];
    const int columnB = key.list[1];
    for (int position = cursor.Position();; ++position) {
        if (!cursor.Move(position) || lstrcmpW(cursor.GetKeyText(key).Text(), joined.Text()) != 0) return false;
        if (std::wcscmp(cursor.GetField(columnA).GetText().Text(), a.Text()) == 0 &&
            std::wcscmp(cursor.GetField(columnB).GetText().Text(), b.Text()) == 0)
            return true;
    }
}

// Quantities are N 10.3 numbers: a tier threshold reached to 3 decimals is reached.
bool Reaches(double quantity, double threshold) { return quantity > threshold - 0.0005; }

// The tiers 9 down to 1 of the cursor's current tier row against the quantity: the first that applies
// sets *price (its fixed price times unitFactor, or its coefficient off the price reached). True when one applied.
bool ApplyTiers(CRecordset& tiers, double* price, double quantity, double unitFactor) {
    for (int k = Tier::kTierCount; k >= 1; --k) {
        const int column = Tier::TierColumn(k);
        const double pcs = tiers.GetField(column).GetDouble();
        if (pcs <= 0 || !Reaches(quantity, pcs)) continue;
        CField& fixed = tiers.GetField(column + 1);
        if (!fixed.GetText().IsEmpty()) *price = fixed.GetDouble() * unitFactor;
        else *price = (100 - tiers.GetField(column + 2).GetDouble()) * *price / 100;
        return true;
    }
    return false;
}

CString TextOf(CRecordset& rs, int column) { return rs.GetField(column).GetText(); }

// The product's unit product when it has one other than itself; the factor is its PcsPerUnit, 1 for 0.
bool UnitOf(const CString& product, CString& unit, double& factor) {
    if (!FindSharedProduct(product.Text())) return false;
    unit = TextOf(SharedProductCursor, CDbfProduct::kIdUnit);
    if (unit.IsEmpty() || std::wcscmp(unit.Text(), product.Text()) == 0) return false;
    factor = SharedProductCursor.GetField(CDbfProduct::kPcsPerUnit).GetDouble();
    if (factor == 0) factor = 1;
    return true;
}

bool IsZeroDate(const CDateTime& date) {
    const SYSTEMTIME& t = date.Time();
    return !t.wYear && !t.wMonth && !t.wDay && !t.wHour && !t.wMinute && !t.wSecond && !t.wMilliseconds;
}

}  // namespace

// The pairs (product, list) of the walk so far: meeting one again, or a step past the bound of
// its own chain (unit products, base lists: each bounded on its own), ends that branch as "not found".
struct CModPriceList::Walk {
    enum Kind { kStart, kUnitStep, kListStep };
    struct Step {
        const wchar_t* product;
        const wchar_t* list;
        Kind kind;
    };
    // The texts belong to the callers' frames, which outlive their steps.
    Step path[2 * kMaxChainSteps + 1];
    int size = 0;
    int steps[3] = {};  // by kind

    bool Enter(const CString& product, const CString& list) {
        Kind kind = kStart;
        if (size > 0) {
            kind = std::wcscmp(path[size - 1].product, product.Text()) != 0 ? kUnitStep : kListStep;
            if (steps[kind] >= kMaxChainSteps) return false;
        }
        for (int i = 0; i < size; ++i)
            if (std::wcscmp(path[i].product, product.Text()) == 0 && std::wcscmp(path[i].list, list.Text()) == 0)
                return false;
        path[size++] = {product.Text(), list.Text(), kind};
        ++steps[kind];
        return true;
    }
    void Leave() { --steps[path[--size].kind]; }
};

CModPriceList::CModPriceList()
    : IContextModule("mod_price_list"),
      PriceListCursor(&g_dbfPriceList),
      RowCursor(&g_dbfPriceListDetail),
      TierCursor(&g_dbfPriceListDiscount),
      DiscountListCursor(&g_dbfPriceList),
      ActionListCursor(&g_dbfPriceList),
      ActionRowCursor(&g_dbfPriceListDetail),
      ActionTierCursor(&g_dbfPriceListDiscount),
      PackageActionRowCursor(&g_dbfPriceListDetail),
      PackageActionTierCursor(&g_dbfPriceListDiscount),
      m_allActionLists(&g_dbfPriceList),
      ContextDate(CDateTime::Zero()),
      m_rowPairs(Row::kIdPriceList, Row::kIdProduct),
      m_tierPairs(Tier::kIdPriceList, Tier::kIdProduct) {
    StampClassRecord();
    ContextDate.SetKind(CDateTime::kDate);
}

CModPriceList::~CModPriceList() = default;

CModPriceList& ModPriceList() {
    static CModPriceList engine;
    return engine;
}

void CModPriceList::PreparePriceListCursors() {
    if (m_prepared && RowCursor.Slot(0).IsValid()) return;
    replication::ResetRecordsetCriteria(PriceListCursor, true);
    PriceListCursor.SetCriteria(List::kIdType, std::make_unique<CCriteriaString>(L"P"), 0, false);
    for (CRecordsetMaster* cursor : {&RowCursor, &TierCursor}) {
        replication::ResetRecordsetCriteria(*cursor, true);
        cursor->BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        cursor->SortSlotByColumn(0, ListAndProduct(), 0);
    }
    PriceListCursor.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    PriceListCursor.SortSlotByColumn(0, List::kIdPriceList, 0);
    replication::ResetRecordsetCriteria(DiscountListCursor, true);
    DiscountListCursor.SetCriteria(List::kIdType, std::make_unique<CCriteriaString>(L"D"), 0, false);
    DiscountListCursor.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    DiscountListCursor.SortSlotByColumn(0, List::kIdPriceList, 0);
    CRecordsetMaster& vat = ModVAT().Cursor();
    vat.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    vat.SortSlotByColumn(0, CDbfVAT::kIdVat, 0);
    // The tables were read again: the action cursors of the last context are out of date.
    ContextDate = CDateTime();
    for (CRecordsetMaster* cursor :
         {&ActionRowCursor, &ActionTierCursor, &PackageActionRowCursor, &PackageActionTierCursor})
        cursor->FreeSortSlot(-1);
    m_actionIds.clear();
    m_rowPairs.Sorted(RowCursor);
    m_tierPairs.Sorted(TierCursor);
    for (CKeyAnswers* answers : {&m_listAnswers, &m_discountAnswers, &m_actionRowAnswers, &m_actionTierAnswers})
        answers->Clear();
    m_prepared = true;
}

void CModPriceList::EmptyActionCursors() {
    // Nothing passes: the membership test against an action cursor that holds no list. The queries
    // look at HasActionRows and HasPackageActionRows before they touch these cursors.
    for (CRecordsetMaster* cursor :
         {&ActionRowCursor, &ActionTierCursor, &PackageActionRowCursor, &PackageActionTierCursor}) {
        for (int slot = 0; slot < kActionSourceSlot; ++slot) cursor->FreeSortSlot(slot);
        cursor->SetCriteria(Row::kIdPriceList, std::make_unique<CCriteriaRecordset>(&ActionListCursor, List::kIdPriceList), 0, true);
    }
    m_actionIds.clear();
    m_actionRowAnswers.Clear();
    m_actionTierAnswers.Clear();
}

std::vector<std::wstring> CModPriceList::ValidActionIds() {
    std::vector<std::wstring> ids;
    for (bool on = ActionListCursor.MoveFirst(); on; on = ActionListCursor.MoveNext())
        ids.emplace_back(ActionListCursor.GetField(List::kIdPriceList).GetText().Text());
    return ids;
}

bool CModPriceList::ActionCursorsHold(const std::vector<std::wstring>& ids) const {
    if (m_actionIds.empty() || ids != m_actionIds || g_dbfPriceListDetail.ChangeCount() != m_actionRowChanges ||
        g_dbfPriceListDiscount.ChangeCount() != m_actionTierChanges)
        return false;
    // A save frees the views: then the rows are taken again.
    auto built = [](const CRecordsetMaster& cursor, int slot) {
        return cursor.Slot(kActionSourceSlot).IsValid() && cursor.Slot(slot).IsValid();
    };
    if (!built(ActionRowCursor, 0) || !built(ActionTierCursor, 0) || !built(PackageActionRowCursor, 0)) return false;
    // The packaged cursors are sorted and their tiers taken only when there are packaged rows.
    return !HasPackageActionRows || (built(PackageActionRowCursor, 1) && built(PackageActionTierCursor, 0));
}

// The rows of every action list, with or without a package as the cursor wants them, in table order in
// the cursor's last slot. A context change then picks its rows from these instead of the whole table.
void CModPriceList::PrepareActionSource(CRecordsetMaster& cursor, int packageColumn, bool packaged) {
    if (cursor.Slot(kActionSourceSlot).IsValid()) return;
    CRecordsetMaster& actions = m_allActionLists;
    if (!actions.Slot(0).IsValid()) {
        actions.SetCriteria(-1, nullptr, 0, false);
        actions.SetCriteria(List::kIdType, std::make_unique<CCriteriaString>(L"A"), 0, false);
        actions.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        actions.SortSlotByColumn(0, List::kIdPriceList, 0);
    }
    cursor.SetCriteria(-1, nullptr, 0, false);
    cursor.SetCriteria(Row::kIdPriceList, std::make_unique<CCriteriaRecordset>(&actions, List::kIdPriceList), 0, true);
    cursor.SetCriteria(packageColumn, std::make_unique<CCriteriaString>(L"", packaged ? CCriteria::kNotEqual : CCriteria::kEqual), 0,
                       false);
    cursor.BuildSortSlot(kActionSourceSlot, CRecordsetMaster::kNaturalOrder);
}

void CModPriceList::SetPriceContext(const wchar_t* priceList, const CDateTime& date) {
    CDateTime day(date);
    if (IsZeroDate(day) || !day.IsValid()) day = CDateTime::Now();
    day.SetKind(CDateTime::kDate);
    const wchar_t* list = priceList ? priceList : L"";
    if (std::wcscmp(ContextPriceList.Text(), list) == 0 && ContextDate.Compare(day) == 0) return;
    ContextPriceList = list;
    ContextDate = day;
    ++m_actionRebuilds;

    replication::ResetRecordsetCriteria(ActionListCursor, true);
    ActionListCursor.SetCriteria(List::kIdType, std::make_unique<CCriteriaString>(L"A"), 0, false);
    ActionListCursor.SetCriteria(List::kDateStart, std::make_unique<CCriteriaDate>(day, 0, CCriteria::kLessOrEqual), 0, false);
    ActionListCursor.SetCriteria(List::kDateEnd, std::make_unique<CCriteriaDate>(day, 0, CCriteria::kGreaterOrEqual), 0, false);
    CString* path = GetSettingsPath();
    const bool general =
        CSettingValue(CStringFromRegistryPath(path ? path->Text() : L"").Text(), L"Options").GetString().FindChar(L'G') >=
        0;
    // Which actions apply to documents of the context list: its own, those open to every list, or both.
    std::unique_ptr<CCriteria> base;
    if (!ContextPriceList.IsEmpty()) base = std::make_unique<CCriteriaString>(ContextPriceList.Text());
    if (general) base = std::make_unique<CCriteriaString>(L"", CCriteria::kEqual, 0, std::move(base));
    if (base) ActionListCursor.SetCriteria(List::kIdPriceListBase, std::move(base), 0, false);

    const int lists = ActionListCursor.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    ActionListCursor.SortSlotByColumn(0, List::kIdPriceList, 0);
    if (lists <= 0) {
        HasActionRows = 0;
        HasPackageActionRows = 0;
        EmptyActionCursors();
        return;
    }
    // Another document's list or another day often leaves the same actions valid: their rows are
    // then the ones the cursors hold, sorted as they are.
    std::vector<std::wstring> ids = ValidActionIds();
    if (ActionCursorsHold(ids)) return;
    m_actionIds.clear();
    m_actionRowAnswers.Clear();
    m_actionTierAnswers.Clear();
    HasActionRows = 0;
    HasPackageActionRows = 0;

    // Each cursor takes the rows of the valid lists from its source slot; the IDPriceList membership
    // is the primary criterion, tested first. Stable sorts keep equal keys in table order, so the
    // first row of a product in the table wins.
    auto collect = [this](CRecordsetMaster& cursor, int packageColumn, bool packaged) {
        PrepareActionSource(cursor, packageColumn, packaged);
        cursor.SetCriteria(Row::kIdPriceList,
                           std::make_unique<CCriteriaRecordset>(&ActionListCursor, List::kIdPriceList), 0, true);
        return cursor.BuildSortSlot(0, kActionSourceSlot);
    };
    HasActionRows = collect(ActionRowCursor, Row::kIdPackage, false) > 0;
    ActionRowCursor.SortSlotByColumn(0, Row::kIdProduct, 0);
    collect(ActionTierCursor, Tier::kIdPackage, false);
    ActionTierCursor.SortSlotByColumn(0, Tier::kIdProduct, 0);
    HasPackageActionRows = collect(PackageActionRowCursor, Row::kIdPackage, true) > 0;
    if (HasPackageActionRows) {
        PackageActionRowCursor.SortSlotByColumn(0, Row::kIdProduct, 0);
        PackageActionRowCursor.BuildSortSlot(1, 0);
        PackageActionRowCursor.SortSlotByColumn(1, RowProductAndPackage(), 0);
        collect(PackageActionTierCursor, Tier::kIdPackage, true);
        PackageActionTierCursor.SortSlotByColumn(0, TierProductAndPackage(), 0);
    }
    m_actionIds = std::move(ids);
    m_actionRowChanges = g_dbfPriceListDetail.ChangeCount();
    m_actionTierChanges = g_dbfPriceListDiscount.ChangeCount();
}

bool CModPriceList::BasePrice(double* price, int* inclVAT, const CString& product, const CString& list, bool useUnit,
                              bool useBase, CString* foundIn, Walk& walk) {
    if (price) *price = 0;
    if (!walk.Enter(product, list)) return false;
    bool found = false;
    if (m_rowPairs.Find(RowCursor, ListAndProduct(), list, product)) {
        if (price) *price = RowCursor.GetField(Row::kPriceUnit).GetDouble();
        if (inclVAT) *inclVAT = RowCursor.GetField(Row::kInclVat).GetInt();
        if (foundIn) *foundIn = list;
        found = true;
    }
    CString unit;
    double factor = 1;
    if (!found && useUnit && UnitOf(product, unit, factor)) {
        double unitPrice = 0;
        if (BasePrice(&unitPrice, inclVAT, unit, list, true, false, foundIn, walk)) {
            if (price) *price = unitPrice * factor;
            found = true;
        }
    }
    if (!found && useBase && m_listAnswers.Find(PriceListCursor, list.Text(), List::kIdPriceList)) {
        const CString base = TextOf(PriceListCursor, List::kIdPriceListBase);
        // Read before the walk moves the cursor: the derived list's own numbers.
        const double coefficient = PriceListCursor.GetField(List::kCoefficient).GetDouble();
        const double offset = PriceListCursor.GetField(List::kOffset).GetDouble();
        double basePrice = 0;
        if (!base.IsEmpty() && std::wcscmp(base.Text(), list.Text()) != 0 &&
            BasePrice(&basePrice, inclVAT, product, base, useUnit, useBase, foundIn, walk)) {
            if (price) *price = (100 - coefficient) / 100 * basePrice - offset;
            found = true;
        }
    }
    walk.Leave();
    return found;
}

bool CModPriceList::GetBasePrice(double* price, int* inclVAT, const wchar_t* idProduct, const wchar_t* idPriceList,
                                 bool useUnit, bool useBase, CString* foundIn) {
    Walk walk;
    return BasePrice(price, inclVAT, CString(idProduct ? idProduct : L""), CString(idPriceList ? idPriceList : L""),
                     useUnit, useBase, foundIn, walk);
}

bool CModPriceList::QuantityBreaks(double* price, const CString& product, const CString& list, bool useUnit,
                                   bool useBase, double quantity, double unitFactor, Walk& walk) {
    if (!walk.Enter(product, list)) return false;
    bool result = false;
    if (m_tierPairs.Find(TierCursor, ListAndProduct(), list, product)) {
        result = !price || ApplyTiers(TierCursor, price, quantity, unitFactor);
        walk.Leave();
        return result;
    }
    CString unit;
    double factor = 1;
    if (useUnit && UnitOf(product, unit, factor) && m_listAnswers.Find(PriceListCursor, list.Text(), List::kIdPriceList) &&
        std::wcscmp(TextOf(PriceListCursor, List::kIdPriceListBase).Text(), list.Text()) != 0) {
        // The unit product's tiers count its pieces; its fixed tier prices are per piece.
        result = QuantityBreaks(price, unit, list, true, false, quantity * factor, unitFactor * factor, walk);
    }
    if (!result && useBase && m_listAnswers.Find(PriceListCursor, list.Text(), List::kIdPriceList)) {
        const CString base = TextOf(PriceListCursor, List::kIdPriceListBase);
        if (!base.IsEmpty() && std::wcscmp(base.Text(), list.Text()) != 0)
            result = QuantityBreaks(price, product, base, useUnit, useBase, quantity, unitFactor, walk);
    }
    walk.Leave();
    return result;
}

bool CModPriceList::ApplyQuantityBreaks(double* price, int /*inclVAT*/, const wchar_t* idProduct,
                                        const wchar_t* idPriceList, bool useUnit, bool useBase, double quantity) {
    Walk walk;
    return QuantityBreaks(price, CString(idProduct ? idProduct : L""), CString(idPriceList ? idPriceList : L""),
                          useUnit, useBase, quantity, 1, walk);
}

bool CModPriceList::GetPrice(double* price, int* inclVAT, const wchar_t* idProduct, const wchar_t* idPriceList,
                             double quantity) {
    double local = 0;
    double* p = price ? price : &local;
    int incl = 0;
    if (!GetBasePrice(p, &incl, idProduct, idPriceList, true, true)) return false;
    if (inclVAT) *inclVAT = incl;
    (void)ApplyQuantityBreaks(p, incl, idProduct, idPriceList, true, true, quantity);
    return true;
}

bool CModPriceList::GetSetPrice(double* price, int* inclVAT, const wchar_t* idProduct, const wchar_t* idPriceList,
                                const wchar_t* idClient, double quantity) {
    if (price) *price = 0;
    if (GetPrice(price, inclVAT, idProduct, idPriceList, quantity)) return true;
    if (!FindSharedProduct(idProduct) ||
        !std::wcschr(TextOf(SharedProductCursor, CDbfProduct::kFlags).Text(), L'T'))
        return false;

    CRecordsetMaster components(&g_dbfProductSet);
    replication::ResetRecordsetCriteria(components, true);
    components.SetCriteria(CDbfProductSet::kIdSet, std::make_unique<CCriteriaString>(idProduct), 0, true);
    AddClientProductListCriteria(idClient, &components, CDbfProductSet::kIdProduct, 0);
    double sum = 0;
    bool priced = false;
    for (bool on = components.MoveFirst(true); on; on = components.MoveNext(true)) {
        const CString component = TextOf(components, CDbfProductSet::kIdProduct);
        const double pcs = components.GetField(CDbfProductSet::kPcs).GetDouble();
        double p = 0;
        int incl = 0;
        if (!GetBasePrice(&p, &incl, component.Text(), idPriceList, true, true)) continue;
        (void)ApplyQuantityBreaks(&p, incl, component.Text(), idPriceList, true, true, pcs * quantity);
        sum += pcs * p;
        priced = true;
        if (inclVAT) *inclVAT = incl;
    }
    // A set none of whose components has a price has no price: it is not sold for nothing.
    if (!priced) return false;
    if (price) *price = sum;
    return true;
}

double CModPriceList::GetProductNetPrice(const wchar_t* idProduct, const wchar_t* idPriceList, CString* foundIn) {
    double price = 0;
    int inclVAT = 0;
    if (!GetBasePrice(&price, &inclVAT, idProduct, idPriceList, true, true, foundIn)) return 0;
    if (!inclVAT) return price;
    double rate = 0;
    if (FindSharedProduct(idProduct))
        (void)ModVAT().GetVatRate(TextOf(SharedProductCursor, CDbfProduct::kIdVat).Text(), &rate);
    // The VAT share of a gross price to 4 decimals, the VAT to cents.
    const double share = std::floor(rate / (rate + 1) * 10000 + 0.5000001);
    const double vat = std::floor(share / 10000 * price * 100 + 0.5000001) / 100;
    return price - vat;
}

bool CModPriceList::ApplyPriceListCoefficient(double price, double* result, const wchar_t* idDiscountList) {
    if (result) *result = 0;
    if (!m_discountAnswers.Find(DiscountListCursor, idDiscountList ? idDiscountList : L"", List::kIdPriceList)) return false;
    if (result)
        *result = DiscountListCursor.GetField(List::kCoefficient).GetDouble() / 100 * price +
                  DiscountListCursor.GetField(List::kOffset).GetDouble();
    return true;
}

bool CModPriceList::GetProductActionInfo(const wchar_t* priceList, const wchar_t* idProduct, CString* actionID,
                                         CString* name, CDateTime* start, CDateTime* end, const CDateTime& date) {
    SetPriceContext(priceList, date);
    if (!HasActionRows || !m_actionRowAnswers.Find(ActionRowCursor, idProduct, Row::kIdProduct)) return false;
    const CString action = TextOf(ActionRowCursor, Row::kIdPriceList);
    if (!FindKey(ActionListCursor, action.Text(), List::kIdPriceList)) return false;
    if (actionID) *actionID = action;
    if (name) *name = TextOf(ActionListCursor, List::kName);
    if (start) *start = ActionListCursor.GetField(List::kDateStart).GetDateTime();
    if (end) *end = ActionListCursor.GetField(List::kDateEnd).GetDateTime();
    return true;
}

bool CModPriceList::GetActionPrice(const wchar_t* priceList, double* price, int* inclVAT, CString* actionID,
                                   const wchar_t* idProduct, double documentPrice, const CDateTime& date,
                                   double quantity) {
    SetPriceContext(priceList, date);
    if (!HasActionRows) return false;
    if (m_actionRowAnswers.Find(ActionRowCursor, idProduct, Row::kIdProduct)) {
        if (actionID) *actionID = TextOf(ActionRowCursor, Row::kIdPriceList);
        if (!price) return true;
        *price = ActionRowCursor.GetField(Row::kPriceUnit).GetDouble();
        if (inclVAT) *inclVAT = ActionRowCursor.GetField(Row::kInclVat).GetInt();
        // The action's tiers of the product, else of its unit product, at the quantity as it is.
        bool tiers = m_actionTierAnswers.Find(ActionTierCursor, idProduct, Tier::kIdProduct);
        CString unit;
        double factor = 1;
        if (!tiers && UnitOf(CString(idProduct), unit, factor))
            tiers = m_actionTierAnswers.Find(ActionTierCursor, unit.Text(), Tier::kIdProduct);
        if (tiers) (void)ApplyTiers(ActionTierCursor, price, quantity, 1);
        return true;
    }
    // A based action: the first valid action, in IDPriceList order, based on the context list;
    // failing that the first with an empty base. A first one without effect ends the search.
    const wchar_t* context = ContextPriceList.Text();
    bool found = false;
    for (const wchar_t* wanted : {context, L""}) {
        for (bool on = ActionListCursor.MoveFirst(); on; on = ActionListCursor.MoveNext()) {
            found = std::wcscmp(TextOf(ActionListCursor, List::kIdPriceListBase).Text(), wanted) == 0;
            if (found) break;
        }
        if (found || !*context) break;
    }
    if (!found) return false;
    const double coefficient = ActionListCursor.GetField(List::kCoefficient).GetDouble();
    const double offset = ActionListCursor.GetField(List::kOffset).GetDouble();
    if (coefficient == 0 && offset == 0) {
        if (price) *price = 0;
        if (actionID) actionID->Empty();
        return false;
    }
    if (price) *price = (100 - coefficient) * documentPrice / 100 - offset;
    if (actionID) *actionID = TextOf(ActionListCursor, List::kIdPriceList);
    return true;
}

bool CModPriceList::GetActionPriceByKey(const wchar_t* priceList, const wchar_t* package, double* price,
                                        int* inclVAT, CString* actionID, const wchar_t* idProduct, double /*unused*/,
                                        const CDateTime& date, double quantity) {
    SetPriceContext(priceList, date);
    if (!HasPackageActionRows) return false;
    const CString product(idProduct ? idProduct : L"");
    const CString key(package ? package : L"");
    if (!FindPair(PackageActionRowCursor, RowProductAndPackage(), product, key, 1)) return false;
    if (actionID) *actionID = TextOf(PackageActionRowCursor, Row::kIdPriceList);
    if (!price) return true;
    *price = PackageActionRowCursor.GetField(Row::kPriceUnit).GetDouble();
    if (inclVAT) *inclVAT = PackageActionRowCursor.GetField(Row::kInclVat).GetInt();
    if (FindPair(PackageActionTierCursor, TierProductAndPackage(), product, key))
        (void)ApplyTiers(PackageActionTierCursor, price, quantity, 1);
    return true;
}

bool CModPriceList::FindActionListOfProduct(const wchar_t* idProduct, const wchar_t* priceList, CString* actionID,
                                            const CDateTime& date) {
    if (actionID) actionID->Empty();
    SetPriceContext(priceList, date);
    if (!HasPackageActionRows || !FindKey(PackageActionRowCursor, idProduct, Row::kIdProduct, 0)) return false;
    if (actionID) *actionID = TextOf(PackageActionRowCursor, Row::kIdPriceList);
    return true;
}

bool CModPriceList::Bonus(const CString& product, const CString& list, CString* bonusProduct, double* bonusMul,
                          double* bonusPcs, Walk& walk) {
    if (!walk.Enter(product, list)) return false;
    bool result = false;
    if (m_rowPairs.Find(RowCursor, ListAndProduct(), list, product)) {
        result = !TextOf(RowCursor, Row::kIdProductBonus).IsEmpty();
        if (result) {
            if (bonusProduct) *bonusProduct = TextOf(RowCursor, Row::kIdProductBonus);
            if (bonusMul) *bonusMul = RowCursor.GetField(Row::kBonusMul).GetDouble();
            if (bonusPcs) *bonusPcs = RowCursor.GetField(Row::kBonusPcs).GetDouble();
        }
    } else if (m_listAnswers.Find(PriceListCursor, list.Text(), List::kIdPriceList)) {
        const CString base = TextOf(PriceListCursor, List::kIdPriceListBase);
        if (!base.IsEmpty() && std::wcscmp(base.Text(), list.Text()) != 0)
            result = Bonus(product, base, bonusProduct, bonusMul, bonusPcs, walk);
    }
    walk.Leave();
    return result;
}

bool CModPriceList::GetProductBonus(const wchar_t* idProduct, const wchar_t* idPriceList, CString* bonusProduct,
                                    double* bonusMul, double* bonusPcs, const CDateTime& /*date*/) {
    if (HasActionRows && m_actionRowAnswers.Find(ActionRowCursor, idProduct, Row::kIdProduct) &&
        !TextOf(ActionRowCursor, Row::kIdProductBonus).IsEmpty()) {
        if (bonusProduct) *bonusProduct = TextOf(ActionRowCursor, Row::kIdProductBonus);
        if (bonusMul) *bonusMul = ActionRowCursor.GetField(Row::kBonusMul).GetDouble();
        if (bonusPcs) *bonusPcs = ActionRowCursor.GetField(Row::kBonusPcs).GetDouble();
        return true;
    }
    Walk walk;
    return Bonus(CString(idProduct ? idProduct : L""), CString(idPriceList ? idPriceList : L""), bonusProduct,
                 bonusMul, bonusPcs, walk);
}

CModPriceList::CCriteriaProductInPriceList::CCriteriaProductInPriceList(const wchar_t* idPriceList,
                                                                        const wchar_t* idClient, bool useBase,
                                                                        bool useUnit,
                                                                        std::unique_ptr<CCriteria> andCriterion,
                                                                        std::unique_ptr<CCriteria> orCriterion)
    : CCriteria(kEqual), m_priceList(idPriceList ? idPriceList : L""), m_client(idClient ? idClient : L""),
      m_useBase(useBase), m_useUnit(useUnit) {
    StampClassRecord();
    m_and = std::move(andCriterion);
    m_or = std::move(orCriterion);
}

bool CModPriceList::CCriteriaProductInPriceList::Test(CField& value, CRecordset* /*recordset*/) {
    const CString product = value.GetText();
    // The unit look-ups move the shared product cursor, which may be the recordset being filtered.
    StPreserveBookmark keep(&SharedProductCursor);
    return ModPriceList().GetBasePrice(nullptr, nullptr, product.Text(), m_priceList.Text(), m_useUnit, m_useBase);
}
