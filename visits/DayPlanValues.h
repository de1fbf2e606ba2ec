// What the day plan and the visit list show besides the rows' own columns: the
// client's address and code names, the visit's time and length, the names of
// the rating, type and route, and the client's overdue receivables, last and
// next visit. Read once per fill for every client and visit of the rows, so
// that drawing a cell looks nothing up in the tables.
#pragma once
#include <string>
#include <unordered_map>

#include "clients/ClientGrid.h"
#include "database/RecordsetMaster.h"
#include "foundation/DateTime.h"
#include "foundation/String.h"

class CRecordset;
class CRecordsetMaster;

namespace dayplan {
// The day plan's list positions.
enum Position : int {
    kShowVisit, kShowOrder, kShowTime, kShowLength, kShowId, kShowName, kShowStreet, kShowCity, kShowContact,
    kShowTel, kShowMobile, kShowRating, kShowType, kShowRoute, kShowReceivables, kShowLastVisit,
    kShowLastComment, kShowNextVisit, kShowComment, kShowClientType, kShowCategory, kShowGroup1, kShowGroup2,
    kShowName2, kShowParent, kShowParentName2, kPositionCount,
};
}  // namespace dayplan

// A visit's length as a time of day (whole days dropped); empty without an end.
CString VisitLengthText(const CDateTime& start, const CDateTime& end);

// A client's texts as the visit lists show them.
struct ClientTexts {
    bool found = false;
    CString name, street, city, contact, tel, mobile, name2;
    CString clientType;       // "N/A" when the client or the type is not found
    CString category, group1, group2;  // the code list's name, else the code
    CString parent, parentName2;       // the organisation: ParentName / Name3, else the parent's Name / Name2
};
// Reads the client by IDClient (a client that is not there: found false, "N/A" code columns).
ClientTexts ReadClientTexts(const wchar_t* idClient);
// The same through a recordset over the clients sorted by IDClient (slot 0), for many clients.
ClientTexts ReadClientTexts(CRecordsetMaster& sortedClients, const wchar_t* idClient);
// Sorts the recordset's slot 0 of every client by IDClient (the standard criteria); false when it
// could not be built.
bool SortClientsById(CRecordsetMaster& clients);

class CDayPlanValues {
public:
    // Reads the values of every client and visit of the work table's rows for the shown day.
    void Prepare(CRecordsetMaster& work, const CDateTime& day);
    // The text of a position for the work-table row the recordset stands on.
    CString Text(CRecordset& row, int position) const;
    // The visit of a row has ended / runs; false for a row without a visit.
    bool VisitEnded(const wchar_t* idVisit) const;

private:
    struct Client {
        ClientTexts texts;
        double overdue = 0;
        CString lastVisit, lastComment, nextVisit;
    };
    struct Visit {
        CDateTime start, end;
    };
    CDateTime m_day;
    std::unordered_map<std::wstring, Client> m_clients;
    std::unordered_map<std::wstring, Visit> m_visits;
    std::unordered_map<std::wstring, CString> m_ratings, m_types, m_routes;
    clientgrid::CellSources m_sources;
    CRecordsetMaster m_clientsById;
};
