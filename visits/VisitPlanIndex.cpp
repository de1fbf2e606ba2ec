/*
 * Answers when a client is next planned, from maps kept in memory instead of a table scan per
 * question. NextPlannedVisit first calls Ensure, which rebuilds the maps when a plan table has
 * changed or the user or representative is another. A client leads to its route lines, those to
 * the routes' rules and dated entries, and its own entries add further days; the earliest day
 * found wins. Days are held as numbers such as 20240315, which compare in date order, with 0 for
 * no day.
 */
#include "visits/VisitPlanIndex.h"

#include <algorithm>
#include <climits>

#include "clients/ClientLinks.h"
#include "database/Field.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/VisitTables.h"
#include "visits/PlanRows.h"

namespace {

// The order must stay the same between filling and comparing m_seen, which is matched to these
// tables by index.
CDatabaseFile* const kPlanTables[3] = {&g_dbfVisitPlan, &g_dbfVisitPlanDetail, &g_dbfVisitPlanCalendar};

CDateTime DateOfKey(int key) {
    SYSTEMTIME t = {};
    // Key 20240315 splits into 2024, then 202403 % 100 = 3, then 15.
    t.wYear = static_cast<WORD>(key / 10000);
    t.wMonth = static_cast<WORD>(key / 100 % 100);
    t.wDay = static_cast<WORD>(key % 100);
    CDateTime date = CDateTime::FromSystemTime(t);
    date.ComputeDayOfWeek();
    return date;
}

// An identifier column's 16 stored bytes as a key, without making its text; empty for a blank or
// zero identifier.
std::string IdKey(CRecordset& rows, int column) {
    CField& field = rows.GetField(column);
    const BYTE* bytes = field.Data();
    if (!bytes || field.Length() < 16) return std::string();
    bool blank = true;
    // Stops at the first byte that is neither zero nor a space, so one such byte makes the
    // identifier count as filled.
    for (int i = 0; i < 16 && blank; ++i) blank = bytes[i] == 0 || bytes[i] == ' ';
    // The length is given explicitly because the stored bytes may contain zeros, which would
    // otherwise end the string early.
    return blank ? std::string() : std::string(reinterpret_cast<const char*>(bytes), 16);
}

// The first day after today in an ascending list; 0 when none.
int FirstAfter(const std::vector<int>* days, int today) {
    if (!days) return 0;
    // The search is for a strictly later day: with 20240310, 20240315 and 20240320 in the list and
    // today 20240315, the result is 20240320. The list must be sorted.
    auto it = std::upper_bound(days->begin(), days->end(), today);
    return it == days->end() ? 0 : *it;
}

template <class Map>
const typename Map::mapped_type* Lookup(const Map& map, const typename Map::key_type& key) {
    // Unlike operator[], find adds no empty item for an unknown key. The returned pointer holds
    // until that item is removed, as Reset does.
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

class CVisitPlanQueries : public IClientVisitQueries {
public:
    CDateTime NextPlannedVisit(const wchar_t* idClient) override {
        return VisitPlanIndex().NextPlannedVisit(idClient);
    }
};

}  // namespace

CVisitPlanIndex& VisitPlanIndex() {
    static CVisitPlanIndex index;
    return index;
}

void RegisterVisitPlanQueries() {
    // Static, so the registered pointer stays valid after this function returns.
    static CVisitPlanQueries queries;
    RegisterClientVisitQueries(&queries);
}

void CVisitPlanIndex::Reset() {
    m_built = false;
    m_routes.clear();
    m_routesOfClient.clear();
    m_daysOfRoute.clear();
    m_daysOfClient.clear();
}

bool CVisitPlanIndex::Ensure() {
    // One closed table is enough to drop the index, so answers do not come from rows that can no
    // longer be checked for changes.
    for (CDatabaseFile* table : kPlanTables)
        if (!table->IsOpen()) {
            Reset();
            return false;
        }
    const CString aid = replication::CurrentUserAID(), uid = replication::CurrentUserUID();
    // The rows were selected for one representative and user, so a change of either makes the maps
    // unusable even if no table changed.
    bool current = m_built && aid.Equals(m_aid.Text()) && uid.Equals(m_uid.Text());
    for (int i = 0; i < 3 && current; ++i)
        current = m_seen[i].open && m_seen[i].changes == kPlanTables[i]->ChangeCount();
    if (current) return true;
    // Build appends to the day and route lists, so without clearing them first old rows would
    // remain beside the new ones.
    Reset();
    Build();
    m_aid = aid;
    m_uid = uid;
    for (int i = 0; i < 3; ++i) m_seen[i] = Seen{kPlanTables[i]->ChangeCount(), true};
    m_built = true;
    return true;
}

void CVisitPlanIndex::Build() {
    // Routes: the user's and every user's, of any representative.
    {
        CRecordsetMaster routes(&g_dbfVisitPlan);
        SetPlanUserCriteria(routes, CDbfVisitPlan::kUserUid);
        for (bool on = routes.MoveFirst(true); on; on = routes.MoveNext(true)) {
            const CString pattern = routes.GetField(CDbfVisitPlan::kRPattern).GetText();
            const CString options = routes.GetField(CDbfVisitPlan::kROption).GetText();
            Route route{ParseRecurrence(pattern.Text(), options.Text()),
                        routes.GetField(CDbfVisitPlan::kStart).GetDateTime()};
            // Keyed by the stored bytes of ROWID, the same form in which lines and entries name
            // their route, so the lookups match without converting to text.
            m_routes.emplace(IdKey(routes, replication::kRowId), route);
        }
    }
    // Route lines and calendar entries: the representative's visible rows of the user.
    {
        CRecordsetMaster lines(&g_dbfVisitPlanDetail);
        ResetPlanRowCriteria(lines, CDbfVisitPlanDetail::kUserUid);
        for (bool on = lines.MoveFirst(true); on; on = lines.MoveNext(true)) {
            std::string route = IdKey(lines, CDbfVisitPlanDetail::kIdVisitPlan);
            // A line that names no route plans nothing (an empty key would stand for every
            // calendar entry without a route).
            if (route.empty()) continue;
            // A route listed twice for a client does no harm, since only the earliest day counts.
            m_routesOfClient[lines.GetField(CDbfVisitPlanDetail::kIdClient).GetText().Text()].push_back(std::move(route));
        }
    }
    {
        CRecordsetMaster entries(&g_dbfVisitPlanCalendar);
        ResetPlanRowCriteria(entries, CDbfVisitPlanCalendar::kUserUid);
        for (bool on = entries.MoveFirst(true); on; on = entries.MoveNext(true)) {
            const int day = DayKey(entries.GetField(CDbfVisitPlanCalendar::kDate).GetDateTime());
            if (day == 0) continue;
            const std::string route = IdKey(entries, CDbfVisitPlanCalendar::kIdVisitPlan);
            // An entry naming both a route and a client is filed under both. It then also counts
            // for the other clients on that route.
            if (!route.empty()) m_daysOfRoute[route].push_back(day);
            const CString client = entries.GetField(CDbfVisitPlanCalendar::kIdClient).GetText();
            if (!client.IsEmpty()) m_daysOfClient[client.Text()].push_back(day);
        }
    }
    // FirstAfter does a binary search and relies on this order, while the rows arrive in table
    // order.
    for (auto& [route, days] : m_daysOfRoute) std::sort(days.begin(), days.end());
    for (auto& [client, days] : m_daysOfClient) std::sort(days.begin(), days.end());
}

CDateTime CVisitPlanIndex::NextPlannedVisit(const wchar_t* idClient) {
    return NextPlannedVisit(idClient, CDateTime::Now());
}

CDateTime CVisitPlanIndex::NextPlannedVisit(const wchar_t* idClient, const CDateTime& today) {
    const int todayKey = DayKey(today);
    // The arguments are checked before Ensure, so an empty client or invalid date does not cause a
    // rebuild.
    if (!idClient || !*idClient || todayKey == 0 || !Ensure()) return CDateTime();
    const std::wstring client(idClient);
    int best = 0;
    auto take = [&best](int day) {
        // 0 means no day and must not win as the smallest number. After 20240320, a candidate of
        // 20240318 replaces it and a 0 changes nothing.
        if (day != 0 && (best == 0 || day < best)) best = day;
    };
    if (const auto* routes = Lookup(m_routesOfClient, client)) {
        for (const std::string& id : *routes) {
            if (const Route* route = Lookup(m_routes, id))
                take(DayKey(NextRecurrenceDate(route->rule, route->start, today)));
            // The calendar's entries of the route count also when the route itself is not the user's.
            take(FirstAfter(Lookup(m_daysOfRoute, id), todayKey));
        }
    }
    take(FirstAfter(Lookup(m_daysOfClient, client), todayKey));
    // The result is rebuilt from the day number and so carries no time of day; it is invalid when
    // nothing is planned.
    return best == 0 ? CDateTime() : DateOfKey(best);
}
