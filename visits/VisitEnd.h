// The end of a visit: the journey-book entry written once per visit when the
// settings ask for one, and the question whether to end a visit started today,
// whose answer ends it and commits the visit detail's changes as one set.
#pragma once
#include <windows.h>

#include "foundation/String.h"

class CFormWnd;
class CRecordsetMaster;

namespace visitend {

// The journey and activity options of the visit detail.
struct JourneySettings {
    int addJourney = 0;
    int addJourneyAdditionalInfo = 0;
    int showActivity = 0;
    CString plate, driver, purpose, course;
};
JourneySettings LoadJourneySettings();

// The journey of the visit the recordset stands on, unless a relation row links one to it
// already. An empty purpose takes the client's Name and an empty course its City. True when the
// visit has its journey now (written or found).
bool AddJourneyOfVisit(CRecordsetMaster& visit, const JourneySettings& settings);

// For a visit started today and not ended: question 171; Yes sets DateEnd to now, saves the row and
// commits the form's changes. 0 only when that commit failed (the changes stay pending).
int OfferEnd(CFormWnd* form, CRecordsetMaster& visit, HWND owner);

}  // namespace visitend
