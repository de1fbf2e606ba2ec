#include "reports/ReportListForm.h"

LRESULT CReportListForm::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) <= 1) {
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            Discard();
            (void)CloseListForm(this, LOWORD(wParam) == IDOK ? 1 : 2);
            return 1;
        case kCmdApply: (void)ApplyColumnFilters((m_mode & kModeSorted) != 0); break;
        case kCmdPreview: ShowPreview(); break;
        default: break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

int CReportListForm::ApplyColumnFilters(bool resort) {
    // One computation per apply: the list clears its criteria more than once on the way
    // (a sorted view is built first), and the rows must not change under its views.
    Compute();
    ForgetSortedSource();
    m_applying = true;
    const int count = CFormRecordsetFilter::ApplyColumnFilters(resort);
    m_applying = false;
    return count;
}

void CReportListForm::ResetFilter() {
    CFormRecordsetFilter::ResetFilter();
    if (!m_applying) Compute();
}

void CReportListForm::BindWorkTable(CRecordsetMaster& rows, CDatabaseFile& table) {
    if (rows.Table() == &table) return;
    rows.Attach(&table);
    m_master = &rows;
    m_cursor.Attach(&rows, &table);
}
