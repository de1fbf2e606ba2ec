// Start-up of Palvor.exe over the large data set (about 20,000 clients,
// 10,000 products, 200,000 price-list rows, 100,000 order lines): the time
// from process start to the main window shown, printed beside the time it
// takes to read every table file once, and the program's peak working set.
// The data set is written once by the demo-data generator into the build
// tree and kept for later runs (delete the folder to write it anew).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ScopedWin.h"
#include "tests/support/PalvorProcess.h"

namespace {

double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs the generator for the large set into the folder; its exit code (-1: not started or timed out).
int WriteLargeDataSet(const std::wstring& folder) {
    std::wstring command = L"\"" + DemoDataToolPath() + L"\" \"" + folder + L"\" --large";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    ScopedHandle process(pi.hProcess), thread(pi.hThread);
    if (WaitForSingleObject(pi.hProcess, 3 * 3600 * 1000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        return -1;
    }
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    return static_cast<int>(code);
}

// Reads every file of the folder once, whole; the bytes read.
unsigned long long ReadEveryFile(const std::wstring& folder) {
    unsigned long long total = 0;
    std::vector<char> buffer(1 << 20);
    WIN32_FIND_DATAW found = {};
    ScopedFind find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) return 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        ScopedFile file(CreateFileW((folder + L"\\" + found.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        DWORD read = 0;
        while (file && ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read)
            total += read;
    } while (FindNextFileW(find.Get(), &found));
    return total;
}

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[64] = {};
    if (process != search->process || !IsWindowVisible(window) || !GetClassNameW(window, name, 64) ||
        lstrcmpW(name, kMainWindowClass) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

TEST(StartupBench, MainWindowOverTheLargeDataSet) {
    const std::wstring folder = WindowsPathOf(PALVOR_BENCH_DATA);
    const std::wstring config = folder + L"\\PalvorCfg.txt";
    if (!Exists(config)) {
        const double begin = Seconds();
        ASSERT_EQ(0, WriteLargeDataSet(folder)) << "the demo-data generator failed";
        std::printf("large data set written in %.1f s\n", Seconds() - begin);
    }

    const double readBegin = Seconds();
    const unsigned long long bytes = ReadEveryFile(folder + L"\\data");
    const double readTime = Seconds() - readBegin;
    ASSERT_GT(bytes, 0u);

    // The first start also loads Wine's libraries from disk; the best of the others is the figure.
    std::vector<double> times;
    SIZE_T peak = 0;
    for (int run = 0; run < 4; ++run) {
        PalvorProcess palvor;
        const double begin = Seconds();
        ASSERT_TRUE(palvor.Start(config, folder));
        Search search = {palvor.Id(), nullptr};
        while (!search.found && Seconds() - begin < 120) {
            EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
            if (!search.found && WaitForSingleObject(palvor.Handle(), 2) == WAIT_OBJECT_0) break;
        }
        const double shown = Seconds() - begin;
        ASSERT_TRUE(search.found) << "no main window";
        times.push_back(shown);
        Sleep(500);  // what the program does right after showing belongs to its start too
        PROCESS_MEMORY_COUNTERS memory = {};
        memory.cb = sizeof memory;
        if (GetProcessMemoryInfo(palvor.Handle(), &memory, sizeof memory))
            peak = std::max(peak, memory.PeakWorkingSetSize);
        palvor.CloseMainWindow();
        EXPECT_EQ(0, palvor.WaitForExit(60000));
    }
    std::vector<double> warm(times.begin() + 1, times.end());
    std::sort(warm.begin(), warm.end());
    std::printf("start-up to the main window: first %.0f ms, best of the next %zu %.0f ms, their median %.0f ms "
                "(aim: under 1000 ms)\n",
                times[0] * 1000, warm.size(), warm.front() * 1000, warm[warm.size() / 2] * 1000);
    std::printf("reading every table file once: %.0f ms (%.1f MB)\n", readTime * 1000, bytes / 1048576.0);
    std::printf("peak working set: %.1f MB\n", peak / 1048576.0);
}

}  // namespace
