// What the export and the import of the table text files share: the file's
// definition built from a table's, the registered host and table lookup, the
// progress calls and the messages.
#pragma once
#include <windows.h>

#include <vector>

#include "database/TableDefinition.h"
#include "foundation/String.h"

class CDatabaseFile;
class CFormWnd;
class CRecordsetMaster;
class ITableExchangeHost;

namespace tableexchange {

// The definition of one table's exchange file: the table's columns in its
// order with identifiers as braced text, 64- and 32-bit integers as text and
// packed date-times as "yyyy-mm-dd hh:mm:ss"; "," between columns, texts in
// double quotes with backslash escapes; opened or created as needed.
class FileDefinition {
public:
    explicit FileDefinition(const TABLE_DEFINITION& table);
    FileDefinition(const FileDefinition&) = delete;
    FileDefinition& operator=(const FileDefinition&) = delete;
    const TABLE_DEFINITION* Get() const { return &m_definition; }

private:
    std::vector<uint16_t> m_types;
    TABLE_DEFINITION m_definition;
};

ITableExchangeHost* Host();
CDatabaseFile* FindTable(const wchar_t* code);

// The main window, which owns the exchange's messages; null before it exists.
HWND MainWindow();
// A message box with a fixed caption (the exchange's own English ones).
int Tell(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type = MB_OK);
// The Yes/No question "Chyba" of a failed table: the string's format filled with two texts.
// True when the user goes on.
bool AskToGoOn(UINT formatId, const wchar_t* first, const wchar_t* second);

// The form's progress display (nothing without a form): 0 show, 1 range, 2 text, 3 position,
// 4 repaint, 6 hide.
void Progress(CFormWnd* form, int kind, INT_PTR value);

// folder + name + ".txt" for a directory row whose Name is a plain file name
// lying in the folder; otherwise false, and the table is told (once per run).
bool TableFilePath(const CString& folder, const CString& code, const CString& name, CString* path);

// The directory recordset without a view or filter of another form's: natural order, no criteria.
void ResetDirectory(CRecordsetMaster& directory);

// Columns of the tables table the exchange reads.
enum DirectoryColumn : int { kCode = 7, kReplace = 10, kExport = 11, kClear = 12, kImport = 13, kFileName = 14 };

// Frees the temporary objects made since it was built (newest first), never older ones a caller holds.
class TemporaryScope {
public:
    TemporaryScope();
    void FreeMadeSince();
    ~TemporaryScope() { FreeMadeSince(); }

private:
    int m_count;
};

}  // namespace tableexchange
