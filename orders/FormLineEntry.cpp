/*
 * Keeps the entry fields of one product line in step with the open document: discount choices,
 * group names, stock, quantity and the unit price that follows from the quantity. A derived dialog
 * supplies the product row, sets m_idProduct and decides when the steps run. UpdatePriceAndFields
 * leaves the price text it wrote in m_writtenPrice and the VAT flag in m_inclVat.
 * ApplyTypedPriceAndDiscount relies on both, so the price must have been computed before a line is
 * given its typed price.
 */
#include "orders/FormLineEntry.h"

#include <commctrl.h>

#include <memory>

#include "database/Criteria.h"
#include "foundation/DX.h"
#include "orders/LineEntryChecks.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "products/ProductServices.h"
#include "resources/GridIds.h"
#include "resources/OrderFormIds.h"
#include "stock/ModStock.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormLineEntry, CFormWnd);

namespace {

constexpr int kProdPackaging = 14, kProdNoDiscount = 27, kProdPriceListOnly = 28;
constexpr int kGroupId = 7, kGroupName = 8;

}  // namespace

CFormLineEntry::CFormLineEntry(int templateId, unsigned style, int menuId, CRecordsetMaster* centralStock)
    : CFormWnd(templateId, style, menuId), m_central(centralStock) {}

void CFormLineEntry::FillDiscounts() {
    CRecordsetMaster& lists = SharedPriceListCursor;
    // The cursor is shared with other users, so its criteria are set again on each fill instead of
    // being taken as they were left.
    lists.SetCriteria(-1, nullptr, 0, true);
    lists.SetCriteria(CDbfPriceList::kIdType, std::make_unique<CCriteriaString>(L"D", CCriteria::kEqual), 0, false);
    CDX dx(m_hWnd, 0);
    (void)lists.FillCombo(dx, GetDlgItem(m_hWnd, kDiscountBox), CDbfPriceList::kName, IDS_EMPTY_CHOICE,
                          CRecordset::kFillEmptyFirst | CRecordset::kFillFilterAlways);
    // This index is what OnDiscountChanged goes back to when the client may not have the chosen
    // list.
    m_discountSelection = static_cast<int>(SendDlgItemMessageW(m_hWnd, kDiscountBox, CB_GETCURSEL, 0, 0));
}

void CFormLineEntry::ShowGroupsAndStock(CRecordset& product) {
    CModOrder& module = OrderModule();
    CRecordsetMaster* groups[] = {&g_rsGroup1, &g_rsGroup2, &g_rsGroup3, &g_rsGroup4};
    // Columns, group cursors and control ids run in parallel: level 2 reads kGroup1 + 2, searches
    // g_rsGroup3 and writes field 1165. A group that is empty or not found leaves its field
    // untouched.
    for (int level = 0; level < 4; ++level) {
        const CString group = product.GetField(CDbfProduct::kGroup1 + level).GetText();
        if (!group.IsEmpty() && groups[level]->Find(group.Text(), ColumnKey(kGroupId)))
            SetDlgItemTextW(m_hWnd, kGroupFields + level, groups[level]->GetField(kGroupName).GetText().Text());
    }
    const double available = StockModule().GetAvailablePcs(m_idProduct.Text(), module.IDClient.Text());
    SetDlgItemTextW(m_hWnd, kStockField,
                    EntryStockText(m_idProduct, m_central, product.GetField(kProdPackaging).GetText()).Text());
    EmptyQuantity();
    // The up-down control steps up to what is available, unless the stock does not limit the line.
    const int kind = module.StockKind();
    // The cast drops the fraction before one is added, so 7.4 available pieces give a top of 8.
    int top = static_cast<int>(available) + 1;
    if (IsServiceProduct(m_idProduct.Text()) || kind == CModOrder::kStockNone || kind == CModOrder::kStockIn ||
        module.HasOption(CModOrder::kOptionR))
        top = 32767;
    SendDlgItemMessageW(m_hWnd, kQuantitySpin, UDM_SETRANGE32, 0, top);
}

void CFormLineEntry::EmptyQuantity() {
    // An edit control sends its change notification before SetDlgItemTextW returns, so lowering
    // the flag around this one call is enough to tell the dialog's own text from typing.
    m_quantityReaction = 0;
    SetDlgItemTextW(m_hWnd, kQuantityField, L"");
    m_quantityReaction = 1;
}

// The rounding changes the local quantity in place, and the field gets the rounded value. The
// price is not touched here; UpdatePriceAndFields reads the quantity back from the field, so it
// has to run afterwards.
void CFormLineEntry::SetQuantityText(double quantity) {
    (void)RoundToAllowedQuantity(nullptr, m_idProduct.Text(), quantity, false);
    m_quantityReaction = 0;
    SetDlgItemTextW(m_hWnd, kQuantityField, TrimmedQuantityText(quantity).Text());
    m_quantityReaction = 1;
    // The whole text is selected so that the next typed digit replaces it.
    SendDlgItemMessageW(m_hWnd, kQuantityField, EM_SETSEL, 0, -1);
}

void CFormLineEntry::UpdatePriceAndFields() {
    CModOrder& module = OrderModule();
    double quantity = 0;
    CDX load(m_hWnd, 1);
    load.ExchangeDouble(kQuantityField, quantity, 2);
    // Without a product the price and the VAT flag stay at zero, and the zero price is still
    // written to the field.
    m_shownPrice = 0;
    m_inclVat = 0;
    if (!m_idProduct.IsEmpty())
        m_shownPrice = module.GetProductPrice(m_idProduct.Text(), quantity, module.PriceDate, nullptr, nullptr,
                                              &m_inclVat, nullptr);
    if (module.Rounding.HasLetter(0)) m_shownPrice = module.Round(m_shownPrice, 0, false);
    CDX dx(m_hWnd, 0);
    dx.ExchangeUnitPrice(m_shownPrice);
    // The text is read back from the control, not formatted a second time, so the later comparison
    // is against exactly what the exchange put there.
    m_writtenPrice = CString(GetDlgItemString(m_hWnd, kPriceField).c_str());
    bool priceOn = !module.DisablePriceChange || module.HasOption(CModOrder::kOptionQ);
    bool discountOn = true;
    CRecordset* product = m_idProduct.IsEmpty() ? nullptr : ProductRow();
    if (product) {
        // The product's switch can only take the right away: a price-list-only product keeps the
        // field disabled even when kOptionQ lifts DisablePriceChange.
        priceOn = priceOn && product->GetField(kProdPriceListOnly).GetInt() == 0;
        discountOn = product->GetField(kProdNoDiscount).GetInt() == 0;
    }
    EnableWindow(GetDlgItem(m_hWnd, kPriceField), priceOn ? TRUE : FALSE);
    EnableWindow(GetDlgItem(m_hWnd, kDiscountBox), discountOn ? TRUE : FALSE);
}

// A refused choice is undone by index. CB_SETCURSEL sends no selection notification, so this does
// not call itself again.
void CFormLineEntry::OnDiscountChanged() {
    if (!OrderModule().CheckDiscountListForClient(m_hWnd, kDiscountBox)) {
        (void)ShowOrderText(m_hWnd, IDS_ORDER_DISCOUNT_NOT_ALLOWED, MB_OK);
        SendDlgItemMessageW(m_hWnd, kDiscountBox, CB_SETCURSEL, static_cast<WPARAM>(m_discountSelection), 0);
    }
    // Reading the selection back covers both outcomes: the accepted index or the restored one.
    m_discountSelection = static_cast<int>(SendDlgItemMessageW(m_hWnd, kDiscountBox, CB_GETCURSEL, 0, 0));
}

// Reading the combo moves the shared price list cursor as a side effect; when it ends up on no
// row, the result is empty.
CString CFormLineEntry::ChosenDiscount() {
    CDX dx(m_hWnd, 1);
    SharedPriceListCursor.ExchangeComboBookmark(dx, GetDlgItem(m_hWnd, kDiscountBox));
    return SharedPriceListCursor.IsOnRow() ? SharedPriceListCursor.GetField(CDbfPriceList::kIdPriceList).GetText()
                                           : CString();
}

double CFormLineEntry::TypedPrice() {
    double price = 0;
    CDX dx(m_hWnd, 1);
    dx.ExchangeDouble(kPriceField, price, 2);
    return price;
}

void CFormLineEntry::ApplyTypedPriceAndDiscount(const CString& rowId, const std::wstring& priceText, double price,
                                               const CString& discount) {
    CModOrder& module = OrderModule();
    // Texts are compared, not numbers. If 12.3456 was computed and the field shows 12.35, an
    // untouched field causes no SetLinePrice call and the line keeps its full price.
    if (!CString(priceText.c_str()).Equals(m_writtenPrice.Text())) {
        CString typed;
        FormatQuantity(4, 0, price, typed);
        (void)module.SetLinePrice(m_hWnd, CModOrder::kLookupRowId | 0x30, typed.Text(), m_inclVat, 1, rowId.Text());
    }
    if (!discount.IsEmpty()) module.SetLineDiscount(m_hWnd, CModOrder::kLookupRowId | 0x30, discount.Text(), 1, rowId.Text());
}
