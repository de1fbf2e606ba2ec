// CFormReportCategoryCount: the list of the category count report
// ("Kategorie produktů"): the period above the pieces and amounts per
// product category and code prefix. The category names its own product,
// whose name, comment and nickname the list shows and whose detail the
// category opens.
#pragma once
#include "documents/KeyLookup.h"
#include "reports/CategoryCountReport.h"
#include "reports/ReportListForm.h"

class CFormReportCategoryCount : public CReportListForm {
    DECLARE_CLASS_RECORD()
public:
    CFormReportCategoryCount();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

    CRecordsetMaster m_rows;

protected:
    void Compute() override;
    void Discard() override;
    void ShowPreview() override {}

private:
    CKeyLookup m_products;
};

extern CFormReportCategoryCount g_formReportCategoryCount;
