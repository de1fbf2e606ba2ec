#include "database/RecordsetMaster.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/Criteria.h"
#include "database/SortContext.h"
#include "database/DatabaseFile.h"
#include "database/RowStream.h"
#include "foundation/DateTime.h"
#include "foundation/Uuid.h"
#include "foundation/WaitCursor.h"

DEFINE_CLASS_RECORD(CRecordsetMaster, CRecordset);

bool HeapIndexArray::Allocate(size_t count, bool zeroed) {
    Reset();
    const DWORD flags = zeroed ? HEAP_ZERO_MEMORY : 0;
    m_indexes = static_cast<int32_t*>(HeapAlloc(GetProcessHeap(), flags, count * sizeof(int32_t)));
    return m_indexes != nullptr;
}

bool HeapIndexArray::Shrink(size_t count) {
    if (!m_indexes) return true;
    if (count == 0) {
        Reset();
        return true;
    }
    void* shrunk = HeapReAlloc(GetProcessHeap(), 0, m_indexes, count * sizeof(int32_t));
    if (!shrunk) return false;
    m_indexes = static_cast<int32_t*>(shrunk);
    return true;
}

void HeapIndexArray::Reset() {
    if (m_indexes) HeapFree(GetProcessHeap(), 0, m_indexes);
    m_indexes = nullptr;
}

SortSlot::SortSlot() = default;
SortSlot::~SortSlot() = default;

// Sort keys of the texts of a slot's key -> the first view position holding each. Equal sort keys
// are equal texts to the collation, so a lookup answers what the binary search would, in one step.
struct SlotKeyIndex {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return static_cast<size_t>(HashUnits(s.data(), s.size())); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> first;
    std::string probe;  // the searched text's key and the found row's, kept to spare allocations
    std::string row;
};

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
    m_searchCursor.reset();
    if (table) {
        if (m_table) Attach(nullptr);
        CRecordset::Attach(this, table);
        m_criteria.clear();
        m_criteria.resize(static_cast<size_t>(FieldCount()));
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
    for (auto& c : m_criteria) c.reset();
    m_primaryFilterColumn = 0;
}

void CRecordsetMaster::SetCriteria(int column, std::unique_ptr<CCriteria> owned, int mode, bool primary) {
    if (column == -1) {
        RemoveAllCriteria();
        return;
    }
    if (column < 0 || column >= static_cast<int>(m_criteria.size())) return;
    std::unique_ptr<CCriteria>& slot = m_criteria[static_cast<size_t>(column)];
    if (owned && (mode == 1 || mode == 2)) {
        // The old criterion joins the end of the new one's chain, which may have links of its own.
        CCriteria* tail = owned.get();
        while ((mode == 1 ? tail->m_and : tail->m_or)) tail = (mode == 1 ? tail->m_and : tail->m_or).get();
        (mode == 1 ? tail->m_and : tail->m_or) = std::move(slot);
        slot = std::move(owned);
    } else {
        slot = std::move(owned);
    }
    if (slot) slot->m_owner = this;
    if (primary) m_primaryFilterColumn = column;
}

void CRecordsetMaster::DropKeyIndex(SortSlot& slot) { slot.keyIndex.reset(); }

// The slot holds no row and no key, ready to be filled again (its room for appended rows is kept).
void CRecordsetMaster::EmptySlot(SortSlot& slot) {
    DropKeyIndex(slot);
    slot.positions.Reset();
    slot.count = 0;
    slot.appendedCount = 0;
    slot.key = ColumnKey();
}

void CRecordsetMaster::FreeSlot(SortSlot& slot) {
    DropKeyIndex(slot);
    slot.appended.Reset();
    slot.keyMap.reset();
    slot.appendedCount = slot.appendedCapacity = 0;
    slot.positions.Reset();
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
    EmptySlot(target);

    const int total = m_table->FileRowCount() - m_table->LastAppendedIndex();
    if (total > 0) {
        // Room for every row, not cleared: only the rows that pass are written (and kept), and a
        // filter that passes few rows of a large table must not pay for clearing them all.
        HeapIndexArray positions;
        if (!positions.Allocate(static_cast<size_t>(total), false)) return -1;
        // Rows are read through the source view while the array is filled.
        SelectSortSlot(sourceView);
        int n = 0;
        if (sourceView == kNaturalOrder) {
            n = FillFromNaturalOrder(positions, total);
        } else if (MoveFirst(true)) {
            do {
                if (n < total) positions[n++] = GetRecordIndex(m_position);
            } while (MoveNext(true));
        }
        if (n == 0) {
            positions.Reset();
        } else if (n < total && !positions.Shrink(static_cast<size_t>(n))) {
            target.count = -1;
            return -1;
        }
        target.positions.Swap(positions);
        target.count = n;
    }
    SelectSortSlot(slot);
    Requery();
    return target.count;
}

int CRecordsetMaster::BuildSortSlotFromRows(int slot, const int32_t* rows, int count) {
    if (slot < 0 || slot >= kSlotCount || !m_table || count < 0 || (count > 0 && !rows)) return -1;
    CWaitCursor wait;
    SortSlot& target = m_slots[slot];
    EmptySlot(target);
    if (count > 0) {
        HeapIndexArray positions;
        if (!positions.Allocate(static_cast<size_t>(count), false)) return -1;
        // The rows are tested in table order, not in the given one: a sorted list visits the file
        // all over, and reading it front to back is several times faster on a large table.
        enum : uint8_t { kOther, kWanted, kPasses };
        // Natural order reaches every row by its record index: appended rows below zero, file rows from it.
        SelectSortSlot(kNaturalOrder);
        const int low = std::min(m_table->LastAppendedIndex(), 0);
        const int limit = std::max(m_table->FileRowCount(), 0);
        std::vector<uint8_t> state(static_cast<size_t>(limit - low), kOther);
        auto at = [&](int r) -> uint8_t& { return state[static_cast<size_t>(r - low)]; };
        for (int i = 0; i < count; ++i)
            if (rows[i] >= low && rows[i] < limit) at(rows[i]) = kWanted;
        ActiveCriteria active = CollectActiveCriteria();
        for (int r = low; r < limit; ++r) {
            if (r + kRowsAhead < limit && at(r + kRowsAhead) == kWanted) PrefetchCriteriaFields(r + kRowsAhead, active);
            if (at(r) == kWanted && RowPasses(r, active)) at(r) = kPasses;
        }
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (rows[i] >= low && rows[i] < limit && at(rows[i]) == kPasses) positions[n++] = rows[i];
        target.count = n;
        if (n == 0) positions.Reset();
        else if (n < count) (void)positions.Shrink(static_cast<size_t>(n));  // a block too large serves as well
        target.positions.Swap(positions);
    }
    SelectSortSlot(slot);
    SetAfterLast();
    Requery();
    return target.count;
}

// The columns that carry a criterion, the primary one first, and which of them the records' bytes
// may answer for (plain text columns of a table without quotes).
CRecordsetMaster::ActiveCriteria CRecordsetMaster::CollectActiveCriteria() {
    ActiveCriteria a;
    const int columns = static_cast<int>(m_criteria.size());
    const int primary = m_primaryFilterColumn;
    if (primary >= 0 && primary < columns && m_criteria[static_cast<size_t>(primary)]) a.columns[a.count++] = primary;
    for (int i = 0; i < columns; ++i) {
        if (i == primary || !m_criteria[static_cast<size_t>(i)]) continue;
        if (a.count == static_cast<int>(std::size(a.columns))) {
            a.many = true;
            break;
        }
        a.columns[a.count++] = i;
    }
    const TABLE_DEFINITION* def = m_table ? m_table->Definition() : nullptr;
    const bool plain = !a.many && !(def && def->quote);
    for (int k = 0; k < a.count && !a.many; ++k) {
        const int column = a.columns[k];
        const int type = FieldAt(column).Type();
        a.fromBytes[k] = plain && type == FT_TEXT;
        a.fromValue[k] = type != FT_MEMO && m_criteria[static_cast<size_t>(column)]->MatchesTheValueAlone();
        a.anyFromRecord |= a.fromBytes[k] || a.fromValue[k];
    }
    if (a.anyFromRecord) {
        a.values.resize(static_cast<size_t>(a.count));
        for (int k = 0; k < a.count; ++k)
            if (a.fromValue[k]) a.values[static_cast<size_t>(k)] = FieldAt(a.columns[k]);
    }
    return a;
}

// Asks the processor to fetch the row's criteria columns while earlier rows are tested: a large
// table is read at the speed of memory's latency otherwise, one row after the other.
void CRecordsetMaster::PrefetchCriteriaFields(int row, const ActiveCriteria& a) {
    if (row < 0 || a.many) return;
    const BYTE* record = m_table->GetRecordPtr(row, CDatabaseFile::kRowCurrent);
    if (!record) return;
    for (int k = 0; k < a.count; ++k) {
        const BYTE* data = nullptr;
        int length = 0;
        if (m_table->LocateField(a.columns[k], record, &data, &length) && data) __builtin_prefetch(data);
    }
}

// Whether the row (a record index) exists and passes the filter, as placing on it and IsMatch
// would tell. Criteria that the record's bytes answer go first, so most rows a typed text turns
// away are never placed on: a text mask reads the bytes themselves, a criterion of the value
// alone a value placed on them. The others are tested on the row the usual way.
bool CRecordsetMaster::RowPasses(int row, ActiveCriteria& a, CRowStream* stream) {
    if (a.many) return Move(row) && IsMatch(this);
    // The columns left to test on the row itself.
    const int* pending = a.columns;
    int pendingCount = a.count;
    int undecided[64];
    if (a.count == 0 || a.anyFromRecord) {
        const BYTE* record = stream ? stream->Row(row) : m_table->GetRecordPtr(row, CDatabaseFile::kRowCurrent);
        if (!record) return false;
        pending = undecided;
        pendingCount = 0;
        for (int k = 0; k < a.count; ++k) {
            const int column = a.columns[k];
            CCriteria& criterion = *m_criteria[static_cast<size_t>(column)];
            const BYTE* data = nullptr;
            int length = 0;
            int answer = -1;
            if ((a.fromBytes[k] || a.fromValue[k]) && m_table->LocateField(column, record, &data, &length) && data) {
                if (a.fromBytes[k]) answer = criterion.MatchStoredText(data, length);
                if (answer < 0 && a.fromValue[k]) {
                    CField& value = a.values[static_cast<size_t>(k)];
                    value.ResetState();
                    value.SetLocation(row, const_cast<BYTE*>(data), length);
                    answer = criterion.Match(value, this) ? 1 : 0;
                }
            }
            if (answer == 0) return false;
            if (answer < 0) undecided[pendingCount++] = column;
        }
        if (pendingCount == 0) return true;
    }
    if (!Move(row)) return false;
    for (int k = 0; k < pendingCount; ++k)
        if (!m_criteria[static_cast<size_t>(pending[k])]->Match(GetField(pending[k]), this)) return false;
    return true;
}

// The rows of the natural order that pass the filter, as MoveFirst and MoveNext would visit them
// (appended rows first).
int CRecordsetMaster::FillFromNaturalOrder(int32_t* positions, int room) {
    ActiveCriteria active = CollectActiveCriteria();
    int n = 0;
    const int limit = m_table->IsOpen() ? m_table->FileRowCount() : 0;
    // A pass that reads the rows' bytes reads them from the file, not the freshly mapped pages.
    std::optional<CRowStream> stream;
    if (active.anyFromRecord) stream.emplace(*m_table);
    for (int p = m_table->LastAppendedIndex(); p < limit && n < room; ++p)
        if (RowPasses(p, active, stream ? &*stream : nullptr)) positions[n++] = p;
    SetAfterLast();
    return n;
}

void CRecordsetMaster::SortSlotByColumn(int slot, const ColumnKey& key, uint32_t flags) {
    if (key.IsNone() || slot < 0 || slot >= kSlotCount || !m_table) return;
    SortSlot& s = m_slots[slot];
    DropKeyIndex(s);
    s.key = key;
    s.flags = flags;
    if (s.count <= 0 || !s.positions) return;
    CWaitCursor wait;
    CSortContext2 context(m_table);
    context.m_count = s.count;
    context.m_positions = s.positions;
    context.m_key = key;
    context.m_flags = key.IsList() ? (FT_TEXT | (flags & kDescending)) : flags;
    if (context.BuildKeys()) context.Sort(0, s.count - 1);
    Requery();
}

void CRecordsetMaster::SortSlotByLookup(int slot, int column, CRecordsetMaster* lookupMaster, int lookupKeyColumn,
                                        int lookupValueColumn, uint32_t flags) {
    if (slot < 0 || slot >= kSlotCount || !m_table || !lookupMaster) return;
    SortSlot& s = m_slots[slot];
    DropKeyIndex(s);
    if (s.count <= 0 || !s.positions) return;
    CWaitCursor wait;
    {
        CSortContextLookup2 context(m_table, lookupMaster, lookupKeyColumn, lookupValueColumn);
        context.m_count = s.count;
        context.m_positions = s.positions;
        context.m_key = column;
        context.m_flags = flags;
        if (context.BuildKeys()) context.Sort(0, s.count - 1);
    }
    s.key = ColumnKey();
    s.flags = flags;
    Requery();
}

void CRecordsetMaster::SortSlotByCallback(int slot, uint32_t flags, SortCompareFn compare, void* data, intptr_t value) {
    if (slot < 0 || slot >= kSlotCount || !m_table || !compare) return;
    SortSlot& s = m_slots[slot];
    DropKeyIndex(s);
    if (s.count <= 0 || !s.positions) return;
    CWaitCursor wait;
    {
        CSortContextCmpFn context(m_table, compare, data, value);
        context.m_count = s.count;
        context.m_positions = s.positions;
        context.m_flags = flags;
        context.Sort(0, s.count - 1);
    }
    s.key = ColumnKey();
    s.flags = flags;
    Requery();
}

bool CRecordsetMaster::SearchSortSlot(int slot, const wchar_t* text, const ColumnKey& key, uint32_t sortFlags, int mode,
                                      int hint, int* found) {
    if (slot < 0 || slot >= kSlotCount || !m_table || !found) return false;
    const SortSlot& s = m_slots[slot];
    if (s.count <= 0 || !s.positions) return false;
    // Exact searches of a text key: one look-up in the slot's index instead of a binary search
    // collating the text with a row at each step.
    if (mode == CSortContext::kSearchExact && (sortFlags & 0xFF) == FT_TEXT && s.key == key) {
        const int answer = SearchKeyIndex(slot, text ? text : L"", key, found);
        if (answer >= 0) return answer == 1;
    }
    CSortContext context(m_table);
    context.m_count = s.count;
    context.m_positions = s.positions;
    context.m_key = key;
    context.m_flags = sortFlags;
    context.m_searchMode = mode;
    int at = hint;
    const bool hit = context.Search(text ? text : L"", &at);
    if (hit) *found = at;
    return hit;
}

int CRecordsetMaster::SearchKeyIndex(int slot, const wchar_t* text, const ColumnKey& key, int* found) {
    SortSlot& s = m_slots[slot];
    // Texts as the key reads them: a column list, or one text column (memo keys are cut short).
    if (!key.IsList() && (key.column < 0 || key.column >= FieldCount() || FieldAt(key.column).Type() != FT_TEXT))
        return -1;
    CCollationKeys& keys = m_table->CollationKeys();
    try {
        if (!m_searchCursor) m_searchCursor = std::make_unique<CRecordsetMaster>(m_table);
        CRecordsetMaster& cursor = *m_searchCursor;
        if (!s.keyIndex) {
            auto index = std::make_unique<SlotKeyIndex>();
            index->first.reserve(static_cast<size_t>(s.count));
            std::string sortKey;
            for (int p = 0; p < s.count; ++p) {
                if (!cursor.Move(s.positions[p])) continue;  // a removed row is passed over, as the search does
                const CString t = cursor.GetKeyText(key);
                if (!keys.KeyOf(std::wstring_view(t.Text(), static_cast<size_t>(t.Length())), sortKey)) return -1;
                index->first.try_emplace(sortKey, p);
            }
            s.keyIndex = std::move(index);
        }
        SlotKeyIndex& index = *s.keyIndex;
        if (!keys.KeyOf(text, index.probe)) return -1;
        const auto it = index.first.find(std::string_view(index.probe));
        if (it == index.first.end()) return 0;
        // Rows written since the index was made: the row must still hold the key, else the slot is searched.
        if (!cursor.Move(s.positions[it->second])) return -1;
        const CString t = cursor.GetKeyText(key);
        if (!keys.KeyOf(std::wstring_view(t.Text(), static_cast<size_t>(t.Length())), index.row) ||
            index.row != index.probe)
            return -1;
        *found = it->second;
        return 1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

const int* CRecordsetMaster::FindAppendedKey(int slot, const wchar_t* text) const {
    if (slot < 0 || slot >= kSlotCount || !m_slots[slot].keyMap) return nullptr;
    return CTree<CString, int>::Find(m_slots[slot].keyMap.get(), CString(text ? text : L""));
}

// ---------------------------------------------------------------------------
// Row changes

bool CRecordsetMaster::AddNew(const wchar_t* keyText) {
    if (!m_table) return false;
    const int view = m_currentView;
    if (view >= 0) {
        SortSlot& s = m_slots[view];
        if (s.appendedCount == s.appendedCapacity && s.appendedCapacity >= kAppendedSaveAt) {
            // A long appended list is visited row by row: commit the table and sort the view again.
            const ColumnKey key = s.key;
            const HRESULT saved = SaveTable();
            BuildSortSlot(view, kNaturalOrder);
            SortSlotByColumn(view, key, 0);
            MoveFirst(false);
            // The rows stay pending in the table; the caller learns that no new row was added.
            if (FAILED(saved)) {
                SetOffRow();
                return false;
            }
        }
    }
    m_beforeFirst = m_afterLast = m_noRecord = false;
    m_record = nullptr;
    BYTE** record = m_table->AppendRecord();
    if (!record || !*record) {
        SetOffRow();
        return false;
    }
    const int index = m_table->LastAppendedIndex();
    int position = index;
    if (view >= 0) {
        SortSlot& s = m_slots[view];
        if (s.appendedCount == s.appendedCapacity) {
            const int capacity = s.appendedCapacity ? s.appendedCapacity * 2 : kAppendedInitial;
            HeapIndexArray grown;
            if (!grown.Allocate(static_cast<size_t>(capacity), true)) {
                m_table->DeleteRecord(index);
                m_noRecord = true;
                return false;
            }
            if (s.appended) std::memcpy(grown, s.appended, static_cast<size_t>(s.appendedCount) * sizeof(int32_t));
            s.appended.Swap(grown);
            s.appendedCapacity = capacity;
        }
        s.appended[s.appendedCount++] = index;
        position = -s.appendedCount;
        if (keyText) {
            int* value = nullptr;
            // The tree's insert may plant a new root: it works on the pointer, handed back to the owner.
            const CString keyString(keyText);
            CTree<CString, int>* map = s.keyMap.release();
            const int inserted = CTree<CString, int>::Insert(map, keyString, &value);
            s.keyMap.reset(map);
            if (inserted == 1) *value = position;
        }
    }
    MakeStale();
    if (!Move(position)) return false;
    if (m_recordChange) {
        m_table->OnRecordChange(this, 0);
        // Only the stamps the hook set are written; the new row stands whatever they hold.
        (void)Update();
    }
    return true;
}

// Declared on every recordset but run on masters: it uses the master's view and record-change flag.
bool CRecordset::Delete() {
    if (!IsOnRow() || !m_table || !m_master) return false;
    if (m_master->m_recordChange) {
        if (m_table->IsReferenced(m_record)) return false;
        if (m_table->OnRecordChange(this, 2)) {
            // The hook made the delete a change of the row (a state column): write that instead.
            m_master->m_recordChange = false;
            // The delete is refused either way; the state column the hook set is written when it can be.
            (void)Update();
            m_master->m_recordChange = true;
            return false;
        }
    }
    m_table->DeleteUserFieldRows(this);
    m_noRecord = m_table->DeleteRecord(RecordIndex()) != 0;
    return m_noRecord;
}

void CDatabaseFile::DeleteUserFieldRows(CRecordset* recordset) {
    if (!m_userFieldTable || !recordset || !recordset->IsOnRow() || m_userFieldKeyColumn < 0 ||
        m_userFieldKeyColumn >= recordset->FieldCount())
        return;
    constexpr int kOwnerColumn = 3;
    constexpr int kRecRowIdColumn = 7;
    CRecordsetMaster values(m_userFieldTable);
    values.m_recordChange = !recordset->Master() || recordset->Master()->m_recordChange;
    values.SetCriteria(kOwnerColumn, std::make_unique<CCriteriaString>(recordset->GetField(kOwnerColumn).GetText().Text()), 0, false);
    values.SetCriteria(kRecRowIdColumn,
                       std::make_unique<CCriteriaString>(recordset->GetField(m_userFieldKeyColumn).GetText().Text()), 0, false);
    for (bool on = values.MoveFirst(true); on; on = values.MoveNext(true)) (void)values.Delete();
}

int CRecordsetMaster::SetColumnForAll(int column, const wchar_t* text, int criterionColumn,
                                      std::unique_ptr<CCriteria> criterion) {
    if (!m_table || column < 0 || column >= FieldCount()) return 0;
    const bool filter = criterion != nullptr;
    if (criterionColumn >= 0) SetCriteria(criterionColumn, std::move(criterion), 0, false);
    int count = 0;
    for (bool on = MoveFirst(filter); on; on = MoveNext(filter)) {
        GetField(column).SetText(text ? text : L"");
        if (Update()) ++count;
    }
    return count;
}
