// CCollationKeys: the user locale's sort keys of texts (LCMapStringW), made
// once per distinct text and kept, so that sorting a column again (each
// keystroke of a list's filter re-sorts its view) collates only texts it has
// not met before. A key depends on the text alone, so a kept key never goes
// stale while the locale stays; the keys are dropped when their table closes.
//
// Ranking: texts are ordered by their keys, and texts with equal keys share a
// rank. Sort keys and CompareStringW agree under the user's locale (the text
// order tests hold both to it), so ranks give exactly CompareStringW's order.
//
// Stored texts of plain text columns are kept by their bytes, each with its
// place in the collation order of every stored text kept so far: a sort of
// such a column reads one number per row. The places are renumbered only when
// new texts arrive, by merging the new ones into the kept order.
//
// Texts and keys live in pools and open-addressed tables: no heap block per
// text, which matters where every allocation is a costly call. Keys are written
// into blocks that are never moved, cleared or copied: the first write to a page
// is what costs most here (a fault per page), so a sort touches only the pages
// its keys fill.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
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

class CCollationKeys {
public:
    static constexpr uint32_t kNoText = UINT32_MAX;

    // rank[i] for texts[i]: 0 for the first text in the collation order, equal texts share a rank.
    // False when a key cannot be made (the caller then collates the texts itself).
    bool Rank(const std::vector<std::wstring_view>& texts, std::vector<uint32_t>& rank);
    // The sort key of one text into key (kept like the others); false when it cannot be made.
    bool KeyOf(std::wstring_view text, std::string& key);

    // Stored texts: the Windows-1250 bytes of a text column, blanks around them trimmed (zero bytes
    // inside are left out of the text). Before numbering the texts of one sort of rows texts of up
    // to byteLength bytes: starts afresh when the cache has outgrown its bounds (never during a
    // sort, so its numbers stay valid) and takes room for that many new texts at once.
    void BeginStoredTexts(size_t rows = 0, size_t byteLength = 0);
    // The number of a stored text, kept while the cache lives; kNoText when its key cannot be made.
    uint32_t StoredText(std::string_view bytes);
    // The place of every numbered stored text in the collation order (by number; equal texts to
    // the collation share a place), and the count of places. Null when memory runs out.
    const uint32_t* StoredTextPlaces(uint32_t* placeCount);

    void Clear();
    size_t Size() const { return m_count + m_stored.size(); }

private:
    struct Entry {
        uint64_t hash = 0;
        const BYTE* key = nullptr;          // in the key blocks
        uint32_t text = 0, textLength = 0;  // in m_texts
        uint32_t keyLength = 0;
        bool used = false;
    };
    struct StoredEntry {
        uint64_t prefix = 0;                 // the key's first 8 bytes, big-endian, zero-padded
        const BYTE* key = nullptr;           // in the key blocks
        uint32_t bytes = 0, byteLength = 0;  // in m_bytes
        uint32_t keyLength = 0;
        uint32_t hash = 0;
    };
    struct KeyBlock {
        std::unique_ptr<BYTE[]> data;  // left as allocated: only the bytes keys fill are ever touched
        size_t size = 0;
    };
    // The entry of the text, made when missing; SIZE_MAX when its key cannot be made.
    size_t Find(std::wstring_view text);
    // The entry of the text, or the free entry where it would go.
    size_t Locate(std::wstring_view text, uint64_t hash) const;
    void Grow();
    void GrowStored();
    // Appends the text's key to the key blocks: where it lies and its length, false when it cannot be made.
    bool MakeKey(std::wstring_view text, const BYTE** key, uint32_t* keyLength);
    // Room for at least bytes more key bytes at m_keyFree; false when memory runs out.
    bool KeyRoom(size_t bytes);
    bool StoredBefore(uint32_t a, uint32_t b) const;
    // The number of the stored bytes (with their hash), or kNoText with the free place in *slot.
    uint32_t FindStoredBytes(std::string_view bytes, uint32_t hash, size_t* slot) const;
    // The number of the stored text whose bytes widen to exactly this text; kNoText when none.
    uint32_t FindStoredText(std::wstring_view text);
    struct SortItem {
        uint64_t chunk;
        uint32_t length;
        uint32_t number;
    };
    void SortByKeys(uint32_t* numbers, SortItem* items, size_t count, size_t from) const;
    int CompareStoredKeys(uint32_t a, uint32_t b) const;
    bool OverBounds() const;

    std::vector<Entry> m_table;
    size_t m_count = 0;
    std::vector<wchar_t> m_texts;
    // The key blocks, kept when the keys are cleared and filled again from the first.
    std::vector<KeyBlock> m_keyBlocks;
    size_t m_keyBlock = 0;        // the block being filled
    BYTE* m_keyFree = nullptr;    // its first free byte
    size_t m_keyRoom = 0;         // and the free bytes from there
    size_t m_keysUsed = 0;        // key bytes held in all blocks

    std::vector<StoredEntry> m_stored;  // by number
    std::vector<uint32_t> m_storedTable;  // open-addressed: number + 1, 0 when free
    std::vector<char> m_bytes;
    std::vector<uint32_t> m_sorted;  // numbers in collation order, the first m_placed of them
    std::vector<uint32_t> m_places;  // by number
    uint32_t m_placeCount = 0;
    std::wstring m_wide;  // a stored text widened, for its key
    std::string m_narrow;  // a text narrowed, to find it among the stored ones
};
