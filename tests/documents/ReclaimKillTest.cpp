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
    uint32_t rng = seed;
    int inconsistent = 0, lastGeneration = 0;
    KilledHelper helper(L"documents_reclaim_commit_loop.exe");
    for (int kill = 0; kill < kills; ++kill) {
        if (!helper.RunAndKill(dir.Path(), rng)) return kills;
        // Opening puts back a set that was cut off.
        int generation = -1;
        std::string fault = OpenAllTables((dir.Path() + L"\\").c_str()) ? reclaimgen::Check(&generation)
                                                                         : "the tables do not open";
        (void)CloseAllTables();
        if (fault.empty() && generation < lastGeneration)
            fault = "generation " + std::to_string(generation) + " after " + std::to_string(lastGeneration);
        if (!fault.empty()) {
            ++inconsistent;
            ADD_FAILURE() << "kill " << kill << ": " << fault;
        } else {
            lastGeneration = generation;
        }
    }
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
