/*
 * Describes the DBF tables for products, additional bar codes, set components and VAT rates, and
 * fills in the defaults of a new product. The product table is the centre: bar codes and sets
 * refer to it, while it refers to the VAT rates and four group tables. Field and type arrays run
 * in parallel by column number, and each TABLE_DEFINITION joins them with the table's key list, if
 * it has one. The constructors in the header pass these definitions to the base class.
 */
#include "tables/ProductTables.h"

#include <iterator>

#include "tables/DbfGroup.h"
#include "database/Recordset.h"

namespace {

// The positions must agree with CDbfProduct::Column, where kGroup2 to kGroup4 take 10 to 12 by
// counting on from kGroup1. Picture in column 23 has no name in that enum.
const FIELD_DESCRIPTOR kProductFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDProduct", 'C', {}, 30, 0, {}},                // 7
    {"Flags", 'C', {}, 5, 0, {}},                     // 8
    {"Group1", 'C', {}, 15, 0, {}},                   // 9
    {"Group2", 'C', {}, 15, 0, {}},                   // 10
    {"Group3", 'C', {}, 15, 0, {}},                   // 11
    {"Group4", 'C', {}, 15, 0, {}},                   // 12
    {"Code", 'C', {}, 30, 0, {}},                     // 13
    {"Packaging", 'C', {}, 8, 0, {}},                 // 14
    {"IDVAT", 'C', {}, 2, 0, {}},                     // 15
    {"IDUnit", 'C', {}, 30, 0, {}},                   // 16
    {"PcsPerOrder", 'C', {}, 16, 0, {}},              // 17
    {"PcsPerUnit", 'N', {}, 10, 3, {}},               // 18
    {"WeightPerUnit", 'N', {}, 12, 3, {}},            // 19
    {"Nickname", 'C', {}, 50, 0, {}},                 // 20
    {"Name", 'C', {}, 60, 0, {}},                     // 21
    {"EUPrice", 'N', {}, 12, 2, {}},                  // 22
    {"Picture", 'C', {}, 64, 0, {}},                  // 23
    {"Comment", 'M', {}, 4, 0, {}},                   // 24
    {"DateStart", 'B', {}, 7, 0, {}},                 // 25
    {"DateEnd", 'B', {}, 7, 0, {}},                   // 26
    {"NoDiscount", 'N', {}, 1, 0, {}},                // 27
    {"PriceListOnly", 'N', {}, 1, 0, {}},             // 28
    {"RoundPcs", 'C', {}, 1, 0, {}},                  // 29
    {"AddOrderPcs", 'N', {}, 10, 3, {}},              // 30
};
// PcsPerOrder (17) is text although PcsPerUnit (18) beside it is a decimal, so the two columns
// cannot be handled alike. RoundPcs (29) is a one-letter text, unlike the two flags before it.
const uint16_t kProductTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_DECIMAL, FT_DECIMAL, FT_TEXT, FT_TEXT,
    FT_MONEY, FT_TEXT, FT_MEMO, FT_DATETIME, FT_DATETIME, FT_FLAG, FT_FLAG, FT_TEXT, FT_DECIMAL,
};
static_assert(std::size(kProductFields) == 31 && std::size(kProductTypes) == 31);
// Entries go by own column, referenced column and table, up to the null entry; their order need
// not follow the columns, as IDVAT (15) comes first. Only addresses are stored, so the table
// objects need not be constructed before this array.
const FOREIGN_KEY_DEF kProductKeys[] = {
    {15, 7, &g_dbfVAT},  // IDVAT -> VAT.IDVAT
    {9, 7, &g_dbfGroup1},  // Group1 -> PRG1.IDGroup
    {10, 7, &g_dbfGroup2},  // Group2 -> PRG2.IDGroup
    {11, 7, &g_dbfGroup3},  // Group3 -> PRG3.IDGroup
    {12, 7, &g_dbfGroup4},  // Group4 -> PRG4.IDGroup
    {0, 0, nullptr},
};

const FIELD_DESCRIPTOR kBarCodeFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDProduct", 'C', {}, 30, 0, {}},                // 7
    {"Code", 'C', {}, 30, 0, {}},                     // 8
    {"Pcs", 'N', {}, 10, 3, {}},                      // 9
};
const uint16_t kBarCodeTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_DECIMAL,
};
static_assert(std::size(kBarCodeFields) == 10 && std::size(kBarCodeTypes) == 10);
const FOREIGN_KEY_DEF kBarCodeKeys[] = {
    {7, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

// IDSet and IDProduct are both as wide as PROD.IDProduct, 30 characters, since either one holds a
// product key.
const FIELD_DESCRIPTOR kProductSetFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDSet", 'C', {}, 30, 0, {}},                    // 7
    {"IDProduct", 'C', {}, 30, 0, {}},                // 8
    {"Pcs", 'N', {}, 10, 3, {}},                      // 9
};
const uint16_t kProductSetTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_DECIMAL,
};
static_assert(std::size(kProductSetFields) == 10 && std::size(kProductSetTypes) == 10);
// Both columns refer to the same table: a set is itself a product, and each row names one
// component with its Pcs.
const FOREIGN_KEY_DEF kProductSetKeys[] = {
    {7, 7, &g_dbfProduct},  // IDSet -> PROD.IDProduct
    {8, 7, &g_dbfProduct},  // IDProduct -> PROD.IDProduct
    {0, 0, nullptr},
};

// IDVAT is an integer here but a two-character text in the product table, so code that matches the
// two has to allow for the different types. PercentVAT has four characters with one decimal, which
// leaves room for 99.9 at most.
const FIELD_DESCRIPTOR kVATFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDVAT", 'N', {}, 2, 0, {}},                     // 7
    {"PercentVAT", 'N', {}, 4, 1, {}},                // 8
    {"Comment", 'C', {}, 50, 0, {}},                  // 9
};
const uint16_t kVATTypes[] = {
    REPLICATION_HEADER_TYPES, FT_INTEGER, FT_DECIMAL, FT_TEXT,
};
static_assert(std::size(kVATFields) == 10 && std::size(kVATTypes) == 10);

}  // namespace

const TABLE_DEFINITION CDbfProduct::s_definition = {
    31, OPEN_ALWAYS, -1, L"PROD", kProductTypes, 0, FT_ALIGN_RIGHT, kProductKeys, {kProductFields}, 1};

DEFINE_CLASS_RECORD(CDbfProduct, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfBarCode::s_definition = {
    10, OPEN_ALWAYS, -1, L"CODE", kBarCodeTypes, 0, FT_ALIGN_RIGHT, kBarCodeKeys, {kBarCodeFields}, 1};

DEFINE_CLASS_RECORD(CDbfBarCode, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfProductSet::s_definition = {
    10, OPEN_ALWAYS, -1, L"PRST", kProductSetTypes, 0, FT_ALIGN_RIGHT, kProductSetKeys, {kProductSetFields}, 1};

DEFINE_CLASS_RECORD(CDbfProductSet, CDatabaseFileDBF);

// VAT refers to no other table, hence the null pointer where the other three definitions have a
// key list.
const TABLE_DEFINITION CDbfVAT::s_definition = {
    10, OPEN_ALWAYS, -1, L"VAT", kVATTypes, 0, FT_ALIGN_RIGHT, nullptr, {kVATFields}, 1};

DEFINE_CLASS_RECORD(CDbfVAT, CDatabaseFileDBF);

// Defaults are written only for a new record (action 0), before the base class handles it, so the
// base class already sees them. Changes and deletions, or a null recordset, pass through without
// touching the fields.
int CDbfProduct::OnRecordChange(CRecordset* recordset, int action) {
    if (action == 0 && recordset) {
        // Written as text because the product's IDVAT is a character column; it refers to the VAT
        // row whose IDVAT is 1.
        recordset->GetField(kIdVat).SetText(L"1");
        // Five blanks fill the whole width of Flags, so each letter position exists from the
        // start. If the column is widened, this text has to grow with it.
        recordset->GetField(kFlags).SetText(L"     ");
    }
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}
