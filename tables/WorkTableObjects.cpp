/*
 * Creates the shared in-memory work tables and provides the one helper that sets or clears the
 * selection mark on the rows of a selection recordset.
 */
#include "tables/WorkTableObjects.h"

CDbfSelect g_dbfSelectReclaimItem;
CDbfSelect g_dbfSelectProductSet;
CDbfSelect g_dbfSelectMarketShare;
CDbfSelect g_dbfSelectClient;
CDbfSelect g_dbfSelectOrder;
CDbfSelect g_dbfSelectProduct;
CDbfSelect g_dbfSelectVisitPlan;
CDbfSelect g_dbfSelectMarketingProduct;
CDbfSelect g_dbfSelectProductMarketing;

CDbfReportDocuments g_dbfReportDocuments;
CDbfReportTransfer g_dbfReportTransfer;
CDbfReportOrderDetail g_dbfReportOrderDetail;
CDbfReportCategoryCount g_dbfReportCategoryCount;
CDbfStockItemList g_dbfStockItemList;
CDbfVisitToday g_dbfVisitToday;

void MarkAllRows(CRecordset& selection, int command) {
    const int mark = command == kCommandMarkAll ? 1 : 0;
    // The walk moves the caller's own recordset, so its position is not kept. Each row is written
    // before the next move, and an empty view writes nothing.
    for (bool on = selection.MoveFirst(true); on; on = selection.MoveNext(true)) {
        selection.GetField(kSelectMarkColumn).SetInt(mark);
        // A mark the work table cannot take stays as it was, and the list shows it so.
        (void)selection.Update();
    }
}
