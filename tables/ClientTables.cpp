/*
 * Describes the client tables as data: each has a field array, a parallel type array and, where it
 * refers to other tables, a key array, tied together by its TABLE_DEFINITION. A column's position
 * in the field array is its number everywhere else, so arrays, key pairs and counts must change
 * together. The only behaviour is CDbfClient::OnRecordChange, which for one action sets the
 * client's state and for another removes the client's activities.
 */
#include "tables/ClientTables.h"

#include <iterator>

#include "tables/ProductTables.h"
#include "database/Criteria.h"
#include "database/RecordsetMaster.h"

namespace {

// The header macro supplies columns 0 to 6, so the table's own start at 7. A column inserted in
// the middle shifts all later ones, and with them the key pairs and index constants such as
// kState. Width and decimals follow the storage letter: Credit with 12 and 2 holds at most
// 999999999.99, since the point takes a place too.
const FIELD_DESCRIPTOR kClientFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDClient", 'C', {}, 30, 0, {}},                 // 7
    {"IDParent", 'C', {}, 30, 0, {}},                 // 8
    {"AddressType", 'C', {}, 1, 0, {}},               // 9
    {"Type", 'C', {}, 15, 0, {}},                     // 10
    {"Category", 'C', {}, 15, 0, {}},                 // 11
    {"Flags", 'C', {}, 5, 0, {}},                     // 12
    {"Group1", 'C', {}, 15, 0, {}},                   // 13
    {"Group2", 'C', {}, 15, 0, {}},                   // 14
    {"State", 'C', {}, 1, 0, {}},                     // 15
    {"IDPriceList", 'C', {}, 15, 0, {}},              // 16
    {"IDDiscount", 'C', {}, 15, 0, {}},               // 17
    {"OrderDueDays", 'N', {}, 3, 0, {}},              // 18
    {"DeliveryDays", 'N', {}, 3, 0, {}},              // 19
    {"Name", 'C', {}, 40, 0, {}},                     // 20
    {"Street", 'C', {}, 40, 0, {}},                   // 21
    {"City", 'C', {}, 40, 0, {}},                     // 22
    {"Email", 'C', {}, 40, 0, {}},                    // 23
    {"WWW", 'C', {}, 40, 0, {}},                      // 24
    {"Tel", 'C', {}, 20, 0, {}},                      // 25
    {"MobileTel", 'C', {}, 20, 0, {}},                // 26
    {"Fax", 'C', {}, 20, 0, {}},                      // 27
    {"ZIP", 'C', {}, 10, 0, {}},                      // 28
    {"CountryID", 'C', {}, 4, 0, {}},                 // 29
    {"ICO", 'C', {}, 15, 0, {}},                      // 30
    {"DIC", 'C', {}, 15, 0, {}},                      // 31
    {"ContactPerson", 'C', {}, 30, 0, {}},            // 32
    {"OpenHrs", 'C', {}, 80, 0, {}},                  // 33
    {"BankID", 'C', {}, 4, 0, {}},                    // 34
    {"Account", 'C', {}, 16, 0, {}},                  // 35
    {"ProductList", 'N', {}, 1, 0, {}},               // 36
    {"Credit", 'N', {}, 12, 2, {}},                   // 37
    {"CreditActive", 'N', {}, 1, 0, {}},              // 38
    {"Blocked", 'N', {}, 1, 0, {}},                   // 39
    {"NotPaying", 'N', {}, 1, 0, {}},                 // 40
    {"IDPaymentType", 'C', {}, 15, 0, {}},            // 41
    {"StockBlocked", 'N', {}, 1, 0, {}},              // 42
    {"ParentName", 'C', {}, 40, 0, {}},               // 43
    {"ParentStreet", 'C', {}, 40, 0, {}},             // 44
    {"ParentCity", 'C', {}, 40, 0, {}},               // 45
    {"ParentZIP", 'C', {}, 10, 0, {}},                // 46
    {"Name2", 'C', {}, 40, 0, {}},                    // 47
    {"Name3", 'C', {}, 40, 0, {}},                    // 48
    {"IDDeliveryType", 'C', {}, 15, 0, {}},           // 49
    {"MaxDiscount", 'N', {}, 2, 0, {}},               // 50
    {"IDDistrType", 'C', {}, 15, 0, {}},              // 51
    {"Comment", 'M', {}, 4, 0, {}},                   // 52
    {"IDRegion", 'C', {}, 4, 0, {}},                  // 53
    {"GPS_LAT", 'B', {}, 4, 0, {}},                   // 54
    {"GPS_LON", 'B', {}, 4, 0, {}},                   // 55
    {"ICDPH", 'C', {}, 15, 0, {}},                    // 56
    {"GlobalList", 'N', {}, 1, 0, {}},                // 57
};
// Runs in step with kClientFields. The storage letter there says how a value lies in the row, the
// type here how it is treated: an 'N' of width 1 is a flag (Blocked), a wider one an integer
// (OrderDueDays) or money (Credit), and the four-byte 'B' coordinates are 32-bit integers.
const uint16_t kClientTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_INTEGER, FT_INTEGER, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_FLAG, FT_MONEY, FT_FLAG, FT_FLAG, FT_FLAG, FT_TEXT, FT_FLAG, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_INTEGER, FT_TEXT, FT_MEMO, FT_TEXT, FT_INT32,
    FT_INT32, FT_TEXT, FT_FLAG,
};
// Stops the build when a column is added to one array only: 7 header columns and 51 own ones make
// 58. Two types in the wrong order still pass, so the order needs checking by eye.
static_assert(std::size(kClientFields) == 58 && std::size(kClientTypes) == 58);
// Each row gives the own column, the target column and the target table. {8, 7} links a client to
// its parent in the same table, and the row with the null table closes the list.
const FOREIGN_KEY_DEF kClientKeys[] = {
    {8, 7, &g_dbfClient},  // IDParent -> CLI.IDClient
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kContactPersonFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDCPerson", 'C', {}, 30, 0, {}},                // 7
    {"Name", 'C', {}, 40, 0, {}},                     // 8
    {"Position", 'C', {}, 40, 0, {}},                 // 9
    {"IDClient", 'C', {}, 30, 0, {}},                 // 10
    {"Tel", 'C', {}, 20, 0, {}},                      // 11
    {"MobTel", 'C', {}, 20, 0, {}},                   // 12
    {"Fax", 'C', {}, 20, 0, {}},                      // 13
    {"Email", 'C', {}, 40, 0, {}},                    // 14
};
const uint16_t kContactPersonTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kContactPersonFields) == 15 && std::size(kContactPersonTypes) == 15);
// The person's own id takes column 7 here and pushes the client id to 10, hence {10, 7}; the
// second number is counted in CLI, not in this table.
const FOREIGN_KEY_DEF kContactPersonKeys[] = {
    {10, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kProductListFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDClient", 'C', {}, 30, 0, {}},                 // 7
    {"IDProduct", 'C', {}, 30, 0, {}},                // 8
    {"Number", 'N', {}, 1, 0, {}},                    // 9
};
const uint16_t kProductListTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_FLAG,
};
static_assert(std::size(kProductListFields) == 10 && std::size(kProductListTypes) == 10);
// Both targets have their id in column 7, so only the table pointer tells the two pairs apart.
const FOREIGN_KEY_DEF kProductListKeys[] = {
    {7, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {8, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

// The width of a 'B' column is its size in bytes: 7 for the dates with time, 16 for the GUID of
// IDVisit. The 4 of the memo column is the size of the reference in the row, not a limit on the
// text.
const FIELD_DESCRIPTOR kActivityFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDClient", 'C', {}, 30, 0, {}},                 // 7
    {"Type", 'C', {}, 15, 0, {}},                     // 8
    {"IDProduct", 'C', {}, 30, 0, {}},                // 9
    {"CreatedDate", 'B', {}, 7, 0, {}},               // 10
    {"DueDate", 'B', {}, 7, 0, {}},                   // 11
    {"ValidUntil", 'B', {}, 7, 0, {}},                // 12
    {"ReminderDate", 'B', {}, 7, 0, {}},              // 13
    {"Comment", 'M', {}, 4, 0, {}},                   // 14
    {"IDVisit", 'B', {}, 16, 0, {}},                  // 15
};
const uint16_t kActivityTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DATETIME, FT_DATETIME, FT_DATETIME, FT_DATETIME, FT_MEMO, FT_GUID,
};
static_assert(std::size(kActivityFields) == 16 && std::size(kActivityTypes) == 16);
// IDVisit is not declared as a key; only the client and the product are.
const FOREIGN_KEY_DEF kActivityKeys[] = {
    {7, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {9, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

// IDRegion is four characters wide, as in CLI; the two widths must stay equal, or longer ids would
// no longer match.
const FIELD_DESCRIPTOR kRegionFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDRegion", 'C', {}, 4, 0, {}},                  // 7
    {"Name", 'C', {}, 30, 0, {}},                     // 8
};
const uint16_t kRegionTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kRegionFields) == 9 && std::size(kRegionTypes) == 9);

// IDContractType has the same width of 30 in the contracts below, which refer to it by their
// column 8.
const FIELD_DESCRIPTOR kContractTypeFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDContractType", 'C', {}, 30, 0, {}},           // 7
    {"Name", 'C', {}, 60, 0, {}},                     // 8
    {"Text", 'M', {}, 4, 0, {}},                      // 9
};
const uint16_t kContractTypeTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_MEMO,
};
static_assert(std::size(kContractTypeFields) == 10 && std::size(kContractTypeTypes) == 10);

const FIELD_DESCRIPTOR kContractFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDClient", 'C', {}, 30, 0, {}},                 // 7
    {"IDContractType", 'C', {}, 30, 0, {}},           // 8
    {"IDContract", 'C', {}, 30, 0, {}},               // 9
};
// These are the types of CONT, while kContractTypeTypes above belongs to CNTT. Both have ten
// entries, so the size checks would not notice if the two were swapped; only the last type
// differs, text here and memo there.
const uint16_t kContractTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kContractFields) == 10 && std::size(kContractTypes) == 10);
const FOREIGN_KEY_DEF kContractKeys[] = {
    {7, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {8, 7, &g_dbfContractType},  // IDContractType -> CNTT.IDContractType
    {0, 0, nullptr},
};

}  // namespace

// The leading 58 repeats the column count and has to be changed by hand together with the arrays
// and their size check; the same holds for the definitions below.
const TABLE_DEFINITION CDbfClient::s_definition = {
    58, OPEN_ALWAYS, -1, L"CLI", kClientTypes, 0, FT_ALIGN_RIGHT, kClientKeys, {kClientFields}, 1};

DEFINE_CLASS_RECORD(CDbfClient, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfContactPerson::s_definition = {
    15, OPEN_ALWAYS, -1, L"CPER", kContactPersonTypes, 0, FT_ALIGN_RIGHT, kContactPersonKeys, {kContactPersonFields}, 1};

DEFINE_CLASS_RECORD(CDbfContactPerson, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfProductList::s_definition = {
    10, OPEN_ALWAYS, -1, L"PRLS", kProductListTypes, 0, FT_ALIGN_RIGHT, kProductListKeys, {kProductListFields}, 1};

DEFINE_CLASS_RECORD(CDbfProductList, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfActivity::s_definition = {
    16, OPEN_ALWAYS, -1, L"ACT", kActivityTypes, 0, FT_ALIGN_RIGHT, kActivityKeys, {kActivityFields}, 1};

DEFINE_CLASS_RECORD(CDbfActivity, CDatabaseFileDBF);

// Null stands in place of the key array because the table refers to no other; the contract types
// below do the same.
const TABLE_DEFINITION CDbfRegion::s_definition = {
    9, OPEN_ALWAYS, -1, L"REG", kRegionTypes, 0, FT_ALIGN_RIGHT, nullptr, {kRegionFields}, 1};

DEFINE_CLASS_RECORD(CDbfRegion, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfContractType::s_definition = {
    10, OPEN_ALWAYS, -1, L"CNTT", kContractTypeTypes, 0, FT_ALIGN_RIGHT, nullptr, {kContractTypeFields}, 1};

DEFINE_CLASS_RECORD(CDbfContractType, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfContract::s_definition = {
    10, OPEN_ALWAYS, -1, L"CONT", kContractTypes, 0, FT_ALIGN_RIGHT, kContractKeys, {kContractFields}, 1};

DEFINE_CLASS_RECORD(CDbfContract, CDatabaseFileDBF);

// Does its own work first and then hands over to the base class, whose result is returned in every
// case. A null recordset or another action goes straight there, and an activity that cannot be
// deleted does not hold up the client's own change.
int CDbfClient::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == 0) {
        // Overwrites whatever state the caller had set, before the base class sees the record.
        recordset->GetField(kState).SetText(L"N");
    } else if (recordset && action == 2) {
        // Every activity of the client goes, whoever owns it: the cursor has no visibility filter.
        const CString id = recordset->GetField(kIdClient).GetText();
        // A local cursor, so its criterion ends with it and no shared cursor is moved.
        CRecordsetMaster activities(&g_dbfActivity);
        activities.SetCriteria(CDbfActivity::kIdClient, std::make_unique<CCriteriaString>(id.Text(), CCriteria::kEqual), 0, true);
        // Goes back to the first match after each deletion instead of stepping on, so no row is
        // skipped when the deleted one drops out. With three activities it deletes three times,
        // and the fourth MoveFirst finds nothing and ends the loop.
        while (activities.MoveFirst(true)) {
            if (!activities.Delete()) break;  // a row that stays would be met again
        }
    }
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}
