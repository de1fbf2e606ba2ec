#include "database/SortContext.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "database/DatabaseFile.h"
#include "database/RowStream.h"
#include "foundation/DateTime.h"
#include "foundation/Uuid.h"

DEFINE_CLASS_RECORD(CSortContext, CObject);
DEFINE_CLASS_RECORD(CSortContextCmpFn, CSortContext);
DEFINE_CLASS_RECORD(CSortContext2, CObject);
DEFINE_CLASS_RECORD(CSortContextLookup2, CSortContext2);

namespace {

template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// CompareStringW's answer as -1, 0 or 1; a failed call falls back to the units' order.
int CollateTexts(const wchar_t* a, int na, const wchar_t* b, int nb) {
    const int r = CompareStringW(LOCALE_USER_DEFAULT, 0, a, na, b, nb);
    if (r) return r - 2;
    const int c = std::wmemcmp(a, b, static_cast<size_t>(na < nb ? na : nb));
    if (c) return c < 0 ? -1 : 1;
    return Order(na, nb);
}

bool IsDateType(int type) {
    return type == FT_DATE_TEXT || type == FT_TIME_TEXT || type == FT_DATETIME_TEXT_18 || type == FT_DATETIME_ISO ||
           type == FT_DATETIME;
}

void PutBigEndian(BYTE* out, uint64_t v, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) {
        out[k] = static_cast<BYTE>(v);
        v >>= 8;
    }
}

// A date-time as one number over the parts of its own mask; invalid values are 0 and sort first.
uint64_t DateKey(const CDateTime& d) {
    if (!d.IsValid()) return 0;
    const uint16_t m = d.PartsMask();
    const SYSTEMTIME& t = d.Time();
    auto part = [&](uint16_t bit, WORD v) -> uint64_t { return (m & bit) ? v : 0; };
    return (uint64_t{1} << 63) | (part(CDateTime::kYear, t.wYear) << 40) | (part(CDateTime::kMonth, t.wMonth) << 32) |
           (part(CDateTime::kDay, t.wDay) << 24) | (part(CDateTime::kHour, t.wHour) << 16) |
           (part(CDateTime::kMinute, t.wMinute) << 8) | part(CDateTime::kSecond, t.wSecond);
}

}  // namespace

// ---------------------------------------------------------------------------
// Two-cursor context

CSortContext::CSortContext(CDatabaseFile* table) : m_cursorA(table), m_cursorB(table) { StampClassRecord(); }

CSortContext::~CSortContext() {
    m_cursorA.Attach(nullptr);
    m_cursorB.Attach(nullptr);
}

int CSortContext::Type() const { return m_key.IsList() ? FT_TEXT : static_cast<int>(m_flags & 0xFF); }

int CSortContext::Compare(CRecordset& a, CRecordset& b) {
    const bool descending = (m_flags & CRecordsetMaster::kDescending) != 0;
    CRecordset& left = descending ? b : a;
    CRecordset& right = descending ? a : b;
    if (m_key.IsList()) {
        const int c = lstrcmpW(left.GetKeyText(m_key).Text(), right.GetKeyText(m_key).Text());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (m_key.column < 0 || m_key.column >= left.FieldCount()) return 0;
    CField& x = left.GetField(m_key.column);
    CField& y = right.GetField(m_key.column);
    int type = static_cast<int>(m_flags & 0xFF);
    if (!type) type = x.Type();
    switch (type) {
    case FT_INTEGER:
    case FT_FLAG:
    case FT_INT32: return Order(x.GetInt(), y.GetInt());
    case FT_DECIMAL:
    case FT_MONEY: return Order(x.GetDouble(), y.GetDouble());
    case FT_INT64: return Order(x.GetInt64(), y.GetInt64());
    default:
        if (IsDateType(type)) {
            const int c = x.GetDateTime().Compare(y.GetDateTime());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        // Text, identifiers, memo texts and the text-stored kinds order as their texts.
        return x.Compare(y);
    }
}

void CSortContext::Sort(int first, int last) {
    if (!m_positions || first < 0 || last >= m_count || first >= last) return;
    // Each comparison places both cursors; equal rows keep their previous order.
    std::vector<int> order(static_cast<size_t>(last - first + 1));
    std::iota(order.begin(), order.end(), first);
    std::vector<int32_t> rows(m_positions + first, m_positions + last + 1);
    std::sort(order.begin(), order.end(), [&](int i, int j) {
        const bool a = m_cursorA.Move(m_positions[i]);
        const bool b = m_cursorB.Move(m_positions[j]);
        int c = (a && b) ? Compare(m_cursorA, m_cursorB) : Order(a, b);
        return c ? c < 0 : i < j;
    });
    for (size_t k = 0; k < order.size(); ++k) m_positions[first + static_cast<int>(k)] = rows[static_cast<size_t>(order[k] - first)];
}

int CSortContext::CompareKeyText(const wchar_t* text, CRecordset& row) {
    int type = Type();
    if (!type && m_key.column >= 0 && m_key.column < row.FieldCount()) type = row.FieldAt(m_key.column).Type();
    const int c = row.CompareKeyWithText(m_key, text, type);
    return (m_flags & CRecordsetMaster::kDescending) ? -c : c;
}

bool CSortContext::Search(const wchar_t* text, int* hint) {
    if (!m_positions || m_count <= 0 || !hint) return false;
    CRecordset& cursor = m_cursorA;
    // The row at i (or its nearest reachable neighbour within [lo, hi)) against the text;
    // *at is where it was found, -1 when none is reachable.
    auto probe = [&](int i, int lo, int hi, int* at) {
        for (int d = 0; i - d >= lo || i + d < hi; ++d) {
            if (i + d < hi && Reach(cursor, i + d)) return *at = i + d, CompareKeyText(text, cursor);
            if (d && i - d >= lo && Reach(cursor, i - d)) return *at = i - d, CompareKeyText(text, cursor);
        }
        *at = -1;
        return 0;
    };
    int at = -1;
    // The hint first: a repeated search near the current row costs two reads.
    if (m_searchMode == kSearchExact && *hint >= 0 && *hint < m_count && Reach(cursor, *hint) &&
        CompareKeyText(text, cursor) == 0) {
        int before = *hint - 1;
        while (before >= 0 && !Reach(cursor, before)) --before;
        if (before < 0 || CompareKeyText(text, cursor) < 0) return true;
    }
    // The first reachable row not ordered before the text.
    int lo = 0, hi = m_count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = probe(mid, lo, hi, &at);
        if (at < 0) break;  // nothing reachable left in the range
        if (c < 0) lo = at + 1;
        else hi = at;
    }
    int first = lo;
    while (first < m_count && !Reach(cursor, first)) ++first;
    const bool exact = first < m_count && CompareKeyText(text, cursor) == 0;
    switch (m_searchMode) {
    case kSearchExact:
        if (exact) *hint = first;
        return exact;
    case kSearchLower: {
        if (exact) return *hint = first, true;
        int lower = first - 1;
        while (lower >= 0 && !Reach(cursor, lower)) --lower;
        *hint = lower;
        return false;
    }
    case kSearchHigher:
        *hint = first;
        return exact;
    default: return false;
    }
}

CSortContextCmpFn::CSortContextCmpFn(CDatabaseFile* table, SortCompareFn compare, void* data, intptr_t value)
    : CSortContext(table), m_compare(compare), m_data(data), m_value(value) {
    StampClassRecord();
}

int CSortContextCmpFn::Compare(CRecordset& a, CRecordset& b) {
    if (!m_compare) return 0;
    const int c = (m_flags & CRecordsetMaster::kDescending) ? m_compare(this, &b, &a) : m_compare(this, &a, &b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Flat keys

CSortContext2::CSortContext2(CDatabaseFile* table) : m_cursor(table) { StampClassRecord(); }

CSortContext2::~CSortContext2() {
    FreeBuffers();
    m_cursor.Attach(nullptr);
}

void CSortContext2::FreeBuffers() {
    if (m_keys) HeapFree(GetProcessHeap(), 0, m_keys);
    m_keys = nullptr;
    m_keySize = 0;
    m_order.clear();
    m_pool.clear();
    m_ranked = false;
    m_rankCount = 0;
    m_placed = false;
    m_rowPlaces.clear();
    m_placeStarts.clear();
    m_placePairs.clear();
}

bool CSortContext2::Prepare(int type) {
    FreeBuffers();
    m_type = type;
    switch (type) {
    case FT_INTEGER:
    case FT_FLAG:
    case FT_INT32: m_keySize = 4; m_kind = Kind::kBytes; break;
    case FT_DECIMAL:
    case FT_MONEY:
    case FT_INT64: m_keySize = 8; m_kind = Kind::kBytes; break;
    case FT_GUID: m_keySize = 16; m_kind = Kind::kBytes; break;
    default:
        if (IsDateType(type)) {
            m_keySize = 8;
            m_kind = Kind::kBytes;
        } else {
            // Text: the slot holds where the text lies in the pool and its length.
            m_keySize = 2 * sizeof(uint32_t);
            m_kind = Kind::kText;
        }
    }
    if (m_count <= 0) return true;
    m_keys = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, static_cast<size_t>(m_count) * m_keySize));
    if (!m_keys) return false;
    try {
        m_order.resize(static_cast<size_t>(m_count));
        std::iota(m_order.begin(), m_order.end(), 0);
        m_pool.assign(1, L'\0');  // offset 0: the empty text that a zero slot names
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return false;
    }
    return true;
}

void CSortContext2::StoreText(int i, const wchar_t* text, int length) {
    uint32_t where[2] = {static_cast<uint32_t>(m_pool.size()), static_cast<uint32_t>(length)};
    m_pool.insert(m_pool.end(), text, text + length);
    m_pool.push_back(L'\0');
    std::memcpy(m_keys + static_cast<size_t>(i) * m_keySize, where, sizeof where);
}

void CSortContext2::StoreValue(int i, CField& field) {
    BYTE* slot = m_keys + static_cast<size_t>(i) * m_keySize;
    switch (m_type) {
    case FT_INTEGER:
    case FT_FLAG:
    case FT_INT32: PutBigEndian(slot, static_cast<uint32_t>(field.GetInt()) ^ 0x80000000u, 4); return;
    case FT_INT64:
        PutBigEndian(slot, static_cast<uint64_t>(field.GetInt64()) ^ (uint64_t{1} << 63), 8);
        return;
    case FT_DECIMAL:
    case FT_MONEY: {
        // The bits of a double turned so that their unsigned order is the numbers' order.
        const double v = field.GetDouble();
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits = (bits >> 63) ? ~bits : (bits | (uint64_t{1} << 63));
        PutBigEndian(slot, bits, 8);
        return;
    }
    case FT_GUID: {
        const GUID& g = field.GetGuid().Guid();
        PutBigEndian(slot, g.Data1, 4);
        PutBigEndian(slot + 4, g.Data2, 2);
        PutBigEndian(slot + 6, g.Data3, 2);
        std::memcpy(slot + 8, g.Data4, 8);
        return;
    }
    default:
        if (IsDateType(m_type)) {
            PutBigEndian(slot, DateKey(field.GetDateTime()), 8);
            return;
        }
        const CString& text = field.GetText();
        int length = text.Length();
        if (field.Type() == FT_MEMO && length > CRecordset::kMemoKeyLength) length = CRecordset::kMemoKeyLength;
        StoreText(i, text.Text(), length);
    }
}

bool CSortContext2::BuildKeys() {
    int type = static_cast<int>(m_flags & 0xFF);
    if (m_key.IsList()) type = FT_TEXT;
    else if (!type && m_key.column >= 0 && m_key.column < m_cursor.FieldCount()) type = m_cursor.FieldAt(m_key.column).Type();
    if (IsPlainTextColumn(type) && PlaceStoredTexts()) return true;
    if (!Prepare(type)) return false;
    try {
        for (int i = 0; i < m_count; ++i) {
            if (!m_cursor.Move(m_positions[i])) continue;  // a removed row keeps the zero key
            if (m_key.IsList()) {
                const CString text = m_cursor.GetKeyText(m_key);
                StoreText(i, text.Text(), text.Length());
            } else if (m_key.column >= 0 && m_key.column < m_cursor.FieldCount()) {
                StoreValue(i, m_cursor.GetField(m_key.column));
            }
        }
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return false;
    }
    RankTexts();
    return true;
}

bool CSortContext2::IsPlainTextColumn(int type) {
    if (type != FT_TEXT || m_key.IsList() || m_key.column < 0 || m_key.column >= m_cursor.FieldCount()) return false;
    if (m_cursor.FieldAt(m_key.column).Type() != FT_TEXT) return false;
    const TABLE_DEFINITION* def = m_cursor.Table() ? m_cursor.Table()->Definition() : nullptr;
    return !(def && def->quote);
}

// A text column of a table without quotes reads as its bytes widened, zero bytes dropped, blanks
// trimmed. The rows are read straight from their records (no cursor), and each row's bytes are
// looked up among the stored texts the table keeps, with their places in the collation order.
bool CSortContext2::PlaceStoredTexts() {
    CDatabaseFile* table = m_cursor.Table();
    if (!table || m_count <= 0) return false;
    CCollationKeys& keys = table->CollationKeys();
    // Rows in ascending record order and close enough together (a view of the natural order, most
    // filtered ones) are read through a row stream: on a freshly opened large table, copying the
    // rows from the file costs far less than the first touch of each mapped page. Rows far apart
    // would each cost a buffer's read: they are read in place.
    std::optional<CRowStream> stream;
    if (std::adjacent_find(m_positions, m_positions + m_count, std::greater_equal<int32_t>()) == m_positions + m_count) {
        const int64_t spanned = int64_t{m_positions[m_count - 1]} - std::max(m_positions[0], int32_t{0}) + 1;
        const int64_t pageRows = std::max<int64_t>(1, 4096 / std::max<int64_t>(1, static_cast<int64_t>(table->FileRowLength())));
        if (int64_t{m_count} * 4 * pageRows >= spanned) stream.emplace(*table);
    }
    auto rowAt = [&](int i) {
        return stream ? stream->Row(m_positions[i]) : table->GetRecordPtr(m_positions[i], CDatabaseFile::kRowCurrent);
    };
    try {
        m_rowPlaces.resize(static_cast<size_t>(m_count));
        int fieldLength = 0;
        for (int i = 0; i < m_count && !fieldLength; ++i) {
            const BYTE* record = rowAt(i);
            const BYTE* data = nullptr;
            if (!record || !table->LocateField(m_key.column, record, &data, &fieldLength)) fieldLength = 0;
        }
        keys.BeginStoredTexts(static_cast<size_t>(m_count), static_cast<size_t>(std::max(fieldLength, 0)));
        // Neighbouring rows often hold the same text: the previous one is tried first. It is kept
        // as a copy, as the stream's next read overwrites the row it came from.
        std::string previous;
        previous.reserve(static_cast<size_t>(std::max(fieldLength, 0)));
        uint32_t previousNumber = CCollationKeys::kNoText;
        for (int i = 0; i < m_count; ++i) {
            const BYTE* record = rowAt(i);
            const BYTE* data = nullptr;
            int length = 0;
            std::string_view bytes;  // a removed row: the empty text
            if (record && table->LocateField(m_key.column, record, &data, &length) && data) {
                int first = 0, end = length;
                while (first < end && (data[first] == ' ' || !data[first])) ++first;
                while (end > first && (data[end - 1] == ' ' || !data[end - 1])) --end;
                bytes = std::string_view(reinterpret_cast<const char*>(data) + first, static_cast<size_t>(end - first));
            }
            if (previousNumber == CCollationKeys::kNoText || bytes != previous) {
                previousNumber = keys.StoredText(bytes);
                if (previousNumber == CCollationKeys::kNoText) return false;
                previous.assign(bytes);
            }
            m_rowPlaces[static_cast<size_t>(i)] = previousNumber;
        }
        uint32_t count = 0;
        const uint32_t* places = keys.StoredTextPlaces(&count);
        if (!places) return false;
        for (uint32_t& p : m_rowPlaces) p = places[p];
        m_rankCount = count;
        // The sort's own room, taken now: out of memory the plain way is still open.
        if (CountingSortFits()) m_placeStarts.resize(size_t{m_rankCount} + 1);
        else m_placePairs.resize(static_cast<size_t>(m_count));
        m_placed = true;
        return true;
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return false;
    }
}

bool CSortContext2::CountingSortFits() const { return m_rankCount <= 2 * static_cast<size_t>(m_count) + 1024; }

// Rows first..last by their places, equal places in their previous order: a counting sort where
// the places are few against the rows, else a sort of (place, row) pairs. Each row's place is
// replaced by where the row goes, and the rows are then moved there in place: no second array
// of rows (on a large table its pages alone cost more than the moves). The rows' places are not
// needed after the sort.
void CSortContext2::SortByPlace(int first, int last) {
    const bool descending = (m_flags & CRecordsetMaster::kDescending) != 0;
    const size_t n = static_cast<size_t>(last - first + 1);
    int32_t* rows = m_positions + first;
    uint32_t* to = m_rowPlaces.data() + first;  // places in, destinations out
    auto placeOf = [&](uint32_t place) { return descending ? m_rankCount - 1 - place : place; };
    if (CountingSortFits()) {
        std::vector<uint32_t>& start = m_placeStarts;
        std::fill(start.begin(), start.end(), 0u);
        for (size_t i = 0; i < n; ++i) ++start[placeOf(to[i]) + 1];
        for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
        for (size_t i = 0; i < n; ++i) to[i] = start[placeOf(to[i])]++;
    } else {
        uint64_t* pairs = m_placePairs.data();
        for (size_t i = 0; i < n; ++i) pairs[i] = uint64_t{placeOf(to[i])} << 32 | i;
        std::sort(pairs, pairs + n);
        for (size_t k = 0; k < n; ++k) to[static_cast<uint32_t>(pairs[k])] = static_cast<uint32_t>(k);
    }
    // Each swap puts one row where it goes.
    for (size_t i = 0; i < n; ++i) {
        while (to[i] != i) {
            const uint32_t d = to[i];
            std::swap(rows[i], rows[d]);
            std::swap(to[i], to[d]);
        }
    }
}

// Each distinct text is ranked once and every slot then holds its text's rank: the sort of the rows
// compares numbers. Ranks come from the table's kept sort keys (a key is made only for a text no
// sort of the table met before); should a key fail, the texts are sorted by CompareStringW itself.
// Rows thus order exactly as by collating their texts, ties by previous place. Out of memory the
// slots keep their texts and the sort collates them itself.
void CSortContext2::RankTexts() {
    if (m_kind != Kind::kText || !m_keys || m_count <= 0) return;
    try {
        std::vector<std::wstring_view> texts;
        std::vector<uint32_t> textOf(static_cast<size_t>(m_count));
        std::unordered_map<uint64_t, uint32_t> seen;  // pool offset and length -> distinct text
        seen.reserve(static_cast<size_t>(m_count) / 4 + 16);
        std::unordered_map<std::wstring_view, uint32_t> byText;
        for (int i = 0; i < m_count; ++i) {
            uint32_t where[2];
            std::memcpy(where, m_keys + static_cast<size_t>(i) * m_keySize, sizeof where);
            const uint64_t at = (uint64_t{where[0]} << 32) | where[1];
            auto it = seen.find(at);
            if (it == seen.end()) {
                // Slots naming the same place share a text without hashing it; equal texts stored apart meet here.
                const auto [t, added] = byText.try_emplace(std::wstring_view(m_pool.data() + where[0], where[1]),
                                                           static_cast<uint32_t>(texts.size()));
                if (added) texts.push_back(t->first);
                it = seen.emplace(at, t->second).first;
            }
            textOf[static_cast<size_t>(i)] = it->second;
        }
        std::vector<uint32_t> rank;
        CDatabaseFile* table = m_cursor.Table();
        CCollationKeys scratch;
        if (!(table ? table->CollationKeys() : scratch).Rank(texts, rank)) {
            auto collate = [&](uint32_t a, uint32_t b) {
                return CollateTexts(texts[a].data(), static_cast<int>(texts[a].size()), texts[b].data(),
                                    static_cast<int>(texts[b].size()));
            };
            std::vector<uint32_t> sorted(texts.size());
            std::iota(sorted.begin(), sorted.end(), 0u);
            std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) { return collate(a, b) < 0; });
            rank.assign(texts.size(), 0);
            uint32_t r = 0;
            for (size_t k = 0; k < sorted.size(); ++k) {
                if (k && collate(sorted[k - 1], sorted[k])) ++r;
                rank[sorted[k]] = r;
            }
        }
        m_rankCount = 0;
        for (int i = 0; i < m_count; ++i) {
            BYTE* slot = m_keys + static_cast<size_t>(i) * m_keySize;
            std::memset(slot, 0, m_keySize);
            const uint32_t r = rank[textOf[static_cast<size_t>(i)]];
            PutBigEndian(slot, r, 4);
            m_rankCount = std::max(m_rankCount, r + 1);
        }
        m_kind = Kind::kBytes;
        m_ranked = true;
    } catch (const std::bad_alloc&) {
    }
}

int CSortContext2::CompareSlots(const BYTE* a, int32_t orderA, const BYTE* b, int32_t orderB) const {
    int c;
    if (m_kind == Kind::kText) {
        uint32_t x[2], y[2];
        std::memcpy(x, a, sizeof x);
        std::memcpy(y, b, sizeof y);
        c = CollateTexts(m_pool.data() + x[0], static_cast<int>(x[1]), m_pool.data() + y[0], static_cast<int>(y[1]));
    } else {
        c = std::memcmp(a, b, m_keySize);
        c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (m_flags & CRecordsetMaster::kDescending) c = -c;
    // Equal keys stay in their previous order, whatever the direction.
    return c ? c : Order(orderA, orderB);
}

void CSortContext2::Swap(int i, int j) {
    BYTE buffer[16];
    BYTE* a = m_keys + static_cast<size_t>(i) * m_keySize;
    BYTE* b = m_keys + static_cast<size_t>(j) * m_keySize;
    std::memcpy(buffer, a, m_keySize);
    std::memcpy(a, b, m_keySize);
    std::memcpy(b, buffer, m_keySize);
    std::swap(m_positions[i], m_positions[j]);
    std::swap(m_order[static_cast<size_t>(i)], m_order[static_cast<size_t>(j)]);
}

// Ranked texts over the whole range: a counting sort by rank, which keeps the previous order of
// equal ranks by itself, the same order the comparison gives.
bool CSortContext2::SortByRank() {
    try {
        const bool descending = (m_flags & CRecordsetMaster::kDescending) != 0;
        std::vector<uint32_t> start(static_cast<size_t>(m_rankCount) + 1, 0);
        std::vector<uint32_t> rankOf(static_cast<size_t>(m_count));
        // Equal keys follow their previous place: walk the slots in that order.
        std::vector<int32_t> byOrder(static_cast<size_t>(m_count));
        for (int i = 0; i < m_count; ++i) byOrder[static_cast<size_t>(m_order[static_cast<size_t>(i)])] = i;
        for (int i = 0; i < m_count; ++i) {
            const BYTE* k = m_keys + static_cast<size_t>(i) * m_keySize;
            uint32_t r = uint32_t{k[0]} << 24 | uint32_t{k[1]} << 16 | uint32_t{k[2]} << 8 | k[3];
            if (descending) r = m_rankCount - 1 - r;
            rankOf[static_cast<size_t>(i)] = r;
            ++start[r + 1];
        }
        for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
        std::vector<int32_t> positions(static_cast<size_t>(m_count));
        std::vector<BYTE> keys(static_cast<size_t>(m_count) * m_keySize);
        std::vector<int32_t> order(static_cast<size_t>(m_count));
        for (int32_t i : byOrder) {
            const uint32_t to = start[rankOf[static_cast<size_t>(i)]]++;
            positions[to] = m_positions[i];
            order[to] = m_order[static_cast<size_t>(i)];
            std::memcpy(keys.data() + size_t{to} * m_keySize, m_keys + static_cast<size_t>(i) * m_keySize, m_keySize);
        }
        std::memcpy(m_positions, positions.data(), positions.size() * sizeof(int32_t));
        std::memcpy(m_keys, keys.data(), keys.size());
        m_order = std::move(order);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CSortContext2::Sort(int first, int last) {
    if (m_placed) {
        if (m_positions && first >= 0 && first < last && last < m_count) SortByPlace(first, last);
        return;
    }
    if (!m_keys || !m_positions || first < 0 || last >= m_count) return;
    if (m_ranked && first == 0 && last == m_count - 1 && m_count > 1 && SortByRank()) return;
    // Quicksort on the middle element; the order is total (ties by previous place), so any
    // partition gives the same result.
    BYTE pivot[16];
    while (first < last) {
        const int mid = first + (last - first) / 2;
        std::memcpy(pivot, m_keys + static_cast<size_t>(mid) * m_keySize, m_keySize);
        const int32_t pivotOrder = m_order[static_cast<size_t>(mid)];
        int i = first, j = last;
        while (i <= j) {
            while (CompareSlots(m_keys + static_cast<size_t>(i) * m_keySize, m_order[static_cast<size_t>(i)], pivot,
                                pivotOrder) < 0)
                ++i;
            while (CompareSlots(pivot, pivotOrder, m_keys + static_cast<size_t>(j) * m_keySize,
                                m_order[static_cast<size_t>(j)]) < 0)
                --j;
            if (i <= j) {
                if (i < j) Swap(i, j);
                ++i;
                --j;
            }
        }
        // The smaller part by recursion, the larger by the loop: the stack stays shallow.
        if (j - first < last - i) {
            if (first < j) Sort(first, j);
            first = i;
        } else {
            if (i < last) Sort(i, last);
            last = j;
        }
    }
}

CSortContextLookup2::CSortContextLookup2(CDatabaseFile* table, CRecordsetMaster* lookupMaster, int lookupKeyColumn,
                                         int lookupValueColumn)
    : CSortContext2(table),
      m_lookupKeyColumn(lookupKeyColumn),
      m_lookupValueColumn(lookupValueColumn),
      m_lookup(lookupMaster) {
    StampClassRecord();
}

bool CSortContextLookup2::BuildKeys() {
    int type = static_cast<int>(m_flags & 0xFF);
    const bool valueOk = m_lookup.Table() && m_lookupValueColumn >= 0 && m_lookupValueColumn < m_lookup.FieldCount();
    // The key is the other table's value, so it compares by that column's type.
    if (!type && valueOk) type = m_lookup.FieldAt(m_lookupValueColumn).Type();
    if (!Prepare(type)) return false;
    if (!valueOk || m_key.IsNone() || m_key.column >= m_cursor.FieldCount()) return true;
    // Searches in the lookup master's slot 0, sorted by its key column once.
    const uint32_t findFlags = CRecordset::kFindInSlot;
    try {
        for (int i = 0; i < m_count; ++i) {
            if (!m_cursor.Move(m_positions[i])) continue;
            const CString key = m_cursor.GetKeyText(m_key);
            if (!m_lookup.Find(key.Text(), m_lookupKeyColumn, findFlags)) continue;  // no match: zero key
            StoreValue(i, m_lookup.GetField(m_lookupValueColumn));
        }
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return false;
    }
    RankTexts();
    return true;
}
