// CFormActivityDetail: the one detail form of an activity, shared by every
// activity list: its type (limited to the types of the visit it is done at),
// client and product, comment and dates. Saving ties a done activity to its
// visit and frees an open one from any.
#pragma once
#include <vector>

#include "framework/FormWnd.h"

class CFormActivityDetail : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormActivityDetail();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    int Validate() override;
    void* const* GetDependentTable(int kind) override;

    // "Klient" and "Produkt" clicked: a filled one is cleared, an empty one chosen.
    void ToggleClient();
    void ToggleProduct();

    CString m_visitKey;     // the ROWID of the visit the detail works for; empty: none
    int m_clientChoice = 1; // 0: the opening list fixed the client
    std::vector<CString> m_typeIds;  // the combo's types, by item

private:
    void FillTypes();
    bool m_cancelling = false;
};

extern CFormActivityDetail g_formActivityDetail;
