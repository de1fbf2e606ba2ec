/*
 * Keeps one unowned global pointer; a later registration simply replaces the earlier one.
 */
#include "stock/StockItemEntry.h"

namespace {
IStockItemEntry* g_entry = nullptr;
}

void RegisterStockItemEntry(IStockItemEntry* entry) { g_entry = entry; }
IStockItemEntry* StockItemEntry() { return g_entry; }
