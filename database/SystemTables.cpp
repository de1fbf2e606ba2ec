/*
 * Describes the columns of five DBF tables at compile time and creates one global object for each.
 * A descriptor array gives the names, DBF types and widths, and a parallel array gives the
 * internal types. A TABLE_DEFINITION ties the two together, and the table's constructor hands its
 * address to CDatabaseFileDBF. A column's number is its position in both arrays, so inserting or
 * moving an entry renumbers the columns after it.
 */
#include "database/SystemTables.h"

#include <iterator>

namespace {

// The first five columns match the replication header, but DC and DM are absent: column 5 is
// Nickname here, so header column numbers hold only for 0 to 4.
const FIELD_DESCRIPTOR kObjectFields[] = {
    {"ROWID", 'B', {}, 16, 0, {}},                    // 0
    {"SYNCSTAT", 'C', {}, 1, 0, {}},                  // 1
    {"ROWSTAT", 'C', {}, 1, 0, {}},                   // 2
    {"AID", 'C', {}, 6, 0, {}},                       // 3
    {"UID", 'C', {}, 6, 0, {}},                       // 4
    {"Nickname", 'C', {}, 4, 0, {}},                  // 5
};
const uint16_t kObjectTypes[] = {
    FT_GUID, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT,
};
// Catches a column added to one array only, but not two entries swapped in one of them. The count
// is repeated as a literal in the definition below and must change with it.
static_assert(std::size(kObjectFields) == 6 && std::size(kObjectTypes) == 6);

// The header macro expands to seven entries, so the table's own columns start at 7. LastID has
// eight digits, which makes 99999999 the largest counter that fits.
const FIELD_DESCRIPTOR kIDGeneratorFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"TableName", 'C', {}, 30, 0, {}},                // 7
    {"Template", 'C', {}, 30, 0, {}},                 // 8
    {"LastID", 'N', {}, 8, 0, {}},                    // 9
};
const uint16_t kIDGeneratorTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_INTEGER,
};
static_assert(std::size(kIDGeneratorFields) == 10 && std::size(kIDGeneratorTypes) == 10);

const FIELD_DESCRIPTOR kTablesFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"Nickname", 'C', {}, 4, 0, {}},                  // 7
    {"Aging", 'N', {}, 3, 0, {}},                     // 8
    {"InitSyncStat", 'C', {}, 1, 0, {}},              // 9
    {"Replace", 'N', {}, 1, 0, {}},                   // 10
    {"Export", 'N', {}, 1, 0, {}},                    // 11
    {"Clear", 'N', {}, 1, 0, {}},                     // 12
    {"Import", 'N', {}, 1, 0, {}},                    // 13
    {"Name", 'C', {}, 30, 0, {}},                     // 14
};
const uint16_t kTablesTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_INTEGER, FT_TEXT,
    FT_FLAG, FT_FLAG, FT_FLAG, FT_FLAG, FT_TEXT,
};
static_assert(std::size(kTablesFields) == 15 && std::size(kTablesTypes) == 15);

const FIELD_DESCRIPTOR kSettingsFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"KeyName", 'C', {}, 64, 0, {}},                  // 7
    {"UserUID", 'C', {}, 6, 0, {}},                   // 8
    {"Value", 'C', {}, 64, 0, {}},                    // 9
    {"LongValue", 'M', {}, 4, 0, {}},                 // 10
};
const uint16_t kSettingsTypes[] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_TEXT, FT_TEXT, FT_MEMO,
};
static_assert(std::size(kSettingsFields) == 11 && std::size(kSettingsTypes) == 11);

// Each row holds three 16-byte row identifiers. They are plain columns: the definition lists no
// foreign keys for them.
const FIELD_DESCRIPTOR kRelationFields[] = {
    REPLICATION_HEADER_FIELDS,  // 0-6
    {"RowidLeft", 'B', {}, 16, 0, {}},                // 7
    {"RowidRight", 'B', {}, 16, 0, {}},               // 8
    {"RowidRelation", 'B', {}, 16, 0, {}},            // 9
};
const uint16_t kRelationTypes[] = {
    REPLICATION_HEADER_TYPES, FT_GUID, FT_GUID, FT_GUID,
};
static_assert(std::size(kRelationFields) == 10 && std::size(kRelationTypes) == 10);

}  // namespace

// OPEN_ALWAYS creates the file when it is absent. The final 1 lets a file of another structure be
// recreated, so changing the columns above can affect data already on disk.
const TABLE_DEFINITION CDbfObject::s_definition = {
    6, OPEN_ALWAYS, -1, L"OBJ", kObjectTypes, 0, FT_ALIGN_RIGHT, nullptr, {kObjectFields}, 1};

DEFINE_CLASS_RECORD(CDbfObject, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfIDGenerator::s_definition = {
    10, OPEN_ALWAYS, -1, L"IDG", kIDGeneratorTypes, 0, FT_ALIGN_RIGHT, nullptr, {kIDGeneratorFields}, 1};

DEFINE_CLASS_RECORD(CDbfIDGenerator, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfTables::s_definition = {
    15, OPEN_ALWAYS, -1, L"TBL", kTablesTypes, 0, FT_ALIGN_RIGHT, nullptr, {kTablesFields}, 1};

DEFINE_CLASS_RECORD(CDbfTables, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfSettings::s_definition = {
    11, OPEN_ALWAYS, -1, L"SETT", kSettingsTypes, 0, FT_ALIGN_RIGHT, nullptr, {kSettingsFields}, 1};

DEFINE_CLASS_RECORD(CDbfSettings, CDatabaseFileDBF);

const TABLE_DEFINITION CDbfRelation::s_definition = {
    10, OPEN_ALWAYS, -1, L"REL", kRelationTypes, 0, FT_ALIGN_RIGHT, nullptr, {kRelationFields}, 1};

DEFINE_CLASS_RECORD(CDbfRelation, CDatabaseFileDBF);

// Defined last, so that within this file everything above is initialized before these constructors
// run.
CDbfObject g_dbfObject;
CDbfIDGenerator g_dbfIDGenerator;
CDbfTables g_dbfTables;
CDbfSettings g_dbfSettings;
CDbfRelation g_dbfRelation;
