#include "visits/Recurrence.h"

#include <climits>
#include <cwchar>
#include <string>
#include <vector>

#include "database/Recordset.h"
#include "foundation/Section.h"
#include "tables/VisitTables.h"

namespace {

// Days are counted as whole days from 1 January 1970 in the Gregorian calendar; walking a range
// then costs an addition per day instead of a conversion through the file time.
int64_t SerialOf(int64_t year, int month, int day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// 0 Sunday .. 6 Saturday; 1 January 1970 was a Thursday.
int WeekdayOf(int64_t serial) {
    const int64_t w = (serial + 4) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

// Monday 0 .. Sunday 6, as weeks are counted.
int MondayIndexOf(int64_t serial) { return (WeekdayOf(serial) + 6) % 7; }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[(month - 1) % 12];
}

struct Day {
    int64_t serial = 0;
    int year = 0, month = 0, day = 0;
    int weekday = 0;
};

// The date part of a valid value; false for a value that is not a date.
bool DayOf(const CDateTime& value, Day* out) {
    if (!value.IsValid()) return false;
    const SYSTEMTIME& t = value.Time();
    if (t.wYear < 1601 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > DaysInMonth(t.wYear, t.wMonth))
        return false;
    out->year = t.wYear;
    out->month = t.wMonth;
    out->day = t.wDay;
    out->serial = SerialOf(t.wYear, t.wMonth, t.wDay);
    out->weekday = WeekdayOf(out->serial);
    return true;
}

void Advance(Day& d) {
    ++d.serial;
    d.weekday = (d.weekday + 1) % 7;
    if (++d.day > DaysInMonth(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    }
}

// The integer at the start of a text as _wtoi reads it (white space, a sign, digits), held
// within the range of an int; 0 when there are no digits.
int ReadInt(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t Clamp(int64_t value) { return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : value); }

// The parts of an options text: each ends at ";", a ";" that ends the text (or is followed by a
// carriage return) starts no further part, "#" makes the next character literal.
std::vector<std::wstring> SplitOptions(const wchar_t* options) {
    std::vector<std::wstring> parts;
    const size_t length = options ? std::wcslen(options) : 0;
    if (length == 0) return parts;
    CSection<wchar_t> section(options, options + length);
    std::vector<wchar_t> buffer(length + 1);
    const wchar_t* pos = options;
    do {
        section.CopyField(buffer.data(), pos);
        parts.emplace_back(buffer.data());
    } while (section.NextField(pos));
    return parts;
}

// What a route's start gives the day rules: the first day, and the reference of the counts.
struct StartDay {
    bool valid = false;
    Day day;
};

StartDay StartOf(const CDateTime& start) {
    StartDay s;
    s.valid = DayOf(start, &s.day);
    return s;
}

bool SetHasWeekday(const RecurrenceRule& rule, const Day& d) { return (rule.weekdays >> d.weekday) & 1u; }

bool FallsOn(const RecurrenceRule& rule, const StartDay& start, const Day& d) {
    switch (rule.kind) {
    case RecurrenceRule::kDays:
    case RecurrenceRule::kWeeks: {
        if (rule.kind == RecurrenceRule::kWeeks && (rule.parts == 0 || rule.emptySet)) return false;
        int64_t reference;
        if (start.valid) {
            // The route begins on its first day: the counts below would also reach back before it.
            if (d.serial < start.day.serial) return false;
            reference = start.day.serial;
        } else {
            reference = SerialOf(d.year, 1, 1);
        }
        const int64_t days = d.serial - reference;
        if (rule.kind == RecurrenceRule::kDays) return days % rule.interval == rule.phase;
        const int64_t weeks = (days + MondayIndexOf(reference)) / 7;
        return weeks % rule.interval == rule.phase && SetHasWeekday(rule, d);
    }
    case RecurrenceRule::kMonths:
        if (rule.parts == 0 || rule.emptySet) return false;
        return (d.month - 1) % rule.interval == rule.phase && ((rule.monthDays >> (d.day - 1)) & 1u);
    case RecurrenceRule::kMonthWeeks: {
        if (rule.parts == 0 || rule.emptySet || rule.periodMonths == 0) return false;
        // Periods start in months 1, 1 + m, 1 + 2m, ... of every year; the last one may be shorter.
        const int64_t firstMonth = static_cast<int64_t>((d.month - 1) / rule.periodMonths) * rule.periodMonths + 1;
        if (firstMonth < 1 || firstMonth > 12) return false;
        const int64_t days = d.serial - SerialOf(d.year, static_cast<int>(firstMonth), 1);
        return days / 7 == rule.phase && SetHasWeekday(rule, d);
    }
    default:
        return false;
    }
}

// True when the rule can fall on no day at all, whatever the dates.
bool NeverFalls(const RecurrenceRule& rule) {
    switch (rule.kind) {
    case RecurrenceRule::kDays: return false;
    case RecurrenceRule::kWeeks:
    case RecurrenceRule::kMonthWeeks: return rule.parts == 0 || rule.weekdays == 0;
    case RecurrenceRule::kMonths: return rule.parts == 0 || rule.monthDays == 0;
    default: return true;
    }
}

}  // namespace

int DayKey(const CDateTime& value) {
    if (!value.IsValid()) return 0;
    const SYSTEMTIME& t = value.Time();
    return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}

RecurrenceRule ParseRecurrence(const wchar_t* pattern, const wchar_t* options) {
    RecurrenceRule rule;
    int preset = 0;
    switch (pattern ? pattern[0] : 0) {
    case L'D': rule.kind = RecurrenceRule::kDays; break;
    case L'W': rule.kind = RecurrenceRule::kWeeks; break;
    case L'4':
        rule.kind = RecurrenceRule::kWeeks;
        preset = 2;
        break;
    case L'M': rule.kind = RecurrenceRule::kMonths; break;
    case L'O': rule.kind = RecurrenceRule::kMonthWeeks; break;
    default: return rule;
    }
    const std::vector<std::wstring> parts = SplitOptions(options);
    const int count = static_cast<int>(parts.size());
    rule.parts = count;
    // Three parts are interval, phase and set; fewer leave the interval preset.
    int64_t interval = preset;
    int phasePart = 0;
    if (count == 3) {
        interval = ReadInt(parts[0]);
        phasePart = 1;
    }
    if (interval == 0) interval = 1;
    if (rule.kind == RecurrenceRule::kMonthWeeks) {
        // Months become weeks (n x 4.3, rounded up), and back to whole months for the period;
        // in tenths, so that no binary fraction decides a rounding.
        const int64_t weeks = Clamp(-FloorDiv(-interval * 43, 10));
        rule.periodMonths = static_cast<int>(Clamp(FloorDiv(weeks * 10, 43)));
        interval = weeks;
    }
    rule.interval = static_cast<int>(interval);
    const int phase = phasePart < count ? ReadInt(parts[static_cast<size_t>(phasePart)]) : 0;
    rule.phase = phase < 0 || phase >= rule.interval ? 0 : phase;

    const std::wstring set = count > 0 ? parts.back() : std::wstring();
    rule.emptySet = set.empty();
    for (wchar_t ch : set) {
        if (ch >= L'0' && ch <= L'6') rule.weekdays |= 1u << (ch - L'0');
        if (ch >= L'0' && ch <= L'9') rule.monthDays |= 1u << (ch - L'0');
        if (ch >= L'A' && ch <= L'U') rule.monthDays |= 1u << (10 + ch - L'A');
    }
    return rule;
}

bool RecurrenceMatchesDate(const RecurrenceRule& rule, const CDateTime& start, const CDateTime& first,
                           const CDateTime& last) {
    Day d, end;
    if (rule.kind == RecurrenceRule::kNever || !DayOf(first, &d) || !DayOf(last, &end)) return false;
    const StartDay startDay = StartOf(start);
    for (; d.serial <= end.serial; Advance(d))
        if (FallsOn(rule, startDay, d)) return true;
    return false;
}

bool RecurrenceMatchesDate(CRecordset& route, const CDateTime& first, const CDateTime& last) {
    const CString pattern = route.GetField(CDbfVisitPlan::kRPattern).GetText();
    const CString options = route.GetField(CDbfVisitPlan::kROption).GetText();
    const CDateTime start = route.GetField(CDbfVisitPlan::kStart).GetDateTime();
    return RecurrenceMatchesDate(ParseRecurrence(pattern.Text(), options.Text()), start, first, last);
}

CDateTime NextRecurrenceDate(const RecurrenceRule& rule, const CDateTime& start, const CDateTime& today) {
    Day d;
    if (NeverFalls(rule) || !DayOf(today, &d)) return CDateTime();
    const StartDay startDay = StartOf(start);
    for (int step = 0; step < kRecurrenceSearchDays; ++step) {
        Advance(d);
        if (FallsOn(rule, startDay, d)) {
            SYSTEMTIME t = {};
            t.wYear = static_cast<WORD>(d.year);
            t.wMonth = static_cast<WORD>(d.month);
            t.wDay = static_cast<WORD>(d.day);
            t.wDayOfWeek = static_cast<WORD>(d.weekday);
            return CDateTime::FromSystemTime(t);
        }
    }
    return CDateTime();
}

CDateTime NextRecurrenceDate(const wchar_t* pattern, const wchar_t* options, const CDateTime& start) {
    return NextRecurrenceDate(ParseRecurrence(pattern, options), start, CDateTime::Now());
}
