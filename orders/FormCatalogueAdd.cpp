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

DEFINE_CLASS_RECORD(CFormCatalogueAdd, CFormWnd);

namespace {

using Prod = CDbfProduct;
constexpr int kProdPackaging = 14, kProdNoDiscount = 27, kProdPriceListOnly = 28;
constexpr int kGroupId = 7, kGroupName = 8;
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
    : CFormWnd(IDD_CATALOGUE_ADD, kFormFlags, IDM_BACK_OK_BAR), m_idProduct(idProduct ? idProduct : L""),
      m_central(centralStock) {
    StampClassRecord();
    m_contextName = "form_order_list_New";
}

int CFormCatalogueAdd::ExchangeData(int direction) {
    if (direction != 0) return 0;
    CModOrder& module = OrderModule();
    // The discount lists, "<žádný>" first.
    CRecordsetMaster& lists = SharedPriceListCursor;
    lists.SetCriteria(-1, nullptr, 0, true);
    lists.SetCriteria(CDbfPriceList::kIdType, std::make_unique<CCriteriaString>(L"D", CCriteria::kEqual), 0, false);
    CDX dx(m_hWnd, 0);
    (void)lists.FillCombo(dx, GetDlgItem(m_hWnd, IDC_CA_DISCOUNT), CDbfPriceList::kName, IDS_EMPTY_CHOICE,
                          CRecordset::kFillEmptyFirst | CRecordset::kFillFilterAlways);
    m_discountSelection = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_CA_DISCOUNT, CB_GETCURSEL, 0, 0));

    if (!FindProduct(m_idProduct)) {
        EndDialog(m_hWnd, 0);
        return 0;
    }
    CRecordsetMaster& product = SharedProductCursor;
    SetDlgItemTextW(m_hWnd, IDC_CA_ID, m_idProduct.Text());
    SetDlgItemTextW(m_hWnd, IDC_CA_EAN, product.GetField(Prod::kCode).GetText().Text());
    SetDlgItemTextW(m_hWnd, IDC_CA_NAME, product.GetField(Prod::kName).GetText().Text());
    CRecordsetMaster* groups[] = {&g_rsGroup1, &g_rsGroup2, &g_rsGroup3, &g_rsGroup4};
    for (int level = 0; level < 4; ++level) {
        const CString group = product.GetField(Prod::kGroup1 + level).GetText();
        if (!group.IsEmpty() && groups[level]->Find(group.Text(), ColumnKey(kGroupId)))
            SetDlgItemTextW(m_hWnd, IDC_CA_GROUP1 + level, groups[level]->GetField(kGroupName).GetText().Text());
    }
    const double available = StockModule().GetAvailablePcs(m_idProduct.Text(), module.IDClient.Text());
    SetDlgItemTextW(m_hWnd, IDC_CA_STOCK,
                    EntryStockText(m_idProduct, m_central, product.GetField(kProdPackaging).GetText()).Text());

    m_quantityReaction = 0;
    SetDlgItemTextW(m_hWnd, IDC_CA_PCS, L"");
    m_quantityReaction = 1;
    const int kind = module.StockKind();
    int top = static_cast<int>(available);
    if (IsServiceProduct(m_idProduct.Text()) || kind == CModOrder::kStockNone || kind == CModOrder::kStockIn ||
        module.HasOption(CModOrder::kOptionR))
        top = 32766;
    SendDlgItemMessageW(m_hWnd, IDC_CA_SPIN, UDM_SETRANGE32, 0, top + 1);
    SetFocus(GetDlgItem(m_hWnd, IDC_CA_PCS));
    SendMessageW(m_hWnd, DM_SETDEFID, IDC_CA_INSERT, 0);

    CFormQuickEntrySettings settings;
    double quantity = settings.GetDefaultPcs(m_idProduct.Text());
    if (FindLine(m_idProduct)) {
        quantity = module.LineCursor.GetField(CDbfOrderDetail::kOrderPcs).GetDouble();
        SetDlgItemTextW(m_hWnd, IDC_CA_COMMENT, module.LineCursor.GetField(CDbfOrderDetail::kComment).GetText().Text());
        SetDlgItemTextW(m_hWnd, IDC_CA_INSERT, OrderText(IDS_CATALOGUE_UPDATE).Text());
    }
    SetQuantityText(quantity);
    UpdatePrice();
    return 0;
}

void CFormCatalogueAdd::SetQuantityText(double quantity) {
    (void)RoundToAllowedQuantity(nullptr, m_idProduct.Text(), quantity, false);
    m_quantityReaction = 0;
    SetDlgItemTextW(m_hWnd, IDC_CA_PCS, TrimmedQuantityText(quantity).Text());
    m_quantityReaction = 1;
    SendDlgItemMessageW(m_hWnd, IDC_CA_PCS, EM_SETSEL, 0, -1);
}

void CFormCatalogueAdd::UpdatePrice() {
    CModOrder& module = OrderModule();
    double quantity = 0;
    CDX load(m_hWnd, 1);
    load.ExchangeDouble(IDC_CA_PCS, quantity, 2);
    m_shownPrice = 0;
    m_inclVat = 0;
    if (!m_idProduct.IsEmpty()) {
        StPreserveROWID keep(&SharedProductCursor);
        m_shownPrice = module.GetProductPrice(m_idProduct.Text(), quantity, module.PriceDate, nullptr, nullptr,
                                              &m_inclVat, nullptr);
    }
    if (module.Rounding.HasLetter(0)) m_shownPrice = module.Round(m_shownPrice, 0, false);
    CDX dx(m_hWnd, 0);
    dx.ExchangeUnitPrice(m_shownPrice);
    m_writtenPrice = CString(Text(m_hWnd, IDC_CA_PRICE).c_str());
    bool priceOn = !module.DisablePriceChange || module.HasOption(CModOrder::kOptionQ);
    bool discountOn = true;
    if (FindProduct(m_idProduct)) {
        priceOn = priceOn && SharedProductCursor.GetField(kProdPriceListOnly).GetInt() == 0;
        discountOn = SharedProductCursor.GetField(kProdNoDiscount).GetInt() == 0;
    }
    EnableWindow(GetDlgItem(m_hWnd, IDC_CA_PRICE), priceOn ? TRUE : FALSE);
    EnableWindow(GetDlgItem(m_hWnd, IDC_CA_DISCOUNT), discountOn ? TRUE : FALSE);
}

void CFormCatalogueAdd::OnDiscountChanged() {
    if (!OrderModule().CheckDiscountListForClient(m_hWnd, IDC_CA_DISCOUNT)) {
        (void)ShowOrderText(m_hWnd, IDS_ORDER_DISCOUNT_NOT_ALLOWED, MB_OK);
        SendDlgItemMessageW(m_hWnd, IDC_CA_DISCOUNT, CB_SETCURSEL, static_cast<WPARAM>(m_discountSelection), 0);
    }
    m_discountSelection = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_CA_DISCOUNT, CB_GETCURSEL, 0, 0));
}

int CFormCatalogueAdd::Insert() {
    CModOrder& module = OrderModule();
    HWND quantityField = GetDlgItem(m_hWnd, IDC_CA_PCS);
    if (m_idProduct.IsEmpty()) {
        SetFocus(GetDlgItem(m_hWnd, IDC_CA_ID));
        return 0;
    }
    const CString product = m_idProduct;
    CDX dx(m_hWnd, 1);
    SharedPriceListCursor.ExchangeComboBookmark(dx, GetDlgItem(m_hWnd, IDC_CA_DISCOUNT));
    const CString discount = SharedPriceListCursor.IsOnRow()
                                 ? SharedPriceListCursor.GetField(CDbfPriceList::kIdPriceList).GetText()
                                 : CString();
    CFormQuickEntrySettings settings;
    if (FindLine(product)) {
        if (!LastAddedOrderProduct().Equals(product.Text()) &&
            !settings.AskByCheckType(m_hWnd, settings.GetItemsExist(), IDS_ORDER_ALREADY_ADDED,
                                     IDS_ORDER_ALREADY_ADDED_ASK, 0, 0))
            return 0;
        LastAddedOrderProduct() = product;
    }
    double quantity = 0;
    if (!EvaluateQuantityExpression(Text(m_hWnd, IDC_CA_PCS), quantity) || quantity == 0 ||
        !RoundToAllowedQuantity(m_hWnd, product.Text(), quantity, false)) {
        SetFocus(quantityField);
        return 0;
    }
    const std::wstring priceText = Text(m_hWnd, IDC_CA_PRICE);
    double price = 0;
    CDX priceDx(m_hWnd, 1);
    priceDx.ExchangeDouble(IDC_CA_PRICE, price, 2);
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
        const CString rowId = module.LineCursor.IsOnRow() ? module.LineCursor.GetField(0).GetText() : CString();
        // A price counts as typed only when the field no longer holds what the dialog wrote: the shown
        // price may carry more decimals than the field shows.
        if (!CString(priceText.c_str()).Equals(m_writtenPrice.Text())) {
            CString typed;
            FormatQuantity(4, 0, price, typed);
            (void)module.SetLinePrice(m_hWnd, CModOrder::kLookupRowId | 0x30, typed.Text(), m_inclVat, 1, rowId.Text());
        }
        if (!discount.IsEmpty()) module.SetLineDiscount(m_hWnd, CModOrder::kLookupRowId | 0x30, discount.Text(), 1, rowId.Text());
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
        if (m_quantityReaction) UpdatePrice();
        return 1;
    }
    if (id == IDC_CA_DISCOUNT && code == CBN_SELCHANGE) {
        OnDiscountChanged();
        return 1;
    }
    if (code > 1) return CFormWnd::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_CA_INSERT:
        if (Insert()) EndDialog(m_hWnd, 1);
        return 1;
    case IDOK:
    case IDCANCEL: EndDialog(m_hWnd, id); return 1;
    default: break;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
