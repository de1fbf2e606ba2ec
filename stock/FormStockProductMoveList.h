// CFormStockProductMoveList: the products that stock documents have moved on
// the chosen stock, each once; a product opens its movements.
#pragma once
#include "foundation/String.h"
#include "stock/FormStockGridBase.h"

class CFormStockProductMoveList : public CFormStockGridBase {
    DECLARE_CLASS_RECORD()
public:
    CFormStockProductMoveList();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void Layout(int x, int y, int width, int height) override;
    void ResetFilter() override;
    void OpenDetailForm(int row) override;

    CString IdStock;  // the chosen stock; the representative's own until one is chosen

protected:
    CRecordsetMaster& ModuleCursor() override;
};

extern CFormStockProductMoveList g_formStockProductMoveList;
