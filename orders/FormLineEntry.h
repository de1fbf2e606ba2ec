// CFormLineEntry: what the two dialogs that add a product's line share, the
// quick line entry and the catalogue's add dialog. Both carry the same
// fields under the same ids: the quantity (an expression) with its up-down
// control, the unit price the dialog computes for the quantity, and the
// discount list. A price counts as typed only when the field no longer holds
// the text the dialog wrote itself: the computed price may carry more
// decimals than the field shows.
#pragma once
#include <windows.h>

#include <string>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/FormWnd.h"

class CFormLineEntry : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kPriceField = 1104, kStockField = 1105, kQuantityField = 1106, kQuantitySpin = 1107,
                         kDiscountBox = 1109, kGroupFields = 1163;

    CFormLineEntry(int templateId, unsigned style, int menuId, CRecordsetMaster* centralStock);

    // Writes the quantity, rounded up to what the product allows, into the quantity field.
    void SetQuantityText(double quantity);
    // The unit price for the quantity in the field, and which fields may be edited.
    void UpdatePriceAndFields();
    void OnDiscountChanged();

    const CString& ProductId() const { return m_idProduct; }
    double ShownPrice() const { return m_shownPrice; }

protected:
    // The product's row (groups, packaging, price and discount switches); null when none.
    virtual CRecordset* ProductRow() = 0;
    // The discount lists, "<žádný>" first.
    void FillDiscounts();
    // The product's group names, its stock text and the range of the quantity's up-down control.
    void ShowGroupsAndStock(CRecordset& product);
    // Empties the quantity field without recomputing the price.
    void EmptyQuantity();
    // IDPriceList of the chosen discount list; empty for none.
    CString ChosenDiscount();
    // After the line (by ROWID) took the quantity: the typed price and the chosen discount list.
    void ApplyTypedPriceAndDiscount(const CString& rowId, const std::wstring& priceText, double price,
                                    const CString& discount);
    // The price field read as a number.
    double TypedPrice();

    CString m_idProduct;
    CRecordsetMaster* m_central;  // the lines grid's central stock cursor, may be null; not owned
    int m_discountSelection = 0;
    double m_shownPrice = 0;
    int m_inclVat = 0;
    int m_quantityReaction = 1;
    CString m_writtenPrice;  // the price text the dialog itself put into the price field
};
