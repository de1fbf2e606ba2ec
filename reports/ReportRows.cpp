/*
 * Collects rows in memory and writes them to the work table back to front.
 */
#include "reports/ReportRows.h"

#include "database/RecordsetMaster.h"

// The returned reference holds only until the next Add, which may reallocate.
std::vector<std::wstring>& CReportRows::Add() {
    m_rows.emplace_back(static_cast<size_t>(m_columns));
    return m_rows.back();
}

bool CReportRows::WriteTo(CRecordsetMaster& rows) const {
    rows.m_recordChange = false;
    for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row) {
        if (!rows.AddNew()) return false;
        for (int c = 0; c < m_columns; ++c)
            if (!(*row)[static_cast<size_t>(c)].empty()) rows.GetField(c).SetText((*row)[static_cast<size_t>(c)].c_str());
        // A failure stops here without undoing the rows written before it.
        if (!rows.Update()) return false;
    }
    return true;
}
