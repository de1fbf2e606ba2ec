// Fixed-record table files: rows of fixed width without a header, each
// optionally ended by CR or CR LF. The program uses them for in-memory work
// tables (pickers' selections, report work tables), which may also be saved
// to and opened from a file.
#pragma once
#include <vector>

#include "database/DatabaseFile.h"

class CDatabaseFileFixed : public CDatabaseFileFixedBase {
    DECLARE_CLASS_RECORD()
public:
    enum { kNoTerminator = 0, kTerminatorCR = 1, kTerminatorCRLF = 2 };

    explicit CDatabaseFileFixed(const TABLE_DEFINITION* definition = nullptr);
    ~CDatabaseFileFixed() override;

    // Binds the definition and lays out its columns: widths, running offsets
    // and the row length (widths + terminator). Returns the terminator length;
    // null clears the layout.
    int BindDefinition(const TABLE_DEFINITION* definition);

    // Always opens with the definition's disposition; the rows are the whole rows of the file.
    [[nodiscard]] HRESULT Open(const wchar_t* path, int disposition) override;
    void Close() override;
    BYTE** AppendRecord() override;
    int LocateField(int column, const BYTE* record, const BYTE** data, int* length) const override;
    [[nodiscard]] HRESULT DiscardChanges() override;
    intptr_t GetFieldInfo(int column, int attribute) const override;

    // The decimals a number column keeps (the usual ones until set); a new definition forgets them.
    void SetColumnDecimals(int column, int decimals);

    int TerminatorLength() const { return m_terminatorLength; }
    int ColumnOffset(int column) const;

protected:
    bool LayOutRows() override;

private:
    std::vector<uint16_t> m_widths;
    std::vector<uint16_t> m_offsets;
    std::vector<int> m_decimals;  // per column, -1 for the usual ones
    int m_terminatorLength = 0;
};
