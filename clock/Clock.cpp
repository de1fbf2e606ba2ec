#include "clock/Clock.h"

int RunClock(const ClockOps& ops) {
    ClockTime now;
    ops.localTime(&now);

    // Left unfilled on purpose: zeroing it would make the compiler call memset,
    // which the handheld image has no library for.
    wchar_t text[kClockTextChars];
    ops.format(text, L"%d.%d.%d %02d:%02d:%02d", static_cast<int>(now.day), static_cast<int>(now.month),
               static_cast<int>(now.year), static_cast<int>(now.hour), static_cast<int>(now.minute),
               static_cast<int>(now.second));

    // No owner, one OK button and no icon.
    ops.messageBox(nullptr, text, L"Clock", 0);
    return 0;
}
