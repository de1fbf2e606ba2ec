// CFormClientProduct: the card's "Zalistováno" page: the listing rows that
// apply to the card's client and the client's two listing switches.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormClientProduct : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormClientProduct();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void EnableControls(int enable) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;

private:
    bool SwitchesEnabled();
};
