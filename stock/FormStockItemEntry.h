// CFormStockItemEntry: serial numbers or batches typed or scanned into one
// line of a stock document as goods come in, with the required, entered and
// remaining quantities; the list shows what the line holds. Run modally
// over the main window by whoever needs the items (a posting, the lines grid,
// the selection form's "new items"), or shown in the main window in place of
// the item grid that holds it as a page, closing back to that grid.
#pragma once
#include <map>
#include <string>

#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"
#include "stock/ModStock.h"
#include "stock/ModStockItemsDocument.h"

class CFormStockItemEntry : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // modal 1: a dialog of its own (RunModal); 0: a page of the main window (ShowAsPage).
    CFormStockItemEntry(CModStock::CModStockItemsDocument* items, int modal);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    void ResetFilter() override;
    void ActivateCell(int row, int position, int doubleClick) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;

    // The add button: the typed identifier and quantity.
    int AddTypedItem();
    // A code from the scanner: added with quantity 1, with the sound of a recognised code or not.
    int AddScannedItem(const wchar_t* text);
    // 1 OK, 2 cancelled.
    INT_PTR RunModal(CFormWnd* parent);
    // The page: shown in the main window with what the line holds now kept for Cancel; 1 when shown.
    int ShowAsPage();
    // The page saves or drops the stock documents' lines and items as it closes (never its own
    // list of entries, a work list).
    int EnumDependents(int kind, void** out, int extra) override;
    void* const* GetDependentTable(int kind) override;

    CString m_stock;  // the IDStock new item rows get

private:
    void Close(int answer);

    CModStock::CModStockItemsDocument* m_items;
    int m_modal;
    std::map<std::wstring, double> m_kept;
};
