// CStockItemIOPage: the serial and batch options of a document kind's item
// grid (its ItemIOFlags): O no items that another document's draft holds,
// A always show the chosen items when a move closes, C no change of the item
// count when a document closes.
#pragma once
#include "framework/FormWnd.h"

class CFormStockItemDetail;

class CStockItemIOPage : public CFormWnd {
public:
    CStockItemIOPage();
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;

    static CFormWnd* NewPage();

private:
    CFormStockItemDetail* Grid() const;
};
