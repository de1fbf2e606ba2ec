// A program committing a set of three tables is ended at random moments
// (fixed seed); after every kill the set opens, its files are sound, and it
// is one generation throughout, never older than before the kill.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/database/TableSet.h"
#include "tests/support/KilledHelper.h"

using namespace tableset;

namespace {

// Runs the kill loop; the count of kills after which the set was not whole.
int KillLoop(int kills, uint32_t seed) {
    FixedClock clock;
    ScratchDir dir;
    TABLE_DEFINITION def = ClientDefinition();
    KilledHelper helper(L"database_commit_loop.exe");
    int lastGeneration = 0;
    const int inconsistent = helper.CountUnsoundKills(
        dir.Path(), kills, seed,
        [&](int* generation) -> std::string {
            // Opening puts back a set that was cut off.
            bool opened = true;
            for (const wchar_t* name : kNames) {
                CDatabaseFileDBF t(&def);
                opened = opened && SUCCEEDED(t.Open(dir.File(name).c_str(), -1));
            }
            return opened ? CheckSet(dir.Path(), generation) : "a table does not open";
        },
        &lastGeneration);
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
