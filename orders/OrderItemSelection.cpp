/*
 * Builds and edits the list of serial numbers or batches that one order takes of one product. Load
 * fills the entries from the order's item rows and from the stock, the editing methods change them
 * in memory, and Save writes them back. Load must come before Save, which recognises existing rows
 * by the ROWID noted there. Throughout, m_total is kept equal to the sum of the entries' counts,
 * and what may still be taken is m_maximum less m_total.
 */
#include "orders/OrderItemSelection.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "products/ProductServices.h"
#include "resources/OrderLineIds.h"
#include "resources/OrderModuleIds.h"
#include "stock/ModStock.h"
#include "tables/OrderTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

namespace {

using Item = CDbfOrderDetailItem;

// A batch number that reads as a date: d.m.yyyy, yyyymmdd or yymmdd.
CDateTime DateOfNumber(const CString& number) {
    // The formats are tried in this order and the first valid reading wins. The result is switched
    // to the plain date kind whichever format matched; a number that fits none gives an empty
    // date.
    for (int kind : {CDateTime::kDate, CDateTime::kCompactDate, CDateTime::kShortCompactDate}) {
        CDateTime date;
        date.SetKind(kind);
        if (date.Parse(number.Text()) && date.IsValid()) {
            date.SetKind(CDateTime::kDate);
            return date;
        }
    }
    return CDateTime();
}

double ParseCount(const wchar_t* text) { return CModOrder::ParseQuantity(text ? text : L""); }

}  // namespace

// A negative maximum becomes 999999, the value from which Unlimited reports no limit. The
// product's traits are read once here and hold for the object's life.
COrderItemSelection::COrderItemSelection(const wchar_t* idOrder, const wchar_t* idProduct, double maximum,
                                         bool addAllowed)
    : m_idOrder(idOrder ? idOrder : L""), m_idProduct(idProduct ? idProduct : L""),
      m_maximum(maximum < 0 ? 999999 : maximum), m_addAllowed(addAllowed) {
    m_serial = ProductHasSerialNumbers(m_idProduct.Text());
    m_batch = ProductHasBatches(m_idProduct.Text());
    m_expires = ProductHasExpiration(m_idProduct.Text());
    m_ignoresStock = ProductIgnoresStock(m_idProduct.Text());
}

// Stock limits a count only if the order moves stock other than inwards, option R is off and the
// product does not ignore stock.
bool COrderItemSelection::StockBinds() const {
    CModOrder& module = OrderModule();
    const int kind = module.StockKind();
    return kind != CModOrder::kStockNone && kind != CModOrder::kStockIn && !module.HasOption(CModOrder::kOptionR) &&
           !m_ignoresStock;
}

void COrderItemSelection::Load(bool editable) {
    m_entries.clear();
    m_total = 0;
    CModStock& stock = StockModule();
    stock.SelectProductItems(m_idProduct.Text(), nullptr, m_ignoresStock ? 0 : 1, 1, 1);
    CRecordsetMaster& onStock = stock.ItemCursor;
    // On success the cursor is left on the found row, and the caller reads the stock quantity from
    // there.
    auto findOnStock = [&](const CString& id) {
        for (bool on = onStock.MoveFirst(); on; on = onStock.MoveNext())
            if (onStock.GetField(CDbfStockItem::kIdItem).GetText().Equals(id.Text())) return true;
        return false;
    };
    CRecordsetMaster items(&g_dbfOrderDetailItem);
    items.SetCriteria(Item::kIdOrder, std::make_unique<CCriteriaString>(m_idOrder.Text(), CCriteria::kEqual), 0, true);
    items.SetCriteria(Item::kIdProduct, std::make_unique<CCriteriaString>(m_idProduct.Text(), CCriteria::kEqual), 0,
                      false);
    if (items.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        items.SortSlotByColumn(0, ColumnKey(Item::kIdItem), 0);
    for (bool on = items.MoveFirst(); on; on = items.MoveNext()) {
        Entry entry;
        entry.idItem = items.GetField(Item::kIdItem).GetText();
        entry.rowId = items.GetField(replication::kRowId).GetText();
        entry.ticked = true;
        entry.count = items.GetField(Item::kCount).GetDouble();
        entry.expiration = items.GetField(Item::kExpiration).GetDateTime();
        if (findOnStock(entry.idItem)) {
            entry.onStock = true;
            entry.stock = onStock.GetField(CDbfStockItem::kStockPcs).GetDouble();
        }
        m_total += entry.count;
        m_entries.push_back(entry);
    }
    // A read-only view shows just what the order already holds.
    if (!editable) return;
    for (bool on = onStock.MoveFirst(); on; on = onStock.MoveNext()) {
        const CString id = onStock.GetField(CDbfStockItem::kIdItem).GetText();
        // Numbers already in the order were added above with their stock, so each is offered once.
        // The entries added here start unticked with a count of 0 and leave the total alone.
        if (std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.idItem.Equals(id.Text()); }))
            continue;
        Entry entry;
        entry.idItem = id;
        entry.onStock = true;
        entry.stock = onStock.GetField(CDbfStockItem::kStockPcs).GetDouble();
        entry.expiration = onStock.GetField(CDbfStockItem::kExpiration).GetDateTime();
        m_entries.push_back(entry);
    }
}

// With a maximum of 10, a total of 7 and 2 on stock, a count of 5 is cut to 3 and, where stock
// binds, to 2. The entry's own former count must already be out of m_total, or it would be held
// against itself. Negative or tiny results become 0.
double COrderItemSelection::Cut(const Entry& entry, double count) const {
    count = std::min(count, m_maximum - m_total);
    if (StockBinds()) count = std::min(count, entry.stock);
    return count < 0.001 ? 0 : count;
}

bool COrderItemSelection::Toggle(size_t index) {
    if (index >= m_entries.size()) return false;
    Entry& entry = m_entries[index];
    if (entry.ticked) {
        entry.ticked = false;
        m_total -= entry.count;
        entry.count = 0;
        return false;
    }
    // Nothing is left to take, so the entry stays unticked. The margin absorbs rounding in the
    // running total.
    if (m_total >= m_maximum - 0.0005) return false;
    const bool tracked = m_serial || m_batch;
    // A serial number or batch starts with 1; any other product takes the whole remainder, for
    // example 6 when 4 of 10 are used.
    entry.count = tracked ? 1 : m_maximum - m_total;
    entry.ticked = true;
    m_total += entry.count;
    return !tracked;
}

void COrderItemSelection::SetCount(size_t index, const wchar_t* text) {
    if (index >= m_entries.size()) return;
    Entry& entry = m_entries[index];
    double count = ParseCount(text);
    // A quantity that cannot be rounded leaves the entry and the total as they were.
    if (!RoundToAllowedQuantity(nullptr, m_idProduct.Text(), count, false)) return;
    // The old count is released before cutting. With a maximum of 10, a total of 9 and an entry of
    // 4, typing 7 gives 5, not 1, when stock does not bind.
    m_total -= entry.count;
    entry.count = Cut(entry, count);
    entry.ticked = entry.count > 0;
    m_total += entry.count;
}

bool COrderItemSelection::Add(HWND window, const wchar_t* countText, const wchar_t* number) {
    if (!countText || !*countText) return false;
    double count = std::min(ParseCount(countText), m_maximum - m_total);
    if (count <= 0.001) return false;
    if (!RoundToAllowedQuantity(window, m_idProduct.Text(), count, false)) return false;
    const CString n(number ? number : L"");
    if (n.IsEmpty()) return false;
    // A number already listed is ticked and gets the count on top of its own, so no second entry
    // arises.
    for (Entry& entry : m_entries)
        if (entry.idItem.Equals(n.Text())) {
            entry.ticked = true;
            entry.count += count;
            m_total += count;
            return true;
        }
    Entry entry;
    entry.idItem = n;
    CModStock& stock = StockModule();
    stock.SelectProductItems(m_idProduct.Text(), nullptr, 0, 1, 1);
    for (bool on = stock.ItemCursor.MoveFirst(); on; on = stock.ItemCursor.MoveNext())
        if (stock.ItemCursor.GetField(CDbfStockItem::kIdItem).GetText().Equals(n.Text())) {
            entry.onStock = true;
            entry.stock = stock.ItemCursor.GetField(CDbfStockItem::kStockPcs).GetDouble();
            entry.expiration = stock.ItemCursor.GetField(CDbfStockItem::kExpiration).GetDateTime();
            break;
        }
    // A number unknown to the stock is refused only when the product heeds stock and the module
    // forbids overdrawing it.
    if (!entry.onStock && !m_ignoresStock && OrderModule().ForbidsStockOverdraw()) {
        CString text;
        text.Format(OrderText(IDS_ORDER_ITEM_NOT_ON_STOCK).Text(), n.Text());
        (void)ShowOrderMessage(window, text, MB_OK);
        return false;
    }
    // The date is read from the number only when no stock row supplied one.
    if (m_expires && !entry.onStock) entry.expiration = DateOfNumber(n);
    entry.ticked = true;
    entry.count = count;
    m_total += count;
    m_entries.push_back(entry);
    return true;
}

bool COrderItemSelection::Validate(HWND window) const {
    if (!m_expires) return true;
    for (const Entry& entry : m_entries) {
        if (!entry.ticked || entry.count <= 0) continue;
        // A year of 0 counts as no expiration. The check stops at the first offending entry, so
        // one message appears at a time.
        if (entry.expiration.IsValid() && entry.expiration.Time().wYear != 0) continue;
        CString text;
        text.Format(OrderText(IDS_ORDER_BATCH_NO_EXPIRATION).Text(), entry.idItem.Text());
        (void)ShowOrderMessage(window, text, MB_OK);
        return false;
    }
    return true;
}

// Entries without a tick or count lose their row if they had one, known rows are updated, and the
// rest are added.
void COrderItemSelection::Save() {
    CRecordsetMaster rows(&g_dbfOrderDetailItem);
    auto find = [&](const CString& rowId) {
        return !rowId.IsEmpty() && rows.Find(rowId.Text(), ColumnKey(replication::kRowId));
    };
    for (const Entry& entry : m_entries) {
        const bool keep = entry.ticked && entry.count > 0;
        if (!keep) {
            if (find(entry.rowId)) (void)rows.Delete();
            continue;
        }
        if (!find(entry.rowId)) {
            if (!rows.AddNew()) continue;
            rows.GetField(Item::kIdOrder).SetText(m_idOrder.Text());
            rows.GetField(Item::kIdProduct).SetText(m_idProduct.Text());
            rows.GetField(Item::kIdItem).SetText(entry.idItem.Text());
        }
        rows.GetField(Item::kCount).SetDouble(entry.count);
        // Without a valid expiration the row's field is left as it is.
        if (entry.expiration.IsValid()) rows.GetField(Item::kExpiration).SetDateTime(entry.expiration);
        (void)rows.Update();
    }
    // The rows were written through a separate cursor, so the shared one is queried again and then
    // narrowed to this order.
    CRecordsetMaster& shared = g_rsOrderDetailItem;
    shared.Requery();
    replication::ResetRecordsetCriteria(shared, true);
    shared.SetCriteria(Item::kIdOrder, std::make_unique<CCriteriaString>(m_idOrder.Text(), CCriteria::kEqual), 0, false);
}
