// The compiled-in description of a table: its columns' internal types, the
// file-kind layout and the foreign keys. The 53-byte field descriptor is the
// same record that the DBF header stores, so its layout is a file contract.
#pragma once
#include <cstddef>
#include <cstdint>

class CDatabaseFile;

// Internal field types: the low byte is the type; 0x1000 / 0x2000 force left
// or right alignment of that column over the definition's default.
enum : uint16_t {
    FT_TEXT = 1,
    FT_INTEGER = 2,
    FT_DECIMAL = 3,
    FT_MONEY = 4,
    FT_FLAG = 5,
    FT_GUID = 6,
    FT_GUID_TEXT = 7,
    FT_INT64 = 8,
    FT_INT32 = 9,
    FT_DATE_TEXT = 16,
    FT_TIME_TEXT = 17,
    FT_DATETIME_TEXT_18 = 18,
    FT_DATE_YYYYMMDD = 19,
    FT_DATETIME_ISO = 20,
    FT_DATETIME = 21,  // 7 bytes: year big-endian, month, day, hour, minute, second
    FT_DATE_YYMMDD = 22,
    FT_MEMO = 32,
    FT_ALIGN_LEFT = 0x1000,
    FT_ALIGN_RIGHT = 0x2000,
};

inline int FieldTypeCode(uint16_t internalType) { return internalType & 0xFF; }

#pragma pack(push, 1)
struct FIELD_DESCRIPTOR {
    char name[32];          // ASCII, zero-padded
    char type;              // 'C' text, 'N' number, 'B' binary, 'M' memo
    uint8_t reserved1[4];
    uint8_t length;
    uint8_t decimals;
    uint8_t reserved2[14];
};
#pragma pack(pop)
static_assert(sizeof(FIELD_DESCRIPTOR) == 53, "the DBF header stores 53-byte descriptors");
static_assert(offsetof(FIELD_DESCRIPTOR, type) == 32 && offsetof(FIELD_DESCRIPTOR, length) == 37 &&
              offsetof(FIELD_DESCRIPTOR, decimals) == 38);

// One foreign key of a definition: this table's column points at the key
// column of the referenced table. A list ends at an entry with a null table.
struct FOREIGN_KEY_DEF {
    uint16_t column;
    uint16_t keyColumn;
    CDatabaseFile* table;
};

// The same key as the referenced table keeps it.
struct _FOREIGN_KEY {
    uint16_t keyColumn;        // in the referenced table (the one holding this entry)
    uint16_t referencingColumn;
    CDatabaseFile* referencingTable;
};

// File-kind layout, pointer-sized.
union TABLE_LAYOUT {
    const FIELD_DESCRIPTOR* descriptors;  // DBF: one per column
    const uint16_t* widths;               // fixed-record: one width per column
    uintptr_t separator;                  // delimited: the separator in the low byte
};

struct TABLE_DEFINITION {
    uint16_t fieldCount;
    uint16_t creationDisposition;  // 0 never create, else CREATE_NEW ... TRUNCATE_EXISTING
    int32_t sortColumn;            // delimited files: column ordering the lines, -1 file order
    const wchar_t* code;           // up to 4 characters, null for unnamed work tables
    const uint16_t* types;         // internal type per column, may be null
    uint8_t quote;                 // delimited files: 0 none
    uint16_t defaultAlignment;     // FT_ALIGN_RIGHT or FT_ALIGN_LEFT
    const FOREIGN_KEY_DEF* foreignKeys;  // DBF tables only, null = none
    TABLE_LAYOUT layout;
    uint32_t option;  // DBF: 1 = a file of another structure may be recreated
};

// The replication header that begins every replicated table, as field
// descriptors and as internal types: ROWID, SYNCSTAT, ROWSTAT, AID, UID, DC, DM.
#define REPLICATION_HEADER_FIELDS                                                                  \
    {"ROWID", 'B', {}, 16, 0, {}}, {"SYNCSTAT", 'C', {}, 1, 0, {}}, {"ROWSTAT", 'C', {}, 1, 0, {}}, \
        {"AID", 'C', {}, 6, 0, {}}, {"UID", 'C', {}, 6, 0, {}}, {"DC", 'B', {}, 7, 0, {}},          \
        {"DM", 'B', {}, 7, 0, {}}
#define REPLICATION_HEADER_TYPES FT_GUID, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_DATETIME, FT_DATETIME
