// The in-memory work tables the forms fill and empty: the working sets of the
// choosing and summing forms, the report tables, the stock item list and
// today's visits. They are not in the catalogue and have no file; their forms
// open and close them.
#pragma once
#include "database/Recordset.h"
#include "database/WorkTables.h"

// The selection tables, one per choosing or summing form.
extern CDbfSelect g_dbfSelectReclaimItem;     // reclamation items
extern CDbfSelect g_dbfSelectProductSet;      // the product set and the order category counts
extern CDbfSelect g_dbfSelectMarketShare;     // market shares
extern CDbfSelect g_dbfSelectClient;          // the client picker
extern CDbfSelect g_dbfSelectOrder;           // orders
extern CDbfSelect g_dbfSelectProduct;         // the product picker
extern CDbfSelect g_dbfSelectVisitPlan;       // the visit-plan picker
extern CDbfSelect g_dbfSelectMarketingProduct;  // the marketing product picker
extern CDbfSelect g_dbfSelectProductMarketing;  // the product-marketing picker

extern CDbfReportDocuments g_dbfReportDocuments;
extern CDbfReportTransfer g_dbfReportTransfer;
extern CDbfReportOrderDetail g_dbfReportOrderDetail;
extern CDbfReportCategoryCount g_dbfReportCategoryCount;
extern CDbfStockItemList g_dbfStockItemList;
extern CDbfVisitToday g_dbfVisitToday;

// The command that marks every row; any other clears the marks.
constexpr int kCommandMarkAll = 69;

// Marks (command kCommandMarkAll) or clears the "selected" mark of every row of the
// selection recordset's current view that passes its criteria, writing each row.
void MarkAllRows(CRecordset& selection, int command);
