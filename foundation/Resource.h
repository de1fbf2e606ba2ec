// CResource: a loaded Win32 resource (the SETTINGS resource above all).
// Resources live as long as their module, so nothing is freed; the holder
// only forgets its pointer.
#pragma once
#include <windows.h>

#include "foundation/Object.h"

class CResource : public CObject {
    DECLARE_CLASS_RECORD()
public:
    CResource() { StampClassRecord(); }
    ~CResource() override { m_data = nullptr; }
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;

    // Finds, loads and locks resource name of type in module (null: the program).
    // False, with the holder empty, when any step fails.
    [[nodiscard]] bool Load(HMODULE module, const wchar_t* name, const wchar_t* type);

    const void* Data() const { return m_data; }
    DWORD Size() const { return m_size; }
    HGLOBAL Handle() const { return m_loaded; }
    HRSRC Info() const { return m_info; }
    HMODULE Module() const { return m_module; }

private:
    const void* m_data = nullptr;
    HGLOBAL m_loaded = nullptr;
    HRSRC m_info = nullptr;
    HMODULE m_module = nullptr;
    DWORD m_size = 0;
};
