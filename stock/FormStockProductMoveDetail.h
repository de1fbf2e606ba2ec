// CFormStockProductMoveDetail: the movements of one product on one stock by
// closed documents: each document line (or, on the items page, each serial
// number or batch row) with the document's type, label, date and comment,
// the quantity before, the signed change and the quantity after. The
// document's number opens the document (a move's receipt opens the move).
#pragma once
#include "database/RecordsetMaster.h"
#include "database/SortedByColumn.h"
#include "foundation/String.h"
#include "stock/FormStockGridBase.h"

class CFormStockProductMoveDetail : public CFormStockGridBase {
    DECLARE_CLASS_RECORD()
public:
    enum Column : int { kColType = 0, kColLabel, kColDate, kColComment, kColDoc };

    // items: the serial number and batch rows (else the document lines).
    explicit CFormStockProductMoveDetail(bool items);

    void ResetFilter() override;
    int ApplyColumnFilters(bool resort) override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    void OpenColumnLink(int row, int position) override;

    void SetProduct(const wchar_t* idProduct, const wchar_t* idStock);
    // The signed change of the row the recordset stands on (0 when its document is not found).
    double RowChange(CRecordset& row);
    // Builds the slot of the product's rows that the list picks its view from (found through the rows
    // sorted by product, not by a pass over every row) and returns it; the natural order when the
    // sorted rows cannot be made.
    int ProductRowsSlot();

    // What a row of a document of the type does to the stock: +quantity for stock-in, a move's
    // receipt and inventory, -quantity for stock-out and move, 0 otherwise.
    static double SignedChange(const CString& type, double quantity);
    // Opens the stock document (a receipt "C" opens its move, "M" in the second place); whether one opened.
    static bool OpenDocument(const CString& type, const CString& idDoc);

    CString IdProduct;
    CString IdStock;

protected:
    CRecordsetMaster& ModuleCursor() override;

private:
    // Stands the header cursor on the row's document; false when it is not there.
    bool FindHeader(CRecordset& row);

    static constexpr int kProductRowsSlot = 1;  // the view is slot 0

    bool m_items;
    CRecordsetMaster m_headers;  // the stock's closed documents, by IDDoc
    // What m_headers was last built for: it is built again only when the stock or the table changed.
    CString m_headersStock;
    uint64_t m_headersChanges = 0;
    CSortedByColumn m_byProduct;
};

extern CFormStockProductMoveDetail g_formStockProductMoves;
extern CFormStockProductMoveDetail g_formStockProductMoveItems;
