#include "database/CollationKeys.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
// Beyond this many kept keys the cache starts afresh: memory stays bounded on long runs.
constexpr size_t kMaxKeptKeys = 1u << 20;
}  // namespace

void CCollationKeys::Clear() {
    m_table.clear();
    m_count = 0;
    m_texts.clear();
    m_keys.clear();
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

bool CCollationKeys::MakeKey(std::wstring_view text, Entry& entry) {
    // The empty text as a terminated one: a length of 0 is refused.
    const wchar_t* p = text.empty() ? L"" : text.data();
    const int length = text.empty() ? -1 : static_cast<int>(text.size());
    const size_t at = m_keys.size();
    for (size_t room = 8 * text.size() + 64;;) {
        m_keys.resize(at + room);
        const int bytes = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, p, length,
                                       reinterpret_cast<wchar_t*>(m_keys.data() + at), static_cast<int>(room));
        if (bytes > 0) {
            m_keys.resize(at + static_cast<size_t>(bytes));
            entry.key = static_cast<uint32_t>(at);
            entry.keyLength = static_cast<uint32_t>(bytes);
            return true;
        }
        const bool tooSmall = GetLastError() == ERROR_INSUFFICIENT_BUFFER;
        const int needed = tooSmall ? LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, p, length, nullptr, 0) : 0;
        if (needed <= static_cast<int>(room)) {
            m_keys.resize(at);
            return false;
        }
        room = static_cast<size_t>(needed);
    }
}

size_t CCollationKeys::Find(std::wstring_view text) {
    if (2 * (m_count + 1) > m_table.size()) Grow();
    const uint64_t hash = HashUnits(text.data(), text.size());
    const size_t i = Locate(text, hash);
    if (m_table[i].used) return i;
    Entry e;
    if (!MakeKey(text, e)) return SIZE_MAX;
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
    if (m_count > kMaxKeptKeys || m_texts.size() > UINT32_MAX / 2 || m_keys.size() > UINT32_MAX / 2) Clear();
    const size_t i = Find(text);
    if (i == SIZE_MAX) return false;
    key.assign(reinterpret_cast<const char*>(m_keys.data() + m_table[i].key), m_table[i].keyLength);
    return true;
}

bool CCollationKeys::Rank(const std::vector<std::wstring_view>& texts, std::vector<uint32_t>& rank) {
    if (m_count > kMaxKeptKeys || m_texts.size() > UINT32_MAX / 2 || m_keys.size() > UINT32_MAX / 2) Clear();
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
        const int c = std::memcmp(m_keys.data() + x.key, m_keys.data() + y.key, std::min(x.keyLength, y.keyLength));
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
