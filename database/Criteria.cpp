#include "database/Criteria.h"

DEFINE_CLASS_RECORD(CCriteria, CObject);

CCriteria::CCriteria(int op) : m_operator(op) { StampClassRecord(); }

CCriteria::~CCriteria() {
    delete m_and;
    delete m_or;
}

bool CCriteria::Match(CField& value, CRecordset* recordset) {
    if (Test(value, recordset) && (!m_and || m_and->Match(value, recordset))) return true;
    return m_or && m_or->Match(value, recordset);
}
