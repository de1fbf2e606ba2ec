// The small product services called for every order line and stock check:
// the name, the flag letters, the base unit and the allowed quantities. They
// look products up in SharedProductCursor and, except GetProductName, put it
// back where it stood.
#pragma once
#include <windows.h>

#include "foundation/String.h"

// The product's Name; empty for an unknown product. The shared cursor is left on the product.
CString GetProductName(const wchar_t* idProduct);

// True when the product exists and its Flags hold the letter (upper case, case-sensitive).
bool ProductHasBatches(const wchar_t* idProduct);           // B
bool ProductHasSerialNumbers(const wchar_t* idProduct);     // S
bool ProductHasSerialsOrBatches(const wchar_t* idProduct);  // S or B
bool ProductIgnoresStock(const wchar_t* idProduct);         // I
bool ProductHasExpiration(const wchar_t* idProduct);        // X
bool IsServiceProduct(const wchar_t* idProduct);            // V
bool IsSetProduct(const wchar_t* idProduct);                // T

// Rewrites a product and quantity into the product's base unit: the ID becomes IDUnit and the
// quantity is multiplied by PcsPerUnit when that is above 1. False, nothing changed, when the
// product is unknown or is its own unit; else whether the unit product exists (the ID is
// replaced either way).
bool ConvertToBaseUnit(CString& idProduct, double& quantity);

// Rounds the quantity to the product's allowed quantities (PcsPerOrder, "6;12;24") and reports a
// change as RoundPcs says: "A" or empty silently, "W" asking whether to keep the typed quantity,
// "N" refusing it (false, the rounded value stays), any other letter as "W" with the shorter text.
// No window, no message. Quantities are compared to 3 decimals.
bool RoundToAllowedQuantity(HWND parent, const wchar_t* idProduct, double& quantity, bool roundDown);
