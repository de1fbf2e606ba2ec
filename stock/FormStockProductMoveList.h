// CFormStockProductMoveList: the products that stock documents have moved on
// the chosen stock, each once; a product opens its movements.
#pragma once
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"

class CFormStockProductMoveList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormStockProductMoveList();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void Layout(int x, int y, int width, int height) override;
    void ResetFilter() override;
    void OpenDetailForm(int row) override;
    void* const* GetDependentTable(int kind) override;

    CString IdStock;  // the chosen stock; the representative's own until one is chosen

private:
    void BindModule();
};

extern CFormStockProductMoveList g_formStockProductMoveList;
