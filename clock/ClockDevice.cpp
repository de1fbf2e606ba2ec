// The handheld image's entry: no runtime library and no start-up code of a
// compiler, only the three operations imported from the device's core library
// by ordinal (see coredll.def). The device calls the entry with the four
// arguments of a GUI program's main function and ends the process with its
// result as the exit code.
#include "clock/Clock.h"

extern "C" {
__declspec(dllimport) void GetLocalTime(ClockTime* out);
__declspec(dllimport) int wsprintfW(wchar_t* buffer, const wchar_t* format, ...);
__declspec(dllimport) int MessageBoxW(void* owner, const wchar_t* text, const wchar_t* title, unsigned style);

int ClockEntry(void* instance, void* previousInstance, wchar_t* commandLine, int showCommand);
}

int ClockEntry(void*, void*, wchar_t*, int) {
    // Filled at run time: an imported function's address is known only once the image is loaded.
    const ClockOps device = {GetLocalTime, wsprintfW, MessageBoxW};
    return RunClock(device);
}
