// CFormContactPersonDetail: one contact person. The global instance is the
// detail of the contact person lists; a modal instance asks for a new person
// met at a visit. The "Klient" box ties the person to a client or frees it;
// a list that fixes the client (the card's page) keeps the box disabled.
#pragma once
#include "framework/FormWnd.h"

class CFormContactPersonDetail : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr unsigned kDetailStyle = 0x800A001;
    static constexpr unsigned kModalStyle = 0xC00A001;

    // modal: the instance run by DoModalForm over a list (dialog 227), else the page (dialog 226).
    explicit CFormContactPersonDetail(bool modal = false);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void* const* GetDependentTable(int kind) override;

    // The "Klient" box clicked: a client is let go, or (with none) one is chosen.
    void OnClientBox();

    int m_clientChoice = 1;  // 0: the list fixed the client
    bool m_modal;

private:
    void ShowClientBlock();
};

extern CFormContactPersonDetail g_formContactPersonDetail;
