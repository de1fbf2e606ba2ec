// The exchange settings form: server address and port, exchange password,
// device ID, the connection profile and when to dial.
#pragma once
#include "exchange/XchgSettings.h"
#include "framework/ComboFill.h"
#include "framework/FormWnd.h"

class CFormDataXchgSettings : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr unsigned kStyle = 0x2D0FA001;

    CFormDataXchgSettings();
    ~CFormDataXchgSettings() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    CString* GetSettingsPath() override;
    // True when the form may be left; asks about an invalid address or device ID.
    int Validate() override;

    XchgSettings m_settings;

private:
    BoldFontHolder m_headingFont;
};
