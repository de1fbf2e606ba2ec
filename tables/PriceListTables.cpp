/*
 * Describes the four DBF tables for price lists, packages, prices and quantity tiers, and keeps
 * dependent rows in step with their list. For each table a field array gives the stored layout and
 * a parallel type array the value types, both indexed by the same column number, with a key list
 * where the table declares references. A TABLE_DEFINITION ties these together, and the constructor
 * in the header hands it to the base class. When a price list is changed or deleted, its hook
 * first works through the price and tier rows, then passes the event on to the base class.
 */
#include "tables/PriceListTables.h"

#include <iterator>

#include "tables/ProductTables.h"
#include "database/Criteria.h"
#include "database/RecordsetMaster.h"

namespace {

// The replication macro supplies columns 0-6, so the table's own columns start at 7, and 7 + 9
// gives the 16 checked below. A column inserted in the middle shifts the later ones, and the
// Column enum and the key lists with plain numbers must then follow.
const FIELD_DESCRIPTOR kPriceListFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDType", 'C', {}, 1, 0, {}},                    // 7
    {"IDPriceList", 'C', {}, 15, 0, {}},              // 8
    {"IDPriceListBase", 'C', {}, 15, 0, {}},          // 9
    {"Coefficient", 'N', {}, 6, 2, {}},               // 10
    {"Offset", 'N', {}, 10, 2, {}},                   // 11
    {"DateStart", 'B', {}, 7, 0, {}},                 // 12
    {"DateEnd", 'B', {}, 7, 0, {}},                   // 13
    {"Name", 'C', {}, 20, 0, {}},                     // 14
    {"Comment", 'M', {}, 4, 0, {}},                   // 15
};
// Entry i is the value type of field i. The stored letter does not settle it: 'N' is FT_DECIMAL
// here, but FT_FLAG, FT_INTEGER or FT_MONEY in tables below.
const uint16_t kPriceListTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DECIMAL, FT_DECIMAL, FT_DATETIME, FT_DATETIME, FT_TEXT, FT_MEMO,
};
// Catches a column added to only one of the arrays. Just the counts are compared, so two swapped
// entries would still compile.
static_assert(std::size(kPriceListFields) == 16 && std::size(kPriceListTypes) == 16);

const FIELD_DESCRIPTOR kPriceListPackageFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDPriceListPackage", 'C', {}, 16, 0, {}},       // 7
    {"IDPriceList", 'C', {}, 15, 0, {}},              // 8
    {"Name", 'C', {}, 64, 0, {}},                     // 9
    {"IncludeAll", 'N', {}, 1, 0, {}},                // 10
    {"IncludeUnit", 'N', {}, 1, 0, {}},               // 11
    {"Priority", 'N', {}, 2, 0, {}},                  // 12
    {"MinPcs", 'N', {}, 10, 3, {}},                   // 13
};
const uint16_t kPriceListPackageTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_FLAG,
    FT_FLAG, FT_INTEGER, FT_DECIMAL,
};
static_assert(std::size(kPriceListPackageFields) == 14 && std::size(kPriceListPackageTypes) == 14);
// An entry holds the own column, the referenced column and the referenced table; the null entry
// ends the list. The target column is 8 because IDType stands before IDPriceList in PRLI.
const FOREIGN_KEY_DEF kPriceListPackageKeys[] = {
    {8, 8, &g_dbfPriceList},  // IDPriceList -> PRLI.IDPriceList
    {0, 0, nullptr},
};

// PriceUnit has 12 characters including the decimal point, so 9999999.9999 is the largest value
// that fits. MaualUpdate is a character column, which is why the hook below writes the text "0".
const FIELD_DESCRIPTOR kPriceListDetailFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDPriceList", 'C', {}, 15, 0, {}},              // 7
    {"IDProduct", 'C', {}, 30, 0, {}},                // 8
    {"MaualUpdate", 'C', {}, 1, 0, {}},               // 9
    {"PriceUnit", 'N', {}, 12, 4, {}},                // 10
    {"InclVAT", 'N', {}, 1, 0, {}},                   // 11
    {"IDPriceListPackage", 'C', {}, 16, 0, {}},       // 12
    {"IDProductBonus", 'C', {}, 30, 0, {}},           // 13
    {"BonusMul", 'N', {}, 10, 3, {}},                 // 14
    {"BonusPcs", 'N', {}, 10, 3, {}},                 // 15
};
const uint16_t kPriceListDetailTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_MONEY, FT_FLAG, FT_TEXT, FT_TEXT, FT_DECIMAL, FT_DECIMAL,
};
static_assert(std::size(kPriceListDetailFields) == 16 && std::size(kPriceListDetailTypes) == 16);
// Only the product is declared as a reference. The link to the price list in column 7 is looked
// after by CDbfPriceList::OnRecordChange.
const FOREIGN_KEY_DEF kPriceListDetailKeys[] = {
    {8, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

// IDPricePkg in column 27 interrupts the run of tiers: tier 6 starts at 9 + 3 * 5 = 24, but tier 7
// at 28 and tier 9 at 34. TierColumn in the header depends on exactly this order.
const FIELD_DESCRIPTOR kPriceListDiscountFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDPriceList", 'C', {}, 15, 0, {}},              // 7
    {"IDProduct", 'C', {}, 30, 0, {}},                // 8
    {"Pcs1", 'N', {}, 10, 3, {}},                     // 9
    {"Price1", 'N', {}, 12, 4, {}},                   // 10
    {"Coefficient1", 'N', {}, 6, 2, {}},              // 11
    {"Pcs2", 'N', {}, 10, 3, {}},                     // 12
    {"Price2", 'N', {}, 12, 4, {}},                   // 13
    {"Coefficient2", 'N', {}, 6, 2, {}},              // 14
    {"Pcs3", 'N', {}, 10, 3, {}},                     // 15
    {"Price3", 'N', {}, 12, 4, {}},                   // 16
    {"Coefficient3", 'N', {}, 6, 2, {}},              // 17
    {"Pcs4", 'N', {}, 10, 3, {}},                     // 18
    {"Price4", 'N', {}, 12, 4, {}},                   // 19
    {"Coefficient4", 'N', {}, 6, 2, {}},              // 20
    {"Pcs5", 'N', {}, 10, 3, {}},                     // 21
    {"Price5", 'N', {}, 12, 4, {}},                   // 22
    {"Coefficient5", 'N', {}, 6, 2, {}},              // 23
    {"Pcs6", 'N', {}, 10, 3, {}},                     // 24
    {"Price6", 'N', {}, 12, 4, {}},                   // 25
    {"Coefficient6", 'N', {}, 6, 2, {}},              // 26
    {"IDPricePkg", 'C', {}, 16, 0, {}},               // 27
    {"Pcs7", 'N', {}, 10, 3, {}},                     // 28
    {"Price7", 'N', {}, 12, 4, {}},                   // 29
    {"Coefficient7", 'N', {}, 6, 2, {}},              // 30
    {"Pcs8", 'N', {}, 10, 3, {}},                     // 31
    {"Price8", 'N', {}, 12, 4, {}},                   // 32
    {"Coefficient8", 'N', {}, 6, 2, {}},              // 33
    {"Pcs9", 'N', {}, 10, 3, {}},                     // 34
    {"Price9", 'N', {}, 12, 4, {}},                   // 35
    {"Coefficient9", 'N', {}, 6, 2, {}},              // 36
};
// Decimal, money, decimal repeats for each tier, with one text entry for the package after the
// sixth: 7 + 2 + 18 + 1 + 9 = 37.
const uint16_t kPriceListDiscountTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_DECIMAL,
    FT_MONEY, FT_DECIMAL, FT_DECIMAL, FT_MONEY, FT_DECIMAL, FT_DECIMAL, FT_MONEY, FT_DECIMAL, FT_DECIMAL,
    FT_MONEY, FT_DECIMAL, FT_DECIMAL, FT_MONEY, FT_DECIMAL, FT_DECIMAL, FT_MONEY, FT_DECIMAL, FT_TEXT,
    FT_DECIMAL, FT_MONEY, FT_DECIMAL, FT_DECIMAL, FT_MONEY, FT_DECIMAL, FT_DECIMAL, FT_MONEY, FT_DECIMAL,
};
static_assert(std::size(kPriceListDiscountFields) == 37 && std::size(kPriceListDiscountTypes) == 37);
const FOREIGN_KEY_DEF kPriceListDiscountKeys[] = {
    {8, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

}  // namespace

// The leading 16 repeats the column count, and the assertion above does not cover it, so it has to
// be changed together with the arrays. The null pointer stands in place of a key list:
// IDPriceListBase is not declared as a reference.
const TABLE_DEFINITION CDbfPriceList::s_definition = {
    16, OPEN_ALWAYS, -1, L"PRLI", kPriceListTypes, 0, FT_ALIGN_RIGHT, nullptr, {kPriceListFields}, 1};

DEFINE_CLASS_RECORD(CDbfPriceList, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfPriceListPackage::s_definition = {
    14, OPEN_ALWAYS, -1, L"PRLP", kPriceListPackageTypes, 0, FT_ALIGN_RIGHT, kPriceListPackageKeys, {kPriceListPackageFields}, 1};

DEFINE_CLASS_RECORD(CDbfPriceListPackage, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfPriceListDetail::s_definition = {
    16, OPEN_ALWAYS, -1, L"PRLD", kPriceListDetailTypes, 0, FT_ALIGN_RIGHT, kPriceListDetailKeys, {kPriceListDetailFields}, 1};

DEFINE_CLASS_RECORD(CDbfPriceListDetail, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfPriceListDiscount::s_definition = {
    37, OPEN_ALWAYS, -1, L"PRDI", kPriceListDiscountTypes, 0, FT_ALIGN_RIGHT, kPriceListDiscountKeys, {kPriceListDiscountFields}, 1};

DEFINE_CLASS_RECORD(CDbfPriceListDiscount, CDatabaseFileDBF);

// Action 1 is a change and 2 a deletion. A new record (0) or a null recordset skips the dependent
// rows and goes straight to the base class.
int CDbfPriceList::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && (action == 1 || action == 2)) {
        const CString id = recordset->GetField(kIdPriceList).GetText();
        CDatabaseFile* const details[] = {&g_dbfPriceListDetail, &g_dbfPriceListDiscount};
        for (CDatabaseFile* table : details) {
            // Both detail tables keep the list's key in column 7.
            CRecordsetMaster rows(table);
            // Built anew on each pass because both branches move it away; a single criterion would
            // be an empty pointer by the time the discount table is reached.
            auto ofList = std::make_unique<CCriteriaString>(id.Text(), CCriteria::kEqual);
            if (action == 1) {
                // The rows keep their content; writing the key back stamps them as changed.
                rows.SetColumnForAll(CDbfPriceListDetail::kIdPriceList, id.Text(), CDbfPriceListDetail::kIdPriceList,
                                     std::move(ofList));
            } else {
                rows.SetCriteria(CDbfPriceListDetail::kIdPriceList, std::move(ofList), 0, true);
                // Starts again from the first matching row after each deletion, so no position has
                // to survive a Delete. With three rows the fourth MoveFirst finds nothing and ends
                // the loop.
                while (rows.MoveFirst(true)) {
                    // Without this exit a row that cannot be deleted would be found again and
                    // again, and the loop would not end.
                    if (!rows.Delete()) break;
                }
            }
        }
    }
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// Sets the default only for a new row, so a later change to MaualUpdate is not reset here.
int CDbfPriceListDetail::OnRecordChange(CRecordset* recordset, int action) {
    if (action == 0 && recordset) recordset->GetField(kManualUpdate).SetText(L"0");
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}
