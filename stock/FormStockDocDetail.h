// CFormStockDocDetail: the lines of one stock document. Products come in
// through the picker (with quantities) or the scanner; quantities are typed
// in place or booked in the item entry form as the document's state allows;
// serial numbers and batches are entered for tracked lines. The options menu
// takes all, zeroes all, checks the items and closes the document, which
// posts it and moves it to its next state.
#pragma once
#include "framework/FormRecordsetFilter.h"
#include "platform/ScopedWin.h"

class CFormStockItem;

class CFormStockDocDetail : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormStockDocDetail(int kind, const char* contextName, CFormStockItem* itemForm);
    ~CFormStockDocDetail() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void Layout(int x, int y, int width, int height) override;
    void ResetFilter() override;
    void ActivateCell(int row, int position, int doubleClick) override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void* const* GetDependentTable(int kind) override;

    // The commands of the options menu and of the command bar.
    void AddProducts();
    int OnScannedCode(const wchar_t* text);
    void TakeAll();
    void ZeroAll();
    void CheckItems();
    // Prints the document to the preview.
    void Print();
    // 1 when the document was closed (posted or approved) and the grid left.
    int CloseDocument();
    // The options menu as the state allows it (the first popup of the kind's menu).
    HMENU OptionsMenu() const { return m_options; }

    int Kind() const { return m_kind; }

private:
    void BindModule();
    bool Ask(int entry);
    void Refresh();
    // Opens the serial numbers or batches of the line the master stands on.
    void EnterLineItems(int row);

    int m_kind;
    CFormStockItem* m_itemForm;
    HMENU m_menu = nullptr;
    HMENU m_options = nullptr;
};

extern CFormStockDocDetail g_formStockInDetail;
extern CFormStockDocDetail g_formStockOutDetail;
extern CFormStockDocDetail g_formStockMoveDetail;
extern CFormStockDocDetail g_formInventoryDetail;
// The lines grid of a kind (its columns and layout; the printout prints them).
GridDescriptor* StockDocDetailGrid(int kind);
