// CFormReplicationSettings: the per-table options that steer the data
// exchange (the rows of tables.dbf, normally supplied by the server), shown
// and edited on the device by an administrator.
#pragma once
#include "framework/FormRecordsetFilter.h"

class CFormReplicationSettings : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormReplicationSettings();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    // The Init column is chosen from "N" and "1"; the others edit as the list does.
    int BeginCellEdit(int row, int position, HWND editor) override;
};

extern CFormReplicationSettings g_formReplicationSettings;

// The mode of the settings grids: cells edit and rows open on a single click,
// nothing opens a detail form.
void SetSettingsGridMode(CFormRecordsetFilter& form);
