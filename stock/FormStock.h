// CFormStock: every stock the representative may see. A new stock is
// numbered from the stock ID template and opens its property form; a row
// opens the stock's grid, its ID the property form.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormStock : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormStock();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    void OpenDetailForm(int row) override;
    void* const* GetDependentTable(int kind) override;

    // Adds a stock row and opens its property form; its IDStock, empty when none was made.
    CString NewStock();

private:
    void BindModule();
    CString m_newId;
};

extern CFormStock g_formStock;
