// CFormStockProperty: the name, kind, comment and owner client of a stock.
// Ticking "Tento sklad přísluší" chooses the owner with the client chooser;
// the owner's address is shown below it.
#pragma once
#include "framework/FormWnd.h"

class CFormStockProperty : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormStockProperty();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    int ShowRecord(const wchar_t* key) override;
    void* const* GetDependentTable(int kind) override;

    // 1074 := the address of the client whose IDClient 1072 holds; empty for none.
    void ShowOwnerAddress();
    // The owner check box was used: a tick chooses the client, an untick clears it.
    void OnOwnerToggled();
};

extern CFormStockProperty g_formStockProperty;
