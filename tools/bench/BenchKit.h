// What the benchmarks that write their own rows share: a clock in seconds,
// numbered identifiers, and texts for the SQL that SQLite loads beside them.
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>

namespace bench {

inline double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// The number formatted into the identifier pattern ("P%05d").
inline std::wstring Id(const wchar_t* format, int n) {
    wchar_t text[32];
    swprintf(text, 32, format, n);
    return text;
}

// ASCII texts only: the identifiers and numbers of the benchmarks.
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
inline std::string Quoted(const std::wstring& text) { return "'" + Narrow(text) + "'"; }

// The best time of a number of runs of f, in seconds.
template <typename F>
double BestOf(int runs, F f) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        const double start = Now();
        f();
        const double time = Now() - start;
        if (time < best) best = time;
    }
    return best;
}

// Lets the bench's own windows handle what is waiting for them.
inline void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace bench
