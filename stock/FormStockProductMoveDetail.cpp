/*
 * Read-only grid pages with the movements of one product on one stock. One class serves both
 * pages: m_items, fixed at construction, picks the grid, the module cursor and the quantity
 * columns. A row itself holds the quantity before and the quantity moved; type, label, date and
 * comment come from its document, which FindHeader looks up in m_headers, and FormatCellText puts
 * the two together. SetProduct has to run before the filter is built, and ResetFilter before
 * FindHeader, because ResetFilter is what fills and sorts m_headers.
 */
#include "stock/FormStockProductMoveDetail.h"

#include "database/Criteria.h"
#include "foundation/DateTime.h"
#include "framework/FrameworkState.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDocDetail.h"
#include "stock/FormStockDocList.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "stock/StockDocumentActions.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockProductMoveDetail, CFormStockGridBase);

namespace {

using Header = CDbfStockIO;
using Item = StockItemColumns;

constexpr unsigned kPageStyle = 0x90FA000;
constexpr int kLineOld = CDbfStockIODetail::kOldStockPcs;
constexpr int kLinePcs = CDbfStockIODetail::kStockPcs;

GridColumn Computed(bool right = false) {
    return GridColumnOf(0, static_cast<unsigned>(GridColumn::kKindComputed) | (right ? GridColumn::kFlagRight : 0u), 0,
                        right ? FT_DECIMAL : 0);
}
// Has to stay at index 4 in both column arrays, because OpenColumnLink recognises the link by
// kColDoc.
const GridColumn kDocLink = GridColumnOf(Header::kIdDoc, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagLink, 0, 1);

// Lines: type, label, date, comment, document, before, after, change.
GridColumn g_lineColumns[] = {Computed(), Computed(), Computed(), Computed(), kDocLink,
                              Computed(true), Computed(true), Computed(true)};
// Items: the same with the serial number or batch after the document.
GridColumn g_itemColumns[] = {Computed(),   Computed(), Computed(),  Computed(), kDocLink, GridColumnOf(Item::kIdItem),
                              Computed(true), Computed(true), Computed(true)};
// The movements show date, document, before, change and after unless the user chooses others.
const unsigned char kLineOrder[] = {2, 4, 5, 7, 6, GridDescriptor::kOrderEnd};

GridDescriptor g_lineGrid = {IDS_MOVE_LINE_COLUMNS, 8, g_lineColumns, kLineOrder, kPageStyle, IDD_LIST_FORM,
                             IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};
GridDescriptor g_itemGrid = {IDS_MOVE_ITEM_COLUMNS, 9, g_itemColumns, nullptr, kPageStyle, IDD_LIST_FORM,
                             IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};

std::unique_ptr<CCriteria> Equals(const CString& text) {
    return std::make_unique<CCriteriaString>(text.Text(), CCriteria::kEqual);
}

// The items page passes exact and keeps both decimals; the lines page lets TrimNumber shorten the
// text.
CString Number(double value, bool exact) {
    CString text = stockdoc::DecimalText(value, 2);
    if (!exact) text.TrimNumber();
    return text;
}

}  // namespace

CFormStockProductMoveDetail g_formStockProductMoves(false);
CFormStockProductMoveDetail g_formStockProductMoveItems(true);

// The item table's product column also serves the lines page, since detail and item tables keep
// IdProduct in the same place.
CFormStockProductMoveDetail::CFormStockProductMoveDetail(bool items)
    : CFormStockGridBase(items ? &g_itemGrid : &g_lineGrid, nullptr, 0, 0),
      m_items(items),
      m_headers(&g_dbfStockIO),
      m_byProduct(Item::kIdProduct) {
    StampClassRecord();
    m_contextName = items ? "form_stock_productmove_list_item_detail" : "form_stock_productmove_detail";
    m_mode &= ~(kModeAdd | kModeDelete | kModeChange);
}

CRecordsetMaster& CFormStockProductMoveDetail::ModuleCursor() {
    CModStock& docs = StockDocumentsModule();
    return m_items ? docs.ItemCursor : docs.DetailCursor;
}

void CFormStockProductMoveDetail::SetProduct(const wchar_t* idProduct, const wchar_t* idStock) {
    IdProduct = idProduct ? idProduct : L"";
    IdStock = idStock ? idStock : L"";
}

void CFormStockProductMoveDetail::ResetFilter() {
    BindModule();
    // The stock's closed documents, looked up by IDDoc: the table's documents are sorted again only
    // when they or the stock changed, not at every filter.
    if (!m_headers.Slot(0).IsValid() || !m_headersStock.Equals(IdStock.Text()) ||
        m_headersChanges != g_dbfStockIO.ChangeCount()) {
        m_headers.SetCriteria(-1, nullptr, 0, false);
        m_headers.SetCriteria(Header::kIdStock, Equals(IdStock), 0, true);
        // State C keeps open documents out, both from the rows and from the header lookup.
        m_headers.SetCriteria(Header::kState, Equals(CString(L"C")), 0, false);
        (void)m_headers.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        // FindHeader searches inside slot 0 by IDDoc, so the slot has to be sorted by that column.
        m_headers.SortSlotByColumn(0, ColumnKey(Header::kIdDoc), 0);
        m_headersStock = IdStock;
        m_headersChanges = g_dbfStockIO.ChangeCount();
    }
    m_headers.SelectSortSlot(0);

    CRecordsetMaster& rows = *m_master;
    // Comes first because it resets the cursor's criteria; a product or document criterion set
    // before it would be lost.
    CModStock::SetRecordsetKeyCriterion(rows, IdStock.Text());
    rows.SetCriteria(Item::kIdProduct, Equals(IdProduct), 0, false);
    // A row passes when its document is among those closed documents.
    auto closed = std::make_unique<CCriteriaRecordset>(&m_headers, ColumnKey(Header::kIdDoc));
    closed->m_operator = CCriteria::kMatches;
    rows.SetCriteria(Item::kIdDoc, std::move(closed), 0, false);
}

int CFormStockProductMoveDetail::ApplyColumnFilters(bool resort) {
    SetSourceSlot(ProductRowsSlot());
    return CFormStockGridBase::ApplyColumnFilters(resort);
}

int CFormStockProductMoveDetail::ProductRowsSlot() {
    BindModule();
    std::vector<int32_t> rows;
    // On failure the list falls back to natural order; the product criterion from ResetFilter
    // still narrows the rows, at the price of testing more of them.
    if (!m_byProduct.RowsWith(m_master->Table(), IdProduct.Text(), &rows)) return CRecordsetMaster::kNaturalOrder;
    CSortedByColumn::SortNaturally(&rows);
    if (m_master->BuildSortSlotFromRows(kProductRowsSlot, rows.data(), static_cast<int>(rows.size())) < 0)
        return CRecordsetMaster::kNaturalOrder;
    return kProductRowsSlot;
}

// Moves m_headers as a side effect, and callers read their fields from it straight after a true
// result. A row without an IDDoc is not looked up. The slot number goes in the upper 16 bits of
// the find flags, here slot 0.
bool CFormStockProductMoveDetail::FindHeader(CRecordset& row) {
    const CString idDoc = row.GetField(Item::kIdDoc).GetText();
    return !idDoc.IsEmpty() &&
           m_headers.Find(idDoc.Text(), ColumnKey(Header::kIdDoc), CRecordset::kFindInSlot | (0u << 16));
}

// Inventory rows are added with the sign they carry: V with -2 gives -2, while O with 5 gives -5.
// An empty or unknown type gives 0.
double CFormStockProductMoveDetail::SignedChange(const CString& type, double quantity) {
    if (type.Equals(L"I") || type.Equals(L"C") || type.Equals(L"V")) return quantity;
    if (type.Equals(L"O") || type.Equals(L"M")) return -quantity;
    return 0;
}

double CFormStockProductMoveDetail::RowChange(CRecordset& row) {
    const CString type = FindHeader(row) ? m_headers.GetField(Header::kType).GetText() : CString();
    return SignedChange(type, row.GetField(m_items ? Item::kStockPcs : kLinePcs).GetDouble());
}

// Position is where the column is shown; PositionToColumn turns it into the index in the
// descriptor, which the cases below use.
CString CFormStockProductMoveDetail::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = m_columns.PositionToColumn(position);
    if (!recordset || !recordset->IsOnRow() || column < 0 || column >= m_descriptor->columnCount ||
        m_descriptor->columns[column].Kind() != GridColumn::kKindComputed)
        return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    const bool header = FindHeader(*recordset);
    switch (column) {
    case kColType: return header ? m_headers.GetField(Header::kType).GetText() : CString();
    case kColLabel: return header ? m_headers.GetField(Header::kLabel).GetText() : CString();
    case kColComment: return header ? m_headers.GetField(Header::kComment).GetText() : CString();
    case kColDate: {
        if (!header) return CString();
        CDateTime date = m_headers.GetField(Header::kDate).GetDateTime();
        if (!date.IsValid()) return CString();
        date.SetKind(CDateTime::kDate);
        CString* text = date.Format();
        return text ? *text : CString();
    }
    default: break;
    }
    // Before, after, change: after the document (and on the items page the item) columns.
    const int first = m_items ? 6 : 5;
    // The quantity before is read from the row itself, so it shows even without a document; the
    // change is then 0 and after equals before.
    const double before = recordset->GetField(m_items ? Item::kOldStPcs : kLineOld).GetDouble();
    const double change = header ? RowChange(*recordset) : 0;
    const double shown[] = {before, before + change, change};
    // With 10 before and a stock-out of 3, shown is {10, 7, -3}. Column 6 is at 1 on the lines
    // page and gives 7, but at 0 on the items page, where the item column shifts the three by one,
    // and gives 10.
    const int at = column - first;
    return at >= 0 && at < 3 ? Number(shown[at], m_items) : CString();
}

// Works in order: type to document kind, a search for the document, selection of its stock and
// then of the document in the documents module, and last the kind's form. An unknown type gives
// false before anything is selected.
bool CFormStockProductMoveDetail::OpenDocument(const CString& type, const CString& idDoc) {
    int kind = 0;
    CString id = idDoc;
    if (type.Equals(L"I")) kind = stockdoc::kIn;
    else if (type.Equals(L"O")) kind = stockdoc::kOut;
    else if (type.Equals(L"V")) kind = stockdoc::kInventory;
    else if (type.Equals(L"M")) kind = stockdoc::kMove;
    else if (type.Equals(L"C") && id.Length() >= 2) {
        // The receipt was made by the move numbered alike with "M" in the second place.
        kind = stockdoc::kMove;
        // For example AC0012 becomes AM0012; the length test above makes sure there is a second
        // character to replace.
        id.Buffer()[1] = L'M';
    }
    if (!kind) return false;
    // The document is found wherever it lies (a move in its source stock).
    CRecordsetMaster documents(&g_dbfStockIO);
    documents.SetCriteria(Header::kIdDoc, Equals(id), 0, true);
    const wchar_t letter[2] = {CModStock::kTypeLetters[kind], 0};
    documents.SetCriteria(Header::kType, Equals(CString(letter)), 0, false);
    if (!documents.MoveFirst(true)) return false;
    const CString idStock = documents.GetField(Header::kIdStock).GetText();
    CModStock& docs = StockDocumentsModule();
    // SelectStock resets the cursors' criteria, so SelectDocument has to follow it.
    if (!docs.SelectStock(idStock.Text(), 1) || !docs.SelectDocument(id.Text())) return false;
    // A closed document: the forms show it read-only for as long as it is open.
    CurrentStockDocKind = kind;
    CurrentStockDocState = stockdoc::kClosed;
    CFormWnd* detail = nullptr;
    switch (kind) {
    case stockdoc::kIn: detail = &g_formStockInDetail; break;
    case stockdoc::kOut: detail = &g_formStockOutDetail; break;
    case stockdoc::kInventory: detail = &g_formInventoryDetail; break;
    default: detail = &g_formStockMoveDetail; break;
    }
    return g_mainFrameForm && g_mainFrameForm->Navigate(detail, 0, nullptr);
}

// A click outside the document column does nothing. When the header is not found the type stays
// empty and OpenDocument opens nothing.
void CFormStockProductMoveDetail::OpenColumnLink(int row, int position) {
    if (m_columns.PositionToColumn(position) != kColDoc || !MoveToRow(m_master, row)) return;
    const CString idDoc = m_master->GetField(Item::kIdDoc).GetText();
    const CString type = FindHeader(*m_master) ? m_headers.GetField(Header::kType).GetText() : CString();
    (void)OpenDocument(type, idDoc);
}
