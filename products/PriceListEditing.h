// What the price-list forms do to the price-list tables, kept apart from the
// windows so it runs in console tests: the identifier a new list proposes,
// the shared cursors the frame prepares, the filter of a list's rows and
// tiers, the tier row of a product row and the virtual price-list update
// that recomputes a derived list from its base list.
#pragma once
#include <windows.h>

#include <array>

#include "database/RecordsetMaster.h"
#include "foundation/Context.h"
#include "foundation/String.h"

namespace pricelists {

// The kind letters of PRLI.IDType.
constexpr wchar_t kPriceList = L'P';
constexpr wchar_t kDiscountList = L'D';
constexpr wchar_t kAction = L'A';

// The string-table template a new list of the kind is named from ("PL#J3", "DI#J3", "AC#J3").
UINT DefaultIdTemplate(wchar_t kind);
// A new list identifier no list holds: the page's "IDTemplate" setting when it has one, else the
// kind's default template. Fails (out empty) when every number of the template is taken.
[[nodiscard]] HRESULT ProposeListId(IContext* page, wchar_t kind, CString* out);

// Sort orders 0, 1 and 2 of SharedPriceListByTypeCursor over the visible "P", "D" and "A" lists
// and order 0 of SharedPriceListCursor over every visible list, each by IDPriceList, built
// unless they stand; no column criterion is left on either cursor. Then the engine's cursors.
void PrepareSharedPriceListCursors();

// The rows (SharedPriceListRowCursor) and tiers (SharedPriceListTierCursor) of one list; the
// tiers get their second sort order by (IDProduct, IDPricePkg) for the tier look-ups.
void FilterListRows(const wchar_t* idPriceList);
// Stands SharedPriceListTierCursor on the tier row of the price-list row: the same product and
// its package (IDPricePkg = IDPriceListPackage). False when the row has none.
bool FindTierOfRow(CRecordset& row);

// The 15 tier edits of the item page: quantity, price and discount of tiers 1 to 5.
constexpr int kTierEditCount = 15;
using TierTexts = std::array<CString, kTierEditCount>;
// The tier column edit i shows.
int TierEditColumn(int i);
// The texts of the row's tier row; all empty without one.
TierTexts LoadTierTexts(CRecordset& row);
// Writes the texts into the row's tier row. Without one, a tier row of the row's list, product
// and package is added only when a text is not empty. False when a write failed.
[[nodiscard]] bool SaveTierTexts(CRecordset& row, const TierTexts& texts);

enum class UpdateResult {
    kNoBase,     // the list names no base list: nothing changed
    kDone,       // every row that follows its base was recomputed (or skipped on a Yes)
    kTakenBack,  // a No: every row recomputed by this run has its old price again
};
// Recomputes PriceUnit of every row of the current list of SharedPriceListFormCursor that follows
// its base list (MaualUpdate 0) as (100 - Coefficient) x base price / 100 - Offset. A product the
// base list lacks, or whose base price is empty, is asked about: Yes skips it, No puts back the
// prices this run changed and ends. The changes stay pending in the row table.
UpdateResult UpdateVirtualPriceList(HWND owner = nullptr);

}  // namespace pricelists
