// Stock document closes ended at random moments (fixed seed): a helper
// program saves and closes moves from one stock to another in a loop, each
// close saved as one set (the move, its receipt, both stocks and their
// items); after every kill the tables open and agree: every closed move has
// its closed receipt, both stocks moved by one piece per closed move, no
// receipt without its move, and no kill loses a saved close.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tables/TableCatalogue.h"
#include "tests/stock/CloseLoopSet.h"
#include "tests/support/KilledHelper.h"

namespace {

std::string CheckFolder(const std::wstring& folder, int* closed) {
    if (!OpenAllTables((folder + L"\\").c_str())) return "the tables do not open";
    std::string fault = closeloop::Check(closed);
    if (!CloseAllTables() && fault.empty()) fault = "the tables do not close";
    return fault;
}

}  // namespace

TEST(CloseKill, ShortLoop) { EXPECT_EQ(0, RunKillLoop(L"stock_close_loop.exe", 6, 0xC105E, CheckFolder, "moves closed and saved")); }

// The long run: the soak label runs it with 1,000 kills.
TEST(CloseKill, Soak) {
    const int kills = SoakKills();
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int inconsistent = RunKillLoop(L"stock_close_loop.exe", kills, 0xC10A, CheckFolder, "moves closed and saved");
    std::printf("kills: %d, inconsistent sets: %d\n", kills, inconsistent);
    EXPECT_EQ(0, inconsistent);
}
