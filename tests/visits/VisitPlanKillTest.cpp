// A program saving the route detail with OK in a loop is ended at random
// moments (fixed seed). After every kill the data folder opens and shows one
// generation throughout (the route's name, its lines and its calendar
// entries), never older than before the kill.
#include <gtest/gtest.h>

#include <cstdio>

#include "tables/TableCatalogue.h"
#include "tests/support/KilledHelper.h"
#include "tests/visits/PlanGenerations.h"

namespace {

int KillLoop(int kills, uint32_t seed) {
    return RunKillLoop(
        L"visits_plan_commit_loop.exe", kills, seed,
        [](const std::wstring& folder, int* generation) {
            // Opening puts back a set that was cut off.
            std::string fault =
                OpenAllTables((folder + L"\\").c_str()) ? plangen::Check(generation) : "the tables do not open";
            (void)CloseAllTables();
            return fault;
        },
        "route saves");
}

}  // namespace

TEST(VisitPlanKill, ShortLoop) { EXPECT_EQ(0, KillLoop(6, 0x7A11)); }

// The long run: PALVOR_SOAK_KILLS kills (the soak label runs it with 1,000).
TEST(VisitPlanKill, Soak) {
    const int kills = SoakKills();
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int unsound = KillLoop(kills, 0x7A1A);
    std::printf("kills: %d, inconsistent sets: %d\n", kills, unsound);
    EXPECT_EQ(0, unsound);
}
