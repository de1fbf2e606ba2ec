/*
 * Keeps one process-wide name; a pointer from GetApplicationName holds only until the next
 * SetApplicationName.
 */
#include "foundation/AppName.h"

#include <string>

namespace {
std::wstring& Name() {
    static std::wstring name;
    return name;
}
}  // namespace

const wchar_t* GetApplicationName() { return Name().c_str(); }

void SetApplicationName(const wchar_t* name) { Name() = name ? name : L""; }
