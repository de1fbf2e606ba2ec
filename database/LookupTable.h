// The lookup table of list columns: a column whose field word carries a
// selector (0xE2-0xFF in the high byte) shows a field of the row of another
// table whose key field equals the list row's key column. Thirty fixed
// entries name the tables and key fields; the shell registers the shared
// recordset of each table once the tables exist.
#pragma once
#include <cstdint>

class CRecordsetMaster;

constexpr int kLookupEntryCount = 30;
constexpr int kLookupFirstSelector = 0xE2;  // entry 0xFF - selector
constexpr int kLookupLastSelector = 0xFF;

struct LookupEntry {
    const wchar_t* tableFile;  // the file the entry's table is kept in
    const wchar_t* keyName;    // the name of its key field
    CRecordsetMaster* recordset = nullptr;  // not owned; null until registered
    int keyField = -1;
};

// Whether a column's field word names a lookup column.
inline bool IsLookupFieldWord(uint16_t fieldWord) { return (fieldWord >> 8) >= kLookupFirstSelector; }
inline int LookupShownField(uint16_t fieldWord) { return fieldWord & 0xFF; }

// The entry of a selector (0xE2-0xFF), or null.
LookupEntry* GetLookupEntry(int selector);
// Registers the shared recordset of a selector's table; its key field is found by name
// in the table definition (DBF tables), else the given one is kept. False for an unknown selector.
bool RegisterLookupRecordset(int selector, CRecordsetMaster* recordset, int keyField = -1);
// Forgets every registered recordset (shut-down, tests).
void ClearLookupRecordsets();

class CRecordset;

// The recordset that holds a column's value for the current row of row: row itself for an own
// column or an entry without a recordset; for a lookup column the entry's recordset moved onto the
// row whose key equals the key column's text, or null when row stands on no row, the key is empty
// or no row has it.
CRecordset* ResolveLookupRow(CRecordset* row, uint16_t fieldWord, int keyColumn);
