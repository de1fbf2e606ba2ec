#include "database/RecordsetMaster.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "database/Criteria.h"
#include "database/DatabaseFile.h"
#include "foundation/DateTime.h"
#include "foundation/Uuid.h"
#include "foundation/WaitCursor.h"

DEFINE_CLASS_RECORD(CRecordsetMaster, CRecordset);

namespace {

int32_t* HeapArray(size_t count) {
    return static_cast<int32_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, count * sizeof(int32_t)));
}
void HeapFreeArray(int32_t*& p) {
    if (p) HeapFree(GetProcessHeap(), 0, p);
    p = nullptr;
}

// One row's sort key, read once.
struct RowKey {
    bool present = false;
    CString text;
    int64_t number = 0;
    double real = 0;
    CDateTime date;
    CUuid guid;
};

enum class KeyKind { kText, kInteger, kInt64, kReal, kGuid, kDate };

KeyKind KindOf(int type, bool list) {
    if (list) return KeyKind::kText;
    switch (type) {
    case FT_INTEGER:
    case FT_FLAG:
    case FT_INT32:
        return KeyKind::kInteger;
    case FT_INT64:
        return KeyKind::kInt64;
    case FT_DECIMAL:
    case FT_MONEY:
        return KeyKind::kReal;
    case FT_GUID:
        return KeyKind::kGuid;
    case FT_DATE_TEXT:
    case FT_TIME_TEXT:
    case FT_DATETIME_TEXT_18:
    case FT_DATETIME_ISO:
    case FT_DATETIME:
        return KeyKind::kDate;
    default:
        return KeyKind::kText;
    }
}

void ReadKey(CRecordset& cursor, const ColumnKey& key, KeyKind kind, RowKey& out) {
    out.present = true;
    if (kind == KeyKind::kText) {
        out.text = cursor.GetKeyText(key);
        return;
    }
    CField& f = cursor.GetField(key.column);
    switch (kind) {
    case KeyKind::kInteger: out.number = f.GetInt(); break;
    case KeyKind::kInt64: out.number = f.GetInt64(); break;
    case KeyKind::kReal: out.real = f.GetDouble(); break;
    case KeyKind::kGuid: out.guid = f.GetGuid(); break;
    case KeyKind::kDate: out.date = f.GetDateTime(); break;
    default: break;
    }
}

int CompareKeys(const RowKey& a, const RowKey& b, KeyKind kind) {
    if (!a.present || !b.present) return a.present == b.present ? 0 : (a.present ? 1 : -1);
    switch (kind) {
    case KeyKind::kText: {
        int r = CompareStringW(LOCALE_USER_DEFAULT, 0, a.text.Text(), a.text.Length(), b.text.Text(), b.text.Length());
        return r ? r - 2 : 0;
    }
    case KeyKind::kInteger:
    case KeyKind::kInt64: return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    case KeyKind::kReal: return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
    case KeyKind::kGuid: return a.guid.Compare(b.guid);
    case KeyKind::kDate: {
        int r = a.date.Compare(b.date);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    }
    return 0;
}

}  // namespace

CRecordsetMaster::CRecordsetMaster(CDatabaseFile* table) {
    StampClassRecord();
    if (table) Attach(table);
}

CRecordsetMaster::~CRecordsetMaster() {
    Attach(nullptr);
    RemoveAllCriteria();  // also when the table went first and detached this master
}

void CRecordsetMaster::Attach(CDatabaseFile* table) {
    FreeSortSlot(-1);
    if (table) {
        if (m_table) Attach(nullptr);
        CRecordset::Attach(this, table);
        m_criteria.assign(static_cast<size_t>(FieldCount()), nullptr);
        return;
    }
    if (m_table) {
        RemoveAllCriteria();
        m_criteria.clear();
        CRecordset::Attach(nullptr, nullptr);
    }
}

int CRecordsetMaster::GetRecordIndex(int position) const {
    if (m_currentView < 0) return position;
    const SortSlot& slot = m_slots[m_currentView];
    if (position >= 0) return slot.positions && position < slot.count ? slot.positions[position] : INT32_MIN;
    const int k = -position - 1;
    return slot.appended && k < slot.appendedCount ? slot.appended[k] : INT32_MIN;
}

bool CRecordsetMaster::IsMatch(CRecordset* recordset) {
    const int n = static_cast<int>(m_criteria.size());
    const int primary = m_primaryFilterColumn;
    if (primary >= 0 && primary < n && m_criteria[primary] &&
        !m_criteria[primary]->Match(recordset->GetField(primary), recordset))
        return false;
    for (int i = 0; i < n; ++i) {
        if (i == primary || !m_criteria[i]) continue;
        if (!m_criteria[i]->Match(recordset->GetField(i), recordset)) return false;
    }
    return true;
}

void CRecordsetMaster::RemoveAllCriteria() {
    for (CCriteria*& c : m_criteria) {
        delete c;
        c = nullptr;
    }
    m_primaryFilterColumn = 0;
}

void CRecordsetMaster::SetCriteria(int column, CCriteria* criterion, int mode, bool primary) {
    if (column == -1) {
        for (int i = 0; i < static_cast<int>(m_criteria.size()); ++i) SetCriteria(i, criterion, 0, false);
        m_primaryFilterColumn = 0;
        return;
    }
    if (column < 0 || column >= static_cast<int>(m_criteria.size())) {
        delete criterion;
        return;
    }
    CCriteria*& slot = m_criteria[static_cast<size_t>(column)];
    if (mode == 1 && criterion) {
        criterion->m_and = slot;
    } else if (mode == 2 && criterion) {
        criterion->m_or = slot;
    } else if (slot != criterion) {
        delete slot;
    }
    slot = criterion;
    if (criterion) criterion->m_owner = this;
    if (primary) m_primaryFilterColumn = column;
}

void CRecordsetMaster::FreeSlot(SortSlot& slot) {
    HeapFreeArray(slot.appended);
    delete slot.keyMap;
    slot.keyMap = nullptr;
    slot.appendedCount = slot.appendedCapacity = 0;
    HeapFreeArray(slot.positions);
    slot.count = -1;
    slot.key = ColumnKey();
}

void CRecordsetMaster::FreeSortSlot(int slot) {
    if (slot == -1) {
        for (SortSlot& s : m_slots) FreeSlot(s);
        SelectSortSlot(kNaturalOrder);
        return;
    }
    if (slot >= 0 && slot < kSlotCount) FreeSlot(m_slots[slot]);
}

void CRecordsetMaster::SelectSortSlot(int view) {
    if (view == m_currentView) return;
    m_currentView = view;
    m_afterLast = true;
}

int CRecordsetMaster::BuildSortSlot(int slot, int sourceView) {
    if (slot < 0 || slot >= kSlotCount || !m_table) return -1;
    CWaitCursor wait;
    if (sourceView != kNaturalOrder && (sourceView < 0 || sourceView >= kSlotCount || !m_slots[sourceView].IsValid()))
        sourceView = kNaturalOrder;
    SortSlot& target = m_slots[slot];
    HeapFreeArray(target.positions);
    target.count = 0;
    target.appendedCount = 0;
    target.key = ColumnKey();

    const int total = m_table->FileRowCount() - m_table->LastAppendedIndex();
    if (total > 0) {
        int32_t* positions = HeapArray(static_cast<size_t>(total));
        if (!positions) return -1;
        // Rows are read through the source view while the array is filled.
        SelectSortSlot(sourceView);
        int n = 0;
        if (MoveFirst(true)) {
            do {
                if (n < total) positions[n++] = GetRecordIndex(m_position);
            } while (MoveNext(true));
        }
        if (n == 0) {
            HeapFreeArray(positions);
        } else if (n < total) {
            void* shrunk = HeapReAlloc(GetProcessHeap(), 0, positions, static_cast<size_t>(n) * sizeof(int32_t));
            if (!shrunk) {
                HeapFreeArray(positions);
                target.count = -1;
                return -1;
            }
            positions = static_cast<int32_t*>(shrunk);
        }
        target.positions = positions;
        target.count = n;
    }
    SelectSortSlot(slot);
    Requery();
    return target.count;
}

void CRecordsetMaster::SortSlotByColumn(int slot, const ColumnKey& key, uint32_t flags) {
    if (key.IsNone() || slot < 0 || slot >= kSlotCount || !m_table) return;
    SortSlot& s = m_slots[slot];
    s.key = key;
    s.flags = flags;
    if (s.count <= 0 || !s.positions) return;
    CWaitCursor wait;
    int type = static_cast<int>(flags & 0xFF);
    if (!key.IsList() && !type) type = FieldAt(key.column).Type();
    const KeyKind kind = KindOf(type, key.IsList());

    std::vector<RowKey> keys(static_cast<size_t>(s.count));
    {
        CRecordsetMaster cursor(m_table);
        for (int i = 0; i < s.count; ++i)
            if (cursor.Move(s.positions[i])) ReadKey(cursor, key, kind, keys[static_cast<size_t>(i)]);
    }
    // Equal keys keep their previous order, ascending or descending.
    std::vector<int> order(static_cast<size_t>(s.count));
    std::iota(order.begin(), order.end(), 0);
    const bool descending = (flags & kDescending) != 0;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int c = CompareKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], kind);
        return descending ? c > 0 : c < 0;
    });
    std::vector<int32_t> sorted(static_cast<size_t>(s.count));
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = s.positions[order[i]];
    std::memcpy(s.positions, sorted.data(), sorted.size() * sizeof(int32_t));
    Requery();
}

bool CRecordsetMaster::SearchSortSlot(int slot, const wchar_t* text, const ColumnKey& key, uint32_t sortFlags, int mode,
                                      int /*hint*/, int* found) {
    if (slot < 0 || slot >= kSlotCount || mode != 0 || !m_table) return false;
    const SortSlot& s = m_slots[slot];
    if (s.count <= 0 || !s.positions) return false;
    const int type = static_cast<int>(sortFlags & 0xFF);
    const bool descending = (sortFlags & kDescending) != 0;
    CRecordsetMaster cursor(m_table);
    auto reach = [&](int i) { return cursor.Move(s.positions[i]); };
    // The row at the cursor against the text, in the slot's order.
    auto order = [&]() {
        int c = cursor.CompareKeyWithText(key, text, type);
        return descending ? -c : c;
    };
    // The first row not ordered before the text; rows that cannot be reached (removed) are passed over.
    int lo = 0, hi = s.count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        int m = mid;
        while (m < hi && !reach(m)) ++m;
        if (m == hi) {
            m = mid - 1;
            while (m >= lo && !reach(m)) --m;
            if (m < lo) break;
        }
        if (order() < 0) lo = m + 1;
        else hi = m;
    }
    while (lo < s.count && !reach(lo)) ++lo;
    if (lo >= s.count || order() != 0) return false;
    *found = lo;
    return true;
}

const int* CRecordsetMaster::FindAppendedKey(int slot, const wchar_t* text) const {
    if (slot < 0 || slot >= kSlotCount || !m_slots[slot].keyMap) return nullptr;
    return CTree<CString, int>::Find(m_slots[slot].keyMap, CString(text ? text : L""));
}
