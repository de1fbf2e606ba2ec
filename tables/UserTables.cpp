/*
 * Defines the on-disk columns of the user and cost-centre tables and the way a new user row is
 * filled in. Two constant arrays per table, one for the field layout and one for the value types,
 * run in parallel and are joined by the table's definition, which the constructors in the header
 * hand to the base class. Updates and deletes of a user go straight to the base hook, while an
 * insert is stamped here in full with a new identifier, the creator's codes and a generated user
 * code.
 */
#include "tables/UserTables.h"

#include <iterator>

#include "database/IdGenerator.h"
#include "database/Recordset.h"
#include "database/Replication.h"
#include "foundation/Seams.h"
#include "foundation/Uuid.h"
#include "resources/StringIds.h"

namespace {

// A field's place in this array is its column number, and the Column enum in the header relies on
// it: "UserUID" stands at 9, which is kUserUid. Inserting a field in the middle shifts each later
// number.
const FIELD_DESCRIPTOR kUserFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"Name", 'C', {}, 20, 0, {}},                     // 7
    {"UserAID", 'C', {}, 6, 0, {}},                   // 8
    {"UserUID", 'C', {}, 6, 0, {}},                   // 9
    {"Privilegia", 'C', {}, 8, 0, {}},                // 10
    {"Password", 'C', {}, 32, 0, {}},                 // 11
    {"Comment", 'M', {}, 4, 0, {}},                   // 12
    {"IDCCenter", 'C', {}, 6, 0, {}},                 // 13
    {"MaxDiscount", 'N', {}, 2, 0, {}},               // 14
    {"FirstName", 'C', {}, 32, 0, {}},                // 15
    {"LastName", 'C', {}, 32, 0, {}},                 // 16
    {"IDParent", 'C', {}, 6, 0, {}},                  // 17
    {"Area", 'C', {}, 8, 0, {}},                      // 18
    {"Type", 'C', {}, 8, 0, {}},                      // 19
    {"Phone", 'C', {}, 20, 0, {}},                    // 20
    {"Mobile", 'C', {}, 20, 0, {}},                   // 21
    {"EMail", 'C', {}, 32, 0, {}},                    // 22
    {"BirthDate", 'B', {}, 7, 0, {}},                 // 23
    {"HasPDA", 'N', {}, 1, 0, {}},                    // 24
    {"Street", 'C', {}, 40, 0, {}},                   // 25
    {"City", 'C', {}, 40, 0, {}},                     // 26
    {"ZIP", 'C', {}, 10, 0, {}},                      // 27
    {"Country", 'C', {}, 4, 0, {}},                   // 28
    {"GPS_LAT", 'B', {}, 4, 0, {}},                   // 29
    {"GPS_LON", 'B', {}, 4, 0, {}},                   // 30
};
// Entry n gives the value type of column n above. The header macro fills 0 to 6, so the first
// FT_TEXT belongs to "Name".
const uint16_t kUserTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_MEMO, FT_TEXT, FT_INTEGER, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_DATETIME, FT_FLAG, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_INT32, FT_INT32,
};
// This compares counts only: two swapped types would still compile.
static_assert(std::size(kUserFields) == 31 && std::size(kUserTypes) == 31);

const FIELD_DESCRIPTOR kCCenterFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDCCenter", 'C', {}, 6, 0, {}},                 // 7
    {"Name", 'C', {}, 20, 0, {}},                     // 8
    {"Comment", 'M', {}, 4, 0, {}},                   // 9
};
const uint16_t kCCenterTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_MEMO,
};
static_assert(std::size(kCCenterFields) == 10 && std::size(kCCenterTypes) == 10);

}  // namespace

// The leading 31 has to equal the array sizes asserted above. The nullptr is the place of the
// foreign key list, as this table refers to no other.
const TABLE_DEFINITION CDbfUser::s_definition = {
    31, OPEN_ALWAYS, -1, L"USR", kUserTypes, 0, FT_ALIGN_RIGHT, nullptr, {kUserFields}, 1};

DEFINE_CLASS_RECORD(CDbfUser, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfCCenter::s_definition = {
    10, OPEN_ALWAYS, -1, L"CCEN", kCCenterTypes, 0, FT_ALIGN_RIGHT, nullptr, {kCCenterFields}, 1};

DEFINE_CLASS_RECORD(CDbfCCenter, CDatabaseFileDBF);

int CDbfUser::OnRecordChange(CRecordset* recordset, int action) {
    // A null recordset also goes to the base, so the code below can use the pointer freely.
    if (action != replication::kInsert || !recordset) return CDatabaseFileDBF::OnRecordChange(recordset, action);
    // The code is probed in the column it goes into, so that two users made
    // on the device never share one.
    CString code;
    // Neither a missing template nor a failed generation stops the insert, since the result is
    // dropped.
    if (CString* idTemplate = LoadTempString(IDS_IDTEMPLATE_453))
        (void)GenerateId(this, kUserUid, idTemplate->Text(), &code);
    GUID guid = {};
    // A failed call resets the whole structure, so no half-written value reaches the row.
    if (FAILED(seams::NewGuid(&guid))) guid = GUID{};
    const CString aid = replication::CurrentUserAID();
    recordset->GetField(replication::kRowId).SetGuid(CUuid(guid));
    recordset->GetField(replication::kSyncState).SetText(L"N");
    recordset->GetField(replication::kRowState).SetText(L"N");
    recordset->GetField(replication::kOwner).SetText(aid.Text());
    recordset->GetField(replication::kWriter).SetText(replication::CurrentUserUID().Text());
    // The new user takes over the creator's code, the same text that goes into the owner column.
    recordset->GetField(kUserAid).SetText(aid.Text());
    recordset->GetField(kUserUid).SetText(code.Text());
    recordset->GetField(replication::kCreated).SetNow();
    recordset->GetField(replication::kChanged).SetNow();
    // The base hook is not called for an insert, so each header column a new row needs must be set
    // above.
    return 0;
}
