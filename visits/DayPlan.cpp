/*
 * Builds the rows of one day's plan in three groups: routes that recur on the day without a
 * calendar entry, the day's calendar entries, and visits begun that day that none of those entries
 * accounts for. FillDayPlan empties the work table, lets AddRouteVisitsOfDay write the first group
 * and adds the other two itself. Before the entries are expanded, their visits are read into a map
 * by entry and client, from which planned rows take theirs through bookmarks. The set of the day's
 * entry ids ties the groups together: it selects the visits for that map and later keeps them out
 * of the last group.
 */
#include "visits/DayPlan.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <set>
#include <string>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/VisitTables.h"
#include "visits/PlanRows.h"
#include "visits/Recurrence.h"

namespace {

using Entry = CDbfVisitPlanCalendar;
using Line = CDbfVisitPlanDetail;

void SetText(CRecordsetMaster& work, int column, CRecordset& from, int fromColumn) {
    const CString text = from.GetField(fromColumn).GetText();
    work.GetField(column).SetText(text.Text());
}

// The day's calendar entries of the user, in the table's natural order.
void SelectEntriesOfDay(CRecordsetMaster& entries, const CDateTime& day) {
    ResetPlanRowCriteria(entries, Entry::kUserUid);
    entries.SetCriteria(Entry::kDate, std::make_unique<CCriteriaDate>(day, 0, CCriteria::kEqual), 0, true);
}

// Called anew for each route, so that one recordset can serve all the routes in FillDayPlan.
void SelectLinesOfRoute(CRecordsetMaster& lines, const CString& route) {
    ResetPlanRowCriteria(lines, Line::kUserUid);
    lines.SetCriteria(Line::kIdVisitPlan, std::make_unique<CCriteriaString>(route.Text(), CCriteria::kEqual), 0, true);
}

// The visit's own values on a row of the work table.
void TakeVisit(CRecordsetMaster& work, CRecordset& visit) {
    // Overwrites the type and comment that a planned row took from its plan, so on such a row this
    // has to run after those are set.
    SetText(work, dayplan::kIdVisit, visit, replication::kRowId);
    SetText(work, dayplan::kIdRating, visit, CDbfVisit::kIdRating);
    SetText(work, dayplan::kIdVisitType, visit, CDbfVisit::kIdVisitType);
    SetText(work, dayplan::kComment, visit, CDbfVisit::kComment);
}

// The visits started from the day's calendar entries, by entry and client: the first in the
// table's order of each, read in one pass over the visits.
using EntryVisits = std::map<std::pair<std::wstring, std::wstring>, CBookmark>;
EntryVisits VisitsOfEntries(CRecordsetMaster& visits, const std::set<std::wstring>& entries) {
    EntryVisits found;
    // Without entries no visit can match, so the whole pass over the table is spared.
    if (entries.empty()) return found;
    // No date is set here, so a visit begun on another day is still found for its entry.
    replication::ResetRecordsetCriteria(visits, true);
    for (bool on = visits.MoveFirst(true); on; on = visits.MoveNext(true)) {
        const CString entry = visits.GetField(CDbfVisit::kIdVisitPlanCalendar).GetText();
        if (entry.IsEmpty() || !entries.count(entry.Text())) continue;
        const CString client = visits.GetField(CDbfVisit::kIdClient).GetText();
        // emplace leaves an existing key alone, which is what makes the first visit win: of two
        // visits from entry E for client C, the second is not stored.
        found.emplace(std::make_pair(std::wstring(entry.Text()), std::wstring(client.Text())), visits.GetBookmark());
    }
    return found;
}

// A planned row takes the visit started from its calendar entry for its client.
void TakeVisitOfEntry(CRecordsetMaster& work, CRecordsetMaster& visits, const EntryVisits& found, const CString& entry,
                      const CString& client) {
    const auto visit = found.find(std::make_pair(std::wstring(entry.Text()), std::wstring(client.Text())));
    // With no visit in the map, or a bookmark that can no longer be reached, the row keeps its
    // planned values and an empty visit id.
    if (visit != found.end() && visits.SetBookmark(visit->second)) TakeVisit(work, visits);
}

}  // namespace

void AddRouteVisitsOfDay(CRecordsetMaster& work, const CDateTime& day) {
    std::set<std::wstring> routesWithEntry;
    {
        CRecordsetMaster entries(&g_dbfVisitPlanCalendar);
        SelectEntriesOfDay(entries, day);
        for (bool on = entries.MoveFirst(true); on; on = entries.MoveNext(true)) {
            const CString route = entries.GetField(Entry::kIdVisitPlan).GetText();
            // Any entry that carries a route takes the route out of this function's work, even one
            // that also names a single client.
            if (!route.IsEmpty()) routesWithEntry.insert(route.Text());
        }
    }
    // The routes that fall on the day, in their order; then their lines, read in one pass.
    std::vector<std::wstring> falling;
    // The map finds a line's route quickly but sorts by id; the vector beside it keeps the order
    // in which the routes were read.
    std::map<std::wstring, std::vector<CBookmark>> linesOf;
    CRecordsetMaster routes(&g_dbfVisitPlan);
    ResetPlanRowCriteria(routes, CDbfVisitPlan::kUserUid);
    for (bool on = routes.MoveFirst(true); on; on = routes.MoveNext(true)) {
        const CString route = routes.GetField(replication::kRowId).GetText();
        if (route.IsEmpty() || routesWithEntry.count(route.Text()) || !RecurrenceMatchesDate(routes, day, day)) continue;
        // The insertion succeeds only the first time an id turns up, so a repeated id cannot list
        // its route, and all its lines, twice.
        if (linesOf.emplace(route.Text(), std::vector<CBookmark>()).second) falling.push_back(route.Text());
    }
    if (falling.empty()) return;
    CRecordsetMaster lines(&g_dbfVisitPlanDetail);
    ResetPlanRowCriteria(lines, Line::kUserUid);
    for (bool on = lines.MoveFirst(true); on; on = lines.MoveNext(true)) {
        const auto route = linesOf.find(lines.GetField(Line::kIdVisitPlan).GetText().Text());
        // Only bookmarks are kept, so one pass over the lines serves all the routes. With routes A
        // and B and lines A1, B1, A2, the lists become A: A1, A2 and B: B1.
        if (route != linesOf.end()) route->second.push_back(lines.GetBookmark());
    }
    for (const std::wstring& route : falling) {
        for (const CBookmark& line : linesOf[route]) {
            // A line that can no longer be reached is left out, and the rest of the route still
            // gets its rows.
            if (!lines.SetBookmark(line)) continue;
            if (!work.AddNew()) return;  // out of memory: the rows so far stand
            SetText(work, dayplan::kIdClient, lines, Line::kIdClient);
            work.GetField(dayplan::kIdVisitPlan).SetText(route.c_str());
            work.GetField(dayplan::kIdVisitPlanCalendar).SetText(route.c_str());
            SetText(work, dayplan::kOrder, lines, Line::kOrder);
            SetText(work, dayplan::kIdVisitType, lines, Line::kIdVisitType);
            (void)work.Update();
        }
    }
}

void FillDayPlan(CRecordsetMaster& work, const CDateTime& day) {
    work.FreeSortSlot(-1);
    if (CDatabaseFile* table = work.Table()) (void)table->DiscardChanges();
    // The old rows are dropped before this test, so an invalid day leaves an empty plan rather
    // than the one shown before.
    if (!day.IsValid()) return;
    AddRouteVisitsOfDay(work, day);

    CRecordsetMaster entries(&g_dbfVisitPlanCalendar), lines(&g_dbfVisitPlanDetail), visits(&g_dbfVisit);
    SelectEntriesOfDay(entries, day);
    // The entries are walked twice: the visits can only be picked once all the ids are known, and
    // the rows need the picked visits.
    std::set<std::wstring> entriesOfDay;
    for (bool on = entries.MoveFirst(true); on; on = entries.MoveNext(true))
        entriesOfDay.insert(entries.GetField(replication::kRowId).GetText().Text());
    const EntryVisits found = VisitsOfEntries(visits, entriesOfDay);
    for (bool on = entries.MoveFirst(true); on; on = entries.MoveNext(true)) {
        const CString entry = entries.GetField(replication::kRowId).GetText();
        const CString client = entries.GetField(Entry::kIdClient).GetText();
        const CString route = entries.GetField(Entry::kIdVisitPlan).GetText();
        // An entry that names a client (with or without a route) plans that client.
        if (!client.IsEmpty()) {
            if (!work.AddNew()) return;
            work.GetField(dayplan::kIdClient).SetText(client.Text());
            work.GetField(dayplan::kIdVisitPlanCalendar).SetText(entry.Text());
            SetText(work, dayplan::kIdVisitType, entries, Entry::kIdVisitType);
            SetText(work, dayplan::kComment, entries, Entry::kComment);
            // Comes after the entry's type and comment, because a visit that is found replaces
            // both.
            TakeVisitOfEntry(work, visits, found, entry, client);
            (void)work.Update();
        } else if (!route.IsEmpty()) {
            // An entry with a route but no client stands for the whole route: one with five lines
            // gives five rows, all with this entry's id. An entry with neither gives no row.
            SelectLinesOfRoute(lines, route);
            for (bool line = lines.MoveFirst(true); line; line = lines.MoveNext(true)) {
                const CString lineClient = lines.GetField(Line::kIdClient).GetText();
                if (!work.AddNew()) return;
                work.GetField(dayplan::kIdClient).SetText(lineClient.Text());
                work.GetField(dayplan::kIdVisitPlan).SetText(route.Text());
                work.GetField(dayplan::kIdVisitPlanCalendar).SetText(entry.Text());
                SetText(work, dayplan::kOrder, lines, Line::kOrder);
                SetText(work, dayplan::kIdVisitType, lines, Line::kIdVisitType);
                SetText(work, dayplan::kComment, lines, Line::kComment);
                // The entry is the same for all the lines, so the client in the key decides which
                // visit belongs to which row.
                TakeVisitOfEntry(work, visits, found, entry, lineClient);
                (void)work.Update();
            }
        }
    }

    // The day's visits that no entry of the day planned, in the order they started.
    replication::ResetRecordsetCriteria(visits, true);
    // The recordset served the bookmarks until here; from now on it is narrowed to visits that
    // start on the day.
    visits.SetCriteria(CDbfVisit::kDateStart, std::make_unique<CCriteriaDate>(day, 0, CCriteria::kEqual), 0, true);
    // With nothing to sort, or no sort slot to be had, the planned rows already written stand as
    // they are.
    if (visits.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) <= 0) return;
    visits.SortSlotByColumn(0, ColumnKey(CDbfVisit::kDateStart), 0);
    for (bool on = visits.MoveFirst(); on; on = visits.MoveNext()) {
        const CString entry = visits.GetField(CDbfVisit::kIdVisitPlanCalendar).GetText();
        // Only entries of this day count. A visit made today from yesterday's entry has an entry
        // id, but not one in the set, so it gets a row of its own.
        if (!entry.IsEmpty() && entriesOfDay.count(entry.Text())) continue;
        if (!work.AddNew()) return;
        SetText(work, dayplan::kIdClient, visits, CDbfVisit::kIdClient);
        TakeVisit(work, visits);
        (void)work.Update();
    }
}
