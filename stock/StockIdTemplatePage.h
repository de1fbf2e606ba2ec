// CStockIdTemplatePage: the ID templates of new stocks and stock documents
// ("Číselné řady"); an empty one numbers from the kind's default.
#pragma once
#include "foundation/String.h"
#include "framework/FormWnd.h"

class CStockIdTemplatePage : public CFormWnd {
public:
    CStockIdTemplatePage();
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;

    static CFormWnd* NewPage();
    // The template of a kind (stocks 0 and 6 to 10, stock-in 1, stock-out 2, inventory 3, move 4):
    // its setting when not empty, else the default text.
    static CString GetTemplate(int kind, const wchar_t* defaultText);

private:
    CString m_templates[5];
};
