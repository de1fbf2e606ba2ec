/*
 * Describes the tables for visits, visit types, persons met, photos and visit plans, and carries
 * out what a visit's insert and delete entail. Each table pairs a field array with a type array of
 * equal length, some add a list of foreign keys, and a definition binds them for the constructors
 * in the header. The visit's change hook sets the start time of a new row. Before a delete reaches
 * the base hook, it removes dependent rows from five other tables, which are tied to the visit by
 * its ROWID.
 */
#include "tables/VisitTables.h"

#include <iterator>
#include <memory>
#include <vector>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/MarketingTables.h"
#include "tables/OrderTables.h"

namespace {

// Array positions are column numbers, with the replication header in 0 to 6, so this table's own
// fields begin at 7. The type array that follows must keep the same order.
const FIELD_DESCRIPTOR kVisitTypeFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVisitType", 'C', {}, 10, 0, {}},              // 7
    {"Name", 'C', {}, 30, 0, {}},                     // 8
    {"UserFieldsClient", 'N', {}, 2, 0, {}},          // 9
    {"Orders", 'N', {}, 2, 0, {}},                    // 10
    {"Receivables", 'N', {}, 2, 0, {}},               // 11
    {"Reclaims", 'N', {}, 2, 0, {}},                  // 12
    {"Activity", 'N', {}, 2, 0, {}},                  // 13
    {"History", 'N', {}, 2, 0, {}},                   // 14
    {"ClientComment", 'N', {}, 2, 0, {}},             // 15
    {"Rating", 'N', {}, 2, 0, {}},                    // 16
    {"VisitPerson", 'N', {}, 2, 0, {}},               // 17
    {"UserFieldsVisit", 'N', {}, 2, 0, {}},           // 18
    {"Photo", 'N', {}, 2, 0, {}},                     // 19
    {"Delivery", 'N', {}, 2, 0, {}},                  // 20
};
const uint16_t kVisitTypeTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_INTEGER,
    FT_INTEGER, FT_INTEGER, FT_INTEGER, FT_INTEGER, FT_INTEGER, FT_INTEGER, FT_INTEGER, FT_INTEGER,
    FT_INTEGER, FT_INTEGER, FT_INTEGER,
};
// The assertion catches a field added to one array and forgotten in the other, though not a wrong
// order. The same count is repeated as the first value of the table's definition.
static_assert(std::size(kVisitTypeFields) == 21 && std::size(kVisitTypeTypes) == 21);

// Positions 7 to 12, 16 and 17 are named in CDbfVisit::Column, so a field moved here needs the
// enum changed with it.
const FIELD_DESCRIPTOR kVisitFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVisitPlanCalendar", 'B', {}, 16, 0, {}},      // 7
    {"IDClient", 'C', {}, 30, 0, {}},                 // 8
    {"IDParent", 'C', {}, 30, 0, {}},                 // 9
    {"IDRating", 'C', {}, 15, 0, {}},                 // 10
    {"DateStart", 'B', {}, 7, 0, {}},                 // 11
    {"DateEnd", 'B', {}, 7, 0, {}},                   // 12
    {"TotalVoVAT", 'N', {}, 12, 2, {}},               // 13
    {"TotalVAT", 'N', {}, 12, 2, {}},                 // 14
    {"TotalDiscount", 'N', {}, 12, 2, {}},            // 15
    {"Comment", 'M', {}, 4, 0, {}},                   // 16
    {"IDVisitType", 'C', {}, 10, 0, {}},              // 17
    {"GPS_LAT", 'B', {}, 4, 0, {}},                   // 18
    {"GPS_LON", 'B', {}, 4, 0, {}},                   // 19
};
// The 'B' fields get their meaning from this array: 16 bytes are read as a GUID, 7 as a date and
// time, and 4 as a 32-bit integer for the GPS columns.
const uint16_t kVisitTypes[] = {
    REPLICATION_HEADER_TYPES, FT_GUID, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DATETIME, FT_DATETIME, FT_MONEY, FT_MONEY, FT_MONEY, FT_MEMO, FT_TEXT, FT_INT32, FT_INT32,
};
static_assert(std::size(kVisitFields) == 20 && std::size(kVisitTypes) == 20);
// Each entry holds the column here, the column referred to and the table it belongs to. The entry
// with the null table ends the list, so new keys go before it.
const FOREIGN_KEY_DEF kVisitKeys[] = {
    {8, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kVisitPersonFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDContactPerson", 'C', {}, 30, 0, {}},          // 7
    {"IDVisit", 'B', {}, 16, 0, {}},                  // 8
};
const uint16_t kVisitPersonTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_GUID,
};
static_assert(std::size(kVisitPersonFields) == 9 && std::size(kVisitPersonTypes) == 9);
// The two keys point at different kinds of column: a contact person is found by its own code in
// column 7, a visit by the ROWID in header column 0. That is why IDVisit is a GUID here and
// IDContactPerson is text.
const FOREIGN_KEY_DEF kVisitPersonKeys[] = {
    {7, 7, &g_dbfContactPerson},  // IDContactPerson -> CPER.IDCPerson
    {8, 0, &g_dbfVisit},  // IDVisit -> VIST.ROWID
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kPhotoFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVisit", 'B', {}, 16, 0, {}},                  // 7
    {"IDClient", 'C', {}, 30, 0, {}},                 // 8
    {"Name", 'C', {}, 64, 0, {}},                     // 9
    {"Comment", 'M', {}, 4, 0, {}},                   // 10
};
const uint16_t kPhotoTypes[] = {
    REPLICATION_HEADER_TYPES, FT_GUID, FT_TEXT, FT_TEXT, FT_MEMO,
};
static_assert(std::size(kPhotoFields) == 11 && std::size(kPhotoTypes) == 11);
// A photo refers both to its visit and directly to the client. The visit's delete hook does not
// touch this table.
const FOREIGN_KEY_DEF kPhotoKeys[] = {
    {7, 0, &g_dbfVisit},  // IDVisit -> VIST.ROWID
    {8, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kVisitPlanFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"Type", 'C', {}, 8, 0, {}},                      // 7
    {"RPattern", 'C', {}, 1, 0, {}},                  // 8
    {"ROption", 'C', {}, 14, 0, {}},                  // 9
    {"Name", 'C', {}, 20, 0, {}},                     // 10
    {"Description", 'C', {}, 60, 0, {}},              // 11
    {"Start", 'B', {}, 7, 0, {}},                     // 12
    {"UserUID", 'C', {}, 6, 0, {}},                   // 13
};
const uint16_t kVisitPlanTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_DATETIME, FT_TEXT,
};
static_assert(std::size(kVisitPlanFields) == 14 && std::size(kVisitPlanTypes) == 14);

const FIELD_DESCRIPTOR kVisitPlanDetailFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVisitPlan", 'B', {}, 16, 0, {}},              // 7
    {"IDClient", 'C', {}, 30, 0, {}},                 // 8
    {"Order", 'N', {}, 6, 0, {}},                     // 9
    {"Comment", 'M', {}, 4, 0, {}},                   // 10
    {"UserUID", 'C', {}, 6, 0, {}},                   // 11
    {"IDVisitType", 'C', {}, 10, 0, {}},              // 12
};
const uint16_t kVisitPlanDetailTypes[] = {
    REPLICATION_HEADER_TYPES, FT_GUID, FT_TEXT, FT_INTEGER,
    FT_MEMO, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kVisitPlanDetailFields) == 13 && std::size(kVisitPlanDetailTypes) == 13);
// Only the client is declared as a reference. IDVisitPlan holds a GUID too, but it has no entry in
// this list.
const FOREIGN_KEY_DEF kVisitPlanDetailKeys[] = {
    {8, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {0, 0, nullptr},
};

// Date comes first here, which puts IDVisitPlan and IDClient one column later than in the plan
// detail table: 8 and 9 instead of 7 and 8. The two column enums cannot be exchanged.
const FIELD_DESCRIPTOR kVisitPlanCalendarFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"Date", 'B', {}, 7, 0, {}},                      // 7
    {"IDVisitPlan", 'B', {}, 16, 0, {}},              // 8
    {"IDClient", 'C', {}, 30, 0, {}},                 // 9
    {"Comment", 'M', {}, 4, 0, {}},                   // 10
    {"UserUID", 'C', {}, 6, 0, {}},                   // 11
    {"IDVisitType", 'C', {}, 10, 0, {}},              // 12
};
const uint16_t kVisitPlanCalendarTypes[] = {
    REPLICATION_HEADER_TYPES, FT_DATETIME, FT_GUID, FT_TEXT,
    FT_MEMO, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kVisitPlanCalendarFields) == 13 && std::size(kVisitPlanCalendarTypes) == 13);
// The client sits in column 9 of this table, hence 9 where the plan detail's key has 8.
const FOREIGN_KEY_DEF kVisitPlanCalendarKeys[] = {
    {9, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {0, 0, nullptr},
};

}  // namespace

const TABLE_DEFINITION CDbfVisitType::s_definition = {
    21, OPEN_ALWAYS, -1, L"VSTY", kVisitTypeTypes, 0, FT_ALIGN_RIGHT, nullptr, {kVisitTypeFields}, 1};

DEFINE_CLASS_RECORD(CDbfVisitType, CDatabaseFileDBF);

// The key list is the eighth value; tables without references pass nullptr there. The address of
// g_dbfClient in that list can be taken before the object is constructed, but its contents must
// not be used until then.
const TABLE_DEFINITION CDbfVisit::s_definition = {
    20, OPEN_ALWAYS, -1, L"VIST", kVisitTypes, 0, FT_ALIGN_RIGHT, kVisitKeys, {kVisitFields}, 1};

DEFINE_CLASS_RECORD(CDbfVisit, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfVisitPerson::s_definition = {
    9, OPEN_ALWAYS, -1, L"VPER", kVisitPersonTypes, 0, FT_ALIGN_RIGHT, kVisitPersonKeys, {kVisitPersonFields}, 1};

DEFINE_CLASS_RECORD(CDbfVisitPerson, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfPhoto::s_definition = {
    11, OPEN_ALWAYS, -1, L"FOTO", kPhotoTypes, 0, FT_ALIGN_RIGHT, kPhotoKeys, {kPhotoFields}, 1};

DEFINE_CLASS_RECORD(CDbfPhoto, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfVisitPlan::s_definition = {
    14, OPEN_ALWAYS, -1, L"VSPL", kVisitPlanTypes, 0, FT_ALIGN_RIGHT, nullptr, {kVisitPlanFields}, 1};

DEFINE_CLASS_RECORD(CDbfVisitPlan, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfVisitPlanDetail::s_definition = {
    13, OPEN_ALWAYS, -1, L"VPLD", kVisitPlanDetailTypes, 0, FT_ALIGN_RIGHT, kVisitPlanDetailKeys, {kVisitPlanDetailFields}, 1};

DEFINE_CLASS_RECORD(CDbfVisitPlanDetail, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfVisitPlanCalendar::s_definition = {
    13, OPEN_ALWAYS, -1, L"VPLC", kVisitPlanCalendarTypes, 0, FT_ALIGN_RIGHT, kVisitPlanCalendarKeys, {kVisitPlanCalendarFields}, 1};

DEFINE_CLASS_RECORD(CDbfVisitPlanCalendar, CDatabaseFileDBF);

namespace {

// Every table below keeps the visit's ROWID in column 7.
constexpr int kIdVisitColumn = 7;

// Deletes the rows of a table whose IDVisit is the visit, one by one through the table's own
// delete (its references are checked and its record hook runs); a row that stays is passed
// over and the others still go. With openOnly, closed documents (ROWSTAT "B") stay.
void DeleteRowsOfVisit(CDatabaseFile& table, const CString& visit, bool openOnly) {
    // The identifiers are gathered first and the deletes follow, so that no row is removed under
    // the recordset that is walking the table. The inner block ends that recordset before the
    // first delete.
    std::vector<CString> rowIds;
    {
        CRecordsetMaster rows(&table);
        rows.SetCriteria(kIdVisitColumn, std::make_unique<CCriteriaString>(visit.Text(), CCriteria::kEqual), 0, true);
        // With rows in the states "N", "B" and "N", this leaves two identifiers to delete and the
        // "B" row is never listed.
        if (openOnly)
            rows.SetCriteria(replication::kRowState, std::make_unique<CCriteriaString>(L"B", CCriteria::kNotEqual), 0,
                             false);
        for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
            rowIds.push_back(rows.GetField(replication::kRowId).GetText());
    }
    // Each row is looked up afresh by its ROWID. One that has disappeared in the meantime, for
    // example through the hook of an earlier delete, makes MoveFirst return false and is skipped.
    for (const CString& rowId : rowIds) {
        CRecordsetMaster row(&table);
        row.SetCriteria(replication::kRowId, std::make_unique<CCriteriaString>(rowId.Text(), CCriteria::kEqual), 0, true);
        if (row.MoveFirst(true)) (void)row.Delete();
    }
}

}  // namespace

int CDbfVisit::OnRecordChange(CRecordset* recordset, int action) {
    // The start is set before the base hook runs and replaces any start the caller had put in the
    // row.
    if (recordset && action == replication::kInsert) {
        recordset->GetField(kDateStart).SetNow();
    } else if (recordset && action == replication::kDelete) {
        // The text is copied out while the recordset still stands on the visit, and it serves as
        // the key for all five tables.
        const CString visit = recordset->GetField(replication::kRowId).GetText();
        // A row without an identifier names no visit: an empty key would match every unlinked row.
        if (!visit.IsEmpty()) {
            // Orders alone are filtered by state: a visit with one open and one closed order loses
            // the open one, and the closed one keeps its IDVisit. The four calls below take rows
            // in any state.
            DeleteRowsOfVisit(g_dbfOrder, visit, true);
            DeleteRowsOfVisit(g_dbfResearch, visit, false);
            DeleteRowsOfVisit(g_dbfQuestionaire, visit, false);
            DeleteRowsOfVisit(g_dbfReclaim, visit, false);
            DeleteRowsOfVisit(g_dbfReceivable, visit, false);
        }
    }
    // The base hook comes last, when the dependent rows have already been dealt with. Its result
    // is the only one returned, so a dependent row that could not be deleted does not show in it.
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}
