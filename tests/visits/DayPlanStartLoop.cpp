// Helper program of the day plan's kill soak: in the given data folder it
// starts a visit from a daily route's row, one day after another, until it is
// ended. Each start writes the day's calendar entry as the day plan's set, then
// the visit is kept as the visit detail keeps it.
#include <windows.h>

#include <vector>

#include "database/DatabaseFile.h"
#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "tables/ClientTables.h"
#include "tables/TableCatalogue.h"
#include "tables/VisitTables.h"
#include "tests/support/KilledHelperRun.h"
#include "visits/FormVisitDetail.h"
#include "visits/FormVisitFrame.h"

namespace {

bool WriteRoute() {
    CRecordsetMaster clients(&g_dbfClient), routes(&g_dbfVisitPlan), lines(&g_dbfVisitPlanDetail);
    if (!clients.AddNew()) return false;
    clients.GetField(CDbfClient::kIdClient).SetText(L"K1");
    clients.GetField(CDbfClient::kName).SetText(L"Alfa");
    if (!clients.Update() || !routes.AddNew()) return false;
    routes.GetField(CDbfVisitPlan::kRPattern).SetText(L"D");
    routes.GetField(CDbfVisitPlan::kROption).SetText(L"1;0;;");
    if (!routes.Update() || !lines.AddNew()) return false;
    lines.GetField(CDbfVisitPlanDetail::kIdVisitPlan).SetText(routes.GetField(0).GetText().Text());
    lines.GetField(CDbfVisitPlanDetail::kIdClient).SetText(L"K1");
    return lines.Update() && SavePendingTables();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    KilledHelperRun run(argc, argv, IDYES);
    if (run.Failure()) return run.Failure();
    if (g_dbfVisitPlan.LiveRowCount() == 0 && !WriteRoute()) return 6;
    auto& plan = g_formVisitFrame.m_calendar;
    for (;;) {
        // The next day without an entry: one entry a day, in order.
        CDateTime day = CDateTime::Now();
        day.AddDays(g_dbfVisitPlanCalendar.LiveRowCount());
        plan.Fill(day);
        if (!plan.FindClientRow(L"K1")) return 7;
        if (!plan.StartFromRow(false)) return 8;
        g_formVisitDetail.ForgetVisit();
        if (!SavePendingTables()) return 9;
        run.Committed();
    }
}
