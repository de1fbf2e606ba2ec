// Every lookup selector of the lists is served by a shared recordset over the
// table the selector names, with its key field found by name.
#include <gtest/gtest.h>

#include <string>

#include "tables/ListLookups.h"
#include "tables/TableCatalogue.h"
#include "database/RecordsetMaster.h"
#include "database/LookupTable.h"
#include "tests/support/LookupRegistrationsGuard.h"

TEST(ListLookupsTest, EverySelectorHasTheRecordsetOfItsTable) {
    const LookupRegistrationsGuard lookups;
    RegisterListLookups();
    for (int selector = kLookupFirstSelector; selector <= kLookupLastSelector; ++selector) {
        const LookupEntry* entry = GetLookupEntry(selector);
        ASSERT_NE(nullptr, entry);
        SCOPED_TRACE(std::wstring(entry->tableFile));
        ASSERT_NE(nullptr, entry->recordset);
        const CatalogueEntry* found = nullptr;
        for (const CatalogueEntry& c : g_tableCatalogue) {
            const std::wstring name(c.fileName, c.fileName + strlen(c.fileName));
            if (lstrcmpiW(name.c_str(), entry->tableFile) == 0) found = &c;
        }
        ASSERT_NE(nullptr, found) << "in the catalogue";
        EXPECT_EQ(found->table, entry->recordset->Table());
        EXPECT_GE(entry->keyField, 0) << "key field by name";
    }
}
