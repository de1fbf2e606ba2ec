// How a product row looks in the product lists and pickers: its colours from
// the "#RRGGBB#RRGGBB" tag (text, then background) in the Value of its group
// rows, else from its flag letters; and the text of a stock quantity cell.
#pragma once
#include <windows.h>

#include "foundation/String.h"

class CRecordset;
class CRecordsetMaster;

struct ProductColours {
    COLORREF text = 0;
    COLORREF background = 0;
    bool hasText = false;
    bool hasBackground = false;
};

// Fills the colours the tag gives and the result has not set yet ("#FF0000#FFFFFF": red text on
// white; one number gives the text colour only). A text that is no such tag changes nothing.
void ApplyColourTag(const wchar_t* tag, ProductColours& colours);

// The row colours of the product the recordset stands on: Group1's Value, then Group2's for what
// is still unset, then by the flags (S or B green, V blue, T, M or R red). flagsOnlyWithoutText:
// the flag colours apply only while the text colour is unset (the product list); otherwise they
// fill whichever of the two is unset (the picker).
ProductColours GetProductColours(CRecordset& product, CRecordsetMaster& group1, CRecordsetMaster& group2,
                                 bool flagsOnlyWithoutText);

// A stock quantity as the lists show it: at most three decimals, trailing zeros removed.
CString FormatStockQuantity(double pcs);
// The StockPcs of the product's row in the stock recordset (sorted by IDProduct in slot 0 on
// first use); empty when it has no row.
CString StockCellText(CRecordsetMaster& stock, const CString& idProduct);
