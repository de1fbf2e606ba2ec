// CDateTime: the program's date and time value. A SYSTEMTIME with a kind
// that picks its text form and the parts that take part in comparisons, and
// a valid bit. Table fields, pickers, ID templates, reports and the exchange
// all go through it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/Object.h"

class CString;

// FILETIME units of one day.
constexpr int64_t FileTimeTicksPerDay = 864000000000LL;

// Year 1900-2999, month 1-12, day 1-31, hour 0-24, minute 0-59, second 0-59.
bool IsValidSystemTime(const SYSTEMTIME& t);

class CDateTime : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // Text kinds; each sets the parts mask below.
    enum : int {
        kDate = 16,             // d.m.yyyy
        kTime = 17,             // hh:mm:ss
        kDateAndTime = 18,      // d.m.yyyy hh:mm:ss
        kCompactDate = 19,      // yyyymmdd
        kIsoDateAndTime = 20,   // yyyy-mm-dd hh:mm:ss
        kPackedDateAndTime = 21,  // the 7-byte field; text as kind 18
        kShortCompactDate = 22,   // yymmdd
    };
    // Parts mask bits.
    enum : uint16_t { kYear = 0x40, kMonth = 0x20, kDay = 0x10, kHour = 0x04, kMinute = 0x02, kSecond = 0x01 };

    // The all-zero time, kind 16, not valid.
    CDateTime();
    CDateTime(const CDateTime& other);
    CDateTime& operator=(const CDateTime& other) {
        AssignFrom(other);
        return *this;
    }

    // Kind 16; valid when the conversion succeeds.
    static CDateTime FromFileTime(const FILETIME& ft);
    // Kind 16, valid.
    static CDateTime FromSystemTime(const SYSTEMTIME& t);
    // Local time now (through the clock seam), kind 16, valid.
    static CDateTime Now();
    // 1.1.1980 00:00:00, kind 16, valid.
    static CDateTime DosEpoch();
    // The all-zero time, kind 16, valid: the "no date" value passed around by the modules.
    static CDateTime Zero();

    // Time, kind word and parts mask.
    void AssignFrom(const CDateTime& other);

    // Local time now, valid; the kind stays.
    void SetNow();
    // Sets the kind and, for the kinds with a text form (and 32-34), its parts mask; the valid bit stays.
    void SetKind(int kind);
    // The picker's time; valid unless the picker has no date (GDT_NONE). Returns the picker's answer.
    LRESULT ReadFromPicker(HWND picker);

    int Kind() const { return static_cast<int>(m_kindWord & 0x7FFF); }
    uint16_t PartsMask() const { return m_parts; }
    bool IsValid() const { return (m_kindWord & kValidBit) != 0; }
    void SetValid(bool valid) { m_kindWord = valid ? (m_kindWord | kValidBit) : (m_kindWord & ~kValidBit); }
    const SYSTEMTIME& Time() const { return m_time; }
    SYSTEMTIME& Time() { return m_time; }

    // The value as a FILETIME count; 0 when not valid or not convertible.
    uint64_t ToFileTime() const;

    // Invalid values sort first; otherwise the first differing part of this
    // value's mask (year .. second) as this part minus the other's. Use the sign only.
    int Compare(const CDateTime& other) const;

    // Moves by n days (negative goes back); the day of week follows. A value
    // that does not convert to a FILETIME stays as it was.
    void AddDays(int n);
    // One second back; false when the conversion fails.
    [[nodiscard]] bool SubtractSecond();
    // Whole days from start to this value, truncated toward zero.
    int DaysSince(const SYSTEMTIME& start) const;
    // Monday-to-Sunday weeks between the week of start and this date.
    int WeeksSince(const SYSTEMTIME& start) const;
    // Sets the day of week (0 Sunday) when the date passes IsValidSystemTime.
    bool ComputeDayOfWeek();
    // Week of the year: week 1 holds 1 January, weeks begin on firstDay (0 Monday ... 6 Sunday).
    static int WeekOfYear(const SYSTEMTIME& date, int firstDay);
    // The same with the locale's first day of the week (through its seam).
    int GetWeekOfYear() const;

    // A temporary string with the kind's text form; empty when not valid or
    // the kind has none. Null only when the temporary pool is out of memory.
    CString* Format() const;
    // Reads the kind's text form. On failure the time is zeroed, the value is
    // not valid and false returned.
    [[nodiscard]] bool Parse(const wchar_t* text);

private:
    static constexpr uint32_t kValidBit = 0x8000;

    bool ParseDayFirst(const wchar_t* text);

    SYSTEMTIME m_time = {};
    uint32_t m_kindWord = kDate;
    uint16_t m_parts = kYear | kMonth | kDay;
};
