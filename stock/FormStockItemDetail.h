// CFormStockItemDetail: the serial numbers and batches of one stock, or of
// one line of a stock document, with their quantities, earlier and required
// quantities and expiry dates. Quantities are corrected in place and the
// expiry date of a batch not yet on the stock is chosen with the date picker,
// as the document's state allows; new items come through the entry or the
// selection form. OK writes the items' total into the document's line
// (unless the document is closed) and wants an expiry date on every batch
// of a product that has them. One instance per place the items are shown;
// the client card shows one as the page of a client's transfer document.
#pragma once
#include <memory>

#include "foundation/String.h"
#include "stock/FormStockGridBase.h"
#include "stock/ModStock.h"

class CFormStockItemEntry;
class CFormSwitchWnd;

class CFormStockItemDetail : public CFormStockGridBase {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kColItem = 0, kColStockPcs, kColOldPcs, kColReqPcs, kColExpiration, kColumnCount };

    // documents: over the stock documents' items (else a stock's own); writeBack: OK writes the
    // total into the line. A null context name keeps "form_item_detail".
    CFormStockItemDetail(bool documents, bool writeBack, const char* contextName);
    ~CFormStockItemDetail() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    void ResetFilter() override;
    int BeginCellEdit(int row, int position, HWND editor) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    int Validate() override;

    // The stock, document and product whose items are shown (each may be null).
    void SetContext(const wchar_t* idStock, const wchar_t* idDoc, const wchar_t* idProduct);
    // The total of the listed items into the document's line of the product; nothing for a closed
    // document or when the line is not there.
    void WriteBackTotal();
    // New items for the line: typed or scanned for a stock-in (the entry page shows in this grid's
    // place), chosen for the other kinds.
    void NewItems();
    // The entry page of a stock-in line's new items (made with the grid's items of a line).
    CFormStockItemEntry& EntryPage();
    // The card's transfer page: shown when the client has a transfer document (type M, state A,
    // its stock the client's IDClient), removed otherwise. Whether it has one.
    int ShowClientTransfer(CFormSwitchWnd* card, const wchar_t* idClient);

    CString IdStock;
    CString IdDoc;
    CString IdProduct;
    CString ItemIOFlags;  // the serial and batch options of the postings, kept for them

protected:
    CRecordsetMaster& ModuleCursor() override;

private:
    // Whether the item is among the stock's own item rows (its date is the stock's then).
    bool IsOnStock(const CString& idItem) const;

    bool m_documents;
    bool m_writeBack;
    bool m_serials = false;
    bool m_expiry = false;
    // The items of the line whose new items are entered, and the entry page over them; made when
    // first needed, and living as long as the grid.
    std::unique_ptr<CModStock::CModStockItemsDocument> m_items;
    std::unique_ptr<CFormStockItemEntry> m_entryPage;
};

extern CFormStockItemDetail g_formStockItemDetail;         // a stock's items
extern CFormStockItemDetail g_formStockInItemDetail;       // a stock-in line's
extern CFormStockItemDetail g_formStockOutItemDetail;      // a stock-out line's
extern CFormStockItemDetail g_formStockMoveItemDetail;     // a move line's
extern CFormStockItemDetail g_formInventoryItemDetail;     // an inventory line's
extern CFormStockItemDetail g_formClientMoveItemDetail;    // the client card's transfer page

// Shows the form as a page of the card titled "Sklad" when show is set, and takes it away otherwise.
void ShowStockCardPage(CFormSwitchWnd* card, CFormWnd* page, bool show);
