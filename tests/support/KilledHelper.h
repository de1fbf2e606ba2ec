// The kill tests' way of ending a helper program that commits in a loop: the
// helper, a program beside the test's own, is started with its folder and
// the name of an event it sets after every commit; once it has committed, it
// is ended at a random moment of the commits that follow. Header only: the
// tests that use it include gtest.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/ScopedWin.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"

class KilledHelper {
public:
    // program: the helper's file name, in the test program's folder.
    explicit KilledHelper(const wchar_t* program)
        : m_eventName(L"PalvorKilledHelper-" + std::to_wstring(GetCurrentProcessId())),
          m_committed(CreateEventW(nullptr, TRUE, FALSE, m_eventName.c_str())) {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        m_path = self;
        m_path = m_path.substr(0, m_path.find_last_of(L'\\') + 1) + program;
    }

    // Runs the helper over the folder until it has committed once, waits a random time below
    // 150 ms (from rng, which moves on) and ends it. False, with a test failure, when the helper
    // did not start or ended without committing.
    bool RunAndKill(const std::wstring& folder, uint32_t& rng) {
        std::wstring command = L"\"" + m_path + L"\" \"" + folder + L"\" " + m_eventName;
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        ResetEvent(m_committed.Get());
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            ADD_FAILURE() << "cannot start the helper";
            return false;
        }
        ScopedHandle process(pi.hProcess), thread(pi.hThread);
        HANDLE either[2] = {m_committed.Get(), pi.hProcess};
        if (WaitForMultipleObjects(2, either, FALSE, 120000) != WAIT_OBJECT_0) {
            DWORD exitCode = 0;
            GetExitCodeProcess(pi.hProcess, &exitCode);
            ADD_FAILURE() << "the helper did not commit (exit code " << exitCode << ")";
            TerminateProcess(pi.hProcess, 9);
            return false;
        }
        rng = rng * 1664525u + 1013904223u;
        Sleep((rng >> 8) % 150);
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, INFINITE);
        return true;
    }

    // Runs the helper over the folder and ends it, kills times. After each kill, check reads the
    // folder and names what is wrong ("" when it is sound) with the generation it found (the
    // commits it shows); a generation below the last sound one is a lost commit. Answers the
    // count of kills after which the folder was not sound (every kill when the helper cannot be
    // run), with the last sound generation in *lastGeneration.
    int CountUnsoundKills(const std::wstring& folder, int kills, uint32_t seed,
                          const std::function<std::string(int* generation)>& check, int* lastGeneration) {
        uint32_t rng = seed;
        int unsound = 0;
        *lastGeneration = 0;
        for (int kill = 0; kill < kills; ++kill) {
            if (!RunAndKill(folder, rng)) return kills;
            int generation = -1;
            std::string fault = check(&generation);
            if (fault.empty() && generation < *lastGeneration)
                fault = "generation " + std::to_string(generation) + " after " + std::to_string(*lastGeneration);
            if (!fault.empty()) {
                ++unsound;
                ADD_FAILURE() << "kill " << kill << ": " << fault;
            } else {
                *lastGeneration = generation;
            }
        }
        return unsound;
    }

private:
    std::wstring m_path;
    std::wstring m_eventName;
    ScopedHandle m_committed;
};

// A whole kill run in a scratch folder with the representative R1 logged in: the helper program
// is ended kills times and check reads the folder after each kill (as CountUnsoundKills). Prints
// the generation the last sound folder showed, with what it counts ("documents posted"), expects
// it above 0, and answers the count of unsound kills.
inline int RunKillLoop(const wchar_t* program, int kills, uint32_t seed,
                       const std::function<std::string(const std::wstring& folder, int* generation)>& check,
                       const char* counted) {
    ScratchDir dir;
    TestUser user(L"R1", L"U1");
    CurrentUserGuard login(&user);
    KilledHelper helper(program);
    int last = 0;
    const int unsound = helper.CountUnsoundKills(
        dir.Path(), kills, seed, [&](int* generation) { return check(dir.Path(), generation); }, &last);
    EXPECT_GT(last, 0) << "the helper got nothing done";
    std::printf("%d kills, %d %s\n", kills, last, counted);
    return unsound;
}

// The soak's kill count (PALVOR_SOAK_KILLS, set by the soak label), 0 when the soak is not run.
inline int SoakKills() {
    const char* kills = std::getenv("PALVOR_SOAK_KILLS");
    return kills ? std::atoi(kills) : 0;
}
