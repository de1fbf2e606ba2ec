// The list of the device's users. An administrator sees the users offered on
// this device and may add and delete them; anybody else sees only his own row.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormUserList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormUserList();

    int Activate(CFormWnd* previous, unsigned flags) override;
    void ResetFilter() override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
};

extern CFormUserList g_formUserList;

// The users a login or the list offers on this device: marked for every
// device ("1"), without a mark, or marked with this device's identifier
// followed by a comma. Replaces every criterion of the master.
void FilterUsersForDevice(CRecordsetMaster& users);
