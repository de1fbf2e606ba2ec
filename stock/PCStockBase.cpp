/*
 * Supplies page text, lookups and item lines to the printouts built on it. For a printed table
 * row, BeginRowDetails must run first: it filters m_items to that row's items and sets the label,
 * unit and flags that PrintRowDetails then reads. PrintRowDetails leaves m_items on the next
 * unprinted item, so a call after a page break carries on from there. Stock and product lookups
 * open their own recordsets on the global tables, and a missing stock, client or label turns into
 * empty text or false.
 */
#include "stock/PCStockBase.h"

#include "app/PrintRsContext.h"
#include "database/Replication.h"
#include "foundation/DateTime.h"
#include "framework/FrameworkState.h"
#include "foundation/PropertyString.h"
#include "framework/FormSettings.h"
#include "resources/StockFormIds.h"
#include "stock/ModStock.h"
#include "stock/StockDocumentActions.h"
#include "tables/ClientTables.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CPCStockBase, CPrintContextText);

namespace {

using Item = StockItemColumns;
constexpr int kProductPackaging = 14;

CString Quantity(double value) {
    CString text = stockdoc::DecimalText(value, 3);
    text.TrimNumber();
    return text;
}

}  // namespace

// m_items is a separate recordset on the item table, so the filters set for each row do not go on
// the module's own ItemCursor.
CPCStockBase::CPCStockBase(CModStock& module) : CPrintContextText(L"print_stockIO"), m_items(module.ItemCursor.Table()) {
    StampClassRecord();
}

void CPCStockBase::Put(const CString& text, int line, int column, int width, wchar_t alignment) {
    CString plain(text);
    plain.RemoveDiacritics();
    PutText(plain.Text(), line, column, width, alignment);
}

CString CPCStockBase::Label(const std::vector<CString>& labels, size_t index) {
    return index < labels.size() ? labels[index] : CString();
}

std::vector<CString> CPCStockBase::LoadLabels(UINT id) {
    CPropertyString list;
    std::vector<CString> labels;
    if (!list.LoadString(g_hInstance, id)) return labels;
    for (int i = 0; i < list.GetCount(); ++i) labels.push_back(list[i]);
    return labels;
}

CString CPCStockBase::AddressText(CRecordset& client) {
    const CString name = client.GetField(CDbfClient::kName).GetText();
    const CString street = client.GetField(CDbfClient::kStreet).GetText();
    const CString zip = client.GetField(CDbfClient::kZip).GetText();
    const CString city = client.GetField(CDbfClient::kCity).GetText();
    CString text(name);
    // Separators follow only parts that have text: name A, no street, ZIP 100 and city B give
    // "A,100 B".
    if (!name.IsEmpty()) text.AppendText(L",");
    text.AppendString(street);
    if (!street.IsEmpty()) text.AppendText(L",");
    text.AppendString(zip);
    if (!zip.IsEmpty() && !city.IsEmpty()) text.AppendText(L" ");
    text.AppendString(city);
    return text;
}

CString CPCStockBase::StockLabel(const CString& idStock) {
    if (idStock.IsEmpty()) return CString();
    CRecordsetMaster stocks(&g_dbfStock);
    return stocks.Find(idStock.Text(), ColumnKey(CDbfStock::kIdStock)) ? stocks.GetField(CDbfStock::kLabel).GetText()
                                                                       : CString();
}

bool CPCStockBase::FindStockOwner(const CString& idStock, CRecordsetMaster& clients) {
    if (idStock.IsEmpty()) return false;
    CRecordsetMaster stocks(&g_dbfStock);
    if (!stocks.Find(idStock.Text(), ColumnKey(CDbfStock::kIdStock))) return false;
    const CString owner = stocks.GetField(CDbfStock::kIdDoc).GetText();
    return !owner.IsEmpty() && clients.Find(owner.Text(), ColumnKey(CDbfClient::kIdClient));
}

CString CPCStockBase::DateText(const CDateTime& value) {
    CDateTime date(value);
    if (!date.IsValid()) return CString();
    date.SetKind(CDateTime::kDate);
    CString* text = date.Format();
    return text ? *text : CString();
}

HRESULT CPCStockBase::AttachTable(const char* layoutName, CRecordsetMaster* rows, GridDescriptor* grid) {
    m_table = std::make_unique<CPrintRsContext>(this);
    return m_table->Attach(layoutName, rows, grid);
}

void CPCStockBase::PrintFooter(bool complete) {
    CString footer;
    if (!FormSettings().ReadText(kPrintSettingsPath, L"FooterText", footer)) footer.Empty();
    if (m_height > 0) PrintPageFooter(m_height - m_bottomMargin - 1, footer.Text());
    else if (complete) PrintPageFooter(m_line, footer.Text());
}

void CPCStockBase::DashedLine() {
    DrawHLine(m_line, Left(), Left() + Width() - 1);
    m_line += 2;
}

void CPCStockBase::BeginRowDetails(CRecordset* row) {
    m_itemLabel.Empty();
    // Criteria left from the previous row go first, or its filters would still narrow this one.
    replication::ResetRecordsetCriteria(m_items, true);
    if (!row || !row->IsOnRow()) {
        m_items.SetAfterLast();
        return;
    }
    const CString product = row->GetField(CDbfStockDetail::kIdProduct).GetText();
    // The same column numbers index both the row and the item table, so these three columns must
    // keep equal positions in both.
    for (int column : {Item::kIdStock, Item::kIdDoc, Item::kIdProduct})
        m_items.SetCriteria(column,
                            std::make_unique<CCriteriaString>(row->GetField(column).GetText().Text(), CCriteria::kEqual), 0,
                            column == Item::kIdStock);
    (void)m_items.MoveFirst(true);
    CRecordsetMaster products(&g_dbfProduct);
    const bool found = products.Find(product.Text(), ColumnKey(CDbfProduct::kIdProduct));
    // B adds quantity and unit to each item, X adds the expiry date but only together with B, and
    // S picks the serial number label. A product that is not found has no flags, so its items get
    // the batch label without quantities.
    const CString flags = found ? products.GetField(CDbfProduct::kFlags).GetText() : CString();
    m_batches = flags.FindChar(L'B') >= 0;
    m_expiry = flags.FindChar(L'X') >= 0;
    m_unit = found ? products.GetField(kProductPackaging).GetText() : CString();
    m_itemLabel.LoadResourceText(g_hInstance, flags.FindChar(L'S') >= 0 ? IDS_ITEM_SERIAL_NUMBER : IDS_ITEM_BATCH);
    m_itemLabel.AppendText(L" : ");
}

int CPCStockBase::PrintRowDetails() {
    const int W = Width();
    while (m_items.IsOnRow()) {
        CString text(m_itemLabel);
        int pieces = 0;
        while (m_items.IsOnRow()) {
            CString piece = m_items.GetField(Item::kIdItem).GetText();
            if (m_batches) {
                piece.AppendText(L" ");
                piece.AppendString(Quantity(m_items.GetField(Item::kStockPcs).GetDouble()));
                piece.AppendText(L" ");
                piece.AppendString(m_unit);
                if (m_expiry) {
                    piece.AppendText(L" ");
                    piece.AppendString(DateText(m_items.GetField(Item::kExpiration).GetDateTime()));
                }
            }
            piece.AppendText(L", ");
            // Eight columns stay spare: at width 80, a text of 60 takes a piece of 12 but not one
            // of 13, the separator included.
            const bool fits = W >= text.Length() + piece.Length() + 8;
            // An item too wide even for a line of its own is printed alone, cut at the edge.
            if (!fits && pieces > 0) break;
            text.AppendString(piece);
            ++pieces;
            (void)m_items.MoveNext();
            // The oversized item has been appended and passed by now, so the next line starts with
            // the one after it.
            if (!fits) break;
        }
        // At least one piece is always present, since the outer loop enters only on a row, so the
        // two characters cut are its comma and space.
        CString line(text.Text(), text.Length() - 2);  // without the last separator
        if (line.Length() > W && W > 0) line = CString(line.Text(), W);
        Put(line, m_line, Left(), line.Length(), L'L');
        ++m_line;
        // A page filled by the very last item also returns 1; the next call then finds no row and
        // returns 0.
        if (IsPageFull(0)) return 1;
    }
    return 0;
}
