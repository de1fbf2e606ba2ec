/*
 * Lets the user pick existing serial numbers or batches for a document line and writes each choice
 * to the document at once. The list rows come from m_items->ListCursor, but whether a row is
 * ticked and how much it holds is looked up in the bound item table by DocumentQuantity. Ticks and
 * typed quantities meet in SetRowQuantity, while take all and clear all write their entries
 * directly; both routes end in RefreshItems, which filters the list again and redraws it. OK and
 * cancel are decided by SelectOk and SelectCancel, and the dialog closes only if they do not
 * answer kStay.
 */
#include "stock/FormStockItemSelect.h"

#include <cwchar>
#include <string>

#include "products/ProductServices.h"
#include "resources/ListFormIds.h"
#include "resources/StockFormIds.h"
#include "stock/FormStockItemEntry.h"
#include "stock/ModalOverMainWindow.h"
#include "stock/StockDocumentActions.h"
#include "stock/StockItemChoice.h"
#include "stock/StockPostingParams.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockItemSelect, CFormRecordsetFilter);

namespace {

using Entry = CModStock::CModStockItemsDocument;
using Item = StockItemColumns;

constexpr unsigned kSelectStyle = 0x8DB001 & ~0x1000u;
// These number the entries of g_columns in order and are compared with the result of
// PositionToColumn, so that the code still finds its column when the display position differs.
// Keep both in the same order.
enum Position : int { kTicked = 0, kId = 1, kPcs = 2, kMax = 3, kExpiration = 4 };
const wchar_t kQuantityChars[] = L"0123456789,.";

// The quantity field appears twice on purpose. The editable column shows what the document holds,
// supplied by FormatCellText, and the text column after it shows the quantity stored in the list
// entry.
GridColumn g_columns[] = {
    GridColumnOf(Entry::kTag, GridColumn::kKindCheck),
    GridColumnOf(Entry::kIdItem),
    GridColumnOf(Entry::kQuantity, static_cast<unsigned>(GridColumn::kKindEditNumber) | GridColumn::kFlagRight, 0,
                 reinterpret_cast<uintptr_t>(kQuantityChars)),
    GridColumnOf(Entry::kQuantity, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight | GridColumn::kFlagTrimZeros),
    GridColumnOf(Entry::kExpiration, GridColumn::kKindDate),
};
GridDescriptor g_grid = {IDS_ITEM_SELECT_COLUMNS, 5, g_columns, nullptr, kSelectStyle, IDD_STOCK_ITEM_SELECT, 0,
                         IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};

CString Number(double value) { return stockdoc::DecimalText(value, 2); }

}  // namespace

CFormStockItemSelect::CFormStockItemSelect(CModStock::CModStockItemsDocument* items)
    : CFormRecordsetFilter(&g_grid, &items->ListCursor), m_items(items) {
    StampClassRecord();
    m_contextName = "form_stock_item_detail_select";
    // Only the edit bits are replaced, so the other mode flags set by the base class survive.
    m_mode = (m_mode & ~kModeEditMask) | kModeEditSingleClick;
}

INT_PTR CFormStockItemSelect::RunModal(CFormWnd* parent) {
    const INT_PTR result = DoModalOverMainWindow(this, parent);
    return result == 1 ? 1 : 2;
}

INT_PTR CFormStockItemSelect::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    const CString name = GetProductName(m_items->Product.Text());
    if (!name.IsEmpty()) SetWindowTextW(m_hWnd, name.Text());
    RefreshItems();
    return result;
}

void CFormStockItemSelect::ResetFilter() {
    // The entries on the document's stock or in the document itself.
    (void)m_items->ApplyListFilter();
    m_items->SelectFilteredView();
}

// Needed after every change to the document's items, because ticks and held quantities are
// computed while drawing. The final InvalidateRect repaints the rows even where the list itself
// has not changed.
void CFormStockItemSelect::RefreshItems() {
    ResetFilter();
    ForgetSortedSource();
    (void)ApplyColumnFilters(false);
    ExchangeData(0);
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

int CFormStockItemSelect::ExchangeData(int direction) {
    if (!m_hWnd || direction == 1) return 1;
    SetDlgItemTextW(m_hWnd, IDC_ITEM_SELECT_ENTERED, Number(m_items->GetTotalQuantity()).Text());
    // A required quantity of 0 or less means there is no target to show.
    SetDlgItemTextW(m_hWnd, IDC_ITEM_SELECT_REQUIRED, m_items->Required > 0 ? Number(m_items->Required).Text() : L"N/A");
    return 1;
}

// Returns -1 when the document has no row for the identifier, or no table is bound. This keeps a
// missing row apart from one that holds 0, which counts as ticked.
double CFormStockItemSelect::DocumentQuantity(const wchar_t* idItem) {
    if (!m_items->Bound) return -1;
    CRecordsetMaster rows(m_items->Bound->Table());
    rows.SetCriteria(Item::kIdDoc, std::make_unique<CCriteriaString>(m_items->Document.Text(), CCriteria::kEqual), 0, true);
    rows.SetCriteria(Item::kIdProduct, std::make_unique<CCriteriaString>(m_items->Product.Text(), CCriteria::kEqual), 0, false);
    rows.SetCriteria(Item::kIdItem, std::make_unique<CCriteriaString>(idItem, CCriteria::kEqual), 0, false);
    return rows.MoveFirst(true) ? rows.GetField(Item::kStockPcs).GetDouble() : -1;
}

CString CFormStockItemSelect::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = m_columns.PositionToColumn(position);
    if (recordset && recordset->IsOnRow() && (column == kTicked || column == kPcs)) {
        // One search in the item table for each tick or quantity cell drawn. A held quantity of 0
        // is shown as a tick with a quantity, and -1 as no tick and a blank cell.
        const double held = DocumentQuantity(recordset->GetField(Entry::kIdItem).GetText().Text());
        if (column == kTicked) return CString(held >= 0 ? L"1" : L"0");
        if (held < 0) return CString();
        CString text = stockdoc::DecimalText(held, 3);
        text.TrimNumber();
        return text;
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

int CFormStockItemSelect::GetCellCheckState(int row, int position) {
    if (m_columns.PositionToColumn(position) != kTicked) return CFormRecordsetFilter::GetCellCheckState(row, position);
    if (!MoveToRow(&m_cursor, row)) return kCheckNone;
    // Uses the same test as FormatCellText, so the check state and the cell text agree.
    return DocumentQuantity(m_cursor.GetField(Entry::kIdItem).GetText().Text()) >= 0 ? kCheckOn : kCheckOff;
}

int CFormStockItemSelect::BeginCellEdit(int row, int position, HWND editor) {
    // Serial numbers are ticked, never typed.
    if (m_items->SerialMode) return 0;
    return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
}

void CFormStockItemSelect::SetRowQuantity(int row, double quantity) {
    if (!MoveToRow(&m_items->ListCursor, row)) return;
    // The identifier is taken before ChooseQuantity runs, as the list cursor may stand elsewhere
    // once the items change. The refresh follows whether or not the quantity was accepted, so the
    // row shows what the document really holds.
    const CString id = m_items->ListCursor.GetField(Entry::kIdItem).GetText();
    (void)stockitems::ChooseQuantity(*m_items, id.Text(), quantity, m_stock.Text(), m_hWnd);
    RefreshItems();
}

void CFormStockItemSelect::ToggleCheckCell(int row, int position) {
    if (m_columns.PositionToColumn(position) != kTicked) {
        CFormRecordsetFilter::ToggleCheckCell(row, position);
        return;
    }
    if (!MoveToRow(&m_cursor, row)) return;
    // The new state is the opposite of what the document holds now: a row with 5 pieces goes to 0,
    // and one without a row goes to 1.
    const bool ticked = DocumentQuantity(m_cursor.GetField(Entry::kIdItem).GetText().Text()) >= 0;
    SetRowQuantity(row, ticked ? 0 : 1);
}

void CFormStockItemSelect::SetCellText(int row, int position, const wchar_t* text) {
    if (m_columns.PositionToColumn(position) != kPcs) return;
    std::wstring typed(text ? text : L"");
    // The editor accepts both separators but wcstod expects a point in the default C locale, so
    // "2,5" is read as 2.5. Empty or unreadable text gives 0.
    for (wchar_t& c : typed)
        if (c == L',') c = L'.';
    const double quantity = typed.empty() ? 0 : std::wcstod(typed.c_str(), nullptr);
    SetRowQuantity(row, quantity > 0 ? quantity : 0);
}

// Works in two passes: the identifiers and quantities are first copied from the list, then
// written, so that SetEntry cannot disturb the walk through the cursor. Only listed entries are
// touched. An inventory takes 1 for each entry, other kinds the quantity in the entry.
void CFormStockItemSelect::TakeOrClearAll(bool take) {
    std::vector<std::pair<CString, double>> listed;
    CRecordset rows(&m_items->ListCursor);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        listed.emplace_back(rows.GetField(Entry::kIdItem).GetText(),
                            m_items->Kind == CModStock::kTypeInventory ? 1 : rows.GetField(Entry::kQuantity).GetDouble());
    for (const auto& [id, there] : listed) {
        double most = 0;
        // When clearing, or when the entry has quantity 0, CheckItem is not called at all. An
        // entry that is not accepted is set to 0, so taking all also removes what it held before.
        const bool accepted = take && there != 0 &&
                              m_items->CheckItem(id.Text(), there, m_items->Kind == CModStock::kTypeInventory ? nullptr : &most, 0, m_hWnd);
        stockitems::SetEntry(*m_items, id.Text(), accepted ? there : 0, m_stock.Text(), nullptr);
    }
    RefreshItems();
}

LRESULT CFormStockItemSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (wParam == kCmdScannedText) return 1;  // scans mean nothing here
    if (HIWORD(wParam) > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    int answer = -1;
    switch (LOWORD(wParam)) {
    case kCmdTakeAll: TakeOrClearAll(true); return 1;
    case kCmdClearAll: TakeOrClearAll(false); return 1;
    case kCmdAdd: {
        // For other kinds the command is swallowed, as new identifiers can be added here only
        // during an inventory.
        if (m_items->Kind != CModStock::kTypeInventory) return 1;
        // The entry form works on the same m_items and gets the same stock, so its additions need
        // no copying back. The list is refreshed even after a cancel.
        CFormStockItemEntry entry(m_items, 1);
        entry.m_stock = m_stock;
        (void)entry.RunModal(this);
        RefreshItems();
        return 1;
    }
    case IDOK: answer = stockitems::SelectOk(*m_items, m_hWnd); break;
    case IDCANCEL: answer = stockitems::SelectCancel(*m_items, m_hWnd); break;
    default: return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
    if (answer != stockitems::kStay && m_hWnd) {
        // The column layout has to be read from the list view before EndDialog, while its window
        // still exists.
        m_columns.SyncWithListView(this, 1);
        EndDialog(m_hWnd, answer);
    }
    return 1;
}
