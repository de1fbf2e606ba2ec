// What the serial-number and batch forms decide, apart from their windows:
// an item typed or scanned into the entry form, a quantity chosen in the
// selection form, and whether and how either form may close.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "foundation/String.h"
#include "stock/ModStock.h"
#include "stock/ModStockItemsDocument.h"

namespace stockitems {

// The typed quantity of a batch: a decimal ("," or "."), 1 when the text is no number.
double ParseEntryQuantity(const wchar_t* text);

// The product's unit (Packaging); empty for an unknown product.
CString ProductPackaging(const wchar_t* idProduct);

// Whether the entry form may take more: not when the document is strict and nothing remains.
bool CanAddMore(CModStock::CModStockItemsDocument& items);

// Adds the item with the quantity (serial numbers always 1) to the document through the items
// document's checks; quantities below 0.001 add nothing. New rows get the stock, the document and
// the product. The expiration comes from the stock's row of that item when there is one.
bool AddItem(CModStock::CModStockItemsDocument& items, const wchar_t* idItem, double quantity, const wchar_t* idStock);

// The selection form's quantity for an item: what the items document accepts, else the most it
// would accept, else nothing. True when the document changed.
bool ChooseQuantity(CModStock::CModStockItemsDocument& items, const wchar_t* idItem, double quantity,
                    const wchar_t* idStock, HWND owner);
// Sets an item's quantity in the document (0 removes it) and fills a new row's keys.
void SetEntry(CModStock::CModStockItemsDocument& items, const wchar_t* idItem, double quantity, const wchar_t* idStock,
              const CDateTime* date);

// How a form's OK or Cancel ends: it stays open, or closes with 1 (OK) or 2 (cancelled).
enum CloseAnswer : int { kStay = 0, kClosedOk = 1, kClosedCancel = 2 };
// The entry form: OK asks the mismatch question when the items do not cover a strict requirement
// (Yes closes cancelled); Cancel asks first whether to give up, puts the items back as they were
// (kept) and then ends as OK does.
CloseAnswer EntryOk(CModStock::CModStockItemsDocument& items, HWND owner);
CloseAnswer EntryCancel(CModStock::CModStockItemsDocument& items, const std::map<std::wstring, double>& kept,
                        const wchar_t* idStock, HWND owner);
// The selection form: OK of a strict document whose total is not the requirement (to 3 decimals)
// asks whether to correct it (Yes stays); Cancel of a strict document asks first.
CloseAnswer SelectOk(CModStock::CModStockItemsDocument& items, HWND owner);
CloseAnswer SelectCancel(CModStock::CModStockItemsDocument& items, HWND owner);

// The items the document holds now (IDItem -> quantity), to put back on Cancel.
std::map<std::wstring, double> KeepItems(CModStock::CModStockItemsDocument& items);

}  // namespace stockitems
