// CFormReportOrder: the list of the turnover report ("Přehled obratů"): the
// period, a client type and the group level above the cross table of clients
// and product groups, whose columns are made anew for every level.
#pragma once
#include "documents/KeyLookup.h"
#include "framework/DynamicReportContext.h"
#include "reports/ReportListForm.h"
#include "reports/TurnoverReport.h"

class CFormReportOrder : public CReportListForm {
    DECLARE_CLASS_RECORD()
public:
    CFormReportOrder();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNotify(WPARAM wParam, NMHDR* header) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

    // The level, client type and period the controls name.
    int ChosenLevel() const;
    CString ChosenClientType() const;
    ReportPeriod ChosenPeriod() const;

    CDynamicReportContext m_context;
    CTurnoverReport m_report;

protected:
    void Compute() override;
    void Discard() override;
    void ShowPreview() override;

private:
    // The columns of the chosen level, the list empty until the next computation.
    void BuildLayout();
    void FillCombos();

    CKeyLookup m_clients;
};

extern CFormReportOrder g_formReportOrder;
