/*
 * Lays out the seven stock tables and keeps dependent rows in step with the rows they belong to.
 * Each table has a field list, a type list in the same order and, for three of them, a foreign key
 * list; its s_definition ties these together for the DBF base class. Five classes override
 * OnRecordChange, where action 0 is a new row, whose quantities are set to zero, and action 2 a
 * deletion, which first removes dependent rows from other tables through the global table objects.
 * Each override ends by returning the base class's result.
 */
#include "tables/StockTables.h"

#include <initializer_list>
#include <iterator>
#include <utility>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "tables/ClientTables.h"
#include "tables/ProductTables.h"

namespace {

// Deletes every row of the table whose columns hold the texts (each compared whole).
void DeleteRowsWhere(CDatabaseFile& table, std::initializer_list<std::pair<int, CString>> keys) {
    // A recordset of its own keeps these criteria and the moving row position away from the shared
    // cursors that forms may be standing on.
    CRecordsetMaster rows(&table);
    // The criteria add up: a row must match every pair, so each further pair narrows the deletion.
    // An empty list would set no criterion at all.
    for (const auto& [column, text] : keys)
        rows.SetCriteria(column, std::make_unique<CCriteriaString>(text.Text(), CCriteria::kEqual), 0, false);
    // The result of Delete is dropped, so a row that can't be deleted doesn't stop the loop and
    // the caller isn't told.
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) (void)rows.Delete();
}

// Stores a real 0, so that a new row doesn't start with empty quantities. The columns passed must
// be numeric ones of the recordset's own table, because the numbering differs from table to table.
void SetZero(CRecordset* recordset, std::initializer_list<int> columns) {
    for (int column : columns) recordset->GetField(column).SetDouble(0);
}

CString TextOf(CRecordset* recordset, int column) { return recordset->GetField(column).GetText(); }

// A field's position here is its column number. The replication header takes 0 to 6, so IDStock is
// 7, and the order must agree with the Column enum of the class. IDDoc is 30 wide, like IDClient
// in kStockBlockedFields, while the other stock tables give it 13.
const FIELD_DESCRIPTOR kStockFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDStock", 'C', {}, 15, 0, {}},                  // 7
    {"IDDoc", 'C', {}, 30, 0, {}},                    // 8
    {"Type", 'C', {}, 1, 0, {}},                      // 9
    {"State", 'C', {}, 1, 0, {}},                     // 10
    {"Flags", 'C', {}, 5, 0, {}},                     // 11
    {"Label", 'C', {}, 20, 0, {}},                    // 12
    {"Date", 'B', {}, 7, 0, {}},                      // 13
    {"Comment", 'M', {}, 4, 0, {}},                   // 14
};
// Runs parallel to kStockFields: entry n gives the type of field n, so a field added or moved
// there needs the same change here.
const uint16_t kStockTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_DATETIME, FT_MEMO,
};
// 7 header fields and 8 own ones make 15. The check catches a missing entry, but not two entries
// that have changed places.
static_assert(std::size(kStockFields) == 15 && std::size(kStockTypes) == 15);

// A DBF numeric field counts the decimal point and the sign in its width, so 10 with 3 decimals
// holds at most 999999.999, or -99999.999 below zero.
const FIELD_DESCRIPTOR kStockDetailFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDStock", 'C', {}, 15, 0, {}},                  // 7
    {"IDDoc", 'C', {}, 13, 0, {}},                    // 8
    {"IDProduct", 'C', {}, 30, 0, {}},                // 9
    {"StockPcs", 'N', {}, 10, 3, {}},                 // 10
    {"ReqPcs", 'N', {}, 10, 3, {}},                   // 11
    {"OldStockPcs", 'N', {}, 10, 3, {}},              // 12
    {"Blocked", 'N', {}, 10, 3, {}},                  // 13
    {"ClientBlocked", 'N', {}, 10, 3, {}},            // 14
};
const uint16_t kStockDetailTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL,
};
static_assert(std::size(kStockDetailFields) == 15 && std::size(kStockDetailTypes) == 15);
// Each entry gives the column here, the column in the referenced table and that table. The
// definition receives only a pointer to the list, so the entry with the null table has to stay
// last.
const FOREIGN_KEY_DEF kStockDetailKeys[] = {
    {9, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

// IDItem at 10 pushes the quantities one place down: StockPcs is 11 here but 10 in
// kStockDetailFields. Column constants of the two classes can't be exchanged.
const FIELD_DESCRIPTOR kStockItemFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDStock", 'C', {}, 15, 0, {}},                  // 7
    {"IDDoc", 'C', {}, 13, 0, {}},                    // 8
    {"IDProduct", 'C', {}, 30, 0, {}},                // 9
    {"IDItem", 'C', {}, 32, 0, {}},                   // 10
    {"StockPcs", 'N', {}, 10, 3, {}},                 // 11
    {"ReqPcs", 'N', {}, 10, 3, {}},                   // 12
    {"OldStPcs", 'N', {}, 10, 3, {}},                 // 13
    {"Comment", 'M', {}, 4, 0, {}},                   // 14
    {"Expiration", 'B', {}, 7, 0, {}},                // 15
};
const uint16_t kStockItemTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_MEMO, FT_DATETIME,
};
static_assert(std::size(kStockItemFields) == 16 && std::size(kStockItemTypes) == 16);

// The same columns as kStockFields, except that IDDoc is 13 wide, as in the line and item tables
// that are matched against it on deletion.
const FIELD_DESCRIPTOR kStockIOFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDStock", 'C', {}, 15, 0, {}},                  // 7
    {"IDDoc", 'C', {}, 13, 0, {}},                    // 8
    {"Type", 'C', {}, 1, 0, {}},                      // 9
    {"State", 'C', {}, 1, 0, {}},                     // 10
    {"Flags", 'C', {}, 5, 0, {}},                     // 11
    {"Label", 'C', {}, 20, 0, {}},                    // 12
    {"Date", 'B', {}, 7, 0, {}},                      // 13
    {"Comment", 'M', {}, 4, 0, {}},                   // 14
};
const uint16_t kStockIOTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_DATETIME, FT_MEMO,
};
static_assert(std::size(kStockIOFields) == 15 && std::size(kStockIOTypes) == 15);

// Matches kStockDetailFields up to column 12 and ends there, without the two blocked quantities: 7
// header fields and 6 own ones make 13.
const FIELD_DESCRIPTOR kStockIODetailFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDStock", 'C', {}, 15, 0, {}},                  // 7
    {"IDDoc", 'C', {}, 13, 0, {}},                    // 8
    {"IDProduct", 'C', {}, 30, 0, {}},                // 9
    {"StockPcs", 'N', {}, 10, 3, {}},                 // 10
    {"ReqPcs", 'N', {}, 10, 3, {}},                   // 11
    {"OldStockPcs", 'N', {}, 10, 3, {}},              // 12
};
const uint16_t kStockIODetailTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DECIMAL, FT_DECIMAL, FT_DECIMAL,
};
static_assert(std::size(kStockIODetailFields) == 13 && std::size(kStockIODetailTypes) == 13);
const FOREIGN_KEY_DEF kStockIODetailKeys[] = {
    {9, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

// Must keep the same column order as kStockItemFields, because both classes take their column
// numbers from StockItemColumns.
const FIELD_DESCRIPTOR kStockIOItemFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDStock", 'C', {}, 15, 0, {}},                  // 7
    {"IDDoc", 'C', {}, 13, 0, {}},                    // 8
    {"IDProduct", 'C', {}, 30, 0, {}},                // 9
    {"IDItem", 'C', {}, 32, 0, {}},                   // 10
    {"StockPcs", 'N', {}, 10, 3, {}},                 // 11
    {"ReqPcs", 'N', {}, 10, 3, {}},                   // 12
    {"OldStPcs", 'N', {}, 10, 3, {}},                 // 13
    {"Comment", 'M', {}, 4, 0, {}},                   // 14
    {"Expiration", 'B', {}, 7, 0, {}},                // 15
};
const uint16_t kStockIOItemTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_MEMO, FT_DATETIME,
};
static_assert(std::size(kStockIOItemFields) == 16 && std::size(kStockIOItemTypes) == 16);

const FIELD_DESCRIPTOR kStockBlockedFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDStock", 'C', {}, 15, 0, {}},                  // 7
    {"IDClient", 'C', {}, 30, 0, {}},                 // 8
    {"IDProduct", 'C', {}, 30, 0, {}},                // 9
    {"Pcs", 'N', {}, 10, 3, {}},                      // 10
};
const uint16_t kStockBlockedTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DECIMAL,
};
static_assert(std::size(kStockBlockedFields) == 11 && std::size(kStockBlockedTypes) == 11);
// The referenced column is 7 in all three tables, the first one after the replication header.
const FOREIGN_KEY_DEF kStockBlockedKeys[] = {
    {7, 7, &g_dbfStock},  // IDStock -> STCK.IDStock
    {8, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {9, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

}  // namespace

// The leading number is the column count, written by hand. It must change together with the arrays
// and the number in their static_assert, which doesn't look at this line.
const TABLE_DEFINITION CDbfStock::s_definition = {
    15, OPEN_ALWAYS, -1, L"STCK", kStockTypes, 0, FT_ALIGN_RIGHT, nullptr, {kStockFields}, 1};

DEFINE_CLASS_RECORD(CDbfStock, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfStockDetail::s_definition = {
    15, OPEN_ALWAYS, -1, L"STDE", kStockDetailTypes, 0, FT_ALIGN_RIGHT, kStockDetailKeys, {kStockDetailFields}, 1};

DEFINE_CLASS_RECORD(CDbfStockDetail, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfStockItem::s_definition = {
    16, OPEN_ALWAYS, -1, L"STIT", kStockItemTypes, 0, FT_ALIGN_RIGHT, nullptr, {kStockItemFields}, 1};

DEFINE_CLASS_RECORD(CDbfStockItem, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfStockIO::s_definition = {
    15, OPEN_ALWAYS, -1, L"STIO", kStockIOTypes, 0, FT_ALIGN_RIGHT, nullptr, {kStockIOFields}, 1};

DEFINE_CLASS_RECORD(CDbfStockIO, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfStockIODetail::s_definition = {
    13, OPEN_ALWAYS, -1, L"SIDE", kStockIODetailTypes, 0, FT_ALIGN_RIGHT, kStockIODetailKeys, {kStockIODetailFields}, 1};

DEFINE_CLASS_RECORD(CDbfStockIODetail, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfStockIOItem::s_definition = {
    16, OPEN_ALWAYS, -1, L"SIIT", kStockIOItemTypes, 0, FT_ALIGN_RIGHT, nullptr, {kStockIOItemFields}, 1};

DEFINE_CLASS_RECORD(CDbfStockIOItem, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfStockBlocked::s_definition = {
    11, OPEN_ALWAYS, -1, L"STBL", kStockBlockedTypes, 0, FT_ALIGN_RIGHT, kStockBlockedKeys, {kStockBlockedFields}, 1};

DEFINE_CLASS_RECORD(CDbfStockBlocked, CDatabaseFileDBF);

// Both deletions use IDStock alone, so rows go whatever their IDDoc or product. The key is copied
// out first and the base class is called last, after the dependent rows are gone.
int CDbfStock::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == 2) {
        const CString stock = TextOf(recordset, kIdStock);
        DeleteRowsWhere(g_dbfStockDetail, {{CDbfStockDetail::kIdStock, stock}});
        DeleteRowsWhere(g_dbfStockItem, {{CDbfStockItem::kIdStock, stock}});
    }
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// The zeros go in before the base class sees the new row. A null recordset skips them and goes
// straight to the base class.
int CDbfStockDetail::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == 0) SetZero(recordset, {kStockPcs, kReqPcs, kBlocked, kClientBlocked});
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// IDDoc alone doesn't identify a document, so both keys are used: deleting D1 of stock S1 leaves
// D1 of stock S2 whole. Items are matched without their product, so they go even when no line
// carries that product.
int CDbfStockIO::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == 2) {
        const CString stock = TextOf(recordset, kIdStock);
        const CString document = TextOf(recordset, kIdDoc);
        DeleteRowsWhere(g_dbfStockIODetail, {{CDbfStockIODetail::kIdStock, stock}, {CDbfStockIODetail::kIdDoc, document}});
        DeleteRowsWhere(g_dbfStockIOItem, {{CDbfStockIOItem::kIdStock, stock}, {CDbfStockIOItem::kIdDoc, document}});
    }
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// Items hold no line number, only stock, document and product. Deleting the line for P1 on
// document D1 in stock S1 removes every item with S1, D1 and P1, while the items of P2 stay.
int CDbfStockIODetail::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == 0) {
        SetZero(recordset, {kStockPcs, kReqPcs});
    } else if (recordset && action == 2) {
        DeleteRowsWhere(g_dbfStockIOItem, {{CDbfStockIOItem::kIdStock, TextOf(recordset, kIdStock)},
                                           {CDbfStockIOItem::kIdDoc, TextOf(recordset, kIdDoc)},
                                           {CDbfStockIOItem::kIdProduct, TextOf(recordset, kIdProduct)}});
    }
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// Only the quantity is preset; the stock, client and product are left for the caller to fill in.
int CDbfStockBlocked::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == 0) SetZero(recordset, {kPcs});
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}
