// CFormOrderItem: the serial numbers or batches of one product of an order,
// chosen in a grid run modally over the main window: the items already in
// the document (ticked) and the product's items on stock; ticking takes a
// serial number or a batch, a batch's count is typed in its cell, a number not
// offered can be typed in and added. OK writes the choice into the document's
// item rows; Back leaves them as they were.
#pragma once
#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"
#include "orders/OrderItemSelection.h"

class CFormOrderItem : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kColumnTick = 0, kColumnNumber = 1, kColumnCount = 2, kColumnStock = 3, kColumnExpiration = 4 };

    // maximum < 0: no limit; addAllowed (may be null) non-zero enables typing new numbers.
    CFormOrderItem(const wchar_t* idOrder, const wchar_t* idProduct, int callerValue, int* addAllowed, double maximum);
    ~CFormOrderItem() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    int Validate() override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void ActivateCell(int row, int position, int doubleClick) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void SetCellDateTime(int row, int position, const CDateTime& value) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void ToggleCheckCell(int row, int position) override;
    int ApplyColumnFilters(bool resort) override;

    // Fills the list and runs the form over the main window: 1 OK (written), 2 Back.
    virtual INT_PTR DoModalOverMainWindow(CFormWnd* owner);
    // The total of the ticked counts.
    virtual double GetEnteredTotal() const { return m_selection.Total(); }

    // Fills the grid's rows from the selection.
    void LoadItems();
    // The number and count typed under the list.
    void AddTyped();
    COrderItemSelection& Selection() { return m_selection; }

private:
    int EntryOfRow(int row);
    int EntryOfCursor(CRecordset& rows);
    void WriteRow(size_t entry, bool append);
    void UpdateLabels();
    void Refresh();

    COrderItemSelection m_selection;
    CRecordsetMaster m_rows;
};

// CFormOrderItemPcs: the count and expiration of one given serial number or batch.
class CFormOrderItemPcs : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormOrderItemPcs(const wchar_t* idProduct, const wchar_t* idItem, const CDateTime& expiration);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    int Validate() override;
    virtual INT_PTR DoModalOverMainWindow(CFormWnd* owner);

    double EnteredCount() const { return m_count; }
    const CDateTime& Expiration() const { return m_expiration; }

private:
    CString m_idProduct, m_idItem;
    double m_count = 0;
    CDateTime m_expiration;
    double m_stock = 0;
    bool m_onStock = false;
};
