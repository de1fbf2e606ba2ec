// A program copying a document with a new visit is ended at random moments
// (fixed seed); after every kill the tables open and agree: every copy has
// its visit and all of its lines, every visit its copy, and no copy saved
// before the kill is lost.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/OrderTables.h"
#include "tables/TableCatalogue.h"
#include "tables/VisitTables.h"
#include "tests/orders/OrderCopyLoopSet.h"
#include "tests/support/KilledHelper.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"

using namespace copyloop;

namespace {

// Opens the folder's tables (which puts back a set cut off half-way) and checks that they agree;
// the fault, or empty with the number of copies.
std::string CheckCopies(const std::wstring& folder, int* copies) {
    if (!OpenAllTables((folder + L"\\").c_str())) return "the tables do not open";
    std::string fault;
    std::set<std::wstring> visits;
    std::map<std::wstring, int> lines;
    int count = 0;
    {
        CRecordsetMaster visitRows(&g_dbfVisit);
        for (bool on = visitRows.MoveFirst(true); on; on = visitRows.MoveNext())
            visits.insert(visitRows.GetField(replication::kRowId).GetText().Text());
        CRecordsetMaster lineRows(&g_dbfOrderDetail);
        for (bool on = lineRows.MoveFirst(true); on; on = lineRows.MoveNext())
            ++lines[lineRows.GetField(CDbfOrderDetail::kIdOrder).GetText().Text()];
        CRecordsetMaster headers(&g_dbfOrder);
        for (bool on = headers.MoveFirst(true); on; on = headers.MoveNext()) {
            const std::wstring number = headers.GetField(CDbfOrder::kIdOrder).GetText().Text();
            if (number == kSource) continue;
            ++count;
            if (lines[number] != kSourceLines && fault.empty()) fault = "a copy without all of its lines";
            if (!visits.count(headers.GetField(CDbfOrder::kIdVisit).GetText().Text()) && fault.empty())
                fault = "a copy without its visit";
        }
        if (static_cast<int>(visits.size()) != count && fault.empty())
            fault = std::to_string(visits.size()) + " visits for " + std::to_string(count) + " copies";
    }
    if (!CloseAllTables() && fault.empty()) fault = "the tables do not close";
    *copies = count;
    return fault;
}

int KillLoop(int kills, uint32_t seed) {
    ScratchDir dir;
    TestUser user(L"R1", L"U1");
    CurrentUserGuard login(&user);
    KilledHelper helper(L"orders_copy_loop.exe");
    int lastCopies = 0;
    const int unsound = helper.CountUnsoundKills(
        dir.Path(), kills, seed, [&](int* copies) { return CheckCopies(dir.Path(), copies); }, &lastCopies);
    EXPECT_GT(lastCopies, 0);  // the helper got some copies saved
    std::printf("%d kills, %d copies saved\n", kills, lastCopies);
    return unsound;
}

}  // namespace

TEST(OrderCopyKill, ShortLoop) { EXPECT_EQ(0, KillLoop(6, 0x0C0B)); }

// The long run: PALVOR_SOAK_KILLS kills (the soak label runs it with 1,000).
TEST(OrderCopyKill, Soak) {
    const char* kills = std::getenv("PALVOR_SOAK_KILLS");
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int unsound = KillLoop(std::atoi(kills), 0x0C0C);
    std::printf("kills: %s, unsound sets: %d\n", kills, unsound);
    EXPECT_EQ(0, unsound);
}
