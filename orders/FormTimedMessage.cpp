/*
 * Shows a text under the application's name and ends the dialog by whichever comes first, the
 * timer or a button, with the timer giving the same result as OK.
 */
#include "orders/FormTimedMessage.h"

#include "foundation/AppName.h"
#include "resources/OrderFormIds.h"

CFormTimedMessage::CFormTimedMessage(const wchar_t* text, int limitMs)
    : CFormWnd(IDD_TIMED_MESSAGE, 0, 0), m_text(text ? text : L""), m_limitMs(limitMs) {
    m_contextName = "form_timed_message";
}

INT_PTR CFormTimedMessage::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SetDlgItemTextW(m_hWnd, IDC_TIMED_TEXT, m_text.Text());
    SetDlgItemTextW(m_hWnd, IDC_TIMED_TITLE, GetApplicationName());
    if (m_limitMs > 0) SetTimer(m_hWnd, kLimitTimer, static_cast<UINT>(m_limitMs), nullptr);
    return result;
}

void CFormTimedMessage::OnTimer(UINT_PTR id) {
    if (id != kLimitTimer) {
        CFormWnd::OnTimer(id);
        return;
    }
    // A window timer repeats until killed, so it is stopped before the dialog ends.
    KillTimer(m_hWnd, kLimitTimer);
    EndDialog(m_hWnd, IDOK);
}

LRESULT CFormTimedMessage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Notification codes 0 and 1 cover button clicks, menu choices and accelerators; others go to
    // the base class.
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL)) {
        if (m_limitMs > 0) KillTimer(m_hWnd, kLimitTimer);
        EndDialog(m_hWnd, id);
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
