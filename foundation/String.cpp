/*
 * Keeps a counted, zero-terminated text in one heap buffer and edits it there. Growing edits share
 * one path: GetBuffer makes room, the units are written, and ReleaseBuffer sets the length and the
 * terminator again; shrinking edits mostly need ReleaseBuffer alone. While a buffer exists,
 * m_length stays below m_capacity, which counts the terminator. GetBuffer may replace the buffer,
 * so pointers taken before it must not be used afterwards. A buffer from AttachExternal is written
 * in place while it is large enough and swapped for an owned one when outgrown.
 */
#include "foundation/String.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "foundation/Cp1250.h"

DEFINE_CLASS_RECORD(CString, CObject);

namespace {
int TextLength(const wchar_t* text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }
}  // namespace

CString::CString(const CString& other) : CObject() {
    StampClassRecord();
    if (other.m_buffer) {
        if (GetBuffer(other.m_length)) {
            std::wmemcpy(m_buffer, other.m_buffer, other.m_length);
            ReleaseBuffer(other.m_length);
        }
    }
}

CString::CString(CString&& other) noexcept : CObject() {
    StampClassRecord();
    if (other.m_notOwned) {  // a borrowed buffer is copied, never handed on
        AssignString(other);
        return;
    }
    // Clearing the source after taking its pointer leaves a single owner, so its destructor frees
    // nothing.
    m_buffer = other.m_buffer;
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    other.m_buffer = nullptr;
    other.m_length = other.m_capacity = 0;
}

CString::CString(const wchar_t* text, int count) : CObject() {
    StampClassRecord();
    if (!text) return;
    // With an explicit count the caller must supply that many units; zero units among them are
    // copied like the rest.
    int n = count < 0 ? TextLength(text) : count;
    if (GetBuffer(n)) {
        std::wmemcpy(m_buffer, text, n);
        ReleaseBuffer(n);
    }
}

CString::~CString() { FreeBuffer(); }

CString& CString::operator=(CString&& other) noexcept {
    if (this == &other) return *this;
    if (other.m_notOwned) {
        AssignString(other);
        return *this;
    }
    FreeBuffer();
    m_buffer = other.m_buffer;
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    m_notOwned = false;
    other.m_buffer = nullptr;
    other.m_length = other.m_capacity = 0;
    return *this;
}

// A borrowed buffer is only let go, not freed. Clearing m_notOwned matters because the next buffer
// normally comes from GetBuffer and has to be freed.
void CString::FreeBuffer() {
    if (m_buffer && !m_notOwned) std::free(m_buffer);
    m_buffer = nullptr;
    m_length = m_capacity = 0;
    m_notOwned = false;
}

CString CString::FromAnsi(const char* text, int length) {
    CString s;
    if (!text) return s;
    int n = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    if (wchar_t* buf = s.GetBuffer(n)) {
        // Without the unsigned cast, bytes from 0x80 up could turn negative where char is signed.
        for (int i = 0; i < n; ++i) buf[i] = cp1250::Widen(static_cast<unsigned char>(text[i]));
        s.ReleaseBuffer(n);
    }
    return s;
}

void CString::AssignText(const wchar_t* text) {
    int n = TextLength(text);
    // GetBuffer could free the memory text points into, and the terminator could overwrite it, so
    // such a part is copied out first.
    if (text >= m_buffer && text < m_buffer + m_capacity) {  // assigning a part of itself
        CString copy(text, n);
        *this = static_cast<CString&&>(copy);
        return;
    }
    // With the length at zero, GetBuffer has no old text to carry over if it must allocate.
    m_length = 0;
    if (GetBuffer(n)) {
        if (n) std::wmemcpy(m_buffer, text, n);
        ReleaseBuffer(n);
    }
}

void CString::AssignString(const CString& other) {
    if (this == &other) return;
    // Passes only a pointer, so the copy ends at the first zero unit; the copy constructor goes by
    // m_length instead.
    AssignText(other.Text());
}

void CString::AttachExternal(wchar_t* buffer) {
    FreeBuffer();
    m_buffer = buffer;
    m_length = TextLength(buffer);
    // The capacity is taken from the present text, not from the real size of the caller's array.
    // An attached "abc" has capacity 4, so any longer text moves the string to its own buffer.
    m_capacity = buffer ? m_length + 1 : 0;
    m_notOwned = buffer != nullptr;
}

wchar_t* CString::GetBuffer(int n) {
    if (n < 0) n = 0;
    // Strictly less, because the terminator needs a unit too: capacity 6 serves n up to 5.
    if (m_buffer && n < m_capacity) return m_buffer;
    wchar_t* fresh = static_cast<wchar_t*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(wchar_t)));
    if (!fresh) {
        FreeBuffer();
        return nullptr;
    }
    // The old length is below the old capacity, which is at most n here, so the text fits. The
    // zeroed allocation supplies its terminator.
    if (m_buffer) std::wmemcpy(fresh, m_buffer, m_length);
    // Saved because FreeBuffer resets m_length.
    int length = m_length;
    FreeBuffer();
    m_buffer = fresh;
    m_length = length;
    m_capacity = n + 1;
    return m_buffer;
}

void CString::ReleaseBuffer(int n) {
    if (!m_buffer) {
        m_length = 0;
        return;
    }
    // The search is bounded by the capacity in case the writer left no terminator; the clamp below
    // then cuts the text to make room for one.
    if (n < 0) n = static_cast<int>(wcsnlen(m_buffer, static_cast<size_t>(m_capacity)));
    if (n >= m_capacity) n = m_capacity - 1;
    m_length = n;
    m_buffer[n] = 0;
}

void CString::Empty() {
    m_length = 0;
    if (m_buffer) m_buffer[0] = 0;
}

void CString::AppendText(const wchar_t* text) {
    if (text) AppendText(text, TextLength(text));
}

void CString::AppendText(const wchar_t* text, int count) {
    if (!text || count <= 0) return;
    // Growing would free the buffer that text points into, so the part is copied before the second
    // call.
    if (text >= m_buffer && text < m_buffer + m_capacity) {  // appending a part of itself
        CString copy(text, count);
        AppendText(copy.Text(), count);
        return;
    }
    int length = m_length;
    // Growth is exact, so repeated short appends reallocate each time unless GetBuffer was first
    // called with the final length.
    if (!GetBuffer(length + count)) return;
    std::wmemcpy(m_buffer + length, text, count);
    ReleaseBuffer(length + count);
}

void CString::AppendAscii(const char* text) {
    if (!text) return;
    int count = static_cast<int>(std::strlen(text));
    int length = m_length;
    if (!GetBuffer(length + count)) return;
    // Going through unsigned char keeps a byte from being sign-extended into a unit such as
    // 0xFFE1.
    for (int i = 0; i < count; ++i) m_buffer[length + i] = static_cast<unsigned char>(text[i]);
    ReleaseBuffer(length + count);
}

void CString::AppendPathAscii(const char* name) {
    // The length test comes first because an empty string may have no buffer and has no last unit.
    if (m_length && m_buffer[m_length - 1] != L'\\') AppendChar(L'\\');
    AppendAscii(name);
}

CString CString::ConcatText(const CString& s, const wchar_t* text) {
    CString r(s);
    r.AppendText(text);
    return r;
}

CString CString::ConcatAscii(const CString& s, const char* text) {
    CString r(s);
    r.AppendAscii(text);
    return r;
}

CString CString::ConcatPath(const CString& path, const wchar_t* name) {
    CString r(path);
    if (r.m_length && r.m_buffer[r.m_length - 1] != L'\\') r.AppendChar(L'\\');
    r.AppendText(name);
    return r;
}

void CString::Insert(int pos, const wchar_t* text) {
    int count = TextLength(text);
    if (!count) return;
    if (pos < 0) pos = 0;
    if (pos >= m_length) {
        AppendText(text, count);
        return;
    }
    // Both parts are copied before Truncate writes a terminator at pos, since text may lie in this
    // same buffer. Inserting "XY" at 1 in "abcd" saves "bcd", cuts to "a", then appends "XY" and
    // "bcd" to give "aXYbcd".
    CString tail(m_buffer + pos, m_length - pos);
    CString inserted(text, count);
    Truncate(pos);
    AppendText(inserted.Text(), count);
    AppendText(tail.Text(), tail.Length());
}

void CString::SetSpaces(int n) {
    if (n < 0) n = 0;
    if (!GetBuffer(n)) return;
    for (int i = 0; i < n; ++i) m_buffer[i] = L' ';
    ReleaseBuffer(n);
}

void CString::PadLeft(int n) {
    if (n <= m_length) return;
    int length = m_length;
    if (!GetBuffer(n)) return;
    // Source and target may overlap, hence wmemmove. Padding "42" to 5 moves it to index 3 and
    // fills 0 to 2 with blanks.
    std::wmemmove(m_buffer + (n - length), m_buffer, length);
    for (int i = 0; i < n - length; ++i) m_buffer[i] = L' ';
    ReleaseBuffer(n);
}

void CString::SetUInt64(uint64_t value) {
    // The largest 64-bit value has 20 digits, plus the terminator.
    wchar_t digits[21];
    int i = 20;
    digits[i] = 0;
    // Digits are filled from the end backwards: 507 stores 7, 0, 5 at indexes 19, 18, 17. Testing
    // after the first pass makes zero give "0".
    do {
        digits[--i] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    AssignText(digits + i);
}

void CString::Format(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const wchar_t* format, va_list args) {
    wchar_t work[1024] = {};
    CString own;
    if (!format) {
        own.AssignString(*this);
        format = own.Text();
    }
    // The result is built in work and assigned afterwards, so an argument may point to this
    // string's own text.
    wvsprintfW(work, format, args);
    work[1023] = 0;
    AssignText(work);
}

int CString::LoadResourceText(HINSTANCE module, UINT id) {
    wchar_t work[1024] = {};
    int n = LoadStringW(module, id, work, 1024);
    if (n < 0) n = 0;
    AssignText(work);
    return m_length;
}

int CString::Find(const wchar_t* text, int start) const {
    if (!m_buffer || !text) return -1;
    int n = TextLength(text);
    if (start < 0) start = 0;
    if (n > m_length) return -1;
    // A start past the last possible match skips the loop and gives -1. An empty text matches at
    // start as long as start is not beyond the length.
    for (int i = start; i + n <= m_length; ++i) {
        if (std::wmemcmp(m_buffer + i, text, n) == 0) return i;
    }
    return -1;
}

int CString::FindChar(wchar_t ch, int start) const {
    if (!m_buffer) return -1;
    for (int i = start < 0 ? 0 : start; i < m_length; ++i) {
        if (m_buffer[i] == ch) return i;
    }
    return -1;
}

bool CString::Equals(const wchar_t* text) const {
    // lstrcmpW compares by the user's locale, case-sensitively, and not unit by unit. A null text
    // equals an empty string, which the last line decides.
    if (m_length && text && *text) return lstrcmpW(m_buffer, text) == 0;
    return m_length == 0 && (!text || !*text);
}

namespace {
bool IsTrimmed(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }
}  // namespace

void CString::TrimLeft() {
    int i = 0;
    while (i < m_length && IsTrimmed(m_buffer[i])) ++i;
    if (!i) return;
    // The ranges overlap. If every unit was blank, nothing is moved and the length becomes 0.
    std::wmemmove(m_buffer, m_buffer + i, m_length - i);
    ReleaseBuffer(m_length - i);
}

void CString::TrimRight() {
    int n = m_length;
    while (n > 0 && IsTrimmed(m_buffer[n - 1])) --n;
    if (n != m_length) ReleaseBuffer(n);
}

void CString::Truncate(int n) {
    if (n < 0) n = 0;
    if (n < m_length) ReleaseBuffer(n);
}

void CString::KeepRight(int n) {
    if (n < 0) n = 0;
    if (n >= m_length) return;
    std::wmemmove(m_buffer, m_buffer + (m_length - n), n);
    ReleaseBuffer(n);
}

void CString::RemoveChar(wchar_t ch) {
    if (!m_buffer) return;
    int out = 0;
    for (int i = 0; i < m_length; ++i) {
        // out never passes i, so no unit is overwritten before it is read.
        if (m_buffer[i] != ch) m_buffer[out++] = m_buffer[i];
    }
    ReleaseBuffer(out);
}

void CString::Replace(const wchar_t* search, const wchar_t* replacement) {
    if (!search || !*search || !replacement || !m_buffer) return;
    int n = TextLength(search);
    int at = Find(search, 0);
    if (at < 0) return;
    CString result;
    int from = 0;
    while (at >= 0) {
        result.AppendText(m_buffer + from, at - from);
        result.AppendText(replacement);
        // The search resumes behind the match in the unchanged source, so replacements are not
        // searched again and matches don't overlap: "aaa" with "aa" replaced by "b" gives "ba".
        from = at + n;
        at = Find(search, from);
    }
    result.AppendText(m_buffer + from, m_length - from);
    *this = static_cast<CString&&>(result);
}

char* CString::ToAnsiInPlace() {
    if (!m_buffer) return nullptr;
    char* out = reinterpret_cast<char*>(m_buffer);
    // Each byte lands at or before the unit it came from, so the pass is safe in place.
    for (int i = 0; i <= m_length; ++i) out[i] = static_cast<char>(cp1250::Narrow(m_buffer[i]));
    return out;
}

namespace {

// Letters the printouts replace by their plain form, as Unicode letters; the
// text is compared in its Windows-1250 byte values, see RemoveDiacritics.
constexpr struct {
    wchar_t letter;
    char plain;
} kDiacritics[] = {
    {L'Á', 'A'}, {L'á', 'a'}, {L'É', 'E'}, {L'é', 'e'}, {L'Í', 'I'}, {L'í', 'i'}, {L'Ó', 'O'}, {L'ó', 'o'},
    {L'Ú', 'U'}, {L'ú', 'u'}, {L'Ě', 'E'}, {L'ě', 'e'}, {L'Ů', 'U'}, {L'ů', 'u'}, {L'Ž', 'Z'}, {L'ž', 'z'},
    {L'Š', 'S'}, {L'š', 's'}, {L'Č', 'C'}, {L'č', 'c'}, {L'Ď', 'D'}, {L'ď', 'd'}, {L'Ť', 'T'}, {L'ť', 't'},
    {L'Ř', 'R'}, {L'ř', 'r'}, {L'Ň', 'N'}, {L'ň', 'n'}, {L'Ý', 'Y'}, {L'ý', 'y'}, {L'ö', 'o'}, {L'Ö', 'O'},
    {L'ä', 'a'}, {L'Ä', 'A'}, {L'ü', 'u'}, {L'Ü', 'U'}, {L'ß', 's'}, {L'ľ', 'l'}, {L'Ľ', 'L'}, {L'ô', 'o'},
};

// Plain letter for every Windows-1250 byte of the table, 0 for the others.
struct PlainByByte {
    char plain[256] = {};
    PlainByByte() {
        for (const auto& d : kDiacritics) plain[cp1250::TableByte(d.letter)] = d.plain;
    }
};

}  // namespace

// The result is meant for 8-bit output: letters become their Windows-1250
// byte values (still as 16-bit units), and the letters of the table become
// plain; other letters keep their byte value.
void CString::RemoveDiacritics() {
    // Built once, on the first call, and shared by all strings.
    static const PlainByByte table;
    for (int i = 0; i < m_length; ++i) {
        wchar_t unit = m_buffer[i];
        if (unit >= 0x80) {
            int byte = cp1250::TableByte(unit);
            if (byte >= 0) unit = static_cast<wchar_t>(byte);
        }
        // A unit without a Windows-1250 byte can exceed 255, so the range is tested before
        // indexing. «Č» becomes byte 0xC8 and then 'C'.
        if (unit < 256 && table.plain[unit]) unit = static_cast<wchar_t>(table.plain[unit]);
        m_buffer[i] = unit;
    }
}
