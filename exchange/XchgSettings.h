// The exchange settings: where each lives (registry, settings store, the
// configuration file as fallback), how they are checked, and the exchange
// password kept protected for the current user.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "foundation/String.h"

class CDbfConfig;

// The configuration file the exchange falls back on; the application sets it
// at start-up (tests set their own). Null: no fallback, defaults apply.
void SetExchangeConfiguration(CDbfConfig* config);
CDbfConfig* ExchangeConfiguration();

// The settings path of both exchange forms below the program key, and their registry key.
inline constexpr const wchar_t kXchgSettingsPath[] = L"data_xchg";
inline constexpr const wchar_t kXchgRegistryKey[] = L"Software\\Dravenkol\\Halverdine\\data_xchg";

// The configuration value of a kind in a column, or the default (also without a configuration file).
std::wstring ConfigValue(int kind, const wchar_t* defaultText, int column);

// The REG_SZ text of a value of an open key, else the configuration value of
// the kind in column 1 (empty when there is none).
CString RegQueryStringOrConfig(HKEY key, const wchar_t* valueName, int configKind);
// The settings-store text of path\key when it exists, else (unless the kind is
// -3) the configuration value of the kind in the column with the default, else the default.
void GetSettingOrConfig(CString& out, const wchar_t* settingsPath, const wchar_t* key, int configKind,
                        const wchar_t* defaultText, int column);
// The settings-store integer of path\key cut to 16 bits when it exists, else the default.
int GetSettingWord(const wchar_t* settingsPath, const wchar_t* key, int defaultValue);

// The DWORD "Host Port" of a key, else ConfiguredHostPort().
uint16_t ReadHostPort(HKEY key);
// The configuration's Host row, column 2, as a number; 1000 without one.
uint16_t ConfiguredHostPort();
// A port typed by the user: a number of 0 to 65535, else ConfiguredHostPort().
uint16_t PortFromText(const wchar_t* text);
// A server address is valid unless it is empty or, made only of digits and
// points, is not four decimal parts of 0 to 255. A name is taken unresolved.
bool IsValidHostAddress(const wchar_t* host);

// The exchange password of a key: stored protected for the current user
// (REG_BINARY); an older plain REG_SZ is read as it stands. False when there is
// none or it cannot be unprotected (a registry restored on another machine).
bool ReadProtectedPassword(HKEY key, std::wstring& out);
[[nodiscard]] bool WriteProtectedPassword(HKEY key, const std::wstring& password);

// The connection settings of the exchange as the registry keeps them.
struct XchgSettings {
    std::wstring deviceId;
    std::wstring password;
    std::wstring dataOption;
    std::wstring rasName;  // "<default>" or empty: none
    std::wstring host;
    uint16_t port = 1000;
    wchar_t useRas = 0;     // the character '0', '1' or '2'; 0 when missing

    static constexpr const wchar_t* kNoRasName = L"<default>";

    // Reads every value; device ID, password and data option missing from the
    // registry come from the configuration file and are written back.
    void Load();
    // Reads host, port and Use RAS only (from the RAS name's subkey when it names one).
    void LoadHost();
    // Writes every value (host, port and Use RAS below the RAS name's subkey when it names one).
    [[nodiscard]] bool Save() const;
    // Whether the RAS name puts the host values into a subkey of its own.
    bool UsesRasSubkey() const { return !rasName.empty() && rasName != kNoRasName; }
};
