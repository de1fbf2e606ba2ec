// The visit plan's month calendar and route editing without windows: the bold
// days of the shown months, the rows of a selected range, the deletion of a
// range's entries, the recurrence page's reading and writing of RPattern and
// ROption, the numbering of a route's clients and the route chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "tables/WorkTableObjects.h"
#include "tests/visits/PlanFixture.h"
#include "visits/FormVisitPlanSelect.h"
#include "visits/PlanRows.h"
#include "visits/RecurrenceChoice.h"
#include "visits/RowNumbering.h"
#include "visits/VisitPlanCalendar.h"

namespace {

using visitplan::DateOnly;

// Runs the plan functions on recordsets over the test tables, without opening a form. The helpers
// turn their results into sorted texts or bit masks that can be compared as a whole.
class VisitPlanCalendar : public ::testing::Test, public PlanFixture {
protected:
    // Returns the ROWID of the new route, which entries and lines use to refer to it. An empty
    // user makes the route the current user's own; U2 makes it another user's.
    std::wstring NamedRoute(const wchar_t* name, const wchar_t* description, const wchar_t* pattern,
                            const wchar_t* options, const wchar_t* user = L"") {
        return Add(g_dbfVisitPlan, {{"Name", name}, {"Description", description}, {"RPattern", pattern},
                                    {"ROption", options}, {"UserUID", user}, {"Type", L"T"}});
    }
    // Asks for the masks as the calendar does: the criteria cover just the first day, and
    // ComputeDayStates goes through the months from there.
    std::vector<uint32_t> States(int year, int month, int day, int months) {
        CRecordsetMaster routes(&g_dbfVisitPlan);
        CRecordsetMaster entries(&g_dbfVisitPlanCalendar);
        visitplan::SetRangeCriteria(entries, routes, DateOnly(year, month, day), DateOnly(year, month, day));
        // The masks start with all bits set. A month that the function didn't write would keep
        // bits for days that can't be bold and fail the comparison.
        std::vector<uint32_t> masks(months, 0xFFFFFFFFu);
        visitplan::ComputeDayStates(routes, year, month, day, months, masks.data());
        return masks;
    }
    // Gives each entry as its date, a space and its user, so an own entry ends in a space, as in
    // "20.12.2026 ". Format may return null, which becomes an empty date. Sorting makes the result
    // independent of table order.
    std::vector<std::wstring> Dates() {
        std::vector<std::wstring> dates;
        CRecordsetMaster entries(&g_dbfVisitPlanCalendar);
        for (bool on = entries.MoveFirst(true); on; on = entries.MoveNext(true)) {
            CString* text = DateOnly(entries.GetField(CDbfVisitPlanCalendar::kDate).GetDateTime()).Format();
            dates.push_back(std::wstring(text ? text->Text() : L"") + L" " +
                            entries.GetField(CDbfVisitPlanCalendar::kUserUid).GetText().Text());
        }
        std::sort(dates.begin(), dates.end());
        return dates;
    }
};

// Day d is bit d - 1: Days(1, 14) is 0x3FFF and Days(31, 31) is 1u << 30. Both ends are included.
constexpr uint32_t Days(int first, int last) {
    uint32_t mask = 0;
    for (int d = first; d <= last; ++d) mask |= 1u << (d - 1);
    return mask;
}

// A daily route makes every day bold that may be bold at all, so the masks show the limits of the
// shown range alone. In the one-month case both limits meet: it starts on the 5th and stops on the
// 14th.
TEST_F(VisitPlanCalendar, DayStatesOfTheRequestedMonths) {
    NamedRoute(L"DENNE", L"", L"D", L"1;0;;");
    data.Commit();
    struct Case {
        const char* name;
        int year, month, day, months;
        std::vector<uint32_t> expected;
    } cases[] = {
        // The last month shows two weeks at most; the first begins with the request's day.
        {"last month up to the 14th", 2026, 11, 20, 3, {Days(20, 30), Days(1, 31), Days(1, 14)}},
        // From the 28th a change of month ends the month: February 2027 has 28 days.
        {"short February", 2027, 1, 1, 3, {Days(1, 31), Days(1, 28), Days(1, 14)}},
        {"leap February", 2028, 2, 1, 2, {Days(1, 29), Days(1, 14)}},
        {"one month", 2026, 12, 5, 1, {Days(5, 14)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, States(c.year, c.month, c.day, c.months));
    }
}

TEST_F(VisitPlanCalendar, DayStatesComeFromRoutesAndTheUsersEntriesMonthAfterMonth) {
    // February is the last of the three months and ends on the 14th, so the route's 15th is
    // missing there and only the 1st is bold. January adds the 3rd from the user's own entry.
    NamedRoute(L"MESIC", L"", L"M", L"1;0;0E;");  // the 1st and the 15th
    NamedRoute(L"CIZI", L"", L"D", L"1;0;;", L"U2");  // another user's route
    Entry(L"3.1.2027", L"", L"K1");
    Entry(L"4.1.2027", L"", L"K1", L"U2");  // another user's entry
    Entry(L"5.1.2027", L"", L"K1", L"", L"R9");  // another representative's entry
    data.Commit();
    // December is followed by January of the next year.
    EXPECT_EQ((std::vector<uint32_t>{Days(1, 1) | Days(15, 15), Days(1, 1) | Days(3, 3) | Days(15, 15), Days(1, 1)}),
              States(2026, 12, 1, 3));

    // Six months asked for by the control: six masks written between guard words left alone.
    uint32_t words[8];
    // Six masks go into words 1 to 6 of the eight. Words 0 and 7 keep the fill value only if
    // nothing is written before or behind the caller's array.
    std::fill(std::begin(words), std::end(words), 0xA5A5A5A5u);
    CRecordsetMaster routes(&g_dbfVisitPlan), entries(&g_dbfVisitPlanCalendar);
    visitplan::SetRangeCriteria(entries, routes, DateOnly(2026, 10, 1), DateOnly(2026, 10, 1));
    visitplan::ComputeDayStates(routes, 2026, 10, 1, 6, words + 1);
    EXPECT_EQ(0xA5A5A5A5u, words[0]);
    EXPECT_EQ(0xA5A5A5A5u, words[7]);
    const uint32_t both = Days(1, 1) | Days(15, 15);
    // January is the fourth month from October, so the entry of the 3rd belongs in the fourth
    // mask. March comes last and keeps only the 1st.
    EXPECT_EQ((std::vector<uint32_t>{both, both, both, both | Days(3, 3), both, Days(1, 1)}),
              std::vector<uint32_t>(words + 1, words + 7));
    // The list and the bold days are refreshed only while at most four months show.
    EXPECT_TRUE(visitplan::RefreshesWithMonths(4));
    EXPECT_FALSE(visitplan::RefreshesWithMonths(5));
}

// The range runs from Monday 21 to Wednesday 23 December 2026. Weekly routes name their weekday by
// digit: 1 is due on the 21st, 3 on the 23rd, and 5 would be the 25th, outside the range.
TEST_F(VisitPlanCalendar, RangeRowsListEntriesThenTheUncoveredRoutes) {
    data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Novák"}, {"Street", L"Lidická 5"}, {"City", L"Brno"}});
    data.Row(g_dbfVisitType, {{"IDVisitType", L"T1"}, {"Name", L"Běžná"}});
    const std::wstring covered = NamedRoute(L"PONDELI", L"Sever", L"W", L"1;0;1;");
    NamedRoute(L"STREDA", L"Jih", L"W", L"1;0;3;");
    NamedRoute(L"PATEK", L"Západ", L"W", L"1;0;5;");  // no Friday in the range
    NamedRoute(L"CIZI", L"", L"W", L"1;0;3;", L"U2");
    // The route's entry is on Tuesday: the route is listed through it alone.
    Entry(L"22.12.2026", covered, L"K1", L"", L"R1", L"T1", L"ráno");
    Entry(L"21.12.2026", L"", L"K1");
    Entry(L"21.12.2026", L"", L"K1", L"U2");
    Entry(L"24.12.2026", L"", L"K1");  // after the range
    data.Commit();
    CRecordsetMaster entries(&g_dbfVisitPlanCalendar), routes(&g_dbfVisitPlan);
    std::vector<std::vector<std::wstring>> shown;
    // The id column holds the client's ID for an entry without a route and the route's name
    // otherwise. A route listed without an entry has no client, address, visit type or comment.
    for (const visitplan::RangeRow& r : visitplan::RangeRows(entries, routes, DateOnly(2026, 12, 21),
                                                            DateOnly(2026, 12, 23)))
        shown.push_back({r.id.Text(), r.route.Text(), r.client.Text(), r.street.Text(), r.city.Text(),
                         r.visitType.Text(), r.comment.Text()});
    // Only the first two rows, the entries, are sorted, because their order is not part of the
    // check. The route without an entry must come third by itself. The min keeps the sort inside a
    // list shorter than two.
    std::sort(shown.begin(), shown.begin() + std::min<size_t>(2, shown.size()));
    const std::vector<std::vector<std::wstring>> expected = {
        {L"K1", L"", L"Novák", L"Lidická 5", L"Brno", L"", L""},
        {L"PONDELI", L"Sever", L"Novák", L"Lidická 5", L"Brno", L"Běžná", L"ráno"},
        {L"STREDA", L"Jih", L"", L"", L"", L"", L""},
    };
    EXPECT_EQ(expected, shown);
}

// Five entries surround the three conditions: both ends of the range count, the days just before
// and after it don't, and the U2 entry inside it stays. That leaves two to delete, one for a route
// and one for a client.
TEST_F(VisitPlanCalendar, DeletingARangeTakesOnlyTheUsersEntriesOfIt) {
    const std::wstring route = NamedRoute(L"A", L"", L"W", L"1;0;1;");
    Line(route, L"K1", L"1");
    Entry(L"21.12.2026", route, L"");
    Entry(L"22.12.2026", L"", L"K1");
    Entry(L"22.12.2026", L"", L"K1", L"U2");
    Entry(L"20.12.2026", L"", L"K1");
    Entry(L"23.12.2026", L"", L"K1");
    data.Commit();
    CRecordsetMaster entries(&g_dbfVisitPlanCalendar), routes(&g_dbfVisitPlan);
    EXPECT_EQ(2, visitplan::DeleteEntriesOfRange(entries, routes, DateOnly(2026, 12, 21), DateOnly(2026, 12, 22)));
    EXPECT_EQ((std::vector<std::wstring>{L"20.12.2026 ", L"22.12.2026 U2", L"23.12.2026 "}), Dates());
    // Routes and their lines stay.
    CRecordsetMaster lines(&g_dbfVisitPlanDetail);
    // These recordsets have no new criteria on the lines, and one row found is enough to show that
    // deleting a route's entry didn't reach the route's own client list.
    EXPECT_TRUE(lines.MoveFirst(true));
    EXPECT_TRUE(routes.MoveFirst(true));
}

TEST(VisitPlanRecurrence, ControlsOfStoredValuesAndBack) {
    using namespace visitplan;
    // A weekday is a bit, with Monday as bit 0 and Sunday as bit 6. In ROption it is a digit, with
    // 1 for Monday and 0 for Sunday, so "135" becomes 1 + 4 + 16 = 21.
    constexpr uint32_t kMon = 1, kWed = 4, kFri = 16;
    // Days of the month are single characters, digits first and then letters: 0 is the 1st, 9 the
    // 10th, A the 11th, L the 22nd and U the 31st. LMNOP therefore gives the days 22 to 26.
    struct Load {
        const char* name;
        const wchar_t *pattern, *options;
        int expectedPattern, length, phase, phases;
        uint32_t weekdays, monthDays;
    } loads[] = {
        {"4 is weekly of two", L"4", L"1;135;", kPatternWeekly, 2, 1, 2, kMon | kWed | kFri, 0},
        {"month in weeks", L"O", L"3;12;2;", kPatternMonthWeeks, 3, 12, 13, 2, 0},
        {"phase beyond the length", L"W", L"3;5;1;", kPatternWeekly, 3, 0, 3, kMon, 0},
        {"monthly days", L"M", L"1;0;LMNOP;", kPatternMonthly, 1, 0, 1, 0, Days(22, 26)},
        {"first and last day", L"M", L"1;0;0U;", kPatternMonthly, 1, 0, 1, 0, Days(1, 1) | Days(31, 31)},
        {"no length", L"D", L"0;0;;", kPatternDaily, 1, 0, 1, 0, 0},
        {"unknown letter", L"X", L"", kPatternNone, 1, 0, 1, 0, 0},
        {"Sunday is 0", L"W", L"1;0;0;", kPatternWeekly, 1, 0, 1, 1u << 6, 0},
    };
    // Odd values are brought into range instead of refused: phase 5 with length 3 becomes 0,
    // length 0 becomes 1 and an unknown letter means no pattern. Pattern 4 sets length 2 although
    // its options say 1. In the month pattern by weeks phase 12 is valid, since there are 13
    // phases.
    for (const Load& c : loads) {
        SCOPED_TRACE(c.name);
        const RecurrenceChoice choice = LoadRecurrenceChoice(c.pattern, c.options);
        EXPECT_EQ(c.expectedPattern, choice.pattern);
        EXPECT_EQ(c.length, choice.length);
        EXPECT_EQ(c.phase, choice.phase);
        EXPECT_EQ(c.phases, PhaseCount(choice.pattern, choice.length));
        EXPECT_EQ(c.weekdays, choice.weekdays);
        EXPECT_EQ(c.monthDays, choice.monthDays);
    }

    // The choices carry values that their pattern doesn't use, such as weekdays with the daily
    // pattern. These must not reach the text: daily gives "3;1;;" with the day part empty. Sunday
    // is written last, as in "130".
    struct Store {
        const char* name;
        RecurrenceChoice choice;
        const wchar_t *pattern, *options;
    } stores[] = {
        {"none", {kPatternNone, 3, 1, kMon, 0}, L"N", L""},
        {"daily", {kPatternDaily, 3, 1, kMon, Days(1, 2)}, L"D", L"3;1;;"},
        {"weekly", {kPatternWeekly, 2, 1, kMon | kWed | (1u << 6), 0}, L"W", L"2;1;130;"},
        {"monthly", {kPatternMonthly, 1, 0, 0, Days(22, 26)}, L"M", L"1;0;LMNOP;"},
        {"nine days fit", {kPatternMonthly, 1, 0, 0, Days(1, 9)}, L"M", L"1;0;012345678;"},
    };
    for (const Store& c : stores) {
        SCOPED_TRACE(c.name);
        // The question marks show that both texts are really written. For no pattern the options
        // must become empty and not just stay as they were.
        CString pattern(L"?"), options(L"?");
        ASSERT_TRUE(StoreRecurrenceChoice(c.choice, &pattern, &options));
        EXPECT_STREQ(c.pattern, pattern.Text());
        EXPECT_STREQ(c.options, options.Text());
        // Without a pattern no options are stored, so the length 3 and phase 1 of that case can't
        // be read back.
        if (c.choice.pattern == kPatternNone) continue;
        const RecurrenceChoice back = LoadRecurrenceChoice(pattern.Text(), options.Text());
        EXPECT_EQ(c.choice.length, back.length);
        EXPECT_EQ(c.choice.phase, back.phase);
        // Only the days that belong to the pattern survive storing and loading; the other mask
        // comes back as 0.
        EXPECT_EQ(c.choice.pattern == kPatternMonthly ? c.choice.monthDays : 0u, back.monthDays);
        EXPECT_EQ(c.choice.pattern == kPatternWeekly ? c.choice.weekdays : 0u, back.weekdays);
    }
    // More days than ROption holds: nothing is stored.
    CString pattern(L"W"), options(L"1;0;1;");
    // Nine days fit and ten don't, so both 31 and 10 are refused. The two texts keep their earlier
    // weekly values, so a refusal leaves no half-written recurrence behind.
    EXPECT_FALSE(StoreRecurrenceChoice({kPatternMonthly, 1, 0, 0, Days(1, 31)}, &pattern, &options));
    EXPECT_FALSE(StoreRecurrenceChoice({kPatternMonthly, 1, 0, 0, Days(1, 10)}, &pattern, &options));
    EXPECT_STREQ(L"W", pattern.Text());
    EXPECT_STREQ(L"1;0;1;", options.Text());
}

// Start empties the numbers of the rows it is given, each Tick gives the next number to the
// current row, and Stop(true) puts the old numbers back. The route B line with 7 lies outside the
// criteria and must keep its number throughout.
TEST_F(VisitPlanCalendar, RestoringTheOrderPutsBackOnlyTheNumbersItEmptied) {
    const std::wstring route = NamedRoute(L"A", L"", L"W", L"1;0;1;");
    Line(route, L"K1", L"1");
    Line(route, L"K2", L"2");
    Line(route, L"K3", L"3");
    Line(NamedRoute(L"B", L"", L"W", L"1;0;2;"), L"K9", L"7");  // another route's line
    data.Commit();
    // Limits a recordset to the lines of route A that the user may see. It is used for every new
    // recordset, because criteria belong to the recordset and not to the table.
    auto lines = [&](CRecordsetMaster& rows) {
        ResetPlanRowCriteria(rows, CDbfVisitPlanDetail::kUserUid);
        rows.SetCriteria(CDbfVisitPlanDetail::kIdVisitPlan,
                         std::make_unique<CCriteriaString>(route.c_str(), CCriteria::kEqual), 0, true);
    };
    // A fourth client added in the same open frame, not saved yet.
    Line(route, L"K4", L"4");
    CRowNumbering numbering(g_dbfVisitPlanDetail, CDbfVisitPlanDetail::kOrder);
    {
        // This recordset ends with its block, before the first Tick. The count and the old numbers
        // must therefore be kept by the numbering object, which goes on working with other
        // recordsets.
        CRecordsetMaster rows(&g_dbfVisitPlanDetail);
        lines(rows);
        numbering.Start(rows);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"K1=", L"K2=", L"K3=", L"K4=", L"K9=7"}), LineOrders());
    // The clients are ticked in the order K3, K1, K2 and so get 1, 2 and 3. K4 is never ticked and
    // stays empty.
    for (const wchar_t* client : {L"K3", L"K1", L"K2"}) {
        CRecordsetMaster rows(&g_dbfVisitPlanDetail);
        lines(rows);
        rows.SetCriteria(CDbfVisitPlanDetail::kIdClient, std::make_unique<CCriteriaString>(client), 0, false);
        ASSERT_TRUE(rows.MoveFirst(true));
        EXPECT_TRUE(numbering.Tick(rows));
        EXPECT_FALSE(numbering.Tick(rows));  // numbered already: a beep
    }
    EXPECT_EQ((std::vector<std::wstring>{L"K1=2", L"K2=3", L"K3=1", L"K4=", L"K9=7"}), LineOrders());
    // Ticked or not, all four lines get their old numbers back. K4 returns to 4 although its line
    // had not been saved when the numbering started.
    numbering.Stop(true);
    EXPECT_EQ((std::vector<std::wstring>{L"K1=1", L"K2=2", L"K3=3", L"K4=4", L"K9=7"}), LineOrders());
}

// The three blocks work on the same table one after another, so each begins with the entries that
// the one before it left.
TEST_F(VisitPlanCalendar, TheRouteChooserTurnsTicksIntoEntries) {
    const std::wstring a = NamedRoute(L"A", L"", L"W", L"1;0;1;");
    const std::wstring b = NamedRoute(L"B", L"", L"W", L"1;0;2;");
    const std::wstring foreign = NamedRoute(L"CIZI", L"", L"W", L"1;0;3;", L"U2");
    Entry(L"21.12.2026", a, L"");
    Entry(L"21.12.2026", a, L"");  // a second entry of the same route
    Entry(L"21.12.2026", b, L"");
    data.Commit();
    // The recordset is made on the heap so that the lambda can hand it over to its caller. The
    // routes recordset serves only to set the criteria and ends here.
    auto entriesOfDay = [] {
        auto entries = std::make_unique<CRecordsetMaster>(&g_dbfVisitPlanCalendar);
        CRecordsetMaster routes(&g_dbfVisitPlan);
        const CDateTime day = DateOnly(2026, 12, 21);
        visitplan::SetRangeCriteria(*entries, routes, day, day);
        // Sorting by the route column brings entries of the same route together, as with the two
        // of A. It is done only if the sort slot could be built.
        if (entries->BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
            entries->SortSlotByColumn(0, ColumnKey(CDbfVisitPlanCalendar::kIdVisitPlan), 0);
        return entries;
    };
    // Lists the entries of the whole table and not just the day's, so an entry written with a
    // wrong date would show. A route that isn't one of the three appears as "?".
    auto planned = [&] {
        std::vector<std::wstring> ids;
        CRecordsetMaster rows(&g_dbfVisitPlanCalendar);
        for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) {
            const std::wstring id = rows.GetField(CDbfVisitPlanCalendar::kIdVisitPlan).GetText().Text();
            CString* day = DateOnly(rows.GetField(CDbfVisitPlanCalendar::kDate).GetDateTime()).Format();
            ids.push_back((id == a ? L"A " : id == b ? L"B " : id == foreign ? L"CIZI " : L"? ") +
                          std::wstring(day ? day->Text() : L""));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // The chooser calls this for a route that needs an entry: it sets the day and the route's
    // ROWID on the target row.
    auto fill = [](CFormWnd*, CRecordsetMaster* target, CRecordset* route) {
        visitplan::FillEntryForRoute(*target, DateOnly(2026, 12, 21),
                                     route->GetField(replication::kRowId).GetText().Text());
    };
    // Finds the route by the ROWID in column 0 and saves the new mark in the selection only. The
    // plan itself changes later, in ApplyRouteSelection.
    auto tick = [](CFormVisitPlanSelect& chooser, const std::wstring& route, int mark) {
        CRecordsetMaster& rows = chooser.m_selection;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (route == rows.GetField(0).GetText().Text()) {
                rows.GetField(kSelectMarkColumn).SetInt(mark);
                ASSERT_TRUE(rows.Update());
                return;
            }
        FAIL() << "route not offered";
    };
    const std::vector<std::wstring> before = {L"A 21.12.2026", L"A 21.12.2026", L"B 21.12.2026"};
    {
        // Cancel: the chooser is loaded and dropped.
        auto entries = entriesOfDay();
        CFormVisitPlanSelect chooser;
        chooser.LoadRouteSelection(*entries);
        // Three routes are offered, not four: A appears once although it has two entries, and the
        // route of U2 is offered without having any.
        int offered = 0;
        for (bool on = chooser.m_selection.MoveFirst(); on; on = chooser.m_selection.MoveNext()) ++offered;
        EXPECT_EQ(3, offered);
    }
    EXPECT_EQ(before, planned());
    {
        // A ticked route that has its entry stays as it is; another user's route is offered and planned;
        // unticking B deletes its entry.
        auto entries = entriesOfDay();
        CFormVisitPlanSelect chooser;
        chooser.LoadRouteSelection(*entries);
        tick(chooser, foreign, 1);
        tick(chooser, b, 0);
        // A keeps its mark from loading, so both its entries stay. B loses its entry, and the new
        // mark on the third route creates one through fill.
        chooser.ApplyRouteSelection(nullptr, *entries, fill);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"A 21.12.2026", L"A 21.12.2026", L"CIZI 21.12.2026"}), planned());
    {
        // Deselect all, then OK: one entry of every route goes.
        auto entries = entriesOfDay();
        CFormVisitPlanSelect chooser;
        chooser.LoadRouteSelection(*entries);
        // With every mark cleared, one entry is deleted for each route that has any. A had two, so
        // one remains, and the single entry of the third route is gone.
        chooser.MarkAll(false);
        chooser.ApplyRouteSelection(nullptr, *entries, fill);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"A 21.12.2026"}), planned());
}

}  // namespace
