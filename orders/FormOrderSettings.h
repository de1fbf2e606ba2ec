// The options pages of the order form, shown in a property frame: the
// general options of documents, the rounding of line and document values,
// and the company's own client and supplier. They edit the order module's
// settings, which the order form then stores.
#pragma once
#include "orders/FormOrderDetail.h"

class CFormOrderDetail::CPropertyPageSettings : public CFormWnd {
public:
    CPropertyPageSettings();
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    // Every box, then the administrator's restrictions off again for other users.
    void EnableControls(int enable) override;
};

class CFormOrderDetail::CRoundingPage : public CFormWnd {
public:
    CRoundingPage();
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    // Every control, then each row's radios and step as its box says.
    void EnableControls(int enable) override;

private:
    // The row's radios and step follow its box.
    void EnableRow(int box);
};

class CFormOrderDetail::CPropertyPage : public CFormWnd {
public:
    CPropertyPage();
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
};
