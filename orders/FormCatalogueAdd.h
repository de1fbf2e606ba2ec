// CFormCatalogueAdd: the small dialog the catalogue opens for a product's
// "addProduct?" link. It shows the product with its groups, stock and price,
// takes a quantity (an arithmetic expression such as 2*12), a discount list,
// a unit price and a comment, runs the checks of the quick line entry and
// sets the product's line in the open document to the quantity: a product
// that already has a line starts from it, and its button reads
// "Aktualizovat".
#pragma once
#include <windows.h>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/FormWnd.h"

class CFormCatalogueAdd : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    // centralStock: the order lines grid's central stock cursor, may be null (not owned).
    CFormCatalogueAdd(CRecordsetMaster* centralStock, const wchar_t* idProduct);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;

    // Writes the quantity, rounded up to what the product allows, into the quantity field.
    void SetQuantityText(double quantity);
    // The unit price for the quantity in the field, and which fields may be edited.
    void UpdatePrice();
    // Checks and sets the line: 1 closes the dialog, 0 keeps it open.
    int Insert();

    double ShownPrice() const { return m_shownPrice; }

private:
    void OnDiscountChanged();

    CString m_idProduct;
    CRecordsetMaster* m_central;
    int m_discountSelection = 0;
    double m_shownPrice = 0;
    int m_inclVat = 0;
    int m_quantityReaction = 1;
    CString m_writtenPrice;  // the price text the dialog itself put into the price field
};
