// CFormVATList: the VAT rates (ID, percentage, description), edited in place.
// Closing it puts the VAT recordset back in ID order, which the product
// detail's VAT choice and every VAT look-up search.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormVATList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormVATList();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;

    // Orders the VAT recordset's slot 0 by IDVAT and makes it current.
    static void OrderRatesById();
};

extern CFormVATList g_formVATList;
