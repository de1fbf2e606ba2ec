// The next planned visit of a client: the earliest day after today on which one of
// the client's routes recurs, a calendar entry plans one of those routes, or a
// calendar entry plans the client. The client lists ask it for every row they
// draw, so the plan's rows are read once into look-ups by route and by client
// and read again only when a plan table has changed or another user logs in;
// the answers are those of reading the tables afresh at every call.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/String.h"
#include "visits/Recurrence.h"

class CDatabaseFile;

class CVisitPlanIndex {
public:
    // After today by the clock; the empty date when nothing is planned.
    CDateTime NextPlannedVisit(const wchar_t* idClient);
    // After the given day.
    CDateTime NextPlannedVisit(const wchar_t* idClient, const CDateTime& today);
    // Forgets the look-ups (the next call reads the tables again).
    void Reset();

private:
    struct Route {
        RecurrenceRule rule;
        CDateTime start;
    };
    // The tables as last read: a change, a reopening or a save moves a table's change count.
    struct Seen {
        uint64_t changes = 0;
        bool open = false;
    };
    bool Ensure();
    void Build();

    bool m_built = false;
    Seen m_seen[3];
    CString m_aid, m_uid;
    // Routes are keyed by the 16 bytes of their ROWID. Routes: the user's and every user's,
    // whoever owns them.
    std::unordered_map<std::string, Route> m_routes;
    // The routes of each client by its route lines, in the lines' natural order.
    std::unordered_map<std::wstring, std::vector<std::string>> m_routesOfClient;
    // Days of calendar entries (year * 10000 + month * 100 + day), ascending, by route and by client.
    std::unordered_map<std::string, std::vector<int>> m_daysOfRoute;
    std::unordered_map<std::wstring, std::vector<int>> m_daysOfClient;
};

// The index the program answers the client forms from.
CVisitPlanIndex& VisitPlanIndex();
// Makes the index the client forms' source of the next planned visit.
void RegisterVisitPlanQueries();
