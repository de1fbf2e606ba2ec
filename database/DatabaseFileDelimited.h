// Delimited text table files: one row per line ended by CR (an LF after the
// CR belongs to the line end), fields split by a separator byte, optionally
// quoted, with optional backslash escapes. The kind reads lines and appends
// new ones; it never rewrites or removes an existing line, and refuses such
// changes instead of accepting what a save could not write.
#pragma once
#include <vector>

#include "database/DatabaseFile.h"

class CDatabaseFileDelimited : public CDatabaseFile {
    DECLARE_CLASS_RECORD()
public:
    // Where one column of a line lies (bytes without the separator).
    struct Region {
        BYTE* data = nullptr;
        int length = 0;
    };

    explicit CDatabaseFileDelimited(const TABLE_DEFINITION* definition = nullptr);
    ~CDatabaseFileDelimited() override;

    // Always opens with the definition's disposition, then indexes the lines
    // (and orders them by the definition's sort column when it has one).
    [[nodiscard]] HRESULT Open(const wchar_t* path, int disposition) override;
    void Close() override;
    // Mode 2 (writable) gives no record for a file line: lines are never rewritten.
    BYTE* GetRecordPtr(int index, int mode) override;
    // A new row without a line; PrepareAppendedLine builds it.
    BYTE** AppendRecord() override;
    // An appended row gets its line laid out for the recordset's values (each pointed at its
    // region); a file line gives none.
    BYTE* PrepareRecordForWrite(CRecordset* recordset, int index) override;
    // Only appended rows can be removed; 0 for a file line.
    int DeleteRecord(int index) override;
    int LocateField(int column, const BYTE* record, const BYTE** data, int* length) const override;
    // Appends the new lines at the end of the file; existing lines stay byte for byte.
    [[nodiscard]] HRESULT Save() override;
    // Not supported by this kind: E_FAIL.
    [[nodiscard]] HRESULT DiscardChanges() override;

    // Lays out the line of an appended row for column texts of the given
    // lengths in characters: for each column [quote] text [quote] separator,
    // then CR LF, the text regions filled with spaces. Returns the line (null
    // for a file row, an unknown row or no memory) and each column's region,
    // into which the column's text is written.
    BYTE* PrepareAppendedLine(int index, const std::vector<int>& textLengths, std::vector<Region>* regions);
    // The column after the one at [data, data + length) of the same line, as LocateField gives it.
    bool LocateNextField(const BYTE* record, const BYTE* data, int length, const BYTE** nextData, int* nextLength) const;

    // Whether a file line holds exactly the definition's columns, each ended by the separator
    // (the last one may end the line instead), with no quote left open: a line as written here.
    bool IsCompleteLine(int index) const;

    // Whether bytes follow the file's last line end: a line cut short, which is not a row.
    bool HasUnendedLine() const;

    BYTE Separator() const;
    BYTE Quote() const { return m_definition ? m_definition->quote : 0; }
    bool Escapes() const { return m_definition && (m_definition->option & 1) != 0; }
    // Whether written values of this column are put in quotes.
    bool IsQuotedColumn(int column) const;

protected:
    const BYTE* FileRow(int index) const override;

private:
    // The end of the field that starts at p: the next separator outside
    // quotes, the CR, or end, whichever comes first; openQuote tells whether
    // it ended inside quotes.
    const BYTE* FieldEnd(const BYTE* p, const BYTE* end, bool* openQuote = nullptr) const;
    // The end bound of a record's bytes.
    const BYTE* RecordEnd(const BYTE* record) const;
    [[nodiscard]] HRESULT BuildLineIndex();
    void SortLines();

    std::vector<const BYTE*> m_lines;
};
