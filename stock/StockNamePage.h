// CStockNamePage: the name and options page of a stock form (the pane, the
// stock-out and move lists): the name the form may show as its title ("F")
// and the hidden "P". Storing always keeps "C" in the options, so the
// edited form stays changeable.
#pragma once
#include "framework/DefaultPropertyPages.h"

class CStockNamePage : public CPropertyPageBase {
public:
    CStockNamePage(int templateId, const char* contextName);
    void PersistSettings(int direction) override;

    // Factories for the page descriptors.
    static CFormWnd* NewPanePage();
    static CFormWnd* NewOutListPage();
    static CFormWnd* NewMoveListPage();
};
