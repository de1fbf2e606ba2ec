// A program closing a reclamation form with OK in a loop is ended at random
// moments (fixed seed). After every kill the data folder opens and shows one
// generation throughout (the reclamation, its items, the deletion records
// and the ID counter), never older than before the kill.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tables/TableCatalogue.h"
#include "tests/documents/ReclaimGenerations.h"
#include "tests/support/KilledHelper.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"

namespace {

// Runs the kill loop; the count of kills after which the tables were not one generation.
int KillLoop(int kills, uint32_t seed) {
    ScratchDir dir;
    TestUser user(L"R1", L"U1");
    CurrentUserGuard login(&user);
    KilledHelper helper(L"documents_reclaim_commit_loop.exe");
    int lastGeneration = 0;
    const int inconsistent = helper.CountUnsoundKills(
        dir.Path(), kills, seed,
        [&](int* generation) {
            // Opening puts back a set that was cut off.
            std::string fault = OpenAllTables((dir.Path() + L"\\").c_str()) ? reclaimgen::Check(generation)
                                                                              : "the tables do not open";
            (void)CloseAllTables();
            return fault;
        },
        &lastGeneration);
    EXPECT_GT(lastGeneration, 0);  // the helper got some OKs done
    return inconsistent;
}

}  // namespace

TEST(ReclaimKill, ShortLoop) { EXPECT_EQ(0, KillLoop(8, 0xC0FFEE)); }

// The long run: PALVOR_SOAK_KILLS kills (the soak label runs it with 1,000).
TEST(ReclaimKill, Soak) {
    const char* kills = std::getenv("PALVOR_SOAK_KILLS");
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int inconsistent = KillLoop(std::atoi(kills), 0x5EC1);
    std::printf("kills: %s, inconsistent sets: %d\n", kills, inconsistent);
    EXPECT_EQ(0, inconsistent);
}
