// CFormReportDocuments: the list of the daily documents report ("Uzávěrka"):
// the period, "Doklady", "Všechny doklady" and "Pokladna" above the closed
// orders by type, the cash documents and the recapitulation. Order and cash
// document numbers open their documents.
#pragma once
#include "documents/KeyLookup.h"
#include "reports/DocumentsReport.h"
#include "reports/ReportListForm.h"

class CFormReportDocuments : public CReportListForm {
    DECLARE_CLASS_RECORD()
public:
    CFormReportDocuments();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void OpenColumnLink(int row, int position) override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;

    // What the controls ask for.
    CDocumentsReport::Request ChosenRequest() const;
    // "Období od ... do ..." for the dates set, then ", vystavil " and the user's name.
    CString Subtitle() const;

    CRecordsetMaster m_rows;

protected:
    void Compute() override;
    void Discard() override;
    void ShowPreview() override;

private:
    CKeyLookup m_clients;
};

extern CFormReportDocuments g_formReportDocuments;
