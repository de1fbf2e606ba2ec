// CStockAnyProductPage: whether the stock-in or inventory list's documents
// take any product (else only those on the stock), stored as the list's
// "AddNewProducts".
#pragma once
#include "framework/FormWnd.h"

class CFormStockDocList;

class CStockAnyProductPage : public CFormWnd {
public:
    explicit CStockAnyProductPage(int templateId, const char* contextName);
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;

    static CFormWnd* NewInListPage();
    static CFormWnd* NewInventoryListPage();

private:
    CFormStockDocList* List() const;
};
