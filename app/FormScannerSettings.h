// CFormScannerSettings: where the user chooses the scanner type. A change is
// stored and the main window told to build the driver again.
#pragma once
#include "framework/FormWnd.h"

class CFormScannerSettings : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormScannerSettings();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
};

extern CFormScannerSettings g_formScannerSettings;
