/*
 * Keeps a calendar time as SYSTEMTIME fields and converts it to and from text, FILETIME counts and
 * day or week numbers. Shifting and day differences go through 100-nanosecond ticks: ToTicks
 * converts the fields, the count is changed or subtracted, and FromTicks turns a shifted count
 * back into fields. The kind steers the text side, so SetKind has to come before Parse or Format;
 * it also picks the parts that Compare looks at. Validity is a separate bit: Format, ToFileTime
 * and Compare test it, while the day and week arithmetic works on whatever fields are stored.
 */
#include "foundation/DateTime.h"

#include <commctrl.h>

#include "foundation/GarbageCollector.h"
#include "foundation/Seams.h"
#include "foundation/String.h"

DEFINE_CLASS_RECORD(CDateTime, CObject);

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f'; }

// A large number saturates here instead of overflowing; any such value fails the range checks.
constexpr int64_t kSaturated = 1000000000000000LL;

// Reads a decimal number at *p after leading white space; p moves past its
// digits. At least one digit is required: a text without one is no number.
bool ReadNumber(const wchar_t*& p, int64_t& value, int& digits) {
    // Works on a copy, so that p stays where it was when no digit is found.
    const wchar_t* q = p;
    while (IsBlank(*q)) ++q;
    value = 0;
    digits = 0;
    while (IsDigit(*q)) {
        // The test comes before the multiplication, so value stays below ten times kSaturated and
        // fits 64 bits. Digits beyond that are still counted and skipped.
        if (value < kSaturated) value = value * 10 + (*q - L'0');
        ++digits;
        ++q;
    }
    if (digits == 0) return false;
    p = q;
    return true;
}

// Exactly n decimal digits at text; false at any other character.
bool ReadFixedDigits(const wchar_t* text, int n, int& value) {
    value = 0;
    for (int i = 0; i < n; ++i) {
        // The terminating zero is no digit either, so a short text ends the loop here instead of
        // being read past its end.
        if (!IsDigit(text[i])) return false;
        value = value * 10 + (text[i] - L'0');
    }
    return true;
}

// Skips the one separator character after a number; false at the end of the text.
bool SkipSeparator(const wchar_t*& p) {
    // Keeps p from stepping over the terminator, which a following ReadNumber would then read
    // beyond.
    if (*p == 0) return false;
    ++p;
    return true;
}

// Joins the two 32-bit halves of the FILETIME into one count of 100-nanosecond units since 1601.
// Fields that form no calendar date, such as 31 February or the all-zero time, give false and
// leave ticks alone.
bool ToTicks(const SYSTEMTIME& t, int64_t& ticks) {
    FILETIME ft;
    if (!SystemTimeToFileTime(&t, &ft)) return false;
    ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    return true;
}

// A negative count, a moment before 1601, is refused before the unsigned casts would turn it into
// a huge one.
bool FromTicks(int64_t ticks, SYSTEMTIME& t) {
    if (ticks < 0) return false;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return FileTimeToSystemTime(&ft, &t) != FALSE;
}

// A failed conversion yields the same 0 as the first moment of 1601, so callers can't tell the two
// apart.
int64_t TicksOrZero(const SYSTEMTIME& t) {
    int64_t ticks = 0;
    return ToTicks(t, ticks) ? ticks : 0;
}

// Gives 0 for Sunday to 6 for Saturday. Putting January and February at the end of the year before
// makes the leap day the last day of the counted year. For 1.1.1980 the month is 13 and the year
// 1979: 1 + 26 + 8 + 1979 + 494 - 19 + 4 + 1 = 2494, and 2494 % 7 = 2, a Tuesday.
int DayOfWeek(int day, int month, int year) {
    if (month < 3) {  // January and February count as months 13 and 14 of the year before
        month += 12;
        --year;
    }
    return (day + 2 * month + (3 * (month + 1)) / 5 + year + year / 4 - year / 100 + year / 400 + 1) % 7;
}

}  // namespace

// Tests each field's range alone; whether the month has that many days isn't checked, so 31
// February passes here but fails in ToTicks.
bool IsValidSystemTime(const SYSTEMTIME& t) {
    return t.wYear >= 1900 && t.wYear <= 2999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 &&
           t.wHour <= 24 && t.wMinute <= 59 && t.wSecond <= 59;
}

CDateTime::CDateTime() { StampClassRecord(); }

CDateTime::CDateTime(const CDateTime& other) : CObject() {
    StampClassRecord();
    AssignFrom(other);
}

// The fields come out in the time base of ft; no time zone shift is applied.
CDateTime CDateTime::FromFileTime(const FILETIME& ft) {
    CDateTime d;
    d.SetValid(FileTimeToSystemTime(&ft, &d.m_time) != FALSE);
    return d;
}

// Marks the value valid without checking the fields of t.
CDateTime CDateTime::FromSystemTime(const SYSTEMTIME& t) {
    CDateTime d;
    d.m_time = t;
    d.SetValid(true);
    return d;
}

CDateTime CDateTime::Now() {
    CDateTime d;
    d.SetNow();
    return d;
}

CDateTime CDateTime::DosEpoch() {
    CDateTime d;
    d.m_time.wYear = 1980;
    d.m_time.wMonth = 1;
    d.m_time.wDay = 1;
    d.m_time.wDayOfWeek = 2;  // a Tuesday
    d.SetValid(true);
    return d;
}

// Differs from a default value only in the valid bit: it sorts after invalid values in Compare,
// yet ToFileTime gives 0 for both, since month 0 doesn't convert.
CDateTime CDateTime::Zero() {
    CDateTime d;
    d.SetValid(true);
    return d;
}

void CDateTime::AssignFrom(const CDateTime& other) {
    m_time = other.m_time;
    m_kindWord = other.m_kindWord;
    m_parts = other.m_parts;
}

void CDateTime::SetNow() {
    seams::GetLocalTimeNow(&m_time);
    SetValid(true);
}

void CDateTime::SetKind(int kind) {
    // The mask to 15 bits keeps the kind from touching the valid bit, which shares the word.
    m_kindWord = (m_kindWord & kValidBit) | (static_cast<uint32_t>(kind) & 0x7FFF);
    switch (kind) {
        case kDate:
        case kCompactDate:
        case kShortCompactDate:
        case 33:
            m_parts = kYear | kMonth | kDay;
            break;
        case kTime:
        case 32:
            m_parts = kHour | kMinute | kSecond;
            break;
        case kDateAndTime:
        case kIsoDateAndTime:
        case kPackedDateAndTime:
        case 34:
            m_parts = kYear | kMonth | kDay | kHour | kMinute | kSecond;
            break;
        default:
            break;  // other kinds keep the mask they had
    }
}

LRESULT CDateTime::ReadFromPicker(HWND picker) {
    LRESULT answer = SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&m_time));
    SetValid(answer != GDT_NONE);
    return answer;
}

uint64_t CDateTime::ToFileTime() const {
    // Clearing the valid bit leaves the fields in place, so without this test an invalid value
    // could still give a real count.
    if (!IsValid()) return 0;
    return static_cast<uint64_t>(TicksOrZero(m_time));
}

int CDateTime::Compare(const CDateTime& other) const {
    if (!IsValid()) return other.IsValid() ? -1 : 0;
    if (!other.IsValid()) return 1;
    // Ordered from year to second, so the first difference is the most significant one. Day of
    // week and milliseconds take no part. With a date-only mask on this side, 5.3.2024 equals any
    // time on that day.
    const struct {
        uint16_t bit;
        WORD SYSTEMTIME::*part;
    } parts[] = {{kYear, &SYSTEMTIME::wYear},     {kMonth, &SYSTEMTIME::wMonth},   {kDay, &SYSTEMTIME::wDay},
                 {kHour, &SYSTEMTIME::wHour},     {kMinute, &SYSTEMTIME::wMinute}, {kSecond, &SYSTEMTIME::wSecond}};
    for (const auto& p : parts) {
        if (!(m_parts & p.bit)) continue;
        int diff = static_cast<int>(m_time.*p.part) - static_cast<int>(other.m_time.*p.part);
        if (diff) return diff;
    }
    return 0;
}

void CDateTime::AddDays(int n) {
    int64_t ticks = 0;
    SYSTEMTIME moved;
    // Both conversions must succeed before m_time is replaced. FileTimeToSystemTime fills the day
    // of week too; kind and valid bit are untouched.
    if (ToTicks(m_time, ticks) && FromTicks(ticks + static_cast<int64_t>(n) * FileTimeTicksPerDay, moved)) m_time = moved;
}

bool CDateTime::SubtractSecond() {
    int64_t ticks = 0;
    SYSTEMTIME moved;
    // One second is 10000000 ticks. The borrow runs through all fields: 1.1.2024 00:00:00 becomes
    // 31.12.2023 23:59:59.
    if (!ToTicks(m_time, ticks) || !FromTicks(ticks - 10000000, moved)) return false;
    m_time = moved;
    return true;
}

int CDateTime::DaysSince(const SYSTEMTIME& start) const {
    // Counts full 24-hour spans, not midnights: from 18:00 to 06:00 the next day is 0 days.
    return static_cast<int>((TicksOrZero(m_time) - TicksOrZero(start)) / FileTimeTicksPerDay);
}

int CDateTime::WeeksSince(const SYSTEMTIME& start) const {
    CDateTime first = FromSystemTime(start);
    first.ComputeDayOfWeek();
    // Turns Sunday-based numbering into days since Monday. With a start on a Wednesday this is 2,
    // so the Monday 5 days later gives (2 + 5) / 7 = 1, while the Sunday before it gives 6 / 7 =
    // 0.
    int monday = (first.m_time.wDayOfWeek + 6) % 7;
    return (monday + DaysSince(start)) / 7;
}

bool CDateTime::ComputeDayOfWeek() {
    if (!IsValidSystemTime(m_time)) return false;
    m_time.wDayOfWeek = static_cast<WORD>(DayOfWeek(m_time.wDay, m_time.wMonth, m_time.wYear));
    return true;
}

int CDateTime::WeekOfYear(const SYSTEMTIME& date, int firstDay) {
    // Only the months before the date are added, so December's length is not needed.
    static const int kMonthDays[11] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    int dayIndex = date.wDay - 1;
    for (int m = 1; m < date.wMonth && m <= 11; ++m) dayIndex += kMonthDays[m - 1];
    if (date.wMonth > 2 && date.wYear % 4 == 0) ++dayIndex;
    // A first day outside 0 to 6 counts as Monday.
    if (firstDay < 0 || firstDay > 6) firstDay = 0;
    const int dow = DayOfWeek(date.wDay, date.wMonth, date.wYear);  // 0 Sunday
    // Days since the start of the date's week, Monday being day 1 of dow and day 0 of firstDay.
    const int intoWeek = (dow - firstDay + 6) % 7;
    // Adding 6 rounds up, so a first week cut short by New Year still counts as week 1, and the
    // sum can't go below 0. With Monday first in 2024, 7 January gives (6 - 6 + 6) / 7 + 1 = 1 and
    // 8 January (7 - 0 + 6) / 7 + 1 = 2.
    return (dayIndex - intoWeek + 6) / 7 + 1;
}

int CDateTime::GetWeekOfYear() const { return WeekOfYear(m_time, seams::FirstDayOfWeek()); }

CString* CDateTime::Format() const {
    CString* s = g_garbageCollector.New<CString>();
    if (!s) return nullptr;
    if (!IsValid()) return s;
    const SYSTEMTIME& t = m_time;
    switch (Kind()) {
        case kDate:
            s->Format(L"%i.%i.%i", t.wDay, t.wMonth, t.wYear);
            break;
        case kTime:
            s->Format(L"%02i:%02i:%02i", t.wHour, t.wMinute, t.wSecond);
            break;
        case kDateAndTime:
        case kPackedDateAndTime:
            s->Format(L"%i.%i.%i %02i:%02i:%02i", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond);
            break;
        case kCompactDate:
            s->Format(L"%04i%02i%02i", t.wYear, t.wMonth, t.wDay);
            break;
        case kIsoDateAndTime:
            s->Format(L"%04i-%02i-%02i %02i:%02i:%02i", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
            break;
        case kShortCompactDate:
            // Parse adds the 2000 back: 2024 is written as 24 and reads as 2024 again.
            s->Format(L"%02i%02i%02i", t.wYear - 2000, t.wMonth, t.wDay);
            break;
        default:
            break;
    }
    return s;
}

bool CDateTime::Parse(const wchar_t* text) {
    // Clears the old value first, so no part of it survives in fields the text form lacks.
    // SetValid leaves the kind, which the switch below depends on.
    m_time = {};
    SetValid(false);
    if (!text) return false;
    bool ok = false;
    const int kind = Kind();
    switch (kind) {
        case kDate:
        case kTime:
        case kDateAndTime:
            ok = ParseDayFirst(text);
            break;
        case kCompactDate:
        case kShortCompactDate: {
            const int length = kind == kCompactDate ? 8 : 6;
            const int yearDigits = kind == kCompactDate ? 4 : 2;
            int year = 0, month = 0, day = 0;
            // Exactly the digits of the form: a blank field or stray characters are no date.
            ok = lstrlenW(text) == length && text[0] != L' ' && ReadFixedDigits(text, yearDigits, year) &&
                 ReadFixedDigits(text + yearDigits, 2, month) && ReadFixedDigits(text + yearDigits + 2, 2, day);
            if (ok) {
                m_time.wYear = static_cast<WORD>(kind == kCompactDate ? year : 2000 + year);
                m_time.wMonth = static_cast<WORD>(month);
                m_time.wDay = static_cast<WORD>(day);
            }
            break;
        }
        case kIsoDateAndTime: {
            int v[6] = {};
            static const int at[6] = {0, 5, 8, 11, 14, 17};
            static const int width[6] = {4, 2, 2, 2, 2, 2};
            // The length is tested first, so the fixed positions that follow lie inside the text.
            ok = lstrlenW(text) == 19 && text[4] == L'-' && text[7] == L'-' && text[10] == L' ' && text[13] == L':' &&
                 text[16] == L':';
            for (int i = 0; ok && i < 6; ++i) ok = ReadFixedDigits(text + at[i], width[i], v[i]);
            if (ok) {
                m_time.wYear = static_cast<WORD>(v[0]);
                m_time.wMonth = static_cast<WORD>(v[1]);
                m_time.wDay = static_cast<WORD>(v[2]);
                m_time.wHour = static_cast<WORD>(v[3]);
                m_time.wMinute = static_cast<WORD>(v[4]);
                m_time.wSecond = static_cast<WORD>(v[5]);
                ok = IsValidSystemTime(m_time);
            }
            break;
        }
        default:  // kind 21 and kinds without a text form read nothing: the zero value
            ok = true;
            break;
    }
    if (!ok) {
        // The readers may have stored some fields before failing, so they are wiped here.
        m_time = {};
        return false;
    }
    SetValid(true);
    return true;
}

// d.m.y with any one-character separators (or ddmmyy / ddmmyyyy without),
// then for kinds 17 and 18 h:m:s; kind 17 has no date and takes 26.9.1967.
bool CDateTime::ParseDayFirst(const wchar_t* text) {
    const wchar_t* p = text;
    int64_t n = 0;
    int digits = 0;
    if (Kind() == kTime) {
        // A fixed real date lets a time alone convert to a FILETIME.
        m_time.wYear = 1967;
        m_time.wMonth = 9;
        m_time.wDay = 26;
    } else {
        if (!ReadNumber(p, n, digits)) return false;
        int64_t day, month, year;
        // A first number above 31 can't be a day, so it must be the whole date without separators.
        if (n <= 31) {
            day = n;
            if (!SkipSeparator(p) || !ReadNumber(p, month, digits)) return false;
            if (!SkipSeparator(p) || !ReadNumber(p, year, digits)) return false;
            if (*p) ++p;
        } else if (digits == 8) {
            day = n / 1000000;
            month = n / 10000 % 100;
            year = n % 10000;
        } else {
            day = n / 10000;
            month = n / 100 % 100;
            year = n % 100;
        }
        if (year >= 100 && year <= 1990) return false;
        // Two-digit years turn at 67: 66 becomes 2066 and 67 becomes 1967.
        if (year <= 66) year += 2000;
        else if (year <= 99) year += 1900;
        // Must precede the casts to WORD, which would cut a large number down to one that looks
        // plausible.
        if (month > 12 || day > 31 || year > 0xFFFF) return false;
        m_time.wYear = static_cast<WORD>(year);
        m_time.wMonth = static_cast<WORD>(month);
        m_time.wDay = static_cast<WORD>(day);
        m_time.wDayOfWeek = 0;
        if (Kind() == kDate) return true;
    }
    int64_t hour, minute, second;
    if (!ReadNumber(p, hour, digits)) return false;
    if (!SkipSeparator(p) || !ReadNumber(p, minute, digits)) return false;
    if (!SkipSeparator(p) || !ReadNumber(p, second, digits)) return false;
    if (*p) return false;  // the seconds end the text
    if (hour > 24 || minute > 59 || second > 59) return false;
    // Hour 24 stands only for the end of the day, 24:00:00.
    if (hour == 24 && (minute || second)) return false;
    m_time.wHour = static_cast<WORD>(hour);
    m_time.wMinute = static_cast<WORD>(minute);
    m_time.wSecond = static_cast<WORD>(second);
    m_time.wMilliseconds = 0;
    return true;
}
