// CCollationKeys: the user locale's sort keys of texts (LCMapStringW), made
// once per distinct text and kept, so that sorting a column again (each
// keystroke of a list's filter re-sorts its view) collates only texts it has
// not met before. A key depends on the text alone, so a kept key never goes
// stale while the locale stays; the keys are dropped when their table closes.
//
// Ranking: texts are ordered by their keys, and texts with equal keys share a
// rank. Sort keys and CompareStringW agree under the user's locale (the text
// order tests hold both to it), so ranks give exactly CompareStringW's order.
// Texts and keys live in two pools and an open-addressed table: no heap block
// per text, which matters where every allocation is a costly call.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The 64-bit FNV-1a hash of a span of units.
template <class Unit>
uint64_t HashUnits(const Unit* p, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<uint64_t>(p[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Distinct spans (of units owned elsewhere, unchanged while the index lives) numbered 0, 1, ... in
// the order they are first met.
template <class Unit>
class CSpanIndex {
public:
    explicit CSpanIndex(size_t expected) { m_slots.assign(Capacity(expected), Slot{}); }
    // The number of the span; *added tells whether it is new.
    uint32_t Add(std::basic_string_view<Unit> span, bool* added) {
        if (2 * (m_count + 1) > m_slots.size()) Grow();
        const uint64_t h = HashUnits(span.data(), span.size());
        size_t i = static_cast<size_t>(h) & (m_slots.size() - 1);
        for (;; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& s = m_slots[i];
            if (!s.used) {
                s = Slot{span.data(), span.size(), h, static_cast<uint32_t>(m_count++), true};
                *added = true;
                return s.id;
            }
            if (s.hash == h && std::basic_string_view<Unit>(s.data, s.size) == span) {
                *added = false;
                return s.id;
            }
        }
    }

private:
    struct Slot {
        const Unit* data = nullptr;
        size_t size = 0;
        uint64_t hash = 0;
        uint32_t id = 0;
        bool used = false;
    };
    static size_t Capacity(size_t expected) {
        size_t c = 16;
        while (c < 2 * expected + 2) c *= 2;
        return c;
    }
    void Grow() {
        std::vector<Slot> old(Capacity(m_slots.size()), Slot{});
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (!s.used) continue;
            size_t i = static_cast<size_t>(s.hash) & (m_slots.size() - 1);
            while (m_slots[i].used) i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = s;
        }
    }
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

class CCollationKeys {
public:
    // rank[i] for texts[i]: 0 for the first text in the collation order, equal texts share a rank.
    // False when a key cannot be made (the caller then collates the texts itself).
    bool Rank(const std::vector<std::wstring_view>& texts, std::vector<uint32_t>& rank);
    // The sort key of one text into key (kept like the others); false when it cannot be made.
    bool KeyOf(std::wstring_view text, std::string& key);
    void Clear();
    size_t Size() const { return m_count; }

private:
    struct Entry {
        uint64_t hash = 0;
        uint32_t text = 0, textLength = 0;  // in m_texts
        uint32_t key = 0, keyLength = 0;    // in m_keys
        bool used = false;
    };
    // The entry of the text, made when missing; SIZE_MAX when its key cannot be made.
    size_t Find(std::wstring_view text);
    // The entry of the text, or the free entry where it would go.
    size_t Locate(std::wstring_view text, uint64_t hash) const;
    void Grow();
    bool MakeKey(std::wstring_view text, Entry& entry);

    std::vector<Entry> m_table;
    size_t m_count = 0;
    std::vector<wchar_t> m_texts;
    std::vector<BYTE> m_keys;
};
