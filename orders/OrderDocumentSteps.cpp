#include "orders/OrderDocumentSteps.h"

#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "framework/FrameworkState.h"
#include "orders/ModOrder.h"
#include "resources/OrderFormIds.h"

namespace {

// The answer of a step whose part of the module is not in this program yet.
bool NotYetAvailable(HWND window) {
    CString text;
    text.LoadResourceText(g_hInstance, IDS_ORDER_NOT_YET_AVAILABLE);
    (void)seams::ShowMessageBox(window, text.Text(), GetApplicationName(), MB_OK);
    return false;
}

}  // namespace

namespace orderdoc {

bool NewDocument(HWND window) { return NotYetAvailable(window); }

bool CopyDocument(HWND window) { return NotYetAvailable(window); }

bool CloseDocument(HWND window) { return NotYetAvailable(window); }

bool ChangeOrderType(HWND window, const wchar_t*) { return NotYetAvailable(window); }

void UpdateDates(int) {}

int SetVatDate(int store) { return store ? 0 : OrderModule().VATDateEditable; }

void ClampVatDate() {}

bool ImportText(HWND window, const wchar_t*) { return NotYetAvailable(window); }

bool CheckDeliveredQuantities(HWND) { return true; }

void Print(HWND window, int) { (void)NotYetAvailable(window); }

}  // namespace orderdoc
