// CFormFormSettings: the module settings, an icon pane whose pages are the
// main forms of the modules. Opening a page shows the property pages of that
// form; its menu offers the reset of every setting to its default, which
// ends in a restart of the program.
#pragma once
#include "framework/FormIconPane.h"

class CFormFormSettings : public CFormIconPane {
    DECLARE_CLASS_RECORD()
public:
    CFormFormSettings();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemActivate(int item, int flag) override;

    // Asks, then removes the program's registry key and every user's own
    // settings rows (the shared rows stay), says the program restarts, closes
    // the tables and the main window and starts the program anew. Does not
    // return once carried out; returns at once when the user says No.
    void RestoreDefaults();
};

extern CFormFormSettings g_formModuleSettings;
