/*
 * Passes the order forms' requests to the shared order module, or opens the dialog or page
 * concerned, and turns the module's integer results into the simple answers the forms test. No
 * state is kept here: each step works on the document the module currently stands on, so that must
 * be the right one before the call.
 */
#include "orders/OrderDocumentSteps.h"

#include "foundation/String.h"
#include "framework/FrameworkState.h"
#include "orders/FormOrderDetail.h"
#include "orders/FormOrderLineDetail.h"
#include "orders/FormCatalogue.h"
#include "orders/FormOrderLines.h"
#include "orders/FormOrderSelect.h"
#include "orders/ModOrder.h"
#include "orders/PCOrder.h"
#include "resources/CatalogueIds.h"
#include "tables/OrderTables.h"
#include "tables/SharedRecordsets.h"

namespace orderdoc {

// The module reports success as 0 here, whereas the other steps test for 1 or a positive count.
bool NewDocument(HWND) { return OrderModule().NewDocument() == 0 && !OrderModule().IDOrder.IsEmpty(); }

bool CopyDocument(HWND window) { return OrderModule().CopyDocument(window) == 1; }

bool CloseDocument(HWND window) {
    // The number is copied before closing, because the form's cursor is found again by it
    // afterwards.
    const CString idOrder = OrderModule().IDOrder;
    const bool done = OrderModule().CloseDocument(window) == 1;
    // Saving the close's tables lets go of every cursor's row: the form's stands on its document again.
    if (!g_rsOrder.IsOnRow() && !idOrder.IsEmpty()) (void)g_rsOrder.Find(idOrder.Text(), ColumnKey(CDbfOrder::kIdOrder));
    return done;
}

bool ChangeOrderType(HWND window, const wchar_t* orderType) {
    return OrderModule().ChangeOrderType(window, orderType, 0) == 1;
}

void UpdateDates(int mode) {
    // 1: the delivery date was typed (the due date follows it under option T); 0: the issue date.
    CModOrder& module = OrderModule();
    if (mode == 1) module.UpdateDates(0, module.HasOption(CModOrder::kOptionT) ? 1 : 0);
    else module.UpdateDates(1, 1);
}

int SetVatDate(int store) { return OrderModule().SetVATDate(store, CDateTime()); }

void ClampVatDate() { (void)OrderModule().ClampVATDate(); }

bool ImportText(HWND window, const wchar_t* path) { return OrderModule().ImportText(window, CString(path)) > 0; }

bool CheckDeliveredQuantities(HWND window) { return OrderLinesForm().CheckDeliveredQuantities(window) == 1; }

void Print(HWND, int proposal) {
    CFormOrderDetail::CPCOrder printout(&g_formOrderDetail, proposal, OrderModule());
    if (FAILED(printout.AttachResult())) return;
    (void)printout.Preview(&g_formOrderDetail);
}

int PickProducts(HWND, CFormOrderLines& grid) {
    CFormOrderSelect picking(OrderModule().IDClient.Text());
    // The second argument is the mask of rights being set, so picking gets the grid's change right
    // and its other flags stay untouched.
    picking.SetModeFlags(grid.Mode() & CFormWnd::kModeChange, CFormWnd::kModeChange);
    // Any ending other than 1 is reported as 2.
    return picking.RunModalOverMainWindow(&grid) == 1 ? 1 : 2;
}

void OpenCatalogue(HWND, CFormOrderLines& grid) {
    CFormCatalogue catalogue(IDD_CATALOGUE_MODAL, &grid.CentralStock());
    (void)catalogue.RunModalOverMainWindow(&grid);
}

void OpenLineDetail(HWND, CFormOrderLines& grid, const wchar_t*) {
    CFormOrderLines::CFormDetail& detail = OrderLineDetailForm();
    // The page may change what the grid may.
    const unsigned rights = CFormWnd::kModeAdd | CFormWnd::kModeDelete | CFormWnd::kModeChange | CFormWnd::kModeMove;
    detail.SetModeFlags(grid.Mode() & rights, rights);
    // Without a main frame the detail gets its rights but is not shown.
    if (g_mainFrameForm) (void)g_mainFrameForm->Navigate(&detail, 2, nullptr);
}

}  // namespace orderdoc
