/*
 * Turns the day plan's rows into the texts of their columns. Prepare goes through the work table
 * once and collects what the rows refer to: each client's texts, receivables and last and next
 * visit, the names of ratings, visit types and routes, and the start and end of the rows' visits.
 * Text and VisitEnded then answer from these maps and the row itself without searching the tables,
 * so Prepare has to run again whenever the rows or the day change. ReadClientTexts and
 * VisitLengthText can also be used on their own.
 */
#include "visits/DayPlanValues.h"

#include <cstdio>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/DayPlan.h"
#include "visits/VisitPlanIndex.h"

namespace {

// Client grid columns of the code names and the organisation.
constexpr int kGridParentName = 3, kGridType = 5, kGridCategory = 6, kGridGroup1 = 8, kGridGroup2 = 9;
constexpr int kClientType = 10, kClientCategory = 11, kClientGroup1 = 13, kClientGroup2 = 14;
constexpr int kClientContact = 32, kClientTel = 25, kClientMobile = 26;
constexpr int kNameColumn = 8;  // Name of the code lists, the visit types and the ratings

CString Field(CRecordset& row, int column) { return row.GetField(column).GetText(); }

// The code list's name of a code; the code itself when no row has it.
CString CodeName(int gridColumn, int codeColumn, CRecordset& client) {
    // An empty code stays empty, while a code the list does not know is shown as it is: with no
    // row for "A7", the lookup gives "N/A" and the cell reads "A7".
    const CString code = Field(client, codeColumn);
    if (code.IsEmpty()) return CString();
    const CString name = clientgrid::LookupColumnText(gridColumn, client);
    return name.Equals(L"N/A") ? code : name;
}

// The date comes by value, so setting its kind does not touch the caller's date. An invalid date
// gives an empty text.
CString DateText(CDateTime date, int kind) {
    if (!date.IsValid()) return CString();
    date.SetKind(kind);
    CString* text = date.Format();
    return text ? *text : CString();
}

bool SameDay(const CDateTime& a, const CDateTime& b) {
    const SYSTEMTIME& x = a.Time();
    const SYSTEMTIME& y = b.Time();
    return x.wYear == y.wYear && x.wMonth == y.wMonth && x.wDay == y.wDay;
}

// Every row's name by its key (column 7) of a small table.
void ReadNames(CDatabaseFile& table, int keyColumn, std::unordered_map<std::wstring, CString>& names) {
    // Cleared first, because emplace does not replace a name from an earlier call. Within one
    // reading, the first row with a key wins.
    names.clear();
    CRecordsetMaster rows(&table);
    replication::ResetRecordsetCriteria(rows, true);
    for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
        names.emplace(Field(rows, keyColumn).Text(), Field(rows, kNameColumn));
}

}  // namespace

CString VisitLengthText(const CDateTime& start, const CDateTime& end) {
    if (!start.IsValid() || !end.IsValid()) return CString();
    const uint64_t from = start.ToFileTime(), to = end.ToFileTime();
    if (from == 0 || to == 0) return CString();
    // Whole seconds, whole days dropped: a visit over midnight twice reads as its hours.
    const int64_t seconds = static_cast<int64_t>(to - from) / 10000000;
    // The second remainder keeps the result from going negative: an end ten minutes before the
    // start gives -600, then 85800, shown as 23:50:00. Fifty hours, or 180000 s, leave 7200 and
    // read 02:00:00.
    const int64_t ofDay = ((seconds % 86400) + 86400) % 86400;
    wchar_t text[16];
    swprintf(text, 16, L"%02d:%02d:%02d", static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60),
             static_cast<int>(ofDay % 60));
    return CString(text);
}

ClientTexts ReadClientTexts(const wchar_t* idClient) {
    CRecordsetMaster clients(&g_dbfClient);
    return ReadClientTexts(clients, idClient);
}

// Prepares a recordset for many lookups by client id. On false there is no sort slot, and the
// caller has to look clients up through another recordset, as Prepare does.
bool SortClientsById(CRecordsetMaster& clients) {
    if (clients.Table() != &g_dbfClient) clients.Attach(&g_dbfClient);
    replication::ResetRecordsetCriteria(clients, true);
    if (clients.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return false;
    clients.SortSlotByColumn(0, ColumnKey(CDbfClient::kIdClient), 0);
    return true;
}

// Moves the given recordset, and may leave it on the parent's row instead of the client's, so
// callers must not count on its position afterwards.
ClientTexts ReadClientTexts(CRecordsetMaster& clients, const wchar_t* idClient) {
    ClientTexts t;
    // The row that Find stops on is accepted only when its id equals the one asked for.
    if (!idClient || !*idClient || !clients.Find(idClient, ColumnKey(CDbfClient::kIdClient)) ||
        !Field(clients, CDbfClient::kIdClient).Equals(idClient)) {
        // Only the four code texts say "N/A" for an unknown client; the other texts stay empty and
        // found stays false.
        t.clientType = t.category = t.group1 = t.group2 = L"N/A";
        return t;
    }
    t.found = true;
    t.name = Field(clients, CDbfClient::kName);
    t.street = Field(clients, CDbfClient::kStreet);
    t.city = Field(clients, CDbfClient::kCity);
    t.contact = Field(clients, kClientContact);
    t.tel = Field(clients, kClientTel);
    t.mobile = Field(clients, kClientMobile);
    t.name2 = Field(clients, CDbfClient::kName2);
    // Unlike the three codes below, an empty type reads "N/A" rather than staying empty, and the
    // lookup's answer is taken as it comes.
    t.clientType = Field(clients, kClientType).IsEmpty() ? CString(L"N/A")
                                                         : clientgrid::LookupColumnText(kGridType, clients);
    t.category = CodeName(kGridCategory, kClientCategory, clients);
    t.group1 = CodeName(kGridGroup1, kClientGroup1, clients);
    t.group2 = CodeName(kGridGroup2, kClientGroup2, clients);
    t.parent = Field(clients, CDbfClient::kParentName);
    t.parentName2 = Field(clients, CDbfClient::kName3);
    const CString parentId = Field(clients, CDbfClient::kIdParent);
    // Names stored on the client's own row come first; the parent is looked up only for those that
    // are empty.
    if ((t.parent.IsEmpty() || t.parentName2.IsEmpty()) && !parentId.IsEmpty()) {
        if (t.parent.IsEmpty()) t.parent = clientgrid::LookupColumnText(kGridParentName, clients);
        // The lookup's "N/A" is turned back into an empty text, so a missing parent name shows as
        // a blank.
        if (t.parent.Equals(L"N/A")) t.parent.Empty();
        // Has to stay the last step, because Find moves the recordset off the client's row and
        // later reads would give the parent's fields.
        if (t.parentName2.IsEmpty() && clients.Find(parentId.Text(), ColumnKey(CDbfClient::kIdClient)) &&
            Field(clients, CDbfClient::kIdClient).Equals(parentId.Text()))
            t.parentName2 = Field(clients, CDbfClient::kName2);
    }
    return t;
}

// Starts from nothing each time, so no value from an earlier day or an earlier state of the tables
// is left in the maps.
void CDayPlanValues::Prepare(CRecordsetMaster& work, const CDateTime& day) {
    m_day = day;
    m_clients.clear();
    m_visits.clear();
    m_sources.Reset();
    const bool sorted = SortClientsById(m_clientsById);
    // Stands in when the sort slot could not be built: lookups then go through a recordset without
    // one.
    CRecordsetMaster unsorted(&g_dbfClient);
    ReadNames(g_dbfVisitRating, 7, m_ratings);
    ReadNames(g_dbfVisitType, 7, m_types);
    {
        m_routes.clear();
        CRecordsetMaster routes(&g_dbfVisitPlan);
        replication::ResetRecordsetCriteria(routes, true);
        for (bool on = routes.MoveFirst(true); on; on = routes.MoveNext(true))
            m_routes.emplace(Field(routes, replication::kRowId).Text(), Field(routes, CDbfVisitPlan::kName));
    }
    CRecordset rows(&work);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
        const CString idClient = Field(rows, dayplan::kIdClient);
        // The costly values are worked out once per client: a client on three rows of the plan is
        // read, summed and searched for only the first time.
        if (!m_clients.count(idClient.Text())) {
            Client c;
            c.texts = ReadClientTexts(sorted ? m_clientsById : unsorted, idClient.Text());
            c.overdue = m_sources.receivables.SumOverdue(idClient.Text());
            CDateTime last;
            CString comment;
            if (m_sources.visits.FindLastVisit(idClient.Text(), &last, &comment)) {
                c.lastVisit = DateText(last, CDateTime::kDate);
                c.lastComment = comment;
            } else {
                // "N/A" tells a client without any earlier visit from one whose last visit merely
                // has no comment, which stays empty.
                c.lastVisit = c.lastComment = L"N/A";
            }
            const CDateTime next = VisitPlanIndex().NextPlannedVisit(idClient.Text());
            c.nextVisit = next.IsValid() ? DateText(next, CDateTime::kDate) : CString(L"N/A");
            m_clients.emplace(idClient.Text(), std::move(c));
        }
        const CString idVisit = Field(rows, dayplan::kIdVisit);
        // Only the id is noted here, with empty times that the pass below fills in. Rows that have
        // no visit yet add nothing.
        if (!idVisit.IsEmpty()) m_visits.emplace(idVisit.Text(), Visit{});
    }
    // The rows' visits, read in one pass over the visits rather than looked up one by one.
    if (m_visits.empty()) return;
    CRecordsetMaster visits(&g_dbfVisit);
    // Counts the visits still to be found, so the pass ends at the last one: with four visits on
    // the plan, it stops at the fourth match instead of reading the table to its end.
    size_t left = m_visits.size();
    for (bool on = visits.MoveFirst(); on && left > 0; on = visits.MoveNext()) {
        const auto visit = m_visits.find(Field(visits, replication::kRowId).Text());
        if (visit == m_visits.end()) continue;
        visit->second = Visit{visits.GetField(CDbfVisit::kDateStart).GetDateTime(),
                              visits.GetField(CDbfVisit::kDateEnd).GetDateTime()};
        --left;
    }
}

// A null id is looked up as an empty one, which Prepare never stores, so the answer is false, as
// it is for an unknown visit.
bool CDayPlanValues::VisitEnded(const wchar_t* idVisit) const {
    const auto visit = m_visits.find(idVisit ? idVisit : L"");
    return visit != m_visits.end() && visit->second.end.IsValid();
}

// Relies on Prepare having seen the row. For a client it did not see, the texts fall back to
// blanks, "N/A" or 0.00; a position not listed gives an empty text.
CString CDayPlanValues::Text(CRecordset& row, int position) const {
    using namespace dayplan;
    const CString idClient = Field(row, kIdClient);
    const CString idVisit = Field(row, kIdVisit);
    const auto client = m_clients.find(idClient.Text());
    const auto visit = idVisit.IsEmpty() ? m_visits.end() : m_visits.find(idVisit.Text());
    // A key without a name is shown itself, so a rating or type missing from its table can still
    // be seen in the cell.
    auto name = [](const std::unordered_map<std::wstring, CString>& names, const CString& key) {
        if (key.IsEmpty()) return CString();
        const auto found = names.find(key.Text());
        return found != names.end() ? found->second : key;
    };
    // Built once and shared by all calls; its values match what ReadClientTexts returns for a
    // client it cannot find.
    static const ClientTexts kMissing = [] {
        ClientTexts t;
        t.clientType = t.category = t.group1 = t.group2 = L"N/A";
        return t;
    }();
    const ClientTexts& c = client != m_clients.end() ? client->second.texts : kMissing;
    switch (position) {
    case kShowVisit: return idVisit.IsEmpty() ? CString() : CString(L"1");
    case kShowOrder: return Field(row, kOrder);
    case kShowTime:
        if (visit == m_visits.end()) return CString();
        // The time alone is enough for a visit begun on the plan's day; one begun the evening
        // before also shows its date, so that it is not taken for today's.
        return DateText(visit->second.start, SameDay(visit->second.start, m_day) ? CDateTime::kTime
                                                                                 : CDateTime::kDateAndTime);
    case kShowLength: return visit == m_visits.end() ? CString() : VisitLengthText(visit->second.start, visit->second.end);
    case kShowId: return idClient;
    case kShowName: return c.name;
    case kShowStreet: return c.street;
    case kShowCity: return c.city;
    case kShowContact: return c.contact;
    case kShowTel: return c.tel;
    case kShowMobile: return c.mobile;
    case kShowRating: return name(m_ratings, Field(row, kIdRating));
    case kShowType: return name(m_types, Field(row, kIdVisitType));
    case kShowRoute: {
        const CString route = Field(row, kIdVisitPlan);
        return route.IsEmpty() ? CString() : name(m_routes, route);
    }
    case kShowReceivables: {
        wchar_t text[64];
        // Two decimals, so 1234.5 reads 1234.50, and a client with nothing overdue shows 0.00
        // rather than a blank.
        swprintf(text, 64, L"%.2f", client != m_clients.end() ? client->second.overdue : 0.0);
        return CString(text);
    }
    case kShowLastVisit: return client != m_clients.end() ? client->second.lastVisit : CString(L"N/A");
    case kShowLastComment: return client != m_clients.end() ? client->second.lastComment : CString(L"N/A");
    case kShowNextVisit: return client != m_clients.end() ? client->second.nextVisit : CString(L"N/A");
    case kShowComment: return Field(row, kComment);
    case kShowClientType: return c.clientType;
    case kShowCategory: return c.category;
    case kShowGroup1: return c.group1;
    case kShowGroup2: return c.group2;
    case kShowName2: return c.name2;
    case kShowParent: return c.parent;
    case kShowParentName2: return c.parentName2;
    default: return CString();
    }
}
