#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "clock/Clock.h"
#include "tests/support/WindowDriver.h"

namespace {

// What the clock did, in order, through doubles of the time and the box.
struct Recorded {
    ClockTime now = {};
    std::vector<std::string> calls;
    void* owner = reinterpret_cast<void*>(1);
    std::wstring text;
    std::wstring title;
    unsigned style = 0xFFFFFFFF;
    int answer = IDOK;
};
Recorded g_recorded;

void FakeLocalTime(ClockTime* out) {
    g_recorded.calls.push_back("time");
    *out = g_recorded.now;
}

int FakeMessageBox(void* owner, const wchar_t* text, const wchar_t* title, unsigned style) {
    g_recorded.calls.push_back("box");
    g_recorded.owner = owner;
    g_recorded.text = text;
    g_recorded.title = title;
    g_recorded.style = style;
    return g_recorded.answer;
}

ClockTime At(unsigned short day, unsigned short month, unsigned short year, unsigned short hour,
             unsigned short minute, unsigned short second) {
    // Weekday and milliseconds hold values the line must not show.
    return ClockTime{year, month, 3, day, hour, minute, second, 987};
}

}  // namespace

// The formatting is the real one the desktop binds (wsprintfW, as on the device).
TEST(Clock, ShowsTheLocalTimeOnceInAnUnownedBox) {
    struct Case {
        ClockTime now;
        int answer;
        const wchar_t* text;
    };
    const Case cases[] = {
        {At(5, 3, 2007, 9, 4, 7), IDOK, L"5.3.2007 09:04:07"},
        {At(31, 12, 2004, 23, 59, 5), IDOK, L"31.12.2004 23:59:05"},
        {At(1, 1, 2005, 0, 0, 0), IDCANCEL, L"1.1.2005 00:00:00"},
        {At(9, 10, 2023, 10, 11, 12), IDOK, L"9.10.2023 10:11:12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        g_recorded = Recorded{};
        g_recorded.now = c.now;
        g_recorded.answer = c.answer;
        const ClockOps ops = {FakeLocalTime, Win32ClockOps().format, FakeMessageBox};

        EXPECT_EQ(0, RunClock(ops));
        EXPECT_EQ((std::vector<std::string>{"time", "box"}), g_recorded.calls);
        EXPECT_EQ(c.text, g_recorded.text);
        EXPECT_EQ(nullptr, g_recorded.owner);
        EXPECT_EQ(L"Clock", g_recorded.title);
        EXPECT_EQ(0u, g_recorded.style);
    }
}

namespace {

ULONGLONG Ticks(const SYSTEMTIME& time) {
    FILETIME file = {};
    SystemTimeToFileTime(&time, &file);
    return (ULONGLONG{file.dwHighDateTime} << 32) | file.dwLowDateTime;
}

// The static control that holds the message (the box's other statics are empty).
HWND MessageText(const WindowDriver& driver, HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        if (lstrcmpiW(className, L"Static") == 0 && !driver.Text(child).empty()) return child;
    }
    return nullptr;
}

}  // namespace

// The desktop build end to end: a real box with the current time, one OK
// button and no owner, ended by OK or by the close button alike.
TEST(Clock, RealBoxEndsWithZeroByOkOrClose) {
    for (bool byCloseButton : {false, true}) {
        SCOPED_TRACE(byCloseButton ? "close button" : "OK");
        SYSTEMTIME before = {};
        GetLocalTime(&before);
        before.wMilliseconds = 0;
        int exitCode = -1;
        std::wstring shown;
        DriveWhile([&] { exitCode = RunClock(Win32ClockOps()); },
                   [&] {
                       WindowDriver driver;
                       HWND box = driver.WaitForWindow(L"#32770", L"Clock");
                       ASSERT_NE(nullptr, box);
                       EXPECT_EQ(nullptr, GetWindow(box, GW_OWNER));
                       EXPECT_NE(nullptr, driver.Child(box, IDOK));
                       EXPECT_EQ(nullptr, driver.Child(box, IDCANCEL));
                       shown = driver.Text(MessageText(driver, box));
                       if (byCloseButton)
                           PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
                       else
                           EXPECT_TRUE(driver.PostClick(driver.Child(box, IDOK)));
                       EXPECT_TRUE(driver.WaitUntilGone(box));
                   });
        SYSTEMTIME after = {};
        GetLocalTime(&after);
        EXPECT_EQ(0, exitCode);

        SYSTEMTIME read = {};
        wchar_t rest = 0;
        ASSERT_EQ(6, swscanf(shown.c_str(), L"%hu.%hu.%hu %hu:%hu:%hu%lc", &read.wDay, &read.wMonth, &read.wYear,
                             &read.wHour, &read.wMinute, &read.wSecond, &rest))
            << testing::PrintToString(shown);
        // Two digits for the time, none added to the date.
        wchar_t expected[64];
        swprintf(expected, 64, L"%u.%u.%u %02u:%02u:%02u", read.wDay, read.wMonth, read.wYear, read.wHour,
                 read.wMinute, read.wSecond);
        EXPECT_EQ(expected, shown);
        EXPECT_LE(Ticks(before), Ticks(read));
        EXPECT_LE(Ticks(read), Ticks(after));
    }
}
