// The route detail's OK saves the route, its client lines and its calendar
// entries as one set: each write, flush, truncation and rename of the save
// failing in turn leaves the data folder, opened again, with none of the three
// changes (the failure told, the changes still pending), and a new OK then
// saves all of them.
#include <gtest/gtest.h>

#include "tables/TableCatalogue.h"
#include "tests/database/TestTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/visits/PlanGenerations.h"

namespace {

using testtables::FailingWrites;

struct World {
    MessageBoxRecorder boxes;
    SalesData data;
    World() {
        EXPECT_TRUE(plangen::Edit(1));
        EXPECT_EQ(1, plangen::Save());
        EXPECT_TRUE(plangen::Edit(2));
    }
    // The files as they are: what is pending goes (closing the tables would save it).
    void ReopenDiscarding() {
        for (const CatalogueEntry& entry : g_tableCatalogue) (void)entry.table->DiscardChanges();
        Reopen();
    }
    void Reopen() {
        for (CRecordsetMaster* rows : {&g_rsVisitPlan, &g_rsVisitPlanDetail, &g_rsVisitPlanCalendar}) {
            rows->SetCriteria(-1, nullptr, 0, true);
            rows->FreeSortSlot(-1);
        }
        ASSERT_TRUE(CloseAllTables());
        ASSERT_TRUE(OpenAllTables((data.Dir().Path() + L"\\").c_str()));
    }
    static int Generation() {
        int g = -1;
        const std::string fault = plangen::Check(&g);
        EXPECT_TRUE(fault.empty()) << fault;
        return g;
    }
};

TEST(VisitPlanCommit, EveryFailedStepLeavesTheFormerSet) {
    int steps = 0;
    {
        World world;
        {
            FailingWrites counting(0);
            ASSERT_EQ(1, plangen::Save());
            steps = FailingWrites::Count();
        }
        world.Reopen();
        EXPECT_EQ(2, World::Generation());
    }
    ASSERT_GT(steps, 6);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        World world;
        {
            FailingWrites failing(step);
            EXPECT_EQ(0, plangen::Save());
        }
        EXPECT_FALSE(world.boxes.Shown().empty());  // the failure is told
        world.boxes.Forget();
        EXPECT_EQ(2, World::Generation());  // still pending, to be saved again
        world.ReopenDiscarding();
        EXPECT_EQ(1, World::Generation());
        ASSERT_TRUE(plangen::Edit(2));
        EXPECT_EQ(1, plangen::Save());
        world.Reopen();
        EXPECT_EQ(2, World::Generation());
    }
}

}  // namespace
