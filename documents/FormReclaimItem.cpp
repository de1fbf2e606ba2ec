/*
 * Runs a modal grid over a work table that mirrors m_selection, the object that holds the actual
 * choice. RunModal calls LoadItems to fill both before the window opens. From then on a tick, a
 * typed count or an inserted number changes m_selection first, WriteRow copies the entry into the
 * work table, and UpdateTotals shows the new sums. Each row carries the index of its entry, which
 * painting and editing use to get back to m_selection. OK saves m_selection; the work table's own
 * rows are only ever discarded.
 */
#include "documents/FormReclaimItem.h"

#include <algorithm>
#include <climits>
#include <string>

#include "foundation/DX.h"
#include "foundation/WaitCursor.h"
#include "framework/FormOptions.h"
#include "framework/FrameworkState.h"
#include "products/ProductServices.h"
#include "resources/ListFormIds.h"
#include "resources/ReclaimIds.h"
#include "stock/ModalOverMainWindow.h"
#include "tables/ProductTables.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormReclaimItem, CFormRecordsetFilter);

namespace {

// The selection work table's columns: the number as far as it fits, the tick, the quantity and
// the entry of the choice the row shows (the choice keeps the whole number and the item row).
enum SelectColumn : int { kSelNumber = 1, kSelTicked = 3, kSelQuantity = 4, kSelEntry = 5 };
// The product column whose text ExchangeData shows as the unit; a blank one leaves the dialog's
// own label.
constexpr int kProductPackaging = 14;
constexpr int kTypedLimit = 32;
constexpr unsigned kItemsStyle = 0x8DA001;
const wchar_t kQuantityChars[] = L"0123456789,.";
// The insert line and the closing buttons under the list, kept at the window's bottom.
const int kBottomBlock[] = {IDC_RECLAIM_ITEM_LABEL, IDC_RECLAIM_ITEM_NUMBER, IDC_RECLAIM_ITEM_PCS_LABEL,
                            IDC_RECLAIM_ITEM_PCS,   IDC_RECLAIM_ITEM_UNIT,   IDC_RECLAIM_ITEM_INSERT,
                            IDOK,                   IDCANCEL};
constexpr int kMargin = 6;

// The order must match the Column enum in the header, because PositionToColumn results are
// compared with it. A new column also needs the count of 3 in g_grid raised.
GridColumn g_columns[] = {
    GridColumnOf(kSelTicked, GridColumn::kKindCheck),
    GridColumnOf(kSelNumber),
    GridColumnOf(kSelQuantity, static_cast<unsigned>(GridColumn::kKindEditNumber) | GridColumn::kFlagRight, 0,
                 reinterpret_cast<uintptr_t>(kQuantityChars)),
};
GridDescriptor g_grid = {IDS_RECLAIM_ITEM_COLUMNS, 3, g_columns, nullptr, kItemsStyle, IDD_RECLAIM_ITEMS, 0,
                         IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};

// A quantity with up to three decimals, trailing zeros dropped.
CString Quantity(double value) {
    CString text;
    FormatFixed(3, -1, value, text);
    text.TrimNumber();
    return text;
}

}  // namespace

// The base is built before the member m_rows, so it gets no recordset here; the body hands it
// m_rows once that exists. A null product becomes an empty string.
CFormReclaimItem::CFormReclaimItem(double total, const wchar_t* idReclaim, const wchar_t* idProduct)
    : CFormRecordsetFilter(&g_grid, nullptr),
      m_selection(total, idReclaim, idProduct),
      m_idProduct(idProduct ? idProduct : L""),
      m_rows(&g_dbfSelectReclaimItem) {
    StampClassRecord();
    m_contextName = "form_reclaim_item";
    m_master = &m_rows;
    m_cursor.Attach(m_master, m_master->Table());
    m_rows.m_recordChange = false;
    // Replaces only the edit bits of the mode and keeps the others the base has set.
    m_mode = (m_mode & ~kModeEditMask) | kModeEditSingleClick;
}

// The cursor and m_rows let go of the work table before its rows are thrown away.
CFormReclaimItem::~CFormReclaimItem() {
    // Every grid starts from an empty work table.
    m_cursor.Attach(nullptr, nullptr);
    m_rows.Attach(nullptr);
    (void)g_dbfSelectReclaimItem.DiscardChanges();
    // The base destructor runs after m_rows is gone and must not find a pointer to it.
    m_master = nullptr;
}

// The entry must be a valid index into Entries(), as it is not checked here. The number and the
// index are stored only on append; a rewrite finds its row by that index and touches nothing but
// tick and quantity.
void CFormReclaimItem::WriteRow(size_t entry, bool append) {
    const reclaim::CItemSelection::Entry& item = m_selection.Entries()[entry];
    if (append) {
        if (!m_rows.AddNew()) return;
        m_rows.GetField(kSelNumber).SetText(item.idItem.Text());
        m_rows.GetField(kSelEntry).SetDouble(static_cast<double>(entry));
    } else {
        // Searches with a recordset of its own, so m_rows is not moved by the search.
        CRecordsetMaster rows(&g_dbfSelectReclaimItem);
        rows.m_recordChange = false;
        bool found = false;
        // Once the row is found, MoveNext is no longer called, so the recordset still stands on
        // the match when the fields below are written.
        for (bool on = rows.MoveFirst(); on && !found; on = !found && rows.MoveNext())
            found = EntryOfCursor(rows) == static_cast<int>(entry);
        if (!found) return;
        rows.GetField(kSelTicked).SetInt(item.ticked ? 1 : 0);
        rows.GetField(kSelQuantity).SetDouble(item.quantity);
        (void)rows.Update();
        return;
    }
    m_rows.GetField(kSelTicked).SetInt(item.ticked ? 1 : 0);
    m_rows.GetField(kSelQuantity).SetDouble(item.quantity);
    (void)m_rows.Update();
}

// Criteria, sorting and old rows go first, then m_selection loads, since WriteRow reads its
// entries. Rows are appended in entry order, which makes the stored index the loading order as
// well.
void CFormReclaimItem::LoadItems() {
    CWaitCursor wait;
    m_rows.SetCriteria(-1, nullptr, 0, true);
    m_rows.FreeSortSlot(-1);
    (void)g_dbfSelectReclaimItem.DiscardChanges();
    m_selection.Load();
    for (size_t entry = 0; entry < m_selection.Entries().size(); ++entry) WriteRow(entry, true);
}

INT_PTR CFormReclaimItem::RunModal(CFormWnd* parent) {
    LoadItems();
    // Everything but 1 counts as Cancel, including the -1 of a dialog that could not be created.
    const INT_PTR result = DoModalOverMainWindow(this, parent) == 1 ? 1 : 2;
    // The main window's title is the active form's again.
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd && g_activeForm) {
        if (CString* title = GetFormTitle(g_activeForm)) SetWindowTextW(g_mainFrameForm->m_hWnd, title->Text());
    }
    return result;
}

INT_PTR CFormReclaimItem::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // The limit binds what the user types, not text set by the program.
    SendDlgItemMessageW(m_hWnd, IDC_RECLAIM_ITEM_NUMBER, EM_SETLIMITTEXT, kTypedLimit, 0);
    SendDlgItemMessageW(m_hWnd, IDC_RECLAIM_ITEM_PCS, EM_SETLIMITTEXT, kTypedLimit, 0);
    (void)ExchangeData(0);
    Refresh();
    return result;
}

// A width of -1 asks for the window's whole client area. The block is measured first and then
// moved, because the list's height depends on where the block ends up.
void CFormReclaimItem::Layout(int x, int y, int width, int height) {
    if (!m_hWnd) return;
    if (width == -1) {
        RECT client = {};
        GetClientRect(m_hWnd, &client);
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
    // The list takes what the block under it leaves; the block moves down with the window's bottom.
    int top = INT_MAX, bottom = INT_MIN;
    for (int id : kBottomBlock) {
        RECT r = {};
        HWND control = GetDlgItem(m_hWnd, id);
        if (!control || !GetWindowRect(control, &r)) continue;
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        top = std::min(top, static_cast<int>(r.top));
        bottom = std::max(bottom, static_cast<int>(r.bottom));
    }
    // With none of the controls found, top is still INT_MAX and bottom INT_MIN, so the list gets
    // the whole area.
    if (top > bottom) {
        CFormRecordsetFilter::Layout(x, y, width, height);
        return;
    }
    // With y 0, height 400 and a block from 300 to 360, the shift is 400 - 6 - 360 = 34. The block
    // then ends at 394 and starts at 334, and the list gets 300 + 34 - 6 = 328. A second call with
    // the same size shifts by 0.
    const int shift = y + height - kMargin - bottom;
    for (int id : kBottomBlock) {
        RECT r = {};
        HWND control = GetDlgItem(m_hWnd, id);
        if (!control || !GetWindowRect(control, &r)) continue;
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(control, nullptr, r.left, r.top + shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A window too low for the block gives the list height 0 instead of a negative one.
    CFormRecordsetFilter::Layout(x, y, width, std::max(0, top + shift - kMargin - y));
}

int CFormReclaimItem::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    if (direction == 0) {
        const CString* options = GetSettingText(L"Options");
        // An F in the Options setting skips the product lookup: title, unit, label and quantity
        // edit stay as they are, and only the totals are shown.
        if (!options || options->Find(L"F", 0) < 0) {
            CRecordsetMaster products(&g_dbfProduct);
            if (products.Find(m_idProduct.Text(), ColumnKey(CDbfProduct::kIdProduct))) {
                SetWindowTextW(m_hWnd, products.GetField(CDbfProduct::kName).GetText().Text());
                const CString unit = products.GetField(kProductPackaging).GetText();
                if (!unit.IsEmpty()) SetDlgItemTextW(m_hWnd, IDC_RECLAIM_ITEM_UNIT, unit.Text());
            }
            if (ProductHasBatches(m_idProduct.Text())) {
                CString batch;
                batch.LoadResourceText(g_hInstance, IDS_RECLAIM_BATCH);
                SetDlgItemTextW(m_hWnd, IDC_RECLAIM_ITEM_LABEL, batch.Text());
            } else {
                // Without batches each insert is one piece, so the quantity is fixed. InsertItem
                // relies on this to put the 1 back after emptying the edit.
                SetDlgItemTextW(m_hWnd, IDC_RECLAIM_ITEM_PCS, L"1");
                EnableWindow(GetDlgItem(m_hWnd, IDC_RECLAIM_ITEM_PCS), FALSE);
            }
        }
        UpdateTotals();
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

// Reads only m_selection, so a caller must change the choice before calling this.
void CFormReclaimItem::UpdateTotals() {
    if (!m_hWnd) return;
    const double total = m_selection.Total();
    const double selected = m_selection.Selected();
    SetDlgItemTextW(m_hWnd, IDC_RECLAIM_ITEM_TOTAL, Quantity(total).Text());
    SetDlgItemTextW(m_hWnd, IDC_RECLAIM_ITEM_SELECTED, Quantity(selected).Text());
    SetDlgItemTextW(m_hWnd, IDC_RECLAIM_ITEM_REMAINING, Quantity(total - selected).Text());
    EnableWindow(GetDlgItem(m_hWnd, IDC_RECLAIM_ITEM_INSERT), m_selection.CanInsert());
}

int CFormReclaimItem::EntryOfCursor(CRecordset& rows) {
    if (!rows.IsOnRow()) return -1;
    // The index is kept as a double; adding 0.5 before the cut rounds it, so 2.9999 gives 3 and
    // not 2. An index outside the entries gives -1, which callers take as no entry.
    const int entry = static_cast<int>(rows.GetField(kSelEntry).GetDouble() + 0.5);
    return entry >= 0 && static_cast<size_t>(entry) < m_selection.Entries().size() ? entry : -1;
}

int CFormReclaimItem::EntryOfRow(int row) {
    CRecordset rows(&m_rows);
    return MoveToRow(&rows, row) ? EntryOfCursor(rows) : -1;
}

CString CFormReclaimItem::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int entry = recordset ? EntryOfCursor(*recordset) : -1;
    if (entry < 0) return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    const reclaim::CItemSelection::Entry& item = m_selection.Entries()[static_cast<size_t>(entry)];
    // The user may move columns, so the position is turned into the descriptor's column first. An
    // unticked row shows no count, whatever quantity its entry holds.
    switch (m_columns.PositionToColumn(position)) {
    case kColumnTick: return CString(item.ticked ? L"1" : L"0");
    case kColumnNumber: return item.idItem;  // whole, also beyond what the work table holds
    case kColumnCount: return item.ticked ? Quantity(item.quantity) : CString();
    default: return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    }
}

int CFormReclaimItem::BeginCellEdit(int row, int position, HWND editor) {
    // Serial numbers are ticked, never counted.
    if (m_selection.IsSerial()) return 0;
    return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
}

int CFormReclaimItem::ApplyColumnFilters(bool) {
    // The rows keep the order they were loaded in, whatever a header click asked for.
    SetSortPosition(-1);
    const int count = CFormRecordsetFilter::ApplyColumnFilters(false);
    const int view = m_master ? m_master->CurrentView() : -1;
    if (view >= 0) {
        // Runs after the base has applied the filters, on the view that results. Comparing the
        // index as a number puts entry 10 after 9, and an inserted entry, having the highest
        // index, comes last. The cursor is requeried to follow the new order.
        m_master->SortSlotByColumn(view, ColumnKey(kSelEntry), FT_DECIMAL);
        m_cursor.Requery();
        if (m_list.m_hWnd) m_list.RedrawItems(-1);
    }
    return count;
}

// Needed when rows have been added; a changed tick or count redraws just its own row.
void CFormReclaimItem::Refresh() {
    ForgetSortedSource();
    (void)ApplyColumnFilters(false);
    UpdateTotals();
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

void CFormReclaimItem::ToggleCheckCell(int row, int position) {
    if (m_columns.PositionToColumn(position) != kColumnTick) {
        CFormRecordsetFilter::ToggleCheckCell(row, position);
        return;
    }
    // Without the change bit in the mode a click on a tick does nothing.
    if (!(m_mode & kModeChange)) return;
    const int entry = EntryOfRow(row);
    if (entry < 0) return;
    const bool countIt = m_selection.Toggle(static_cast<size_t>(entry));
    WriteRow(static_cast<size_t>(entry), false);
    UpdateTotals();
    if (m_list.m_hWnd) m_list.RedrawItems(row);
    // A batch takes what remains; its count is opened for a smaller one.
    if (countIt) {
        // Looks for the place where the count column stands now, since it may have been moved.
        for (int p = 0; p < m_columns.m_count; ++p)
            if (m_columns.PositionToColumn(p) == kColumnCount) (void)BeginCellEdit(row, p, nullptr);
    }
}

void CFormReclaimItem::SetCellText(int row, int position, const wchar_t* text) {
    if (m_columns.PositionToColumn(position) != kColumnCount) {
        CFormRecordsetFilter::SetCellText(row, position, text);
        return;
    }
    const int entry = EntryOfRow(row);
    if (entry < 0) return;
    // The row is written from the entry afterwards, so the cell shows the quantity m_selection
    // holds and not the raw text.
    m_selection.SetQuantity(static_cast<size_t>(entry), text);
    WriteRow(static_cast<size_t>(entry), false);
    UpdateTotals();
    if (m_list.m_hWnd) m_list.RedrawItems(row);
}

void CFormReclaimItem::InsertItem() {
    const std::wstring quantity = GetDlgItemString(m_hWnd, IDC_RECLAIM_ITEM_PCS);
    const std::wstring number = GetDlgItemString(m_hWnd, IDC_RECLAIM_ITEM_NUMBER);
    const size_t before = m_selection.Entries().size();
    // A refused number leaves both edits as typed, so the user can correct them.
    if (!m_selection.Insert(number.c_str(), quantity.c_str())) return;
    // Growth tells a new entry from a known one: with 4 entries before and 5 after, the new one
    // has index 4 and gets its own row. With no growth, the entry with the same number has its row
    // rewritten.
    if (m_selection.Entries().size() > before) {
        WriteRow(before, true);
    } else {
        for (size_t entry = 0; entry < before; ++entry)
            if (m_selection.Entries()[entry].idItem.Equals(number.c_str())) WriteRow(entry, false);
    }
    SetDlgItemTextW(m_hWnd, IDC_RECLAIM_ITEM_NUMBER, L"");
    SetDlgItemTextW(m_hWnd, IDC_RECLAIM_ITEM_PCS, L"");
    (void)ExchangeData(0);
    Refresh();
}

LRESULT CFormReclaimItem::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Menu items and button clicks carry 0 here and accelerators 1; higher codes are other control
    // notifications, left to the base.
    if (HIWORD(wParam) > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDC_RECLAIM_ITEM_INSERT: InsertItem(); return 1;
    case IDOK:
    case IDCANCEL: {
        // The open editor is ended before Save, so that a count still being typed can reach
        // m_selection on OK.
        if (s_cell.editor && s_cell.grid == this) EndCellEdit(LOWORD(wParam) == IDOK);
        // A refused item row keeps the grid open: nothing is lost by closing it half written.
        if (LOWORD(wParam) == IDOK && !m_selection.Save()) {
            MessageBeep(MB_ICONERROR);
            return 1;
        }
        m_columns.SyncWithListView(this, 1);
        if (m_hWnd) EndDialog(m_hWnd, LOWORD(wParam) == IDOK ? 1 : 2);
        return 1;
    }
    default: return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
}
