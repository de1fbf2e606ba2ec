// Where forms keep their settings ("Options", grid layouts, "ClrProposal").
// Paths are relative to the program key: "Forms\<context name>". By default
// the settings store serves them (settings.dbf, with the registry under the
// program key as read-only fallback); a test or a tool may register another.
#pragma once
#include <windows.h>

#include "foundation/String.h"

class IFormSettings {
public:
    // out := the text of the value; false (out untouched) when it does not exist.
    virtual bool ReadText(const wchar_t* path, const wchar_t* key, CString& out) = 0;
    // Stores the text; false when it could not be stored.
    virtual bool WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) = 0;
    // out := the number; false when the value does not exist.
    virtual bool ReadInt(const wchar_t* path, const wchar_t* key, int& out) = 0;
    // Removes the user's own value; false when nothing was removed.
    virtual bool Delete(const wchar_t* path, const wchar_t* key) {
        (void)path;
        (void)key;
        return false;
    }

protected:
    ~IFormSettings() = default;
};

// The registry fallback: values under HKEY_CURRENT_USER\<program key>\<path>.
// Reading never creates a key; a number may be stored as REG_DWORD or as text.
class CRegistryFormSettings : public IFormSettings {
public:
    bool ReadText(const wchar_t* path, const wchar_t* key, CString& out) override;
    bool WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) override;
    bool ReadInt(const wchar_t* path, const wchar_t* key, int& out) override;
    bool Delete(const wchar_t* path, const wchar_t* key) override;
};

// The settings store: the key's row in settings.dbf (the user's own changes go to his row, keys the
// server fixed refuse writes), else the registry value below the program key.
class CStoreFormSettings : public IFormSettings {
public:
    bool ReadText(const wchar_t* path, const wchar_t* key, CString& out) override;
    bool WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) override;
    bool ReadInt(const wchar_t* path, const wchar_t* key, int& out) override;
    // Removes the user's own row of the key and saves the table; rows the
    // server fixed stay, and so does a registry value.
    bool Delete(const wchar_t* path, const wchar_t* key) override;
};

// The settings in force: the registered store, else the settings store.
IFormSettings& FormSettings();
// Registers another store; null goes back to the settings store.
void SetFormSettings(IFormSettings* store);
