/*
 * Reads and writes the connection settings, trying the registry or the settings store first and
 * then the configuration behind g_config, which has to be set before a lookup can fall back on it.
 * The registry readers check a value's type as well as its presence, so a value of the wrong type
 * counts as missing. Load takes the RAS name before it calls LoadHost, because HostKeyPath derives
 * the host key from that name, and Save writes along the same path.
 */
#include "exchange/XchgSettings.h"

#include <wincrypt.h>

#include <vector>

#include "database/RegKey.h"
#include "database/SettingValue.h"
#include "foundation/Seams.h"
#include "platform/ScopedWin.h"
#include "tables/DbfConfig.h"

namespace {

CDbfConfig* g_config = nullptr;

// Asks for the size first, then reads into a zeroed buffer one character longer, since registry
// text may be stored without its terminator: "abc" in 6 bytes gets 4 elements and the last stays
// zero. On failure out keeps its old text, which LoadHost relies on.
bool QueryText(HKEY key, const wchar_t* name, std::wstring& out) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, 0);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return false;
    out.assign(buffer.data());
    return true;
}

// A short value of another type can overwrite out before the type check fails, so callers use out
// only after true.
bool QueryDword(HKEY key, const wchar_t* name, DWORD& out) {
    DWORD type = 0, size = sizeof out;
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&out), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof out;
}

// The byte count includes the terminator, as REG_SZ requires: "ab" is written as 6 bytes.
bool SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    return seams::SetRegistryValue(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool SetDword(HKEY key, const wchar_t* name, DWORD value) {
    return seams::SetRegistryValue(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

// The key of the host values: the exchange key, or its subkey of the RAS name.
std::wstring HostKeyPath(const XchgSettings& s) {
    std::wstring path = kXchgRegistryKey;
    if (s.UsesRasSubkey()) path += L"\\" + s.rasName;
    return path;
}

}  // namespace

void SetExchangeConfiguration(CDbfConfig* config) { g_config = config; }
CDbfConfig* ExchangeConfiguration() { return g_config; }

std::wstring ConfigValue(int kind, const wchar_t* defaultText, int column) {
    if (!g_config) return defaultText ? defaultText : L"";
    const wchar_t* value = g_config->GetValue(kind, defaultText, column);
    return value ? value : L"";
}

CString RegQueryStringOrConfig(HKEY key, const wchar_t* valueName, int configKind) {
    std::wstring text;
    if (key && QueryText(key, valueName, text)) return CString(text.c_str());
    return CString(ConfigValue(configKind, L"", 1).c_str());
}

void GetSettingOrConfig(CString& out, const wchar_t* settingsPath, const wchar_t* key, int configKind,
                        const wchar_t* defaultText, int column) {
    CSettingValue setting(settingsPath, key);
    if (setting.Exists()) {
        out = setting.GetString();
        return;
    }
    if (configKind != -3) {
        out = ConfigValue(configKind, defaultText, column).c_str();
        return;
    }
    out = defaultText ? defaultText : L"";
}

int GetSettingWord(const wchar_t* settingsPath, const wchar_t* key, int defaultValue) {
    CSettingValue setting(settingsPath, key);
    if (!setting.Exists()) return defaultValue;
    // The mask makes a stored -1 come back as 65535; the default above is returned uncut.
    return setting.GetInt() & 0xFFFF;
}

uint16_t ReadHostPort(HKEY key) {
    DWORD port = 0;
    if (key && QueryDword(key, L"Host Port", port)) return static_cast<uint16_t>(port);
    return ConfiguredHostPort();
}

uint16_t ConfiguredHostPort() {
    return static_cast<uint16_t>(g_config ? g_config->GetInt(kConfigHost, 1000, 2) : 1000);
}

uint16_t PortFromText(const wchar_t* text) {
    // At most five characters, all digits, reach wcstoul, so the conversion cannot overflow.
    // "65535" is taken, while "65536" passes the digit test but fails the range test; " 80" and
    // "000080" fall back on the configured port.
    size_t n = text ? wcslen(text) : 0;
    bool digits = n > 0 && n <= 5;
    for (size_t i = 0; digits && i < n; ++i) digits = text[i] >= L'0' && text[i] <= L'9';
    if (digits) {
        unsigned long value = wcstoul(text, nullptr, 10);
        if (value <= 0xFFFF) return static_cast<uint16_t>(value);
    }
    return ConfiguredHostPort();
}

bool IsValidHostAddress(const wchar_t* host) {
    if (!host || !*host) return false;
    for (const wchar_t* p = host; *p; ++p) {
        if (!(*p == L'.' || (*p >= L'0' && *p <= L'9'))) return true;  // a name: resolved when used
    }
    // Digits and points: exactly four decimal parts of 0 to 255.
    int parts = 0;
    const wchar_t* p = host;
    for (;;) {
        int digits = 0, value = 0;
        while (*p >= L'0' && *p <= L'9') {
            value = value * 10 + (*p - L'0');
            if (++digits > 3) return false;
            ++p;
        }
        if (digits == 0 || value > 255) return false;
        ++parts;
        if (*p == 0) break;
        ++p;  // a point
        if (parts == 4) return false;
    }
    return parts == 4;
}

bool ReadProtectedPassword(HKEY key, std::wstring& out) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, L"Passwd", nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type == REG_SZ) return QueryText(key, L"Passwd", out);  // the old plain form
    if (type != REG_BINARY || size == 0) return false;
    std::vector<BYTE> blob(size);
    if (RegQueryValueExW(key, L"Passwd", nullptr, &type, blob.data(), &size) != ERROR_SUCCESS) return false;
    // Here size is the count that the second query returned. With UI forbidden, the call fails
    // instead of showing a prompt.
    DATA_BLOB in = {size, blob.data()};
    DATA_BLOB plain = {};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain)) return false;
    const ScopedLocalMemory owned(plain.pbData);
    // The length comes from cbData because WriteProtectedPassword seals the text without a
    // terminator; 8 bytes give 4 characters. The plain bytes are wiped while owned still holds the
    // buffer, and the caller's out keeps a copy.
    out.assign(reinterpret_cast<const wchar_t*>(plain.pbData), plain.cbData / sizeof(wchar_t));
    SecureZeroMemory(plain.pbData, plain.cbData);
    return true;
}

// Seals only the characters, without a terminator, so ReadProtectedPassword has to take the length
// from the blob. The const_cast is there because DATA_BLOB has a non-const pointer; the input is
// only read.
bool WriteProtectedPassword(HKEY key, const std::wstring& password) {
    DATA_BLOB in = {static_cast<DWORD>(password.size() * sizeof(wchar_t)),
                    reinterpret_cast<BYTE*>(const_cast<wchar_t*>(password.data()))};
    DATA_BLOB sealed = {};
    if (!CryptProtectData(&in, L"Palvor", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed)) return false;
    const ScopedLocalMemory owned(sealed.pbData);
    return seams::SetRegistryValue(key, L"Passwd", REG_BINARY, sealed.pbData, sealed.cbData) == ERROR_SUCCESS;
}

void XchgSettings::LoadHost() {
    CRegKey key(HKEY_CURRENT_USER, HostKeyPath(*this).c_str());
    // The configured host goes in first, and QueryText replaces it only when the key holds a text.
    host = ConfigValue(kConfigHost, L"", 1);
    QueryText(key.Handle(), L"Host Address", host);
    port = ReadHostPort(key.Handle());
    DWORD mode = 0;
    // The DWORD holds a character code, not a number: 49 means '1'.
    useRas = QueryDword(key.Handle(), L"Use RAS", mode) ? static_cast<wchar_t>(mode) : 0;
}

void XchgSettings::Load() {
    CRegKey key(HKEY_CURRENT_USER, kXchgRegistryKey);
    HKEY k = key.Handle();
    if (!QueryText(k, L"DeviceID", deviceId)) {
        deviceId = ConfigValue(kConfigDeviceID, L"", 1);
        (void)SetText(k, L"DeviceID", deviceId);
    }
    // A stored password that cannot be unprotected takes this branch too, and is replaced by the
    // configured one, sealed for the current user. As with the other write-backs, a failed write
    // is ignored and the loaded value is still used.
    if (!ReadProtectedPassword(k, password)) {
        password = ConfigValue(kConfigDataOption, L"", 2);
        (void)WriteProtectedPassword(k, password);
    }
    if (!QueryText(k, L"DataOption", dataOption)) {
        dataOption = ConfigValue(kConfigDataOption, L"", 1);
        (void)SetText(k, L"DataOption", dataOption);
    }
    // The RAS name has no configuration fallback, and QueryText leaves its target alone on
    // failure, so without the clear a second Load could keep an old name and read the wrong host
    // key.
    rasName.clear();
    QueryText(k, L"RAS Name", rasName);
    LoadHost();
}

bool XchgSettings::Save() const {
    CRegKey key(HKEY_CURRENT_USER, kXchgRegistryKey);
    HKEY k = key.Handle();
    bool ok = SetText(k, L"RAS Name", rasName) && WriteProtectedPassword(k, password) && SetText(k, L"DeviceID", deviceId);
    CRegKey hostKey(HKEY_CURRENT_USER, HostKeyPath(*this).c_str());
    HKEY h = hostKey.Handle();
    // ok stands last so that the host values are still written after a failure above, while the
    // result stays false.
    ok = SetText(h, L"Host Address", host) && SetDword(h, L"Host Port", port) && ok;
    if (useRas) ok = SetDword(h, L"Use RAS", useRas) && ok;
    return ok;
}
