// The month calendar of the visit plan without its window: which days of the
// shown months have work (a route falls on them or a calendar entry is dated
// on them), the rows of a selected range (its entries first, then the routes
// that fall in it and have no entry there), and the deletion of a range's
// entries. The calendar form keeps its own cursors and hands them in.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/String.h"

class CRecordsetMaster;

namespace visitplan {

// The month view refreshes its bold days and its list only while at most this many months show.
constexpr int kRefreshMonths = 4;
inline bool RefreshesWithMonths(int months) { return months >= 0 && months <= kRefreshMonths; }

// A date-only value of the day (invalid when the day does not exist).
CDateTime DateOnly(int year, int month, int day);
// The date part of a value as a date-only value.
CDateTime DateOnly(const CDateTime& value);

// The range's criteria on the form's cursors: the entries of the user dated from .. to (natural
// order, no representative criterion) and the representative's routes of the user.
void SetRangeCriteria(CRecordsetMaster& entries, CRecordsetMaster& routes, const CDateTime& from,
                      const CDateTime& to);

// Bold days: masks[k] bit d - 1 is set when day d of the k-th month from the start has work.
// The first month is examined from the start day, the later ones from day 1; the last one only
// up to day 14 (the control shows at most two weeks of it). routes: the user's routes as the form
// selects them; entries: read with the representative's and the user's criteria, any date.
void ComputeDayStates(CRecordsetMaster& routes, int year, int month, int day, int months, uint32_t* masks);

// One row of the range list, in the list's column order.
struct RangeRow {
    CString id, route, client, street, city, visitType, comment;
};
// The rows of a range: each entry of the range (by its route's Name, else its client's IDClient),
// then each route of the user without an entry in the range that falls on a day of it.
std::vector<RangeRow> RangeRows(CRecordsetMaster& entries, CRecordsetMaster& routes, const CDateTime& from,
                                const CDateTime& to);

// Deletes the user's entries dated from .. to (not written to the file); the number deleted.
int DeleteEntriesOfRange(CRecordsetMaster& entries, CRecordsetMaster& routes, const CDateTime& from,
                         const CDateTime& to);

// A new calendar entry of a client or a route on the day (the recordset stands on the new row).
void FillEntryForClient(CRecordsetMaster& entry, const CDateTime& day, const wchar_t* idClient);
void FillEntryForRoute(CRecordsetMaster& entry, const CDateTime& day, const wchar_t* routeRowId);

}  // namespace visitplan
