// CFormTimedMessage: a small modal message that closes itself after its time
// limit (none with 0 or less) or with OK or Back. The quick-entry checks warn
// with it while the representative keeps scanning.
#pragma once
#include <windows.h>

#include "foundation/String.h"
#include "framework/FormWnd.h"

class CFormTimedMessage : public CFormWnd {
public:
    static constexpr UINT_PTR kLimitTimer = 1;

    CFormTimedMessage(const wchar_t* text, int limitMs);

    void OnTimer(UINT_PTR id) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;

    // Runs it over the owner: 1 (OK or the time ran out) or 2 (Back).
    INT_PTR Run(CFormWnd* owner) { return DoModalForm(owner, nullptr); }

private:
    CString m_text;
    int m_limitMs;
};
