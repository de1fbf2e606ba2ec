#include "foundation/Seams.h"

#include <objbase.h>

namespace seams {
namespace {

int Win32MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    return MessageBoxW(owner, text, caption, type);
}

void Win32LocalTime(SYSTEMTIME* out) { GetLocalTime(out); }

HRESULT Win32NewGuid(GUID* out) { return CoCreateGuid(out); }

int Win32FirstDayOfWeek() {
    wchar_t buf[4] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, buf, 4) <= 0) return 0;
    return buf[0] >= L'0' && buf[0] <= L'6' ? buf[0] - L'0' : 0;
}

const Table kWin32 = {Win32MessageBox, Win32LocalTime, Win32NewGuid, Win32FirstDayOfWeek};
Table g_current = kWin32;

}  // namespace

Table& Current() { return g_current; }
const Table& Win32() { return kWin32; }

}  // namespace seams
