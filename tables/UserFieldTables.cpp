/*
 * Defines the tables behind user-defined fields: the field definitions, the choices a field offers
 * and the values stored for records. The first two have one fixed definition each. The value
 * table's layout serves several tables that differ only in code, so its constructor binds a
 * private copy of the definition. Deleting a value row can be refused by an installed check.
 */
#include "tables/UserFieldTables.h"

#include <iterator>

namespace {

const FIELD_DESCRIPTOR kUserFieldDefFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"TblNickn", 'C', {}, 4, 0, {}},                  // 7
    {"IDField", 'C', {}, 15, 0, {}},                  // 8
    {"Name", 'C', {}, 20, 0, {}},                     // 9
    {"Flags", 'C', {}, 10, 0, {}},                    // 10
    {"Order", 'N', {}, 4, 0, {}},                     // 11
    {"Default", 'C', {}, 64, 0, {}},                  // 12
    {"Comment", 'M', {}, 4, 0, {}},                   // 13
    {"IDKey", 'C', {}, 40, 0, {}},                    // 14
};
const uint16_t kUserFieldDefTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
    FT_INTEGER, FT_TEXT, FT_MEMO, FT_TEXT,
};
static_assert(std::size(kUserFieldDefFields) == 15 && std::size(kUserFieldDefTypes) == 15);

// TblNickn and IDField have the same positions and widths as in kUserFieldDefFields.
const FIELD_DESCRIPTOR kUserFieldSelFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"TblNickn", 'C', {}, 4, 0, {}},                  // 7
    {"IDField", 'C', {}, 15, 0, {}},                  // 8
    {"IDItem", 'C', {}, 15, 0, {}},                   // 9
    {"Name", 'C', {}, 30, 0, {}},                     // 10
};
const uint16_t kUserFieldSelTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kUserFieldSelFields) == 11 && std::size(kUserFieldSelTypes) == 11);

// Values are kept as text of up to 64 characters, the same width as Default in
// kUserFieldDefFields.
const FIELD_DESCRIPTOR kUserFieldFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"RecROWID", 'C', {}, 40, 0, {}},                 // 7
    {"IDField", 'C', {}, 15, 0, {}},                  // 8
    {"Data", 'C', {}, 64, 0, {}},                     // 9
};
const uint16_t kUserFieldTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kUserFieldFields) == 10 && std::size(kUserFieldTypes) == 10);

}  // namespace

const TABLE_DEFINITION CDbfUserFieldDef::s_definition = {
    15, OPEN_ALWAYS, -1, L"UDFD", kUserFieldDefTypes, 0, FT_ALIGN_RIGHT, nullptr, {kUserFieldDefFields}, 1};

DEFINE_CLASS_RECORD(CDbfUserFieldDef, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfUserFieldSel::s_definition = {
    11, OPEN_ALWAYS, -1, L"UDFS", kUserFieldSelTypes, 0, FT_ALIGN_RIGHT, nullptr, {kUserFieldSelFields}, 1};

DEFINE_CLASS_RECORD(CDbfUserFieldSel, CDatabaseFileDBF);

// The code given here is only a placeholder for tables built by the constructor below, which put
// their own in its place.
const TABLE_DEFINITION CDbfUserField::s_definition = {
    10, OPEN_ALWAYS, -1, L"UDF", kUserFieldTypes, 0, FT_ALIGN_RIGHT, nullptr, {kUserFieldFields}, 1};

DEFINE_CLASS_RECORD(CDbfUserField, CDatabaseFileDBF);

// The copy keeps the pointer to the code, not its characters, so the text must live as long as the
// table; a string literal does.
CDbfUserField::CDbfUserField(const wchar_t* code) : TableDefinitionCopy(s_definition, code) {
    StampClassRecord();
    // Binding s_definition instead would give all these tables the same code, and a search by code
    // couldn't tell them apart.
    BindDefinition(&m_ownDefinition);
}

UserFieldDeleteCheck g_pfnUserFieldDeleteCheck = nullptr;

int CDbfUserField::OnRecordChange(CRecordset* recordset, int action) {
    // A false answer stops the deletion: 1 is returned and the base class is never called. With no
    // check installed, deletions go straight on. The recordset isn't tested for null here, so the
    // check has to allow for that.
    if (action == 2 && g_pfnUserFieldDeleteCheck && !g_pfnUserFieldDeleteCheck(this, recordset)) return 1;
    return CDatabaseFileDBF::OnRecordChange(recordset, action);
}
