// A private copy of a table definition that several tables share, carrying
// one table's own code. Tables over a shared definition inherit it before
// their table base, so the copy is built before the base binds it and freed
// only after the base is gone.
#pragma once
#include "database/TableDefinition.h"

class TableDefinitionCopy {
protected:
    TableDefinitionCopy(const TABLE_DEFINITION& shared, const wchar_t* code) : m_ownDefinition(shared) {
        m_ownDefinition.code = code;
    }

    TABLE_DEFINITION m_ownDefinition;
};
