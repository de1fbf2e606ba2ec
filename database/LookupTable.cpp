/*
 * Maps one-byte selectors to lookup tables, so that a field word can name a column of a related
 * row instead of the current one. Recordsets are registered under their selector first; resolving
 * then reads the key from the current row and finds the matching row in the registered recordset.
 * The entries form one global table of plain pointers that does not own the recordsets, so an
 * entry must be cleared before its recordset is destroyed.
 */
#include "database/LookupTable.h"

#include <cstring>
#include <string>

#include "database/DatabaseFileDBF.h"
#include "database/RecordsetMaster.h"
#include "foundation/Cp1250.h"

namespace {

// The position of an entry is its selector, counted down from 0xFF. Inserting, removing or
// reordering a line changes what every later selector means.
LookupEntry g_entries[kLookupEntryCount] = {
    {L"product.dbf", L"IDProduct"},                  // 0xFF
    {L"client.dbf", L"IDClient"},                    // 0xFE
    {L"visit_plan.dbf", L"ROWID"},                   // 0xFD
    {L"order_detail.dbf", L"IDProduct"},             // 0xFC
    {L"vat.dbf", L"IDVAT"},                          // 0xFB
    {L"product_marketing.dbf", L"IDProductMarketing"},  // 0xFA
    {L"manufacturer.dbf", L"IDGroup"},               // 0xF9
    {L"visit.dbf", L"ROWID"},                        // 0xF8
    {L"question.dbf", L"IDQuestion"},                // 0xF7
    {L"price_list.dbf", L"IDPriceList"},             // 0xF6
    {L"stock_det.dbf", L"IDProduct"},                // 0xF5
    {L"stockio.dbf", L"IDDoc"},                      // 0xF4
    {L"group1.dbf", L"IDGroup"},                     // 0xF3
    {L"group2.dbf", L"IDGroup"},                     // 0xF2
    {L"group3.dbf", L"IDGroup"},                     // 0xF1
    {L"group4.dbf", L"IDGroup"},                     // 0xF0
    {L"activity_type.dbf", L"IDGroup"},              // 0xEF
    {L"visit_rating.dbf", L"IDGroup"},               // 0xEE
    {L"ClientGroup1.dbf", L"IDGroup"},               // 0xED
    {L"ClientGroup2.dbf", L"IDGroup"},               // 0xEC
    {L"ClientType.dbf", L"IDGroup"},                 // 0xEB
    {L"ClientCategory.dbf", L"IDGroup"},             // 0xEA
    {L"price_list_Package.dbf", L"IDPriceListPackage"},  // 0xE9
    {L"price_list_Discount.dbf", L"IDProduct"},      // 0xE8
    {L"visit_type.dbf", L"IDVisitType"},             // 0xE7
    {L"region.dbf", L"IDRegion"},                    // 0xE6
    {L"ContactPerson.dbf", L"IDCPerson"},            // 0xE5
    {L"promo.dbf", L"IDPromo"},                      // 0xE4
    {L"delivery_state.dbf", L"IDGroup"},             // 0xE3
    {L"user.dbf", L"UserUID"},                       // 0xE2
};

}  // namespace

// Selector 0xFD gives index 2, the visit_plan.dbf entry. One outside the range gives null, which
// callers must test.
LookupEntry* GetLookupEntry(int selector) {
    if (selector < kLookupFirstSelector || selector > kLookupLastSelector) return nullptr;
    return &g_entries[kLookupLastSelector - selector];
}

// The caller's keyField is only the fallback: a DBF layout that has a field with the entry's key
// name overrides it. A null recordset takes the registration back.
bool RegisterLookupRecordset(int selector, CRecordsetMaster* recordset, int keyField) {
    LookupEntry* entry = GetLookupEntry(selector);
    if (!entry) return false;
    entry->recordset = recordset;
    entry->keyField = keyField;
    CDatabaseFile* table = recordset ? recordset->Table() : nullptr;
    const TABLE_DEFINITION* definition = table ? table->Definition() : nullptr;
    if (definition && table->IsKindOf("CDatabaseFileDBF") && definition->layout.descriptors) {
        // The compiled-in layout names the fields whether or not the file is open.
        const std::string name = cp1250::Narrow(entry->keyName);
        for (int i = 0; i < definition->fieldCount; ++i) {
            const char* field = definition->layout.descriptors[i].name;
            // A name that fills its array may have no terminating zero, hence the bounded length.
            // Comparing lengths first keeps "IDProduct" from matching a longer name that begins
            // with it, and the comparison is case-sensitive.
            if (strnlen(field, sizeof(FIELD_DESCRIPTOR::name)) == name.size() &&
                std::memcmp(field, name.data(), name.size()) == 0) {
                entry->keyField = i;
                break;
            }
        }
    }
    return true;
}

// The file and key names stay, so the same selectors can be registered again.
void ClearLookupRecordsets() {
    for (LookupEntry& entry : g_entries) {
        entry.recordset = nullptr;
        entry.keyField = -1;
    }
}

// The result has three forms: the given row when no lookup applies or none is registered, null
// when the lookup finds no row, and otherwise the registered recordset standing on the related
// row.
CRecordset* ResolveLookupRow(CRecordset* row, uint16_t fieldWord, int keyColumn) {
    if (!IsLookupFieldWord(fieldWord)) return row;
    // The high byte is the selector: 0xFE03 leads to entry 0xFE, client.dbf.
    const LookupEntry* entry = GetLookupEntry(fieldWord >> 8);
    if (!entry || !entry->recordset || entry->keyField < 0) return row;
    if (!row || !row->IsOnRow() || keyColumn < 0 || keyColumn >= row->FieldCount()) return nullptr;
    // The key is copied because GetText returns a reference to the field's cache, and the Find
    // below may move the very recordset it belongs to.
    const CString key = row->GetField(keyColumn).GetText();
    if (key.IsEmpty()) return nullptr;
    // Find moves the shared recordset, so the caller should read its value before the next lookup
    // with the same selector.
    return entry->recordset->Find(key.Text(), ColumnKey(entry->keyField)) ? entry->recordset : nullptr;
}
