// CReportRows: the rows of one computation of a report, kept as texts and then
// written into its work table so that the table's view lists them in the order
// they were added (the view shows rows appended since the last save newest
// first, so they go in from the last to the first).
#pragma once
#include <string>
#include <vector>

class CRecordsetMaster;

class CReportRows {
public:
    explicit CReportRows(int columns) : m_columns(columns) {}

    // A new last row of empty texts, to be filled.
    std::vector<std::wstring>& Add();
    // Writes every row (a column left empty stays blank); false when the table took not all of them.
    bool WriteTo(CRecordsetMaster& rows) const;
    size_t Count() const { return m_rows.size(); }

private:
    int m_columns;
    std::vector<std::vector<std::wstring>> m_rows;
};
