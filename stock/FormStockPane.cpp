/*
 * Sets up the stock module's icon pane and supplies the settings pages that belong to each of its
 * entries. The entries come from a fixed table passed to the base class, and OnInitDialog drops
 * those without a form once the pane is filled. For settings, a caller first sets PageSet and then
 * has the property frame ask GetDependentTable for its pages; the settings pane does this before
 * calling ShowProperties. The page lists are built on the first request and reused afterwards.
 */
#include "stock/FormStockPane.h"

#include <iterator>

#include "framework/DefaultPropertyPages.h"
#include "framework/PropertyFrame.h"
#include "resources/ClientIds.h"
#include "resources/GridIds.h"
#include "resources/SettingsIds.h"
#include "resources/StockFormIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStock.h"
#include "stock/FormStockDetail.h"
#include "stock/FormStockDocDetail.h"
#include "stock/FormStockDocHeader.h"
#include "stock/FormStockDocList.h"
#include "stock/FormStockItemDetail.h"
#include "stock/FormStockProductMoveDetail.h"
#include "stock/FormStockProductMoveList.h"
#include "stock/StockAnyProductPage.h"
#include "stock/StockIdTemplatePage.h"
#include "stock/StockItemIOPage.h"
#include "stock/StockNamePage.h"
#include "stock/StockPriceListPage.h"

DEFINE_CLASS_RECORD(CFormStockPane, CFormIconPane);

CFormStockPane g_formStockPane;

namespace {

constexpr unsigned kPaneStyle = 0x93FA080;

// The order matters beyond display: the row number is also the PageSet number, so row 4 is the
// history and row 5 the stocks. The settings pane repeats these entries in the same order.
SwitchPage g_stockPages[] = {
    {905, IDS_STOCK_MOVE_PANE, &g_formStockMoveList, nullptr, nullptr, 0},
    {902, IDS_STOCK_IN_PANE, &g_formStockInList, nullptr, nullptr, 0},
    {901, IDS_STOCK_OUT_PANE, &g_formStockOutList, nullptr, nullptr, 0},
    {903, IDS_INVENTORY_PANE, &g_formInventoryList, nullptr, nullptr, 0},
    {904, IDS_STOCK_HISTORY_PANE, &g_formStockProductMoveList, nullptr, nullptr, 0},
    {904, IDS_STOCK_LIST_PANE, &g_formStock, nullptr, nullptr, 0},
};

SwitchPageTable g_stockPane = {
    kPaneStyle, IDD_ICON_PANE, IDM_BACK_OK_BAR, IDC_ICON_PANE_LIST, IDS_STOCK_PANE_COLUMNS, 0, 0,
    static_cast<int>(sizeof(g_stockPages) / sizeof(g_stockPages[0])), g_stockPages,
};

// The caption is a string resource number narrowed to short, so it has to stay at or below 32767.
// The object is the form or column set that the page made by the factory will work on.
PageDescriptor Page(UINT caption, CFormWnd* (*factory)(), void* object) {
    return PageDescriptor{0, static_cast<short>(caption), factory, object, 0};
}
// Hands over the grid's column set and not the grid, so NewListPage must be paired with a column
// object.
PageDescriptor Columns(UINT caption, CFormGrid& grid) { return Page(caption, &CFormGrid::NewListPage, &grid.m_columns); }

}  // namespace

// Answers only for property pages. The descriptors and pointer tables are static because the
// caller receives pointers into them, and they are shared by all later calls.
void* const* CFormStockPane::GetDependentTable(int kind) {
    if (kind != kPropertyPages) return nullptr;
    static PageDescriptor moves[] = {
        Columns(IDS_STOCK_PRINT_MOVE, g_formStockMoveList),
        Page(IDS_STOCK_PRINT_MOVE, &CStockNamePage::NewMoveListPage, &g_formStockMoveList),
        Columns(IDS_STOCK_PAGE_MOVE_LINES, g_formStockMoveDetail),
        Page(IDS_STOCK_PAGE_MOVE_HEADER, &CreatePropertyPageDetail, &g_formStockMoveHeader),
        Page(IDS_STOCK_PAGE_MOVE_ITEMS, &CStockItemIOPage::NewPage, &g_formStockMoveItemDetail)};
    static PageDescriptor ins[] = {
        Columns(IDS_STOCK_PRINT_IN, g_formStockInList),
        Page(IDS_STOCK_PRINT_IN, &CStockAnyProductPage::NewInListPage, &g_formStockInList),
        Columns(IDS_STOCK_PAGE_IN_DETAIL, g_formStockInDetail),
        Page(IDS_STOCK_PAGE_IN_HEADER, &CreatePropertyPageDetail, &g_formStockInHeader),
        Page(IDS_STOCK_PAGE_IN_ITEMS, &CStockItemIOPage::NewPage, &g_formStockInItemDetail)};
    static PageDescriptor outs[] = {
        Columns(IDS_STOCK_PRINT_OUT, g_formStockOutList),
        Page(IDS_STOCK_PRINT_OUT, &CStockNamePage::NewOutListPage, &g_formStockOutList),
        Columns(IDS_STOCK_PAGE_OUT_DETAIL, g_formStockOutDetail),
        Page(IDS_STOCK_PAGE_OUT_HEADER, &CreatePropertyPageDetail, &g_formStockOutHeader),
        Page(IDS_STOCK_PAGE_OUT_ITEMS, &CStockItemIOPage::NewPage, &g_formStockOutItemDetail)};
    static PageDescriptor inventories[] = {
        Columns(IDS_STOCK_PAGE_INVENTORY, g_formInventoryList),
        Page(IDS_STOCK_PAGE_INVENTORY, &CStockAnyProductPage::NewInventoryListPage, &g_formInventoryList),
        Columns(IDS_STOCK_PAGE_INVENTORY_DETAIL, g_formInventoryDetail),
        Page(IDS_STOCK_PAGE_INVENTORY_HEADER, &CreatePropertyPageDetail, &g_formInventoryHeader),
        Page(IDS_STOCK_PAGE_INVENTORY_ITEMS, &CStockItemIOPage::NewPage, &g_formInventoryItemDetail)};
    // The overview page keeps the pane that made the first call, since a static array is
    // initialised once. That fits the single global pane declared here.
    static PageDescriptor stocks[] = {
        Page(IDS_PAGE_OVERVIEW, &CStockNamePage::NewPanePage, this),
        Columns(IDS_STOCK_PAGE_DETAIL, g_formStockDetail),
        Page(IDS_STOCK_PAGE_DETAIL, &CStockPriceListPage::NewPage, &g_formStockDetail),
        Columns(IDS_STOCK_PAGE_LIST, g_formStock),
        Page(IDS_STOCK_PAGE_LIST, &CreatePropertyPageList, &g_formStock),
        Page(IDS_STOCK_PAGE_TEMPLATES, &CStockIdTemplatePage::NewPage, nullptr)};
    static PageDescriptor history[] = {Columns(IDS_STOCK_PAGE_MOVES, g_formStockProductMoveList),
                                       Columns(IDS_STOCK_PAGE_MOVE_DETAIL, g_formStockProductMoves)};
    // Each set has 8 slots and the longest list, the stocks, fills 6, so every set ends with at
    // least two nulls. The fill below does not check the size: an eighth page would use up the
    // last null, and a ninth would run into the next set.
    static void* sets[6][8] = {};
    static bool built = false;
    if (!built) {
        auto fill = [](void** set, PageDescriptor* pages, size_t count) {
            for (size_t i = 0; i < count; ++i) set[i] = &pages[i];
        };
        fill(sets[0], moves, std::size(moves));
        fill(sets[1], ins, std::size(ins));
        fill(sets[2], outs, std::size(outs));
        fill(sets[3], inventories, std::size(inventories));
        // Placed by PageSet number and not by the order of the arrays above, which declare the
        // stocks before the history.
        fill(sets[4], history, std::size(history));
        fill(sets[5], stocks, std::size(stocks));
        built = true;
    }
    // PageSet is a public field that anyone can set, so a number outside 0 to 5 gives no pages
    // instead of reading past the table.
    return PageSet >= 0 && PageSet < 6 ? sets[PageSet] : nullptr;
}

CFormStockPane::CFormStockPane() : CFormIconPane(&g_stockPane) {
    StampClassRecord();
    m_contextName = "form_stock_pane";
}

INT_PTR CFormStockPane::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormIconPane::OnInitDialog(wParam, creation);
    // Runs from the last entry to the first, because a removal shifts the entries behind it.
    // Removing number 4, for example, leaves 3 to 0 where they were, so none is skipped.
    for (int i = GetPageCount() - 1; i >= 0; --i) {
        const SwitchPage* entry = GetPage(i);
        if (entry && !entry->form) RemovePage(i);
    }
    return result;
}
