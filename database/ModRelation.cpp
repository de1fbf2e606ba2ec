/*
 * Keeps links between rows as rows of a relation table, reached through one master recordset.
 * SelectRelations resets the master's criteria, sets those for the kind of link and the left row,
 * and moves to the first match; AddRelation appends a row and writes it with Update. Both share
 * that master, so a second SelectRelations replaces the selection a caller is still reading.
 */
#include "database/ModRelation.h"

#include "database/Criteria.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "foundation/Uuid.h"

DEFINE_CLASS_RECORD(CModRelation, CObject);

namespace {

// Identifiers read back from the table in the braced upper-case form; a caller's text in
// any case is brought to that form so that equal identifiers compare equal as texts.
CString CanonicalRowId(const wchar_t* text) {
    // Text that does not parse, or parses to the zero identifier, comes back as given, so the
    // criterion then compares with the caller's own text.
    CUuid value;
    CString canonical;
    if (FAILED(value.Parse(text)) || value.IsZero() || FAILED(value.Format(canonical))) return CString(text);
    return canonical;
}

}  // namespace

CModRelation::CModRelation(CDatabaseFile* table) : m_master(table) { StampClassRecord(); }

CModRelation::~CModRelation() { m_master.Attach(nullptr); }

bool CModRelation::SelectRelations(const wchar_t* leftRowId) {
    if (!m_master.Table()) return false;
    replication::ResetRecordsetCriteria(m_master, true);
    m_master.SetCriteria(kRowidRelation, std::make_unique<CCriteriaString>(kVisitJourney, CCriteria::kEqual), 0, false);
    if (leftRowId)
        m_master.SetCriteria(kRowidLeft, std::make_unique<CCriteriaString>(CanonicalRowId(leftRowId).Text(), CCriteria::kEqual), 0,
                             false);
    return m_master.MoveFirst(true);
}

bool CModRelation::AddRelation(const wchar_t* leftRowId, const wchar_t* rightRowId) {
    if (!m_master.AddNew()) return false;
    m_master.GetField(kRowidLeft).SetText(leftRowId ? leftRowId : L"");
    m_master.GetField(kRowidRight).SetText(rightRowId ? rightRowId : L"");
    m_master.GetField(kRowidRelation).SetText(kVisitJourney);
    return m_master.Update();
}

CModRelation& ModRelation() {
    static CModRelation module(&g_dbfRelation);
    return module;
}
