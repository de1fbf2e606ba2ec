// CRegKey: an open key under the registry, opened for full access and created
// when missing. It owns its handle and cannot be copied.
#pragma once
#include <windows.h>

#include "foundation/Context.h"  // kProgramRegistryKey
#include "foundation/Object.h"
#include "foundation/String.h"
#include "platform/ScopedWin.h"

class CRegValue;

class CRegKey : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // Not open; EnumSubKey can open a subkey into it.
    CRegKey() { StampClassRecord(); }
    // A non-empty subkey is opened or created (RegCreateKeyExW); an empty one
    // opens the parent itself again (RegOpenKeyExW), disposition 2.
    CRegKey(HKEY parent, const wchar_t* subkey);
    ~CRegKey() override;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    HKEY Handle() const { return m_handle.Get(); }
    bool IsOpen() const { return m_handle.IsValid(); }
    // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY as the create call reported.
    DWORD Disposition() const { return m_disposition; }
    // Result of the last registry call made for this key (ERROR_SUCCESS = 0).
    LONG LastError() const { return m_lastError; }
    const CString& Name() const { return m_name; }

    // Point value at the value name of this key (null or empty: the default value).
    void GetValue(CRegValue& value, const wchar_t* name) const;
    void GetValueA(CRegValue& value, const char* name) const;

    // Opens (or creates) the index-th subkey into other; false when there is
    // no such subkey or it cannot be opened.
    [[nodiscard]] bool EnumSubKey(DWORD index, CRegKey& other);
    // Deletes the subkey name; with withSubkeys its whole subtree first.
    [[nodiscard]] bool DeleteSubKey(const wchar_t* name, bool withSubkeys);

    void Close();

private:
    LONG Open(HKEY parent, const wchar_t* subkey);

    ScopedRegKey m_handle;
    DWORD m_disposition = 0;
    LONG m_lastError = ERROR_SUCCESS;
    CString m_name;
};
