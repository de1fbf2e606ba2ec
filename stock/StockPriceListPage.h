// CStockPriceListPage: the price list whose net prices the stock grid and the
// stock printout show ("IDPricelist" of the stock grid's settings).
#pragma once
#include "foundation/String.h"
#include "framework/FormWnd.h"

class CStockPriceListPage : public CFormWnd {
public:
    CStockPriceListPage();
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;

    static CFormWnd* NewPage();
};
