/*
 * Answers kind tests by name, walking the class records from an object's own up to the root's null
 * base.
 */
#include "foundation/Object.h"

#include <cstring>

const CClassInfo CObject::s_classRecord = {nullptr, CClassInfo::kSignature, "CObject"};

bool CObject::IsKindOf(const char* className) const {
    if (!className) return false;
    for (const CClassInfo* rec = m_classRecord; rec; rec = rec->base) {
        if (rec->name && std::strcmp(rec->name, className) == 0) return true;
    }
    return false;
}
