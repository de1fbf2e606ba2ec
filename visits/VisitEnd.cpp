/*
 * Works on the row the visit recordset stands on and leaves the choice and order of its two steps
 * to the caller. AddJourneyOfVisit writes the journey with texts from LoadJourneySettings, filled
 * up from the client table; it does not test addJourney itself. OfferEnd asks the user, stamps the
 * end time and commits the form's pending changes.
 */
#include "visits/VisitEnd.h"

#include "database/ModRelation.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "documents/JourneyBook.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "resources/VisitIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "visits/VisitStart.h"

namespace visitend {

namespace {

// A failed read gives 0, whatever the call left in value.
int ReadInt(const wchar_t* key) {
    int value = 0;
    return FormSettings().ReadInt(visitstart::kSettingsPath, key, value) ? value : 0;
}

CString ReadText(const wchar_t* key) {
    CString value;
    if (!FormSettings().ReadText(visitstart::kSettingsPath, key, value)) value.Empty();
    return value;
}

}  // namespace

JourneySettings LoadJourneySettings() {
    JourneySettings settings;
    settings.addJourney = ReadInt(L"AddJourney");
    settings.addJourneyAdditionalInfo = ReadInt(L"AddJourneyAdditionalInfo");
    settings.showActivity = ReadInt(L"ShowActivity");
    settings.plate = ReadText(L"Plate");
    settings.driver = ReadText(L"Driver");
    settings.purpose = ReadText(L"Purpose");
    settings.course = ReadText(L"Course");
    return settings;
}

bool AddJourneyOfVisit(CRecordsetMaster& visit, const JourneySettings& settings) {
    if (!visit.IsOnRow()) return false;
    const CString rowId = visit.GetField(replication::kRowId).GetText();
    if (rowId.IsEmpty()) return false;
    // The relation is looked up by the visit's ROWID before anything is written, so a repeated
    // call for a linked visit returns true without adding a second entry.
    if (ModRelation().SelectRelations(rowId.Text())) return true;
    CString purpose = settings.purpose;
    CString course = settings.course;
    const CString client = visit.GetField(CDbfVisit::kIdClient).GetText();
    // The client's fields are read through the shared cursor, so they count only after a
    // successful find. Without a client the empty texts stay empty and the journey is still
    // written.
    if (visitstart::FindClient(client.Text())) {
        if (purpose.IsEmpty()) purpose = SharedClientCursor.GetField(CDbfClient::kName).GetText();
        if (course.IsEmpty()) course = SharedClientCursor.GetField(CDbfClient::kCity).GetText();
    }
    const CDateTime start = visit.GetField(CDbfVisit::kDateStart).GetDateTime();
    return AddJourneyRecord(rowId.Text(), settings.plate.Text(), settings.driver.Text(), purpose.Text(),
                            course.Text(), start) != 0;
}

// A result of 1 also covers a visit that needs no question and the answer No, so it does not tell
// the caller that the visit was ended.
int OfferEnd(CFormWnd* form, CRecordsetMaster& visit, HWND owner) {
    if (!visit.IsOnRow()) return 1;
    if (visit.GetField(CDbfVisit::kDateEnd).GetDateTime().IsValid()) return 1;
    if (!visitstart::StartedToday(visit.GetField(CDbfVisit::kDateStart).GetDateTime())) return 1;
    CString* text = LoadTempString(IDS_VISIT_END_ASK);
    if (seams::ShowMessageBox(owner, text ? text->Text() : L"", GetApplicationName(), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return 1;
    visit.GetField(CDbfVisit::kDateEnd).SetDateTime(CDateTime::Now());
    // The row has to be saved before the commit, which takes the visit together with the form's
    // other changes.
    if (!visit.Update()) return 0;
    return CommitDependentChanges(1, form, &visit);
}

}  // namespace visitend
