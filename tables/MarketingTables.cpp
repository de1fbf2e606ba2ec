/*
 * Lays out the field research and promotion tables and adds the extra work that two of them do
 * when a row changes. A table is described by two parallel arrays, stored columns and their types,
 * which its s_definition joins and the constructor hands to CDatabaseFileDBF. Column numbers in
 * the header's enums and in the foreign keys are positions in these arrays, so moving a column
 * means changing them too. Both OnRecordChange methods do their own work first, then pass the call
 * on to the base class and return its result.
 */
#include "tables/MarketingTables.h"

#include <iterator>
#include <memory>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"

#include "tables/DbfGroup.h"
#include "tables/ClientTables.h"
#include "tables/VisitTables.h"

namespace {

// Letter and width do not settle how a column is read: 'B' is an 8-byte integer here, and in the
// tables below also a 7-byte date, a 4-byte integer or a 16-byte GUID. The type array tells them
// apart.
const FIELD_DESCRIPTOR kProductMarketingFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDProductMarketing", 'C', {}, 30, 0, {}},       // 7
    {"IDManufacturer", 'C', {}, 15, 0, {}},           // 8
    {"Group1", 'C', {}, 15, 0, {}},                   // 9
    {"Group2", 'C', {}, 15, 0, {}},                   // 10
    {"Name", 'C', {}, 50, 0, {}},                     // 11
    {"EAN", 'C', {}, 20, 0, {}},                      // 12
    {"MarketShare", 'N', {}, 5, 2, {}},               // 13
    {"FaceSize", 'N', {}, 5, 2, {}},                  // 14
    {"PriceMask", 'B', {}, 8, 0, {}},                 // 15
    {"StockMask", 'B', {}, 8, 0, {}},                 // 16
};
// Entry n types column n, header included: MarketShare is column 13, the seventh after the header,
// and so is its FT_DECIMAL. Two swapped entries would still pass the count check below.
const uint16_t kProductMarketingTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_DECIMAL, FT_DECIMAL, FT_INT64, FT_INT64,
};
// Seven header columns and ten own ones make 17. A column added to one array alone stops the build
// here, but the count in s_definition is a separate number to be raised by hand.
static_assert(std::size(kProductMarketingFields) == 17 && std::size(kProductMarketingTypes) == 17);

// Pcs4Name stands at 26, away from Pcs1Name to Pcs3Name at 15 to 17, so its position cannot be
// reckoned from the digit in the name.
const FIELD_DESCRIPTOR kMarketingResearchFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDResearch", 'C', {}, 10, 0, {}},               // 7
    {"DateStart", 'B', {}, 7, 0, {}},                 // 8
    {"DateEnd", 'B', {}, 7, 0, {}},                   // 9
    {"Name", 'C', {}, 16, 0, {}},                     // 10
    {"Description", 'C', {}, 70, 0, {}},              // 11
    {"Status", 'C', {}, 1, 0, {}},                    // 12
    {"Priority", 'N', {}, 3, 0, {}},                  // 13
    {"IDVisitType", 'C', {}, 10, 0, {}},              // 14
    {"Pcs1Name", 'C', {}, 16, 0, {}},                 // 15
    {"Pcs2Name", 'C', {}, 16, 0, {}},                 // 16
    {"Pcs3Name", 'C', {}, 16, 0, {}},                 // 17
    {"UFTabName", 'C', {}, 16, 0, {}},                // 18
    {"PriceMask", 'B', {}, 8, 0, {}},                 // 19
    {"StockMask", 'B', {}, 8, 0, {}},                 // 20
    {"HideFields", 'B', {}, 4, 0, {}},                // 21
    {"ResearchTabName", 'C', {}, 32, 0, {}},          // 22
    {"QuestionTabName", 'C', {}, 32, 0, {}},          // 23
    {"HideResearch", 'N', {}, 1, 0, {}},              // 24
    {"HideQuestionaire", 'N', {}, 1, 0, {}},          // 25
    {"Pcs4Name", 'C', {}, 16, 0, {}},                 // 26
};
const uint16_t kMarketingResearchTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_DATETIME, FT_DATETIME,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_INTEGER, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_INT64, FT_INT64,
    FT_INT32, FT_TEXT, FT_TEXT, FT_FLAG, FT_FLAG, FT_TEXT,
};
static_assert(std::size(kMarketingResearchFields) == 27 && std::size(kMarketingResearchTypes) == 27);

// IDProductOrQuestion takes either kind of ID whole: IDProductMarketing is 30 wide and IDQuestion
// 15. Neither it nor IDResearch is declared as a foreign key;
// CDbfMarketingResearch::OnRecordChange keeps these rows in step with their research.
const FIELD_DESCRIPTOR kMarketingDetailFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDResearch", 'C', {}, 10, 0, {}},               // 7
    {"IDProductOrQuestion", 'C', {}, 30, 0, {}},      // 8
    {"IDType", 'C', {}, 1, 0, {}},                    // 9
    {"Number", 'N', {}, 3, 0, {}},                    // 10
    {"PriceMask", 'B', {}, 8, 0, {}},                 // 11
    {"StockMask", 'B', {}, 8, 0, {}},                 // 12
    {"Pcs", 'N', {}, 10, 3, {}},                      // 13
};
const uint16_t kMarketingDetailTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_INTEGER, FT_INT64, FT_INT64, FT_DECIMAL,
};
static_assert(std::size(kMarketingDetailFields) == 14 && std::size(kMarketingDetailTypes) == 14);

const FIELD_DESCRIPTOR kMarketingClientFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDResearch", 'C', {}, 10, 0, {}},               // 7
    {"IDClient", 'C', {}, 40, 0, {}},                 // 8
    {"IDType", 'C', {}, 1, 0, {}},                    // 9
};
const uint16_t kMarketingClientTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kMarketingClientFields) == 10 && std::size(kMarketingClientTypes) == 10);
// An entry gives the own column, the column in the other table, and that table. All three start
// from column 8, because an addressee may be a client or a group of either kind, which IDType
// tells. No count is passed along, so the entry with the null table has to stay last.
const FOREIGN_KEY_DEF kMarketingClientKeys[] = {
    {8, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {8, 7, &g_dbfClientGroup1},  // IDClient -> CLG1.IDGroup
    {8, 7, &g_dbfClientGroup2},  // IDClient -> CLG2.IDGroup
    {0, 0, nullptr},
};

// FacesPcs at 15 separates Pcs1 from Pcs2, and Pcs4 follows the memo at 19. Code that needs the
// four Pcs columns has to name each position instead of stepping from one to the next.
const FIELD_DESCRIPTOR kResearchFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVisit", 'B', {}, 16, 0, {}},                  // 7
    {"IDResearch", 'C', {}, 10, 0, {}},               // 8
    {"IDClient", 'C', {}, 30, 0, {}},                 // 9
    {"IDProductMarketing", 'C', {}, 30, 0, {}},       // 10
    {"Found", 'C', {}, 1, 0, {}},                     // 11
    {"Action", 'C', {}, 1, 0, {}},                    // 12
    {"DisplayPrice", 'N', {}, 12, 4, {}},             // 13
    {"Pcs1", 'N', {}, 10, 3, {}},                     // 14
    {"FacesPcs", 'N', {}, 10, 3, {}},                 // 15
    {"Pcs2", 'N', {}, 10, 3, {}},                     // 16
    {"Pcs3", 'N', {}, 10, 3, {}},                     // 17
    {"Comment", 'M', {}, 4, 0, {}},                   // 18
    {"Pcs4", 'N', {}, 10, 3, {}},                     // 19
};
const uint16_t kResearchTypes[] = {
    REPLICATION_HEADER_TYPES, FT_GUID, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_MONEY, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_MEMO, FT_DECIMAL,
};
static_assert(std::size(kResearchFields) == 20 && std::size(kResearchTypes) == 20);
// A result points to its visit by row ID, column 0 of the replication header, so a zero in the
// middle number is a real column and not the end of the list. IDResearch and IDProductMarketing
// have no entry.
const FOREIGN_KEY_DEF kResearchKeys[] = {
    {7, 0, &g_dbfVisit},  // IDVisit -> VIST.ROWID
    {9, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kQuestionFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDQuestion", 'C', {}, 15, 0, {}},               // 7
    {"Name", 'C', {}, 50, 0, {}},                     // 8
    {"Flags", 'C', {}, 10, 0, {}},                    // 9
    {"Default", 'C', {}, 64, 0, {}},                  // 10
    {"Comment", 'M', {}, 4, 0, {}},                   // 11
};
const uint16_t kQuestionTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_MEMO,
};
static_assert(std::size(kQuestionFields) == 12 && std::size(kQuestionTypes) == 12);

const FIELD_DESCRIPTOR kQuestionSelFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDQuestion", 'C', {}, 15, 0, {}},               // 7
    {"IDItem", 'C', {}, 64, 0, {}},                   // 8
    {"Name", 'C', {}, 64, 0, {}},                     // 9
};
const uint16_t kQuestionSelTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kQuestionSelFields) == 10 && std::size(kQuestionSelTypes) == 10);

// Data is 64 wide, like Default in the question table and IDItem in the selection table, so a
// value of either fits whole.
const FIELD_DESCRIPTOR kQuestionaireFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVisit", 'B', {}, 16, 0, {}},                  // 7
    {"IDResearch", 'C', {}, 10, 0, {}},               // 8
    {"IDClient", 'C', {}, 30, 0, {}},                 // 9
    {"IDQuestion", 'C', {}, 15, 0, {}},               // 10
    {"Data", 'C', {}, 64, 0, {}},                     // 11
};
const uint16_t kQuestionaireTypes[] = {
    REPLICATION_HEADER_TYPES, FT_GUID, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT,
};
static_assert(std::size(kQuestionaireFields) == 12 && std::size(kQuestionaireTypes) == 12);
// Same links at the same positions as in kResearchKeys, since both tables begin with IDVisit,
// IDResearch and IDClient.
const FOREIGN_KEY_DEF kQuestionaireKeys[] = {
    {7, 0, &g_dbfVisit},  // IDVisit -> VIST.ROWID
    {9, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kPromoFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDPromo", 'C', {}, 16, 0, {}},                  // 7
    {"Name", 'C', {}, 64, 0, {}},                     // 8
    {"DateStart", 'B', {}, 7, 0, {}},                 // 9
    {"DateEnd", 'B', {}, 7, 0, {}},                   // 10
    {"PurchaseDate", 'B', {}, 7, 0, {}},              // 11
    {"Comment", 'M', {}, 4, 0, {}},                   // 12
};
const uint16_t kPromoTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_DATETIME,
    FT_DATETIME, FT_DATETIME, FT_MEMO,
};
static_assert(std::size(kPromoFields) == 13 && std::size(kPromoTypes) == 13);

const FIELD_DESCRIPTOR kPromoDetailFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDPromo", 'C', {}, 16, 0, {}},                  // 7
    {"IDProduct", 'C', {}, 30, 0, {}},                // 8
    {"Price", 'N', {}, 12, 4, {}},                    // 9
};
const uint16_t kPromoDetailTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_MONEY,
};
static_assert(std::size(kPromoDetailFields) == 10 && std::size(kPromoDetailTypes) == 10);
// Only the promotion is declared; IDProduct has no entry.
const FOREIGN_KEY_DEF kPromoDetailKeys[] = {
    {7, 7, &g_dbfPromo},  // IDPromo -> PROM.IDPromo
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kPromoClientFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDPromo", 'C', {}, 16, 0, {}},                  // 7
    {"IDClient", 'C', {}, 30, 0, {}},                 // 8
    {"Type", 'C', {}, 1, 0, {}},                      // 9
};
const uint16_t kPromoClientTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kPromoClientFields) == 10 && std::size(kPromoClientTypes) == 10);
const FOREIGN_KEY_DEF kPromoClientKeys[] = {
    {7, 7, &g_dbfPromo},  // IDPromo -> PROM.IDPromo
    {0, 0, nullptr},
};

}  // namespace

// The first number is the length of both arrays and has to follow them. OPEN_ALWAYS is the Win32
// mode that opens an existing file and creates a missing one. The null pointer stands where other
// tables pass their key list.
const TABLE_DEFINITION CDbfProductMarketing::s_definition = {
    17, OPEN_ALWAYS, -1, L"PRMK", kProductMarketingTypes, 0, FT_ALIGN_RIGHT, nullptr, {kProductMarketingFields}, 1};

DEFINE_CLASS_RECORD(CDbfProductMarketing, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfMarketingResearch::s_definition = {
    27, OPEN_ALWAYS, -1, L"MRRS", kMarketingResearchTypes, 0, FT_ALIGN_RIGHT, nullptr, {kMarketingResearchFields}, 1};

DEFINE_CLASS_RECORD(CDbfMarketingResearch, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfMarketingDetail::s_definition = {
    14, OPEN_ALWAYS, -1, L"MRDT", kMarketingDetailTypes, 0, FT_ALIGN_RIGHT, nullptr, {kMarketingDetailFields}, 1};

DEFINE_CLASS_RECORD(CDbfMarketingDetail, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfMarketingClient::s_definition = {
    10, OPEN_ALWAYS, -1, L"MRCL", kMarketingClientTypes, 0, FT_ALIGN_RIGHT, kMarketingClientKeys, {kMarketingClientFields}, 1};

DEFINE_CLASS_RECORD(CDbfMarketingClient, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfResearch::s_definition = {
    20, OPEN_ALWAYS, -1, L"RES", kResearchTypes, 0, FT_ALIGN_RIGHT, kResearchKeys, {kResearchFields}, 1};

DEFINE_CLASS_RECORD(CDbfResearch, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfQuestion::s_definition = {
    12, OPEN_ALWAYS, -1, L"QUES", kQuestionTypes, 0, FT_ALIGN_RIGHT, nullptr, {kQuestionFields}, 1};

DEFINE_CLASS_RECORD(CDbfQuestion, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfQuestionSel::s_definition = {
    10, OPEN_ALWAYS, -1, L"QSEL", kQuestionSelTypes, 0, FT_ALIGN_RIGHT, nullptr, {kQuestionSelFields}, 1};

DEFINE_CLASS_RECORD(CDbfQuestionSel, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfQuestionaire::s_definition = {
    12, OPEN_ALWAYS, -1, L"QNAR", kQuestionaireTypes, 0, FT_ALIGN_RIGHT, kQuestionaireKeys, {kQuestionaireFields}, 1};

DEFINE_CLASS_RECORD(CDbfQuestionaire, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfPromo::s_definition = {
    13, OPEN_ALWAYS, -1, L"PROM", kPromoTypes, 0, FT_ALIGN_RIGHT, nullptr, {kPromoFields}, 1};

DEFINE_CLASS_RECORD(CDbfPromo, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfPromoDetail::s_definition = {
    10, OPEN_ALWAYS, -1, L"PRDE", kPromoDetailTypes, 0, FT_ALIGN_RIGHT, kPromoDetailKeys, {kPromoDetailFields}, 1};

DEFINE_CLASS_RECORD(CDbfPromoDetail, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfPromoClient::s_definition = {
    10, OPEN_ALWAYS, -1, L"PRCL", kPromoClientTypes, 0, FT_ALIGN_RIGHT, kPromoClientKeys, {kPromoClientFields}, 1};

DEFINE_CLASS_RECORD(CDbfPromoClient, CDatabaseFileDBF);

// Carries an update or deletion of a research over to its MRDT rows before the base class handles
// the research row. A null recordset or another action goes straight to the base class. Rows that
// could not be deleted do not show in the return value.
int CDbfMarketingResearch::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && (action == replication::kUpdate || action == replication::kDelete)) {
        // Read before any row is deleted; both branches select by it. Research and detail tables
        // both keep the ID in column 7, but the constant of the same name in CDbfResearch is 8, so
        // the class in front of it matters.
        const CString id = recordset->GetField(kIdResearch).GetText();
        CRecordsetMaster details(&g_dbfMarketingDetail);
        // Just one of the two branches moves this criterion away, and afterwards the pointer is
        // empty.
        auto ofResearch = std::make_unique<CCriteriaString>(id.Text(), CCriteria::kEqual);
        if (action == replication::kUpdate) {
            // Every row is written, also one that already has the state: the server takes the
            // research's products and questions with it.
            const CString state = recordset->GetField(replication::kRowState).GetText();
            details.SetColumnForAll(replication::kRowState, state.Text(), CDbfMarketingDetail::kIdResearch,
                                    std::move(ofResearch));
        } else {
            // Each pass deletes the first match and starts again from the front, so it does not
            // matter where the cursor stands after a deletion. With three rows the fourth
            // MoveFirst finds nothing and ends the loop.
            details.SetCriteria(CDbfMarketingDetail::kIdResearch, std::move(ofResearch), 0, true);
            while (details.MoveFirst(true)) {
                if (!details.Delete()) break;  // a row that stays would be met again
            }
        }
    }
    // Reached also when the loop broke off, so the research row is handled even if some of its
    // details stayed.
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// DM is set for an update only. Doing the same for a new row could part DM from DC and make an
// untouched result look changed.
int CDbfResearch::OnRecordChange(CRecordset* recordset, int action) {
    // Also when the table is not stamped: the result entry tells untouched rows by DM = DC.
    if (recordset && action == replication::kUpdate) recordset->GetField(replication::kChanged).SetNow();
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}
