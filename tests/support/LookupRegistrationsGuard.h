// A scoped guard for the registrations of the list lookups: what was
// registered when the guard began comes back when it ends, also when an
// assertion leaves a test early, so no test sees another's recordsets.
#pragma once
#include <array>
#include <cstddef>

#include "database/LookupTable.h"

// Every lookup entry's registration as it was when the guard began comes back when it ends.
class LookupRegistrationsGuard {
public:
    LookupRegistrationsGuard() {
        for (int s = kLookupFirstSelector; s <= kLookupLastSelector; ++s)
            if (const LookupEntry* e = GetLookupEntry(s)) m_saved[Index(s)] = {e->recordset, e->keyField};
    }
    ~LookupRegistrationsGuard() {
        for (int s = kLookupFirstSelector; s <= kLookupLastSelector; ++s)
            if (LookupEntry* e = GetLookupEntry(s)) {
                e->recordset = m_saved[Index(s)].recordset;
                e->keyField = m_saved[Index(s)].keyField;
            }
    }
    LookupRegistrationsGuard(const LookupRegistrationsGuard&) = delete;
    LookupRegistrationsGuard& operator=(const LookupRegistrationsGuard&) = delete;

private:
    struct Saved {
        CRecordsetMaster* recordset = nullptr;
        int keyField = -1;
    };
    static size_t Index(int selector) { return static_cast<size_t>(selector - kLookupFirstSelector); }
    std::array<Saved, kLookupLastSelector - kLookupFirstSelector + 1> m_saved;
};
