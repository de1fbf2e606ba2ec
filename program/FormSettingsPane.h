// CFormSettingsPane: the "Nastavení" module, an icon pane whose pages are
// the program's settings and code-list forms. Pages whose forms this build
// of the program lacks are left out; administrator-only pages follow the
// logged-in user's letters each time the forms are refreshed after a login.
#pragma once
#include "framework/FormIconPane.h"

class CFormSettingsPane : public CFormIconPane {
    DECLARE_CLASS_RECORD()
public:
    CFormSettingsPane();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Reload() override;
};

extern CFormSettingsPane g_formSettingsPane;

// The settings pane's pages by their fixed places.
const SwitchPageTable& SettingsPaneTable();

// Takes out the items of pages that have neither a form nor (with
// parametersCount) a parameter: what this build of the program cannot open.
void DropAbsentPages(CFormSwitchWnd& pane, bool parametersCount);
