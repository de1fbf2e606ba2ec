// What the quick line entry and the catalogue's add dialog check before a
// product's line gets a typed quantity: the quantity as an arithmetic
// expression, the three stock checks (no stock movement but a limit, the
// minimum left on stock, overdrawing the stock) answered as the quick-entry
// settings say, and the question for a product the price list does not know.
// One place, so that both dialogs refuse and ask alike.
#pragma once
#include <windows.h>

#include <string>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"

// The text evaluated as an arithmetic expression (',' read as '.'); false when it is none.
bool EvaluateQuantityExpression(std::wstring text, double& value);
// A quantity with up to three decimals, trailing zeros dropped.
CString TrimmedQuantityText(double value);
// The available quantity of the product for the document's client; with a central stock cursor
// and a mobile stock other than the central one " / " and the central quantity; then the packaging.
CString EntryStockText(const CString& idProduct, CRecordsetMaster* central, const CString& packaging);
// The stock checks a, b and c for the quantity; false when refused (the focus is then on quantityField).
bool PassesEntryStockChecks(HWND window, const CString& idProduct, double quantity, HWND quantityField);
// A product with neither an action price nor a price-list price asks whether to add it all the
// same; false when answered No (the focus is then on quantityField).
bool ConfirmEntryPriceList(HWND window, const CString& idProduct, double quantity, HWND quantityField);
