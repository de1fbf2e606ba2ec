// The configuration file "PalvorCfg.txt": a read-only text table that an
// administrator prepares for a device (folders, fonts, the server, the device
// identifier, fallback user accounts). Each line is one row: column 0 names
// the row, columns 1 to 4 are its values. The program never writes it.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>
#include "database/DatabaseFileDelimited.h"
#include "foundation/String.h"

// The fixed row names, by index; -1 and -2 stand for the current and the next row.
enum ConfigKind : int {
    kConfigNextRow = -2,
    kConfigCurrentRow = -1,
    kConfigDeviceID = 0,
    kConfigAppName,
    kConfigFont,
    kConfigFontRecordset,
    kConfigFontPrintTxtFixed,
    kConfigDataOption,
    kConfigWorkingDir,
    kConfigDataDir,
    kConfigReportDir,
    kConfigPrintDir,
    kConfigUploadDir,
    kConfigDownloadDir,
    kConfigSyncDir,
    kConfigHost,
    kConfigNodeID,
    kConfigMandatoryTemplate,
    kConfigMapDir,
    kConfigCatalogueDir,
    kConfigKindCount
};

class CDbfConfig : public CDatabaseFileDelimited {
    DECLARE_CLASS_RECORD()
public:
    static constexpr const wchar_t* kFileName = L"PalvorCfg.txt";
    static const TABLE_DEFINITION s_definition;
    static const char* const s_rowNames[kConfigKindCount];

    CDbfConfig();

    // The lookups of the application object. Each returns the text of a column
    // (trimmed of spaces), valid until the next lookup. Kinds 0 to 17 search
    // the first row of that name; the name stays, so kind -2 then moves on to
    // the next row of the same name (null when there is none) and kind -1
    // reads the row found last (null when there is none). A row found whose
    // column holds nothing gives ""; a missing row, a line that ends before
    // the column, or a closed file gives the default.
    const wchar_t* GetValue(int kind, const wchar_t* defaultText, int column);
    // As GetValue with the row's name given as 8-bit text (for names built at
    // run time, such as "USR_" + user name or "Footer%d").
    const wchar_t* GetValueByName(const char* name, const wchar_t* defaultText, int column);
    // The leading decimal integer of the column (0 when the text does not start
    // with one), or the default when the lookup finds nothing.
    int GetInt(int kind, int defaultValue, int column);

    void Close() override;

private:
    const wchar_t* Search(const CString& name, const wchar_t* defaultText, int column);
    // The current row's column (after moving to the next row of the name when
    // next is set); null when there is no such row.
    const wchar_t* Move(bool next, const wchar_t* defaultText, int column);
    // The column's text of a row (a table row index) into m_value; false when the line ends before the column.
    bool ReadColumn(int row, int column);

    // The live rows and, by name, their places among them: built once per
    // opening or change, so that a lookup costs no walk through the file.
    void IndexRows();

    std::vector<int> m_rows;
    std::unordered_map<std::wstring, std::vector<int>> m_places;
    bool m_indexed = false;
    uint64_t m_indexedChanges = 0;
    CString m_name;        // the name of the last search
    bool m_named = false;  // whether a search has set m_name
    int m_position = -1;   // the current row's place among the live rows: -1 before the first, the count after the last
    CString m_value;       // the text the last lookup returned
};
