/*
 * Turns one column's bytes in a table record into text, numbers, dates or GUIDs, and back again.
 * The getters convert on first use and keep the result in a cache with its own flag bit; where
 * there is no direct route from the bytes they go through GetText. A setter fills one cache, drops
 * the other flags and marks the field modified, leaving the record alone. WriteToRecord later
 * renders that value in the column's form, as padded text, packed bytes or a deferred memo entry,
 * and clears the mark. IsStorable belongs before it, because WriteText cuts what does not fit.
 */
#include "database/Field.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "database/DatabaseFile.h"
#include "database/DatabaseFileDBF.h"
#include "foundation/Cp1250.h"

DEFINE_CLASS_RECORD(CField, CObject);

namespace {

// Limits the two stack buffers in Compare; text columns compared from their bytes are ordered by
// their first 1024 non-zero units.
constexpr int kMaxCompareUnits = 1024;

bool AllBytes(const BYTE* data, int length, BYTE b) {
    for (int i = 0; i < length; ++i)
        if (data[i] != b) return false;
    return true;
}

// 64-bit values as text: a negative value is "-" and the digits of its magnitude.
void Int64Text(int64_t value, CString& out) {
    if (value >= 0) {
        out.SetUInt64(static_cast<uint64_t>(value));
        return;
    }
    // Negating in unsigned arithmetic also works for the smallest value, whose magnitude
    // 9223372036854775808 does not fit an int64_t.
    out.SetUInt64(0 - static_cast<uint64_t>(value));
    out.Insert(0, L"-");
}

// Money texts carry no alignment blanks: 12.5 is "12.50".
void MoneyText(int decimals, double value, CString& out) {
    FormatQuantity(decimals, -1, value, out);
    out.TrimRight();
}

double ParseText(const CString& text) {
    if (text.IsEmpty()) return 0;
    // ParseDouble gets the buffer of a copy, so the caller's string, which may be the field's own
    // cache, is not exposed to it.
    CString copy(text);
    return ParseDouble(copy.Buffer());
}

// CompareStringW's answer as -1, 0 or 1; a failed call falls back to the units' order.
int CollationResult(const wchar_t* a, int na, const wchar_t* b, int nb) {
    int r = CompareStringW(LOCALE_USER_DEFAULT, 0, a, na, b, nb);
    // CompareStringW answers 1, 2 or 3 for less, equal and greater, and 0 for failure, so
    // subtracting 2 gives the sign.
    if (r) return r - 2;
    int c = std::wcsncmp(a, b, static_cast<size_t>(na < nb ? na : nb));
    if (c) return c < 0 ? -1 : 1;
    // With the shared length equal, the shorter text sorts first.
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// A plain stored number: blanks, an optional sign, digits, an optional decimal point or comma and
// digits, blanks. Anything else (zero bytes, inner blanks, exponents, quotes) is left to the text path.
struct StoredNumber {
    bool negative = false;
    uint64_t mantissa = 0;  // every digit, the point left out
    int integerDigits = 0;  // significant ones: leading zeros do not count
    int fractionDigits = 0;
    int digits = 0;         // significant digits in all
    int64_t integerPart = 0;
};

// False sends the caller to the text path and says nothing about the value. Example: "-012,50"
// gives negative, mantissa 1250, integerDigits 2, fractionDigits 2, digits 4 and integerPart 12.
bool ReadStoredNumber(const BYTE* data, int length, StoredNumber& n) {
    int i = 0, end = length;
    while (i < end && data[i] == ' ') ++i;
    while (end > i && data[end - 1] == ' ') --end;
    if (i == end) return true;  // blank: the empty text, which reads as 0
    if (data[i] == '-' || data[i] == '+') n.negative = data[i++] == '-';
    bool any = false, point = false;
    for (; i < end; ++i) {
        const BYTE b = data[i];
        if (b >= '0' && b <= '9') {
            any = true;
            // Leading zeros are not significant, but those after the point still count as fraction
            // digits: "0.05" gives mantissa 5, digits 1 and fractionDigits 2.
            if (n.digits || b != '0') {
                // Eighteen digits keep the mantissa below 10^18, so neither it nor the signed
                // integerPart can overflow.
                if (++n.digits > 18) return false;
                if (!point) ++n.integerDigits;
            }
            n.mantissa = n.mantissa * 10 + static_cast<uint64_t>(b - '0');
            if (point) ++n.fractionDigits;
            else n.integerPart = static_cast<int64_t>(n.mantissa);
        } else if ((b == '.' || b == ',') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // A lone sign or point has no digit and is not a number here.
    return any;
}

// Powers of ten up to 10^22 are exact in a double, which the single rounding in GetDouble relies
// on. Its limit of 22 fraction digits is also the last index of this table.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

CField::CField() {
    StampClassRecord();
    m_date.SetKind(CDateTime::kDate);
}

CField::CField(const CField& other) : CObject(other) {
    StampClassRecord();
    *this = other;
}

CField& CField::operator=(const CField& other) {
    if (this == &other) return *this;
    m_stamp = other.m_stamp;
    m_flags = other.m_flags;
    m_table = other.m_table;
    m_type = other.m_type;
    m_decimals = other.m_decimals;
    m_length = other.m_length;
    // The pointer is copied, not the bytes: both fields then read and write the same record
    // memory.
    m_data = other.m_data;
    m_int = other.m_int;
    m_int64 = other.m_int64;
    m_double = other.m_double;
    m_date = other.m_date;
    m_text = other.m_text;
    m_guid = other.m_guid;
    m_column = other.m_column;
    m_row = other.m_row;
    return *this;
}

void CField::Bind(CDatabaseFile* table, int column, uint16_t internalType, uint16_t decimals) {
    // Sets only what describes the column. The data pointer, the row and the cache flags stay as
    // they were.
    m_table = table;
    m_column = column;
    m_type = internalType;
    m_decimals = decimals;
}

// Only a DBF table keeps memo text in a separate memo file; in other tables an FT_MEMO column is
// read and written as the record's own bytes.
bool CField::IsDbfMemo() const { return Type() == FT_MEMO && m_table && m_table->IsKindOf("CDatabaseFileDBF"); }

bool CField::IsRightAligned() const {
    // The column's own alignment bits win over the table's default, and right wins if both are
    // set. With no bits and no table the field is left-aligned.
    if (m_type & FT_ALIGN_RIGHT) return true;
    if (m_type & FT_ALIGN_LEFT) return false;
    const TABLE_DEFINITION* def = m_table ? m_table->Definition() : nullptr;
    return def && (def->defaultAlignment & FT_ALIGN_RIGHT);
}

// ---------------------------------------------------------------------------
// Reading

void CField::TextFromBytes(CString& out) const {
    out.Empty();
    if (!m_data || m_length <= 0) return;
    const TABLE_DEFINITION* def = m_table ? m_table->Definition() : nullptr;
    const BYTE quote = def ? def->quote : 0;
    const bool escapes = quote && (def->option & 1) && m_table->IsKindOf("CDatabaseFileDelimited");
    // One byte gives at most one unit, so the field's length is enough for the decoded text.
    wchar_t* buffer = out.GetBuffer(m_length);
    if (!buffer) {
        out.AssignText(L"no memory!");
        return;
    }
    int n = 0;
    bool quoted = false;
    int first = 0, end = m_length;
    if (!quote) {
        // Padding blanks and zero bytes never reach the text: they are not decoded at all.
        while (first < end && (m_data[first] == ' ' || !m_data[first])) ++first;
        while (end > first && (m_data[end - 1] == ' ' || !m_data[end - 1])) --end;
    }
    for (int i = first; i < end; ++i) {
        const BYTE b = m_data[i];
        if (!b) continue;
        if (escapes && b == '\\' && i + 1 < end) {
            // A backslash takes the next byte along, pair by pair from the field's start, so in
            // \\" the quote is not escaped and in \\\" it is. Both stay for AssignUnescaped.
            buffer[n++] = L'\\';
            if (m_data[i + 1]) buffer[n++] = cp1250::Widen(m_data[i + 1]);
            ++i;
            continue;
        }
        if (quote && b == quote) {
            // The quote that opens the field is skipped without switching the state. Example with
            // a double quote: "a""b" drops the first quote, drops the second, keeps the third and
            // drops the last, which leaves a"b.
            if (i == 0) continue;
            quoted = !quoted;
            if (quoted) continue;  // an opening quote goes; a closing one stays (a doubled quote gives one)
        }
        buffer[n++] = cp1250::Widen(b);
    }
    // Padding blanks trimmed in the buffer itself: a fresh string for every row read
    // made the filter pass allocate twice per row.
    int begin = 0;
    while (begin < n && buffer[begin] == L' ') ++begin;
    while (n > begin && buffer[n - 1] == L' ') --n;
    // Source and target overlap, so this has to be a move and not a plain copy.
    if (begin) std::wmemmove(buffer, buffer + begin, static_cast<size_t>(n - begin));
    out.ReleaseBuffer(n - begin);
    // A blank column stays empty; formatting it as a number below would turn it into a zero.
    if (out.IsEmpty()) return;
    if (Type() == FT_MONEY) MoneyText(m_decimals, ParseText(out), out);
    else if (Type() == FT_DECIMAL) FormatFixed(m_decimals, -1, ParseText(out), out);
}

bool CField::TextFromCaches() {
    // The first valid cache wins, integers before the double. False means that no value is cached
    // and the caller must go to the bytes.
    if (m_flags & kIntValid) {
        m_text.Format(L"%i", m_int);
    } else if (m_flags & kInt64Valid) {
        Int64Text(m_int64, m_text);
    } else if (m_flags & kDoubleValid) {
        if (Type() == FT_MONEY) MoneyText(m_decimals, m_double, m_text);
        else FormatFixed(m_decimals, -1, m_double, m_text);
    } else if (m_flags & kDateValid) {
        CString* s = m_date.IsValid() ? m_date.Format() : nullptr;
        m_text.AssignText(s ? s->Text() : L"");
    } else if (m_flags & kGuidValid) {
        if (FAILED(m_guid.Format(m_text))) m_text.AssignText(L"no memory!");
    } else {
        return false;
    }
    return true;
}

bool CField::IsPlainStoredText() const {
    // Any flag, even one left by an earlier read, answers false, so this holds only for a field
    // nobody has read into a cache or changed.
    if (!m_data || m_length <= 0 || m_flags != 0 || Type() != FT_TEXT) return false;
    const TABLE_DEFINITION* def = m_table ? m_table->Definition() : nullptr;
    return !(def && def->quote);
}

bool CField::DirectNumberAllowed() const {
    if (!m_data || m_length <= 0) return false;
    // A pending change or a text, int64, date or GUID cache rules out the bytes. Integer and
    // double caches are accepted only when they came from the bytes themselves, so GetInt followed
    // by GetDouble can take the short way twice.
    if ((m_flags & ~(kIntValid | kDoubleValid | kNumberFromBytes)) != 0) return false;
    if (m_flags && !(m_flags & kNumberFromBytes)) return false;
    const int type = Type();
    if (type != FT_INTEGER && type != FT_DECIMAL && type != FT_MONEY && type != FT_FLAG) return false;
    const TABLE_DEFINITION* def = m_table ? m_table->Definition() : nullptr;
    return !(def && def->quote);
}

// How many decimals a number column's text keeps: money texts two to four, decimal texts their
// own; -1 for the other kinds, whose text is the stored one as it stands.
static int TextDecimals(int type, int decimals) {
    if (type == FT_MONEY) return decimals < 2 ? 2 : (decimals > 4 ? 4 : decimals);
    if (type == FT_DECIMAL) return decimals < 0 ? 0 : decimals;
    return -1;
}

const CString& CField::GetText() {
    // Returns a reference to the field's own cache; a later setter or assignment on this field
    // changes the text behind it.
    if (m_flags & kTextValid) return m_text;
    // A number read directly from the bytes must not be formatted back: GetInt keeps 12 of a
    // stored "12.50", and the text would lose its decimals. Such fields decode their bytes again.
    if ((m_flags & kNumberFromBytes) || !TextFromCaches()) {
        switch (Type()) {
        case FT_GUID:
            m_guid = m_data && m_length >= 16 ? CUuid(m_data) : CUuid();
            m_flags |= kGuidValid;
            if (FAILED(m_guid.Format(m_text))) m_text.AssignText(L"no memory!");
            break;
        case FT_INT64:
            // No cache is valid at this point, so GetInt64 reads the bytes and does not call back
            // into GetText. The same holds for GetInt and GetDateTime below.
            Int64Text(GetInt64(), m_text);
            break;
        case FT_INT32:
            m_text.Format(L"%i", GetInt());
            break;
        case FT_DATETIME: {
            const CDateTime& d = GetDateTime();
            CString* s = d.IsValid() ? d.Format() : nullptr;
            m_text.AssignText(s ? s->Text() : L"");
            break;
        }
        case FT_MEMO:
            if (IsDbfMemo()) {
                if (!static_cast<CDatabaseFileDBF*>(m_table)->ReadMemo(m_row, m_column, m_text)) m_text.Empty();
                break;
            }
            TextFromBytes(m_text);
            break;
        default:
            TextFromBytes(m_text);
            break;
        }
    }
    m_flags |= kTextValid;
    return m_text;
}

int CField::GetInt() {
    if (m_flags & kIntValid) return m_int;
    if (DirectNumberAllowed()) {
        // The whole part of the text, as _wtoi reads it, when the text shows the stored digits.
        StoredNumber n;
        const int keep = TextDecimals(Type(), m_decimals);
        // Nine whole digits fit an int. A number with more decimals than its text keeps goes
        // through the text, because rounding can change the whole part: 12.996 with two decimals
        // reads as 13.00, so the answer is 13 and not 12.
        if (ReadStoredNumber(m_data, m_length, n) && n.integerDigits <= 9 && (keep < 0 || n.fractionDigits <= keep)) {
            m_int = static_cast<int>(n.negative ? -n.integerPart : n.integerPart);
            m_flags |= kIntValid | kNumberFromBytes;
            return m_int;
        }
    }
    // The packed bytes are the value only while no other cache is valid; after SetText, for
    // instance, the number has to come from the text.
    const bool fromBytes = !(m_flags & (kTextValid | kInt64Valid | kDoubleValid | kDateValid | kGuidValid));
    if (Type() == FT_INT32 && fromBytes) {
        m_int = 0;
        // Four blanks are an empty column and read as 0; copied as they are they would give
        // 538976288.
        if (m_data && m_length >= 4 && !AllBytes(m_data, 4, ' ')) std::memcpy(&m_int, m_data, 4);
    } else if (Type() == FT_MEMO) {
        // Leaves without setting kIntValid: the number StoreMemo keeps in m_int is a block number
        // and not the memo's value.
        return 0;
    } else {
        m_int = _wtoi(GetText().Text());
    }
    m_flags |= kIntValid;
    return m_int;
}

int64_t CField::GetInt64() {
    if (m_flags & kInt64Valid) return m_int64;
    const bool fromBytes = !(m_flags & (kTextValid | kIntValid | kDoubleValid | kDateValid | kGuidValid));
    if (Type() == FT_INT64 && fromBytes) {
        m_int64 = 0;
        // As in GetInt, a column filled with blanks reads as 0, as does one shorter than its eight
        // bytes.
        if (m_data && m_length >= 8 && !AllBytes(m_data, 8, ' ')) std::memcpy(&m_int64, m_data, 8);
    } else {
        m_int64 = _wtoi64(GetText().Text());
    }
    m_flags |= kInt64Valid;
    return m_int64;
}

double CField::GetDouble() {
    if (m_flags & kDoubleValid) return m_double;
    if (DirectNumberAllowed()) {
        // Digits as an exact integer over an exact power of ten: one rounding, the value the text
        // parser gives. A money or decimal text rounds to its decimals first, which changes nothing
        // while the stored number has no more of them.
        StoredNumber n;
        const int keep = TextDecimals(Type(), m_decimals);
        // Fifteen digits stay below 2^53, so the mantissa converts exactly. Example: "12.50"
        // becomes 1250 / 100 = 12.5. Longer numbers, or ones with more decimals than the text
        // keeps, go through GetText.
        if (ReadStoredNumber(m_data, m_length, n) && n.digits <= 15 && n.fractionDigits <= 22 &&
            (keep < 0 || n.fractionDigits <= keep)) {
            double value = static_cast<double>(n.mantissa) / kPowersOfTen[n.fractionDigits];
            if (n.negative) value = -value;
            if (keep >= 0 && value == 0) value = 0;  // the formatted text of -0 is "0.00"
            m_double = value;
            m_flags |= kDoubleValid | kNumberFromBytes;
            return m_double;
        }
    }
    m_double = ParseText(GetText());
    m_flags |= kDoubleValid;
    return m_double;
}

const CDateTime& CField::GetDateTime() {
    if (m_flags & kDateValid) return m_date;
    const bool fromBytes = !(m_flags & (kTextValid | kIntValid | kInt64Valid | kDoubleValid | kGuidValid));
    if (Type() == FT_DATETIME && fromBytes) {
        m_date = CDateTime();
        m_date.SetKind(CDateTime::kPackedDateAndTime);
        // Seven blanks mean no date and are not unpacked.
        if (m_data && m_length >= 7 && !AllBytes(m_data, 7, ' ')) {
            SYSTEMTIME& t = m_date.Time();
            // The year is stored high byte first: bytes 7 and 232 give 7 * 256 + 232 = 2024.
            // RenderForStorage writes the same layout, so the two must change together.
            t.wYear = static_cast<WORD>(m_data[0] << 8 | m_data[1]);
            t.wMonth = m_data[2];
            t.wDay = m_data[3];
            t.wHour = m_data[4];
            t.wMinute = m_data[5];
            t.wSecond = m_data[6];
            m_date.SetValid(IsValidSystemTime(t));
        }
    } else {
        // The packed column's text is the day-first date and time.
        const CString& text = GetText();
        m_date.SetKind(Type() == FT_DATETIME ? CDateTime::kDateAndTime : Type());
        (void)m_date.Parse(text.Text());
        m_date.SetKind(Type());
    }
    m_flags |= kDateValid;
    return m_date;
}

const CUuid& CField::GetGuid() {
    if (m_flags & kGuidValid) return m_guid;
    // Even an FT_GUID column takes this way: GetText formats the 16 bytes and the text is parsed
    // back. Text that is no GUID gives a default CUuid.
    if (FAILED(m_guid.Parse(GetText().Text()))) m_guid = CUuid();
    m_flags |= kGuidValid;
    return m_guid;
}

// ---------------------------------------------------------------------------
// Writing

void CField::SetText(const wchar_t* text) {
    m_text.AssignText(text ? text : L"");
    // The flags are replaced, not added to, here and in the other setters. A cache left valid from
    // the old value would otherwise be returned by its getter or chosen for storage.
    m_flags = kModified | kTextValid;
}

void CField::SetInt(int value) {
    m_int = value;
    m_flags = kModified | kIntValid;
}

void CField::SetInt64(int64_t value) {
    m_int64 = value;
    m_flags = kModified | kInt64Valid;
}

void CField::SetDouble(double value) {
    m_double = value;
    m_flags = kModified | kDoubleValid;
}

void CField::SetGuid(const CUuid& value) {
    m_guid = value;
    m_flags = kModified | kGuidValid;
}

void CField::SetDateTime(const CDateTime& value) {
    m_date = value;
    m_flags = kModified | kDateValid;
}

void CField::SetNow() {
    m_date.SetNow();
    m_date.SetValid(true);
    m_date.SetKind(Type());
    m_text.Empty();
    m_flags = kModified | kDateValid;
}

void CField::Assign(CField& source) {
    switch (source.Type()) {
    case FT_DECIMAL:
    case FT_MONEY: {
        // The value travels as a number, so its text is later made with this field's decimals, not
        // the source's. Both reads come before m_text is emptied, which keeps the result right
        // even when the source is this field.
        const double value = source.GetDouble();
        const bool empty = source.GetText().IsEmpty();
        m_text.Empty();
        m_double = value;
        // An empty source marks the emptied text as valid instead of the double, so the target is
        // stored blank and not as a zero amount.
        m_flags = kModified | (empty ? kTextValid : kDoubleValid);
        break;
    }
    case FT_DATETIME_ISO:
    case FT_DATETIME: {
        CDateTime value(source.GetDateTime());
        m_text.Empty();
        m_date = value;
        m_flags = kModified | kDateValid;
        break;
    }
    default: {
        CString value(source.GetText());
        m_text = std::move(value);
        m_flags = kModified | kTextValid;
        break;
    }
    }
}

void CField::AssignEscaped(CField& source) {
    // Other kinds go through Assign and keep their number or date form.
    if (source.Type() != FT_TEXT && source.Type() != FT_MEMO) {
        Assign(source);
        return;
    }
    const CString& text = source.GetText();
    CString out;
    // Each unit becomes at most two, so this is room enough. The result is built apart from m_text
    // because the source may be this field.
    out.GetBuffer(text.Length() * 2);
    for (const wchar_t* p = text.Text(); *p; ++p) {
        switch (*p) {
        case L'\n': out.AppendText(L"\\n"); break;
        case L'\r': out.AppendText(L"\\r"); break;
        case L'"': out.AppendText(L"\\\""); break;
        case L'\\': out.AppendText(L"\\\\"); break;
        default: out.AppendChar(*p); break;
        }
    }
    m_text = std::move(out);
    m_flags = kModified | kTextValid;
}

void CField::AssignUnescaped(CField& source) {
    if (source.Type() != FT_TEXT && source.Type() != FT_MEMO) {
        Assign(source);
        return;
    }
    const CString& text = source.GetText();
    CString out;
    out.GetBuffer(text.Length());
    for (const wchar_t* p = text.Text(); *p; ++p) {
        if (*p != L'\\') {
            out.AppendChar(*p);
            continue;
        }
        ++p;
        if (!*p) break;  // a lone backslash at the end has nothing to escape
        // Only n and r have a meaning of their own; any other unit after a backslash stands for
        // itself. Pairs are taken from the left, so two backslashes and an n give one backslash
        // and the letter n, not a line break.
        out.AppendChar(*p == L'n' ? L'\n' : *p == L'r' ? L'\r' : *p);
    }
    m_text = std::move(out);
    m_flags = kModified | kTextValid;
}

// ---------------------------------------------------------------------------
// Comparing

namespace {
// A text column's stored bytes as the text GetText gives, into a stack buffer.
int RawText(const BYTE* data, int length, wchar_t* out) {
    // The result is not zero-terminated; the returned length is what counts. Null data gives 0,
    // the same as a blank column.
    int n = 0;
    for (int i = 0; data && i < length && n < kMaxCompareUnits; ++i)
        if (data[i]) out[n++] = cp1250::Widen(data[i]);
    int begin = 0;
    while (begin < n && out[begin] == L' ') ++begin;
    while (n > begin && out[n - 1] == L' ') --n;
    if (begin) std::wmemmove(out, out + begin, static_cast<size_t>(n - begin));
    return n - begin;
}
}  // namespace

int CField::Compare(CField& other) {
    // The record's bytes lag behind a modified field, so the shortcuts below apply only when
    // neither side has a pending change.
    if (Type() == other.Type() && !IsModified() && !other.IsModified()) {
        const TABLE_DEFINITION* a = m_table ? m_table->Definition() : nullptr;
        const TABLE_DEFINITION* b = other.m_table ? other.m_table->Definition() : nullptr;
        const bool unquoted = !(a && a->quote) && !(b && b->quote);
        if (Type() == FT_TEXT && unquoted) {
            // Straight from the bytes, without building strings; never through the system code page.
            wchar_t left[kMaxCompareUnits], right[kMaxCompareUnits];
            const int nl = RawText(m_data, m_length, left);
            const int nr = RawText(other.m_data, other.m_length, right);
            // Empty texts sort before all others, without asking the collation.
            if (nl == 0) return nr == 0 ? 0 : -1;
            if (nr == 0) return 1;
            return CollationResult(left, nl, right, nr);
        }
        if (Type() == FT_GUID && m_data && other.m_data && m_length >= 16 && other.m_length >= 16)
            return CUuid(m_data).Compare(CUuid(other.m_data));
    }
    // The remaining cases, numbers and dates among them, are ordered by collating their texts.
    const CString& left = GetText();
    const CString& right = other.GetText();
    return CollationResult(left.Text(), left.Length(), right.Text(), right.Length());
}

// ---------------------------------------------------------------------------
// Writing back

bool CField::IsStorable() {
    // Tells whether writing would keep the value. It may render the pending value on the way,
    // which fills m_text and sets kTextValid.
    if (!IsModified()) return true;
    const int type = Type();
    // Relies on the numeric order of the type constants: kinds outside this range are not checked
    // and pass.
    if (type < FT_INTEGER || type > FT_FLAG) return true;
    // An infinity or NaN has no number text to store.
    if ((m_flags & kDoubleValid) && !(m_flags & kTextValid) && !std::isfinite(m_double)) return false;
    if (!RenderForStorage()) return true;
    // A cut number would be a different number: "12345.67" in six bytes would become "345.67"
    // right-aligned or "12345." left-aligned. With no record bytes there is nothing to overflow.
    return !m_data || m_length <= 0 || m_text.Length() <= m_length;
}

bool CField::RenderForStorage() {
    // True sends WriteToRecord on to its switch by type. False means that the packed form was
    // dealt with here, or that no value was there to render.
    if (m_flags & kTextValid) return true;
    const int type = Type();
    if (m_flags & kIntValid) {
        if (type == FT_INT32) {
            if (m_data && m_length >= 4) std::memcpy(m_data, &m_int, 4);
            return false;
        }
        m_text.Format(L"%i", m_int);
    } else if (m_flags & kInt64Valid) {
        if (type == FT_INT64) {
            if (m_data && m_length >= 8) std::memcpy(m_data, &m_int64, 8);
            return false;
        }
        Int64Text(m_int64, m_text);
    } else if (m_flags & kDoubleValid) {
        if (type == FT_MONEY) MoneyText(m_decimals, m_double, m_text);
        else FormatFixed(m_decimals, -1, m_double, m_text);
    } else if (m_flags & kDateValid) {
        if (type == FT_DATETIME) {
            if (m_data && m_length >= 7) {
                // An invalid date leaves seven zero bytes, whose month 0 is no date when read
                // back.
                std::memset(m_data, 0, 7);
                if (m_date.IsValid()) {
                    const SYSTEMTIME& t = m_date.Time();
                    const BYTE packed[7] = {static_cast<BYTE>(t.wYear >> 8), static_cast<BYTE>(t.wYear),
                                            static_cast<BYTE>(t.wMonth),     static_cast<BYTE>(t.wDay),
                                            static_cast<BYTE>(t.wHour),      static_cast<BYTE>(t.wMinute),
                                            static_cast<BYTE>(t.wSecond)};
                    std::memcpy(m_data, packed, 7);
                }
            }
            return false;
        }
        // The kind is changed on a copy, so m_date keeps its own. A date put into a text column is
        // written in the ISO form, elsewhere in the column's form.
        CDateTime value(m_date);
        if (type == FT_TEXT) value.SetKind(CDateTime::kIsoDateAndTime);
        else value.SetKind(type);
        CString* s = value.IsValid() ? value.Format() : nullptr;
        m_text.AssignText(s ? s->Text() : L"");
    } else {
        return (m_flags & kGuidValid) != 0;
    }
    m_flags |= kTextValid;
    return true;
}

const CString& CField::StorageText() {
    // Rendering first matters for a date in a text column: GetText alone would format it in the
    // date's own kind, not in the ISO form that gets stored.
    if (IsModified() && !(m_flags & kTextValid)) (void)RenderForStorage();
    return GetText();
}

void CField::WriteText(const CString& text) {
    if (!m_data || m_length <= 0) return;
    // The blanks go in first and the text is laid over them, so no remains of a longer old value
    // survive.
    std::memset(m_data, ' ', static_cast<size_t>(m_length));
    const int n = text.Length();
    const wchar_t* t = text.Text();
    if (IsRightAligned()) {
        // Text that is too long keeps its end here and its beginning in the left-aligned case.
        // "12.5" in eight bytes lands at offset 4, behind four blanks.
        const int take = n < m_length ? n : m_length;
        cp1250::NarrowInto(t + (n - take), take, reinterpret_cast<char*>(m_data + (m_length - take)));
    } else {
        cp1250::NarrowInto(t, n < m_length ? n : m_length, reinterpret_cast<char*>(m_data));
    }
}

void CField::StoreMemo() {
    // The cast is unchecked: call this only after IsDbfMemo has answered true.
    CDatabaseMemo* memo = static_cast<CDatabaseFileDBF*>(m_table)->Memo();
    if (!memo) return;
    // The text only joins the memo's pending entries; the file is written when the table is saved.
    m_int = static_cast<int>(memo->Store({m_row, m_column}, m_text, CDatabaseMemo::kStoreDeferred));
    m_flags &= ~kTextValid;  // the pending text is read back through the memo file
}

int CField::WriteToRecord() {
    // Returns 1 when a pending change was processed and 0 when there was none.
    if (!IsModified()) return 0;
    if (RenderForStorage()) {
        switch (Type()) {
        case FT_GUID:
            if (!(m_flags & kGuidValid)) {
                if (FAILED(m_guid.Parse(m_text.Text()))) m_guid = CUuid();
                m_flags |= kGuidValid;
            }
            if (m_data && m_length >= 16) std::memcpy(m_data, &m_guid.Guid(), 16);
            break;
        case FT_INT64: {
            // Reached when the value was set as something other than an int64; that one has
            // already been copied in by RenderForStorage.
            int64_t v = _wtoi64(m_text.Text());
            if (m_data && m_length >= 8) std::memcpy(m_data, &v, 8);
            break;
        }
        case FT_INT32: {
            int v = _wtoi(m_text.Text());
            if (m_data && m_length >= 4) std::memcpy(m_data, &v, 4);
            break;
        }
        case FT_DATETIME: {
            // A text put into the packed column is read as its day-first text form, never stored as bytes.
            CDateTime value;
            value.SetKind(CDateTime::kDateAndTime);
            const bool dated = !m_text.IsEmpty() && value.Parse(m_text.Text()) && value.IsValid();
            // Text that is no valid date leaves blanks, which GetDateTime takes as no date.
            if (m_data && m_length >= 7) std::memset(m_data, ' ', 7);
            if (dated) {
                m_date = value;
                m_date.SetKind(CDateTime::kPackedDateAndTime);
                // kTextValid has to go before the second call: with it set RenderForStorage would
                // return at once, and the seven bytes would stay blank.
                m_flags = kModified | kDateValid;
                RenderForStorage();
            }
            break;
        }
        case FT_MEMO:
            if (IsDbfMemo()) {
                StoreMemo();
                break;
            }
            WriteText(m_text);
            break;
        default:
            WriteText(m_text);
            break;
        }
    }
    // Only the modified mark goes; the caches that are still valid keep serving the getters.
    m_flags &= ~kModified;
    return 1;
}
