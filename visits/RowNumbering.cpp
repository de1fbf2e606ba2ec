/*
 * Runs one numbering session over a list. Start saves and empties the numbers, Tick hands out 1,
 * 2, 3 and so on, and Stop ends the session. The saved pairs live only from Start to Stop, so the
 * choice to restore must be made in that call.
 */
#include "visits/RowNumbering.h"

#include <memory>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"

void CRowNumbering::Start(CRecordsetMaster& rows) {
    m_on = true;
    m_next = 1;
    m_emptied.clear();
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) {
        m_emptied.emplace_back(rows.GetField(replication::kRowId).GetText(), rows.GetField(m_column).GetText());
        rows.GetField(m_column).SetEmpty();
        (void)rows.Update();
    }
}

bool CRowNumbering::Tick(CRecordset& row) {
    if (!m_on || !row.GetField(m_column).GetText().IsEmpty()) return false;
    row.GetField(m_column).SetInt(m_next);
    // The counter moves only after a successful write, so a failed one leaves no gap.
    if (!row.Update()) return false;
    ++m_next;
    return true;
}

void CRowNumbering::Stop(bool restore) {
    m_on = false;
    if (restore) {
        for (const auto& [rowId, number] : m_emptied) {
            CRecordsetMaster row(m_table);
            row.SetCriteria(replication::kRowId, std::make_unique<CCriteriaString>(rowId.Text(), CCriteria::kEqual), 0,
                            true);
            // A row that can no longer be found by its ROWID is skipped.
            if (!row.MoveFirst(true)) continue;
            row.GetField(m_column).SetText(number.Text());
            (void)row.Update();
        }
    }
    m_emptied.clear();
}
