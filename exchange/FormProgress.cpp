/*
 * Keeps a position in the caller's own units and shows it as a percentage on a form's bar,
 * repainting at once so that progress is visible while the thread is busy.
 */
#include "exchange/FormProgress.h"

#include <commctrl.h>

namespace {

void Touch(HWND control) {
    if (!control) return;
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    ShowWindow(control, SW_SHOWNA);
}

}  // namespace

void CFormProgress::SetRange(int, int maximumValue) {
    maximum = maximumValue;
    minimum = 0;
    HWND bar = GetDlgItem(form, barId);
    if (bar) SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    if (form) {
        InvalidateRect(form, nullptr, FALSE);
        UpdateWindow(form);
        ShowWindow(form, SW_SHOWNA);
    }
    Touch(bar);
}

void CFormProgress::SetPos(int newPosition) {
    if (newPosition < 0) {
        // With a maximum of 4, a step from position 3 gives (3 + 1) % 4 = 0; without a range the
        // count just grows.
        int span = maximum - minimum;
        position = span > 0 ? (position + 1) % span : position + 1;
    } else {
        position = newPosition;
    }
    HWND bar = GetDlgItem(form, barId);
    if (maximum > minimum && bar) {
        // Position 3 of 12 is sent as 25. The long long factor keeps large positions from
        // overflowing when multiplied by 100.
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>((position - minimum) * 100LL / (maximum - minimum)), 0);
    }
    Touch(bar);
}

void CFormProgress::SetText(const wchar_t* text) {
    HWND control = GetDlgItem(form, textId);
    if (control) SetWindowTextW(control, text ? text : L"");
    Touch(control);
}
