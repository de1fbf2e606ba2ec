// The end of a visit: the journey written once per visit, and the question
// that ends a visit started today.
#include <gtest/gtest.h>

#include "database/ModRelation.h"
#include "framework/FormRecordsetFilter.h"
#include "tables/DocumentTables.h"
#include "tests/visits/VisitWorld.h"

namespace {

// A text field as read back, without its brackets and padding.
std::string Trimmed(const std::string& field) {
    // Brackets and spaces are skipped from both ends: "[Alfa  ]" has its first kept character at
    // index 1 and its last at 4, so substr(1, 4) gives "Alfa".
    const size_t first = field.find_first_not_of("[ ");
    const size_t last = field.find_last_not_of("] ");
    return first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
}

// The clock moves from the 16th to the 17th between start and save. The save must still return 1,
// but it shows no box and leaves DateEnd unset.
TEST(VisitEnd, AVisitOfYesterdayIsNeverOfferedForEnding) {
    VisitWorld world;
    SalesData::Today(16, 12, 2026);
    ASSERT_TRUE(g_formVisitDetail.StartVisit(L"", L"K1", L"H1", L"", L""));
    const CString visit = g_formVisitDetail.VisitId();
    SalesData::Today(17, 12, 2026);
    ASSERT_EQ(1, g_formVisitDetail.ShowRecord(visit.Text()));
    EXPECT_EQ(1, g_formVisitDetail.SaveAndEndVisit());
    EXPECT_TRUE(world.boxes.Shown().empty());
    // The shared recordset is placed on the visit by its ROWID first, because GetField reads
    // whatever row it stands on.
    ASSERT_TRUE(g_rsVisit.Find(visit.Text(), ColumnKey(replication::kRowId)));
    EXPECT_FALSE(g_rsVisit.GetField(CDbfVisit::kDateEnd).GetDateTime().IsValid());
}

TEST(VisitEnd, TodaysVisitEndsOnYesAndStaysOpenOnNo) {
    VisitWorld world;
    ASSERT_TRUE(g_formVisitDetail.StartVisit(L"", L"K1", L"H1", L"", L""));
    const CString visit = g_formVisitDetail.VisitId();
    // IDNO answers the first question. The save still returns 1, so the result alone doesn't tell
    // whether the visit ended; DateEnd does.
    world.boxes.Script({IDNO});
    EXPECT_EQ(1, g_formVisitDetail.SaveAndEndVisit());
    ASSERT_EQ(1u, world.boxes.Shown().size());
    EXPECT_EQ(L"Ukončit návštěvu?", world.boxes.Shown()[0].text);
    EXPECT_FALSE(g_rsVisit.GetField(CDbfVisit::kDateEnd).GetDateTime().IsValid());
    world.boxes.Clear();

    world.boxes.Script({IDYES});
    // 60 * 60 * 1000 milliseconds is one hour. It moves the clock to 11:00, so the stored end can
    // be told from the start.
    SalesData::AdvanceClock(60 * 60 * 1000);
    EXPECT_EQ(1, g_formVisitDetail.SaveAndEndVisit());
    ASSERT_TRUE(g_rsVisit.Find(visit.Text(), ColumnKey(replication::kRowId)));
    EXPECT_EQ(11, g_rsVisit.GetField(CDbfVisit::kDateEnd).GetDateTime().Time().wHour);
    // Ended and saved: the file holds the end, and no journey was asked for.
    const auto rows = world.Read(L"visit.dbf");
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("2026-12-17 11:00:00", rows[0][CDbfVisit::kDateEnd]);
    EXPECT_EQ(0u, world.Rows(L"journey.dbf"));
    (void)world.boxes.Shown();
}

// One IDYES is scripted for two saves. The first ends the visit and adds its journey; the second,
// after the record is shown again, must add neither a journey nor a relation row.
TEST(VisitEnd, ClosingTheSameVisitTwiceWritesOneJourney) {
    VisitWorld world;
    world.Set(L"AddJourney", L"1");
    world.Set(L"Plate", L"1B2 3456");
    ASSERT_TRUE(g_formVisitDetail.StartVisit(L"", L"K1", L"H1", L"", L""));
    const CString visit = g_formVisitDetail.VisitId();
    world.boxes.Script({IDYES});
    EXPECT_EQ(1, g_formVisitDetail.SaveAndEndVisit());
    ASSERT_EQ(1, g_formVisitDetail.ShowRecord(visit.Text()));
    EXPECT_EQ(1, g_formVisitDetail.SaveAndEndVisit());
    (void)world.boxes.Shown();
    EXPECT_EQ(1, CommitDependentChanges(1, &g_formVisitDetail, nullptr));

    const auto journeys = world.Read(L"journey.dbf");
    ASSERT_EQ(1u, journeys.size());
    const int plate = SalesData::ColumnOf(g_dbfJourney, "Plate");
    const int purpose = SalesData::ColumnOf(g_dbfJourney, "Purpose");
    const int course = SalesData::ColumnOf(g_dbfJourney, "Course");
    EXPECT_EQ("1B2 3456", Trimmed(journeys[0][plate]));
    EXPECT_EQ("Alfa", Trimmed(journeys[0][purpose]));
    EXPECT_EQ("Brno", Trimmed(journeys[0][course]));
    const auto relations = world.Read(L"relation.dbf");
    ASSERT_EQ(1u, relations.size());
    // The relation must also be found starting from the visit's ROWID, beyond the single row
    // counted in the file.
    EXPECT_TRUE(ModRelation().SelectRelations(visit.Text()));
}

}  // namespace
