/*
 * Lists the products found in stock document lines on one stock and opens the movements of a
 * chosen one. IdStock drives the form: Activate gives it a default, the combo changes it through
 * ExchangeData, and ResetFilter turns it into criteria on the documents module's DetailCursor.
 * OpenDetailForm then hands product and stock to g_formStockProductMoveFrame before the frame is
 * shown.
 */
#include "stock/FormStockProductMoveList.h"

#include "database/Criteria.h"
#include "foundation/DX.h"
#include "framework/FrameworkState.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDocList.h"
#include "stock/FormStockProductMoveFrame.h"
#include "stock/ModStock.h"
#include "stock/TopRowLayout.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockProductMoveList, CFormStockGridBase);

namespace {

using Line = CDbfStockIODetail;

constexpr unsigned kListStyle = 0x98FA000;  // the stock combo goes below the command bar
constexpr int kProductLookup = 0xFF;
constexpr int kProductNickname = 20;
constexpr int kProductComment = 24;

// Reads a field of the product record through the line's IdProduct, since document lines are what
// the grid walks.
GridColumn Product(int field) { return GridColumnOf(LookupField(kProductLookup, field), GridColumn::kKindText, Line::kIdProduct); }

GridColumn g_columns[] = {GridColumnOf(Line::kIdProduct), Product(CDbfProduct::kName), Product(kProductComment),
                          Product(kProductNickname)};
GridDescriptor g_grid = {IDS_MOVE_PRODUCT_COLUMNS, 4, g_columns, nullptr, kListStyle, IDD_STOCK_PRODUCT_MOVES,
                         IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};

}  // namespace

CFormStockProductMoveList g_formStockProductMoveList;

CFormStockProductMoveList::CFormStockProductMoveList()
    : CFormStockGridBase(&g_grid, &g_formStockProductMoveFrame, (1u << 3) | (1u << 4), 0) {
    StampClassRecord();
    m_contextName = "form_stock_productmove_list";
    m_mode |= kModeRowsOpenDetail;
    m_mode &= ~(kModeAdd | kModeDelete | kModeChange);
}

CRecordsetMaster& CFormStockProductMoveList::ModuleCursor() { return StockDocumentsModule().DetailCursor; }

int CFormStockProductMoveList::Activate(CFormWnd* previous, unsigned flags) {
    // The default is taken only while no stock is set, so an earlier choice survives leaving the
    // form.
    if (IdStock.IsEmpty()) IdStock = StockModule().GetMobileStockId();
    if (m_hWnd) FillStockCombo(m_hWnd, IDC_MOVE_STOCK);
    return CFormStockGridBase::Activate(previous, flags);
}

int CFormStockProductMoveList::ExchangeData(int direction) {
    if (m_hWnd) {
        CDX dx(m_hWnd, direction);
        dx.ExchangeComboCode(GetDlgItem(m_hWnd, IDC_MOVE_STOCK), IdStock, 10, L' ');
        // The list is read-only, the stock choice is not.
        EnableWindow(GetDlgItem(m_hWnd, IDC_MOVE_STOCK), TRUE);
    }
    m_mode &= ~(kModeAdd | kModeDelete | kModeChange);
    return CFormRecordsetFilter::ExchangeData(direction);
}

void CFormStockProductMoveList::ResetFilter() {
    BindModule();
    // Goes first because it resets the cursor's criteria; the distinct criterion added below then
    // leaves one line for each product, so a product on five lines shows once.
    CModStock::SetRecordsetKeyCriterion(*m_master, IdStock.Text());
    (void)StockModule().SelectStock(IdStock.Text(), 1);
    m_master->SetCriteria(Line::kIdProduct, std::make_unique<CCriteriaDistinct>(), 0, false);
}

void CFormStockProductMoveList::OpenDetailForm(int row) {
    // -1 stands for the selected row, and opens nothing unless exactly one is selected.
    if (row == -1) {
        const std::vector<int> rows = SelectedRows();
        if (rows.size() != 1) return;
        row = rows[0];
    }
    if (!m_master || !MoveToRow(m_master, row)) return;
    // Has to precede the base call: the frame builds its tabs from the product it holds when it is
    // activated.
    g_formStockProductMoveFrame.SetProduct(m_master->GetField(Line::kIdProduct).GetText().Text(), IdStock.Text());
    CFormRecordsetFilter::OpenDetailForm(row);
}

LRESULT CFormStockProductMoveList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_MOVE_STOCK && code == CBN_SELENDOK) {
        // The order matters: the combo is saved into IdStock, ResetFilter reads it, and the sorted
        // rows of the former stock are dropped before the filter is applied anew.
        ExchangeData(1);
        ResetFilter();
        ForgetSortedSource();
        (void)ApplyColumnFilters(true);
        if (m_list.m_hWnd) SetFocus(m_list.m_hWnd);
        return 1;
    }
    // Menu commands and button clicks arrive with code 0 and accelerators with 1.
    if (code <= 1 && (id == IDOK || id == IDCANCEL)) {
        (void)CloseListForm(this, id);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

void CFormStockProductMoveList::Layout(int x, int y, int width, int height) {
    CFormRecordsetFilter::Layout(x, y, width, height);
    static const int kTopRow[] = {IDC_MOVE_STOCK_LABEL, IDC_MOVE_STOCK};
    PlaceTopRow(m_hWnd, m_list.m_hWnd, kTopRow, 2);
}
