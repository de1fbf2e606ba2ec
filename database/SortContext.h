// Sort contexts: the comparisons and sorts behind the sorted views of a
// recordset master. CSortContext compares two rows through two cursors on the
// table (searching a sorted view, sorting by a caller's comparison);
// CSortContext2 reads one key per row into a flat buffer once and sorts keys
// and positions together (sorting a view by a column or a looked-up value).
// Every sort orders rows with equal keys by their previous place, ascending
// or descending, so the result never depends on the sort's inner steps.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "database/RecordsetMaster.h"
#include "foundation/Object.h"

class CDatabaseFile;

class CSortContext : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // Search modes: an exact key (the first of equal rows), or where the key would stand.
    enum { kSearchExact = 0, kSearchLower = 3, kSearchHigher = 5 };

    explicit CSortContext(CDatabaseFile* table);
    ~CSortContext() override;
    CSortContext(const CSortContext&) = delete;
    CSortContext& operator=(const CSortContext&) = delete;

    // The row of a against the row of b in the sort order (key and flags): -1, 0 or 1.
    virtual int Compare(CRecordset& a, CRecordset& b);
    // Orders positions first..last; equal rows keep their previous order.
    void Sort(int first, int last);
    // The row at the cursor against a key text, in the sort order.
    int CompareKeyText(const wchar_t* text, CRecordset& row);
    // Binary search of the sorted positions. Mode 0: true with *hint at the first row whose key
    // equals text (the hint is tried first). Modes 3 and 5: true on an exact key; otherwise *hint
    // is the last row ordered before the text (3; -1 when none) or the first one after it (5;
    // count when none). Rows that cannot be reached (removed) are passed over.
    bool Search(const wchar_t* text, int* hint);

    int m_count = 0;
    int32_t* m_positions = nullptr;  // not owned: table record indexes in view order
    ColumnKey m_key;
    uint32_t m_flags = 0;  // value type in the low byte, 0x100 descending
    int m_searchMode = kSearchExact;
    CRecordsetMaster m_cursorA;
    CRecordsetMaster m_cursorB;

protected:
    bool Reach(CRecordset& cursor, int i) { return cursor.Move(m_positions[i]); }
    int Type() const;
};

class CSortContextCmpFn : public CSortContext {
    DECLARE_CLASS_RECORD()
public:
    CSortContextCmpFn(CDatabaseFile* table, SortCompareFn compare, void* data, intptr_t value);
    int Compare(CRecordset& a, CRecordset& b) override;

    SortCompareFn m_compare;
    void* m_data;
    intptr_t m_value;
};

// Flat keys: one fixed-size slot per position. Text keys keep their text in a pool sized from
// the texts actually read; every other kind is stored so that a byte comparison orders it.
class CSortContext2 : public CObject {
    DECLARE_CLASS_RECORD()
public:
    explicit CSortContext2(CDatabaseFile* table);
    ~CSortContext2() override;
    CSortContext2(const CSortContext2&) = delete;
    CSortContext2& operator=(const CSortContext2&) = delete;

    // Reads the key of every position; false when memory runs out.
    virtual bool BuildKeys();
    void Sort(int first, int last);

    int m_count = 0;
    int32_t* m_positions = nullptr;  // not owned
    ColumnKey m_key;
    uint32_t m_flags = 0;
    int m_searchMode = 0;
    BYTE* m_keys = nullptr;  // process heap: m_count slots of m_keySize bytes
    size_t m_keySize = 0;
    CRecordsetMaster m_cursor;

protected:
    enum class Kind { kText, kBytes };
    // Sets the kind and slot size for the key type and allocates zeroed slots, the previous order
    // and the text pool; false when memory runs out.
    bool Prepare(int type);
    // The key of slot i from a value (the recordset's field of the key's type).
    void StoreValue(int i, CField& field);
    void StoreText(int i, const wchar_t* text, int length);
    // Turns text slots into the ranks of their texts in the collation order.
    void RankTexts();
    // A text column read from its bytes (no quotes to resolve): true for such a key.
    bool IsPlainTextColumn(int type);
    // Each row's place among the stored texts the table keeps; false when a key cannot be made or
    // memory runs out (the texts are then read and collated the plain way).
    bool PlaceStoredTexts();
    bool CountingSortFits() const;
    void SortByPlace(int first, int last);
    bool SortByRank();
    int CompareSlots(const BYTE* a, int32_t orderA, const BYTE* b, int32_t orderB) const;
    void Swap(int i, int j);
    void FreeBuffers();

    Kind m_kind = Kind::kBytes;
    int m_type = 0;
    std::vector<int32_t> m_order;  // each slot's place before the sort
    std::vector<wchar_t> m_pool;   // text keys, each ended by 0
    bool m_ranked = false;         // the slots hold ranks of texts, 0 .. m_rankCount - 1
    uint32_t m_rankCount = 0;
    bool m_placed = false;         // no slots: m_rowPlaces holds each row's place, 0 .. m_rankCount - 1
    std::vector<uint32_t> m_rowPlaces;
    std::vector<uint32_t> m_placeStarts;     // a counting sort's places
    std::vector<uint64_t> m_placePairs;      // else (place, row) pairs
};

// Keys looked up in another table: the value column of the row whose key column equals this
// row's column text. Rows without a match keep the zero key (first when ascending).
class CSortContextLookup2 : public CSortContext2 {
    DECLARE_CLASS_RECORD()
public:
    CSortContextLookup2(CDatabaseFile* table, CRecordsetMaster* lookupMaster, int lookupKeyColumn,
                        int lookupValueColumn);
    bool BuildKeys() override;

    int m_lookupKeyColumn;
    int m_lookupValueColumn;
    CRecordset m_lookup;  // attached to the lookup master
};
