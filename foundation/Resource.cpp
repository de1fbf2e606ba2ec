/*
 * Finds, loads and locks a module's resource, publishing its pointer and size only after every
 * step has succeeded.
 */
#include "foundation/Resource.h"

DEFINE_CLASS_RECORD(CResource, CObject);

bool CResource::Load(HMODULE module, const wchar_t* name, const wchar_t* type) {
    // Cleared first, so that a failed reload does not leave the earlier resource's data behind.
    m_data = nullptr;
    m_loaded = nullptr;
    m_size = 0;
    m_module = module ? module : GetModuleHandleW(nullptr);
    m_info = FindResourceW(m_module, name, type);
    if (!m_info) return false;
    HGLOBAL loaded = LoadResource(m_module, m_info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
        m_info = nullptr;
        return false;
    }
    m_loaded = loaded;
    m_data = data;
    m_size = SizeofResource(m_module, m_info);
    return true;
}
