// The end of a visit reaches its files as one set: each write, flush,
// truncation and rename of its commit failing in turn leaves the data folder,
// opened again, with the visit not ended and no journey of it; committing the
// pending end again leaves the visit ended with exactly one journey and one
// relation row.
#include <gtest/gtest.h>

#include "database/SystemTables.h"
#include "framework/FormRecordsetFilter.h"
#include "tables/DocumentTables.h"
#include "tables/TableCatalogue.h"
#include "tests/database/TestTables.h"
#include "tests/visits/VisitWorld.h"
#include "visits/VisitEnd.h"

namespace {

using testtables::FailingWrites;

struct State {
    bool ended;
    int journeys;
    int relations;
    bool operator==(const State& o) const {
        return ended == o.ended && journeys == o.journeys && relations == o.relations;
    }
};

std::ostream& operator<<(std::ostream& out, const State& s) {
    return out << (s.ended ? "ended" : "open") << ", journeys " << s.journeys << ", relations " << s.relations;
}

int LiveRows(CDatabaseFile& table) {
    CRecordsetMaster rows(&table);
    int count = 0;
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) ++count;
    return count;
}

struct EndWorld : VisitWorld {
    CString visit;
    EndWorld() {
        Set(L"AddJourney", L"1");
        EXPECT_TRUE(g_formVisitDetail.StartVisit(L"", L"K1", L"H1", L"", L""));
        visit = g_formVisitDetail.VisitId();
    }
    // The visit's end as the detail's save runs it: its journey, then 171 answered Yes. 0 when the
    // commit failed.
    int End() {
        if (!g_rsVisit.Find(visit.Text(), ColumnKey(replication::kRowId))) return -1;
        (void)visitend::AddJourneyOfVisit(g_rsVisit, visitend::LoadJourneySettings());
        boxes.Script({IDYES});
        const int result = visitend::OfferEnd(&g_formVisitDetail, g_rsVisit, nullptr);
        boxes.Forget();
        return result;
    }
    State Read() {
        State state{false, LiveRows(g_dbfJourney), LiveRows(g_dbfRelation)};
        CRecordsetMaster visits(&g_dbfVisit);
        if (visits.Find(visit.Text(), ColumnKey(replication::kRowId)))
            state.ended = visits.GetField(CDbfVisit::kDateEnd).GetDateTime().IsValid();
        return state;
    }
    // Closes the folder's tables and opens them again, as a new start of the program would; with
    // lost, what was not committed goes as it would with the program ended (closing saves it).
    void Reopen(bool lost = false) {
        for (CRecordsetMaster* rows : {&g_rsVisit, &g_rsJourney}) rows->SetCriteria(-1, nullptr, 0, true);
        for (const CatalogueEntry& entry : g_tableCatalogue) {
            if (lost && entry.table->IsOpen() && entry.table->HasPendingChanges()) {
                ASSERT_EQ(S_OK, CRecordsetMaster(entry.table).DiscardTableChanges());
            }
        }
        ASSERT_TRUE(CloseAllTables());
        ASSERT_TRUE(OpenAllTables((data.Dir().Path() + L"\\").c_str()));
    }
};

const State kOpen = {false, 0, 0};
const State kEnded = {true, 1, 1};

TEST(VisitEndCommit, EveryFailedStepLeavesTheVisitOpenWithoutItsJourney) {
    int steps = 0;
    {
        EndWorld world;
        ASSERT_EQ(kOpen, world.Read());
        {
            FailingWrites counting(0);
            ASSERT_EQ(1, world.End());
            steps = FailingWrites::Count();
        }
        world.Reopen();
        ASSERT_EQ(kEnded, world.Read());
    }
    ASSERT_GT(steps, 6);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        {
            // The program as it goes on: the end's changes stay pending, and committing them again
            // ends the visit with its one journey.
            EndWorld world;
            {
                FailingWrites failing(step);
                EXPECT_EQ(0, world.End());
            }
            EXPECT_EQ(1, CommitDependentChanges(1, &g_formVisitDetail, nullptr));
            world.Reopen();
            EXPECT_EQ(kEnded, world.Read());
        }
        {
            // The program ended right after the fault: the folder holds the visit as it was.
            EndWorld world;
            {
                FailingWrites failing(step);
                EXPECT_EQ(0, world.End());
            }
            world.Reopen(true);
            EXPECT_EQ(kOpen, world.Read());
        }
    }
}

}  // namespace
