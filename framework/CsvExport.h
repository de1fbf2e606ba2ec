// CSV export of what a list shows: the captions of its columns, then one line
// per row with the cell texts, separated by ";", in Windows-1250 with CR LF
// line ends and an empty line at the end. A text that holds the separator, a
// quote or a line break is quoted (quotes doubled), so every row keeps its
// columns; every other text is written as it is.
#pragma once
#include <windows.h>

#include <string>

#include "foundation/String.h"

// What the export reads of a list: the shown columns and the view's rows.
class ICsvSource {
public:
    virtual int CsvColumnCount() = 0;
    virtual CString CsvCaption(int position) = 0;
    virtual int CsvRowCount() = 0;
    virtual CString CsvCellText(int row, int position) = 0;

protected:
    ~ICsvSource() = default;
};

// One field as the file holds it (still UTF-16).
CString CsvField(const wchar_t* text);
// The bytes of the whole file. Every LF becomes CR LF, as a text-mode file writes it.
std::string BuildCsvBytes(ICsvSource& source);
// Writes the file whole or leaves the old one (or none) in place; the failure's HRESULT.
[[nodiscard]] HRESULT WriteCsvFile(const wchar_t* path, ICsvSource& source);
// The export command: the save dialog proposing "Palvor.csv", then the file under the wait
// cursor. A file that cannot be written is reported with its path. True when written.
bool ExportCsv(HWND owner, ICsvSource& source);
