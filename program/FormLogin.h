// CFormLogin: the home form of the main frame, the first form shown and the
// one the program returns to. It asks for a name and a password, checks them
// against the user table or, failing that, the configuration's fallback
// account "USR_" + name, and makes that user the current user. After a login
// every module form reloads and the pane is rebuilt for the user's letters.
#pragma once
#include <windows.h>

#include <map>

#include "framework/FormWnd.h"
#include "platform/ScopedWin.h"

class CFormLogin : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr unsigned kLoginStyle = 0x8000000;
    // The line under the fields: program version and build date.
    static constexpr const wchar_t* kVersion = L"ver 9.8.56 Win32";
    static constexpr const wchar_t* kBuildDate = L"Dec 22 2014";
    // Where the last name entered is kept (a registry value of the form's key).
    static constexpr const wchar_t* kLastNameValue = L"Last";

    CFormLogin();
    ~CFormLogin() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;

    // 1 when the entered name and password are valid; the current user is
    // then that user, otherwise nobody.
    int CheckPassword();

    CString m_name;      // combo box 1002
    CString m_password;  // edit 1000, as typed

private:
    // After a successful login: the module forms reloaded, the pane rebuilt
    // for the new letters, and the first form shown.
    void OnLoggedIn();
    void ShowFirstForm();
    void PlaceControls(int width, int height);
    BOOL PaintBackground(HDC dc);
    COLORREF BackgroundColourBehind(HWND control);
    HBRUSH BrushOf(COLORREF colour);

    ScopedGdiObject m_background;
    std::map<COLORREF, ScopedGdiObject> m_labelBrushes;  // one per colour a label stands on
};

// The form the data exchange runs in; null while this build has none.
CFormWnd* DataExchangeForm();
