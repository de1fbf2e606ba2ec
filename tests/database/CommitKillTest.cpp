// A program committing a set of three tables is ended at random moments
// (fixed seed); after every kill the set opens, its files are sound, and it
// is one generation throughout, never older than before the kill.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/database/TableSet.h"

using namespace tableset;

namespace {

std::wstring HelperPath() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"database_commit_loop.exe";
}

// Runs the kill loop; the count of kills after which the set was not whole.
int KillLoop(int kills, uint32_t seed) {
    FixedClock clock;
    ScratchDir dir;
    TABLE_DEFINITION def = ClientDefinition();
    uint32_t rng = seed;
    int inconsistent = 0, lastGeneration = 0;
    const std::wstring eventName = L"PalvorCommitLoop-" + std::to_wstring(GetCurrentProcessId());
    ScopedHandle committed(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    for (int kill = 0; kill < kills; ++kill) {
        std::wstring command = L"\"" + HelperPath() + L"\" \"" + dir.Path() + L"\" " + eventName;
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        ResetEvent(committed.Get());
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ADD_FAILURE() << "cannot start the helper";
            return kills;
        }
        ScopedHandle process(pi.hProcess), thread(pi.hThread);
        // Once the loop has committed, it is ended at a random moment of the
        // commits that follow (a commit takes some milliseconds).
        HANDLE either[2] = {committed.Get(), pi.hProcess};
        if (WaitForMultipleObjects(2, either, FALSE, 120000) != WAIT_OBJECT_0) {
            DWORD exitCode = 0;
            GetExitCodeProcess(pi.hProcess, &exitCode);
            ADD_FAILURE() << "the helper did not commit (exit code " << exitCode << ")";
            TerminateProcess(pi.hProcess, 9);
            return kills;
        }
        rng = rng * 1664525u + 1013904223u;
        Sleep((rng >> 8) % 150);
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, INFINITE);

        // Opening puts back a set that was cut off.
        bool opened = true;
        for (const wchar_t* name : kNames) {
            CDatabaseFileDBF t(&def);
            opened = opened && SUCCEEDED(t.Open(dir.File(name).c_str(), -1));
        }
        int generation = -1;
        std::string fault = opened ? CheckSet(dir.Path(), &generation) : "a table does not open";
        if (fault.empty() && generation < lastGeneration)
            fault = "generation " + std::to_string(generation) + " after " + std::to_string(lastGeneration);
        if (!fault.empty()) {
            ++inconsistent;
            ADD_FAILURE() << "kill " << kill << ": " << fault;
        } else {
            lastGeneration = generation;
        }
    }
    EXPECT_GT(lastGeneration, 0);  // the helper got some commits done
    return inconsistent;
}

}  // namespace

TEST(CommitKill, ShortLoop) { EXPECT_EQ(0, KillLoop(12, 0xC0FFEE)); }

// The long run: PALVOR_SOAK_KILLS kills (the soak label runs it with 1,000).
TEST(CommitKill, Soak) {
    const char* kills = std::getenv("PALVOR_SOAK_KILLS");
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    int inconsistent = KillLoop(std::atoi(kills), 0x50A4);
    std::printf("kills: %s, inconsistent sets: %d\n", kills, inconsistent);
    EXPECT_EQ(0, inconsistent);
}
