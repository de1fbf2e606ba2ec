// CFormMapsSettings: where the representative chooses the GPS source: no
// GPS, the position service of Windows, or a serial port that exists on
// this machine. OK stores the choice and opens the source at once.
#pragma once
#include "framework/FormWnd.h"

class CFormMapsSettings : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormMapsSettings();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
};

extern CFormMapsSettings g_formMapsSettings;
