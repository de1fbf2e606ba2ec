/*
 * Turns product and client keys into positions of the shared cursors, screening out missing keys
 * first.
 */
#include "tables/SharedLookups.h"

#include "tables/ClientTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

namespace {

constexpr uint32_t kKeySlot = 0;

bool FindByKey(CRecordsetMaster& cursor, const wchar_t* key, int column) {
    if (!key || !*key) {
        // A null or empty key still moves the cursor, so no earlier row stays current.
        cursor.SetAfterLast();
        return false;
    }
    // The high 16 bits of the flags carry the slot number.
    return cursor.Find(key, column, CRecordset::kFindInSlot | (kKeySlot << 16));
}

}  // namespace

bool FindSharedProduct(const wchar_t* idProduct) {
    return FindByKey(SharedProductCursor, idProduct, CDbfProduct::kIdProduct);
}

bool FindSharedClient(const wchar_t* idClient) { return FindByKey(SharedClientCursor, idClient, CDbfClient::kIdClient); }
