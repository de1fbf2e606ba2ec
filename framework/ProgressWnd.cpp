/*
 * Shows how far a long operation has come in a modeless dialog that the operation drives itself.
 * Open stores the caller's cancel flag and creates or reuses the window, the setters update it and
 * repaint at once, and Close destroys it. Position and range are kept even without a window, while
 * texts set then are lost.
 */
#include "framework/ProgressWnd.h"

#include <commctrl.h>

#include "foundation/String.h"
#include "framework/FormWnd.h"

DEFINE_CLASS_RECORD(CProgressWnd, CDialog);

CProgressWnd::CProgressWnd(int templateId) : CDialog(templateId) { StampClassRecord(); }

CProgressWnd::~CProgressWnd() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

void CProgressWnd::Repaint() {
    if (!m_hWnd) return;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    // Paints right away, since the running operation may not get back to its message loop for a
    // while.
    UpdateWindow(m_hWnd);
}

void CProgressWnd::SetPos(int position) {
    const int span = m_maximum - m_minimum;
    if (position < 0) {
        // With a range of 0 to 100, a step from 99 would reach 100 and so returns to 0. An empty
        // range leaves the position alone.
        if (span > 0) m_position = m_position + 1 >= span ? 0 : m_position + 1;
    } else {
        m_position = position;
    }
    if (span > 0 && m_hWnd) {
        // Position 50 in 0 to 200 gives 25. The product is made in 64 bits, since a position in
        // the tens of millions times 100 would overflow an int.
        const int percent = static_cast<int>(static_cast<long long>(m_position - m_minimum) * 100 / span);
        SendDlgItemMessageW(m_hWnd, kIdBar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    }
    Repaint();
}

void CProgressWnd::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    if (m_hWnd) SendDlgItemMessageW(m_hWnd, kIdBar, PBM_SETRANGE32, 0, 100);
    Repaint();
}

void CProgressWnd::SetText(const wchar_t* text) {
    if (m_hWnd) SetDlgItemTextW(m_hWnd, kIdText, text ? text : L"");
    Repaint();
}

void CProgressWnd::SetCaption(const wchar_t* text) {
    if (m_hWnd) SetWindowTextW(m_hWnd, text ? text : L"");
    Repaint();
}

int CProgressWnd::Open(CFormWnd* owner, int* cancel) {
    // Stored before the window is created, because OnInitDialog decides by it whether the Cancel
    // button shows.
    m_cancel = cancel;
    // Opened again while shown: the one window serves, never a second one
    // left behind without an owner to close it.
    if (m_hWnd && IsWindow(m_hWnd)) {
        if (HWND button = GetDlgItem(m_hWnd, kIdCancel)) ShowWindow(button, m_cancel ? SW_SHOW : SW_HIDE);
        return 1;
    }
    return CreateModeless(owner) ? 1 : 0;
}

void CProgressWnd::Close() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

LRESULT CProgressWnd::OnCommand(WPARAM wParam, LPARAM) {
    // Only raises the flag; the window stays until the operation sees it and calls Close.
    if (LOWORD(wParam) == kIdCancel && m_cancel) *m_cancel = 1;
    return 0;
}

INT_PTR CProgressWnd::OnInitDialog(WPARAM, DialogCreation*) {
    SendDlgItemMessageW(m_hWnd, kIdBar, PBM_SETRANGE32, 0, 100);
    if (HWND version = GetDlgItem(m_hWnd, kIdVersion)) {
        // The line's own text is the format: "%s" for the version, then the build date.
        wchar_t format[65] = {};
        GetWindowTextW(version, format, 65);
        CString line;
        line.Format(format, kVersionText, kBuildDate);
        SetWindowTextW(version, line.Text());
    }
    if (HWND cancel = GetDlgItem(m_hWnd, kIdCancel)) ShowWindow(cancel, m_cancel ? SW_SHOW : SW_HIDE);
    return 0;
}
