/*
 * Lays out the order tables, from delivery, distribution, order and payment types to orders, their
 * lines, serial and batch rows, and proposals, and clears dependent rows when an order or a line
 * is deleted. CDbfOrder::OnRecordChange deletes lines and item rows through DeleteRowsWhere; each
 * line deleted that way runs CDbfOrderDetail::OnRecordChange, which may delete further lines and
 * item rows in turn. Both methods finish this before they call the base class, and return its
 * result alone. Field array, type array, key list and s_definition share the same column positions
 * and have to be changed together.
 */
#include "tables/OrderTables.h"

#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/ClientTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"
#include "tables/VisitTables.h"

namespace {

// Returns the text by value, so a hook can hold a row's keys in locals while other rows are being
// deleted.
CString TextOf(CRecordset* recordset, int column) { return recordset->GetField(column).GetText(); }

// A cursor over the rows of the table whose columns hold the texts (each compared whole).
void SelectWhere(CRecordsetMaster& rows, std::initializer_list<std::pair<int, CString>> keys) {
    // Adds one criterion per pair, and a row has to meet them all. An empty list would add none
    // and leave the cursor unrestricted, which for DeleteRowsWhere would mean the whole table, so
    // callers have to give at least one pair.
    for (const auto& [column, text] : keys)
        rows.SetCriteria(column, std::make_unique<CCriteriaString>(text.Text(), CCriteria::kEqual), 0, false);
}

// Deletes every row of the table whose columns hold the texts; each deletion runs the table's own
// hook, so a row the server knows leaves its deletion record. A row the engine refuses stays.
void DeleteRowsWhere(CDatabaseFile& table, std::initializer_list<std::pair<int, CString>> keys) {
    // The cursor is local to the call, so the recordset whose hook is running is not used for the
    // search. It also lets the function be entered again for the same table, as happens when a
    // deleted line has related lines.
    CRecordsetMaster rows(&table);
    SelectWhere(rows, keys);
    // Steps on after each Delete whether or not it succeeded: of three rows with the second
    // refused, the first and third still go. Returning to MoveFirst instead would meet the refused
    // row again and again.
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) (void)rows.Delete();
}

const FIELD_DESCRIPTOR kDeliveryTypeFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDDelType", 'C', {}, 15, 0, {}},                // 7
    {"Name", 'C', {}, 30, 0, {}},                     // 8
    {"Price", 'N', {}, 12, 4, {}},                    // 9
    {"IDVAT", 'C', {}, 2, 0, {}},                     // 10
    {"InclVAT", 'N', {}, 1, 0, {}},                   // 11
    {"FreeTotal", 'N', {}, 12, 2, {}},                // 12
    {"FreeInclVAT", 'N', {}, 1, 0, {}},               // 13
    {"Coefficient", 'N', {}, 3, 0, {}},               // 14
};
// InclVAT and FreeInclVAT are both stored as 'N' of width 1, yet the first is typed FT_INTEGER and
// the second FT_FLAG.
const uint16_t kDeliveryTypeTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_MONEY,
    FT_TEXT, FT_INTEGER, FT_MONEY, FT_FLAG, FT_INTEGER,
};
static_assert(std::size(kDeliveryTypeFields) == 15 && std::size(kDeliveryTypeTypes) == 15);

// Same positions, widths and types as kDeliveryTypeFields, but the last two names are ten
// characters long, FreeInclVA and Coefficien, so a search by name has to use these spellings.
const FIELD_DESCRIPTOR kDistrTypeFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDDistType", 'C', {}, 15, 0, {}},               // 7
    {"Name", 'C', {}, 30, 0, {}},                     // 8
    {"Price", 'N', {}, 12, 4, {}},                    // 9
    {"IDVAT", 'C', {}, 2, 0, {}},                     // 10
    {"InclVAT", 'N', {}, 1, 0, {}},                   // 11
    {"FreeTotal", 'N', {}, 12, 2, {}},                // 12
    {"FreeInclVA", 'N', {}, 1, 0, {}},                // 13
    {"Coefficien", 'N', {}, 3, 0, {}},                // 14
};
const uint16_t kDistrTypeTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_MONEY,
    FT_TEXT, FT_INTEGER, FT_MONEY, FT_FLAG, FT_INTEGER,
};
static_assert(std::size(kDistrTypeFields) == 15 && std::size(kDistrTypeTypes) == 15);

// TotalMin and TotalMax each head a group of three, made of an amount, a VAT flag and a
// one-character action: columns 17 to 19 and 20 to 22.
const FIELD_DESCRIPTOR kOrderTypeFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDOrderType", 'C', {}, 16, 0, {}},              // 7
    {"Options", 'C', {}, 30, 0, {}},                  // 8
    {"IDStock", 'C', {}, 15, 0, {}},                  // 9
    {"IDPriceList", 'C', {}, 15, 0, {}},              // 10
    {"Comment", 'C', {}, 150, 0, {}},                 // 11
    {"IDDeliveryType", 'C', {}, 15, 0, {}},           // 12
    {"IDPaymentType", 'C', {}, 15, 0, {}},            // 13
    {"StockType", 'C', {}, 1, 0, {}},                 // 14
    {"VATDatePrevMonth", 'N', {}, 2, 0, {}},          // 15
    {"VATDateLock", 'N', {}, 2, 0, {}},               // 16
    {"TotalMin", 'N', {}, 12, 2, {}},                 // 17
    {"TotalMinInclVAT", 'N', {}, 1, 0, {}},           // 18
    {"TotalMinAction", 'C', {}, 1, 0, {}},            // 19
    {"TotalMax", 'N', {}, 12, 2, {}},                 // 20
    {"TotalMaxInclVAT", 'N', {}, 1, 0, {}},           // 21
    {"TotalMaxAction", 'C', {}, 1, 0, {}},            // 22
};
const uint16_t kOrderTypeTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_INTEGER, FT_INTEGER, FT_MONEY, FT_FLAG, FT_TEXT, FT_MONEY, FT_FLAG,
    FT_TEXT,
};
static_assert(std::size(kOrderTypeFields) == 23 && std::size(kOrderTypeTypes) == 23);
// The middle number is the column in the other table. It is 7, the first after the header, except
// for the price list, whose ID is in column 8. The entry with the null table ends the list and has
// to stay last.
const FOREIGN_KEY_DEF kOrderTypeKeys[] = {
    {9, 7, &g_dbfStock},  // IDStock -> STCK.IDStock
    {10, 8, &g_dbfPriceList},  // IDPriceList -> PRLI.IDPriceList
    {12, 7, &g_dbfDeliveryType},  // IDDeliveryType -> DLVT.IDDelType
    {13, 7, &g_dbfPaymentType},  // IDPaymentType -> PMTT.IDPayType
    {0, 0, nullptr},
};

// Four groups of discount, total and VAT mark follow DueDays. Group n starts at 12 + 3 * (n - 1):
// for n = 3 that is 18 for Discount3, then 19 for Total3 and 20 for InclVAT3. A fifth group placed
// after InclVAT4 would move AdDiscount away from 24.
const FIELD_DESCRIPTOR kPaymentTypeFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDPayType", 'C', {}, 15, 0, {}},                // 7
    {"Name", 'C', {}, 30, 0, {}},                     // 8
    {"Priority", 'N', {}, 5, 0, {}},                  // 9
    {"Flags", 'C', {}, 10, 0, {}},                    // 10
    {"DueDays", 'N', {}, 5, 0, {}},                   // 11
    {"Discount1", 'N', {}, 3, 0, {}},                 // 12
    {"Total1", 'N', {}, 12, 2, {}},                   // 13
    {"InclVAT1", 'N', {}, 1, 0, {}},                  // 14
    {"Discount2", 'N', {}, 3, 0, {}},                 // 15
    {"Total2", 'N', {}, 12, 2, {}},                   // 16
    {"InclVAT2", 'N', {}, 1, 0, {}},                  // 17
    {"Discount3", 'N', {}, 3, 0, {}},                 // 18
    {"Total3", 'N', {}, 12, 2, {}},                   // 19
    {"InclVAT3", 'N', {}, 1, 0, {}},                  // 20
    {"Discount4", 'N', {}, 3, 0, {}},                 // 21
    {"Total4", 'N', {}, 12, 2, {}},                   // 22
    {"InclVAT4", 'N', {}, 1, 0, {}},                  // 23
    {"AdDiscount", 'N', {}, 1, 0, {}},                // 24
};
const uint16_t kPaymentTypeTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_INTEGER,
    FT_TEXT, FT_INTEGER, FT_INTEGER, FT_MONEY, FT_INTEGER, FT_INTEGER, FT_MONEY, FT_INTEGER, FT_INTEGER,
    FT_MONEY, FT_INTEGER, FT_INTEGER, FT_MONEY, FT_INTEGER, FT_INTEGER,
};
static_assert(std::size(kPaymentTypeFields) == 25 && std::size(kPaymentTypeTypes) == 25);

// TotalVAT1 stands last, at 47, while TotalVAT2 and TotalVAT3 are at 23 and 24. Counting back from
// TotalVAT2 does not lead to it: column 22 is BaseVAT3.
const FIELD_DESCRIPTOR kOrderFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVisit", 'B', {}, 16, 0, {}},                  // 7
    {"IDOrderType", 'C', {}, 16, 0, {}},              // 8
    {"IDOrder", 'C', {}, 13, 0, {}},                  // 9
    {"IDOrderTransfer", 'C', {}, 13, 0, {}},          // 10
    {"IDReference", 'C', {}, 40, 0, {}},              // 11
    {"IDClient", 'C', {}, 30, 0, {}},                 // 12
    {"IDParent", 'C', {}, 30, 0, {}},                 // 13
    {"IDClientTransfer", 'C', {}, 15, 0, {}},         // 14
    {"IDPriceList", 'C', {}, 15, 0, {}},              // 15
    {"IDDiscount", 'C', {}, 15, 0, {}},               // 16
    {"IssueDate", 'B', {}, 7, 0, {}},                 // 17
    {"DueDate", 'B', {}, 7, 0, {}},                   // 18
    {"DeliveryDate", 'B', {}, 7, 0, {}},              // 19
    {"BaseVAT1", 'N', {}, 12, 2, {}},                 // 20
    {"BaseVAT2", 'N', {}, 12, 2, {}},                 // 21
    {"BaseVAT3", 'N', {}, 12, 2, {}},                 // 22
    {"TotalVAT2", 'N', {}, 12, 2, {}},                // 23
    {"TotalVAT3", 'N', {}, 12, 2, {}},                // 24
    {"TotalDiscount", 'N', {}, 12, 2, {}},            // 25
    {"TotalAction", 'N', {}, 12, 2, {}},              // 26
    {"Comment", 'M', {}, 4, 0, {}},                   // 27
    {"Replicated", 'N', {}, 1, 0, {}},                // 28
    {"IDCCenter", 'C', {}, 6, 0, {}},                 // 29
    {"IDDeliveryType", 'C', {}, 15, 0, {}},           // 30
    {"IDPaymentType", 'C', {}, 15, 0, {}},            // 31
    {"IDStock", 'C', {}, 15, 0, {}},                  // 32
    {"IDStockDoc", 'C', {}, 13, 0, {}},               // 33
    {"TotalRounding", 'N', {}, 12, 2, {}},            // 34
    {"TotalDetail", 'N', {}, 12, 2, {}},              // 35
    {"TotalVATDetail", 'N', {}, 12, 2, {}},           // 36
    {"DeliveryBase", 'N', {}, 12, 4, {}},             // 37
    {"DeliveryIDVAT", 'C', {}, 2, 0, {}},             // 38
    {"DeliveryVAT", 'N', {}, 12, 4, {}},              // 39
    {"PriceDate", 'B', {}, 7, 0, {}},                 // 40
    {"IDDistrType", 'C', {}, 15, 0, {}},              // 41
    {"DistrBase", 'N', {}, 12, 4, {}},                // 42
    {"DistrIDVAT", 'C', {}, 2, 0, {}},                // 43
    {"DistrVAT", 'N', {}, 12, 4, {}},                 // 44
    {"PaymentDiscount", 'N', {}, 3, 0, {}},           // 45
    {"VATDate", 'B', {}, 7, 0, {}},                   // 46
    {"TotalVAT1", 'N', {}, 12, 2, {}},                // 47
};
// These are the column types of kOrderFields, the orders themselves. The types of the order type
// table are in kOrderTypeTypes, with 23 entries against 48 here, and the compiler would accept one
// in place of the other in an s_definition.
const uint16_t kOrderTypes[] = {
    REPLICATION_HEADER_TYPES, FT_GUID, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_DATETIME, FT_DATETIME, FT_DATETIME, FT_MONEY,
    FT_MONEY, FT_MONEY, FT_MONEY, FT_MONEY, FT_MONEY, FT_MONEY, FT_MEMO, FT_INTEGER, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_MONEY, FT_MONEY, FT_MONEY, FT_MONEY, FT_TEXT, FT_MONEY, FT_DATETIME,
    FT_TEXT, FT_MONEY, FT_TEXT, FT_MONEY, FT_INTEGER, FT_DATETIME, FT_MONEY,
};
static_assert(std::size(kOrderFields) == 48 && std::size(kOrderTypes) == 48);
// Columns 12 to 14 all lead to the client table, so one order can name three clients. The entries
// do not follow the column order, and the zero for the visit is its ROWID column, not an end mark.
// IDPriceList and IDDiscount have no entry.
const FOREIGN_KEY_DEF kOrderKeys[] = {
    {12, 7, &g_dbfClient},  // IDClient -> CLI.IDClient
    {13, 7, &g_dbfClient},  // IDParent -> CLI.IDClient
    {14, 7, &g_dbfClient},  // IDClientTransfer -> CLI.IDClient
    {8, 7, &g_dbfOrderType},  // IDOrderType -> ORDT.IDOrderType
    {7, 0, &g_dbfVisit},  // IDVisit -> VIST.ROWID
    {30, 7, &g_dbfDeliveryType},  // IDDeliveryType -> DLVT.IDDelType
    {41, 7, &g_dbfDistrType},  // IDDistrType -> DIST.IDDistType
    {31, 7, &g_dbfPaymentType},  // IDPaymentType -> PMTT.IDPayType
    {32, 7, &g_dbfStock},  // IDStock -> STCK.IDStock
    {33, 7, &g_dbfStockIO},  // IDStockDoc -> STIO.IDStock
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kOrderDetailFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDOrder", 'C', {}, 13, 0, {}},                  // 7
    {"IDClient", 'C', {}, 30, 0, {}},                 // 8
    {"IDProduct", 'C', {}, 30, 0, {}},                // 9
    {"IDDiscount", 'C', {}, 15, 0, {}},               // 10
    {"IDAction", 'C', {}, 15, 0, {}},                 // 11
    {"CargoPcs", 'N', {}, 10, 3, {}},                 // 12
    {"TransferPcs", 'N', {}, 10, 3, {}},              // 13
    {"DeliveredPcs", 'N', {}, 10, 3, {}},             // 14
    {"OrderPcs", 'N', {}, 10, 3, {}},                 // 15
    {"UnitPrice", 'N', {}, 12, 4, {}},                // 16
    {"ActionPrice", 'N', {}, 12, 4, {}},              // 17
    {"Base", 'N', {}, 12, 4, {}},                     // 18
    {"IDVAT", 'C', {}, 2, 0, {}},                     // 19
    {"TotalVAT", 'N', {}, 12, 4, {}},                 // 20
    {"TotalDiscount", 'N', {}, 12, 4, {}},            // 21
    {"TotalAction", 'N', {}, 12, 4, {}},              // 22
    {"Comment", 'M', {}, 4, 0, {}},                   // 23
    {"InclVAT", 'N', {}, 1, 0, {}},                   // 24
    {"IDProductBonus", 'C', {}, 30, 0, {}},           // 25
    {"BonusPcs", 'N', {}, 10, 3, {}},                 // 26
    {"Line", 'N', {}, 4, 0, {}},                      // 27
    {"NoDiscount", 'N', {}, 1, 0, {}},                // 28
    {"PriceListOnly", 'N', {}, 1, 0, {}},             // 29
    {"IDRelated", 'B', {}, 16, 0, {}},                // 30
    {"RelPcs", 'N', {}, 10, 3, {}},                   // 31
};
const uint16_t kOrderDetailTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_DECIMAL, FT_MONEY, FT_MONEY, FT_MONEY, FT_TEXT, FT_MONEY,
    FT_MONEY, FT_MONEY, FT_MEMO, FT_INTEGER, FT_TEXT, FT_DECIMAL, FT_INTEGER, FT_FLAG, FT_FLAG, FT_GUID,
    FT_DECIMAL,
};
static_assert(std::size(kOrderDetailFields) == 32 && std::size(kOrderDetailTypes) == 32);
// Only the product is declared. The tie to the order is kept by CDbfOrder::OnRecordChange, which
// removes the lines along with it.
const FOREIGN_KEY_DEF kOrderDetailKeys[] = {
    {9, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

// IDOrder is 15 wide here and 13 in the orders and lines, so their numbers fit whole.
const FIELD_DESCRIPTOR kOrderDetailItemFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDOrder", 'C', {}, 15, 0, {}},                  // 7
    {"IDProduct", 'C', {}, 30, 0, {}},                // 8
    {"IDItem", 'C', {}, 32, 0, {}},                   // 9
    {"Count", 'N', {}, 10, 3, {}},                    // 10
    {"Comment", 'M', {}, 4, 0, {}},                   // 11
    {"Expiration", 'B', {}, 7, 0, {}},                // 12
};
const uint16_t kOrderDetailItemTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DECIMAL, FT_MEMO, FT_DATETIME,
};
static_assert(std::size(kOrderDetailItemFields) == 13 && std::size(kOrderDetailItemTypes) == 13);

// IDClient and IDProduct are at 7 and 8, one lower than in the order lines, which begin with
// IDOrder. Column constants of one table do not fit the other.
const FIELD_DESCRIPTOR kOrderProposalFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDClient", 'C', {}, 30, 0, {}},                 // 7
    {"IDProduct", 'C', {}, 30, 0, {}},                // 8
    {"IDDiscount", 'C', {}, 15, 0, {}},               // 9
    {"OrderPcs", 'N', {}, 10, 3, {}},                 // 10
    {"UnitPrice", 'N', {}, 12, 4, {}},                // 11
    {"Comment", 'M', {}, 4, 0, {}},                   // 12
    {"InclVAT", 'N', {}, 1, 0, {}},                   // 13
};
const uint16_t kOrderProposalTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_DECIMAL, FT_MONEY, FT_MEMO, FT_INTEGER,
};
static_assert(std::size(kOrderProposalFields) == 14 && std::size(kOrderProposalTypes) == 14);

}  // namespace

// The leading count has to equal the length of both arrays; the asserts above compare the arrays
// with literals of their own and do not look at this number.
const TABLE_DEFINITION CDbfDeliveryType::s_definition = {
    15, OPEN_ALWAYS, -1, L"DLVT", kDeliveryTypeTypes, 0, FT_ALIGN_RIGHT, nullptr, {kDeliveryTypeFields}, 1};

DEFINE_CLASS_RECORD(CDbfDeliveryType, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfDistrType::s_definition = {
    15, OPEN_ALWAYS, -1, L"DIST", kDistrTypeTypes, 0, FT_ALIGN_RIGHT, nullptr, {kDistrTypeFields}, 1};

DEFINE_CLASS_RECORD(CDbfDistrType, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfOrderType::s_definition = {
    23, OPEN_ALWAYS, -1, L"ORDT", kOrderTypeTypes, 0, FT_ALIGN_RIGHT, kOrderTypeKeys, {kOrderTypeFields}, 1};

DEFINE_CLASS_RECORD(CDbfOrderType, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfPaymentType::s_definition = {
    25, OPEN_ALWAYS, -1, L"PMTT", kPaymentTypeTypes, 0, FT_ALIGN_RIGHT, nullptr, {kPaymentTypeFields}, 1};

DEFINE_CLASS_RECORD(CDbfPaymentType, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfOrder::s_definition = {
    48, OPEN_ALWAYS, -1, L"ORDR", kOrderTypes, 0, FT_ALIGN_RIGHT, kOrderKeys, {kOrderFields}, 1};

DEFINE_CLASS_RECORD(CDbfOrder, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfOrderDetail::s_definition = {
    32, OPEN_ALWAYS, -1, L"ORDD", kOrderDetailTypes, 0, FT_ALIGN_RIGHT, kOrderDetailKeys, {kOrderDetailFields}, 1};

DEFINE_CLASS_RECORD(CDbfOrderDetail, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfOrderDetailItem::s_definition = {
    13, OPEN_ALWAYS, -1, L"ORDI", kOrderDetailItemTypes, 0, FT_ALIGN_RIGHT, nullptr, {kOrderDetailItemFields}, 1};

DEFINE_CLASS_RECORD(CDbfOrderDetailItem, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfOrderProposal::s_definition = {
    14, OPEN_ALWAYS, -1, L"ORDP", kOrderProposalTypes, 0, FT_ALIGN_RIGHT, nullptr, {kOrderProposalFields}, 1};

DEFINE_CLASS_RECORD(CDbfOrderProposal, CDatabaseFileDBF);

// Clears the lines and the item rows of a deleted order. An update passes through untouched, as
// does a null recordset.
int CDbfOrder::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == replication::kDelete) {
        const CString order = TextOf(recordset, kIdOrder);
        // Each line goes through its own hook. With lines A and B of one product and a batch row
        // for it, deleting A finds B and leaves the batch row; deleting B finds no other line and
        // takes it.
        DeleteRowsWhere(g_dbfOrderDetail, {{CDbfOrderDetail::kIdOrder, order}});
        // Takes the item rows that the line hooks left, such as those of a product without any
        // line in the order.
        DeleteRowsWhere(g_dbfOrderDetailItem, {{CDbfOrderDetailItem::kIdOrder, order}});
    }
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}

// For a deleted line, removes first the lines related to it and then, if it was the product's last
// line in the order, the product's serial and batch rows.
int CDbfOrderDetail::OnRecordChange(CRecordset* recordset, int action) {
    if (recordset && action == replication::kDelete) {
        const CString rowId = TextOf(recordset, replication::kRowId);
        const CString order = TextOf(recordset, kIdOrder);
        const CString product = TextOf(recordset, kIdProduct);
        // The related lines run this same hook, so lines related to them go too. This has to come
        // before the search below: if line L1 has a related line L2 of the same product, a search
        // made first would count L2 as another line and keep the item rows, although L2 is about
        // to go as well.
        DeleteRowsWhere(*this, {{kIdRelated, rowId}});
        // With no item rows in the table there is nothing to clear, and the search through the
        // lines is skipped.
        if (g_dbfOrderDetailItem.LiveRowCount() > 0) {
            // The serial and batch rows carry no line key: they belong to the product's lines of the
            // document together, and go only with the last of them.
            CRecordsetMaster others(this);
            // Order and product together: the same product in another order, or another product in
            // this one, does not count.
            SelectWhere(others, {{kIdOrder, order}, {kIdProduct, product}});
            bool another = false;
            // The line being deleted may itself turn up here, so only a different row ID counts.
            // When A is deleted and the cursor yields A and then B, A leaves the flag false, B
            // sets it, and the loop stops without reading the remaining rows.
            for (bool on = others.MoveFirst(true); on && !another; on = others.MoveNext(true))
                another = others.GetField(replication::kRowId).GetText().DiffersFrom(rowId.Text());
            // Both keys are needed again here, as the order's item rows for other products have to
            // stay.
            if (!another)
                DeleteRowsWhere(g_dbfOrderDetailItem,
                                {{CDbfOrderDetailItem::kIdOrder, order}, {CDbfOrderDetailItem::kIdProduct, product}});
        }
    }
    // Reached whether or not dependent rows were refused, so a line or item row that stayed behind
    // does not keep the base class from handling this one.
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}
