// The handheld clock: shows the device's local date and time once in a
// message box and ends. The logic knows the platform only through three
// operations handed to it, so one source serves the ARM handheld image (bound
// to the device's core library) and the desktop build the tests run.
//
// Nothing here may need a runtime library or a system header: the handheld
// image is linked with nothing but the core library's three imports.
#pragma once

// The platform's date-and-time record, field for field (SYSTEMTIME).
struct ClockTime {
    unsigned short year;
    unsigned short month;  // 1-12
    unsigned short dayOfWeek;
    unsigned short day;
    unsigned short hour;  // 0-23
    unsigned short minute;
    unsigned short second;
    unsigned short milliseconds;
};

// Characters of the text buffer the line is formatted into.
constexpr int kClockTextChars = 1024;

struct ClockOps {
    // Fills the record with the current local date and time (GetLocalTime).
    void (*localTime)(ClockTime* out);
    // printf-style wide formatting with integer arguments into a buffer of
    // kClockTextChars characters (wsprintfW); the count of characters written.
    int (*format)(wchar_t* buffer, const wchar_t* format, ...);
    // A modal message box (MessageBoxW); returns when the user closes it.
    int (*messageBox)(void* owner, const wchar_t* text, const wchar_t* title, unsigned style);
};

// Reads the time once, shows it and returns the exit code: 0 however the box
// was closed. No result of the three operations is tested: the box shows
// whatever the record and the formatting gave.
int RunClock(const ClockOps& ops);

// The operations bound to Win32 (the desktop build only).
const ClockOps& Win32ClockOps();
