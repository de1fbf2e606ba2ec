// CFormOrderLines: the lines page of the order document form. A grid over
// the shared line cursor showing the lines of the open document with their
// product, stock, price and action cells; quantities, delivered quantities,
// the discount list and the unit price are edited in place through the order
// module, lines are deleted and renumbered, new ones come from the quick
// entry (or the product picking), the catalogue or a scanned code, and
// tracked lines open their serial numbers or batches. A read-only field in
// the command bar shows the document's total.
#pragma once
#include <windows.h>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/FormRecordsetFilter.h"

class CFormOrderLines : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kColumnCount = 44;
    // Positions of the descriptor the grid treats itself.
    enum Column : int {
        kColLine = 0, kColProduct = 1, kColOrderPcs = 2, kColCargo = 3, kColDelivered = 4, kColDiscount = 5,
        kColComment = 6, kColUnitPrice = 7, kColActionPrice = 8, kColGroupName1 = 20, kColCentral = 25,
        kColMobile = 26, kColAvailable = 27, kColListPrice = 28, kColBase = 29, kColPriceBase = 30, kColTotal = 31,
        kColDiscounted = 32, kColProposal = 40, kColAction = 41, kColActionStart = 42, kColActionEnd = 43,
    };
    // Commands besides the list's own.
    static constexpr int kCmdRecalc = 73;
    static constexpr int kCmdCatalogue = 89;
    static constexpr int kCmdLineDetail = 3093;
    static constexpr int kCmdReplace = 40027;
    static constexpr int kTotalFieldId = 600;
    // Row colours: an action line (option A), a serial- or batch-tracked product.
    static constexpr COLORREF kActionColour = 0xFF0000;
    static constexpr COLORREF kTrackedColour = 0x008800;

    // The detail page of one line (FormOrderLineDetail.h).
    class CFormDetail;

    CFormOrderLines();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    int Validate() override;
    void Layout(int x, int y, int width, int height) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void GetCellStyle(const wchar_t* text, int position, CellStyle* style) override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    void SetCellText(int row, int position, const wchar_t* text) override;
    void ActivateCell(int row, int position, int doubleClick) override;
    void OpenDetailForm(int row) override;
    void SortByColumn(int position, int mode, int sortType) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void* const* GetDependentTable(int kind) override;

    // Before a close or a leave of an open document: under option E every line must have been
    // delivered as ordered (asked with option R). 1 when the document may go on.
    int CheckDeliveredQuantities(HWND window);
    // StockPcs of the product on the central / mobile stock as a three-decimal text; empty without a row.
    CString GetCentralStockText(const wchar_t* idProduct);
    CString GetMobileStockText(const wchar_t* idProduct);
    // The barcode entry; 1 when a line was added to.
    int OnScannedCode(const wchar_t* text);
    // How a scan is taken: by this grid, or by the product picking over it (its own window, the
    // scan memory it shares with the quick entry, the scanned quantity taken as it is and the
    // serial number or batch left to the close's stock check).
    struct ScanEntry {
        HWND owner;
        CString* memory;  // the product scanned last
        bool picking;
    };
    int AddScannedCode(const wchar_t* text, const ScanEntry& entry);
    // The text of a product's cell that needs no line (group names, stock, list price for one,
    // proposal); empty for other columns.
    CString ProductCellText(const CString& product, int column);
    void RecalcAndReload();
    // The text of a cell of the line the recordset stands on (computed columns; others the base's).
    CString CellText(CRecordset& line, int column);
    // A read-only field at the right of the form's command bar (on the form without one).
    static HWND CreateBarField(CFormWnd& form, int id);
    // The total field's text: the document's total with or without VAT as the settings say.
    CString TotalText() const;
    void UpdateTotalField();
    // The line named by its ROWID in the grid's master and the module; false when gone.
    bool MakeCurrent(int row);

    CRecordsetMaster& CentralStock() { return m_central; }
    CRecordsetMaster& MobileStock() { return m_mobile; }
    // The product of the last accepted scan (emptied at every activation).
    const CString& LastScannedProduct() const { return m_lastScanned; }

private:
    // The two stock cursors on the central and the mobile stock, sorted by product.
    void SelectStockCursors();
    void FillDiscountCombo();
    void CommitAndReset();
    void DeleteSelectedLines();
    void ReplaceSelectedLines();
    void NewLines();
    void OpenItemsOfLine();
    void RedrawAfterEdit(int row);
    bool FindPriceList(const CString& id);

    CString m_lastScanned;
    CRecordsetMaster m_central;
    CRecordsetMaster m_mobile;
    CRecordsetMaster m_priceLists;
    HWND m_total = nullptr;
};

// The order document form's lines page.
CFormOrderLines& OrderLinesForm();
