// CFormStockItemSelect: choosing among the serial numbers and batches that
// the stock or the document already holds, as goods go out, move or are
// counted: a tick enters a serial number, a typed quantity a batch (lowered
// to what is there); take all and clear all; for an inventory new items can
// be typed in the entry form. Run modally over the main window.
#pragma once
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"
#include "stock/ModStock.h"
#include "stock/ModStockItemsDocument.h"

class CFormStockItemSelect : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kCmdTakeAll = 69;
    static constexpr int kCmdClearAll = 70;

    explicit CFormStockItemSelect(CModStock::CModStockItemsDocument* items);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    void ResetFilter() override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void ToggleCheckCell(int row, int position) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    int GetCellCheckState(int row, int position) override;

    // The quantity of the listed entry at a row (a tick: 1 or 0).
    void SetRowQuantity(int row, double quantity);
    // Every listed entry takes what is there (take) or goes (clear).
    void TakeOrClearAll(bool take);
    // 1 OK, 2 cancelled.
    INT_PTR RunModal(CFormWnd* parent);

    CString m_stock;  // the IDStock new item rows get

private:
    void RefreshItems();
    double DocumentQuantity(const wchar_t* idItem);

    CModStock::CModStockItemsDocument* m_items;
};
