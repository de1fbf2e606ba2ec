// CFormContactPersonList: the contact persons. The global list shows every
// person; the card's "Osoby" page shows the persons of the card's client and
// names the new ones after it.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormContactPersonList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // onCard: the card's page (a grid of its own, so its filters are not the global list's).
    explicit CFormContactPersonList(bool onCard = false, unsigned extraStyle = 0);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void ResetFilter() override;
    void InitNewRecord() override;
    void OpenDetailForm(int row) override;

    CString m_idClient;  // the client whose persons are shown; empty: everybody's
};

extern CFormContactPersonList g_formContactPersonList;
