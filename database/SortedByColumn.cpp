#include "database/SortedByColumn.h"

#include <algorithm>
#include <climits>

#include "database/DatabaseFile.h"
#include "database/Recordset.h"
#include "database/RecordsetMaster.h"

CSortedByColumn::CSortedByColumn(int column) : m_column(column) {}

CSortedByColumn::~CSortedByColumn() = default;

bool CSortedByColumn::RowsWith(CDatabaseFile* table, const wchar_t* text, std::vector<int32_t>* rows) {
    CRecordsetMaster* view = ViewOf(table);
    if (!view) return false;
    const SortSlot& slot = view->Slot(0);
    const ColumnKey key(m_column);
    // Searched and compared as the view was sorted: by the column's own type.
    const int type = static_cast<int>(table->GetFieldInfo(m_column, CDatabaseFile::kInfoType) & 0xFF);
    view->SelectSortSlot(0);
    int found = 0;
    if (slot.count <= 0 || !view->SearchSortSlot(0, text, key, static_cast<uint32_t>(type), 0, 0, &found)) return true;
    // Keys equal by the view's order stand together.
    CRecordset cursor(view);
    for (int p = found; p < slot.count && cursor.Move(p) && cursor.CompareKeyWithText(key, text, type) == 0; ++p)
        rows->push_back(slot.positions[p]);
    return true;
}

void CSortedByColumn::SortNaturally(std::vector<int32_t>* rows) {
    // Appended rows are numbered -1, -2, ... and stand after the file's rows.
    auto place = [](int32_t row) { return row >= 0 ? row : static_cast<int64_t>(INT_MAX) - row; };
    std::sort(rows->begin(), rows->end(), [&](int32_t a, int32_t b) { return place(a) < place(b); });
    rows->erase(std::unique(rows->begin(), rows->end()), rows->end());  // keys equal by the order but not by text
}

CRecordsetMaster* CSortedByColumn::ViewOf(CDatabaseFile* table) {
    if (!table) return nullptr;
    if (m_view && m_table == table && m_changes == table->ChangeCount() && m_view->Slot(0).IsValid())
        return m_view.get();
    m_view = std::make_unique<CRecordsetMaster>(table);
    m_table = table;
    m_changes = table->ChangeCount();
    if (m_view->BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) {
        m_view.reset();
        return nullptr;
    }
    m_view->SortSlotByColumn(0, ColumnKey(m_column), 0);
    return m_view.get();
}
