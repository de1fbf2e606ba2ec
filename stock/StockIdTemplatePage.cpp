/*
 * Lets the user edit the ID templates of stocks and stock documents. Text travels in two steps:
 * ExchangeData moves it between the edits and m_templates, PersistSettings between m_templates and
 * the settings store. Saving therefore needs the edits read into the array first, and showing
 * needs the settings loaded first. Edits, kinds and strings are matched by one shared index.
 */
#include "stock/StockIdTemplatePage.h"

#include <new>

#include "database/SettingValue.h"
#include "foundation/DX.h"
#include "resources/StockForms2Ids.h"
#include "stock/StockDocRules.h"

namespace {

// Edit i holds the template of kind i (0 the stocks').
constexpr int kEdits[5] = {IDC_STOCK_TEMPLATE_STOCK, IDC_STOCK_TEMPLATE_IN, IDC_STOCK_TEMPLATE_OUT,
                           IDC_STOCK_TEMPLATE_INVENTORY, IDC_STOCK_TEMPLATE_MOVE};
constexpr int kKinds[5] = {stockdoc::kStock, stockdoc::kIn, stockdoc::kOut, stockdoc::kInventory, stockdoc::kMove};

}  // namespace

CStockIdTemplatePage::CStockIdTemplatePage() : CFormWnd(IDD_STOCK_ID_TEMPLATES, kStyleAutoExchange, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "form_stock_id_template_property";
}

CFormWnd* CStockIdTemplatePage::NewPage() { return new (std::nothrow) CStockIdTemplatePage; }

// A kind without a setting, such as 5, gets the default text too, and a null default gives an
// empty string.
CString CStockIdTemplatePage::GetTemplate(int kind, const wchar_t* defaultText) {
    const wchar_t* name = StockDocIdTemplateSetting(kind);
    CString text;
    if (name) text = CSettingValue(kStockIdTemplatePath, name).GetString();
    return text.IsEmpty() ? CString(defaultText ? defaultText : L"") : text;
}

int CStockIdTemplatePage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    for (int i = 0; i < 5; ++i) dx.ExchangeText(GetDlgItem(m_hWnd, kEdits[i]), m_templates[i]);
    return 1;
}

void CStockIdTemplatePage::PersistSettings(int direction) {
    for (int i = 0; i < 5; ++i) {
        const wchar_t* name = StockDocIdTemplateSetting(kKinds[i]);
        if (!name) continue;
        CSettingValue setting(kStockIdTemplatePath, name);
        // An emptied edit is stored as empty, which readers take as a request for the default.
        if (direction == 1) (void)setting.SetString(m_templates[i].Text());
        else m_templates[i] = setting.GetString();
    }
}
