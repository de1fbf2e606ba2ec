/*
 * Asks once for all the chosen rows, then deletes their visits one at a time through the shared
 * visit recordset, so that one refused visit does not stop the others.
 */
#include "visits/DayPlanCommands.h"

#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/RowRules.h"
#include "resources/VisitIds.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"

namespace dayplan {

int DeleteRowVisits(HWND owner, int rowCount, const std::vector<CString>& visitIds) {
    const CString question = DeleteQuestion(rowCount);
    // Any answer but Yes declines; -1 keeps that apart from 0, a confirmed delete that removed
    // nothing.
    if (seams::ShowMessageBox(owner, question.Text(), GetApplicationName(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    int deleted = 0;
    CRecordsetMaster& visits = g_rsVisit;
    for (const CString& id : visitIds) {
        if (id.IsEmpty()) continue;
        replication::ResetRecordsetCriteria(visits, false);
        // A visit that is already gone is passed over without a message or a count.
        if (!visits.Find(id.Text(), ColumnKey(replication::kRowId))) continue;
        if (visits.Delete()) {
            ++deleted;
            continue;
        }
        CString* text = LoadTempString(IDS_VISIT_DELETE_REFERENCED);
        seams::ShowMessageBox(owner, text ? text->Text() : L"", GetApplicationName(), MB_OK | MB_ICONERROR);
    }
    return deleted;
}

}  // namespace dayplan
