#include "framework/Subclass.h"

#include <cwchar>

int SubclassControl(HWND control, WNDPROC procedure) {
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)) == procedure) return 0;
    if (GetWindowLongPtrW(control, GWLP_USERDATA) != 0) return 1;
    // The old procedure goes to the user data first: the new one may be called
    // as soon as it is in place.
    SetWindowLongPtrW(control, GWLP_USERDATA, GetWindowLongPtrW(control, GWLP_WNDPROC));
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    return 1;
}

LRESULT CallSubclassedProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_USERDATA));
    return old ? CallWindowProcW(old, control, message, wParam, lParam)
               : DefWindowProcW(control, message, wParam, lParam);
}

LRESULT CALLBACK DigitsOnlyEditProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam >= 32 && (wParam > 0xFFFF || !std::wcschr(L"0123456789+-.,", static_cast<wchar_t>(wParam))))
        return 0;
    return CallSubclassedProc(control, message, wParam, lParam);
}
