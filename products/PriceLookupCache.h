// Quick look-ups for the price engine's own cursors. Each answers exactly what
// a search of the cursor's sorted slot answers, for as long as that slot and
// its table stay as they were (the slot's array and size, the table's change
// count); the engine drops them when it fills a slot again.
//   CKeyAnswers keeps the answers that searches of one key gave, by the text
//     searched: a list, a product asked again costs one hash look-up.
//   CPairIndex maps each exact (column A, column B) pair of a slot sorted by the
//     two columns to the first row holding it, so a row of a list and a product
//     is found without collating the texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"

// How a slot of a cursor stood.
struct SlotStamp {
    const int32_t* positions = nullptr;
    int count = -1;
    uint64_t changes = 0;

    static SlotStamp Of(const CRecordsetMaster& cursor, int slot);
    bool operator==(const SlotStamp&) const = default;
};

class CKeyAnswers {
public:
    // The first row of the slot whose key collates equal to text, as CRecordset::Find in the slot
    // finds it (sorting the slot when a save freed it); the cursor stands on it.
    bool Find(CRecordsetMaster& cursor, const wchar_t* text, const ColumnKey& key, int slot = 0);
    void Clear();

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::wstring_view text) const;
    };
    SlotStamp m_stamp;
    std::unordered_map<std::wstring, int, Hash, std::equal_to<>> m_answers;  // view position, -1 none
};

class CPairIndex {
public:
    CPairIndex(int columnA, int columnB) : m_columnA(columnA), m_columnB(columnB) {}
    // The first row of slot 0, sorted by key (the two columns), whose columns hold exactly a and b;
    // the cursor stands on it. A slot a save freed is sorted again first.
    bool Find(CRecordsetMaster& cursor, const ColumnKey& key, const CString& a, const CString& b);
    // The engine sorted slot 0 of the cursor just now.
    void Sorted(const CRecordsetMaster& cursor);
    void Clear();

private:
    static uint64_t HashPair(const wchar_t* a, const wchar_t* b);
    bool Build(CRecordsetMaster& cursor);
    // The row at the view position holds exactly a and b.
    bool Holds(CRecordsetMaster& cursor, int position, const CString& a, const CString& b);
    // The search of the slot by the joined texts, checking the two columns of each row found.
    bool Search(CRecordsetMaster& cursor, const ColumnKey& key, const CString& a, const CString& b);

    int m_columnA, m_columnB;
    SlotStamp m_sorted;  // the slot as the engine sorted it
    bool m_built = false;
    // Open addressing: the pair's hash and the first view position holding it (-1: free).
    std::vector<uint64_t> m_hashes;
    std::vector<int32_t> m_first;
};
