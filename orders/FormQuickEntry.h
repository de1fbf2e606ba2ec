// CFormQuickEntry: the small modal dialog in which the representative adds
// line after line to the open document by typing (or scanning) a product ID,
// an EAN code or part of a name, checking the stock and price shown and
// entering a quantity (an arithmetic expression such as 2*12). "Přidat" adds
// to the product's line, "Nová" adds a new line; the checks before a line is
// added answer as the quick-entry settings say.
#pragma once
#include <windows.h>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "orders/FormLineEntry.h"

class CFormQuickEntry : public CFormLineEntry {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kCmdHideNotInPriceList = 77;

    // centralStock: the lines grid's central stock cursor (read for the stock text).
    explicit CFormQuickEntry(CRecordsetMaster* centralStock);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void* const* GetDependentTable(int kind) override;

    // Runs the dialog over the main window as the active form; its result.
    INT_PTR DoModalOverMainWindow(CFormWnd* owner);

    // The product column searched (7 ID, 13 EAN, 21 name) and the text with its wildcard.
    int GetSearchColumn(CString& text);
    void Search();
    // The product the cursor stands on, with the quantity.
    void ShowProduct(double quantity);
    // Adds the shown product (newLine 0: to its line, 1: as a new line); 1 when a line was added.
    int Add(int newLine);
    void Clear();
    void FocusEntryField();
    void PickProduct();
    void OnScannedCode(const wchar_t* text);

    CRecordsetMaster& ProductCursor() { return m_products; }

protected:
    CRecordset* ProductRow() override { return m_products.IsOnRow() ? &m_products : nullptr; }

private:
    void ResetProductCriteria();
    int NumberOfField(int id) const;

    CRecordsetMaster m_products;
    CString m_searchText;
    int m_searchColumn = 21;
};

// The last product added to a line that already existed (shared with the product picking's scans):
// the question "already in the document" is not asked again for it.
CString& LastAddedOrderProduct();
