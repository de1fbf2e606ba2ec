// CFormStockDocList: the documents of one kind (stock-in, stock-out, move,
// inventory) on one chosen stock in one chosen state. The state and stock
// combos re-filter at once; the chosen state decides what the list and the
// document forms allow. A new document is numbered from the kind's template
// and opens its header.
#pragma once
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"

class CFormStockDocList : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormStockDocList(int kind, const char* contextName, CFormWnd* header);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void Layout(int x, int y, int width, int height) override;
    void ResetFilter() override;
    void* const* GetDependentTable(int kind) override;

    // Creates a new document in the chosen stock and state and opens its header.
    void NewDocument();

    int Kind() const { return m_kind; }
    int ChosenState() const { return m_state; }
    const CString& ChosenStock() const { return m_stock; }
    int* AddAnyProduct() { return &m_addAnyProduct; }

private:
    void BindModule();

    int m_kind;
    int m_state = 0;
    CString m_stock;
    int m_addAnyProduct = 1;
    CFormWnd* m_header;
};

extern CFormStockDocList g_formStockInList;
extern CFormStockDocList g_formStockOutList;
extern CFormStockDocList g_formStockMoveList;
extern CFormStockDocList g_formInventoryList;
// Fills a combo with every stock: IDStock, Label and Comment in columns.
void FillStockCombo(HWND dialog, int controlId);
// The list of a kind (1 to 4); null for others.
CFormStockDocList* StockDocList(int kind);
// The header, detail, item and document cursors of both stock modules, null-ended: what every
// stock document form commits or discards together.
void* const* StockDocumentCursors();
