// CTurnoverReport: the turnover of closed orders as a cross table, one row per
// client and one column per product group of a chosen level, with the
// client's total, the lines whose product or group is unknown, and a last row
// "Celkem". The columns are made at run time in the list form's report
// context; the rows hold only the latest computation.
#pragma once
#include <string>
#include <unordered_map>

#include "framework/DynamicReportContext.h"
#include "reports/ReportPeriod.h"

class CTurnoverReport {
public:
    enum Column : int { kColumnId = 0, kColumnClient = 1, kColumnTotal = 2, kColumnUnassigned = 3, kFirstGroupColumn = 4 };
    static constexpr int kLevels = 4;
    static constexpr int kIdWidth = 30;  // the client IDs of the orders, whole

    // Lays the columns of group level 0-3 out in the context and opens it (empty): ID, client,
    // total, unassigned, then one per group in order of the group names while the column list
    // has room. Groups left out count as unassigned. clientLink: the form the ID column opens.
    void BuildLayout(CFormRecordsetFilter::CDynamicReportContext& context, int level, uintptr_t clientLink = 0);
    // Fills the context's table afresh from the closed orders of the period, limited to the
    // clients of a type when one is given. Orders of types marked "Y" count nowhere.
    void Compute(CFormRecordsetFilter::CDynamicReportContext& context, const CString& clientType,
                 const ReportPeriod& period);

    int Level() const { return m_level; }
    int ColumnCount() const { return m_columnCount; }

private:
    int m_level = -1;
    int m_columnCount = 0;
    std::unordered_map<std::wstring, int> m_groupColumns;  // IDGroup -> its column
};
