// A table's rows found by a key column, for the cells of a list that show a
// looked-up name: the view is sorted once and searched for every cell.
#pragma once
#include <windows.h>

#include "database/RecordsetMaster.h"

class CKeyLookup {
public:
    CKeyLookup(CDatabaseFile* table, int keyColumn) : m_table(table), m_keyColumn(keyColumn) {}
    // The row of the key (it stays current until the next call), or null.
    CRecordset* Find(const wchar_t* key);
    // The text of a column of the key's row; empty when there is none.
    CString Text(const wchar_t* key, int column);
    // Forgets the view (the table may have changed).
    void Reset();

private:
    CDatabaseFile* m_table;
    int m_keyColumn;
    CRecordsetMaster m_rows;
    bool m_built = false;
};

// Fills a combo with the names of a code list's rows in the order of their keys (an empty first
// item, each item carrying its row's bookmark), rows standing on the table's rows the
// representative sees: CRecordset::ExchangeComboByKey then binds a key column to it.
void FillKeyedCombo(CRecordsetMaster& rows, CDatabaseFile* table, HWND combo, int keyColumn, int nameColumn);
