/*
 * Searches a table by key through a view that Find sorts on first use and keeps until Reset;
 * FillKeyedCombo sorts a caller's cursor the same way to list names in key order.
 */
#include "documents/KeyLookup.h"

#include "database/DatabaseFile.h"
#include "database/Replication.h"
#include "foundation/DX.h"

CRecordset* CKeyLookup::Find(const wchar_t* key) {
    if (!key || !*key || !m_table || !m_table->IsOpen()) return nullptr;
    if (!m_built) {
        if (m_rows.Table() != m_table) m_rows.Attach(m_table);
        replication::ResetRecordsetCriteria(m_rows, false);
        if (m_rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return nullptr;
        m_rows.SortSlotByColumn(0, ColumnKey(m_keyColumn), 0);
        // Set only after the sort, so a failed build is tried again at the next call.
        m_built = true;
    }
    return m_rows.Find(key, ColumnKey(m_keyColumn)) ? &m_rows : nullptr;
}

CString CKeyLookup::Text(const wchar_t* key, int column) {
    CRecordset* row = Find(key);
    return row ? row->GetField(column).GetText() : CString();
}

void CKeyLookup::Reset() {
    m_built = false;
    m_rows.FreeSortSlot(-1);
}

void FillKeyedCombo(CRecordsetMaster& rows, CDatabaseFile* table, HWND combo, int keyColumn, int nameColumn) {
    if (!combo || !table) return;
    if (rows.Table() != table) rows.Attach(table);
    replication::ResetRecordsetCriteria(rows, false);
    // When the slot cannot be built, the combo is still filled, but without this sort.
    if (rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0) rows.SortSlotByColumn(0, ColumnKey(keyColumn), 0);
    CDX dx(GetParent(combo), 0);
    (void)rows.FillCombo(dx, combo, nameColumn, 0, CRecordset::kFillEmptyFirst | CRecordset::kFillFilterAlways);
}
