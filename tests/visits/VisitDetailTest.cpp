// The visit detail without its window: the types' page values, the ratings a
// visit is offered, and the checks that keep today's visit open (174, 175 and
// the questionnaire's 741) while earlier visits pass.
#include <gtest/gtest.h>

#include <string>

#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "tests/visits/VisitWorld.h"
#include "visits/VisitDetailRules.h"

namespace {

using visitpages::Page;

// Checks the rules of the visit detail without opening a window. Each test fills a DetailWorld
// with visit types and ratings, in most cases starts a visit, and then asks the form for its
// verdict, its last message or its page plan. The form and the visit's recordset are globals, so a
// test changes the visit by writing to g_rsVisit and calling Update, and the form's next answer
// has to reflect it. A result of 1 from Validate lets the visit be saved, 0 refuses it.
struct DetailWorld : VisitWorld {
    void Type(const wchar_t* id, const wchar_t* name, const wchar_t* orders = L"") {
        data.Row(g_dbfVisitType, {{"IDVisitType", id}, {"Name", name}, {"Orders", orders}});
    }
    void Rating(const wchar_t* id, const wchar_t* name, const wchar_t* type) {
        data.Row(g_dbfVisitRating, {{"IDGroup", id}, {"Name", name}, {"IDParent", type}});
    }
    // Starts today's visit at K1 with the type.
    CString Start(const wchar_t* type) {
        // Rows added by Type and Rating have to be committed before the visit starts; a test that
        // never calls Start commits them itself.
        data.Commit();
        // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions
        // returning void.
        EXPECT_TRUE(g_formVisitDetail.StartVisit(L"", L"K1", L"H1", type, L""));
        return g_formVisitDetail.VisitId();
    }
    int Validate() {
        // Messages of an earlier call are dropped first, so Shown() tells about this validation
        // alone.
        boxes.Forget();
        return g_formVisitDetail.Validate();
    }
    std::wstring Shown() {
        const auto& shown = boxes.Shown();
        // An empty string means no message was shown; otherwise the latest one counts.
        return shown.empty() ? std::wstring() : shown.back().text;
    }
    bool PlanHas(Page page) {
        // The plan is asked for again on each call, so a type changed in between is seen.
        for (const auto& planned : g_formVisitDetail.CurrentPlan())
            if (planned.page == page) return true;
        return false;
    }
};

std::wstring Codes(const std::vector<visitdetail::Choice>& choices) {
    std::wstring text;
    // Keeps the order of the choices, so a comparison such as "R1 R2 R9" checks the order as well
    // as the content.
    for (const auto& choice : choices) text += std::wstring(text.empty() ? L"" : L" ") + choice.code.Text();
    return text;
}

TEST(VisitDetail, AVisitWithoutATypeIsRefusedOnlyWhileTypesExist) {
    {
        DetailWorld world;
        world.Start(L"");
        EXPECT_EQ(1, world.Validate());  // no visit types: it saves without a type
        EXPECT_TRUE(world.boxes.Shown().empty());
    }
    {
        DetailWorld world;
        world.Type(L"T1", L"Běžná");
        world.Start(L"");
        EXPECT_EQ(0, world.Validate());
        EXPECT_EQ(L"Zadejte typ návštěvy!", world.Shown());
        // The type is written straight to the visit's row. No ratings exist in this world, so the
        // type alone is enough to pass.
        g_rsVisit.GetField(CDbfVisit::kIdVisitType).SetText(L"T1");
        ASSERT_TRUE(g_rsVisit.Update());
        EXPECT_EQ(1, world.Validate());
    }
}

TEST(VisitDetail, TheRatingIsRequiredOnlyWhenOneIsOffered) {
    DetailWorld world;
    world.Type(L"T1", L"Běžná");
    world.Type(L"T2", L"Akční");
    world.Rating(L"R1", L"Dobrá", L"T1");
    world.Rating(L"R2", L"Špatná", L"T1");
    world.Rating(L"R9", L"Pro všechny", L"");
    world.Rating(L"R5", L"Akční", L"T2");
    world.data.Commit();
    // Another type's rating is not offered; one without a type is offered to all.
    EXPECT_EQ(L"R1 R2 R9", Codes(visitdetail::OfferedRatings(L"T1")));
    EXPECT_EQ(L"R5 R9", Codes(visitdetail::OfferedRatings(L"T2")));
    // T3 has no type row and no ratings of its own, which leaves only R9, the rating without a
    // type.
    EXPECT_EQ(L"R9", Codes(visitdetail::OfferedRatings(L"T3")));

    world.Start(L"T1");
    // The type is set, so the check gets as far as the rating: R1, R2 and R9 are offered and none
    // is chosen.
    EXPECT_EQ(0, world.Validate());
    EXPECT_EQ(L"Zadejte hodnocení návštěvy!", world.Shown());
    g_rsVisit.GetField(CDbfVisit::kIdRating).SetText(L"R2");
    ASSERT_TRUE(g_rsVisit.Update());
    EXPECT_EQ(1, world.Validate());
}

TEST(VisitDetail, AVisitWhoseTypeHasNoRatingsCloses) {
    DetailWorld world;
    world.Type(L"T1", L"Běžná");
    world.Type(L"T2", L"Akční");
    // The rating table is not empty here, so the visit passes because nothing is offered for T1,
    // not because no ratings exist.
    world.Rating(L"R5", L"Akční", L"T2");
    world.Start(L"T1");
    EXPECT_TRUE(visitdetail::OfferedRatings(L"T1").empty());
    EXPECT_EQ(1, world.Validate());
    EXPECT_TRUE(world.boxes.Shown().empty());
}

TEST(VisitDetail, AHiddenRatingPageRequiresNothing) {
    DetailWorld world;
    world.Set(L"PriorityRating", L"-1");
    world.Type(L"T1", L"Běžná");
    // Without a type of its own R1 is offered to T1 too, so only the hidden page can lift the
    // requirement.
    world.Rating(L"R1", L"Dobrá", L"");
    world.Start(L"T1");
    g_formVisitDetail.PersistSettings(0);
    EXPECT_EQ(1, world.Validate());
    // The form outlives this test; the -1 left in its priorities would hide the rating page in
    // later tests.
    g_formVisitDetail.Priorities().rating = 100;
}

TEST(VisitDetail, YesterdaysVisitIsNotValidated) {
    DetailWorld world;
    world.Type(L"T1", L"Běžná");
    world.Rating(L"R1", L"Dobrá", L"");
    SalesData::Today(16, 12, 2026);
    // Started without a type although T1 exists: on its own day this visit would be refused.
    const CString visit = world.Start(L"");
    // The day moves on only after the start, so the visit keeps the 16th and is a day old when it
    // is shown again.
    SalesData::Today(17, 12, 2026);
    ASSERT_EQ(1, g_formVisitDetail.ShowRecord(visit.Text()));
    EXPECT_FALSE(g_formVisitDetail.IsStartedToday());
    EXPECT_EQ(1, world.Validate());
    EXPECT_TRUE(world.boxes.Shown().empty());
}

TEST(VisitDetail, ATypeChangeChangesThePagesAtOnce) {
    DetailWorld world;
    world.Type(L"T1", L"Bez dokladů", L"-1");
    world.Type(L"T2", L"S doklady", L"2");
    world.Start(L"T1");
    // Brings the form's page priorities in line with this world's settings before the plan is
    // read.
    g_formVisitDetail.PersistSettings(0);
    EXPECT_FALSE(world.PlanHas(Page::kOrders));
    g_rsVisit.GetField(CDbfVisit::kIdVisitType).SetText(L"T2");
    ASSERT_TRUE(g_rsVisit.Update());
    // Nothing is reloaded between the update and this check: the plan follows the type in the
    // visit's row.
    EXPECT_TRUE(world.PlanHas(Page::kOrders));
    const auto plan = g_formVisitDetail.CurrentPlan();
    EXPECT_EQ(Page::kOrders, visitpages::ArrangePlan(plan, false)[1].page);  // key 2: right after the main page
}

TEST(VisitDetail, TypeValuesReadTheTypeRow) {
    DetailWorld world;
    world.data.Row(g_dbfVisitType,
                   {{"IDVisitType", L"T1"}, {"Name", L"Plná"}, {"Orders", L"3"}, {"History", L"-1"}, {"Photo", L"70"}});
    world.data.Commit();
    const visitpages::TypeValues values = visitdetail::TypeValuesOf(L"T1");
    EXPECT_EQ(3, values.orders);
    EXPECT_EQ(-1, values.history);
    EXPECT_EQ(70, values.photo);
    EXPECT_EQ(0, values.rating);  // empty counts as 0
    // An unknown or empty type gives zeros, just like a type with empty columns.
    EXPECT_EQ(0, visitdetail::TypeValuesOf(L"XX").orders);
    EXPECT_EQ(0, visitdetail::TypeValuesOf(L"").orders);
}

}  // namespace
