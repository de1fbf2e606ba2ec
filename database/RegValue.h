// CRegValue: one named value of an open key, read as a number or a text.
// It does not own the key: the CRegKey must outlive it.
#pragma once
#include <windows.h>

#include "foundation/Object.h"
#include "foundation/String.h"

class CRegValue : public CObject {
    DECLARE_CLASS_RECORD()
public:
    CRegValue() { StampClassRecord(); }
    // A null name leaves the name empty: the key's default value.
    CRegValue(HKEY key, const wchar_t* name);
    ~CRegValue() override = default;

    void Reset(HKEY key, const wchar_t* name);

    // The REG_DWORD value; 0 when it cannot be read.
    DWORD GetDword();
    // out = the REG_DWORD value, or the default when it cannot be read.
    bool ReadDword(DWORD& out, DWORD defaultValue);
    // The REG_SZ value of at most 2048 characters as a temporary string; empty
    // when it cannot be read or is longer. Null only when out of memory.
    CString* GetString();

    HKEY Key() const { return m_key; }
    LONG LastError() const { return m_lastError; }
    const CString& Name() const { return m_name; }

private:
    HKEY m_key = nullptr;
    LONG m_lastError = ERROR_SUCCESS;
    CString m_name;
};
