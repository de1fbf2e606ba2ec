/*
 * Serves form settings through one interface with two back ends: one works directly on the
 * registry under the current user, the other goes through CSettingValue and the settings
 * recordset. Callers ask FormSettings() for the back end in force, which is the registered pointer
 * or, when that is null, the static store. The registered pointer is not owned here, so a store
 * has to stay alive for as long as it is registered.
 */
#include "framework/FormSettings.h"

#include <cwchar>

#include "database/RecordsetMaster.h"
#include "database/RegKey.h"
#include "database/SettingValue.h"
#include "database/RegValue.h"
#include "platform/ScopedWin.h"

namespace {

CStoreFormSettings g_storeSettings;
IFormSettings* g_store = nullptr;

// A null or empty path gives the program key itself; a path such as Forms\X is joined to it with
// one backslash.
CString FullKey(const wchar_t* path) {
    CString key(kProgramRegistryKey);
    if (path && *path) {
        key.AppendChar(L'\\');
        key.AppendText(path);
    }
    return key;
}

// Opens an existing key for reading only: a missing form leaves no trace.
bool OpenForRead(const wchar_t* path, ScopedRegKey& key) {
    CString full = FullKey(path);
    return RegOpenKeyExW(HKEY_CURRENT_USER, full.Text(), 0, KEY_QUERY_VALUE, key.Receive()) == ERROR_SUCCESS;
}

}  // namespace

bool CRegistryFormSettings::ReadText(const wchar_t* path, const wchar_t* key, CString& out) {
    ScopedRegKey handle;
    if (!OpenForRead(path, handle)) return false;
    DWORD type = 0;
    // With no data buffer the query fetches just the type, and a missing value ends the read
    // before out is touched.
    if (RegQueryValueExW(handle.Get(), key, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return false;
    if (type == REG_DWORD) {
        CRegValue value(handle.Get(), key);
        wchar_t digits[16];
        // The largest DWORD, 4294967295, takes 10 digits and a terminator, so 16 characters
        // suffice.
        swprintf(digits, 16, L"%lu", static_cast<unsigned long>(value.GetDword()));
        out = digits;
        return true;
    }
    CRegValue value(handle.Get(), key);
    CString* text = value.GetString();
    if (!text) return false;
    out = *text;
    return true;
}

bool CRegistryFormSettings::WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) {
    CString full = FullKey(path);
    CRegKey regKey(HKEY_CURRENT_USER, full.Text());
    if (!regKey.IsOpen()) return false;
    // REG_SZ data is counted in bytes with its terminator: "12" gives (2 + 1) * 2 = 6. The value
    // must not be null, because wcslen reads it.
    const DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
    return RegSetValueExW(regKey.Handle(), key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes) ==
           ERROR_SUCCESS;
}

bool CRegistryFormSettings::ReadInt(const wchar_t* path, const wchar_t* key, int& out) {
    ScopedRegKey handle;
    if (!OpenForRead(path, handle)) return false;
    DWORD type = 0;
    if (RegQueryValueExW(handle.Get(), key, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) return false;
    CRegValue value(handle.Get(), key);
    if (type == REG_DWORD) {
        out = static_cast<int>(value.GetDword());
        return true;
    }
    CString* text = value.GetString();
    if (!text) return false;
    // Parsing stops at the first character that is no digit: "12px" gives 12, and text without a
    // leading number gives 0 and still counts as read.
    out = static_cast<int>(wcstol(text->Text(), nullptr, 10));
    return true;
}

bool CStoreFormSettings::ReadText(const wchar_t* path, const wchar_t* key, CString& out) {
    CSettingValue setting(path, key);
    if (!setting.Exists()) return false;
    out = setting.GetString();
    return true;
}

bool CStoreFormSettings::WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) {
    return CSettingValue(path, key).SetString(value);
}

bool CStoreFormSettings::ReadInt(const wchar_t* path, const wchar_t* key, int& out) {
    CSettingValue setting(path, key);
    if (!setting.Exists()) return false;
    out = setting.GetInt();
    return true;
}

bool CStoreFormSettings::Delete(const wchar_t* path, const wchar_t* key) {
    CSettingValue setting(path, key, false);
    if (!setting.SeekRow(true)) return false;
    CRecordsetMaster& rows = SettingsRecordset();
    if (!rows.Delete()) return false;
    return SUCCEEDED(rows.SaveTable());
}

bool CRegistryFormSettings::Delete(const wchar_t* path, const wchar_t* key) {
    CString full = FullKey(path);
    ScopedRegKey handle;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, full.Text(), 0, KEY_SET_VALUE, handle.Receive()) != ERROR_SUCCESS) return false;
    return RegDeleteValueW(handle.Get(), key) == ERROR_SUCCESS;
}

IFormSettings& FormSettings() { return g_store ? *g_store : g_storeSettings; }

void SetFormSettings(IFormSettings* store) { g_store = store; }
