/*
 * Renders one page per RenderPage call and asks for another by returning 1 until both the rows and
 * the totals are out. Unit and total prices are computed, not read from the row: GetCellText and
 * PrintTotals both go through RowPrice, so the sum adds up the same values the rows show.
 * m_tableDone and m_summed carry progress from page to page, and page 1 clears them. A table has
 * to be attached before the first page; without one the printout has no rows and no sums, and
 * counts 0 lines.
 */
#include "stock/PCStock.h"

#include "app/CurrentUser.h"
#include "app/PrintRsContext.h"
#include "foundation/DateTime.h"
#include "framework/FrameworkState.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDetail.h"
#include "stock/ModStock.h"
#include "tables/ClientTables.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CPCStock, CPCStockBase);

namespace {

using Row = CDbfStockDetail;
constexpr int kClientIco = 30;
constexpr int kClientDic = 31;

// Labels of the stock page.
enum : size_t { kDate = 0, kPrintedBy, kIco, kDic, kClient, kTotal };

CString Joined(std::initializer_list<CString> parts) {
    CString out;
    for (const CString& part : parts) out.AppendString(part);
    return out;
}

// A total is the net price times the pieces: 4 pieces at 2.50 give 10.00, while the unit price
// stays 2.50.
double RowPrice(CRecordset& row, bool total) {
    double price = StockNetPrice(row.GetField(Row::kIdProduct).GetText().Text());
    if (total) price *= row.GetField(Row::kStockPcs).GetDouble();
    return price;
}

}  // namespace

CPCStock::CPCStock(CModStock& stocks)
    : CPCStockBase(stocks), m_stocks(stocks), m_labels(LoadLabels(IDS_STOCK_PRINT_STOCK_LABELS)) {
    StampClassRecord();
}

int CPCStock::GetSortFlags() { return m_table && m_table->m_columns.m_sortColumn == 0 ? 3 : 0; }

CString* CPCStock::GetCellText(CRecordset* row, CColumnManager* columns, int position) {
    // Without a column manager the column becomes -1, which matches neither price column, so the
    // base class supplies the text.
    const int column = columns ? columns->PositionToColumn(position) : -1;
    if ((column == kColUnitPrice || column == kColTotalPrice) && row && row->IsOnRow())
        return NewTempStringCopy(StockPriceText(RowPrice(*row, column == kColTotalPrice)).Text());
    return CPCStockBase::GetCellText(row, columns, position);
}

void CPCStock::PrintTotals() {
    int count = 0;
    double pieces = 0;
    double prices = 0;
    if (m_table && m_table->m_master) {
        CRecordset rows;
        rows.Attach(m_table->m_master, m_table->m_master->Table());
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            ++count;
            pieces += rows.GetField(Row::kStockPcs).GetDouble();
            prices += RowPrice(rows, true);
        }
    }
    CString total;
    total.Format(Label(m_labels, kTotal).Text(), count);
    Put(total, m_line, Left(), Width(), L'L');
    int lines = 1;
    const struct {
        int column;
        CString text;
    } sums[] = {{kColStockPcs, FormatFixedTemp(0, 0, pieces) ? *FormatFixedTemp(0, 0, pieces) : CString()},
                {kColTotalPrice, FormatQuantityTemp(2, 0, prices) ? *FormatQuantityTemp(2, 0, prices) : CString()}};
    for (const auto& sum : sums) {
        int x = 0, offset = 0, width = 0;
        wchar_t alignment = L'L';
        if (!m_table || !m_table->LocateColumn(sum.column, &x, &offset, &width, &alignment)) continue;
        Put(sum.text, m_line + offset, x, width, alignment);
        // A column may sit on a lower line of a multi-line row: an offset of 1 makes the totals
        // two lines high, and m_line then moves by 2.
        if (offset + 1 > lines) lines = offset + 1;
    }
    m_line += lines;
}

int CPCStock::RenderPage() {
    const int L = Left();
    const int W = Width();
    if (m_page == 1) {
        m_tableDone = m_summed = false;
        if (m_table) m_table->CalcColumnWidths(W);
    }
    CRecordsetMaster& header = m_stocks.HeaderCursor;
    const CString idStock = header.IsOnRow() ? header.GetField(CDbfStock::kIdStock).GetText() : m_stocks.CurrentStock;
    CString heading;
    heading.LoadResourceText(g_hInstance, IDS_STOCK_TAB);
    Put(Joined({heading, CString(L" "), idStock, CString(L" "), StockLabel(idStock)}), m_line, L, W, L'L');
    Put(Joined({Label(m_labels, kDate), DateText(CDateTime::Now()), CString(L" "), Label(m_labels, kPrintedBy),
                g_currentUser.m_name}),
        m_line, L + W / 2, W - W / 2, L'L');
    ++m_line;
    CRecordsetMaster clients(&g_dbfClient);
    if (FindStockOwner(idStock, clients)) {
        Put(Joined({Label(m_labels, kClient), AddressText(clients), CString(L" "), Label(m_labels, kIco),
                    clients.GetField(kClientIco).GetText(), CString(L" "), Label(m_labels, kDic),
                    clients.GetField(kClientDic).GetText()}),
            m_line, L, W, L'L');
        ++m_line;
    }
    DashedLine();
    if (!m_tableDone) m_tableDone = !m_table || m_table->PrintRows() == 0;
    DrawHLine(m_line, L, L + W - 1);
    ++m_line;
    if (m_tableDone && !m_summed && !(m_height > 0 && m_line + 6 >= m_height - m_bottomMargin - 3)) {
        PrintTotals();
        m_summed = true;
    }
    PrintFooter(m_tableDone && m_summed);
    return m_tableDone && m_summed ? 0 : 1;
}
