// The user detail form and its change-password dialog. Only an administrator
// edits a user's code, name, note and administrator letter; anybody may
// change the password of the row he sees (his own, unless he is one).
#pragma once
#include <windows.h>

#include "framework/FormWnd.h"

class CFormUserDetail : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr unsigned kDetailStyle = 0x800A001;
    static constexpr int kCmdChangePassword = 75;

    // Asks for the new password twice (and the current one, of a user who is
    // not an administrator); the stored hash goes in and comes out.
    class CFrmChangePassword : public CFormWnd {
    public:
        static constexpr unsigned kDialogStyle = 0xC00A001;
        // What each edit holds until it is entered: a password the user did not type.
        static constexpr const wchar_t* kPlaceholder = L"    ";

        CFrmChangePassword();
        INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
        LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
        int ExchangeData(int direction) override;

        CString m_current;
        CString m_new;
        CString m_confirm;
        bool m_administrator = false;
        CString m_hash;  // the stored hash: in before the dialog runs, out after OK
    };

    CFormUserDetail();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void* const* GetDependentTable(int kind) override;

private:
    void ChangePassword();
};

extern CFormUserDetail g_formUserDetail;
