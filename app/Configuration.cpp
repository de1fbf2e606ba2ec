/*
 * Keeps one open configuration file in g_dbfConfig and answers lookups from it, so
 * OpenConfiguration has to succeed before they are of use. Some values have a source with
 * precedence: GetSettingOrConfig asks the settings first, the data folder and device identifier
 * ask the registry first, and each turns to the file only when nothing is found there.
 */
#include "app/Configuration.h"

#include "foundation/Context.h"
#include "database/RegKey.h"
#include "database/RegValue.h"
#include "database/SettingValue.h"

CDbfConfig g_dbfConfig;

namespace {

bool TryOpen(const wchar_t* path) { return SUCCEEDED(g_dbfConfig.Open(path, -1)); }

}  // namespace

// All tries open the same g_dbfConfig, and the first success ends the search. Null arguments count
// as empty texts.
bool OpenConfiguration(const wchar_t* commandLine, const wchar_t* modulePath) {
    CString given(commandLine ? commandLine : L"");
    given.TrimLeft();
    given.TrimRight();
    if (!given.IsEmpty() && TryOpen(given.Text())) return true;

    // Beside the program: the name written over the module path's last backslash.
    CString beside(modulePath ? modulePath : L"");
    // For "\Programs\App\app.exe" the last backslash is at 13, which leaves "\Programs\App" before
    // the file name is added. Without a backslash cut stays -1 and the whole path is dropped,
    // giving the same name as the last try below.
    int cut = -1;
    for (int i = 0; i < beside.Length(); ++i)
        if (beside[i] == L'\\') cut = i;
    beside.Truncate(cut < 0 ? 0 : cut);
    beside.AppendText(L"\\");
    beside.AppendText(CDbfConfig::kFileName);
    if (TryOpen(beside.Text())) return true;

    CString top(L"\\");
    top.AppendText(CDbfConfig::kFileName);
    return TryOpen(top.Text());
}

void CloseConfiguration() { g_dbfConfig.Close(); }

const wchar_t* GetConfigValue(int kind, const wchar_t* defaultText, int column) {
    return g_dbfConfig.GetValue(kind, defaultText, column);
}

const wchar_t* GetConfigValueByName(const char* name, const wchar_t* defaultText, int column) {
    return g_dbfConfig.GetValueByName(name, defaultText, column);
}

int GetConfigInt(int kind, int defaultValue, int column) { return g_dbfConfig.GetInt(kind, defaultValue, column); }

CString GetSettingOrConfig(const wchar_t* settingName, int kind, int column, const wchar_t* defaultText) {
    CSettingValue setting(L"", settingName);
    // Existence decides, not content: a setting that exists but is empty still wins over the
    // configuration.
    if (setting.Exists()) return setting.GetString();
    const wchar_t* value = GetConfigValue(kind, defaultText, column);
    // A null default can come back as null; the caller then gets an empty text.
    return CString(value ? value : L"");
}

namespace {

// A text value under the exchange's registry key "data_xchg"; false when it is not there.
bool ReadExchangeText(const wchar_t* name, CString& out) {
    CString path(kProgramRegistryKey);
    path.AppendText(L"\\data_xchg");
    CRegKey exchange(HKEY_CURRENT_USER, path.Text());
    if (!exchange.IsOpen()) return false;
    CRegValue value;
    exchange.GetValue(value, name);
    CString* text = value.GetString();
    // The caller's text stays untouched on failure, so the fallback starts from a clean state.
    if (!text || value.LastError() != ERROR_SUCCESS) return false;
    // Copied out because the registry value ends with this function.
    out = *text;
    return true;
}

CString ExchangeTextOrConfig(const wchar_t* name, int kind) {
    CString text;
    if (ReadExchangeText(name, text)) return text;
    const wchar_t* configured = GetConfigValue(kind, nullptr, 1);
    return CString(configured ? configured : L"");
}

}  // namespace

CString GetDataFolder() { return ExchangeTextOrConfig(L"DataDir", kConfigDataDir); }

CString GetDeviceId() { return ExchangeTextOrConfig(L"DeviceID", kConfigDeviceID); }

bool GetFormConfigValue(const char* formName, CString* value) {
    if (!formName || !value) return false;
    // The null default tells a missing row from an empty one: only the missing row gives false,
    // and it leaves *value alone.
    const wchar_t* text = GetConfigValueByName(formName, nullptr, 1);
    if (!text) return false;
    *value = text;
    return true;
}
