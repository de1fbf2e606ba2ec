/*
 * Describes a code-list table of eleven columns and lets each CDbfGroup carry its own copy of that
 * description under its own code, so several tables can share one layout.
 */
#include "app/DbfGroup.h"

#include <iterator>

namespace {

// The order is part of the contract: columns are addressed by index, and CFormCodeListPage uses 7
// for IDGroup and 8 for Name.
const FIELD_DESCRIPTOR kGroupFields[] = {
    {"ROWID", 'B', {}, 16, 0, {}},                    // 0
    {"SYNCSTAT", 'C', {}, 1, 0, {}},                  // 1
    {"ROWSTAT", 'C', {}, 1, 0, {}},                   // 2
    {"AID", 'C', {}, 6, 0, {}},                       // 3
    {"UID", 'C', {}, 6, 0, {}},                       // 4
    {"DC", 'B', {}, 7, 0, {}},                        // 5
    {"DM", 'B', {}, 7, 0, {}},                        // 6
    {"IDGroup", 'C', {}, 15, 0, {}},                  // 7
    {"Name", 'C', {}, 30, 0, {}},                     // 8
    {"Value", 'C', {}, 15, 0, {}},                    // 9
    {"IDParent", 'C', {}, 15, 0, {}},                 // 10
};
// Runs parallel to the fields above: entry 5 makes the 7-byte field "DC" a date and time.
const uint16_t kGroupTypes[] = {
    FT_GUID, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_DATETIME, FT_DATETIME, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
};
// The definition below repeats the 11, so a column added to just one array must not compile.
static_assert(std::size(kGroupFields) == 11 && std::size(kGroupTypes) == 11);

}  // namespace

const TABLE_DEFINITION CDbfGroup::s_definition = {
    11, OPEN_ALWAYS, -1, nullptr, kGroupTypes, 0, FT_ALIGN_RIGHT, nullptr, {kGroupFields}, 1};

DEFINE_CLASS_RECORD(CDbfGroup, CDatabaseFileDBF);

// The instance is bound to its own copy, not to the shared s_definition.
CDbfGroup::CDbfGroup(const wchar_t* code) : TableDefinitionCopy(s_definition, code) {
    StampClassRecord();
    BindDefinition(&m_ownDefinition);
}
