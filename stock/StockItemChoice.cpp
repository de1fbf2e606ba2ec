/*
 * Handles the entry of serial numbers and batches for one product of a document: reading the typed
 * quantity, adding or setting an item, and answering OK and Cancel. The items document checks the
 * limits and changes the rows; the code here looks up the item's expiration on the stock before
 * that and writes the row's stock, document and product keys after it. KeepItems has to run before
 * editing starts, because EntryCancel restores from its map.
 */
#include "stock/StockItemChoice.h"

#include <cmath>
#include <vector>

#include "database/StPreserve.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "products/ProductServices.h"
#include "resources/StockFormIds.h"
#include "stock/StockPostingParams.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"

namespace stockitems {

namespace {

using Item = StockItemColumns;

// Column index in g_dbfProduct, so it has to follow that table's column order.
constexpr int kProductPackaging = 14;

double Round(double q) { return StockPostingParams::RoundQuantity(q); }

bool AskYesNo(HWND owner, const CString& text, UINT icon) {
    return seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_YESNO | icon) == IDYES;
}

CString Loaded(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

CString ProductName(const CString& idProduct) {
    const CString name = GetProductName(idProduct.Text());
    return name.IsEmpty() ? CString(L"N/A") : name;
}

// The expiration the stock's row of the item carries; invalid when it has none.
CDateTime StockExpiration(const wchar_t* idStock, const CString& idProduct, const wchar_t* idItem) {
    // A separate recordset on the same table, so the search does not move the module's own
    // ItemCursor.
    CRecordsetMaster rows(StockModule().ItemCursor.Table());
    rows.SetCriteria(Item::kIdStock, std::make_unique<CCriteriaString>(idStock ? idStock : L"", CCriteria::kEqual), 0, true);
    rows.SetCriteria(Item::kIdProduct, std::make_unique<CCriteriaString>(idProduct.Text(), CCriteria::kEqual), 0, false);
    rows.SetCriteria(Item::kIdItem, std::make_unique<CCriteriaString>(idItem, CCriteria::kEqual), 0, false);
    if (rows.MoveFirst(true)) return rows.GetField(Item::kExpiration).GetDateTime();
    return CDateTime();
}

void FillKeys(CModStock::CModStockItemsDocument& items, const wchar_t* idStock) {
    CRecordsetMaster* row = items.Bound;
    if (!row || !row->IsOnRow()) return;
    row->GetField(Item::kIdStock).SetText(idStock ? idStock : L"");
    row->GetField(Item::kIdDoc).SetText(items.Document.Text());
    row->GetField(Item::kIdProduct).SetText(items.Product.Text());
    (void)row->Update();
}

}  // namespace

CString ProductPackaging(const wchar_t* idProduct) {
    CRecordsetMaster products(&g_dbfProduct);
    products.SetCriteria(CDbfProduct::kIdProduct,
                         std::make_unique<CCriteriaString>(idProduct ? idProduct : L"", CCriteria::kEqual), 0, true);
    return products.MoveFirst(true) ? products.GetField(kProductPackaging).GetText() : CString();
}

// A comma counts as the decimal point, so "2,5" gives 2.5. Blank text or leftover characters give
// 1, as with "abc", "3x" or "1,234.5", which turns into "1.234.5". Zero and negative numbers are
// returned as typed, so the caller has to handle them.
double ParseEntryQuantity(const wchar_t* text) {
    std::wstring typed(text ? text : L"");
    for (wchar_t& c : typed)
        if (c == L',') c = L'.';
    while (!typed.empty() && typed.back() == L' ') typed.pop_back();
    size_t start = typed.find_first_not_of(L' ');
    if (start == std::wstring::npos) return 1;
    wchar_t* end = nullptr;
    const double value = std::wcstod(typed.c_str() + start, &end);
    if (end == typed.c_str() + start || *end) return 1;
    return Round(value);
}

// With 5 required, a strict document stops at a total of 5. Rounding the rest keeps a
// floating-point remainder from allowing one more.
bool CanAddMore(CModStock::CModStockItemsDocument& items) {
    return !items.Strict || Round(items.Required - items.GetTotalQuantity()) > 0;
}

bool AddItem(CModStock::CModStockItemsDocument& items, const wchar_t* idItem, double quantity, const wchar_t* idStock) {
    // A serial number stands for one piece, whatever quantity was typed.
    if (items.SerialMode) quantity = 1;
    quantity = Round(quantity);
    if (!idItem || !*idItem || quantity < 0.001) return false;
    if (!items.CheckAddedQuantity(idItem, quantity)) return false;
    const CDateTime expiration = StockExpiration(idStock, items.Product, idItem);
    if (items.AddItemQuantity(idItem, quantity, &expiration) || (items.Bound && items.Bound->IsOnRow()))
        FillKeys(items, idStock);
    return true;
}

void SetEntry(CModStock::CModStockItemsDocument& items, const wchar_t* idItem, double quantity, const wchar_t* idStock,
              const CDateTime* date) {
    // At quantity 0 a row under the cursor is not reason enough to write the keys; only
    // SetEntryQuantity's result is.
    if (items.SetEntryQuantity(idItem, Round(quantity), date) || (quantity > 0 && items.Bound && items.Bound->IsOnRow()))
        FillKeys(items, idStock);
}

// A refused quantity is cut to what is possible: asking for 5 where CheckItem reports 3 sets 3 and
// still returns true. False means nothing was set.
bool ChooseQuantity(CModStock::CModStockItemsDocument& items, const wchar_t* idItem, double quantity,
                    const wchar_t* idStock, HWND owner) {
    if (quantity < 0) quantity = 0;
    double most = 0;
    const CDateTime date = StockExpiration(idStock, items.Product, idItem);
    if (items.CheckItem(idItem, quantity, &most, 0, owner)) {
        SetEntry(items, idItem, quantity, idStock, &date);
        return true;
    }
    if (most > 0) {
        SetEntry(items, idItem, most, idStock, &date);
        return true;
    }
    return false;
}

// Keyed by item ID, so if an ID occurs twice the later row's quantity stands. An unbound document
// gives an empty map.
std::map<std::wstring, double> KeepItems(CModStock::CModStockItemsDocument& items) {
    std::map<std::wstring, double> kept;
    if (!items.Bound) return kept;
    StPreserveBookmark keep(items.Bound);
    for (bool on = items.Bound->MoveFirst(); on; on = items.Bound->MoveNext())
        kept[items.Bound->GetField(Item::kIdItem).GetText().Text()] = items.Bound->GetField(Item::kStockPcs).GetDouble();
    return kept;
}

// On a mismatch Yes closes with kClosedCancel and No stays in the form.
CloseAnswer EntryOk(CModStock::CModStockItemsDocument& items, HWND owner) {
    if (!items.HasQuantityMismatch()) return kClosedOk;
    CString text;
    text.Format(Loaded(IDS_ITEM_MISMATCH_ASCII).Text(), ProductName(items.Product).Text());
    return AskYesNo(owner, text, MB_ICONWARNING) ? kClosedCancel : kStay;
}

CloseAnswer EntryCancel(CModStock::CModStockItemsDocument& items, const std::map<std::wstring, double>& kept,
                        const wchar_t* idStock, HWND owner) {
    if (!AskYesNo(owner, Loaded(IDS_ITEM_CANCEL_QUESTION), MB_ICONWARNING)) return kStay;
    // What was entered in this form goes; what the document held before comes back.
    const std::map<std::wstring, double> now = KeepItems(items);
    // Both loops compare against the copies, since SetEntryQuantity changes the rows. If the form
    // opened with A=2 and B=1 and now holds A=3 and C=1, then C goes to 0, A back to 2 and B back
    // to 1.
    for (const auto& [item, quantity] : now)
        if (!kept.count(item)) items.SetEntryQuantity(item.c_str(), 0, nullptr);
    for (const auto& [item, quantity] : kept) {
        const auto found = now.find(item);
        if (found == now.end() || Round(found->second) != Round(quantity)) SetEntry(items, item.c_str(), quantity, idStock, nullptr);
    }
    // The restored items may still miss the requirement, so the mismatch question can follow.
    return EntryOk(items, owner);
}

// The answers work the other way round from EntryOk: Yes stays, No closes with kClosedCancel. The
// message shows whole numbers, so a total of 2.5 appears as 2.
CloseAnswer SelectOk(CModStock::CModStockItemsDocument& items, HWND owner) {
    const double total = items.GetTotalQuantity();
    if (!items.Strict || Round(total) == Round(items.Required)) return kClosedOk;
    CString text;
    text.Format(Loaded(IDS_ITEM_SELECT_MISMATCH).Text(), ProductName(items.Product).Text(),
                static_cast<int>(items.Required), static_cast<int>(total));
    return AskYesNo(owner, text, MB_ICONQUESTION) ? kStay : kClosedCancel;
}

// Unlike EntryCancel, this puts no quantities back, and it asks only when the document is strict.
CloseAnswer SelectCancel(CModStock::CModStockItemsDocument& items, HWND owner) {
    if (items.Strict && !AskYesNo(owner, Loaded(IDS_ITEM_CANCEL_QUESTION), MB_ICONWARNING)) return kStay;
    return kClosedCancel;
}

}  // namespace stockitems
