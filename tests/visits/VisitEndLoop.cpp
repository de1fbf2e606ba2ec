// Helper program of the visit end kill test: in the given folder, starts a
// visit at the client K1 and ends it with its journey (every question
// answered Yes), one visit after another, until it is ended. A visit a kill
// left open is ended first.
#include <windows.h>

#include <vector>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/KilledHelperRun.h"
#include "visits/FormVisitDetail.h"
#include "visits/VisitEnd.h"
#include "visits/VisitStart.h"

namespace {

// Ends the visit with its journey; false when the end was not committed.
bool End(const CString& visit) {
    replication::ResetRecordsetCriteria(g_rsVisit, false);
    if (!g_rsVisit.Find(visit.Text(), ColumnKey(replication::kRowId))) return false;
    (void)visitend::AddJourneyOfVisit(g_rsVisit, visitend::LoadJourneySettings());
    return visitend::OfferEnd(&g_formVisitDetail, g_rsVisit, nullptr) == 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    KilledHelperRun run(argc, argv, IDYES);
    if (run.Failure()) return run.Failure();
    CMemorySettings settings;
    settings.values[CMemorySettings::Key(visitstart::kSettingsPath, L"AddJourney")] = L"1";
    SetFormSettings(&settings);
    if (g_dbfClient.LiveRowCount() == 0) {
        CRecordsetMaster clients(&g_dbfClient);
        if (!clients.AddNew()) return 6;
        clients.GetField(CDbfClient::kIdClient).SetText(L"K1");
        clients.GetField(CDbfClient::kName).SetText(L"Alfa");
        clients.GetField(CDbfClient::kCity).SetText(L"Brno");
        if (!clients.Update() || FAILED(clients.SaveTable())) return 6;
    }
    // What a kill left: the visits not ended.
    std::vector<CString> open;
    {
        CRecordsetMaster visits(&g_dbfVisit);
        for (bool on = visits.MoveFirst(true); on; on = visits.MoveNext(true))
            if (!visits.GetField(CDbfVisit::kDateEnd).GetDateTime().IsValid())
                open.push_back(visits.GetField(replication::kRowId).GetText());
    }
    for (const CString& visit : open) {
        if (!End(visit)) return 8;
        run.Committed();
    }
    for (;;) {
        if (!g_formVisitDetail.StartVisit(L"", L"K1", L"", L"", L"")) return 7;
        run.Committed();
        if (!End(g_formVisitDetail.VisitId())) return 8;
        g_formVisitDetail.ForgetVisit();
        run.Committed();
    }
}
