// A program starting visits from a recurring route's rows in a loop is ended at
// random moments (fixed seed). After every kill the data folder opens with each
// visit linked to a calendar entry that is there, at most one entry a day, and
// never fewer visits than before the kill.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/TableCatalogue.h"
#include "tables/VisitTables.h"
#include "tests/support/KilledHelper.h"

namespace {

std::string Check(int* generation) {
    std::set<std::wstring> entries, days;
    CRecordsetMaster e(&g_dbfVisitPlanCalendar), v(&g_dbfVisit);
    for (bool on = e.MoveFirst(); on; on = e.MoveNext()) {
        entries.insert(e.GetField(replication::kRowId).GetText().Text());
        if (!days.insert(e.GetField(CDbfVisitPlanCalendar::kDate).GetText().Text()).second) return "two entries a day";
    }
    int visits = 0;
    for (bool on = v.MoveFirst(); on; on = v.MoveNext(), ++visits)
        if (!entries.count(v.GetField(CDbfVisit::kIdVisitPlanCalendar).GetText().Text()))
            return "a visit without its entry";
    // A kill between the entry and the visit leaves an entry without a visit, never the reverse.
    if (visits > static_cast<int>(entries.size()))
        return std::to_string(entries.size()) + " entries, " + std::to_string(visits) + " visits";
    *generation = visits;
    return "";
}

int KillLoop(int kills, uint32_t seed) {
    return RunKillLoop(
        L"visits_day_plan_loop.exe", kills, seed,
        [](const std::wstring& folder, int* generation) {
            std::string fault = OpenAllTables((folder + L"\\").c_str()) ? Check(generation) : "the tables do not open";
            (void)CloseAllTables();
            return fault;
        },
        "visits started");
}

}  // namespace

TEST(DayPlanKill, ShortLoop) { EXPECT_EQ(0, KillLoop(6, 0xDA7)); }

// The long run: PALVOR_SOAK_KILLS kills (the soak label runs it with 1,000).
TEST(DayPlanKill, Soak) {
    const int kills = SoakKills();
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int inconsistent = KillLoop(kills, 0x5EC1);
    std::printf("kills: %d, inconsistent sets: %d\n", kills, inconsistent);
    EXPECT_EQ(0, inconsistent);
}
