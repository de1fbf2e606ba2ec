/*
 * Fills two linked grids from the order tables: a list of transfer documents, and the lines of the
 * document the list stands on. Each form owns a cursor, and its ResetFilter rewrites that cursor's
 * criteria. The list hands its cursor to the detail at construction. The detail reads the order
 * number from it when its own filter is reset, so the list must stand on the wanted row by then.
 */
#include "orders/FormTransferOrderList.h"

#include <memory>

#include "database/Criteria.h"
#include "database/LookupTable.h"
#include "orders/FormOrderList.h"
#include "resources/ListFormIds.h"
#include "resources/OrderFormIds.h"
#include "stock/FormStockPane.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"

DEFINE_CLASS_RECORD(CFormTransferOrderList, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormTransferOrderDetail, CFormRecordsetFilter);

namespace {

using Ordr = CDbfOrder;
using Line = CDbfOrderDetail;

constexpr unsigned kListStyle = 0x98FA000 | 0x800A000;
constexpr int kMenuId = 79;
constexpr int kProductLookup = 0xFF;
constexpr int kProductComment = 24;
constexpr int kProductNickname = 20;

const unsigned char kTransferOrder[] = {7, 8, 5, 6, 16, 25, 26, GridDescriptor::kOrderEnd};

GridDescriptor g_listGrid = {IDS_ORDER_LIST_COLUMNS, CFormOrderList::kColumnCount, OrderListColumns(), kTransferOrder,
                             kListStyle, IDD_LIST_FORM, kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

GridColumn StockLink(uint16_t field) {
    GridColumn c = GridColumnOf(field, GridColumn::kKindText, Line::kIdProduct);
    c.flags |= GridColumn::kFlagLink;
    // The pointer becomes a CObject* before it becomes an integer, because a base part may sit at
    // another address than the whole object. Code that reads extra back has to go through CObject*
    // too.
    c.extra = reinterpret_cast<uintptr_t>(static_cast<CObject*>(&g_formStockPane));
    return c;
}

GridColumn g_lineColumns[] = {
    StockLink(LookupField(kProductLookup, CDbfProduct::kName)),
    GridColumnOf(LookupField(kProductLookup, kProductComment), GridColumn::kKindText, Line::kIdProduct),
    StockLink(LookupField(kProductLookup, kProductNickname)),
    GridColumnOf(Line::kIdDiscount),
    GridColumnOf(Line::kOrderPcs, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagTrimZeros),
    GridColumnOf(Line::kBase),
    GridColumnOf(Line::kComment),
};

// The 7 counts the entries of g_lineColumns by hand, so adding or removing a column means changing
// both.
GridDescriptor g_lineGrid = {IDS_TRANSFER_DETAIL_COLUMNS, 7, g_lineColumns, nullptr, kListStyle, IDD_LIST_FORM,
                             kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text, CCriteria::kEqual);
}

}  // namespace

// Has to stay below the grids: globals of one source file that need run-time initialisation are
// built in order of definition, and the line columns are filled by function calls.
CFormTransferOrderList g_formTransferOrderList;

CFormTransferOrderList::CFormTransferOrderList()
    : CFormRecordsetFilter(&g_listGrid, nullptr, nullptr, &m_detail), m_orders(&g_dbfOrder), m_detail(&m_orders) {
    StampClassRecord();
    // The own cursor exists only now: the list is bound to it here.
    m_master = &m_orders;
    m_cursor.Attach(m_master, &g_dbfOrder);
    m_contextName = "form_transfer_order_listM";
    m_mode |= kModeRowsOpenDetail;
}

void CFormTransferOrderList::ResetFilter() {
    m_orders.SetCriteria(-1, nullptr, 0, true);
    if (m_idClient.IsEmpty()) {
        m_orders.SetCriteria(Ordr::kIdClientTransfer, std::make_unique<CCriteriaString>(L"", CCriteria::kNotEqual), 0,
                             false);
        return;
    }
    // Both criteria apply together here: the client's transfers, and of those the ones not yet
    // invoiced. The branch above returns before the second one and so lists invoiced transfers as
    // well.
    m_orders.SetCriteria(Ordr::kIdClientTransfer, Equals(m_idClient.Text()), 0, false);
    m_orders.SetCriteria(Ordr::kIdOrderTransfer, Equals(L""), 0, false);
}

CString CFormTransferOrderList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    // The column's index is its distance from the start of the order list's table, 3 for the
    // fourth entry. This holds only while the grid's columns point into OrderListColumns() itself.
    if (column && column->Kind() == GridColumn::kKindComputed && recordset)
        return OrderListCellText(*recordset, static_cast<int>(column - OrderListColumns()));
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

LRESULT CFormTransferOrderList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // High word 0 is a menu or button click and 1 an accelerator; larger values are control
    // notifications and are left to the base class.
    if (HIWORD(wParam) <= 1) {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) return CloseListForm(this, id);
        if (id == kCmdAdd) {
            if (CommitDependentChanges(1, this, &m_orders) && m_list.m_hWnd)
                SendMessageW(m_list.m_hWnd, LVM_SETITEMCOUNT, 0, 0);
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

CFormTransferOrderDetail::CFormTransferOrderDetail(CRecordsetMaster* headers)
    : CFormRecordsetFilter(&g_lineGrid, nullptr), m_lines(&g_dbfOrderDetail), m_headers(headers) {
    StampClassRecord();
    m_master = &m_lines;
    m_cursor.Attach(m_master, &g_dbfOrderDetail);
    m_contextName = "form_transfer_order_detail";
}

void CFormTransferOrderDetail::ResetFilter() {
    m_lines.SetCriteria(-1, nullptr, 0, true);
    // Without a master row the order number is empty, but the criterion is still set, so the grid
    // does not fall back to the lines of every document.
    const CString order = m_headers && m_headers->IsOnRow() ? m_headers->GetField(Ordr::kIdOrder).GetText() : CString();
    m_lines.SetCriteria(Line::kIdOrder, Equals(order.Text()), 0, false);
}

LRESULT CFormTransferOrderDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) <= 1 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        return CloseListForm(this, LOWORD(wParam));
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
