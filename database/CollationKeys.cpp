#include "database/CollationKeys.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "foundation/Cp1250.h"

namespace {
// Beyond this many kept keys the cache starts afresh: memory stays bounded on long runs.
constexpr size_t kMaxKeptKeys = 1u << 20;
constexpr size_t kMaxPool = UINT32_MAX / 2;
// Keys are written into blocks of this size (or one key's own size, should it be larger).
constexpr size_t kKeyBlockSize = size_t{1} << 20;

// A hash of a byte string, eight bytes at a step.
uint32_t HashBytes(const char* p, size_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (n) {
        uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    }
    h *= 0xFF51AFD7ED558CCDull;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

uint64_t BigEndianPrefix(const BYTE* key, size_t length) {
    uint64_t v = 0;
    for (size_t k = 0; k < 8; ++k) v = (v << 8) | (k < length ? key[k] : 0);
    return v;
}
}  // namespace

void CCollationKeys::Clear() {
    m_table.clear();
    m_count = 0;
    m_texts.clear();
    m_keyBlock = 0;
    m_keyFree = m_keyBlocks.empty() ? nullptr : m_keyBlocks[0].data.get();
    m_keyRoom = m_keyBlocks.empty() ? 0 : m_keyBlocks[0].size;
    m_keysUsed = 0;
    m_stored.clear();
    m_storedTable.clear();
    m_bytes.clear();
    m_sorted.clear();
    m_places.clear();
    m_placeCount = 0;
}

bool CCollationKeys::OverBounds() const {
    return Size() > kMaxKeptKeys || m_texts.size() > kMaxPool || m_keysUsed > kMaxPool || m_bytes.size() > kMaxPool;
}

size_t CCollationKeys::Locate(std::wstring_view text, uint64_t hash) const {
    const size_t mask = m_table.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Entry& e = m_table[i];
        if (!e.used) return i;
        if (e.hash == hash && std::wstring_view(m_texts.data() + e.text, e.textLength) == text) return i;
    }
}

void CCollationKeys::Grow() {
    std::vector<Entry> old(m_table.empty() ? 1024 : 2 * m_table.size());
    old.swap(m_table);
    const size_t mask = m_table.size() - 1;
    for (const Entry& e : old) {
        if (!e.used) continue;
        size_t i = static_cast<size_t>(e.hash) & mask;
        while (m_table[i].used) i = (i + 1) & mask;
        m_table[i] = e;
    }
}

bool CCollationKeys::KeyRoom(size_t bytes) {
    if (m_keyRoom >= bytes) return true;
    // The next kept block when it is large enough, else a new one put in its place.
    const size_t next = m_keyBlocks.empty() ? 0 : m_keyBlock + 1;
    try {
        if (next >= m_keyBlocks.size() || m_keyBlocks[next].size < bytes) {
            KeyBlock block;
            block.size = std::max(kKeyBlockSize, bytes);
            block.data = std::make_unique_for_overwrite<BYTE[]>(block.size);
            m_keyBlocks.insert(m_keyBlocks.begin() + static_cast<ptrdiff_t>(next), std::move(block));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_keyBlock = next;
    m_keyFree = m_keyBlocks[next].data.get();
    m_keyRoom = m_keyBlocks[next].size;
    return true;
}

bool CCollationKeys::MakeKey(std::wstring_view text, const BYTE** key, uint32_t* keyLength) {
    // The empty text as a terminated one: a length of 0 is refused.
    const wchar_t* p = text.empty() ? L"" : text.data();
    const int length = text.empty() ? -1 : static_cast<int>(text.size());
    for (size_t room = 8 * text.size() + 64;;) {
        if (!KeyRoom(room)) return false;
        const int bytes = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, p, length,
                                       reinterpret_cast<wchar_t*>(m_keyFree), static_cast<int>(room));
        if (bytes > 0) {
            *key = m_keyFree;
            *keyLength = static_cast<uint32_t>(bytes);
            m_keyFree += bytes;
            m_keyRoom -= static_cast<size_t>(bytes);
            m_keysUsed += static_cast<size_t>(bytes);
            return true;
        }
        const bool tooSmall = GetLastError() == ERROR_INSUFFICIENT_BUFFER;
        const int needed = tooSmall ? LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, p, length, nullptr, 0) : 0;
        if (needed <= static_cast<int>(room)) return false;
        room = static_cast<size_t>(needed);
    }
}

size_t CCollationKeys::Find(std::wstring_view text) {
    if (2 * (m_count + 1) > m_table.size()) Grow();
    const uint64_t hash = HashUnits(text.data(), text.size());
    const size_t i = Locate(text, hash);
    if (m_table[i].used) return i;
    Entry e;
    // A text some sort already met as stored bytes has its key: it is not made twice.
    const uint32_t stored = FindStoredText(text);
    if (stored != kNoText) {
        e.key = m_stored[stored].key;
        e.keyLength = m_stored[stored].keyLength;
    } else if (!MakeKey(text, &e.key, &e.keyLength)) {
        return SIZE_MAX;
    }
    e.hash = hash;
    e.text = static_cast<uint32_t>(m_texts.size());
    e.textLength = static_cast<uint32_t>(text.size());
    e.used = true;
    m_texts.insert(m_texts.end(), text.begin(), text.end());
    m_table[i] = e;
    ++m_count;
    return i;
}

bool CCollationKeys::KeyOf(std::wstring_view text, std::string& key) {
    if (OverBounds()) Clear();
    const size_t i = Find(text);
    if (i == SIZE_MAX) return false;
    key.assign(reinterpret_cast<const char*>(m_table[i].key), m_table[i].keyLength);
    return true;
}

bool CCollationKeys::Rank(const std::vector<std::wstring_view>& texts, std::vector<uint32_t>& rank) {
    if (OverBounds()) Clear();
    std::vector<Entry> entryOf(texts.size());  // copies: the table moves its entries as it grows
    for (size_t t = 0; t < texts.size(); ++t) {
        const size_t i = Find(texts[t]);
        if (i == SIZE_MAX) return false;
        entryOf[t] = m_table[i];
    }
    // Keys order as unsigned bytes, a shorter key before a longer one it begins.
    auto order = [&](uint32_t a, uint32_t b) {
        const Entry& x = entryOf[a];
        const Entry& y = entryOf[b];
        const int c = std::memcmp(x.key, y.key, std::min(x.keyLength, y.keyLength));
        return c ? c : (x.keyLength < y.keyLength ? -1 : (x.keyLength > y.keyLength ? 1 : 0));
    };
    std::vector<uint32_t> sorted(texts.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) { return order(a, b) < 0; });
    rank.assign(texts.size(), 0);
    uint32_t r = 0;
    for (size_t k = 0; k < sorted.size(); ++k) {
        if (k && order(sorted[k - 1], sorted[k])) ++r;
        rank[sorted[k]] = r;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Stored texts

void CCollationKeys::BeginStoredTexts(size_t rows, size_t byteLength) {
    if (OverBounds()) Clear();
    // Room for every row's text being new (up to a bound: a large table mostly repeats its texts),
    // taken once: growing step by step would copy the entries and bytes again at each step. Only
    // the room the new texts fill is ever touched.
    try {
        const size_t texts = std::min<size_t>(rows, 1u << 16);
        m_stored.reserve(m_stored.size() + texts);
        m_bytes.reserve(m_bytes.size() + std::min(texts * byteLength, kMaxPool));
    } catch (const std::bad_alloc&) {
        // Grown step by step then.
    }
}

void CCollationKeys::GrowStored() {
    std::vector<uint32_t> table(m_storedTable.empty() ? 4096 : 2 * m_storedTable.size(), 0);
    const size_t mask = table.size() - 1;
    for (uint32_t n = 0; n < m_stored.size(); ++n) {
        size_t i = m_stored[n].hash & mask;
        while (table[i]) i = (i + 1) & mask;
        table[i] = n + 1;
    }
    m_storedTable.swap(table);
}

uint32_t CCollationKeys::FindStoredBytes(std::string_view bytes, uint32_t hash, size_t* slot) const {
    const size_t mask = m_storedTable.size() - 1;
    size_t i = hash & mask;
    for (; m_storedTable[i]; i = (i + 1) & mask) {
        const StoredEntry& e = m_stored[m_storedTable[i] - 1];
        if (e.hash == hash && e.byteLength == bytes.size() &&
            std::memcmp(m_bytes.data() + e.bytes, bytes.data(), bytes.size()) == 0)
            return m_storedTable[i] - 1;
    }
    if (slot) *slot = i;
    return kNoText;
}

uint32_t CCollationKeys::FindStoredText(std::wstring_view text) {
    if (m_stored.empty() || text.empty()) return kNoText;
    // Only a text that its bytes give back unit for unit is the same text as those bytes.
    m_narrow.resize(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        const int byte = cp1250::TableByte(text[k]);
        if (byte <= 0 || cp1250::Widen(static_cast<unsigned char>(byte)) != text[k]) return kNoText;
        m_narrow[k] = static_cast<char>(byte);
    }
    const std::string_view bytes(m_narrow.data(), m_narrow.size());
    return FindStoredBytes(bytes, HashBytes(bytes.data(), bytes.size()), nullptr);
}

uint32_t CCollationKeys::StoredText(std::string_view bytes) {
    if (2 * (m_stored.size() + 1) > m_storedTable.size()) GrowStored();
    const uint32_t hash = HashBytes(bytes.data(), bytes.size());
    size_t i = 0;
    const uint32_t found = FindStoredBytes(bytes, hash, &i);
    if (found != kNoText) return found;
    // New: its text is the bytes widened, zero bytes left out.
    m_wide.clear();
    for (char b : bytes)
        if (b) m_wide.push_back(cp1250::Widen(static_cast<unsigned char>(b)));
    StoredEntry e;
    // A text already keyed as a text (a search's) has its key: it is not made twice.
    const size_t known = m_table.empty() ? SIZE_MAX : Locate(m_wide, HashUnits(m_wide.data(), m_wide.size()));
    if (known != SIZE_MAX && m_table[known].used) {
        e.key = m_table[known].key;
        e.keyLength = m_table[known].keyLength;
    } else if (!MakeKey(m_wide, &e.key, &e.keyLength)) {
        return kNoText;
    }
    e.prefix = BigEndianPrefix(e.key, e.keyLength);
    e.hash = hash;
    e.bytes = static_cast<uint32_t>(m_bytes.size());
    e.byteLength = static_cast<uint32_t>(bytes.size());
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    m_stored.push_back(e);
    m_storedTable[i] = static_cast<uint32_t>(m_stored.size());
    return static_cast<uint32_t>(m_stored.size() - 1);
}

int CCollationKeys::CompareStoredKeys(uint32_t a, uint32_t b) const {
    const StoredEntry& x = m_stored[a];
    const StoredEntry& y = m_stored[b];
    // A strict order of the zero-padded prefixes is the keys' order; equal prefixes need the keys.
    if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
    const int c = std::memcmp(x.key, y.key, std::min(x.keyLength, y.keyLength));
    if (c) return c < 0 ? -1 : 1;
    return x.keyLength < y.keyLength ? -1 : (x.keyLength > y.keyLength ? 1 : 0);
}

bool CCollationKeys::StoredBefore(uint32_t a, uint32_t b) const { return CompareStoredKeys(a, b) < 0; }

// Numbers in the order of their keys, which agree in their first `from` bytes: the bytes all of
// them share next are passed over, then they are ordered by the next eight bytes as a number
// (zero-padded) and the length so far, and each run that still agrees goes on deeper. Integer
// comparisons only, where a comparison sort of such keys would compare long common starts again
// and again (names that share a word). items: room for count entries, used as scratch.
void CCollationKeys::SortByKeys(uint32_t* numbers, SortItem* items, size_t count, size_t from) const {
    if (count < 2) return;
    const StoredEntry& first = m_stored[numbers[0]];
    size_t common = first.keyLength;
    for (size_t k = 1; k < count && common > from; ++k) {
        const StoredEntry& e = m_stored[numbers[k]];
        const size_t limit = std::min<size_t>(common, e.keyLength);
        size_t at = from;
        while (at < limit && e.key[at] == first.key[at]) ++at;
        common = at;
    }
    from = std::max(from, common);
    const size_t to = from + 8;
    for (size_t k = 0; k < count; ++k) {
        const StoredEntry& e = m_stored[numbers[k]];
        uint64_t chunk = 0;
        for (size_t b = from; b < to; ++b) chunk = (chunk << 8) | (b < e.keyLength ? e.key[b] : 0);
        // The length capped: beyond this chunk every length is the same.
        items[k] = SortItem{chunk, static_cast<uint32_t>(std::min<size_t>(e.keyLength, to + 1)), numbers[k]};
    }
    std::sort(items, items + count, [](const SortItem& a, const SortItem& b) {
        return a.chunk != b.chunk ? a.chunk < b.chunk : a.length < b.length;
    });
    for (size_t k = 0; k < count; ++k) numbers[k] = items[k].number;
    for (size_t k = 0, run; k < count; k = run) {
        for (run = k + 1; run < count && items[run].chunk == items[k].chunk && items[run].length == items[k].length;) ++run;
        // Keys that end within this chunk are whole and equal; longer ones go on (reusing their
        // own stretch of the scratch, which this loop no longer reads).
        if (run - k > 1 && items[k].length > to) SortByKeys(numbers + k, items + k, run - k, to);
    }
}

const uint32_t* CCollationKeys::StoredTextPlaces(uint32_t* placeCount) {
    const size_t placed = m_sorted.size();
    if (placed < m_stored.size()) {
        try {
            // The new texts sorted among themselves, then merged into the kept order.
            std::vector<uint32_t> added(m_stored.size() - placed);
            std::iota(added.begin(), added.end(), static_cast<uint32_t>(placed));
            std::vector<uint32_t> merged;
            {
                std::vector<SortItem> scratch(added.size());
                SortByKeys(added.data(), scratch.data(), added.size(), 0);
            }
            if (m_sorted.empty()) {
                merged.swap(added);
            } else {
                auto before = [this](uint32_t a, uint32_t b) { return StoredBefore(a, b); };
                merged.resize(m_stored.size());
                std::merge(m_sorted.begin(), m_sorted.end(), added.begin(), added.end(), merged.begin(), before);
            }
            m_places.resize(m_stored.size());
            uint32_t place = 0;
            for (size_t k = 0; k < merged.size(); ++k) {
                if (k && CompareStoredKeys(merged[k - 1], merged[k])) ++place;
                m_places[merged[k]] = place;
            }
            m_placeCount = merged.empty() ? 0 : place + 1;
            m_sorted.swap(merged);
        } catch (const std::bad_alloc&) {
            Clear();
            return nullptr;
        }
    }
    *placeCount = m_placeCount;
    return m_places.data();
}
