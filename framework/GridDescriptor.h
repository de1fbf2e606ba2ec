// The static record every grid form class describes its list with: which
// columns the list can show (with their kinds and where their values come
// from), the default order, and the form's template, menu and controls.
// Descriptors are writable: the list form fills each column's filter text at
// run time.
#pragma once
#include <cstdint>

struct GridColumn {
    // The low four bits of flags.
    enum Kind : unsigned {
        kKindText = 0,
        kKindEditText = 1,      // edited in place, numeric keypad off
        kKindEditNumber = 3,    // edited in place, numeric keypad on
        kKindComputed = 4,      // the list form produces the text
        kKindCheck = 5,         // check image only, cell text 0 or 1
        kKindTextCheck = 6,     // text with a check image
        kKindInternal = 7,      // never offered to the user
        kKindDate = 8,
        kKindTime = 9,
    };
    enum : unsigned {
        kKindMask = 0xF,
        kFlagLink = 0x10,
        kFlagRight = 0x40,
        kFlagLeft = 0x80,
        kFlagTrimZeros = 0x200,
    };

    uint16_t field;      // low byte: field of the row's table; high byte: 0, or a lookup selector 0xE2-0xFF
    uint16_t keyColumn;  // lookup columns: the own field whose value is looked up
    uint16_t flags;
    uintptr_t extra;     // link target form, allowed characters of an edited column, or a sort type
    wchar_t filterText[256];

    unsigned Kind() const { return flags & kKindMask; }
    bool IsEditable() const { return Kind() == kKindEditText || Kind() == kKindEditNumber; }
    bool IsInternal() const { return Kind() == kKindInternal; }
    // The characters an edited column accepts; null when any (small values are no pointer).
    const wchar_t* AllowedChars() const {
        return extra >= 0x10000 ? reinterpret_cast<const wchar_t*>(extra) : nullptr;
    }
};

// A column of a form's static descriptor: the field (or a LookupField), its kind, the own
// field a lookup column looks up, and the extra value.
inline GridColumn GridColumnOf(uint16_t field, unsigned kind = GridColumn::kKindText, uint16_t key = 0,
                               uintptr_t extra = 0) {
    GridColumn c = {};
    c.field = field;
    c.keyColumn = key;
    c.flags = static_cast<uint16_t>(kind);
    c.extra = extra;
    return c;
}

// The field of a lookup column: the selector of the looked-up table in the high byte, its field in the low one.
constexpr uint16_t LookupField(int selector, int field) { return static_cast<uint16_t>((selector << 8) | field); }

struct GridDescriptor {
    static constexpr unsigned char kOrderEnd = 0xFF;

    short columnSpecId;                // string-table entry of the default column list ("60;Skupina;180;Popis;")
    short columnCount;
    GridColumn* columns;
    const unsigned char* defaultOrder; // column indices ended by kOrderEnd; null: descriptor order
    unsigned style;                    // form style (the grid adds kStyleNoTabControl)
    unsigned templateId;
    short menuId;
    short listControlId;               // 0: no list view
    short editControlId;               // in-place editor; 0: none
    unsigned char syncStateColumn;     // 0: none
    unsigned char rowStateColumn;      // 0: none
};
