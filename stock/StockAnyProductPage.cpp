/*
 * Runs a one-checkbox settings page that keeps no value of its own: both the checkbox and the
 * stored setting work directly on a flag inside the document list that opened the page. Each
 * operation looks that list up again through the global form parameter and does nothing when it is
 * not there.
 */
#include "stock/StockAnyProductPage.h"

#include <new>

#include "database/SettingValue.h"
#include "foundation/DX.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FrameworkState.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDocList.h"

CStockAnyProductPage::CStockAnyProductPage(int templateId, const char* contextName)
    : CFormWnd(templateId, kStyleAutoExchange, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = contextName;
}

// The parameter is untyped, so the form's class is checked by name before the cast. No entry, no
// form or another class gives null, which both callers take as nothing to do.
CFormStockDocList* CStockAnyProductPage::List() const {
    auto* entry = static_cast<SwitchPage*>(g_formParameter);
    auto* form = entry ? static_cast<CFormWnd*>(entry->parameter) : nullptr;
    return form && form->IsKindOf("CFormStockDocList") ? static_cast<CFormStockDocList*>(form) : nullptr;
}

int CStockAnyProductPage::ExchangeData(int direction) {
    CFormStockDocList* list = List();
    if (!m_hWnd || !list) return 0;
    CDX dx(m_hWnd, direction);
    dx.ExchangeCheckInt(IDC_STOCK_PAGE_ANY_PRODUCT, *list->AddAnyProduct());
    return 1;
}

void CStockAnyProductPage::PersistSettings(int direction) {
    CFormStockDocList* list = List();
    if (!list) return;
    const CString path = list->SettingsStorePath();
    CSettingValue setting(path.Text(), L"AddNewProducts");
    if (direction == 1) {
        (void)setting.SetInt(*list->AddAnyProduct());
        return;
    }
    int value = 0;
    // When ReadInt reports failure the list keeps the flag it has.
    if (setting.ReadInt(value, 1)) *list->AddAnyProduct() = value;
}

CFormWnd* CStockAnyProductPage::NewInListPage() {
    return new (std::nothrow) CStockAnyProductPage(IDD_STOCK_IN_LIST_PAGE, "stock_in_list_property");
}
CFormWnd* CStockAnyProductPage::NewInventoryListPage() {
    return new (std::nothrow) CStockAnyProductPage(IDD_INVENTORY_LIST_PAGE, "inventory_list_property");
}
