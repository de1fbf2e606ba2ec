// The numbering mode of an ordered list (the products or questions of a
// research, the clients of a route): switching on empties the number of every
// row the list shows and remembers what it was; tapping a row without a number
// gives it the next one; switching off with restore puts back exactly the
// numbers it emptied, so rows added or changed otherwise meanwhile stay.
#pragma once
#include <utility>
#include <vector>

#include "foundation/String.h"

class CDatabaseFile;
class CRecordset;
class CRecordsetMaster;

class CRowNumbering {
public:
    CRowNumbering(CDatabaseFile& table, int numberColumn) : m_table(&table), m_column(numberColumn) {}

    // rows: a master over the table carrying the list's criteria.
    void Start(CRecordsetMaster& rows);
    // False (a beep) when the row already has a number.
    bool Tick(CRecordset& row);
    void Stop(bool restore);
    bool IsOn() const { return m_on; }
    int Next() const { return m_next; }

private:
    CDatabaseFile* m_table;
    int m_column;
    bool m_on = false;
    int m_next = 1;
    std::vector<std::pair<CString, CString>> m_emptied;  // ROWID, former number
};
