// The recurrence of a route: a pattern letter and an options text say on which
// days the route falls. The day plan and the month calendar test single days or
// ranges; the client lists ask for the next day after today.
//
// Letters: "D" every n days, "W" every n weeks on chosen weekdays ("4" is "W"
// with the interval preset to 2), "M" every n months on chosen days of the
// month, "O" every n months in one chosen week of the period on chosen
// weekdays; anything else never recurs. Options: interval, phase and set, each
// ended by ";" ("2;1;135;"), read by the settings-text tokenizer.
#pragma once
#include <cstdint>

#include "foundation/DateTime.h"
#include "foundation/String.h"

class CRecordset;

struct RecurrenceRule {
    enum Kind { kNever, kDays, kWeeks, kMonths, kMonthWeeks };
    Kind kind = kNever;
    int parts = 0;     // how many parts the options text has
    int interval = 1;  // days, weeks or months; for kMonthWeeks the months turned into weeks
    int phase = 0;     // within 0 .. interval - 1
    int periodMonths = 0;  // kMonthWeeks: the length of a period in months
    uint32_t weekdays = 0;   // the set as weekdays: bit 0 Sunday .. bit 6 Saturday
    uint32_t monthDays = 0;  // the set as days of the month: bit d - 1 for day d
    bool emptySet = true;
};

// A day as one comparable number, year * 10000 + month * 100 + day; 0 (before every day) for a
// value that is not a date.
int DayKey(const CDateTime& value);

// Reads a route's letter (its first character counts) and options.
RecurrenceRule ParseRecurrence(const wchar_t* pattern, const wchar_t* options);

// True when the route falls on at least one day from first to last, both included (their date
// parts count). start is the route's first day; an invalid one counts days from 1 January.
bool RecurrenceMatchesDate(const RecurrenceRule& rule, const CDateTime& start, const CDateTime& first,
                           const CDateTime& last);
// The same for the route on the current row of a recordset over the routes.
bool RecurrenceMatchesDate(CRecordset& route, const CDateTime& first, const CDateTime& last);

// How far ahead the next day is looked for: five years and a day, beyond the longest interval.
constexpr int kRecurrenceSearchDays = 1827;

// The first day after today on which the route falls (a valid date, kind date); the empty
// date when it never recurs or falls on no day within the search bound.
CDateTime NextRecurrenceDate(const RecurrenceRule& rule, const CDateTime& start, const CDateTime& today);
// The same with the route's stored texts and today from the clock.
CDateTime NextRecurrenceDate(const wchar_t* pattern, const wchar_t* options, const CDateTime& start);
