#include "stock/FormStockPane.h"

#include "resources/GridIds.h"
#include "resources/SettingsIds.h"
#include "resources/StockFormIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStock.h"
#include "stock/FormStockDocList.h"

DEFINE_CLASS_RECORD(CFormStockPane, CFormIconPane);

CFormStockPane g_formStockPane;

namespace {

constexpr unsigned kPaneStyle = 0x93FA080;

// The movement history is not part of this build.
SwitchPage g_stockPages[] = {
    {905, IDS_STOCK_MOVE_PANE, &g_formStockMoveList, nullptr, nullptr, 0},
    {902, IDS_STOCK_IN_PANE, &g_formStockInList, nullptr, nullptr, 0},
    {901, IDS_STOCK_OUT_PANE, &g_formStockOutList, nullptr, nullptr, 0},
    {903, IDS_INVENTORY_PANE, &g_formInventoryList, nullptr, nullptr, 0},
    {120, 903, nullptr, nullptr, nullptr, 0},
    {904, IDS_STOCK_LIST_PANE, &g_formStock, nullptr, nullptr, 0},
};

SwitchPageTable g_stockPane = {
    kPaneStyle, IDD_ICON_PANE, IDM_BACK_OK_BAR, IDC_ICON_PANE_LIST, IDS_STOCK_PANE_COLUMNS, 0, 0,
    static_cast<int>(sizeof(g_stockPages) / sizeof(g_stockPages[0])), g_stockPages,
};

}  // namespace

CFormStockPane::CFormStockPane() : CFormIconPane(&g_stockPane) {
    StampClassRecord();
    m_contextName = "form_stock_pane";
}

INT_PTR CFormStockPane::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormIconPane::OnInitDialog(wParam, creation);
    for (int i = GetPageCount() - 1; i >= 0; --i) {
        const SwitchPage* entry = GetPage(i);
        if (entry && !entry->form) RemovePage(i);
    }
    return result;
}
