// A program starting and ending visits with their journeys is ended at random
// moments (fixed seed); after every kill the data folder opens, and every
// visit is either open with no journey of it, or ended with exactly one
// relation row to one journey row.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "tables/DocumentTables.h"
#include "tables/TableCatalogue.h"
#include "tables/VisitTables.h"
#include "tests/support/KilledHelper.h"

namespace {

std::wstring Text(CRecordsetMaster& rs, int column) { return rs.GetField(column).GetText().Text(); }

// The fault, or empty with the number of ended visits.
std::string CheckVisits(const std::wstring& folder, int* ended) {
    if (!OpenAllTables((folder + L"\\").c_str())) return "the tables do not open";
    std::string fault;
    const auto fail = [&](const std::string& what) {
        if (fault.empty()) fault = what;
    };
    std::map<std::wstring, bool> visits;  // ROWID -> ended
    std::set<std::wstring> journeys;
    std::map<std::wstring, int> links;    // visit ROWID -> relation rows
    {
        CRecordsetMaster v(&g_dbfVisit);
        for (bool on = v.MoveFirst(true); on; on = v.MoveNext(true))
            visits[Text(v, replication::kRowId)] = v.GetField(CDbfVisit::kDateEnd).GetDateTime().IsValid();
        CRecordsetMaster j(&g_dbfJourney);
        for (bool on = j.MoveFirst(true); on; on = j.MoveNext(true)) journeys.insert(Text(j, replication::kRowId));
        CRecordsetMaster r(&g_dbfRelation);
        for (bool on = r.MoveFirst(true); on; on = r.MoveNext(true)) {
            ++links[Text(r, 7)];
            if (!journeys.count(Text(r, 8))) fail("a relation row points at no journey");
        }
    }
    int count = 0;
    for (const auto& [id, isEnded] : visits) {
        const int n = links.count(id) ? links[id] : 0;
        if (isEnded && n != 1) fail("an ended visit has " + std::to_string(n) + " journeys");
        if (!isEnded && n != 0) fail("an open visit has a journey");
        if (isEnded) ++count;
    }
    if (journeys.size() != static_cast<size_t>(count)) fail("journeys without an ended visit");
    if (!CloseAllTables()) fail("the tables do not close");
    *ended = count;
    return fault;
}

int KillLoop(int kills, uint32_t seed) {
    return RunKillLoop(L"visits_end_loop.exe", kills, seed, CheckVisits, "visits ended");
}

}  // namespace

TEST(VisitEndKill, ShortLoop) { EXPECT_EQ(0, KillLoop(6, 0x0E10)); }

// The long run: PALVOR_SOAK_KILLS kills (the soak label runs it with 1,000).
TEST(VisitEndKill, Soak) {
    const int kills = SoakKills();
    if (!kills) GTEST_SKIP() << "soak runs only under its own label";
    const int inconsistent = KillLoop(kills, 0x0E1A);
    std::printf("kills: %d, inconsistent sets: %d\n", kills, inconsistent);
    EXPECT_EQ(0, inconsistent);
}
