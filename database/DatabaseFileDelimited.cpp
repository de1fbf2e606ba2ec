/*
 * Serves a delimited text table from the file bytes the base class holds, and adds new lines to
 * the end of that file. Open scans the bytes once loaded and fills m_lines with a pointer to each
 * line's start, sorted if the definition asks for it; no line is copied. Column lookups walk a
 * line through FieldEnd, which alone decides where a column stops. New rows have negative indices
 * and their own LocalAlloc buffers, laid out afresh when a recordset writes them. Save appends
 * those buffers and reopens the file, because closing it invalidates the pointers in m_lines.
 */
#include "database/DatabaseFileDelimited.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "database/FileIo.h"
#include "database/Recordset.h"
#include "foundation/Cp1250.h"
#include "foundation/Seams.h"

DEFINE_CLASS_RECORD(CDatabaseFileDelimited, CDatabaseFile);

namespace {

// Column types that SortLines compares as numbers; the others are compared as text.
bool IsNumericType(int type) {
    switch (type) {
    case FT_INTEGER:
    case FT_DECIMAL:
    case FT_MONEY:
    case FT_FLAG:
    case FT_INT64:
    case FT_INT32:
        return true;
    default:
        return false;
    }
}

// Strips spaces only, not tabs, and treats a negative length as empty. For "  12 " the first kept
// byte is at 2 and the last at 3, so 3 - 2 + 1 = 2 bytes remain. Text made of spaces alone must
// return early, since substr from npos would throw.
std::string Trimmed(const BYTE* data, int length) {
    std::string s(reinterpret_cast<const char*>(data), length > 0 ? length : 0);
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

CDatabaseFileDelimited::CDatabaseFileDelimited(const TABLE_DEFINITION* definition) : CDatabaseFile(definition) {
    StampClassRecord();
}

CDatabaseFileDelimited::~CDatabaseFileDelimited() { Close(); }

// Only the low byte of the layout value counts: 0x013B would give 0x3B.
BYTE CDatabaseFileDelimited::Separator() const {
    return m_definition ? static_cast<BYTE>(m_definition->layout.separator & 0xFF) : 0;
}

// Matters for writing only. When reading, FieldEnd honours quotes in every column, whatever its
// type.
bool CDatabaseFileDelimited::IsQuotedColumn(int column) const {
    if (!Quote()) return false;
    int type = FieldTypeCode(InternalType(column));
    return type == FT_TEXT || type == FT_MEMO;
}

HRESULT CDatabaseFileDelimited::Open(const wchar_t* path, int) {
    HRESULT hr = CDatabaseFile::Open(path, -1);
    if (FAILED(hr)) return hr;
    hr = BuildLineIndex();
    // Without its index the table could not serve rows, so a failed scan closes the file again.
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    return S_OK;
}

// The pointers in m_lines refer to the base class's file bytes, so they must go whenever those go.
// clear() alone would keep the capacity, hence the shrink.
void CDatabaseFileDelimited::Close() {
    CDatabaseFile::Close();
    m_lines.clear();
    m_lines.shrink_to_fit();
}

// Scans twice: the first pass counts the CRs so that the second can fill m_lines with a single
// allocation. For "a;b\r\nc;d\r\nx" the lines start at offsets 0 and 5, and the trailing x gives
// no row. A missing or empty view gives zero rows.
HRESULT CDatabaseFileDelimited::BuildLineIndex() {
    m_lines.clear();
    const BYTE* view = m_fileBytes;
    const BYTE* end = view ? view + m_fileSize : nullptr;
    try {
        // Every line ends at a CR; bytes after the last CR are not a line.
        size_t count = 0;
        for (const BYTE* p = view; p && p < end; ++count) {
            p = static_cast<const BYTE*>(std::memchr(p, '\r', end - p));
            if (!p) break;
            ++p;
        }
        m_lines.reserve(count);
        const BYTE* start = view;
        for (const BYTE* p = view; p && p < end;) {
            p = static_cast<const BYTE*>(std::memchr(p, '\r', end - p));
            if (!p) break;
            m_lines.push_back(start);
            ++p;
            // The LF is optional after a CR. An LF anywhere else is an ordinary byte and does not
            // split a line.
            if (p < end && *p == '\n') ++p;
            start = p;
        }
    } catch (const std::bad_alloc&) {
        m_lines.clear();
        return E_OUTOFMEMORY;
    }
    // Row indices are ints, so more lines than that cannot be addressed.
    if (m_lines.size() > INT32_MAX) return E_OUTOFMEMORY;
    m_fileRowCount = static_cast<int>(m_lines.size());
    m_liveRowCount = m_fileRowCount;
    if (m_definition && m_definition->sortColumn >= 0 && m_definition->sortColumn < m_definition->fieldCount)
        SortLines();
    return S_OK;
}

// Reorders the line pointers, not the file, so afterwards a row index means a place in the sorted
// order. Keys are built once per line because finding a column walks the line from its start, too
// costly to repeat in each comparison.
void CDatabaseFileDelimited::SortLines() {
    const int column = m_definition->sortColumn;
    const int type = FieldTypeCode(InternalType(column));
    struct Key {
        const BYTE* line;
        std::wstring text;
        double number;
    };
    std::vector<Key> keys;
    keys.reserve(m_lines.size());
    for (const BYTE* line : m_lines) {
        const BYTE* data = nullptr;
        int length = 0;
        // A line too short to have the sort column gets an empty key, which counts as 0 for a
        // numeric type.
        std::string text = LocateField(column, line, &data, &length) ? Trimmed(data, length) : std::string();
        keys.push_back({line, cp1250::Widen(text.c_str(), static_cast<ptrdiff_t>(text.size())),
                        IsNumericType(type) ? std::strtod(text.c_str(), nullptr) : 0.0});
    }
    // Equal keys keep their file order.
    std::stable_sort(keys.begin(), keys.end(), [type](const Key& a, const Key& b) {
        // Comparing values puts 9 before 10, where text order would put "10" first. Text follows
        // the user's locale, so the order can differ between user settings.
        if (IsNumericType(type)) return a.number < b.number;
        return CompareStringW(LOCALE_USER_DEFAULT, 0, a.text.c_str(), static_cast<int>(a.text.size()),
                              b.text.c_str(), static_cast<int>(b.text.size())) == CSTR_LESS_THAN;
    });
    for (size_t i = 0; i < keys.size(); ++i) m_lines[i] = keys[i].line;
}

const BYTE* CDatabaseFileDelimited::FileRow(int index) const {
    if (index < 0 || index >= static_cast<int>(m_lines.size())) return nullptr;
    return m_lines[index];
}

// Negative indices are appended rows and belong to the base class. The const_cast only satisfies
// the signature: a file line returned here must not be written through.
BYTE* CDatabaseFileDelimited::GetRecordPtr(int index, int mode) {
    if (index < 0) return CDatabaseFile::GetRecordPtr(index, mode);
    if (index >= m_fileRowCount || mode == kRowWritable) return nullptr;
    return const_cast<BYTE*>(mode == kRowAsInFile ? FileRow(index) : CurrentRow(index));
}

BYTE** CDatabaseFileDelimited::AppendRecord() {
    // A new row starts as a line of empty columns, as a new row of a fixed-length table starts
    // blank: it reads as empty, and a save writes it even when no value was ever set. Its line is
    // laid out again for its values when a recordset writes them (PrepareRecordForWrite).
    CAppendRecord record(1);
    // Emptying the slot makes PrepareAppendedLine allocate a buffer of the size the columns need.
    if (record.Data()) LocalFree(record.Data());
    *record.Slot() = nullptr;
    BYTE** slot = KeepAppended(std::move(record));
    if (!slot) return nullptr;
    const int index = LastAppendedIndex();
    // With no lengths given every column is empty: three unquoted columns take 3 separators plus
    // CR LF, 5 bytes. If that fails the row is removed again, since Save refuses a row without a
    // line.
    if (!PrepareAppendedLine(index, {}, nullptr)) {
        CDatabaseFile::DeleteRecord(index);
        return nullptr;
    }
    return slot;
}

int CDatabaseFileDelimited::DeleteRecord(int index) {
    if (index >= 0) return 0;
    return CDatabaseFile::DeleteRecord(index);
}

// For a file line the bound is the end of the whole file, not of the line; callers rely on
// FieldEnd stopping at the CR. An appended record must be passed as the start of its buffer,
// because LocalSize accepts nothing else.
const BYTE* CDatabaseFileDelimited::RecordEnd(const BYTE* record) const {
    const BYTE* view = m_fileBytes;
    if (view && record >= view && record < view + m_fileSize) return view + m_fileSize;
    // An appended line: its buffer's size bounds it.
    return record + LocalSize(const_cast<BYTE*>(record));
}

// Each quote byte toggles the quoted state, so a doubled quote leaves it unchanged, and separators
// inside quotes are data. With separator ; and quote " the line "a;b";c yields a first field of 5
// bytes, its quotes included.
const BYTE* CDatabaseFileDelimited::FieldEnd(const BYTE* p, const BYTE* end, bool* openQuote) const {
    const BYTE separator = Separator();
    const BYTE quote = Quote();
    const bool escapes = Escapes();
    bool quoted = false;
    while (p < end) {
        const BYTE c = *p;
        if (c == '\r') break;  // the line's end, escaped or not
        if (escapes && c == '\\') {
            // Skipping the escaped byte keeps an escaped separator or quote from acting as one.
            // Before a CR or the end only the backslash is skipped, so the scan cannot run into
            // the next line.
            p += (p + 1 < end && p[1] != '\r') ? 2 : 1;
            continue;
        }
        if (quote && c == quote) {
            quoted = !quoted;
        } else if (!quoted && c == separator) {
            break;
        }
        ++p;
    }
    if (openQuote) *openQuote = quoted;
    return p;
}

bool CDatabaseFileDelimited::HasUnendedLine() const {
    const BYTE* view = m_fileBytes;
    if (!view || m_fileSize == 0) return false;
    const BYTE last = view[m_fileSize - 1];
    return last != '\r' && last != '\n';
}

// For two columns "a;b" and "a;b;" are complete, while "a" and "a;b;c" are not.
bool CDatabaseFileDelimited::IsCompleteLine(int index) const {
    const BYTE* line = FileRow(index);
    if (!line || !m_definition) return false;
    const BYTE* end = RecordEnd(line);
    const BYTE* p = line;
    for (int column = 0;; ++column) {
        bool open = false;
        const BYTE* fieldEnd = FieldEnd(p, end, &open);
        if (open) return false;
        const bool separated = fieldEnd < end && *fieldEnd == Separator();
        if (!separated) return column + 1 == m_definition->fieldCount;
        if (column + 1 == m_definition->fieldCount) {
            // After the last column's separator only the line's end may follow.
            return fieldEnd + 1 == end || fieldEnd[1] == '\r';
        }
        p = fieldEnd + 1;
    }
}

// Gives the raw bytes, with any quotes and escapes still in them. An empty column is found with
// length 0, while a line that ends too early returns 0 and leaves the outputs untouched.
int CDatabaseFileDelimited::LocateField(int column, const BYTE* record, const BYTE** data, int* length) const {
    if (!record || column < 0 || (m_definition && column >= m_definition->fieldCount)) return 0;
    const BYTE* end = RecordEnd(record);
    const BYTE* p = record;
    for (int i = 0;; ++i) {
        const BYTE* fieldEnd = FieldEnd(p, end);
        if (i == column) {
            *data = p;
            *length = static_cast<int>(fieldEnd - p);
            return 1;
        }
        if (fieldEnd >= end || *fieldEnd != Separator()) return 0;  // the line ends before the column
        p = fieldEnd + 1;
    }
}

// Continues from the previous column instead of the line's start, so reading all columns in order
// passes over the line once. The range must come from LocateField or this method; a Region of a
// quoted column leaves out the closing quote and would stop here. The column count is not checked:
// a trailing separator yields one more empty column.
bool CDatabaseFileDelimited::LocateNextField(const BYTE* record, const BYTE* data, int length, const BYTE** nextData,
                                             int* nextLength) const {
    if (!record || !data || length < 0) return false;
    const BYTE* end = RecordEnd(record);
    const BYTE* p = data + length;
    if (p >= end || *p != Separator()) return false;
    ++p;
    *nextData = p;
    *nextLength = static_cast<int>(FieldEnd(p, end) - p);
    return true;
}

BYTE* CDatabaseFileDelimited::PrepareAppendedLine(int index, const std::vector<int>& textLengths,
                                                  std::vector<Region>* regions) {
    if (index >= 0 || !m_definition) return nullptr;
    auto it = m_appended.find(index);
    if (it == m_appended.end()) return nullptr;
    const int n = m_definition->fieldCount;
    // Columns without a given length, or with a negative one, get no text.
    auto lengthOf = [&](int c) { return c < static_cast<int>(textLengths.size()) ? std::max(0, textLengths[c]) : 0; };
    // Starts with the CR LF. A quoted column of 3 and a plain one of 2 add 3 + 2 + 1 and 2 + 1,
    // which makes 11 bytes.
    size_t total = 2;
    for (int c = 0; c < n; ++c) total += static_cast<size_t>(lengthOf(c)) + (IsQuotedColumn(c) ? 2 : 0) + 1;

    BYTE** slot = it->second.Slot();
    // A buffer that is large enough is reused, so it may be longer than its line; that is why Save
    // copies up to the LF and not the whole buffer.
    if (!*slot || LocalSize(*slot) < total) {
        BYTE* line = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, total));
        if (!line) return nullptr;
        if (*slot) {
            // Must come before LocalFree, while the old address is still valid.
            ReleaseRecordsetRows(*slot);
            LocalFree(*slot);
        }
        *slot = line;
    }
    BYTE* line = *slot;
    std::memset(line, ' ', LocalSize(line));
    if (regions) regions->assign(n, Region());
    BYTE* p = line;
    for (int c = 0; c < n; ++c) {
        const bool quoted = IsQuotedColumn(c);
        if (quoted) *p++ = Quote();
        // The region points into the line's buffer and holds only until the row is laid out again
        // or removed.
        if (regions) (*regions)[c] = {p, lengthOf(c)};
        p += lengthOf(c);
        if (quoted) *p++ = Quote();
        *p++ = Separator();
    }
    *p++ = '\r';
    *p = '\n';
    MarkChanged();
    return line;
}

BYTE* CDatabaseFileDelimited::PrepareRecordForWrite(CRecordset* recordset, int index) {
    if (index >= 0) return nullptr;
    // The line is laid out anew, so every value is written into it, changed or not.
    const int n = recordset->FieldCount();
    std::vector<int> lengths(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        CField& field = recordset->GetField(c);
        // Unchanged values have to be read out and set again now, because PrepareAppendedLine
        // blanks the line.
        if (!field.IsModified()) {
            const CString text(field.GetText());
            field.SetText(text.Text());
        }
        // Sized by the text the column stores (a date in the column's own kind), which is
        // what WriteToRecord writes into the region.
        lengths[static_cast<size_t>(c)] = field.StorageText().Length();
    }
    std::vector<Region> regions;
    BYTE* line = PrepareAppendedLine(index, lengths, &regions);
    if (!line) return nullptr;
    // The buffer may have been replaced, so the recordset moves to the new line before its fields
    // get their places in it.
    recordset->SetRecord(line);
    for (int c = 0; c < n && c < static_cast<int>(regions.size()); ++c)
        recordset->FieldAt(c).SetLocation(index, regions[static_cast<size_t>(c)].data,
                                          regions[static_cast<size_t>(c)].length);
    return line;
}

HRESULT CDatabaseFileDelimited::DiscardChanges() { return E_FAIL; }

HRESULT CDatabaseFileDelimited::Save() {
    if (!IsOpen()) return -1;
    // The new lines in the order they were appended (-1, -2, ...), each up to
    // and including its LF. A row whose line was never built fails the save
    // before anything is written.
    std::vector<BYTE> bytes;
    // Keys ascend from the most negative, so walking backwards yields -1 first.
    for (auto it = m_appended.rbegin(); it != m_appended.rend(); ++it) {
        const BYTE* line = it->second.Data();
        if (!line) return E_FAIL;
        size_t size = LocalSize(const_cast<BYTE*>(line));
        const void* lf = std::memchr(line, '\n', size);
        if (!lf) return E_FAIL;
        try {
            bytes.insert(bytes.end(), line, static_cast<const BYTE*>(lf) + 1);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    if (bytes.empty()) {
        m_flags &= ~kFlagChanged;
        return S_OK;
    }

    // The changes are taken out before Close, so that a failed save can put them back.
    PendingChanges pending = TakeChanges();
    Close();
    // The error code is computed before this runs, so the reopening cannot overwrite it. The
    // changes return only if the file opens again; the caller gets the first failure either way.
    auto keepChanges = [&](HRESULT failure) {
        if (SUCCEEDED(Open(nullptr, -1))) RestoreChanges(std::move(pending));
        return failure;
    };
    ScopedFile file(CreateFileW(m_path.Text(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return keepChanges(fileio::LastErrorResult());
    uint64_t size = 0;
    LARGE_INTEGER end = {};
    if (!fileio::GetSize(file.Get(), &size) || !SetFilePointerEx(file.Get(), end, nullptr, FILE_END))
        return keepChanges(fileio::LastErrorResult());
    // A failed flush counts as a failed write, and the appended bytes are cut off again.
    if (!fileio::WriteAll(file.Get(), bytes.data(), bytes.size()) || !seams::FlushFile(file.Get())) {
        // Read before the truncation calls, which may change the last error.
        HRESULT hr = fileio::LastErrorResult();
        // Cut what was written, so the file ends as it did and holds no partial line.
        LARGE_INTEGER original;
        original.QuadPart = static_cast<LONGLONG>(size);
        if (SetFilePointerEx(file.Get(), original, nullptr, FILE_BEGIN)) SetEndOfFile(file.Get());
        file.Reset();
        return keepChanges(hr);
    }
    file.Reset();
    FreePrivateCopies(pending.privateCopies);
    // The saved rows now come back as file lines with indices from 0 up, placed by the sort column
    // if there is one. A failure here comes after the lines have reached the file.
    return Open(nullptr, -1);
}
