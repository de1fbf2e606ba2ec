#include "stock/FormStockPaneSettings.h"

#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "resources/GridIds.h"
#include "resources/SettingsIds.h"
#include "resources/StockFormIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockPane.h"

DEFINE_CLASS_RECORD(CFormStockPaneSettings, CFormIconPane);

namespace {

constexpr unsigned kPaneStyle = 0x93FA080;
constexpr int kEntries = 6;

// The stock pane's entries in its order; each stands for the pane's page set of the same number.
SwitchPage g_entries[kEntries] = {
    {905, IDS_STOCK_MOVE_PANE, nullptr, nullptr, &g_formStockPane, 0},
    {902, IDS_STOCK_IN_PANE, nullptr, nullptr, &g_formStockPane, 0},
    {901, IDS_STOCK_OUT_PANE, nullptr, nullptr, &g_formStockPane, 0},
    {903, IDS_INVENTORY_PANE, nullptr, nullptr, &g_formStockPane, 0},
    {904, IDS_STOCK_HISTORY_PANE, nullptr, nullptr, &g_formStockPane, 0},
    {904, IDS_STOCK_LIST_PANE, nullptr, nullptr, &g_formStockPane, 0},
};

SwitchPageTable g_table = {kPaneStyle, IDD_ICON_PANE, IDM_BACK_OK_BAR, IDC_ICON_PANE_LIST, IDS_STOCK_PANE_COLUMNS, 0, 0,
                           kEntries, g_entries};

}  // namespace

CFormStockPaneSettings g_formStockPaneSettings;

CFormStockPaneSettings::CFormStockPaneSettings() : CFormIconPane(&g_table) {
    StampClassRecord();
    m_contextName = "form_stock_pane_settings";
}

void CFormStockPaneSettings::OnItemActivate(int item, int) {
    if (item < 0) return;
    // The items stand in reverse table order; the entry tells which page set it opens.
    const SwitchPage* page = GetPage(item);
    int set = kEntries - 1 - item;
    for (int i = 0; i < kEntries; ++i)
        if (page == &g_entries[i]) set = i;
    if (set < 0 || set >= kEntries) return;
    g_formStockPane.PageSet = set;
    (void)ShowProperties(g_mainFrameForm ? g_mainFrameForm : this, &g_formStockPane, 0);
}
