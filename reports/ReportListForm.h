// CReportListForm: what the report lists share. A report computes its rows
// afresh whenever the list applies its filters (each time it is shown and on
// Apply), keeps them only in its work table, drops them when it is closed with
// OK or Cancel, and shows them as an HTML preview.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CReportListForm : public CFormRecordsetFilter {
public:
    static constexpr int kCmdApply = 71;
    static constexpr int kCmdPreview = 72;

    using CFormRecordsetFilter::CFormRecordsetFilter;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ApplyColumnFilters(bool resort) override;
    void ResetFilter() override;

protected:
    // Fills the work table afresh.
    virtual void Compute() = 0;
    // Drops the rows (and whatever else goes with them) before the list closes.
    virtual void Discard() = 0;
    virtual void ShowPreview() = 0;
    // Binds the list to its rows over a work table: another file's global, so it is bound once the
    // program runs, not when the forms are built.
    void BindWorkTable(CRecordsetMaster& rows, CDatabaseFile& table);

private:
    bool m_applying = false;
};
