// The document steps the order forms hand to the order module: a new
// document, a copy, closing or cancelling, a type change, the dependent
// dates, the line-text import, the delivered-quantity check of the lines,
// the printout, and the lines grid's product picking, catalogue and line detail. One place, so that each form calls the module the same way.
#pragma once
#include <windows.h>

class CFormOrderLines;

namespace orderdoc {

// The context's new document, numbered and dated; true when it was created (its number is then the
// module's IDOrder).
bool NewDocument(HWND window);
// Copies the context's document into a new one; true when made (the module stands on the copy).
bool CopyDocument(HWND window);
// Closes an open document or cancels a closed one; true when done.
bool CloseDocument(HWND window);
// Changes the current document's order type; true when applied.
bool ChangeOrderType(HWND window, const wchar_t* orderType);
// The dates that follow the issue or delivery date (mode as the module takes it).
void UpdateDates(int mode);
// store 0: may the VAT date be edited; 1: derives and stores it from the issue date.
int SetVatDate(int store);
void ClampVatDate();
// Imports order lines from a text file; true when lines came.
bool ImportText(HWND window, const wchar_t* path);
// The lines' ordered and delivered quantities may go on to a close; false when refused.
bool CheckDeliveredQuantities(HWND window);
// Shows the printout of the current document (proposal: not closed).
void Print(HWND window, int proposal);
// The lines grid's product picking for new lines (when the quick entry is off): 1 when it ended with OK.
int PickProducts(HWND window, CFormOrderLines& grid);
// The lines grid's catalogue (the grid's central stock cursor is grid.CentralStock()); the grid
// commits and reloads afterwards.
void OpenCatalogue(HWND window, CFormOrderLines& grid);
// The detail of one line of the grid, named by the line's ROWID (the grid's master stands on it).
void OpenLineDetail(HWND window, CFormOrderLines& grid, const wchar_t* lineRowId);

}  // namespace orderdoc
