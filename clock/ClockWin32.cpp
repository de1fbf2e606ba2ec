// The clock's three operations on the desktop, where the tests run it.
#include <windows.h>

#include <cstddef>

#include "clock/Clock.h"

// The device fills the record through the same layout.
static_assert(sizeof(ClockTime) == sizeof(SYSTEMTIME));
static_assert(offsetof(ClockTime, day) == offsetof(SYSTEMTIME, wDay));
static_assert(offsetof(ClockTime, second) == offsetof(SYSTEMTIME, wSecond));

namespace {

void Win32LocalTime(ClockTime* out) { ::GetLocalTime(reinterpret_cast<SYSTEMTIME*>(out)); }

int Win32MessageBox(void* owner, const wchar_t* text, const wchar_t* title, unsigned style) {
    return ::MessageBoxW(static_cast<HWND>(owner), text, title, style);
}

}  // namespace

const ClockOps& Win32ClockOps() {
    static const ClockOps ops = {Win32LocalTime, ::wsprintfW, Win32MessageBox};
    return ops;
}
