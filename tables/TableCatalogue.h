// The table catalogue: every table the program keeps in its data folder, in
// the order in which they are opened, closed, edited and looked up by code.
#pragma once
#include "database/DatabaseFile.h"

struct CatalogueEntry {
    CDatabaseFile* table;
    const char* fileName;  // as stored in the data folder, mixed case kept
};

constexpr int kCatalogueSize = 82;
extern const CatalogueEntry g_tableCatalogue[kCatalogueSize];

// The first catalogue table whose code equals the text exactly (case-sensitive); null when none.
CDatabaseFile* FindTableByName(const wchar_t* code);

// Opens every catalogue table from the data folder (which ends with a path
// separator), creating the files that are missing. A table that cannot be
// opened is reported with its full path; the tables after it stay closed and
// the result is false.
[[nodiscard]] bool OpenAllTables(const wchar_t* dataFolder);

// Saves one table at shut-down. When the save fails, the table's full path
// is shown (caption "Chyba", Retry and Cancel, no owner): Retry saves again,
// Cancel drops the table's changes, leaving its files as they were. True
// when the table was saved, false when the user gave up its changes.
[[nodiscard]] bool SaveTableAtShutdown(CDatabaseFile& table);

// Saves (through SaveTableAtShutdown) and closes every open catalogue table,
// the settings and the deletion records first. False when the changes of a
// table were given up.
bool CloseAllTables();
