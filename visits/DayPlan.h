// The day plan's rows: the work table of one day's planned and made visits that
// the day plan lists, the visit map shows and the month calendar expands routes
// into. It lives in memory and is filled anew for every showing.
#pragma once
#include "foundation/DateTime.h"

class CRecordsetMaster;

// Columns of the day plan's work table (CDbfVisitToday).
namespace dayplan {
enum Column : int {
    kIdVisit = 0,              // the row's visit, once there is one
    kIdVisitPlan = 1,          // the route of a planned row
    kIdVisitPlanCalendar = 2,  // its calendar entry, or the route for a route without an entry that day
    kIdClient = 3,
    kOrder = 4,                // the client's place in its route
    kIdRating = 5,
    kIdVisitType = 6,          // from the plan, replaced by the visit's type once there is a visit
    kFlags = 7,                // start options; nothing here fills them
    kComment = 8,
};
}  // namespace dayplan

// Appends to the work table a row for each client of every route of the user that falls on
// the day and has no calendar entry on it (such a route's entries are the day plan's own).
void AddRouteVisitsOfDay(CRecordsetMaster& work, const CDateTime& day);

// Empties the work table (and the sorted views of its recordset) and fills it for the day:
// the routes that recur on it, its calendar entries with the visits made from them, and the
// day's other visits, each as a row of its own.
void FillDayPlan(CRecordsetMaster& work, const CDateTime& day);
