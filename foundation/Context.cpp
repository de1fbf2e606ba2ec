/*
 * Builds a settings path from the program key, a kind unless empty, and the context name.
 */
#include "foundation/Context.h"

#include "foundation/GarbageCollector.h"

CString* IContext::BuildRegistryPath(const char* kind) const {
    CString* path = g_garbageCollector.New<CString>(kProgramRegistryKey);
    if (!path) return nullptr;
    if (kind && *kind) path->AppendPathAscii(kind);
    path->AppendPathAscii(m_contextName.c_str());
    return path;
}
