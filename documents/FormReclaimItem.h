// CFormReclaimItem: the serial numbers or batches of one reclamation, chosen
// in a grid run modally over the main window: the ones already reclaimed
// (ticked) and the product's stock items (not ticked); a tick takes a serial
// number or what remains of a batch, a batch's count is typed in its cell,
// and a number that is not offered can be typed in and inserted. OK writes
// the choice into the item table (pending with the reclamation); Cancel
// leaves the items as they were.
#pragma once
#include "database/RecordsetMaster.h"
#include "documents/ReclaimRules.h"
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"

class CFormReclaimItem : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    // The grid's columns (its descriptor's order; the user may move them).
    enum Column : int { kColumnTick = 0, kColumnNumber = 1, kColumnCount = 2 };

    CFormReclaimItem(double total, const wchar_t* idReclaim, const wchar_t* idProduct);
    ~CFormReclaimItem() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    void Layout(int x, int y, int width, int height) override;
    int ExchangeData(int direction) override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void ToggleCheckCell(int row, int position) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    int ApplyColumnFilters(bool resort) override;

    // Fills the grid's rows from the reclamation's items and the product's stock items.
    void LoadItems();
    // LoadItems, then the grid over the main window: 1 OK, 2 Cancel.
    INT_PTR RunModal(CFormWnd* parent);
    // The typed number with the typed quantity ("Vložit").
    void InsertItem();
    // Shows the total, the selected and the remaining quantity; insert only while something remains.
    void UpdateTotals();

    const reclaim::CItemSelection& Selection() const { return m_selection; }

private:
    // The choice's entry a grid row shows; -1 for none.
    int EntryOfRow(int row);
    int EntryOfCursor(CRecordset& rows);
    // Appends the grid row of an entry, or writes its tick and quantity again.
    void WriteRow(size_t entry, bool append);
    void Refresh();

    reclaim::CItemSelection m_selection;
    CString m_idProduct;
    CRecordsetMaster m_rows;  // the selection work table the grid shows
};
