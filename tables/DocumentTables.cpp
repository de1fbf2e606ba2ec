/*
 * Defines seven DBF tables, from cash and receivables to reclaims and journeys. Each has a field
 * array, a parallel type array and, for three of them, a foreign-key list, joined in its
 * s_definition. The record hooks add what the definitions don't express: deleting a cash or
 * reclaim row first deletes its detail rows through DeleteDependants, and a new journey gets a
 * generated id. Each hook ends in the base class hook and returns its result.
 */
#include "tables/DocumentTables.h"

#include <iterator>
#include <memory>

#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "resources/StringIds.h"

#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/VisitTables.h"

namespace {

// Column numbers are positions: the header takes 0 to 6, so IDCash is 7. Foreign keys and hooks
// address columns by number, so a field inserted in the middle shifts all later ones.
const FIELD_DESCRIPTOR kCashFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDCash", 'C', {}, 10, 0, {}},                   // 7
    {"IDCurrency", 'C', {}, 3, 0, {}},                // 8
    {"Name", 'C', {}, 20, 0, {}},                     // 9
    {"Credit", 'N', {}, 12, 2, {}},                   // 10
    {"Comment", 'M', {}, 4, 0, {}},                   // 11
};
// Entry i gives the type of field i above, so both arrays must change together. The DBF type alone
// doesn't decide it: an N field can be FT_MONEY, as Credit is, or FT_DECIMAL or FT_FLAG in the
// tables below.
const uint16_t kCashTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_MONEY, FT_MEMO,
};
// Seven header columns plus five own make 12. The same count is the first value of s_definition
// and has to be changed there too when a column is added.
static_assert(std::size(kCashFields) == 12 && std::size(kCashTypes) == 12);

// IDCash repeats the key of the cash table, but no foreign key is declared for it;
// CDbfCash::OnRecordChange ties the two on deletion.
const FIELD_DESCRIPTOR kCashDetailFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDCash", 'C', {}, 10, 0, {}},                   // 7
    {"Date", 'B', {}, 7, 0, {}},                      // 8
    {"Amount", 'N', {}, 12, 2, {}},                   // 9
    {"Balance", 'N', {}, 12, 2, {}},                  // 10
    {"IO", 'C', {}, 1, 0, {}},                        // 11
    {"Type", 'C', {}, 2, 0, {}},                      // 12
    {"Reference", 'C', {}, 15, 0, {}},                // 13
    {"Comment", 'M', {}, 4, 0, {}},                   // 14
    {"IDDoc", 'C', {}, 13, 0, {}},                    // 15
    {"IDClient", 'C', {}, 30, 0, {}},                 // 16
    {"IDClientT", 'C', {}, 80, 0, {}},                // 17
    {"Purpose", 'C', {}, 30, 0, {}},                  // 18
    {"IDPaymentType", 'C', {}, 15, 0, {}},            // 19
};
const uint16_t kCashDetailTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_DATETIME, FT_MONEY,
    FT_MONEY, FT_TEXT, FT_TEXT, FT_TEXT, FT_MEMO, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kCashDetailFields) == 20 && std::size(kCashDetailTypes) == 20);

// The width of a DBF numeric field includes the decimal point, so Total with 12 and 2 decimals
// holds at most 999999999.99.
const FIELD_DESCRIPTOR kReceivableFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVisit", 'B', {}, 16, 0, {}},                  // 7
    {"IDClient", 'C', {}, 30, 0, {}},                 // 8
    {"IDOrder", 'C', {}, 13, 0, {}},                  // 9
    {"Total", 'N', {}, 12, 2, {}},                    // 10
    {"DateIssue", 'B', {}, 7, 0, {}},                 // 11
    {"DateDue", 'B', {}, 7, 0, {}},                   // 12
    {"Comment", 'M', {}, 4, 0, {}},                   // 13
    {"NotPaid", 'N', {}, 12, 2, {}},                  // 14
    {"DatePaid", 'B', {}, 7, 0, {}},                  // 15
    {"IDPaymentType", 'C', {}, 15, 0, {}},            // 16
    {"NotAcked", 'N', {}, 1, 0, {}},                  // 17
};
const uint16_t kReceivableTypes[] = {
    REPLICATION_HEADER_TYPES, FT_GUID, FT_TEXT, FT_TEXT,
    FT_MONEY, FT_DATETIME, FT_DATETIME, FT_MEMO, FT_MONEY, FT_DATETIME, FT_TEXT, FT_FLAG,
};
static_assert(std::size(kReceivableFields) == 18 && std::size(kReceivableTypes) == 18);
// Each entry is own column, referenced column, referenced table; the entry with a null table
// closes the list. IDVisit refers to column 0, the visit's ROWID, and is a 16-byte FT_GUID,
// whereas IDClient refers to the text key in column 7.
const FOREIGN_KEY_DEF kReceivableKeys[] = {
    {8, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {7, 0, &g_dbfVisit},  // IDVisit -> VIST.ROWID
    {16, 7, &g_dbfPaymentType},  // IDPaymentType -> PMTT.IDPayType
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kDeliveryFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDDelivery", 'C', {}, 30, 0, {}},               // 7
    {"IDOrder", 'C', {}, 13, 0, {}},                  // 8
    {"IDInvoice", 'C', {}, 15, 0, {}},                // 9
    {"IDClient", 'C', {}, 30, 0, {}},                 // 10
    {"DateShipped", 'B', {}, 7, 0, {}},               // 11
    {"State", 'C', {}, 15, 0, {}},                    // 12
    {"DateState", 'B', {}, 7, 0, {}},                 // 13
    {"DateDelivery", 'B', {}, 7, 0, {}},              // 14
    {"COD", 'N', {}, 12, 2, {}},                      // 15
    {"Carrier", 'C', {}, 64, 0, {}},                  // 16
    {"Comment", 'M', {}, 4, 0, {}},                   // 17
};
const uint16_t kDeliveryTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DATETIME, FT_TEXT, FT_DATETIME, FT_DATETIME, FT_MONEY, FT_TEXT, FT_MEMO,
};
static_assert(std::size(kDeliveryFields) == 18 && std::size(kDeliveryTypes) == 18);
// Only the client is declared as a reference; IDOrder and IDInvoice are plain text columns here.
const FOREIGN_KEY_DEF kDeliveryKeys[] = {
    {10, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {0, 0, nullptr},
};

// Prices keep four decimals and quantities three: 12 with 4 reaches 9999999.9999, and 10 with 3
// reaches 999999.999.
const FIELD_DESCRIPTOR kReclaimFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVisit", 'B', {}, 16, 0, {}},                  // 7
    {"IDReclaim", 'C', {}, 13, 0, {}},                // 8
    {"IDClient", 'C', {}, 30, 0, {}},                 // 9
    {"IDProduct", 'C', {}, 30, 0, {}},                // 10
    {"IDOrder", 'C', {}, 13, 0, {}},                  // 11
    {"Warranty", 'N', {}, 1, 0, {}},                  // 12
    {"Complete", 'N', {}, 1, 0, {}},                  // 13
    {"DateReclaim", 'B', {}, 7, 0, {}},               // 14
    {"PriceOriginal", 'N', {}, 12, 4, {}},            // 15
    {"PriceRevalue", 'N', {}, 12, 4, {}},             // 16
    {"PcsRevalue", 'N', {}, 10, 3, {}},               // 17
    {"IDProductSupply", 'C', {}, 30, 0, {}},          // 18
    {"PriceSupply", 'N', {}, 12, 4, {}},              // 19
    {"PcsSupply", 'N', {}, 10, 3, {}},                // 20
    {"IDProductSupply2", 'C', {}, 30, 0, {}},         // 21
    {"PriceSupply2", 'N', {}, 12, 4, {}},             // 22
    {"PcsSupply2", 'N', {}, 10, 3, {}},               // 23
    {"Comment", 'M', {}, 4, 0, {}},                   // 24
    {"ReclaimPcs", 'N', {}, 10, 3, {}},               // 25
};
const uint16_t kReclaimTypes[] = {
    REPLICATION_HEADER_TYPES, FT_GUID, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_FLAG, FT_FLAG, FT_DATETIME, FT_MONEY, FT_MONEY, FT_DECIMAL, FT_TEXT, FT_MONEY, FT_DECIMAL,
    FT_TEXT, FT_MONEY, FT_DECIMAL, FT_MEMO, FT_DECIMAL,
};
static_assert(std::size(kReclaimFields) == 26 && std::size(kReclaimTypes) == 26);
const FOREIGN_KEY_DEF kReclaimKeys[] = {
    {9, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {7, 0, &g_dbfVisit},  // IDVisit -> VIST.ROWID
    {0, 0, nullptr},
};

// IDReclaim is 15 wide here and 13 in the reclaim table, so a full-length reclaim id fits.
// CDbfReclaim::OnRecordChange finds the items by this text.
const FIELD_DESCRIPTOR kReclaimItemFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDReclaim", 'C', {}, 15, 0, {}},                // 7
    {"IDProduct", 'C', {}, 30, 0, {}},                // 8
    {"IDItem", 'C', {}, 32, 0, {}},                   // 9
    {"Count", 'N', {}, 10, 3, {}},                    // 10
    {"Comment", 'M', {}, 4, 0, {}},                   // 11
    {"Expiration", 'B', {}, 7, 0, {}},                // 12
};
const uint16_t kReclaimItemTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DECIMAL, FT_MEMO, FT_DATETIME,
};
static_assert(std::size(kReclaimItemFields) == 13 && std::size(kReclaimItemTypes) == 13);

// OdoBefore and OdoAfter are text, not numbers: compared as text, 900 sorts after 1000, so
// ordering or subtracting them needs a conversion first.
const FIELD_DESCRIPTOR kJourneyFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDJourney", 'C', {}, 15, 0, {}},                // 7
    {"Plate", 'C', {}, 15, 0, {}},                    // 8
    {"Driver", 'C', {}, 20, 0, {}},                   // 9
    {"Course", 'C', {}, 20, 0, {}},                   // 10
    {"Purpose", 'C', {}, 20, 0, {}},                  // 11
    {"OdoBefore", 'C', {}, 8, 0, {}},                 // 12
    {"OdoAfter", 'C', {}, 8, 0, {}},                  // 13
    {"DepartureTime", 'B', {}, 7, 0, {}},             // 14
    {"ArrivalTime", 'B', {}, 7, 0, {}},               // 15
};
const uint16_t kJourneyTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_DATETIME, FT_DATETIME,
};
static_assert(std::size(kJourneyFields) == 16 && std::size(kJourneyTypes) == 16);

}  // namespace

// OPEN_ALWAYS is the Win32 mode that creates a missing file instead of failing. The null before
// the field array is the foreign-key slot: this table declares none.
const TABLE_DEFINITION CDbfCash::s_definition = {
    12, OPEN_ALWAYS, -1, L"CASH", kCashTypes, 0, FT_ALIGN_RIGHT, nullptr, {kCashFields}, 1};

DEFINE_CLASS_RECORD(CDbfCash, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfCashDetail::s_definition = {
    20, OPEN_ALWAYS, -1, L"CSHD", kCashDetailTypes, 0, FT_ALIGN_RIGHT, nullptr, {kCashDetailFields}, 1};

DEFINE_CLASS_RECORD(CDbfCashDetail, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfReceivable::s_definition = {
    18, OPEN_ALWAYS, -1, L"RECV", kReceivableTypes, 0, FT_ALIGN_RIGHT, kReceivableKeys, {kReceivableFields}, 1};

DEFINE_CLASS_RECORD(CDbfReceivable, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfDelivery::s_definition = {
    18, OPEN_ALWAYS, -1, L"DLVR", kDeliveryTypes, 0, FT_ALIGN_RIGHT, kDeliveryKeys, {kDeliveryFields}, 1};

DEFINE_CLASS_RECORD(CDbfDelivery, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfReclaim::s_definition = {
    26, OPEN_ALWAYS, -1, L"RECL", kReclaimTypes, 0, FT_ALIGN_RIGHT, kReclaimKeys, {kReclaimFields}, 1};

DEFINE_CLASS_RECORD(CDbfReclaim, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfReclaimItem::s_definition = {
    13, OPEN_ALWAYS, -1, L"RECI", kReclaimItemTypes, 0, FT_ALIGN_RIGHT, nullptr, {kReclaimItemFields}, 1};

DEFINE_CLASS_RECORD(CDbfReclaimItem, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfJourney::s_definition = {
    16, OPEN_ALWAYS, -1, L"JRNY", kJourneyTypes, 0, FT_ALIGN_RIGHT, nullptr, {kJourneyFields}, 1};

DEFINE_CLASS_RECORD(CDbfJourney, CDatabaseFileDBF);

namespace {

// Deletes the rows of a table whose column holds the key. Each row goes through its own table's
// hook, so one the server already has leaves a deletion record.
void DeleteDependants(CDatabaseFile& table, int column, CField& key) {
    // The key's text is taken once, before any row is deleted, so the criterion doesn't go back to
    // the caller's field during the loop.
    const CString id = key.GetText();
    CRecordsetMaster rows(&table);
    rows.SetCriteria(column, std::make_unique<CCriteriaString>(id.Text(), CCriteria::kEqual), 0, true);
    // Starts again at the first row each time, because a deleted row no longer matches: with three
    // details the loop deletes three times and the fourth MoveFirst returns false.
    while (rows.MoveFirst(true)) {
        if (!rows.Delete()) break;  // a row that stays would be met again
    }
}

}  // namespace

// Action 2 is a deletion. The details go before the base class handles the cash row, while the
// recordset still gives its IDCash. With a null recordset there is no key to read, so only the
// base hook runs.
int CDbfCash::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == 2) DeleteDependants(g_dbfCashDetail, CDbfCashDetail::kIdCash, recordset->GetField(kIdCash));
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// Adds nothing of its own; rows deleted along with their cash row pass through here to the base
// hook.
int CDbfCashDetail::OnRecordChange(CRecordset* recordset, int action) {
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// Follows the cash pattern: the items are looked up by the reclaim's IDReclaim and deleted before
// the base hook gets the reclaim.
int CDbfReclaim::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == 2)
        DeleteDependants(g_dbfReclaimItem, CDbfReclaimItem::kIdReclaim, recordset->GetField(kIdReclaim));
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

int CDbfReclaimItem::OnRecordChange(CRecordset* recordset, int action) {
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// Action 0 is a new row. The id is written before the base hook runs, so the hook gets the row
// with it. If the template can't be loaded or GenerateId fails, IDJourney is left as it was and
// the row still goes on to the base class.
int CDbfJourney::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == 0) {
        CString id;
        if (CString* idTemplate = LoadTempString(IDS_IDTEMPLATE_3760))
            if (SUCCEEDED(GenerateId(this, kIdJourney, idTemplate->Text(), &id)))
                recordset->GetField(kIdJourney).SetText(id.Text());
    }
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}
