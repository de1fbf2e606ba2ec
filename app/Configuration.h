// The device's configuration file "PalvorCfg.txt" as the whole program sees
// it: opened once at start-up and read through three lookups, and the one way
// of reading a setting with the configuration value as its fallback.
#pragma once
#include "foundation/String.h"
#include "tables/DbfConfig.h"

extern CDbfConfig g_dbfConfig;

// Opens the configuration file trying, in this order: the command line
// (trimmed; empty fails), "PalvorCfg.txt" in the program's folder (modulePath
// is the program file's path), "\PalvorCfg.txt" at the top of the current
// drive. False when none opens (the caller tells the user).
[[nodiscard]] bool OpenConfiguration(const wchar_t* commandLine, const wchar_t* modulePath);
void CloseConfiguration();

// The lookups (see CDbfConfig): texts valid until the next lookup.
const wchar_t* GetConfigValue(int kind, const wchar_t* defaultText, int column);
const wchar_t* GetConfigValueByName(const char* name, const wchar_t* defaultText, int column);
int GetConfigInt(int kind, int defaultValue, int column);

// The setting of that name at the program's top settings path when it
// exists, else the configuration value (kind, column), else the default.
CString GetSettingOrConfig(const wchar_t* settingName, int kind, int column, const wchar_t* defaultText);

// The folder of the table files: the registry value "DataDir" under the
// exchange's key "data_xchg", else the configuration's DataDir.
CString GetDataFolder();

// The device's identifier: the exchange's registry value "DeviceID", else
// the configuration's DeviceID.
CString GetDeviceId();

// The configuration value of a form (its row named by the context name),
// column 1: how the program's list and detail forms close.
bool GetFormConfigValue(const char* formName, CString* value);
