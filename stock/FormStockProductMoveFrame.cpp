/*
 * Holds the movement pages of one product in a tabbed frame. SetProduct, called before the frame
 * opens, passes product and stock on to the pages; Activate then builds the tabs to suit the
 * product, and ExchangeData puts the product's name into the main window's title. The pages are
 * the global movement forms, which keep their own product and stock.
 */
#include "stock/FormStockProductMoveFrame.h"

#include "framework/FormOptions.h"
#include "framework/FrameworkState.h"
#include "products/ProductServices.h"
#include "resources/ClientIds.h"
#include "resources/GridIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDocList.h"
#include "stock/FormStockProductMoveDetail.h"

DEFINE_CLASS_RECORD(CFormStockProductMoveFrame, CFormSwitchWnd);

namespace {

constexpr unsigned kFrameStyle = 0x90FA000;

SwitchPageTable g_table = {kFrameStyle, IDD_CLIENT_DETAIL, IDM_BACK_OK_BAR, IDC_CLIENT_DETAIL_TABS, 0, 0, 0, 0, nullptr};

CString Text(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

void SetTitle(const wchar_t* text) {
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd && text) SetWindowTextW(g_mainFrameForm->m_hWnd, text);
}

}  // namespace

CFormStockProductMoveFrame g_formStockProductMoveFrame;

CFormStockProductMoveFrame::CFormStockProductMoveFrame() : CFormSwitchWnd(&g_table) {
    StampClassRecord();
    m_contextName = "form_stock_productmove_detail_frame";
}

void* const* CFormStockProductMoveFrame::GetDependentTable(int kind) {
    return kind == kRecordsets ? StockDocumentCursors() : nullptr;
}

void CFormStockProductMoveFrame::SetProduct(const wchar_t* idProduct, const wchar_t* idStock) {
    IdProduct = idProduct ? idProduct : L"";
    g_formStockProductMoves.SetProduct(idProduct, idStock);
    // The items page takes the new product only when it has serial numbers or batches, which is
    // also when Activate inserts that page.
    if (ProductHasSerialsOrBatches(IdProduct.Text())) g_formStockProductMoveItems.SetProduct(idProduct, idStock);
}

int CFormStockProductMoveFrame::Activate(CFormWnd* previous, unsigned flags) {
    // The pages follow the product's tracking as it is now.
    if (m_hWnd) {
        (void)RemovePage(-1);
        (void)InsertPage(0, Text(IDS_MOVE_PAGE_PRODUCTS).Text(), &g_formStockProductMoves, nullptr, 0, nullptr, 0);
        UINT items = 0;
        // Both kinds of tracking share one page and differ in its title; serial numbers win when a
        // product has both.
        if (ProductHasSerialNumbers(IdProduct.Text())) items = IDS_MOVE_PAGE_SERIALS;
        else if (ProductHasBatches(IdProduct.Text())) items = IDS_MOVE_PAGE_BATCHES;
        if (items) (void)InsertPage(0, Text(items).Text(), &g_formStockProductMoveItems, nullptr, 0, nullptr, 0);
    }
    return CFormSwitchWnd::Activate(previous, flags);
}

int CFormStockProductMoveFrame::ExchangeData(int direction) {
    // Direction 0 loads: the title becomes the product's name, or its id when the name is empty.
    // The other direction puts the main form's own title back.
    if (direction == 0) {
        const CString name = GetProductName(IdProduct.Text());
        SetTitle(name.IsEmpty() ? IdProduct.Text() : name.Text());
    } else if (g_mainFrameForm) {
        if (CString* title = GetFormTitle(g_mainFrameForm)) SetTitle(title->Text());
    }
    return CFormSwitchWnd::ExchangeData(direction);
}
