// CFormReportOrderDetail: the list of the order detail report ("Přehled
// odběrů"): the period and a client ID or pattern above the clients' closed
// orders with their lines and totals. The ID of a client, order or product
// opens it.
#pragma once
#include "reports/OrderDetailReport.h"
#include "reports/ReportListForm.h"

class CFormReportOrderDetail : public CReportListForm {
    DECLARE_CLASS_RECORD()
public:
    // The client the report starts with, until the user types another.
    static constexpr const wchar_t* kPresetPattern = L"110433";

    CFormReportOrderDetail();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void OpenColumnLink(int row, int position) override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;

    CString m_pattern;  // the client ID or pattern of the latest computation
    CRecordsetMaster m_rows;

protected:
    void Compute() override;
    void Discard() override;
    void ShowPreview() override {}

private:
    void ChooseClient();
    // The list's font in bold, for the client rows.
    HFONT BoldFont();

    ScopedGdiObject m_boldFont;
    HFONT m_boldFontBase = nullptr;
};

extern CFormReportOrderDetail g_formReportOrderDetail;
