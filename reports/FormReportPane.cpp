/*
 * Describes the icon pane of the reports module as data: a table of entries, each pairing a number
 * and a caption with the form it opens. The constructor hands the table to CFormIconPane, which
 * does the work, so a report is added by adding an entry. The entries hold only the addresses of
 * global forms, so the table does not depend on those forms being constructed first.
 */
#include "reports/FormReportPane.h"

#include "clients/FormActivityList.h"
#include "documents/FormDeliveryList.h"
#include "documents/FormReceivableList.h"
#include "documents/FormReclaimList.h"
#include "orders/FormOrderList.h"
#include "orders/FormTransferOrderList.h"
#include "reports/FormReport.h"
#include "reports/FormReportCategoryCount.h"
#include "reports/FormReportDocuments.h"
#include "reports/FormReportOrder.h"
#include "reports/FormReportOrderDetail.h"
#include "reports/FormReportTransfer.h"
#include "resources/ActivityIds.h"
#include "resources/GridIds.h"
#include "resources/ReclaimIds.h"
#include "resources/ReportIds.h"
#include "resources/SettingsIds.h"
#include "resources/ShellIds.h"

DEFINE_CLASS_RECORD(CFormReportPane, CFormIconPane);

CFormReportPane g_formReportPane;

namespace {

constexpr unsigned kPaneStyle = 0x93FA080;

// The entries from the last to the first: the pane lists entries of equal order from the end of
// the table, so they show as "Doklady", "Transferové doklady", "Pohledávky" ... "Zásilky".
SwitchPage g_reportPages[] = {
    {123, IDS_REPORT_PANE_DELIVERIES, &g_formDeliveryList, nullptr, nullptr, 0},
    {800, IDS_REPORT_PANE_CATEGORIES, &g_formReportCategoryCount, nullptr, nullptr, 0},
    {800, IDS_REPORT_PANE_ORDER_DETAIL, &g_formReportOrderDetail, nullptr, nullptr, 0},
    {801, IDS_REPORT_PANE_TRANSFERS, &g_formReportTransfer, nullptr, nullptr, 0},
    {800, IDS_REPORT_PANE_TURNOVER, &g_formReportOrder, nullptr, nullptr, 0},
    {802, IDS_REPORT_PANE_DOCUMENTS, &g_formReportDocuments, nullptr, nullptr, 0},
    {803, IDS_REPORT_PANE_PRINT_FILE, &g_formReport, nullptr, nullptr, 0},
    {89, IDS_ACTIVITY_START_MODULE, &g_formActivityListStart, nullptr, nullptr, 0},
    {203, IDS_ACTIVITY_MODULE, &g_formActivityList, nullptr, nullptr, 0},
    {603, IDS_RECLAIM_ICON_ENTRY, &g_formReclaimList, nullptr, nullptr, 0},
    {600, IDS_REPORT_PANE_RECEIVABLES, &g_formReceivableFrame, nullptr, nullptr, 0},
    {602, IDS_REPORT_PANE_TRANSFER_ORDERS, &g_formTransferOrderList, nullptr, nullptr, 0},
    {601, IDS_MODULE_DOCUMENTS, &g_formOrderListReadOnly, nullptr, nullptr, 0},
};

// The number of entries is worked out from the array, 13 at present, so adding or removing a page
// needs no change here.
SwitchPageTable g_reportPane = {
    kPaneStyle, IDD_ICON_PANE, IDM_BACK_OK_BAR, IDC_ICON_PANE_LIST, IDS_MODULE_COLUMNS, 0, 0,
    static_cast<int>(sizeof(g_reportPages) / sizeof(g_reportPages[0])), g_reportPages,
};

}  // namespace

CFormReportPane::CFormReportPane() : CFormIconPane(&g_reportPane) {
    // Runs after the base constructor, so the record stamped last is the one of this class.
    StampClassRecord();
    m_contextName = "form_report";
}
