#include "products/PriceLookupCache.h"

#include <cwchar>
#include <new>

#include "database/CollationKeys.h"
#include "database/DatabaseFile.h"

namespace {

// Spreads the bits of an FNV hash over the low ones that pick a place.
uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

}  // namespace

SlotStamp SlotStamp::Of(const CRecordsetMaster& cursor, int slot) {
    const SortSlot& s = cursor.Slot(slot);
    return {s.positions, s.count, cursor.Table() ? cursor.Table()->ChangeCount() : 0};
}

size_t CKeyAnswers::Hash::operator()(std::wstring_view text) const {
    return static_cast<size_t>(Mix(HashUnits(text.data(), text.size())));
}

void CKeyAnswers::Clear() {
    m_answers.clear();
    m_stamp = SlotStamp();
}

bool CKeyAnswers::Find(CRecordsetMaster& cursor, const wchar_t* text, const ColumnKey& key, int slot) {
    const std::wstring_view wanted(text ? text : L"");
    if (cursor.Slot(slot).key == key && SlotStamp::Of(cursor, slot) == m_stamp) {
        const auto it = m_answers.find(wanted);
        if (it != m_answers.end()) {
            if (cursor.CurrentView() != slot) cursor.SelectSortSlot(slot);
            if (it->second >= 0) return cursor.Move(it->second);
            cursor.SetAfterLast();
            return false;
        }
    }
    // The search itself; it never starts from the row the cursor stands on, so among equal keys the
    // first in table order wins.
    cursor.SetAfterLast();
    const bool found = cursor.Find(text ? text : L"", key, CRecordset::kFindInSlot | (static_cast<uint32_t>(slot) << 16));
    const int position = found ? cursor.Position() : -1;
    const SlotStamp now = SlotStamp::Of(cursor, slot);
    if (!(now == m_stamp)) {
        m_answers.clear();
        m_stamp = now;
    }
    // A row appended through the cursor is found by its key map, not at a view position: not kept.
    if (cursor.CurrentView() == slot && (!found || position >= 0)) {
        try {
            m_answers.emplace(std::wstring(wanted), position);
        } catch (const std::bad_alloc&) {
            m_answers.clear();
        }
    }
    return found;
}

uint64_t CPairIndex::HashPair(const wchar_t* a, const wchar_t* b) {
    // A unit no text holds between the two, so ("P1", "1X") and ("P11", "X") differ.
    uint64_t h = HashUnits(a, std::wcslen(a));
    h ^= 0xFFFFu;
    h *= 1099511628211ull;
    const size_t n = std::wcslen(b);
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<uint64_t>(b[i]);
        h *= 1099511628211ull;
    }
    return Mix(h);
}

void CPairIndex::Sorted(const CRecordsetMaster& cursor) {
    Clear();
    m_sorted = SlotStamp::Of(cursor, 0);
}

void CPairIndex::Clear() {
    m_built = false;
    m_hashes.clear();
    m_first.clear();
    m_sorted = SlotStamp();
}

bool CPairIndex::Build(CRecordsetMaster& cursor) {
    const int count = cursor.Slot(0).count;
    size_t capacity = 16;
    while (capacity < 2 * static_cast<size_t>(count) + 2) capacity *= 2;
    try {
        m_hashes.assign(capacity, 0);
        m_first.assign(capacity, -1);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    if (cursor.CurrentView() != 0) cursor.SelectSortSlot(0);
    for (int p = 0; p < count; ++p) {
        if (!cursor.Move(p)) continue;  // a removed row is passed over, as the search does
        const uint64_t h = HashPair(cursor.GetField(m_columnA).GetText().Text(),
                                    cursor.GetField(m_columnB).GetText().Text());
        size_t i = static_cast<size_t>(h) & (capacity - 1);
        CString a, b;  // read only when another row has the same hash
        bool seen = false;
        for (; m_first[i] >= 0 && !seen; i = (i + 1) & (capacity - 1)) {
            if (m_hashes[i] != h) continue;
            if (a.IsEmpty() && b.IsEmpty()) {
                a = cursor.GetField(m_columnA).GetText();
                b = cursor.GetField(m_columnB).GetText();
            }
            // The first row of a pair keeps its place; another pair of the same hash takes one of its own.
            seen = Holds(cursor, m_first[i], a, b);
            if (seen) break;
        }
        if (seen) continue;
        m_hashes[i] = h;
        m_first[i] = p;
    }
    m_built = true;
    return true;
}

bool CPairIndex::Holds(CRecordsetMaster& cursor, int position, const CString& a, const CString& b) {
    return cursor.Move(position) && std::wcscmp(cursor.GetField(m_columnA).GetText().Text(), a.Text()) == 0 &&
           std::wcscmp(cursor.GetField(m_columnB).GetText().Text(), b.Text()) == 0;
}

bool CPairIndex::Search(CRecordsetMaster& cursor, const ColumnKey& key, const CString& a, const CString& b) {
    CString joined(a);
    joined.AppendString(b);
    cursor.SetAfterLast();
    if (!cursor.Find(joined.Text(), key, CRecordset::kFindInSlot)) return false;
    for (int position = cursor.Position();; ++position) {
        if (!cursor.Move(position) || lstrcmpW(cursor.GetKeyText(key).Text(), joined.Text()) != 0) return false;
        if (std::wcscmp(cursor.GetField(m_columnA).GetText().Text(), a.Text()) == 0 &&
            std::wcscmp(cursor.GetField(m_columnB).GetText().Text(), b.Text()) == 0)
            return true;
    }
}

bool CPairIndex::Find(CRecordsetMaster& cursor, const ColumnKey& key, const CString& a, const CString& b) {
    const SortSlot& slot = cursor.Slot(0);
    if (!(slot.key == key && slot.IsValid())) {
        // A save freed the slot: sorted again as the search would sort it.
        cursor.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        cursor.SortSlotByColumn(0, key, 0);
        Sorted(cursor);
    }
    // Rows changed since the sort: the slot's order is what the search knows, so the search answers.
    if (!(SlotStamp::Of(cursor, 0) == m_sorted) || (!m_built && !Build(cursor))) return Search(cursor, key, a, b);
    if (m_first.empty()) {
        cursor.SetAfterLast();
        return false;
    }
    if (cursor.CurrentView() != 0) cursor.SelectSortSlot(0);
    const uint64_t h = HashPair(a.Text(), b.Text());
    const size_t mask = m_first.size() - 1;
    for (size_t i = static_cast<size_t>(h) & mask; m_first[i] >= 0; i = (i + 1) & mask)
        if (m_hashes[i] == h && Holds(cursor, m_first[i], a, b)) return true;
    cursor.SetAfterLast();
    return false;
}
