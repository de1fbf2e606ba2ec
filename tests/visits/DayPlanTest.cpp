// The day plan over one fixture day (Monday 21.12.2026; today is Thursday
// 17.12.2026): its rows and computed cells, a start from a recurring route's
// row and its commit with a failure at every file step, the delete with its
// questions and a refill, the visit map's pins and callout, and the visit list
// of one client.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "clients/ClientLinks.h"
#include "clients/MapGeometry.h"
#include "tables/DbfGroup.h"
#include "tables/ListLookups.h"
#include "tables/OrderTables.h"
#include "tables/WorkTableObjects.h"
#include "tests/database/TestTables.h"
#include "tests/support/LookupRegistrationsGuard.h"
#include "tests/visits/PlanFixture.h"
#include "tests/visits/VisitWorld.h"
#include "visits/DayPlan.h"
#include "visits/DayPlanCommands.h"
#include "visits/DayPlanValues.h"
#include "visits/FormVisitFrame.h"
#include "visits/FormVisitList.h"
#include "visits/FormVisitMap.h"
#include "visits/FormVisitTypeList.h"
#include "visits/VisitPlanIndex.h"

namespace {

using namespace dayplan;

// The planned day lies four days after today, so a visit started from a row of kMonday carries
// another date than its plan. The tests use that gap to tell the day of the entry from the day of
// the visit.
const CDateTime kMonday = PlanDay(21, 12, 2026);
const CDateTime kToday = PlanDay(17, 12, 2026);

// A world with the plan's queries and list lookups registered on top of VisitWorld. The guard is a
// member, so it exists before the constructor body registers anything and goes only after the
// destructor body has run. Rows added through the helpers reach the files when the test calls
// data.Commit().
struct DayWorld : VisitWorld {
    LookupRegistrationsGuard lookups;
    DayWorld() {
        RegisterVisitPlanQueries();
        RegisterListLookups();
    }
    // Puts back the state kept in globals, which would otherwise carry over into the next test:
    // pending rows of today's visits, the client visit queries, the plan index and the calendar
    // recordset's criteria. The base class is destroyed after this body, so its data folder is
    // still there meanwhile.
    ~DayWorld() {
        (void)g_dbfVisitToday.DiscardChanges();
        RegisterClientVisitQueries(nullptr);
        VisitPlanIndex().Reset();
        for (CRecordsetMaster* rows : {&g_rsVisitPlanCalendar}) rows->SetCriteria(-1, nullptr, 0, true);
    }
    // Returns the text that identifies the new row; the tests put it into referencing columns such
    // as IDVisitPlan, IDVisitPlanCalendar and IDVisit.
    std::wstring Add(CDatabaseFile& table, PlanFixture::Values values) { return PlanFixture::AddTo(data, table, values); }
    // The pattern is fixed to weekly and the options choose the weekday: "1;0;1;" gives a row on
    // Monday 21.12.2026, while "1;0;2;" gives none on that day.
    std::wstring Route(const wchar_t* options, const wchar_t* name) {
        return Add(g_dbfVisitPlan, {{"RPattern", L"W"}, {"ROption", options}, {"Name", name}});
    }
    void Line(const std::wstring& route, const wchar_t* client, const wchar_t* order) {
        Add(g_dbfVisitPlanDetail, {{"IDVisitPlan", route.c_str()}, {"IDClient", client}, {"Order", order}});
    }
    // Pass an empty route for an entry that plans the client directly. A start from a recurring
    // route's row writes such an entry itself, so those tests don't call this.
    std::wstring Entry(const wchar_t* date, const std::wstring& route, const wchar_t* client) {
        return Add(g_dbfVisitPlanCalendar, {{"Date", date}, {"IDVisitPlan", route.c_str()}, {"IDClient", client}});
    }
    // An empty entry makes the visit unplanned, and an empty end leaves it still running.
    std::wstring Visit(const std::wstring& entry, const wchar_t* client, const wchar_t* start, const wchar_t* end,
                       const wchar_t* type = L"", const wchar_t* rating = L"") {
        return Add(g_dbfVisit, {{"IDVisitPlanCalendar", entry.c_str()}, {"IDClient", client}, {"DateStart", start},
                                {"DateEnd", end}, {"IDVisitType", type}, {"IDRating", rating}});
    }
    static CFormVisitFrame::CFormCalendar& Plan() { return g_formVisitFrame.m_calendar; }
    // The shown texts of the plan's rows at the given positions, in a fixed order.
    static std::vector<std::vector<std::wstring>> Rows(std::initializer_list<int> positions) {
        // Reads the plan's work table, so it shows what the last Fill produced and not later
        // changes to the visit or calendar tables. Sorting by the texts lets the tests compare
        // whole lists without relying on row order.
        std::vector<std::vector<std::wstring>> rows;
        CRecordset row(&Plan().Work());
        for (bool on = row.MoveFirst(); on; on = row.MoveNext()) {
            std::vector<std::wstring> texts;
            for (int p : positions) texts.push_back(Plan().Values().Text(row, p).Text());
            rows.push_back(texts);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Counts rows of the table itself, independent of the day the plan shows.
    static int Count(CDatabaseFile& table) {
        int count = 0;
        CRecordsetMaster rows(&table);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) ++count;
        return count;
    }
    // Closes the folder's tables and opens them again, as a new start of the program would.
    void Reopen() {
        // The global recordsets and pending rows of today's visits are reset before the tables
        // they read are closed.
        for (CRecordsetMaster* rows : {&g_rsVisit, &g_rsJourney, &g_rsVisitPlanCalendar})
            rows->SetCriteria(-1, nullptr, 0, true);
        (void)g_dbfVisitToday.DiscardChanges();
        // ASSERT_TRUE needs a function returning void, and a failure leaves only Reopen: the
        // calling test goes on.
        ASSERT_TRUE(CloseAllTables());
        ASSERT_TRUE(OpenAllTables((data.Dir().Path() + L"\\").c_str()));
    }
    // Starts from the client's row of the shown day, answering Yes.
    bool StartFromRowOf(const wchar_t* client) {
        // Looks for the row before scripting the answer, so a missing client leaves no unused Yes
        // for a later question.
        if (!Plan().FindClientRow(client)) return false;
        boxes.Script({IDYES});
        const bool started = Plan().StartFromRow(false);
        (void)boxes.Shown();
        return started;
    }
};

// Follows one row through both of its sources: first the route's line, since the calendar is
// empty, then the entry that the start wrote.
TEST(DayPlan, ARecurringRouteRowStartsWithItsEntryAndTheVisitShowsOnBothDays) {
    DayWorld w;
    const std::wstring route = w.Route(L"1;0;1;", L"Pondělí");
    w.Line(route, L"K1", L"1");
    w.data.Commit();

    w.Plan().Fill(kMonday);
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"", L"1", L"K1", L"Alfa", L"Pondělí", L""}}),
              w.Rows({kShowVisit, kShowOrder, kShowId, kShowName, kShowRoute, kShowTime}));
    ASSERT_TRUE(w.StartFromRowOf(L"K1"));
    ASSERT_EQ(1, w.Count(g_dbfVisitPlanCalendar));

    // The next fill takes the row from the new entry, with its visit, started today at 10:00.
    w.Plan().Fill(kMonday);
    // The visit began on another day than the one shown, so the time cell carries the date too.
    // The length is empty because the visit has no end yet.
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1", L"1", L"K1", L"Pondělí", L"17.12.2026 10:00:00", L""}}),
              w.Rows({kShowVisit, kShowOrder, kShowId, kShowRoute, kShowTime, kShowLength}));
    // And on the day it started, as a row of its own.
    w.Plan().Fill(kToday);
    // Nothing is planned for the 17th, so this row comes from the visit alone: no route, and only
    // the time of day, as the date is the shown one.
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1", L"K1", L"", L"10:00:00"}}),
              w.Rows({kShowVisit, kShowId, kShowRoute, kShowTime}));
}

TEST(DayPlan, ClientEntriesUnplannedVisitsAndTheComputedCells) {
    DayWorld w;
    w.data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Beta"}, {"Category", L"C1"}, {"Group1", L"G9"},
                             {"IDParent", L"K1"}});
    w.data.Row(g_dbfClientCategory, {{"IDGroup", L"C1"}, {"Name", L"Velkoobchod"}});
    w.data.Row(g_dbfVisitType, {{"IDVisitType", L"T1"}, {"Name", L"Prodej"}});
    w.data.Commit();
    // This route falls on Tuesday, so its client K1 must be missing from Monday's rows.
    const std::wstring route = w.Route(L"1;0;2;", L"Úterý");
    w.Line(route, L"K1", L"1");
    // An entry naming a route and a client plans the client only.
    w.Entry(L"21.12.2026", route, L"K2");
    // A visit at a client that is gone, over a day and an hour.
    w.Visit(L"", L"K9", L"21.12.2026 09:00:00", L"22.12.2026 10:05:00", L"T1");
    // Not a row of Monday's plan, but it supplies K2's last visit date.
    w.Visit(L"", L"K2", L"10.12.2026 08:00:00", L"10.12.2026 08:30:00");
    w.data.Commit();

    w.Plan().Fill(kMonday);
    // K9's visit lasts 25 hours 5 minutes and shows as 01:05:00: the whole day is dropped. K9 has
    // no client row, so its name and parent are empty and its type, category and group read N/A.
    // K2's category shows the looked-up name, while its group G9, with no name added here, shows
    // as its code.
    const std::vector<std::vector<std::wstring>> expected = {
        {L"K2", L"Beta", L"", L"", L"", L"N/A", L"Velkoobchod", L"G9", L"Alfa", L"10.12.2026", L"0.00"},
        {L"K9", L"", L"01:05:00", L"Prodej", L"", L"N/A", L"N/A", L"N/A", L"", L"21.12.2026", L"0.00"},
    };
    EXPECT_EQ(expected, w.Rows({kShowId, kShowName, kShowLength, kShowType, kShowRoute, kShowClientType,
                                kShowCategory, kShowGroup1, kShowParent, kShowLastVisit, kShowReceivables}));
}

TEST(DayPlan, DeleteAsksByTheNumberOfRowsAndAReferencedVisitStays) {
    DayWorld w;
    // Czech needs three forms of the question: for one, for two to four, and for five or more; 1,
    // 3 and 5 take one from each. Answering No returns -1 before any visit is touched, so the list
    // of ids may be empty.
    for (const auto& [count, question] : {std::pair{1, L"Opravdu chcete smazat vybranou položku?"},
                                          std::pair{3, L"Opravdu chcete smazat 3 vybrané položky?"},
                                          std::pair{5, L"Opravdu chcete smazat 5 vybraných položek?"}}) {
        w.boxes.Script({IDNO});
        EXPECT_EQ(-1, DeleteRowVisits(nullptr, count, {}));
        ASSERT_EQ(1u, w.boxes.Shown().size());
        EXPECT_EQ(question, w.boxes.Shown()[0].text);
        w.boxes.Clear();
    }
    const std::wstring entry = w.Entry(L"17.12.2026", L"", L"K1");
    const std::wstring visit = w.Visit(entry, L"K1", L"17.12.2026 09:00:00", L"");
    // The order refers to the visit, and that reference is what blocks the delete.
    w.Add(g_dbfOrder, {{"IDVisit", visit.c_str()}});
    w.data.Commit();
    w.boxes.Script({IDYES, IDOK});
    // Two rows are selected but only one has a visit. The empty id brings up no message of its
    // own, and the result 0 is the number of visits deleted, as distinct from -1 for a declined
    // question.
    EXPECT_EQ(0, DeleteRowVisits(nullptr, 2, {CString(visit.c_str()), CString()}));
    ASSERT_EQ(2u, w.boxes.Shown().size());
    EXPECT_EQ(L"Tuto návštěvu nelze smazat. Odkazuje se na ni jiný záznam.", w.boxes.Shown()[1].text);
    EXPECT_EQ(1, w.Count(g_dbfVisit));
}

// Deleting the visit must keep the calendar entry, so the client stays planned with an empty visit
// cell and can be started again.
TEST(DayPlan, ADeletedVisitLeavesItsPlannedRowAtOnceAndTheRowStartsAgain) {
    DayWorld w;
    const std::wstring entry = w.Entry(L"17.12.2026", L"", L"K1");
    const std::wstring visit = w.Visit(entry, L"K1", L"17.12.2026 09:00:00", L"17.12.2026 09:30:00");
    w.data.Commit();
    w.Plan().Fill(kToday);
    ASSERT_EQ((std::vector<std::vector<std::wstring>>{{L"1", L"K1"}}), w.Rows({kShowVisit, kShowId}));

    w.boxes.Script({IDYES});
    ASSERT_EQ(1, DeleteRowVisits(nullptr, 1, {CString(visit.c_str())}));
    (void)w.boxes.Shown();
    // Without a day, Fill rebuilds the rows of the day already shown.
    w.Plan().Fill();  // as the form does after a delete
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"", L"K1"}}), w.Rows({kShowVisit, kShowId}));
    ASSERT_TRUE(w.StartFromRowOf(L"K1"));
    w.Plan().Fill();
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1", L"K1"}}), w.Rows({kShowVisit, kShowId}));
    EXPECT_EQ(1, w.Count(g_dbfVisit));
}

// The start from a recurring route's row writes the new calendar entry as the day plan's set.
struct RouteDay : DayWorld {
    // Leaves Monday filled from the route alone, with no entry and no visit, so Linked() starts at
    // (0, 0).
    RouteDay() {
        Line(Route(L"1;0;1;", L"Pondělí"), L"K1", L"1");
        data.Commit();
        Plan().Fill(kMonday);
    }
    // The route's entries and the visits linked to them, as in memory.
    std::pair<int, int> Linked() {
        // A visit is counted only through an entry whose row id it carries, so a completed start
        // gives (1, 1). The inner scan begins again at the first visit for each entry.
        int entries = 0, visits = 0;
        CRecordsetMaster e(&g_dbfVisitPlanCalendar), v(&g_dbfVisit);
        for (bool on = e.MoveFirst(); on; on = e.MoveNext()) {
            ++entries;
            const CString id = e.GetField(replication::kRowId).GetText();
            for (bool visit = v.MoveFirst(); visit; visit = v.MoveNext())
                if (v.GetField(CDbfVisit::kIdVisitPlanCalendar).GetText().Equals(id.Text())) ++visits;
        }
        return {entries, visits};
    }
};

// A dry run first counts the file steps of committing one new entry; then the start is repeated in
// a fresh world for each step, with that step failing. Afterwards neither memory nor the files may
// hold a part of it.
TEST(DayPlanCommit, EveryFailedStepOfTheStartLeavesNoEntryAndNoVisit) {
    int steps = 0;
    {
        RouteDay w;
        ASSERT_TRUE(w.Plan().FindClientRow(L"K1"));
        ASSERT_TRUE(visitstart::AddCalendarEntryForRouteRow(w.Plan().Work(), kMonday));
        // Step 0 makes nothing fail and only counts. The entry is added before this line, so the
        // count covers the commit alone.
        testtables::FailingWrites counting(0);
        ASSERT_EQ(1, CommitListChanges(1, &w.Plan(), nullptr));
        steps = testtables::FailingWrites::Count();
    }
    // Guards against a loop that would pass because it had hardly any steps to try.
    ASSERT_GT(steps, 3);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        RouteDay w;
        ASSERT_TRUE(w.Plan().FindClientRow(L"K1"));
        w.boxes.Script({IDYES, IDOK});
        {
            // The failure is confined to this block, so that the reopening and the second start
            // below run against working files.
            testtables::FailingWrites failing(step);
            EXPECT_FALSE(w.Plan().StartFromRow(false));
        }
        w.boxes.Forget();
        EXPECT_EQ(std::make_pair(0, 0), w.Linked());  // what the program holds
        w.Reopen();
        EXPECT_EQ(std::make_pair(0, 0), w.Linked());  // and what the files hold
        w.Plan().Fill(kMonday);
        // The same row must start normally after the failure, which shows that nothing left behind
        // blocks it.
        ASSERT_TRUE(w.StartFromRowOf(L"K1"));
        EXPECT_EQ(std::make_pair(1, 1), w.Linked());
    }
}

// Covers each pin colour with a client in that state, then the callout lines of a client outside
// the plan.
TEST(VisitMap, PinsByTheClientsVisitsOfTheDay) {
    DayWorld w;
    for (const wchar_t* id : {L"K2", L"K3"}) w.data.Row(g_dbfClient, {{"IDClient", id}, {"Name", id}});
    w.data.Row(g_dbfVisitType, {{"IDVisitType", L"T1"}, {"Name", L"Prodej"}});
    w.data.Commit();
    // K1: one visit ended, one still running; K2: visited and planned again.
    w.Visit(w.Entry(L"21.12.2026", L"", L"K1"), L"K1", L"21.12.2026 08:00:00", L"21.12.2026 08:30:00");
    w.Visit(w.Entry(L"21.12.2026", L"", L"K1"), L"K1", L"21.12.2026 11:00:00", L"");
    w.Visit(w.Entry(L"21.12.2026", L"", L"K2"), L"K2", L"21.12.2026 09:00:00", L"21.12.2026 09:20:00");
    w.Entry(L"21.12.2026", L"", L"K2");
    // K3 is not planned; its latest visit has a type and no rating.
    w.Visit(L"", L"K3", L"1.12.2026 09:00:00", L"1.12.2026 09:10:00", L"T1");
    w.data.Commit();
    w.Plan().Fill(kMonday);
    CRecordsetMaster* work = &w.Plan().Work();
    // K1 has both an ended and a running visit, and the running one decides the colour.
    EXPECT_EQ(visitmap::kRunning, visitmap::PinColour(work, L"K1"));
    // The literal pins the constant itself; comparing PinColour with the constant would still pass
    // if its value changed.
    EXPECT_EQ(0x38EBFFu, visitmap::kRunning);
    // One of K2's two entries has its visit and the other is still open, hence partly.
    EXPECT_EQ(visitmap::kPartly, visitmap::PinColour(work, L"K2"));
    EXPECT_EQ(0x4CA5FFu, visitmap::kPartly);
    EXPECT_EQ(visitmap::kNotPlanned, visitmap::PinColour(work, L"K3"));
    EXPECT_EQ(0xFF6554u, visitmap::kNotPlanned);
    // With no work table there is no plan to look in, so even K3, not planned above, gets the
    // planned colour.
    EXPECT_EQ(visitmap::kPlanned, visitmap::PinColour(nullptr, L"K3"));
    // Each line begins with a line break because the text is appended to a label. The type appears
    // by its name, and the missing rating adds no line.
    EXPECT_EQ(L"\r\nPoslední návštěva 1.12.2026 09:00:00\r\nTyp návštěvy Prodej",
              std::wstring(visitmap::VisitLabelLines(work, L"K3").Text()));
}

TEST(VisitMap, RecordsInViewBeforeTheFirstShowingTakeTheSpansOfZoom6) {
    DayWorld w;
    const int32_t lat = 5000000, lon = 1400000;
    const int32_t halfLat = map::HalfLat(lat, 6), halfLon = map::HalfLon(6);
    w.data.Row(g_dbfClient, {{"IDClient", L"IN"}});
    w.data.Row(g_dbfClient, {{"IDClient", L"OUT"}});
    w.data.Commit();
    // IN sits exactly on a corner of the view, half a span away in both directions, so the limits
    // must be inclusive. OUT is one unit further in latitude with its longitude at the centre, so
    // latitude alone excludes it.
    w.PlaceClient(L"IN", lat + halfLat, lon - halfLon);
    w.PlaceClient(L"OUT", lat + halfLat + 1, lon);
    CFormVisitMap visitMap(nullptr);
    // Zoom 0 stands for a map not yet shown; the search must then use the spans of zoom 6, with
    // which the clients above were placed.
    visitMap.m_view.zoom = 0;
    visitMap.m_view.centreLat = lat;
    visitMap.m_view.centreLon = lon;
    visitMap.ReloadRecordsInView();
    std::vector<std::wstring> shown;
    for (bool on = visitMap.m_records.MoveFirst(); on; on = visitMap.m_records.MoveNext())
        shown.push_back(visitMap.m_records.GetField(CDbfClient::kIdClient).GetText().Text());
    std::sort(shown.begin(), shown.end());
    // K1 is not added here: it comes with the base world and also lies in view.
    EXPECT_EQ((std::vector<std::wstring>{L"IN", L"K1"}), shown);
}

TEST(VisitList, OneClientsVisitsWithoutTheCurrentOne) {
    DayWorld w;
    const std::wstring a = w.Visit(L"", L"K1", L"1.12.2026 09:00:00", L"");
    const std::wstring b = w.Visit(L"", L"K1", L"2.12.2026 09:00:00", L"");
    w.Visit(L"", L"K1", L"3.12.2026 09:00:00", L"");
    w.Visit(L"", L"K2", L"3.12.2026 09:00:00", L"");
    w.data.Commit();
    // ResetFilter comes first so that the count follows the client and visit set just before.
    auto shown = [](CFormVisitList& list) {
        list.ResetFilter();
        int count = 0;
        for (bool on = list.Master()->MoveFirst(true); on; on = list.Master()->MoveNext(true)) ++count;
        return count;
    };
    CFormVisitList history(1);
    // The visit passed as current is left out: K1 has three visits, and without b two remain.
    history.SetClientAndVisit(L"K1", b.c_str());
    EXPECT_EQ(2, shown(history));
    // The client card's page: every visit of the client.
    ClientCardVisits().SetClientAndVisit(L"K1", L"");
    EXPECT_EQ(3, shown(ClientCardVisits()));
    // No client is set on this list, so K2's visit counts as well: three and one make four.
    CFormVisitList all(0);
    EXPECT_EQ(4, shown(all));
    // A visit without an end has no length, and its text is empty rather than zero.
    EXPECT_EQ(L"", std::wstring(VisitLengthText(PlanDay(1, 12, 2026), CDateTime()).Text()));
}

}  // namespace

namespace {

TEST(VisitRatings, ANewRatingIsNumberedByTheRatingTemplate) {
    DayWorld w;
    w.data.Row(g_dbfVisitRating, {{"IDGroup", L"RAT01"}, {"Name", L"Dobrý"}});
    w.data.Commit();
    // These rows belong to a global form, so the added row is discarded at the end instead of
    // staying for later tests.
    CRecordsetMaster& rows = g_formVisitRatingList.Rows();
    ASSERT_TRUE(rows.AddNew());
    // Fills in the row that AddNew has just made current, so it must come after it.
    g_formVisitRatingList.InitNewRecord();
    const std::wstring id = rows.GetField(CFormCodeListPage::kIdGroupColumn).GetText().Text();
    // Stops the test here on a wrong length, as the checks below index the fourth and fifth
    // characters.
    ASSERT_EQ(5u, id.size()) << std::string(id.begin(), id.end());
    EXPECT_EQ(L"RAT", id.substr(0, 3));
    EXPECT_TRUE(iswdigit(id[3]) && iswdigit(id[4]));
    // RAT01 is already taken by the committed rating, so the new number must differ from it.
    EXPECT_NE(L"RAT01", id);
    (void)rows.DiscardTableChanges();
}

}  // namespace
