/*
 * Checks, colours and prices a reclamation, and edits the item rows that split its quantity into
 * serial numbers or batches. SelectItems is the common ground: it narrows an item cursor to one
 * reclamation and product and sums the counts. The check and the deletion move the shared cursor
 * g_rsReclaimItem, while CItemSelection opens cursors of its own. A selection is filled by Load,
 * changed in memory by Toggle, SetQuantity and Insert, and reaches the item table only through
 * Save.
 */
#include "documents/ReclaimRules.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/DateTime.h"
#include "products/ModPriceList.h"
#include "products/ProductServices.h"
#include "tables/ClientTables.h"
#include "stock/StockPostingParams.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

namespace reclaim {

// Leaves the cursor restricted to these items after returning; DropItemsOfOldProduct calls it for
// that effect and ignores the sum. A null id is matched as an empty text.
double SelectItems(CRecordsetMaster& items, const wchar_t* idReclaim, const wchar_t* idProduct) {
    replication::ResetRecordsetCriteria(items, true);
    items.SetCriteria(CDbfReclaimItem::kIdReclaim,
                      std::make_unique<CCriteriaString>(idReclaim ? idReclaim : L"", CCriteria::kEqual), 0, true);
    items.SetCriteria(CDbfReclaimItem::kIdProduct,
                      std::make_unique<CCriteriaString>(idProduct ? idProduct : L"", CCriteria::kEqual), 0, false);
    double sum = 0;
    // Rounding at each step keeps binary remainders from piling up: 0.1 + 0.2 becomes the same
    // double as 0.3, which the exact comparison in CheckReclamation relies on.
    for (bool on = items.MoveFirst(true); on; on = items.MoveNext())
        sum = StockPostingParams::RoundQuantity(sum + items.GetField(CDbfReclaimItem::kCount).GetDouble());
    return sum;
}

Check CheckReclamation(const wchar_t* idReclaim, const wchar_t* idProduct, double reclaimPcs) {
    if (!idProduct || !*idProduct) return Check::kValid;
    // The quantity as typed: 0.0009 is no quantity, however it would round.
    if (reclaimPcs < 0.001) return Check::kNoQuantity;
    // An untracked product has no items to add up, so the quantity alone is enough.
    if (!ProductHasSerialsOrBatches(idProduct)) return Check::kValid;
    const double sum = SelectItems(g_rsReclaimItem, idReclaim, idProduct);
    // The exact comparison holds because both sides went through the same rounding: a typed 2.0004
    // becomes 2 and matches items of 1.5 and 0.5.
    return sum == StockPostingParams::RoundQuantity(reclaimPcs) ? Check::kValid : Check::kItemsDiffer;
}

int DropItemsOfOldProduct(const wchar_t* idReclaim, const wchar_t* oldProduct, const wchar_t* newProduct) {
    if (!oldProduct || !*oldProduct || !ProductHasSerialsOrBatches(oldProduct)) return 0;
    // The same product keeps its items; a null new product counts as a different one, so the items
    // go.
    if (newProduct && wcscmp(oldProduct, newProduct) == 0) return 0;
    (void)SelectItems(g_rsReclaimItem, idReclaim, oldProduct);
    int deleted = 0;
    // Begins at the first row each time, because a deleted row leaves the selection and the next
    // one takes its place.
    while (g_rsReclaimItem.MoveFirst(true)) {
        if (!g_rsReclaimItem.Delete()) break;  // a row that stays would be met again
        ++deleted;
    }
    return deleted;
}

bool RowColour(int complete, int warranty, const CDateTime& date, const CDateTime& now, COLORREF* colour) {
    if (complete == 1) return false;
    // Only the value 1 counts as warranty.
    if (warranty != 1) {
        *colour = kColourNoWarranty;
        return true;
    }
    // The limit keeps the time of day of now. A date exactly 30 days back is still orange; one
    // moment earlier turns red.
    CDateTime limit = now;
    limit.AddDays(-30);
    *colour = date.ToFileTime() < limit.ToFileTime() ? kColourOverdue : kColourWarranty;
    return true;
}

bool FetchReclaimPrice(const wchar_t* idProduct, const wchar_t* idClient, double* price) {
    if (!idProduct || !*idProduct || !idClient || !*idClient) return false;
    CRecordsetMaster clients(&g_dbfClient);
    if (!clients.Find(idClient, ColumnKey(CDbfClient::kIdClient))) return false;
    CString list = clients.GetField(CDbfClient::kIdPriceList).GetText();
    // Read before the search for the parent moves the cursor off the client's row. Only one level
    // is climbed: a parent without a price list ends the search.
    const CString parent = clients.GetField(CDbfClient::kIdParent).GetText();
    if (list.IsEmpty() && !parent.IsEmpty() && clients.Find(parent.Text(), ColumnKey(CDbfClient::kIdClient)))
        list = clients.GetField(CDbfClient::kIdPriceList).GetText();
    if (list.IsEmpty()) return false;
    double found = 0;
    // The client's own id is passed even when the list came from its parent. The result goes into
    // a local first, so the caller's price stays as it was on failure.
    if (!ModPriceList().GetSetPrice(&found, nullptr, idProduct, list.Text(), idClient, 1)) return false;
    *price = found;
    return true;
}

// Positive when the price falls: from 100 to 80 over 3 pieces gives 60. A raised price gives a
// negative total.
double RevaluationTotal(double priceOriginal, double priceRevalue, double pieces) {
    return (priceOriginal - priceRevalue) * pieces;
}

double ReplacementTotal(double price1, double pieces1, double price2, double pieces2) {
    return pieces1 * price1 + pieces2 * price2;
}

namespace {

double Round(double q) { return StockPostingParams::RoundQuantity(q); }

// ParseDouble is handed a writable private copy, so the caller's text stays as it is; null is
// parsed as an empty text.
double ParseQuantity(const wchar_t* text) {
    std::wstring copy(text ? text : L"");
    return ParseDouble(copy.data());
}

// Compares character codes, not numbers: "10" comes before "9".
bool ByItem(const CItemSelection::Entry& a, const CItemSelection::Entry& b) {
    return wcscmp(a.idItem.Text(), b.idItem.Text()) < 0;
}

}  // namespace

// The serial flag is worked out from m_idProduct, so that member has to stay declared before
// m_serial.
CItemSelection::CItemSelection(double total, const wchar_t* idReclaim, const wchar_t* idProduct)
    : m_total(Round(total)), m_idReclaim(idReclaim ? idReclaim : L""), m_idProduct(idProduct ? idProduct : L""),
      m_serial(ProductHasSerialNumbers(m_idProduct.Text())) {}

// Begins afresh from the tables, so choices not yet saved are lost.
void CItemSelection::Load() {
    m_entries.clear();
    m_selected = 0;
    CRecordsetMaster items(&g_dbfReclaimItem);
    (void)SelectItems(items, m_idReclaim.Text(), m_idProduct.Text());
    std::set<std::wstring> reclaimed;
    for (bool on = items.MoveFirst(true); on; on = items.MoveNext()) {
        Entry entry;
        entry.idItem = items.GetField(CDbfReclaimItem::kIdItem).GetText();
        // Column 0 is the key by which Save finds this row again.
        entry.rowId = items.GetField(0).GetText();
        entry.ticked = true;
        entry.quantity = items.GetField(CDbfReclaimItem::kCount).GetDouble();
        m_selected = Round(m_selected + entry.quantity);
        reclaimed.insert(entry.idItem.Text());
        m_entries.push_back(entry);
    }
    std::stable_sort(m_entries.begin(), m_entries.end(), ByItem);
    // Marks where the reclaimed entries end. Only the stock entries behind it are sorted at the
    // end, so the reclaimed ones stay on top.
    const size_t offered = m_entries.size();
    CRecordsetMaster stock(&g_dbfStockItem);
    stock.SetCriteria(CDbfStockItem::kIdProduct, std::make_unique<CCriteriaString>(m_idProduct.Text(), CCriteria::kEqual),
                      0, true);
    for (bool on = stock.MoveFirst(true); on; on = stock.MoveNext()) {
        Entry entry;
        entry.idItem = stock.GetField(CDbfStockItem::kIdItem).GetText();
        // A stock row without a number cannot be chosen, and one already reclaimed would be
        // offered twice.
        if (entry.idItem.IsEmpty() || reclaimed.count(entry.idItem.Text())) continue;
        m_entries.push_back(entry);
    }
    std::stable_sort(m_entries.begin() + static_cast<std::ptrdiff_t>(offered), m_entries.end(), ByItem);
}

void CItemSelection::Add(double quantity) { m_selected = Round(m_selected + quantity); }

bool CItemSelection::Toggle(size_t index) {
    if (index >= m_entries.size()) return false;
    Entry& entry = m_entries[index];
    if (entry.ticked) {
        Add(-entry.quantity);
        entry.ticked = false;
        entry.quantity = 0;
        return false;
    }
    // With a total of 5 and 3 already selected, a batch takes the remaining 2 and a serial number
    // takes 1.
    if (m_selected >= m_total) return false;
    entry.ticked = true;
    entry.quantity = m_serial ? 1 : Round(m_total - m_selected);
    Add(entry.quantity);
    return !m_serial;
}

void CItemSelection::SetQuantity(size_t index, const wchar_t* text) {
    if (index >= m_entries.size()) return;
    Entry& entry = m_entries[index];
    // The typed value as it is: 0.0005 is no quantity, however it would round.
    double d = ParseQuantity(text);
    // The entry's old quantity comes out first, so the limit is measured against the others alone.
    // Total 10, others 6, this entry 3: typing 8 gives 6 + 8 > 10 and is cut to 4.
    Add(-entry.quantity);
    if (Round(m_selected + d) > m_total) d = m_total - m_selected;
    // Negative input ends here too and becomes 0, which clears the tick.
    d = d < 0.001 ? 0 : Round(d);
    entry.quantity = d;
    entry.ticked = d > 0;
    Add(d);
}

bool CItemSelection::Insert(const wchar_t* number, const wchar_t* quantity) {
    if (!quantity || !*quantity || !number || !*number) return false;
    // Total 5 with 4 selected cuts a typed 3 to 1. When nothing remains the result is not positive
    // and the next line refuses it.
    double a = std::min(ParseQuantity(quantity), Round(m_total - m_selected));
    if (a <= 0.001) return false;
    a = Round(a);
    auto listed = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return wcscmp(e.idItem.Text(), number) == 0; });
    if (listed != m_entries.end()) {
        // An unticked stock entry held 0 and ends up with just the new amount; a ticked one grows
        // by it.
        listed->ticked = true;
        listed->quantity = Round(listed->quantity + a);
    } else {
        Entry entry;
        entry.idItem = number;
        entry.ticked = true;
        entry.quantity = a;
        m_entries.push_back(entry);
    }
    Add(a);
    return true;
}

bool CItemSelection::Save() {
    CRecordsetMaster items(&g_dbfReclaimItem);
    bool written = true;
    for (const Entry& entry : m_entries) {
        const bool fromRow = !entry.rowId.IsEmpty();
        // A stock entry that was never ticked has no row id and passes through both branches
        // without touching the table.
        if (entry.ticked && entry.quantity > 0) {
            if (fromRow) {
                if (!items.Find(entry.rowId.Text(), ColumnKey(0))) continue;  // gone meanwhile
            } else {
                // The id of the new row is not written back to the entry, so Load comes before
                // another Save.
                if (!items.AddNew()) return false;
                items.GetField(CDbfReclaimItem::kIdReclaim).SetText(m_idReclaim.Text());
                items.GetField(CDbfReclaimItem::kIdProduct).SetText(m_idProduct.Text());
                items.GetField(CDbfReclaimItem::kIdItem).SetText(entry.idItem.Text());
            }
            items.GetField(CDbfReclaimItem::kCount).SetDouble(entry.quantity);
            // Update stands before the &&, so it runs even after an earlier row was refused; one
            // refusal still makes the result false.
            written = items.Update() && written;
        } else if (!entry.ticked && fromRow && items.Find(entry.rowId.Text(), ColumnKey(0))) {
            written = items.Delete() && written;
        }
    }
    return written;
}

}  // namespace reclaim
