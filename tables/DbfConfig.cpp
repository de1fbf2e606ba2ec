/*
 * Reads named rows of a semicolon-separated text table. A lookup by kind becomes a lookup by name;
 * Search stores that name and rewinds, and Move steps to the next matching row through an index
 * that IndexRows rebuilds when the table's change count differs. The stored name and position
 * carry over between calls, so kinds -2 and -1 depend on the search made before them.
 */
#include "tables/DbfConfig.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "foundation/Cp1250.h"

// Five untyped columns separated by ';', no quotes, no escapes; the file must exist.
const TABLE_DEFINITION CDbfConfig::s_definition = {
    5, OPEN_EXISTING, -1, L"CFG", nullptr, 0, FT_ALIGN_RIGHT, nullptr, {.separator = ';'}, 0};

// Indexed by ConfigKind, so the order must follow that enum: kind 13, kConfigHost, reads "Host".
const char* const CDbfConfig::s_rowNames[kConfigKindCount] = {
    "DeviceID",  "AppName",   "Font",      "FontRecordset", "FontPrintTxtFixed", "DataOption",
    "WorkingDir", "DataDir",  "ReportDir", "PrintDir",      "UploadDir",         "DownloadDir",
    "SyncDir",   "Host",      "NodeID",    "MandatoryTemplate", "MapDir",        "CatalogueDir",
};

DEFINE_CLASS_RECORD(CDbfConfig, CDatabaseFileDelimited);

CDbfConfig::CDbfConfig() : CDatabaseFileDelimited(&s_definition) {
    StampClassRecord();
    // Nobody writes this file: its rows are never stamped.
    m_flags &= ~kFlagStampRows;
}

// The index belongs to the rows of the open file and is dropped with it. The last name stays, so
// kind -2 after reopening starts at that name's first row.
void CDbfConfig::Close() {
    m_position = -1;
    m_indexed = false;
    m_rows.clear();
    m_places.clear();
    CDatabaseFileDelimited::Close();
}

const wchar_t* CDbfConfig::GetValue(int kind, const wchar_t* defaultText, int column) {
    if (kind == kConfigNextRow || kind == kConfigCurrentRow) return Move(kind == kConfigNextRow, defaultText, column);
    if (kind < 0 || kind >= kConfigKindCount) return defaultText;
    return GetValueByName(s_rowNames[kind], defaultText, column);
}

const wchar_t* CDbfConfig::GetValueByName(const char* name, const wchar_t* defaultText, int column) {
    if (!name) return defaultText;
    std::wstring wide = cp1250::Widen(name);
    return Search(CString(wide.c_str()), defaultText, column);
}

// The null default tells a missing row or column from real text: "12 pt" gives 12, "" gives 0,
// null gives defaultValue.
int CDbfConfig::GetInt(int kind, int defaultValue, int column) {
    const wchar_t* text = GetValue(kind, nullptr, column);
    if (!text) return defaultValue;
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

// Move gives null when no row has the name. Here that becomes the default, whereas stepping with
// kind -2 passes the null on.
const wchar_t* CDbfConfig::Search(const CString& name, const wchar_t* defaultText, int column) {
    m_name = name;
    m_named = true;
    m_position = -1;
    const wchar_t* found = Move(true, defaultText, column);
    return found ? found : defaultText;
}

void CDbfConfig::IndexRows() {
    if (m_indexed && m_indexedChanges == ChangeCount()) return;
    m_rows = LiveRowIndexes();
    m_places.clear();
    // Places are positions in m_rows, pushed in ascending order, which the binary search in Move
    // relies on.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (ReadColumn(m_rows[i], 0))
            m_places[std::wstring(m_value.Text(), static_cast<size_t>(m_value.Length()))].push_back(static_cast<int>(i));
    m_indexed = true;
    m_indexedChanges = ChangeCount();
}

const wchar_t* CDbfConfig::Move(bool next, const wchar_t* defaultText, int column) {
    if (!IsOpen()) return nullptr;
    IndexRows();
    const int count = static_cast<int>(m_rows.size());
    if (next && m_position < count) {
        // Onwards from the current row, or from the first before any; past the last row it stays there.
        if (!m_named) {
            ++m_position;
        } else {
            const auto places = m_places.find(std::wstring(m_name.Text(), static_cast<size_t>(m_name.Length())));
            const int from = m_position;
            // Past the end unless a later row matches. With the name at places 0 and 2 of 3 rows,
            // successive steps from -1 give 0, 2 and 3, and 3 reads as null.
            m_position = count;
            if (places != m_places.end()) {
                const auto after = std::upper_bound(places->second.begin(), places->second.end(), from);
                if (after != places->second.end()) m_position = *after;
            }
        }
    }
    if (m_position < 0 || m_position >= count) return nullptr;
    return ReadColumn(m_rows[static_cast<size_t>(m_position)], column) ? m_value.Text() : defaultText;
}

// Indexing and lookups share m_value, so each read replaces the text returned before.
bool CDbfConfig::ReadColumn(int row, int column) {
    m_value.Empty();
    if (column < 0 || column >= s_definition.fieldCount) return false;
    const BYTE* record = GetRecordPtr(row, kRowCurrent);
    const BYTE* data = nullptr;
    int length = 0;
    if (!record || !LocateField(column, record, &data, &length)) return false;
    std::wstring text = cp1250::Widen(reinterpret_cast<const char*>(data), length);
    m_value = text.c_str();
    m_value.TrimLeft();
    m_value.TrimRight();
    return true;
}
