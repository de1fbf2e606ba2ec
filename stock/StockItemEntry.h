// The entry of a tracked line's serial numbers and batches during a posting.
// The stock forms register the entry forms; until then (and in the program's
// quiet paths) nothing is asked and a posting that needs an entry fails.
#pragma once
#include <windows.h>

#include "stock/ModStock.h"

class IStockItemEntry {
public:
    enum class Variant { kIn, kOut, kInventory };
    virtual ~IStockItemEntry() = default;
    // Lets the user enter the items of the line (the items object is loaded for it, its bound cursor
    // showing the line's item rows) on the document's stock, modally; false when cancelled.
    virtual bool EnterItems(Variant variant, CModStock::CModStockItemsDocument& items, const wchar_t* idStock) = 0;
};

// The registered entry (null: none); registering null removes it.
void RegisterStockItemEntry(IStockItemEntry* entry);
IStockItemEntry* StockItemEntry();
