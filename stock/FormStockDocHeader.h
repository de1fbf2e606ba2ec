// CFormStockDocHeader: the header of a stock document (number, label,
// comment, date; for a move the target stock instead of the label). OK on a
// new document fills it from the stock where its state asks for that, saves
// it and opens its lines.
#pragma once
#include "framework/FormWnd.h"

class CFormStockDocHeader : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormStockDocHeader(int kind, const char* contextName, CFormWnd* detail);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    int Validate() override;
    void* const* GetDependentTable(int kind) override;

    int Kind() const { return m_kind; }

private:
    // OK on a new document.
    int ConfirmNew();

    int m_kind;
    CFormWnd* m_detail;
    unsigned m_activation = 0;  // bit 0: activated for a new document
};

extern CFormStockDocHeader g_formStockInHeader;
extern CFormStockDocHeader g_formStockOutHeader;
extern CFormStockDocHeader g_formStockMoveHeader;
extern CFormStockDocHeader g_formInventoryHeader;
