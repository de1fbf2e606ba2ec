// CFormStockItemEntry: serial numbers or batches typed or scanned into one
// line of a stock document as goods come in, with the required, entered and
// remaining quantities; the list shows what the line holds. Run modally
// over the main window by whoever needs the items (a posting, the lines grid,
// the selection form's "new items").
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

    CString m_stock;  // the IDStock new item rows get

private:
    void Close(int answer);

    CModStock::CModStockItemsDocument* m_items;
    int m_modal;
    std::map<std::wstring, double> m_kept;
};
