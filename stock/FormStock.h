// CFormStock: every stock the representative may see. A new stock is
// numbered from the stock ID template and opens its property form; a row
// opens the stock's grid, its ID the property form.
#pragma once
#include "stock/FormStockGridBase.h"

class CFormStock : public CFormStockGridBase {
    DECLARE_CLASS_RECORD()
public:
    CFormStock();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    void OpenDetailForm(int row) override;

    // Adds a stock row and opens its property form; its IDStock, empty when none was made.
    CString NewStock();

protected:
    CRecordsetMaster& ModuleCursor() override;

private:
    CString m_newId;
};

extern CFormStock g_formStock;
