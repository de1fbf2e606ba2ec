/*
 * Binds the program's outside calls to Win32 through a table of function pointers, which callers
 * reach through Current.
 */
#include "foundation/Seams.h"

#include <objbase.h>
#include <softpub.h>
#include <wintrust.h>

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
    // Only a digit from 0 to 6 counts, so "6" gives 6 (Sunday); other text gives 0 (Monday), as a
    // failed query does.
    return buf[0] >= L'0' && buf[0] <= L'6' ? buf[0] - L'0' : 0;
}

const Table kWin32 = {Win32MessageBox, Win32LocalTime, Win32NewGuid, Win32FirstDayOfWeek};
// A copy, so swapping an entry here leaves kWin32 intact to restore from.
Table g_current = kWin32;

}  // namespace

LONG Win32VerifyTrust(const wchar_t* path) {
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verify call keeps state that data refers to; this second call with the same structure
    // releases it. Its result is dropped, because the verdict is the first call's.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    (void)WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result;
}

Table& Current() { return g_current; }
const Table& Win32() { return kWin32; }

}  // namespace seams
