/*
 * Computes the bold days and the range list of the plan calendar from routes, which recur by rule,
 * and calendar entries, which carry one date. RangeRows and DeleteEntriesOfRange both begin with
 * SetRangeCriteria, so the entries listed and the entries deleted are selected alike; the caller's
 * cursors keep those criteria and are moved. ComputeDayStates instead takes the routes as the
 * caller has selected them and reads entries through a cursor of its own. DateOnly supplies the
 * days that are tested against the rules.
 */
#include "visits/VisitPlanCalendar.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/ClientTables.h"
#include "tables/VisitTables.h"
#include "visits/PlanRows.h"
#include "visits/Recurrence.h"

namespace visitplan {

namespace {

using Entry = CDbfVisitPlanCalendar;
using Route = CDbfVisitPlan;
// Column positions in the visit type table, used by RangeRows to map identifiers to names.
constexpr int kVisitTypeId = 7;
constexpr int kVisitTypeName = 8;

// A month outside 1 to 12 has 0 days, so a loop up to the result does not run. Century years are
// leap years only when divisible by 400: February has 28 days in 1900 and 29 in 2000.
int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return month >= 1 && month <= 12 ? kDays[month - 1] : 0;
}

std::wstring TextOf(CRecordset& rows, int column) { return rows.GetField(column).GetText().Text(); }

struct ParsedRoute {
    RecurrenceRule rule;
    CDateTime start;
};

// The routes the cursor passes, with their rules read once.
std::vector<ParsedRoute> ReadRoutes(CRecordsetMaster& routes) {
    // Parsing happens once here because ComputeDayStates may test the same rule against every day
    // of several months.
    std::vector<ParsedRoute> parsed;
    for (bool on = routes.MoveFirst(true); on; on = routes.MoveNext(true)) {
        const CString pattern = routes.GetField(Route::kRPattern).GetText();
        const CString options = routes.GetField(Route::kROption).GetText();
        parsed.push_back({ParseRecurrence(pattern.Text(), options.Text()), routes.GetField(Route::kStart).GetDateTime()});
    }
    return parsed;
}

}  // namespace

CDateTime DateOnly(int year, int month, int day) {
    // SYSTEMTIME dates begin with 1601. The day is checked against the real length of its month,
    // so 30 February gives an invalid value instead of rolling over into March.
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return CDateTime();
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    CDateTime date = CDateTime::FromSystemTime(t);
    date.SetKind(CDateTime::kDate);
    // The weekday was left 0 in the structure above and has to be derived from the date.
    date.ComputeDayOfWeek();
    return date;
}

CDateTime DateOnly(const CDateTime& value) {
    if (!value.IsValid()) return CDateTime();
    const SYSTEMTIME& t = value.Time();
    return DateOnly(t.wYear, t.wMonth, t.wDay);
}

void SetRangeCriteria(CRecordsetMaster& entries, CRecordsetMaster& routes, const CDateTime& from,
                      const CDateTime& to) {
    entries.FreeSortSlot(-1);
    entries.SetCriteria(-1, nullptr, 0, true);
    // Both limits are chained into one criterion on the date and include their ends, so equal from
    // and to select a single day.
    entries.SetCriteria(Entry::kDate,
                        std::make_unique<CCriteriaDate>(
                            from, 0, CCriteria::kGreaterOrEqual,
                            std::make_unique<CCriteriaDate>(to, 0, CCriteria::kLessOrEqual)),
                        0, true);
    SetPlanUserCriteria(entries, Entry::kUserUid);
    // The reset has to come before the user criterion, which is added on top of it.
    replication::ResetRecordsetCriteria(routes, false);
    SetPlanUserCriteria(routes, Route::kUserUid);
}

void ComputeDayStates(CRecordsetMaster& routes, int year, int month, int day, int months, uint32_t* masks) {
    if (!masks || months <= 0) return;
    // Cleared before any table is read, so days without work read as 0 and the loop below needs to
    // set bits only.
    for (int k = 0; k < months; ++k) masks[k] = 0;
    const std::vector<ParsedRoute> parsed = ReadRoutes(routes);
    // The days of the user's calendar entries, as the recurrence engine keys them.
    std::unordered_set<int> entryDays;
    {
        // A separate cursor leaves the form's own entries cursor, with its range criteria and
        // position, untouched.
        CRecordsetMaster entries(&g_dbfVisitPlanCalendar);
        ResetPlanRowCriteria(entries, Entry::kUserUid);
        for (bool on = entries.MoveFirst(true); on; on = entries.MoveNext(true)) {
            const int key = DayKey(entries.GetField(Entry::kDate).GetDateTime());
            // Key 0 stands for an entry without a usable date.
            if (key != 0) entryDays.insert(key);
        }
    }
    for (int k = 0; k < months; ++k) {
        // Three months from 25 November examine 25 to 30 November, 1 to 31 December and 1 to 14
        // January.
        const int first = k == 0 ? day : 1;
        // The control shows at most two weeks of its last month.
        const int last = std::min(k == months - 1 ? 14 : 31, DaysInMonth(year, month));
        for (int d = std::max(first, 1); d <= last; ++d) {
            const CDateTime date = DateOnly(year, month, d);
            bool bold = entryDays.count(DayKey(date)) != 0;
            // The set lookup comes first because it is cheap; the rules are tried only while the
            // day is not bold yet, and the first match ends the search.
            for (size_t r = 0; r < parsed.size() && !bold; ++r)
                bold = RecurrenceMatchesDate(parsed[r].rule, parsed[r].start, date, date);
            // Day 1 is bit 0 and day 31 is bit 30, so a month fits into 32 bits.
            if (bold) masks[k] |= 1u << (d - 1);
        }
        // Month 11 becomes 12 and month 12 becomes 1, which is when the year advances.
        month = month % 12 + 1;
        if (month == 1) ++year;
    }
}

std::vector<RangeRow> RangeRows(CRecordsetMaster& entries, CRecordsetMaster& routes, const CDateTime& from,
                                const CDateTime& to) {
    std::vector<RangeRow> rows;
    SetRangeCriteria(entries, routes, from, to);
    // The user's routes by ROWID, and the visit types by identifier.
    struct RouteText {
        CString name, description;
    };
    // Routes are walked twice: here to have their texts ready for the entries, and at the end to
    // add those without an entry.
    std::unordered_map<std::wstring, RouteText> routeTexts;
    for (bool on = routes.MoveFirst(true); on; on = routes.MoveNext(true))
        routeTexts[TextOf(routes, replication::kRowId)] = {routes.GetField(Route::kName).GetText(),
                                                           routes.GetField(Route::kDescription).GetText()};
    std::unordered_map<std::wstring, CString> typeNames;
    if (g_dbfVisitType.IsOpen()) {
        CRecordsetMaster types(&g_dbfVisitType);
        // If an identifier occurs twice, emplace keeps the name read first.
        for (bool on = types.MoveFirst(); on; on = types.MoveNext())
            typeNames.emplace(TextOf(types, kVisitTypeId), types.GetField(kVisitTypeName).GetText());
    }
    CRecordsetMaster clients(&g_dbfClient);
    // The search by IDClient needs this sort. When the table is closed or the slot cannot be
    // built, the rows still come, with their client columns empty.
    const bool clientsSorted = g_dbfClient.IsOpen() && clients.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0;
    if (clientsSorted) clients.SortSlotByColumn(0, ColumnKey(CDbfClient::kIdClient), 0);

    std::set<std::wstring> covered;
    for (bool on = entries.MoveFirst(true); on; on = entries.MoveNext(true)) {
        RangeRow row;
        const std::wstring routeId = TextOf(entries, Entry::kIdVisitPlan);
        // Noted even if the route is not among the user's. An entry covers its route for the whole
        // range: a route falling on Monday and Wednesday with an entry on Monday gets no second
        // row for Wednesday.
        if (!routeId.empty()) covered.insert(routeId);
        const CString client = entries.GetField(Entry::kIdClient).GetText();
        if (!client.IsEmpty() && clientsSorted && clients.Find(client.Text(), ColumnKey(CDbfClient::kIdClient))) {
            row.id = clients.GetField(CDbfClient::kIdClient).GetText();
            row.client = clients.GetField(CDbfClient::kName).GetText();
            row.street = clients.GetField(CDbfClient::kStreet).GetText();
            row.city = clients.GetField(CDbfClient::kCity).GetText();
        }
        if (!routeId.empty()) {
            auto found = routeTexts.find(routeId);
            if (found != routeTexts.end()) {
                // Replaces the client's identifier set above; the client's name and address stay.
                // If the route is not found, the client's identifier remains.
                row.id = found->second.name;
                row.route = found->second.description;
            }
        }
        auto type = typeNames.find(TextOf(entries, Entry::kIdVisitType));
        if (type != typeNames.end()) row.visitType = type->second;
        row.comment = entries.GetField(Entry::kComment).GetText();
        rows.push_back(std::move(row));
    }
    for (bool on = routes.MoveFirst(true); on; on = routes.MoveNext(true)) {
        // The whole range is tested at once, so a route gives one row however many of its days
        // fall within it.
        if (covered.count(TextOf(routes, replication::kRowId)) || !RecurrenceMatchesDate(routes, from, to)) continue;
        RangeRow row;
        row.id = routes.GetField(Route::kName).GetText();
        row.route = routes.GetField(Route::kDescription).GetText();
        rows.push_back(std::move(row));
    }
    return rows;
}

int DeleteEntriesOfRange(CRecordsetMaster& entries, CRecordsetMaster& routes, const CDateTime& from,
                         const CDateTime& to) {
    SetRangeCriteria(entries, routes, from, to);
    std::vector<CBookmark> marks;
    // Bookmarks are collected first so that deleting does not disturb the walk over the same
    // cursor.
    for (bool on = entries.MoveFirst(true); on; on = entries.MoveNext(true)) marks.push_back(entries.GetBookmark());
    int deleted = 0;
    // A row that cannot be reached or deleted is passed over and not counted, and the rest are
    // still tried.
    for (const CBookmark& mark : marks)
        if (entries.SetBookmark(mark) && entries.Delete()) ++deleted;
    return deleted;
}

// Sets just the day and the client; saving the row is left to the caller. A null identifier is
// stored as empty text.
void FillEntryForClient(CRecordsetMaster& entry, const CDateTime& day, const wchar_t* idClient) {
    entry.GetField(Entry::kDate).SetDateTime(day);
    entry.GetField(Entry::kIdClient).SetText(idClient ? idClient : L"");
}

// The route is linked by its ROWID, the same value RangeRows looks up to find the route's name and
// to mark it as covered.
void FillEntryForRoute(CRecordsetMaster& entry, const CDateTime& day, const wchar_t* routeRowId) {
    entry.GetField(Entry::kDate).SetDateTime(day);
    entry.GetField(Entry::kIdVisitPlan).SetText(routeRowId ? routeRowId : L"");
}

}  // namespace visitplan
