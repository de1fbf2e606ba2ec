// IContext: the part of forms, modules and print contexts that names their
// settings. Every kind derives its registry path by the one rule of
// BuildRegistryPath, so settings written by one version are found by the next.
#pragma once
#include <string>

#include "foundation/String.h"

// The program's own key under HKEY_CURRENT_USER.
inline constexpr const wchar_t kProgramRegistryKey[] = L"Software\\Dravenkol\\Halverdine";

class IContext {
public:
    // contextName: 8-bit ASCII such as "form_order_detail".
    explicit IContext(const char* contextName) : m_contextName(contextName ? contextName : "") {}
    virtual ~IContext() = default;

    // The settings path of the object: BuildRegistryPath with its kind.
    virtual CString* GetSettingsPath() = 0;

    // Program key, kind ("Forms", "modules", "Printing", "TableEditor" or
    // empty) and context name joined by "\" as a temporary string; null when
    // the pool is out of memory.
    CString* BuildRegistryPath(const char* kind) const;

    const char* ContextName() const { return m_contextName.c_str(); }

protected:
    std::string m_contextName;
};

// The settings context of a module ("mod_order", "mod_id_generator"): kind "modules".
class IContextModule : public IContext {
public:
    using IContext::IContext;
    CString* GetSettingsPath() override { return BuildRegistryPath("modules"); }
};
