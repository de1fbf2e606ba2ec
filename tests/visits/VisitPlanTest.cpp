// The visit plan over the sales test database: a client's next planned visit
// from its routes and the calendar (also as the client grid shows it), and the
// day plan's work table filled from routes, calendar entries and visits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clients/ClientGrid.h"
#include "clients/ClientLinks.h"
#include "tables/ClientTables.h"
#include "tables/WorkTableObjects.h"
#include "tests/visits/PlanFixture.h"
#include "visits/DayPlan.h"
#include "visits/VisitPlanIndex.h"

namespace {

std::wstring Text(const CDateTime& date) {
    if (!date.IsValid()) return L"(none)";
    CString* text = date.Format();
    return text ? text->Text() : L"";
}

TEST(VisitPlanNext, TheEarliestOfRoutesAndCalendarAfterToday) {
    RegisterVisitPlanQueries();
    // Today is Thursday 17.12.2026: Friday 18, Saturday 19, Sunday 20, Monday 21, Tuesday 22, Wednesday 23.
    struct Case {
        const char* name;
        const wchar_t* routeA;      // weekly options of the client's first route
        const wchar_t* routeB;      // and of its second
        const wchar_t* clientDay;   // calendar entry of the client
        const wchar_t* routeBDay;   // calendar entry of the second route (none when empty)
        const wchar_t* expected;
    } cases[] = {
        {"first route", L"1;0;1;", L"1;0;2;", L"23.12.2026", L"", L"21.12.2026"},
        {"second route", L"1;0;3;", L"1;0;5;", L"22.12.2026", L"", L"18.12.2026"},
        {"client's entry", L"1;0;3;", L"1;0;2;", L"19.12.2026", L"", L"19.12.2026"},
        {"route's entry", L"1;0;3;", L"1;0;2;", L"24.12.2026", L"20.12.2026", L"20.12.2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanFixture plan;
        const std::wstring a = plan.Route(L"W", c.routeA), b = plan.Route(L"W", c.routeB);
        plan.Line(a, L"K1", L"1");
        plan.Line(b, L"K1", L"4");
        plan.Entry(c.clientDay, L"", L"K1");
        if (*c.routeBDay) plan.Entry(c.routeBDay, b, L"");
        plan.data.Commit();
        EXPECT_EQ(c.expected, Text(NextPlannedVisit(L"K1")));
        EXPECT_EQ(L"(none)", Text(NextPlannedVisit(L"K2")));
    }
    RegisterClientVisitQueries(nullptr);
    VisitPlanIndex().Reset();
}

class VisitPlan : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override { RegisterVisitPlanQueries(); }
    void TearDown() override {
        RegisterClientVisitQueries(nullptr);
        VisitPlanIndex().Reset();
        (void)g_dbfVisitToday.DiscardChanges();
    }

    // Rows that must never count for client K1: a calendar entry of today, another user's
    // entry, another representative's entry and route line, lines of another user, and a
    // route of another user.
    void Distractions() {
        const std::wstring daily = Route(L"D", L"", L"");
        Entry(L"17.12.2026", L"", L"K1");
        Entry(L"18.12.2026", L"", L"K1", L"U2");
        Entry(L"18.12.2026", L"", L"K1", L"", L"R9");
        Line(daily, L"K1", L"1", L"", L"", L"R9");
        Line(daily, L"K1", L"1", L"", L"U2");
        Line(Route(L"D", L"", L"", L"U2"), L"K1");
    }

    // The texts of the given columns of the work table's rows, in a fixed order (the table's own
    // order is not the order of appending, and the day plan sorts its list itself).
    static std::vector<std::vector<std::wstring>> WorkRows(std::initializer_list<int> columns) {
        std::vector<std::vector<std::wstring>> rows;
        CRecordsetMaster work(&g_dbfVisitToday);
        for (bool on = work.MoveFirst(); on; on = work.MoveNext()) {
            std::vector<std::wstring> row;
            for (int column : columns) row.push_back(work.GetField(column).GetText().Text());
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

TEST_F(VisitPlan, RowsThatAreNotTheUsersOrNotAfterTodayDoNotCount) {
    Distractions();
    data.Commit();
    EXPECT_EQ(L"(none)", Text(NextPlannedVisit(L"K1")));
    // A change of the plan is seen at once, also before it is saved.
    Entry(L"26.12.2026", L"", L"K1");
    EXPECT_EQ(L"26.12.2026", Text(NextPlannedVisit(L"K1")));
    Line(Route(L"M", L"1;0;S;"), L"K1");  // the 29th of every month
    EXPECT_EQ(L"26.12.2026", Text(NextPlannedVisit(L"K1")));
    Line(Route(L"W", L"1;0;1;"), L"K1");
    EXPECT_EQ(L"21.12.2026", Text(NextPlannedVisit(L"K1")));
}

TEST_F(VisitPlan, TheClientGridShowsTheNextPlannedVisit) {
    data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Novák"}});
    data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Dvořák"}});
    Line(Route(L"W", L"2;0;5;", L"30.11.2026"), L"K1");  // Fridays of every second week: 4.12., 18.12.
    data.Commit();
    clientgrid::CellSources sources;
    CRecordsetMaster clients(&g_dbfClient);
    for (const auto& [client, shown] : {std::pair{L"K1", L"18.12.2026"}, std::pair{L"K2", L"N/A"}}) {
        ASSERT_TRUE(clients.Find(client, ColumnKey(CDbfClient::kIdClient)));
        CString text;
        ASSERT_TRUE(clientgrid::ComputedCellText(clientgrid::kNextVisit, clients, false, sources, &text));
        EXPECT_EQ(std::wstring(shown), text.Text());
    }
}

TEST_F(VisitPlan, RoutesOfTheDayBecomeRowsOfTheWorkTable) {
    // Monday 21.12.2026.
    const std::wstring a = Route(L"W", L"1;0;1;");
    Line(a, L"K1", L"1", L"T1");
    Line(a, L"K2", L"2");
    Line(a, L"K3", L"3", L"", L"U2");         // another user's line
    Line(a, L"K4", L"4", L"", L"", L"R9");    // another representative's line
    const std::wstring withEntry = Route(L"W", L"1;0;1;");
    Line(withEntry, L"K5", L"1");
    Entry(L"21.12.2026", withEntry, L"");
    Line(Route(L"W", L"1;0;2;"), L"K6", L"1");                   // Tuesdays
    Line(Route(L"W", L"1;0;1;", L"", L"U2"), L"K7", L"1");       // another user's route
    Line(Route(L"W", L"1;0;1;", L"", L"", L"R9"), L"K8", L"1");  // another representative's route
    data.Commit();

    CRecordsetMaster work(&g_dbfVisitToday);
    AddRouteVisitsOfDay(work, PlanDay(21, 12, 2026));
    std::vector<std::vector<std::wstring>> expected = {{a, a, L"K1", L"1", L"T1"}, {a, a, L"K2", L"2", L""}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, WorkRows({dayplan::kIdVisitPlan, dayplan::kIdVisitPlanCalendar, dayplan::kIdClient,
                                  dayplan::kOrder, dayplan::kIdVisitType}));
}

TEST_F(VisitPlan, TheDayPlanListsRoutesEntriesAndVisits) {
    const std::wstring a = Route(L"W", L"1;0;1;");
    Line(a, L"K1", L"1", L"T1");
    const std::wstring b = Route(L"W", L"1;0;2;");
    Line(b, L"K2", L"1", L"T1", L"", L"R1", L"zadem");
    const std::wstring clientEntry = Entry(L"21.12.2026", L"", L"K3", L"", L"R1", L"T2", L"ráno");
    const std::wstring routeEntry = Entry(L"21.12.2026", b, L"");
    const std::wstring planned = Add(g_dbfVisit, {{"IDVisitPlanCalendar", clientEntry.c_str()}, {"IDClient", L"K3"},
                                                 {"IDRating", L"A"}, {"IDVisitType", L"T3"}, {"Comment", L"hotovo"},
                                                 {"DateStart", L"21.12.2026 09:00:00"}});
    const std::wstring unplanned = Add(g_dbfVisit, {{"IDClient", L"K4"}, {"DateStart", L"21.12.2026 11:00:00"},
                                                   {"IDVisitType", L"T1"}});
    Add(g_dbfVisit, {{"IDClient", L"K5"}, {"DateStart", L"20.12.2026 11:00:00"}});  // another day
    data.Commit();

    CRecordsetMaster work(&g_dbfVisitToday);
    FillDayPlan(work, PlanDay(21, 12, 2026));
    std::vector<std::vector<std::wstring>> expected = {
        {L"", a, a, L"K1", L"1", L"", L"T1", L""},
        {planned, L"", clientEntry, L"K3", L"", L"A", L"T3", L"hotovo"},
        {L"", b, routeEntry, L"K2", L"1", L"", L"T1", L"zadem"},
        {unplanned, L"", L"", L"K4", L"", L"", L"T1", L""},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, WorkRows({0, 1, 2, 3, 4, 5, 6, 8}));

    // A day without entries or visits, and no route falls on Thursday: the table is emptied.
    FillDayPlan(work, PlanDay(17, 12, 2026));
    EXPECT_TRUE(WorkRows({3}).empty());
}

}  // namespace
