// CFormStockItem: books a typed amount onto the line of a stock document
// the grid stands on, or cancels it, within what the document's state
// allows; shows the product in bold, the required and entered quantities and
// what remains or is extra, and confirms with a sound.
#pragma once
#include "framework/FormWnd.h"
#include "platform/ScopedWin.h"

class CFormStockItem : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormStockItem(int kind, const char* contextName);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;

    // Books the amount typed (cancel takes it off); 1 when the line took it.
    int ApplyAmount(int cancel);
    int Amount() const { return m_amount; }

private:
    int m_kind;
    int m_amount = 0;
    ScopedGdiObject m_boldFont;
};

// The bold font of the product name: the list font's face and size from the configuration file
// ("FontRecordset", default Tahoma 8), weight 700.
HFONT CreateBoldItemFont();
// The font height of a size in points at a DPI percentage, each division truncating.
int BoldItemFontHeight(int points, unsigned dpiPercent);

extern CFormStockItem g_formStockInItem;
extern CFormStockItem g_formStockOutItem;
extern CFormStockItem g_formStockMoveItem;
extern CFormStockItem g_formInventoryItem;
