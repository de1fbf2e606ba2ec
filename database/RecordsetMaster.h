// CRecordsetMaster: the recordset that owns what its recordsets see of a
// table: the per-column filter and four sorted views (sort slots) besides the
// table's natural order. A master is its own master.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "database/Criteria.h"
#include "database/Recordset.h"
#include "foundation/String.h"
#include "foundation/Tree.h"

class CSortContextCmpFn;
class CRowStream;
struct SlotKeyIndex;
// A caller's comparison of two rows for SortSlotByCallback; the context hands through its data and value.
using SortCompareFn = int (*)(CSortContextCmpFn* context, CRecordset* a, CRecordset* b);

// Table record indexes on the process heap (a view of a large table is
// large), freed with what holds them. It reads as the array it holds.
class HeapIndexArray {
public:
    HeapIndexArray() = default;
    ~HeapIndexArray() { Reset(); }
    HeapIndexArray(const HeapIndexArray&) = delete;
    HeapIndexArray& operator=(const HeapIndexArray&) = delete;

    int32_t* Get() const { return m_indexes; }
    operator int32_t*() const { return m_indexes; }
    // Room for count indexes, zeroed when asked; false when memory runs out (nothing held then).
    bool Allocate(size_t count, bool zeroed);
    // Keeps the first count indexes in a block of their size; false (all kept) when memory runs out.
    bool Shrink(size_t count);
    void Swap(HeapIndexArray& other) noexcept { std::swap(m_indexes, other.m_indexes); }
    void Reset();

private:
    int32_t* m_indexes = nullptr;
};

// One sorted view: table record indexes in view order, and the rows appended
// through the master while the view was current (visited first, newest first).
// The slot owns its arrays, map and index; it is neither copied nor moved.
struct SortSlot {
    SortSlot();
    ~SortSlot();
    SortSlot(const SortSlot&) = delete;
    SortSlot& operator=(const SortSlot&) = delete;

    HeapIndexArray positions;
    int count = -1;                // -1: not built
    ColumnKey key;                 // none when not built or not sorted by a column key
    uint32_t flags = 0;            // low byte: value type (0 = the column's own); 0x100 descending
    HeapIndexArray appended;
    std::unique_ptr<CTree<CString, int>> keyMap;  // key text of an appended row -> its view position
    int appendedCount = 0;
    int appendedCapacity = 0;
    std::unique_ptr<SlotKeyIndex> keyIndex;  // exact text keys -> first view position; made by the first search

    // A built slot: no rows, or rows with their array.
    bool IsValid() const { return count == 0 || (count > 0 && positions); }
};

class CRecordsetMaster : public CRecordset {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kSlotCount = 4;
    static constexpr int kNaturalOrder = -1;
    static constexpr uint32_t kDescending = 0x100;
    // An appended list grows from this many entries by doubling, up to the save threshold.
    static constexpr int kAppendedInitial = 128;
    static constexpr int kAppendedSaveAt = 1024;

    explicit CRecordsetMaster(CDatabaseFile* table = nullptr);
    ~CRecordsetMaster() override;

    // Attaches to a table (detaching first), or detaches with null; views are freed either way.
    void Attach(CDatabaseFile* table);

    // The table record index of a position of the current view.
    virtual int GetRecordIndex(int position) const;
    // True when the current row of the recordset (this master or one attached to it) passes every criterion.
    bool IsMatch(CRecordset* recordset);
    // mode 0 replaces the column's criterion, 1 ANDs the old one to the new, 2 ORs it. Column -1
    // removes every criterion (one object cannot test every column: a criterion given with it is
    // destroyed). The master owns the criterion from then on.
    void SetCriteria(int column, std::unique_ptr<CCriteria> criterion, int mode, bool primary);

    // Fills a slot with the rows of sourceView that pass the filter, in its order, and makes it current.
    // The number of rows, or -1 when memory runs out.
    int BuildSortSlot(int slot, int sourceView);
    // The same over a list of table rows (record indexes) in the caller's order: the slot keeps those
    // that are there and pass the filter, and becomes current. The number of rows, or -1.
    int BuildSortSlotFromRows(int slot, const int32_t* rows, int count);
    // Orders a built slot by a column or column list; flags: value type in the low byte, 0x100 descending.
    void SortSlotByColumn(int slot, const ColumnKey& key, uint32_t flags);
    // Orders a built slot by the value found in another table: lookupValueColumn of the row of
    // lookupMaster's table whose lookupKeyColumn equals this row's column (searched in its slot 0).
    void SortSlotByLookup(int slot, int column, CRecordsetMaster* lookupMaster, int lookupKeyColumn,
                          int lookupValueColumn, uint32_t flags);
    // Orders a built slot by a caller's comparison of two rows (0x100 in flags: descending).
    void SortSlotByCallback(int slot, uint32_t flags, SortCompareFn compare, void* data, intptr_t value);
    // Makes a slot (or natural order, -1) current; a change of view leaves the master after its last row.
    void SelectSortSlot(int view);
    // Frees one slot, or all four and back to natural order with -1.
    void FreeSortSlot(int slot);

    // Binary search of a slot sorted by key for the first row whose key equals text (match mode 0);
    // sortFlags: value type and 0x100. The view position in *found.
    bool SearchSortSlot(int slot, const wchar_t* text, const ColumnKey& key, uint32_t sortFlags, int mode, int hint,
                        int* found);
    // The view position remembered for an appended row's key text; null when none.
    const int* FindAppendedKey(int slot, const wchar_t* text) const;

    // Appends a new row and stands on it (stamped through the record-change hook when the flag is on);
    // keyText (may be null) is remembered in the current slot's key map for Find. False when the table
    // gives no row or memory runs out (nothing is appended then).
    bool AddNew(const wchar_t* keyText = nullptr);
    // Sets a text column of every row that passes the filter (after setting criterion on
    // criterionColumn when that is >= 0, the master taking it); the number of rows written.
    int SetColumnForAll(int column, const wchar_t* text, int criterionColumn = -1,
                        std::unique_ptr<CCriteria> criterion = nullptr);

    int CurrentView() const { return m_currentView; }
    const SortSlot& Slot(int slot) const { return m_slots[slot]; }

    bool m_recordChange = true;  // AddNew, Update and Delete call the table's record-change hook
    int m_primaryFilterColumn = 0;

private:
    void EmptySlot(SortSlot& slot);
    void FreeSlot(SortSlot& slot);
    static void DropKeyIndex(SortSlot& slot);
    // The view position of the first row whose text key collates equal to text, through the slot's
    // index of sort keys: 1 found, 0 not there, -1 the index cannot answer (search the slot).
    int SearchKeyIndex(int slot, const wchar_t* text, const ColumnKey& key, int* found);
    void RemoveAllCriteria();
    struct ActiveCriteria {
        int columns[64];
        int count = 0;
        bool fromBytes[64] = {};  // the column's stored bytes may answer its criterion
        bool fromValue[64] = {};  // a value placed on the record's bytes answers it
        bool anyFromRecord = false;  // some criterion is answered without placing the master on the row
        bool many = false;  // more criteria than columns holds: IsMatch tests them all
        std::vector<CField> values;  // per column counted, bound as the master's own (fromValue)
    };
    ActiveCriteria CollectActiveCriteria();
    // stream: where the rows' bytes come from on a pass in record order (null: the table's memory).
    bool RowPasses(int row, ActiveCriteria& active, CRowStream* stream = nullptr);
    // Rows a pass through the table prefetches ahead of the row it tests.
    static constexpr int kRowsAhead = 8;
    void PrefetchCriteriaFields(int row, const ActiveCriteria& active);
    // Fills positions (room for room rows) with the natural order's rows that pass the filter.
    int FillFromNaturalOrder(int32_t* positions, int room);

    SortSlot m_slots[kSlotCount];
    int m_currentView = kNaturalOrder;
    std::vector<std::unique_ptr<CCriteria>> m_criteria;  // one per column, null = none
    std::unique_ptr<CRecordsetMaster> m_searchCursor;  // reads rows for the key indexes, made on first use
};
