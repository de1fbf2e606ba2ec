// CFormStockProductMoveFrame: the movements of one product on one stock on
// the tab "Produkty", and for a product with serial numbers or batches their
// own movements on a second tab.
#pragma once
#include "foundation/String.h"
#include "framework/FormSwitchWnd.h"

class CFormStockProductMoveFrame : public CFormSwitchWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormStockProductMoveFrame();

    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void* const* GetDependentTable(int kind) override;

    void SetProduct(const wchar_t* idProduct, const wchar_t* idStock);

    CString IdProduct;
};

extern CFormStockProductMoveFrame g_formStockProductMoveFrame;
