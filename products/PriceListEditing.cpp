/*
 * Works on price lists through shared cursors, so the criteria and position one function leaves
 * are what the next one starts from. FilterListRows narrows rows and tiers to one list and sorts
 * the tiers; FindTierOfRow searches that order, and loading and saving tier texts both begin with
 * it, so the filter has to run first. The update from a base list reads the form's current list,
 * then works on two cursors of its own and remembers replaced prices in case the user refuses.
 */
#include "products/PriceListEditing.h"

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "database/Bookmark.h"
#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Resource.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "products/ModPriceList.h"
#include "products/ProductServices.h"
#include "resources/PriceListIds.h"
#include "resources/StringIds.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"

namespace pricelists {

namespace {

using List = CDbfPriceList;
using Row = CDbfPriceListDetail;
using Tier = CDbfPriceListDiscount;

constexpr int kOwnerColumn = 3;  // AID
constexpr int kTierSlot = 1;     // the tiers by (IDProduct, IDPricePkg)

// The array is passed without a length; -1 ends it.
const int16_t kTierProductAndPackage[] = {Tier::kIdProduct, Tier::kIdPackage, -1};

const ColumnKey& TierKey() {
    static const ColumnKey key = ColumnKey::List(kTierProductAndPackage);
    return key;
}

CString TextOf(CRecordset& rs, int column) { return rs.GetField(column).GetText(); }

CString LoadText(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance ? g_hInstance : GetModuleHandleW(nullptr), id);
    return text;
}

int Ask(HWND owner, const CString& text, UINT type) {
    return seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), type);
}

// A number column compares by value: "10" typed over a stored "10.000" is no change.
bool SameNumberText(const CString& stored, const CString& typed) {
    // Empty is not zero: clearing a stored "0" counts as a change, while two empty texts are
    // equal.
    if (stored.IsEmpty() || typed.IsEmpty()) return stored.IsEmpty() == typed.IsEmpty();
    std::wstring a(stored.Text()), b(typed.Text());
    return ParseDouble(a.data()) == ParseDouble(b.data());
}

}  // namespace

UINT DefaultIdTemplate(wchar_t kind) {
    switch (kind) {
    case kDiscountList: return IDS_IDTEMPLATE_1566;
    case kAction: return IDS_IDTEMPLATE_1567;
    // Serves 'P' and also any letter not listed above.
    default: return IDS_IDTEMPLATE_1558;
    }
}

HRESULT ProposeListId(IContext* page, wchar_t kind, CString* out) {
    return GenerateIdForFormByResource(page, &g_dbfPriceList, List::kIdPriceList, DefaultIdTemplate(kind), out);
}

void PrepareSharedPriceListCursors() {
    CRecordsetMaster& byType = SharedPriceListByTypeCursor;
    // One invalid order is enough to rebuild all three, because the reset below applies to the
    // whole cursor.
    if (!byType.Slot(0).IsValid() || !byType.Slot(1).IsValid() || !byType.Slot(2).IsValid()) {
        replication::ResetRecordsetCriteria(byType, true);
        const wchar_t* const kinds[] = {L"P", L"D", L"A"};
        for (int slot = 0; slot < 3; ++slot) {
            // The criterion in force during a build decides which rows the slot gets, so it is set
            // before each one: slot 0 takes "P", 1 "D", 2 "A".
            byType.SetCriteria(List::kIdType, std::make_unique<CCriteriaString>(kinds[slot]), 0, false);
            if (byType.BuildSortSlot(slot, CRecordsetMaster::kNaturalOrder) >= 0)
                byType.SortSlotByColumn(slot, ColumnKey(List::kIdPriceList), 0);
        }
        // Drops the "A" criterion left by the last pass, which would otherwise narrow later use of
        // the cursor.
        byType.SetCriteria(-1, nullptr, 0, false);
    }
    CRecordsetMaster& all = SharedPriceListCursor;
    if (!all.Slot(0).IsValid()) {
        replication::ResetRecordsetCriteria(all, true);
        if (all.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
            all.SortSlotByColumn(0, ColumnKey(List::kIdPriceList), 0);
        all.SetCriteria(-1, nullptr, 0, false);
    }
    ModPriceList().PreparePriceListCursors();
}

void FilterListRows(const wchar_t* idPriceList) {
    // Null filters like an empty identifier instead of leaving the previous list's filter in
    // force.
    const wchar_t* list = idPriceList ? idPriceList : L"";
    // The row list keeps its own sorted views of the rows: only the criteria change.
    replication::ResetRecordsetCriteria(SharedPriceListRowCursor, false);
    SharedPriceListRowCursor.SetCriteria(Row::kIdPriceList, std::make_unique<CCriteriaString>(list), 0, true);
    CRecordsetMaster& tiers = SharedPriceListTierCursor;
    replication::ResetRecordsetCriteria(tiers, true);
    tiers.SetCriteria(Tier::kIdPriceList, std::make_unique<CCriteriaString>(list), 0, true);
    // Built after the criterion is set, so the order covers this list's tiers.
    if (tiers.BuildSortSlot(kTierSlot, CRecordsetMaster::kNaturalOrder) >= 0)
        tiers.SortSlotByColumn(kTierSlot, TierKey(), 0);
}

// Moves the shared tier cursor even when the answer is false, so its position is of use just after
// true.
bool FindTierOfRow(CRecordset& row) {
    if (!row.IsOnRow()) return false;
    const CString product = TextOf(row, Row::kIdProduct);
    const CString package = TextOf(row, Row::kIdPackage);
    CRecordsetMaster& tiers = SharedPriceListTierCursor;
    CString joined(product);
    joined.AppendString(package);
    // The slot is ordered by the two texts run together, so ("P1", "1X") and ("P11", "X") meet
    // there: the rows of the joined text are checked one by one.
    tiers.SetAfterLast();
    // The high 16 bits carry the slot number: slot 1 adds 0x10000 to the flags.
    if (!tiers.Find(joined.Text(), TierKey(), CRecordset::kFindInSlot | (static_cast<uint32_t>(kTierSlot) << 16)))
        return false;
    // Walks forward from the first row of the joined text. For ("P1", "1X") the text is "P11X"; a
    // tier of ("P11", "X") is passed over, and the walk ends without a match at the first
    // different text or at the end.
    for (int position = tiers.Position();; ++position) {
        if (!tiers.Move(position) || !tiers.GetKeyText(TierKey()).Equals(joined.Text())) return false;
        if (TextOf(tiers, Tier::kIdProduct).Equals(product.Text()) &&
            TextOf(tiers, Tier::kIdPackage).Equals(package.Text()))
            return true;
    }
}

// Counts on the three columns of a tier lying side by side. Edit 7 gives tier 7 / 3 + 1 = 3 and
// offset 7 % 3 = 1, the price of tier 3.
int TierEditColumn(int i) { return Tier::TierColumn(i / 3 + 1) + i % 3; }

TierTexts LoadTierTexts(CRecordset& row) {
    TierTexts texts;
    if (!FindTierOfRow(row)) return texts;
    for (int i = 0; i < kTierEditCount; ++i) {
        CString text = TextOf(SharedPriceListTierCursor, TierEditColumn(i));
        if (!text.IsEmpty()) text.TrimNumber();
        texts[static_cast<size_t>(i)] = text;
    }
    return texts;
}

// Writes to the tier row FindTierOfRow stands on, or to one added here; both paths share the loop
// below.
bool SaveTierTexts(CRecordset& row, const TierTexts& texts) {
    if (!row.IsOnRow()) return false;
    CRecordsetMaster& tiers = SharedPriceListTierCursor;
    if (!FindTierOfRow(row)) {
        bool any = false;
        for (const CString& text : texts) any = any || !text.IsEmpty();
        // Empty edits make no tier row: a product without tiers keeps none.
        if (!any) return true;
        const CString product = TextOf(row, Row::kIdProduct);
        const CString package = TextOf(row, Row::kIdPackage);
        CString joined(product);
        joined.AppendString(package);
        // The joined text given to AddNew is a key of this order, so the order is selected first.
        tiers.SelectSortSlot(kTierSlot);
        if (!tiers.AddNew(joined.Text())) return false;
        // The tier takes over the owner of its price row; both tables are addressed with the same
        // column number.
        tiers.GetField(kOwnerColumn).SetText(TextOf(row, kOwnerColumn).Text());
        tiers.GetField(Tier::kIdPriceList).SetText(TextOf(row, Row::kIdPriceList).Text());
        tiers.GetField(Tier::kIdProduct).SetText(product.Text());
        tiers.GetField(Tier::kIdPackage).SetText(package.Text());
    }
    bool changed = false;
    for (int i = 0; i < kTierEditCount; ++i) {
        const int column = TierEditColumn(i);
        const CString& typed = texts[static_cast<size_t>(i)];
        // Skipping equal numbers keeps an untouched tier row from being written again.
        if (SameNumberText(TextOf(tiers, column), typed)) continue;
        // The edits take "," as the decimal point, as every number edit of the program does.
        std::wstring text(typed.Text());
        for (wchar_t& c : text)
            if (c == L',') c = L'.';
        tiers.GetField(column).SetText(text.c_str());
        changed = true;
    }
    // With no column changed there is nothing to save, and that counts as success.
    return !changed || tiers.Update();
}

// Recomputes row by row and asks as it goes, so a No can come after many prices were already
// replaced; takeBack then undoes those.
UpdateResult UpdateVirtualPriceList(HWND owner) {
    CRecordsetMaster& lists = SharedPriceListFormCursor;
    const CString base = lists.IsOnRow() ? TextOf(lists, List::kIdPriceListBase) : CString();
    if (base.IsEmpty()) {
        (void)Ask(owner, LoadText(IDS_PRICE_LIST_NO_BASE), MB_OK | MB_ICONERROR);
        return UpdateResult::kNoBase;
    }
    const CString list = TextOf(lists, List::kIdPriceList);
    const double coefficient = lists.GetField(List::kCoefficient).GetDouble();
    const double offset = lists.GetField(List::kOffset).GetDouble();

    // A cursor of its own leaves the form's cursors where the user has them.
    CRecordsetMaster rows(&g_dbfPriceListDetail);
    replication::ResetRecordsetCriteria(rows, true);
    rows.SetCriteria(Row::kIdPriceList, std::make_unique<CCriteriaString>(list.Text()), 0, true);
    CRecordsetMaster baseRows(&g_dbfPriceListDetail);
    replication::ResetRecordsetCriteria(baseRows, true);
    baseRows.SetCriteria(Row::kIdPriceList, std::make_unique<CCriteriaString>(base.Text()), 0, true);
    // Sorted by product because the loop looks up each product in this slot.
    if (baseRows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        baseRows.SortSlotByColumn(0, ColumnKey(Row::kIdProduct), 0);

    // The prices this run replaced: a No puts back exactly these, and nothing else the user has
    // not saved yet (rows added or prices typed in the same form) is lost with them.
    struct Replaced {
        CBookmark where;
        // Kept as text, so a price that was empty comes back empty and not as 0.
        CString price;
    };
    std::vector<Replaced> replaced;
    auto takeBack = [&] {
        // Undoes the latest change first; a row whose bookmark can no longer be reached is passed
        // over.
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            if (!rows.SetBookmark(it->where)) continue;
            rows.GetField(Row::kPriceUnit).SetText(it->price.Text());
            UpdateOrTell(rows, owner);
        }
    };

    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) {
        if (rows.GetField(Row::kManualUpdate).GetInt() != 0) continue;
        const CString product = TextOf(rows, Row::kIdProduct);
        // Keeps the search from starting at the row found for the previous product, so among base
        // rows of one product the first is taken.
        baseRows.SetAfterLast();
        const bool found = baseRows.Find(product.Text(), ColumnKey(Row::kIdProduct), CRecordset::kFindInSlot);
        // Doubles as the flag: 0 means the base price can be used without asking.
        UINT question = 0;
        if (!found) question = IDS_PRICE_LIST_BASE_LACKS_PRODUCT;
        else if (TextOf(baseRows, Row::kPriceUnit).IsEmpty()) question = IDS_PRICE_LIST_BASE_LACKS_PRICE;
        if (question) {
            const CString name = GetProductName(product.Text());
            CString text;
            // The order of name, product and base list must match the placeholders in both string
            // resources.
            text.Format(LoadText(question).Text(), name.Text(), product.Text(), base.Text());
            // No is the default button, and an answer other than Yes ends the run.
            if (Ask(owner, text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES) continue;
            takeBack();
            return UpdateResult::kTakenBack;
        }
        const double price = baseRows.GetField(Row::kPriceUnit).GetDouble();
        // Must come before the new price is set, or the remembered text would be the new price.
        replaced.push_back({rows.GetBookmark(), TextOf(rows, Row::kPriceUnit)});
        // With coefficient 10, offset 5 and base price 200: 90 * 200 / 100 - 5 = 175. A negative
        // coefficient raises the price: -10 gives 220 before the offset.
        rows.GetField(Row::kPriceUnit).SetDouble((100 - coefficient) * price / 100 - offset);
        UpdateOrTell(rows, owner);
    }
    return UpdateResult::kDone;
}

}  // namespace pricelists
