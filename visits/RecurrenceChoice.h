// What the recurrence page of a route shows: the pattern, the cycle length, the
// phase chosen among the cycle's units and the ticked weekdays or days of the
// month, read from a route's RPattern and ROption and written back to them.
// The options text is at most 14 characters wide; a choice that does not fit is
// not stored (the page warns instead of letting the days be cut off).
#pragma once
#include <cstdint>

#include "foundation/String.h"

namespace visitplan {

// Positions of the page's pattern list, and the letters stored for them.
enum RecurrencePattern : int { kPatternNone = 0, kPatternDaily, kPatternWeekly, kPatternMonthly, kPatternMonthWeeks };
inline constexpr wchar_t kPatternLetters[] = L"NDWMO";
// The width of ROption.
constexpr int kOptionWidth = 14;

struct RecurrenceChoice {
    int pattern = kPatternNone;
    int length = 1;          // days, weeks or months of one cycle
    int phase = 0;           // 0-based unit of the cycle the visits fall in
    uint32_t weekdays = 0;   // bit 0 Monday .. bit 6 Sunday
    uint32_t monthDays = 0;  // bit d - 1 for day d of the month
};

// How many phases the cycle offers: the length, or for monthly-in-weeks the months in weeks
// (ceil(length * 4.3)).
int PhaseCount(int pattern, int length);
// The page's controls for a route's stored values ("4" is weekly with a length of 2).
RecurrenceChoice LoadRecurrenceChoice(const wchar_t* pattern, const wchar_t* options);
// The stored values of a choice; false (nothing set) when the options would not fit in ROption.
bool StoreRecurrenceChoice(const RecurrenceChoice& choice, CString* pattern, CString* options);

}  // namespace visitplan
