// The table text exchange with the central server. Before an upload every
// table the server wants from the device is written as a comma-separated text
// file into the upload work folder: its unsent rows (all rows for a full
// initialisation) and its deletion records. Only once the server has imported
// the upload are those rows marked sent and the deletion records dropped.
// After a download the server's text files are read into the tables: rows are
// inserted or overwritten by ROWID, deleted, or whole tables replaced. The
// tables table ("TBL") is the directory saying which tables go which way.
#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/String.h"

class CDatabaseFile;
class CFormWnd;

// What the table exchange needs of the exchange form: its folders (each
// ending with a path separator) and its full-initialisation option.
class ITableExchangeHost {
public:
    virtual CString UploadWorkFolder() = 0;
    virtual CString DownloadWorkFolder() = 0;
    // Where "data.id" is kept between exchanges.
    virtual CString DataFolder() = 0;
    // The server asked for a full initialisation during a normal download: the
    // form's option is switched on for the next run.
    virtual void RequestFullInitialisation() = 0;

protected:
    ~ITableExchangeHost() = default;
};

// Registered by the exchange form; null (the default) gives empty folders,
// which the exchange refuses as invalid.
void SetTableExchangeHost(ITableExchangeHost* host);

// How a table code becomes its table object: the catalogue's FindTableByName
// unless another lookup is registered (null restores the catalogue's).
using ExchangeTableLookup = CDatabaseFile* (*)(const wchar_t* code);
void SetExchangeTableLookup(ExchangeTableLookup lookup);

// Exports every table whose directory row has Import or Clear set into the
// upload work folder, with "data.id" beside them. A failing table asks
// whether to go on. Negative on failure (the last table's result).
[[nodiscard]] HRESULT ExportTables(CFormWnd* form, bool full);
// One table into one file: its unsent rows (every row when full) and its
// deletion records. 0 for an unknown code (nothing written) and for a file
// that cannot be opened (reported); a failed save's result otherwise.
[[nodiscard]] HRESULT ExportTable(const wchar_t* code, const wchar_t* path, bool full);
// After the server imported the upload without error: the rows of the tables
// the last ExportTables wrote become sent, its Clear tables are emptied, and
// the deletion records are dropped except those of tables whose export
// failed. Nothing is marked when no export was recorded. The first failed
// save's result, else 0.
HRESULT MarkRowsSent();

// Imports the server's files from the download work folder: "tblTables.txt"
// first, then every table whose directory row has Export or Replace set.
// Negative on failure (the last table's result).
[[nodiscard]] HRESULT ImportTables(CFormWnd* form, bool full);
// One file into one table, committed with one save of the table: the table
// either takes every good line or keeps what it had. Lines that cannot be
// imported are skipped and make the result E_FAIL.
[[nodiscard]] HRESULT ImportTable(const wchar_t* code, const wchar_t* path, bool emptyFirst);
// Deletes the table's files and opens it again empty.
[[nodiscard]] HRESULT ResetTable(const wchar_t* code);
// Deletes every file of the folder (which ends with a separator); a folder
// that is empty, relative or a root is left alone.
void DeleteFolderFiles(const wchar_t* folder);

// Whether a Name of the tables table may name the table's text file: a plain
// file name (no separator, drive, wildcard, control character or device name,
// not "." or "..", under 200 characters), so that the file stays in its
// folder. The server's list decides the names; a refused one is skipped.
bool IsPlainTableFileName(const wchar_t* name);
// Forgets which tables were told to have a refused name: each is told once per run.
void ForgetRefusedTableNames();

// The value "data.id" carries: the 32-bit little-endian number at byte 12;
// 0 when the file is missing or shorter. Bit 0 asks for a full
// initialisation; any non-zero value empties every imported table first.
uint32_t ReadDataIdValue(const wchar_t* path);
