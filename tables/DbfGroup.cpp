/*
 * Describes an eleven-column code-list table once and gives each instance its own copy of that
 * definition, carrying its own code.
 */
#include "tables/DbfGroup.h"

#include <iterator>

namespace {

const FIELD_DESCRIPTOR kGroupFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"IDGroup", 'C', {}, 15, 0, {}},                  // 7
    {"Name", 'C', {}, 30, 0, {}},                     // 8
    {"Value", 'C', {}, 15, 0, {}},                    // 9
    {"IDParent", 'C', {}, 15, 0, {}},                 // 10
};
const uint16_t kGroupTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
};
static_assert(std::size(kGroupFields) == 11 && std::size(kGroupTypes) == 11);

}  // namespace

const TABLE_DEFINITION CDbfGroup::s_definition = {
    11, OPEN_ALWAYS, -1, nullptr, kGroupTypes, 0, FT_ALIGN_RIGHT, nullptr, {kGroupFields}, 1};

DEFINE_CLASS_RECORD(CDbfGroup, CDatabaseFileDBF);

// The copy is a base listed before CDatabaseFileDBF, so it exists before the table part is built;
// BindDefinition then points the table at it.
CDbfGroup::CDbfGroup(const wchar_t* code) : TableDefinitionCopy(s_definition, code) {
    StampClassRecord();
    BindDefinition(&m_ownDefinition);
}
