// CFormOrderLines::CFormDetail: one line of the order document on a page of
// its own, opened from the lines grid: the product and its name, the ordered,
// cargo, transferred and delivered quantities, the line's discount list, its
// action, its bonus product and its comment. The quantities, the cargo, the
// comment and the discount list are edited here as the document and its
// order type allow; the discount list is checked against the client and the
// line is repriced with it on every store.
#pragma once
#include "orders/FormOrderLines.h"

class CFormOrderLines::CFormDetail : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr unsigned kStyle = 0x800A001;

    CFormDetail();
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    void* const* GetDependentTable(int kind) override;
};

// The lines grid's detail page.
CFormOrderLines::CFormDetail& OrderLineDetailForm();
