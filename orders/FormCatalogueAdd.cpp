/*
 * Puts one product into the open document or changes the line that already has it. ExchangeData(0)
 * shows the product, takes over an existing line and works out the first price; changes of
 * quantity or discount recompute it through OnCommand. Insert checks the entries, writes the line
 * and lets the dialog close. The shared product cursor and the order module's line cursor carry
 * the rows between these steps, so a lookup has to place them before they are read.
 */
#include "orders/FormCatalogueAdd.h"

#include <commctrl.h>

#include <cmath>
#include <memory>
#include <string>

#include "database/Criteria.h"
#include "database/StPreserve.h"
#include "foundation/DX.h"
#include "framework/FrameworkState.h"
#include "orders/FormQuickEntry.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/LineEntryChecks.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "products/ProductServices.h"
#include "resources/CatalogueIds.h"
#include "resources/GridIds.h"
#include "resources/OrderFormIds.h"
#include "resources/OrderLineIds.h"
#include "resources/OrderModuleIds.h"
#include "stock/ModStock.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormCatalogueAdd, CFormLineEntry);

namespace {

using Prod = CDbfProduct;
constexpr unsigned kFormFlags = 0x0C00A001;

std::wstring Text(HWND dialog, int id) { return GetDlgItemString(dialog, id); }

// The product row of the shared product cursor; false when there is none.
bool FindProduct(const CString& idProduct) {
    return !idProduct.IsEmpty() && SharedProductCursor.Find(idProduct.Text(), ColumnKey(Prod::kIdProduct));
}

// The document's line of the product, the module's line cursor on it; false when it has none.
bool FindLine(const CString& idProduct) { return OrderModule().FindOwnLine(idProduct); }

}  // namespace

CFormCatalogueAdd::CFormCatalogueAdd(CRecordsetMaster* centralStock, const wchar_t* idProduct)
    : CFormLineEntry(IDD_CATALOGUE_ADD, kFormFlags, IDM_BACK_OK_BAR, centralStock) {
    StampClassRecord();
    m_idProduct = idProduct ? idProduct : L"";
    m_contextName = "form_order_list_New";
}

// Looks the product up again at each call instead of relying on the shared cursor's position, so a
// call may move that cursor.
CRecordset* CFormCatalogueAdd::ProductRow() { return FindProduct(m_idProduct) ? &SharedProductCursor : nullptr; }

int CFormCatalogueAdd::ExchangeData(int direction) {
    // Nothing is stored from here; Insert does the writing.
    if (direction != 0) return 0;
    CModOrder& module = OrderModule();
    FillDiscounts();
    // A product that cannot be found closes the dialog with result 0 before any field is filled.
    if (!FindProduct(m_idProduct)) {
        EndDialog(m_hWnd, 0);
        return 0;
    }
    CRecordsetMaster& product = SharedProductCursor;
    SetDlgItemTextW(m_hWnd, IDC_CA_ID, m_idProduct.Text());
    SetDlgItemTextW(m_hWnd, IDC_CA_EAN, product.GetField(Prod::kCode).GetText().Text());
    SetDlgItemTextW(m_hWnd, IDC_CA_NAME, product.GetField(Prod::kName).GetText().Text());
    ShowGroupsAndStock(product);
    SetFocus(GetDlgItem(m_hWnd, IDC_CA_PCS));
    SendMessageW(m_hWnd, DM_SETDEFID, IDC_CA_INSERT, 0);

    CFormQuickEntrySettings settings;
    double quantity = settings.GetDefaultPcs(m_idProduct.Text());
    // An existing line overrides the default quantity, brings its comment along and turns the
    // insert button into an update button.
    if (FindLine(m_idProduct)) {
        quantity = module.LineCursor.GetField(CDbfOrderDetail::kOrderPcs).GetDouble();
        SetDlgItemTextW(m_hWnd, IDC_CA_COMMENT, module.LineCursor.GetField(CDbfOrderDetail::kComment).GetText().Text());
        SetDlgItemTextW(m_hWnd, IDC_CA_INSERT, OrderText(IDS_CATALOGUE_UPDATE).Text());
    }
    SetQuantityText(quantity);
    {
        // The guard returns the shared cursor to this product in case the price calculation moves
        // it.
        StPreserveROWID keep(&SharedProductCursor);
        UpdatePriceAndFields();
    }
    return 0;
}

int CFormCatalogueAdd::Insert() {
    CModOrder& module = OrderModule();
    HWND quantityField = GetDlgItem(m_hWnd, IDC_CA_PCS);
    if (m_idProduct.IsEmpty()) {
        SetFocus(GetDlgItem(m_hWnd, IDC_CA_ID));
        return 0;
    }
    const CString product = m_idProduct;
    const CString discount = ChosenDiscount();
    CFormQuickEntrySettings settings;
    if (FindLine(product)) {
        // The question about an existing line is skipped when the product is the one last added.
        // Agreeing records it as such, so changing the same line again does not ask again.
        if (!LastAddedOrderProduct().Equals(product.Text()) &&
            !settings.AskByCheckType(m_hWnd, settings.GetItemsExist(), IDS_ORDER_ALREADY_ADDED,
                                     IDS_ORDER_ALREADY_ADDED_ASK, 0, 0))
            return 0;
        LastAddedOrderProduct() = product;
    }
    double quantity = 0;
    // Zero is refused before rounding. Rounding may change the quantity, and the stock and price
    // list checks below work with the rounded one.
    if (!EvaluateQuantityExpression(Text(m_hWnd, IDC_CA_PCS), quantity) || quantity == 0 ||
        !RoundToAllowedQuantity(m_hWnd, product.Text(), quantity, false)) {
        SetFocus(quantityField);
        return 0;
    }
    const std::wstring priceText = Text(m_hWnd, IDC_CA_PRICE);
    const double price = TypedPrice();
    // Compares with a tolerance: 0.0004 counts as zero, 0.01 does not.
    if (module.DisableZeroPrice && std::fabs(price) < 0.001) {
        (void)ShowOrderText(m_hWnd, IDS_ORDER_ZERO_PRICE, MB_OK | MB_ICONERROR);
        SetFocus(GetDlgItem(m_hWnd, IDC_CA_PRICE));
        return 0;
    }
    const CString comment(Text(m_hWnd, IDC_CA_COMMENT).c_str());
    if (!PassesEntryStockChecks(m_hWnd, product, quantity, quantityField)) return 0;
    if (!ConfirmEntryPriceList(m_hWnd, product, quantity, quantityField)) return 0;

    // The line gets the quantity, not the quantity added to it.
    if (module.AddProduct(m_hWnd, CModOrder::kLookupProduct | 0x20, quantity, nullptr, 1, 1, product.Text())) {
        // The row ID is taken at once, while the line cursor is still on the line just written.
        // Applying price and discount may move the cursor, so the line is looked up again by this
        // ID before its comment is stored.
        const CString rowId = module.LineCursor.IsOnRow() ? module.LineCursor.GetField(0).GetText() : CString();
        ApplyTypedPriceAndDiscount(rowId, priceText, price, discount);
        if (module.GetOrderRecord(CModOrder::kLookupRowId, rowId.Text(), nullptr, 0)) {
            module.LineCursor.GetField(CDbfOrderDetail::kComment).SetText(comment.Text());
            (void)module.LineCursor.Update();
        }
        (void)module.CheckTotalLimits(m_hWnd, 0);
    }
    return 1;
}

LRESULT CFormCatalogueAdd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_CA_PCS && code == EN_CHANGE) {
        // EN_CHANGE also comes when the program sets the text; the flag tells whether the change
        // is to be answered.
        if (m_quantityReaction) UpdatePriceAndFields();
        return 1;
    }
    if (id == IDC_CA_DISCOUNT && code == CBN_SELCHANGE) {
        OnDiscountChanged();
        return 1;
    }
    if (code > 1) return CFormLineEntry::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_CA_INSERT:
        // A result of 0 means an entry was refused or a question declined, and the dialog stays
        // open for correction.
        if (Insert()) EndDialog(m_hWnd, 1);
        return 1;
    case IDOK:
    case IDCANCEL: EndDialog(m_hWnd, id); return 1;
    default: break;
    }
    return CFormLineEntry::OnCommand(wParam, lParam);
}
