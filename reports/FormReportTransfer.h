// CFormReportTransfer: the list of the transfer report ("Report transferů"):
// the chosen client, its last visit's end, and per product the visit's
// quantity against the transfer orders' quantity.
#pragma once
#include "documents/KeyLookup.h"
#include "reports/ReportListForm.h"

class CFormReportTransfer : public CReportListForm {
    DECLARE_CLASS_RECORD()
public:
    CFormReportTransfer();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

    CString m_client;  // the chosen client's IDClient, empty when none is chosen
    CRecordsetMaster m_rows;

protected:
    void Compute() override;
    void Discard() override;
    void ShowPreview() override;

private:
    void ChooseClient();

    CKeyLookup m_products;
};

extern CFormReportTransfer g_formReportTransfer;
