// CField: the value of one column of a recordset's current row. It points at
// the column's bytes in the row (mapped file, private copy or appended row),
// converts them on demand and caches each conversion, takes new values in any
// form and writes a changed value back in the column's storage form when the
// recordset updates the row.
#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/DateTime.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "foundation/Uuid.h"

class CDatabaseFile;

class CField : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // State flags: which caches hold the value, and whether it must be written back.
    enum : uint32_t {
        kModified = 0x01,
        kTextValid = 0x04,
        kIntValid = 0x08,
        kInt64Valid = 0x10,
        kDoubleValid = 0x20,
        kDateValid = 0x40,
        kGuidValid = 0x80,
        // The number caches were read from the stored bytes, not set: the text comes from the bytes too.
        kNumberFromBytes = 0x100,
    };

    CField();
    CField(const CField& other);
    CField& operator=(const CField& other);

    // Binds the value to a column of a table (done when a recordset attaches).
    void Bind(CDatabaseFile* table, int column, uint16_t internalType, uint16_t decimals);
    // Where the value lies in the current row: the row index (for memo texts), its bytes and their length.
    void SetLocation(int row, BYTE* data, int length) {
        m_row = row;
        m_data = data;
        m_length = length;
    }
    void ClearLocation() {
        m_data = nullptr;
        m_length = 0;
    }
    void ResetState() { m_flags = 0; }

    uint32_t Stamp() const { return m_stamp; }
    void SetStamp(uint32_t stamp) { m_stamp = stamp; }
    uint32_t Flags() const { return m_flags; }
    bool IsModified() const { return (m_flags & kModified) != 0; }
    CDatabaseFile* Table() const { return m_table; }
    int Column() const { return m_column; }
    uint16_t InternalType() const { return m_type; }
    int Type() const { return m_type & 0xFF; }
    int Decimals() const { return m_decimals; }
    BYTE* Data() const { return m_data; }
    int Length() const { return m_length; }
    // True when the text is just the stored bytes (a text column of a table without quotes,
    // nothing cached or set): they can be tested without making the text.
    bool IsPlainStoredText() const;

    // Reading; each result is cached.
    const CString& GetText();
    const wchar_t* GetTextPtr() { return GetText().Text(); }
    int GetInt();
    int64_t GetInt64();
    double GetDouble();
    const CDateTime& GetDateTime();
    const CUuid& GetGuid();

    // Writing: each marks the value modified; the row changes only in WriteToRecord.
    void SetText(const wchar_t* text);
    void SetEmpty() { SetText(L""); }
    void SetInt(int value);
    void SetInt64(int64_t value);
    void SetDouble(double value);
    void SetGuid(const CUuid& value);
    void SetDateTime(const CDateTime& value);
    // Local time now in the column's kind.
    void SetNow();
    void Assign(CField& source);
    // Text and memo values with LF, CR, '"' and '\' as \n, \r, \" and \\ (exchange files).
    void AssignEscaped(CField& source);
    // The reverse: \n, \r, and '\' before any other character; a final lone '\' is dropped.
    void AssignUnescaped(CField& source);

    // -1, 0 or 1 in the user's collation; text goes through the fixed Windows-1250 table.
    int Compare(CField& other);

    // False when a modified numeric value cannot be stored: not a finite number,
    // or a text longer than its field (it would lose its leading digits).
    bool IsStorable();
    // The text a modified value is stored as in a text column (a date in the column's own kind);
    // the plain text of a value that is not modified.
    const CString& StorageText();
    // 0 when not modified, else 1 after writing the value into its bytes.
    int WriteToRecord();

private:
    // Number columns (N) read straight from their bytes when nothing is cached yet: false when
    // the stored text is not a plain number that the text path would give back unchanged.
    bool DirectNumberAllowed() const;
    bool IsDbfMemo() const;
    bool IsRightAligned() const;
    // The column's bytes as text: widened, quotes of a delimited field resolved, trimmed.
    void TextFromBytes(CString& out) const;
    // A valid number cache (or a date-time) as text; false when none is valid.
    bool TextFromCaches();
    // Renders the caches into the text that the storage takes; false when a binary write went out already.
    bool RenderForStorage();
    void WriteText(const CString& text);
    void StoreMemo();

    uint32_t m_stamp = 0;
    uint32_t m_flags = 0;
    CDatabaseFile* m_table = nullptr;
    uint16_t m_type = 0;
    uint16_t m_decimals = 2;
    int m_length = 0;
    BYTE* m_data = nullptr;
    int m_int = 0;
    int64_t m_int64 = 0;
    double m_double = 0;
    CDateTime m_date;
    CString m_text;
    CUuid m_guid;
    int m_column = -1;
    int m_row = 0;
};
