// The recurrence of routes: which days a rule falls on, and the next day after
// today, as tables of cases (dates are day.month.year).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Seams.h"
#include "visits/Recurrence.h"

namespace {

CDateTime Date(const wchar_t* text) {
    CDateTime date;
    if (!text || !*text) return date;
    int day = 0, month = 0, year = 0;
    EXPECT_EQ(3, swscanf(text, L"%d.%d.%d", &day, &month, &year)) << text;
    SYSTEMTIME t = {};
    t.wDay = static_cast<WORD>(day);
    t.wMonth = static_cast<WORD>(month);
    t.wYear = static_cast<WORD>(year);
    date = CDateTime::FromSystemTime(t);
    date.ComputeDayOfWeek();
    return date;
}

std::wstring Text(const CDateTime& date) {
    if (!date.IsValid()) return L"(none)";
    CString* text = date.Format();
    return text ? text->Text() : L"";
}

TEST(Recurrence, DaysARouteFallsOn) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* options;
        const wchar_t* start;
        std::vector<const wchar_t*> match, noMatch;
    } cases[] = {
        // Every second week after the start week, Monday, Wednesday and Friday.
        {L"W", L"2;1;135;", L"1.1.2024", {L"8.1.2024", L"10.1.2024", L"12.1.2024", L"22.1.2024", L"24.1.2024", L"26.1.2024"},
         {L"1.1.2024", L"3.1.2024", L"5.1.2024", L"15.1.2024", L"17.1.2024", L"19.1.2024", L"9.1.2024"}},
        // One part is phase and set at once; phase 1 is outside a one-week interval: every Monday.
        {L"W", L"1", L"1.1.2024", {L"1.1.2024", L"8.1.2024", L"29.1.2024", L"5.2.2024"}, {L"2.1.2024", L"7.1.2024", L"9.1.2024"}},
        // "4" presets two weeks; with three parts the first replaces the preset.
        {L"4", L"0;2;", L"1.1.2024", {L"2.1.2024", L"16.1.2024", L"30.1.2024"}, {L"9.1.2024", L"23.1.2024", L"1.1.2024"}},
        {L"4", L"0;0;2;", L"1.1.2024", {L"2.1.2024", L"9.1.2024", L"16.1.2024"}, {L"3.1.2024", L"8.1.2024"}},
        // Days of the month: "0" is the 1st, "E" the 15th.
        {L"M", L"1;0;0E;", L"", {L"1.1.2024", L"15.1.2024", L"1.2.2024", L"15.3.2024"}, {L"2.1.2024", L"14.1.2024", L"16.1.2024"}},
        {L"M", L"3;1;0;", L"", {L"1.2.2024", L"1.5.2024", L"1.8.2024", L"1.11.2024"}, {L"1.1.2024", L"1.3.2024", L"1.4.2024", L"2.2.2024"}},
        // The second week of every month, Tuesday; a phase of 5 is outside the five weeks and reads as 0.
        {L"O", L"1;1;2;", L"", {L"9.1.2024", L"13.2.2024", L"12.3.2024"}, {L"2.1.2024", L"16.1.2024", L"8.1.2024", L"6.2.2024"}},
        {L"O", L"1;5;2;", L"", {L"2.1.2024", L"6.2.2024"}, {L"9.1.2024", L"13.2.2024"}},
        // Every third day counted from 1 January of each year when there is no start.
        {L"D", L"3;0;;", L"", {L"30.12.2023", L"1.1.2024", L"4.1.2024", L"7.1.2024"}, {L"31.12.2023", L"2.1.2024", L"3.1.2024"}},
        {L"D", L"", L"", {L"1.1.2024", L"2.1.2024", L"3.1.2024"}, {}},
        {L"D", L"3;0;", L"", {L"1.1.2024", L"2.1.2024", L"3.1.2024"}, {}},  // two parts: the interval is not read
        {L"", L"1;0;1;", L"", {}, {L"1.1.2024", L"2.1.2024"}},
        {L"N", L"1;0;1;", L"", {}, {L"1.1.2024", L"2.1.2024"}},
        {L"X", L"1;0;1;", L"", {}, {L"1.1.2024", L"8.1.2024"}},
        {L"W", L"1;0;;", L"", {}, {L"1.1.2024", L"2.1.2024", L"3.1.2024", L"4.1.2024", L"5.1.2024", L"6.1.2024", L"7.1.2024"}},
        // A route never falls before its first day, whatever the counts say.
        {L"D", L"3;0;;", L"10.1.2024", {L"10.1.2024", L"13.1.2024"}, {L"1.1.2024", L"4.1.2024", L"7.1.2024", L"11.1.2024"}},
        {L"W", L"2;0;1;", L"3.1.2024", {L"15.1.2024", L"29.1.2024"}, {L"1.1.2024", L"8.1.2024", L"22.1.2024"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << std::string(c.pattern, c.pattern + wcslen(c.pattern)) << "\" "
                                        << std::string(c.options, c.options + wcslen(c.options)));
        const RecurrenceRule rule = ParseRecurrence(c.pattern, c.options);
        const CDateTime start = Date(c.start);
        for (const wchar_t* day : c.match)
            EXPECT_TRUE(RecurrenceMatchesDate(rule, start, Date(day), Date(day))) << Text(Date(day)).c_str();
        for (const wchar_t* day : c.noMatch)
            EXPECT_FALSE(RecurrenceMatchesDate(rule, start, Date(day), Date(day))) << Text(Date(day)).c_str();
    }
}

TEST(Recurrence, ARangeMatchesWhenAnyOfItsDaysDoes) {
    const RecurrenceRule rule = ParseRecurrence(L"W", L"2;1;135;");
    const CDateTime start = Date(L"1.1.2024");
    EXPECT_FALSE(RecurrenceMatchesDate(rule, start, Date(L"1.1.2024"), Date(L"7.1.2024")));
    EXPECT_TRUE(RecurrenceMatchesDate(rule, start, Date(L"1.1.2024"), Date(L"8.1.2024")));
    EXPECT_TRUE(RecurrenceMatchesDate(rule, start, Date(L"26.1.2024"), Date(L"26.1.2024")));
    EXPECT_FALSE(RecurrenceMatchesDate(rule, start, Date(L"9.1.2024"), Date(L"8.1.2024")));  // an empty range
}

TEST(Recurrence, NextDayAfterToday) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* options;
        const wchar_t* start;
        const wchar_t* today;
        const wchar_t* next;
    } cases[] = {
        {L"M", L"1;0;U;", L"", L"31.1.2024", L"31.3.2024"},  // February has no 31st
        {L"O", L"1;1;2;", L"", L"9.1.2024", L"13.2.2024"},
        {L"D", L"3;0;;", L"", L"30.12.2023", L"1.1.2024"},  // the count starts again in January
        {L"W", L"2;1;135;", L"1.1.2024", L"12.1.2024", L"22.1.2024"},  // today itself is an occurrence
        {L"M", L"3;1;0;", L"", L"1.2.2024", L"1.5.2024"},
        {L"D", L"3;0;;", L"10.1.2024", L"1.1.2024", L"10.1.2024"},
        {L"M", L"12;11;0;", L"", L"2.12.2024", L"1.12.2025"},
        {L"N", L"1;0;1;", L"", L"1.1.2024", nullptr},
        {L"", L"1;0;1;", L"", L"1.1.2024", nullptr},
        {L"W", L"1;0;;", L"", L"1.1.2024", nullptr},
        {L"W", L"1;0;9;", L"", L"1.1.2024", nullptr},  // no weekday in the set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.options, c.options + wcslen(c.options)));
        const CDateTime next = NextRecurrenceDate(ParseRecurrence(c.pattern, c.options), Date(c.start), Date(c.today));
        EXPECT_EQ(c.next ? std::wstring(c.next) : std::wstring(L"(none)"), Text(next));
        if (c.next) {
            EXPECT_EQ(CDateTime::kDate, next.Kind());
        }
    }
}

SYSTEMTIME g_now;
void FrozenClock(SYSTEMTIME* out) { *out = g_now; }

TEST(Recurrence, TodayComesFromTheClock) {
    g_now = SYSTEMTIME{2023, 12, 6, 30, 18, 45, 10, 0};  // late on 30 December
    const seams::LocalTimeFn previous = seams::Current().localTime;
    seams::Current().localTime = FrozenClock;
    const CDateTime next = NextRecurrenceDate(L"D", L"3;0;;", CDateTime());
    seams::Current().localTime = previous;
    EXPECT_EQ(L"1.1.2024", Text(next));
}

}  // namespace
