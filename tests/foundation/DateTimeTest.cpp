/*
 * Checks the date-time value mostly through tables of cases: its text forms, parsing, comparison,
 * day and week arithmetic, and reading from file times, the clock and a picker. The kind set on a
 * value selects both its text form and the date or time parts that take part in a comparison, so
 * the tests set it before they rely on either. Formatted strings are used or copied first, and the
 * garbage collector runs at the end of the tests that make them. The day of the week is checked
 * against Python on the host, which must be installed.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "foundation/DateTime.h"
#include "foundation/GarbageCollector.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "tests/support/TestFiles.h"

namespace {

// Does no range check, so the cases can build dates that don't exist, such as 0.0.0. The day of
// the week and the milliseconds stay zero.
SYSTEMTIME Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    return t;
}

CDateTime Value(int kind, const SYSTEMTIME& t) {
    CDateTime d = CDateTime::FromSystemTime(t);
    d.SetKind(kind);
    return d;
}

// Copies the text at once, so the result doesn't depend on how long the formatted string lives. A
// null result gets its own text, which keeps it apart from an empty one.
std::wstring Text(const CDateTime& d) {
    CString* s = d.Format();
    return s ? std::wstring(s->Text()) : L"<null>";
}

}  // namespace

TEST(DateTime, FormatEachKind) {
    const struct {
        int kind;
        SYSTEMTIME t;
        const wchar_t* text;
    } cases[] = {
        {16, Make(2014, 3, 5, 7, 5, 9), L"5.3.2014"},
        {17, Make(2014, 3, 5, 7, 5, 9), L"07:05:09"},
        {18, Make(2014, 3, 5, 7, 5, 9), L"5.3.2014 07:05:09"},
        {19, Make(2014, 3, 5, 7, 5, 9), L"20140305"},
        {20, Make(2014, 3, 5, 7, 5, 9), L"2014-03-05 07:05:09"},
        {21, Make(2014, 3, 5, 7, 5, 9), L"5.3.2014 07:05:09"},
        {22, Make(2014, 3, 5, 7, 5, 9), L"140305"},
        {32, Make(2014, 3, 5, 7, 5, 9), L""},
        {34, Make(2014, 3, 5, 7, 5, 9), L""},
        {19, Make(0, 0, 0), L"00000000"},  // the no-date value keeps its zero parts
    };
    // Kinds 32 and 34 have no text form and give an empty text, as does a value without a valid
    // date below. In the dotted forms day and month have no leading zero, while the time parts
    // have two digits.
    for (const auto& c : cases) EXPECT_EQ(c.text, Text(Value(c.kind, c.t))) << "kind " << c.kind;

    CDateTime invalid;
    EXPECT_EQ(L"", Text(invalid));
    g_garbageCollector.Collect(-1);
}

// The low hex digit of the mask stands for the time parts and the high one for the date parts:
// 0x70 is a date, 0x07 a time and 0x77 both.
TEST(DateTime, KindSetsPartsMaskAndKeepsValidBit) {
    CDateTime d = CDateTime::Zero();
    const struct {
        int kind;
        uint16_t mask;
    } cases[] = {{16, 0x70}, {17, 0x07}, {18, 0x77}, {19, 0x70}, {20, 0x77}, {21, 0x77},
                 {22, 0x70}, {32, 0x07}, {33, 0x70}, {34, 0x77}, {5, 0x77}};  // 5: keeps the previous mask
    for (const auto& c : cases) {
        // One value goes through all the kinds in turn. This matters for the last row: kind 5 is
        // stored but leaves the mask at the 0x77 set by 34, so that row has to follow one with
        // this mask.
        d.SetKind(c.kind);
        EXPECT_EQ(c.kind, d.Kind());
        EXPECT_EQ(c.mask, d.PartsMask()) << "kind " << c.kind;
        EXPECT_TRUE(d.IsValid());
    }
}

// Two-digit years turn at 67: "67" is read as 1967 and "66" as 2066. The date-only kind 16 ignores
// text after the year, but kind 18 must end with the seconds. A parse of time alone fills in a
// fixed date. Kinds without a text form succeed on any text here and leave a valid zero value.
TEST(DateTime, Parse) {
    const struct {
        int kind;
        const wchar_t* text;
        const char* time;  // the parsed time, nullptr when the parse fails
    } cases[] = {
        // day-first form, year windows and the forms without separators
        {16, L"5.3.14", "2014-03-05 00:00:00"},
        {16, L"050314", "2014-03-05 00:00:00"},
        {16, L"05032014", "2014-03-05 00:00:00"},
        {16, L"5.3.1985", nullptr},
        {16, L"5.3.67", "1967-03-05 00:00:00"},
        {16, L"5.3.66", "2066-03-05 00:00:00"},
        {16, L"5.3.1991", "1991-03-05 00:00:00"},
        {16, L"5.3.100", nullptr},
        {16, L"1/2/14", "2014-02-01 00:00:00"},
        {16, L"1-2-14", "2014-02-01 00:00:00"},
        {16, L"  1.2.2014 and more", "2014-02-01 00:00:00"},
        {16, L"5.13.14", nullptr},
        {16, L"320114", nullptr},    // day 32
        {16, L"5.3", nullptr},       // ends before the year
        {16, L"5.", nullptr},
        // numbers need digits; zero parts written as digits still pass
        {16, L"hello", nullptr},
        {16, L".", nullptr},
        {16, L"", nullptr},
        {16, L"1.x.2014", nullptr},
        {16, L"1.2.", nullptr},
        {16, L"-5.3.14", nullptr},
        {16, L"0.0.14", "2014-00-00 00:00:00"},
        {16, L"5.3.99999", nullptr},  // no year wraps into 16 bits
        {16, L"5.3.123456789012345678901234567890", nullptr},
        // with the time
        {18, L"5.3.2014 24:00:00", "2014-03-05 24:00:00"},
        {18, L"5.3.2014 24:00:01", nullptr},
        {18, L"5.3.2014 10:20", nullptr},
        {18, L"5.3.2014 10:20:30", "2014-03-05 10:20:30"},
        {18, L"05032014 10:20:30", "2014-03-05 10:20:30"},
        {18, L"5.3.2014 10:20:30x", nullptr},
        {18, L"5.3.2014 10:60:30", nullptr},
        {18, L"5.3.2014 25:00:00", nullptr},
        {18, L"5.3.2014", nullptr},
        {17, L"10:20:30", "1967-09-26 10:20:30"},
        {17, L"10:20:", nullptr},
        {17, L"::", nullptr},
        // fixed forms
        {19, L"20140305", "2014-03-05 00:00:00"},
        {19, L"00000000", "0000-00-00 00:00:00"},
        {19, L"20141399", "2014-13-99 00:00:00"},  // unchecked, as stored fields may hold it
        {19, L"        ", nullptr},
        {19, L"2014030", nullptr},
        {19, L"2014x305", nullptr},
        {22, L"140305", "2014-03-05 00:00:00"},
        {22, L" 40305", nullptr},
        {22, L"1403051", nullptr},
        {20, L"2014-03-05 07:05:09", "2014-03-05 07:05:09"},
        {20, L"2014-03-05T07:05:09", nullptr},
        {20, L"2014-13-05 07:05:09", nullptr},
        {20, L"1899-03-05 07:05:09", nullptr},
        {20, L"2014-03-05 07:05:9", nullptr},
        {20, L"2014-03-05 07:05:0x", nullptr},
        // kinds without a text form read the zero value
        {21, L"5.3.2014 10:20:30", "0000-00-00 00:00:00"},
        {32, L"whatever", "0000-00-00 00:00:00"},
    };
    for (const auto& c : cases) {
        // Starts from a valid date with all parts nonzero, so whatever a parse leaves behind shows
        // up. A failed parse must clear the parts and the valid state, not keep the old date.
        CDateTime d = CDateTime::FromSystemTime(Make(2001, 2, 3, 4, 5, 6));
        d.SetKind(c.kind);
        bool ok = d.Parse(c.text);
        const SYSTEMTIME& t = d.Time();
        char got[64];
        // Prints the fields directly instead of through Format, which keeps the two apart and can
        // show dates that don't exist, such as 2014-13-99.
        std::snprintf(got, sizeof got, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                      t.wSecond);
        const std::string where = "kind " + std::to_string(c.kind) + " text " + testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(c.time != nullptr, ok) << where;
        EXPECT_EQ(ok, d.IsValid()) << where;
        EXPECT_EQ(c.time ? c.time : "0000-00-00 00:00:00", std::string(got)) << where;
        EXPECT_EQ(0, t.wMilliseconds) << where;
    }
    CDateTime d;
    EXPECT_FALSE(d.Parse(nullptr));
}

// Some forms drop parts: kind 16 loses the time and kind 17 the date. The comparison still gives 0
// because it looks just at the parts the kind covers. Kind 21 is left out, since it formats but
// parses to zero.
TEST(DateTime, FormatThenParseGivesTheValueBack) {
    for (int kind : {16, 17, 18, 19, 20, 22}) {
        CDateTime d = Value(kind, Make(2023, 11, 28, 23, 59, 58));
        CDateTime back;
        // Has to come before the parse, which picks the expected form by the kind.
        back.SetKind(kind);
        ASSERT_TRUE(back.Parse(d.Format()->Text())) << kind;
        EXPECT_EQ(0, back.Compare(d)) << kind;
    }
    g_garbageCollector.Collect(-1);
}

TEST(DateTime, Compare) {
    CDateTime morning = Value(16, Make(2014, 3, 5, 8, 0, 0));
    CDateTime evening = Value(16, Make(2014, 3, 5, 20, 0, 0));
    EXPECT_EQ(0, morning.Compare(evening));  // a date-only mask ignores the time
    // Changing the kind of the left value is enough to bring in the time; the right one is still
    // date-only.
    morning.SetKind(18);
    EXPECT_LT(morning.Compare(evening), 0);
    // The larger part decides: 5 March is after 28 February although its day number is lower, and
    // the year outranks both.
    EXPECT_GT(evening.Compare(Value(16, Make(2014, 2, 28))), 0);
    EXPECT_LT(Value(16, Make(2013, 12, 31)).Compare(evening), 0);

    CDateTime invalid;
    EXPECT_EQ(-1, invalid.Compare(CDateTime::Zero()));  // a value without date sorts first
    // The zero value counts as valid although it shows no date, so it sorts after an invalid one.
    EXPECT_EQ(1, CDateTime::Zero().Compare(invalid));
    EXPECT_EQ(0, invalid.Compare(CDateTime()));
}

TEST(DateTime, DayArithmetic) {
    CDateTime d = Value(18, Make(2016, 2, 28, 12, 0, 0));
    d.AddDays(1);
    EXPECT_EQ(29, d.Time().wDay);
    d.AddDays(1);
    EXPECT_EQ(3, d.Time().wMonth);
    EXPECT_EQ(1, d.Time().wDay);
    // Make left the day of the week at 0, so AddDays has to work it out along with the date.
    EXPECT_EQ(2, d.Time().wDayOfWeek);  // Tuesday
    d.AddDays(-366);
    EXPECT_EQ(L"1.3.2015 12:00:00", Text(d));  // back over 29.2.2016

    CDateTime midnight = Value(18, Make(2015, 1, 1, 0, 0, 0));
    // One second before midnight on 1 January carries through the day, the month and the year.
    ASSERT_TRUE(midnight.SubtractSecond());
    EXPECT_EQ(L"31.12.2014 23:59:59", Text(midnight));

    EXPECT_EQ(1, Value(16, Make(2014, 3, 3)).DaysSince(Make(2014, 3, 2)));
    // The two times are 23 hours apart, which is less than a full day and gives 0.
    EXPECT_EQ(0, Value(18, Make(2014, 3, 3, 11, 0, 0)).DaysSince(Make(2014, 3, 2, 12, 0, 0)));  // truncated
    EXPECT_EQ(-1, Value(16, Make(2014, 3, 2)).DaysSince(Make(2014, 3, 3)));
    EXPECT_EQ(365, Value(16, Make(2015, 1, 1)).DaysSince(Make(2014, 1, 1)));

    // Counts the Mondays passed, not spans of seven days: one day from Sunday to Monday gives 1,
    // and six days from Monday to Sunday give 0.
    EXPECT_EQ(1, Value(16, Make(2014, 3, 3)).WeeksSince(Make(2014, 3, 2)));  // Sunday to Monday
    EXPECT_EQ(0, Value(16, Make(2014, 3, 9)).WeeksSince(Make(2014, 3, 3)));  // Monday to Sunday
    EXPECT_EQ(1, Value(16, Make(2014, 3, 10)).WeeksSince(Make(2014, 3, 3)));
    g_garbageCollector.Collect(-1);
}

TEST(DateTime, FileTimeRoundTrip) {
    CDateTime d = Value(18, Make(2014, 3, 5, 7, 5, 9));
    uint64_t ticks = d.ToFileTime();
    // FILETIME holds the 64-bit count in two halves: the first cast keeps the low 32 bits and the
    // shift brings down the high ones.
    FILETIME ft = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    CDateTime back = CDateTime::FromFileTime(ft);
    // The kind isn't part of a file time, so it is set again to make the comparison cover the time
    // as well.
    back.SetKind(18);
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(0, back.Compare(d));
    EXPECT_EQ(0u, CDateTime().ToFileTime());

    CDateTime epoch = CDateTime::DosEpoch();
    epoch.SetKind(18);
    EXPECT_EQ(L"1.1.1980 00:00:00", Text(epoch));
    g_garbageCollector.Collect(-1);
}

TEST(DateTime, NowComesFromTheClockSeam) {
    // The clock function is shared by the whole process, so it is put back at the end. The checks
    // in between are EXPECTs, which go on after a failure, so the restore is still reached.
    auto saved = seams::Current().localTime;
    seams::Current().localTime = [](SYSTEMTIME* out) { *out = Make(2020, 2, 29, 13, 14, 15); };
    CDateTime now = CDateTime::Now();
    now.SetKind(20);
    EXPECT_EQ(L"2020-02-29 13:14:15", Text(now));
    CDateTime later;
    later.SetKind(17);
    // Takes the new time but keeps the kind set before it, so just the time part is printed.
    later.SetNow();
    EXPECT_EQ(L"13:14:15", Text(later));
    seams::Current().localTime = saved;
    g_garbageCollector.Collect(-1);
}

TEST(DateTime, DayOfWeekAgreesWithPythonFrom1900To2999) {
    std::string python;
    // Python's isoweekday runs from Monday 1 to Sunday 7; the remainder by 7 turns Sunday into 0,
    // as SYSTEMTIME counts it. The output is one digit for each day from 1.1.1900 to 31.12.2999.
    ASSERT_EQ(0, RunHostCommand("python3 -c \"import datetime as d; s=d.date(1900,1,1); "
                                "print(''.join(str((s+d.timedelta(i)).isoweekday()%7) "
                                "for i in range((d.date(3000,1,1)-s).days)))\"",
                                &python));
    std::string ours;
    CDateTime day = CDateTime::FromSystemTime(Make(1900, 1, 1));
    while (day.Time().wYear < 3000) {
        CDateTime probe = day;
        // No weekday has the number 9, so a call that reports success without writing the field
        // would put a wrong digit in the string. The copy keeps this value out of the date that is
        // being counted up.
        probe.Time().wDayOfWeek = 9;
        ASSERT_TRUE(probe.ComputeDayOfWeek());
        ours += static_cast<char>('0' + probe.Time().wDayOfWeek);
        day.AddDays(1);
    }
    // Python's print adds a line end, hence the one extra character. Checking the lengths first
    // stops the test before two very long strings of different size are compared.
    ASSERT_EQ(python.size(), ours.size() + 1);
    EXPECT_EQ(python, ours + "\n");
    // The year 3000 is the first one past the supported range, and the call reports this by
    // returning false.
    CDateTime outside = CDateTime::FromSystemTime(Make(3000, 1, 1));
    EXPECT_FALSE(outside.ComputeDayOfWeek());
}

namespace {
// A stand-in for the date-time picker that answers DTM_GETSYSTEMTIME from g_pickerAnswer.
LRESULT g_pickerAnswer = GDT_VALID;
// Fills in the time just for GDT_VALID, so with GDT_NONE the caller's structure stays as it was
// and the reader has to go by the answer.
LRESULT CALLBACK FakePickerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == DTM_GETSYSTEMTIME) {
        if (g_pickerAnswer == GDT_VALID) *reinterpret_cast<SYSTEMTIME*>(lp) = Make(2014, 3, 5, 7, 5, 9);
        return g_pickerAnswer;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
}  // namespace

TEST(DateTime, ReadFromPicker) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FakePickerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PalvorFakePicker";
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND picker = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(nullptr, picker);
    CDateTime d;
    // Set before the read, which leaves it alone, so the text below has both date and time.
    d.SetKind(18);
    g_pickerAnswer = GDT_VALID;
    EXPECT_EQ(GDT_VALID, d.ReadFromPicker(picker));
    EXPECT_TRUE(d.IsValid());
    EXPECT_EQ(L"5.3.2014 07:05:09", Text(d));

    g_pickerAnswer = GDT_NONE;  // the picker's "no date" box is unticked
    // The value was valid from the read above, so the picker's answer has to clear it.
    EXPECT_EQ(GDT_NONE, d.ReadFromPicker(picker));
    EXPECT_FALSE(d.IsValid());
    DestroyWindow(picker);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    g_garbageCollector.Collect(-1);
}
