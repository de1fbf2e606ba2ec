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
#include "orders/FormLineEntry.h"

class CFormCatalogueAdd : public CFormLineEntry {
    DECLARE_CLASS_RECORD()
public:
    // centralStock: the order lines grid's central stock cursor, may be null (not owned).
    CFormCatalogueAdd(CRecordsetMaster* centralStock, const wchar_t* idProduct);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;

    // Checks and sets the line: 1 closes the dialog, 0 keeps it open.
    int Insert();

protected:
    CRecordset* ProductRow() override;
};
