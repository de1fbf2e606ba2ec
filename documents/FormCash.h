// CFormCash: the cash desk, the module pane's "Pokladna": the documents of
// the representative's desk with the desk's identifier and its balance in
// bold. A new row is an open document, edited and booked in the document
// form; the order module's bookings appear here already booked. A booked
// document is never deleted: the balance history must add up.
#pragma once
#include "documents/KeyLookup.h"
#include "framework/FormRecordsetFilter.h"
#include "platform/ScopedWin.h"

class CFormCash : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormCash();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void OpenColumnLink(int row, int position) override;

    // The desk's identifier and balance above the list.
    void ShowDesk();

private:
    CKeyLookup m_paymentTypes;
    ScopedGdiObject m_boldFont;  // the balance's
};

extern CFormCash g_formCash;
