/*
 * Lets the user pick the price list by which the stock is valued. The combo box is filled from the
 * shared price list cursor and then bound to StockValuationPriceList, so loading shows the current
 * value and saving replaces it. Storing goes through the global stock grid form.
 */
#include "stock/StockPriceListPage.h"

#include <new>

#include "database/Recordset.h"
#include "foundation/DX.h"
#include "products/FormProductDetail.h"
#include "resources/GridIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDetail.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"

namespace {

constexpr int kPriceListName = 14;

}  // namespace

CStockPriceListPage::CStockPriceListPage() : CFormWnd(IDD_STOCK_GRID_PROPERTY, kStyleAutoExchange, 0) {
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
    m_contextName = "stock_detail_property";
}

CFormWnd* CStockPriceListPage::NewPage() { return new (std::nothrow) CStockPriceListPage; }

int CStockPriceListPage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    HWND combo = GetDlgItem(m_hWnd, IDC_STOCK_GRID_PRICE_LIST);
    CRecordsetMaster& lists = SharedPriceListByTypeCursor;
    // Filled only on loading, and before the exchange, which needs the rows to show the current
    // choice; a refill on saving could lose what the user selected.
    if (!dx.IsSaving())
        (void)lists.FillCombo(dx, combo, kPriceListName, IDS_EMPTY_CHOICE,
                              CRecordset::kFillEmptyFirst | CRecordset::kFillDistinct | CRecordset::kFillFilterAlways);
    ExchangeLookupCombo(dx, combo, StockValuationPriceList(), lists, CDbfPriceList::kIdPriceList);
    return 1;
}

// The grid keeps the price list with its own settings.
void CStockPriceListPage::PersistSettings(int direction) { g_formStockDetail.PersistSettings(direction); }
