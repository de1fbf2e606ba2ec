#include "database/StPreserve.h"

#include "database/Recordset.h"

DEFINE_CLASS_RECORD(StPreserveBookmark, CObject);
DEFINE_CLASS_RECORD(StPreserveROWID, CObject);

StPreserveBookmark::StPreserveBookmark(CRecordset* recordset)
    : m_recordset(recordset), m_bookmark(recordset ? recordset->GetBookmark() : CBookmark(0)) {
    StampClassRecord();
}

// A saved 0 leaves the recordset off any row, which is how it was.
StPreserveBookmark::~StPreserveBookmark() {
    if (m_recordset) (void)m_recordset->SetBookmark(m_bookmark);
}

StPreserveROWID::StPreserveROWID(CRecordset* recordset) : m_recordset(recordset) {
    StampClassRecord();
    if (!recordset || !recordset->IsOnRow() || recordset->FieldCount() == 0) {
        m_nothingToRestore = true;
        return;
    }
    m_rowid = recordset->GetField(0).GetText();
}

// Whether the row is found again is not reported: a row deleted inside the scope leaves the
// recordset off any row.
StPreserveROWID::~StPreserveROWID() {
    if (!m_nothingToRestore && m_recordset) (void)m_recordset->Find(m_rowid.Text(), 0, 0, 0);
}
