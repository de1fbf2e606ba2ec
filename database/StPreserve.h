// Scope guards that put a shared recordset back on its row when a routine
// that moved it ends. StPreserveBookmark returns to the same view position:
// cheap and exact while the master's views do not change inside the scope.
// StPreserveROWID finds the row again by its ROWID (column 0): it survives
// sorting, rebuilding views and saving, at the price of a search.
#pragma once
#include "database/Bookmark.h"
#include "foundation/Object.h"
#include "foundation/String.h"

class CRecordset;

class StPreserveBookmark : public CObject {
    DECLARE_CLASS_RECORD()
public:
    explicit StPreserveBookmark(CRecordset* recordset);
    ~StPreserveBookmark() override;
    StPreserveBookmark(const StPreserveBookmark&) = delete;
    StPreserveBookmark& operator=(const StPreserveBookmark&) = delete;

private:
    CRecordset* m_recordset;  // not owned; outlives the guard
    CBookmark m_bookmark;
};

class StPreserveROWID : public CObject {
    DECLARE_CLASS_RECORD()
public:
    explicit StPreserveROWID(CRecordset* recordset);
    ~StPreserveROWID() override;
    StPreserveROWID(const StPreserveROWID&) = delete;
    StPreserveROWID& operator=(const StPreserveROWID&) = delete;

private:
    CRecordset* m_recordset;  // not owned; outlives the guard
    CString m_rowid;
    bool m_nothingToRestore = false;
};
