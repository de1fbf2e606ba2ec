/*
 * Edits the option letters of the item grid that opened the property pages. The page holds no copy
 * of its own: it finds the grid through the global form parameter on each call, exchanges the
 * check boxes straight with the grid's ItemIOFlags, and leaves storing to the grid.
 */
#include "stock/StockItemIOPage.h"

#include <iterator>
#include <new>

#include "foundation/DX.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FrameworkState.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockItemDetail.h"

namespace {

constexpr CDX::FlagEntry kFlags[] = {
    {IDC_ITEM_IO_OTHER_DRAFTS, L'O'}, {IDC_ITEM_IO_ALWAYS_SHOW, L'A'}, {IDC_ITEM_IO_FIXED_TOTAL, L'C'}};

}  // namespace

CStockItemIOPage::CStockItemIOPage() : CFormWnd(IDD_STOCK_ITEM_IO, kStyleAutoExchange, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "stock_item_io_property";
}

CFormWnd* CStockItemIOPage::NewPage() { return new (std::nothrow) CStockItemIOPage; }

// Null when no parameter is set or the form is of another class; the class is checked by name
// before the downcast, and both callers then leave the options alone.
CFormStockItemDetail* CStockItemIOPage::Grid() const {
    auto* entry = static_cast<SwitchPage*>(g_formParameter);
    auto* form = entry ? static_cast<CFormWnd*>(entry->parameter) : nullptr;
    return form && form->IsKindOf("CFormStockItemDetail") ? static_cast<CFormStockItemDetail*>(form) : nullptr;
}

int CStockItemIOPage::ExchangeData(int direction) {
    CFormStockItemDetail* grid = Grid();
    if (!m_hWnd || !grid) return 0;
    CDX dx(m_hWnd, direction);
    dx.ExchangeCheckFlags(kFlags, static_cast<int>(std::size(kFlags)), 0, grid->ItemIOFlags);
    return 1;
}

// The grid keeps its options with its own settings.
void CStockItemIOPage::PersistSettings(int direction) {
    if (CFormStockItemDetail* grid = Grid()) grid->PersistSettings(direction);
}
