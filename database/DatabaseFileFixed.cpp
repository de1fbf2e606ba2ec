/*
 * Handles tables whose rows all have the same length, so a column is found by adding its offset to
 * the row's address. BindDefinition derives widths, offsets and row length from the definition,
 * and everything else depends on them: it must run before rows can be opened or appended. The
 * layout outlives Close, while the row counts are worked out from the file size at each Open.
 */
#include "database/DatabaseFileFixed.h"

DEFINE_CLASS_RECORD(CDatabaseFileFixed, CDatabaseFileFixedBase);

CDatabaseFileFixed::CDatabaseFileFixed(const TABLE_DEFINITION* definition) : CDatabaseFileFixedBase(nullptr) {
    StampClassRecord();
    if (definition) BindDefinition(definition);
}

CDatabaseFileFixed::~CDatabaseFileFixed() { Close(); }

// Widths 10, 4 and 8 give offsets 0, 10 and 14; with CR LF the row is 22 + 2 = 24 bytes. A
// definition without widths leaves every column at width 0.
int CDatabaseFileFixed::BindDefinition(const TABLE_DEFINITION* definition) {
    CDatabaseFile::BindDefinition(definition);
    m_widths.clear();
    m_offsets.clear();
    m_decimals.clear();
    m_terminatorLength = 0;
    m_recordLength = 0;
    if (!definition) return 0;
    const int n = definition->fieldCount;
    size_t offset = 0;
    for (int i = 0; i < n; ++i) {
        uint16_t width = definition->layout.widths ? definition->layout.widths[i] : 0;
        m_widths.push_back(width);
        m_offsets.push_back(static_cast<uint16_t>(offset));
        m_decimals.push_back(-1);
        offset += width;
    }
    m_terminatorLength = definition->option == kTerminatorCR ? 1 : definition->option == kTerminatorCRLF ? 2 : 0;
    m_recordLength = offset + m_terminatorLength;
    return m_terminatorLength;
}

int CDatabaseFileFixed::ColumnOffset(int column) const {
    return column >= 0 && column < static_cast<int>(m_offsets.size()) ? m_offsets[column] : -1;
}

HRESULT CDatabaseFileFixed::Open(const wchar_t* path, int) {
    HRESULT hr = CDatabaseFile::Open(path, -1);
    if (FAILED(hr)) return hr;
    (void)LayOutRows();
    return S_OK;
}

// Only whole rows count: 100 bytes of 24-byte rows make 4 rows and the last 4 bytes are ignored. A
// row length of 0 gives no rows instead of a division by zero.
bool CDatabaseFileFixed::LayOutRows() {
    m_dataStart = m_fileBytes;
    uint64_t rows = m_recordLength && m_dataStart ? m_fileSize / m_recordLength : 0;
    m_fileRowCount = rows > INT32_MAX ? INT32_MAX : static_cast<int>(rows);
    m_liveRowCount = m_fileRowCount;
    return true;
}

void CDatabaseFileFixed::Close() {
    // The layout belongs to the definition, so the table stays usable in memory after a close.
    CDatabaseFileFixedBase::Close();
}

BYTE** CDatabaseFileFixed::AppendRecord() {
    // Without a layout there is no row to build.
    if (m_recordLength == 0) return nullptr;
    BYTE** slot = AppendBlankRow(m_recordLength);
    if (!slot) return nullptr;
    // The terminator takes the last bytes of the row, behind the last column.
    BYTE* end = *slot + m_recordLength;
    if (m_terminatorLength == kTerminatorCR) {
        end[-1] = '\r';
    } else if (m_terminatorLength == kTerminatorCRLF) {
        end[-2] = '\r';
        end[-1] = '\n';
    }
    return slot;
}

int CDatabaseFileFixed::LocateField(int column, const BYTE* record, const BYTE** data, int* length) const {
    if (!record || column < 0 || column >= static_cast<int>(m_widths.size())) return 0;
    *data = record + m_offsets[column];
    *length = m_widths[column];
    return 1;
}

HRESULT CDatabaseFileFixed::DiscardChanges() {
    DropChanges();
    return S_OK;
}

void CDatabaseFileFixed::SetColumnDecimals(int column, int decimals) {
    if (column >= 0 && column < static_cast<int>(m_decimals.size())) m_decimals[column] = decimals;
}

// Widths come from the layout, and a column out of range has width 0. Decimals set by
// SetColumnDecimals win over the base class's answer; -1 falls through to it.
intptr_t CDatabaseFileFixed::GetFieldInfo(int column, int attribute) const {
    if (attribute == kInfoLength || attribute == kInfoDisplayWidth)
        return column >= 0 && column < static_cast<int>(m_widths.size()) ? m_widths[column] : 0;
    if (attribute == kInfoDecimals && column >= 0 && column < static_cast<int>(m_decimals.size()) && m_decimals[column] >= 0)
        return m_decimals[column];
    return CDatabaseFile::GetFieldInfo(column, attribute);
}
