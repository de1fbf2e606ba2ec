/*
 * Runs two modal dialogs for an order line: one lists a product's items in a grid to be ticked,
 * counted and dated, the other takes the count and expiration of a single item. In the list dialog
 * m_selection holds the data, and g_dbfSelectOrder is a work table mirroring it for the grid, with
 * the entry column tying each row to its index in the selection. An edit changes the selection
 * first, then WriteRow copies that entry to its row. The rows have to be loaded before the window
 * opens, and the selection is saved only on OK, once Validate passes. Both dialogs report 1 for OK
 * and 2 for any other ending.
 */
#include "orders/FormOrderItem.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "foundation/DX.h"
#include "foundation/WaitCursor.h"
#include "framework/FormOptions.h"
#include "framework/FrameworkState.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "products/ProductServices.h"
#include "resources/ListFormIds.h"
#include "resources/OrderLineIds.h"
#include "resources/StockFormIds.h"
#include "stock/ModStock.h"
#include "stock/ModalOverMainWindow.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"
#include "tables/WorkTableObjects.h"

DEFINE_CLASS_RECORD(CFormOrderItem, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormOrderItemPcs, CFormWnd);

namespace {

// The work table's columns: the number as far as it fits, the entry, the tick, the counts, the expiration.
enum SelectColumn : int { kSelNumber = 1, kSelEntry = 2, kSelTicked = 3, kSelCount = 4, kSelStock = 5, kSelExpiration = 11 };
constexpr int kProductPackaging = 14;
constexpr unsigned kItemsStyle = 0x8DA001;
const wchar_t kQuantityChars[] = L"0123456789,.";

// Both descriptors below share this array: one takes all 5 columns, the other the first 4. The
// expiration column therefore has to stay last, or products without expiration would lose a
// different column.
GridColumn g_columns[] = {
    GridColumnOf(kSelTicked, GridColumn::kKindCheck),
    GridColumnOf(kSelNumber),
    GridColumnOf(kSelCount, static_cast<unsigned>(GridColumn::kKindEditNumber) | GridColumn::kFlagRight, 0,
                 reinterpret_cast<uintptr_t>(kQuantityChars)),
    GridColumnOf(kSelStock, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight),
    GridColumnOf(kSelExpiration, GridColumn::kKindDate),
};
GridDescriptor g_gridWithExpiration = {IDS_ORDER_ITEM_COLUMNS, 5, g_columns, nullptr, kItemsStyle, IDD_ORDER_ITEM, 0,
                                       IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};
GridDescriptor g_grid = {IDS_ORDER_ITEM_COLUMNS, 4, g_columns, nullptr, kItemsStyle, IDD_ORDER_ITEM, 0,
                         IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};

CString Quantity(double value) {
    CString text;
    FormatFixed(3, -1, value, text);
    text.TrimNumber();
    return text;
}

// Gives empty text for an invalid date and for year 0, which counts as "no date" here. The date
// comes in by value, so setting its kind doesn't touch the caller's copy.
CString DateText(CDateTime date) {
    if (!date.IsValid() || date.Time().wYear == 0) return CString();
    date.SetKind(CDateTime::kDate);
    const CString* text = date.Format();
    return text ? *text : CString();
}

// Puts the active form's title back on the main window after a modal dialog ends. Does nothing
// while the main window, the active form or its title is missing.
void RestoreMainTitle() {
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd && g_activeForm)
        if (CString* title = GetFormTitle(g_activeForm)) SetWindowTextW(g_mainFrameForm->m_hWnd, title->Text());
}

// True for the three order kinds that draw on stock. The one-item dialog checks stock limits for
// these kinds only.
bool TakesFromStock() {
    const int kind = OrderModule().StockKind();
    return kind == CModOrder::kStockOut || kind == CModOrder::kStockToStock || kind == CModOrder::kStockFromStock;
}

}  // namespace

CFormOrderItem::CFormOrderItem(const wchar_t* idOrder, const wchar_t* idProduct, int, int* addAllowed, double maximum)
    : CFormRecordsetFilter(ProductHasExpiration(idProduct) ? &g_gridWithExpiration : &g_grid, nullptr),
      m_selection(idOrder, idProduct, maximum, addAllowed && *addAllowed), m_rows(&g_dbfSelectOrder) {
    // The grid layout was picked from the idProduct parameter, because the base is constructed
    // before m_selection exists. A null addAllowed counts as "adding not allowed".
    StampClassRecord();
    m_contextName = "form_order_item";
    m_master = &m_rows;
    m_cursor.Attach(m_master, m_master->Table());
    m_rows.m_recordChange = false;
    // Replaces just the edit-mode bits; other flags in m_mode, such as kModeChange, stay as they
    // were.
    m_mode = (m_mode & ~kModeEditMask) | kModeEditSingleClick;
}

CFormOrderItem::~CFormOrderItem() {
    // The base destructor runs after m_rows is gone, so the cursor is detached first and m_master
    // is cleared at the end. Otherwise the base would be left with pointers to a dead member.
    m_cursor.Attach(nullptr, nullptr);
    m_rows.Attach(nullptr);
    (void)g_dbfSelectOrder.DiscardChanges();
    m_master = nullptr;
}

// Copies one entry of the selection to the work table, either as a new row or over the row that
// carries its index. If the row can't be added or found, it returns silently and the selection
// keeps its entry. Updates go through a local recordset rather than m_rows, which the grid's
// cursor is attached to.
void CFormOrderItem::WriteRow(size_t index, bool append) {
    const COrderItemSelection::Entry& entry = m_selection.Entries()[index];
    CRecordsetMaster rows(&g_dbfSelectOrder);
    rows.m_recordChange = false;
    CRecordsetMaster& target = append ? m_rows : rows;
    if (append) {
        if (!m_rows.AddNew()) return;
        m_rows.GetField(kSelNumber).SetText(entry.idItem.Text());
        // This index is the only link from a row back to its entry, so entries must keep their
        // positions while the dialog is open.
        m_rows.GetField(kSelEntry).SetInt(static_cast<int>(index));
    } else {
        bool found = false;
        // A match stops the loop before MoveNext is called, so rows still stands on the matching
        // row when the fields are written below.
        for (bool on = rows.MoveFirst(); on && !found; on = !found && rows.MoveNext())
            found = EntryOfCursor(rows) == static_cast<int>(index);
        if (!found) return;
    }
    target.GetField(kSelTicked).SetInt(entry.ticked ? 1 : 0);
    target.GetField(kSelCount).SetDouble(entry.count);
    target.GetField(kSelStock).SetDouble(entry.stock);
    // An invalid date leaves the column untouched. The grid still shows an empty cell, since
    // FormatCellText reads the entry and not this column.
    if (entry.expiration.IsValid()) target.GetField(kSelExpiration).SetDateTime(entry.expiration);
    (void)target.Update();
}

// Empties the work table of rows left from before, loads the selection and appends one row per
// entry in order. kModeChange is read here, so a caller has to set it before opening the dialog
// for Load to see it.
void CFormOrderItem::LoadItems() {
    CWaitCursor wait;
    m_rows.SetCriteria(-1, nullptr, 0, true);
    m_rows.FreeSortSlot(-1);
    (void)g_dbfSelectOrder.DiscardChanges();
    m_selection.Load((m_mode & kModeChange) != 0);
    for (size_t entry = 0; entry < m_selection.Entries().size(); ++entry) WriteRow(entry, true);
}

INT_PTR CFormOrderItem::DoModalOverMainWindow(CFormWnd* owner) {
    LoadItems();
    // The leading :: is needed because this member hides the free function of the same name.
    // Results other than 1, failures included, become 2, so callers can treat them as a cancel.
    const INT_PTR result = ::DoModalOverMainWindow(this, owner) == 1 ? 1 : 2;
    RestoreMainTitle();
    return result;
}

INT_PTR CFormOrderItem::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    (void)ExchangeData(0);
    Refresh();
    return result;
}

// Direction 0 fills the controls from the product and the selection; other directions go straight
// to the base. AddTyped calls it again after each addition, so it must bear repeating.
int CFormOrderItem::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    if (direction == 0) {
        const CString* options = GetSettingText(L"Options");
        CRecordsetMaster products(&g_dbfProduct);
        const bool found = products.Find(m_selection.Product().Text(), ColumnKey(CDbfProduct::kIdProduct));
        // The product name becomes the window title unless the Options setting contains "F". A
        // missing setting counts as one without it.
        if (found && (!options || options->Find(L"F", 0) < 0))
            SetWindowTextW(m_hWnd, products.GetField(CDbfProduct::kName).GetText().Text());
        if (found && !products.GetField(kProductPackaging).GetText().IsEmpty())
            SetDlgItemTextW(m_hWnd, IDC_OI_UNIT, products.GetField(kProductPackaging).GetText().Text());
        if (m_selection.IsBatch()) {
            CString batch;
            batch.LoadResourceText(g_hInstance, IDS_ITEM_BATCH);
            SetDlgItemTextW(m_hWnd, IDC_OI_CAPTION, batch.Text());
        } else {
            // Outside batch mode each typed number stands for one piece, so the count is fixed at
            // 1 and can't be edited.
            SetDlgItemTextW(m_hWnd, IDC_OI_COUNT, L"1");
            EnableWindow(GetDlgItem(m_hWnd, IDC_OI_COUNT), FALSE);
        }
        UpdateLabels();
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

// Shows maximum, total and remainder and decides whether Add is enabled, so it has to run after
// each change of a tick or count. With a maximum of 10 and a total of 4 the remainder reads 6;
// without a limit both maximum and remainder show "-".
void CFormOrderItem::UpdateLabels() {
    if (!m_hWnd) return;
    const bool unlimited = m_selection.Unlimited();
    SetDlgItemTextW(m_hWnd, IDC_OI_MAXIMUM, unlimited ? L"-" : Quantity(m_selection.Maximum()).Text());
    CString total;
    FormatFixed(3, -1, m_selection.Total(), total);
    SetDlgItemTextW(m_hWnd, IDC_OI_TOTAL, total.Text());
    SetDlgItemTextW(m_hWnd, IDC_OI_REMAINDER,
                    unlimited ? L"-" : Quantity(m_selection.Maximum() - m_selection.Total()).Text());
    EnableWindow(GetDlgItem(m_hWnd, IDC_OI_ADD), m_selection.CanAdd((m_mode & kModeChange) != 0) ? TRUE : FALSE);
}

// Returns the entry index stored in the current row, or -1 when there is no row or the index is
// out of range. With 3 entries a stored 3 gives -1, so callers that test for a negative result can
// index Entries() directly.
int CFormOrderItem::EntryOfCursor(CRecordset& rows) {
    if (!rows.IsOnRow()) return -1;
    const int entry = rows.GetField(kSelEntry).GetInt();
    return entry >= 0 && static_cast<size_t>(entry) < m_selection.Entries().size() ? entry : -1;
}

// Translates a grid row into an entry index. The two can differ once filters hide rows, so a row
// number must never be used as an index itself.
int CFormOrderItem::EntryOfRow(int row) {
    CRecordset rows(&m_rows);
    return MoveToRow(&rows, row) ? EntryOfCursor(rows) : -1;
}

// Takes the cell text from the selection rather than the work table. The count of an unticked
// entry is left blank, even if the entry holds one. Rows without a valid entry fall back to the
// base.
CString CFormOrderItem::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int index = recordset ? EntryOfCursor(*recordset) : -1;
    if (index < 0) return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    const COrderItemSelection::Entry& entry = m_selection.Entries()[static_cast<size_t>(index)];
    switch (m_columns.PositionToColumn(position)) {
    case kColumnTick: return CString(entry.ticked ? L"1" : L"0");
    case kColumnNumber: return entry.idItem;  // whole, also beyond what the work table holds
    case kColumnCount: return entry.ticked ? Quantity(entry.count) : CString();
    case kColumnStock: return Quantity(entry.stock);
    case kColumnExpiration: return DateText(entry.expiration);
    default: return CFormRecordsetFilter::FormatCellText(recordset, value, position);
    }
}

void CFormOrderItem::ActivateCell(int row, int position, int doubleClick) {
    // Serial numbers are ticked, never counted or edited in place.
    if (m_selection.IsSerial() && m_columns.PositionToColumn(position) != kColumnTick) return;
    CFormRecordsetFilter::ActivateCell(row, position, doubleClick);
}

int CFormOrderItem::BeginCellEdit(int row, int position, HWND editor) {
    // This also stops the edit that ToggleCheckCell tries to open after a tick, so serial numbers
    // never get a count editor.
    if (m_selection.IsSerial()) return 0;
    if (m_columns.PositionToColumn(position) == kColumnExpiration) {
        const int index = EntryOfRow(row);
        // An item on stock has its expiration from the stock.
        if (index < 0 || m_selection.Entries()[static_cast<size_t>(index)].onStock) return 0;
        // Dates are edited in the dialog's own date picker instead of the editor passed in;
        // without that control the cell can't be edited.
        HWND picker = GetDlgItem(m_hWnd, IDC_OI_DATE);
        if (!picker) return 0;
        return CFormRecordsetFilter::BeginCellEdit(row, position, picker);
    }
    return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
}

// Ignores its argument and always passes false to the base. Sorting comes after the base call,
// because the view to be sorted is read from the master only once the filters have run; the
// requery then lets the cursor follow the new order.
int CFormOrderItem::ApplyColumnFilters(bool) {
    // The rows keep the order they were loaded in.
    SetSortPosition(-1);
    const int count = CFormRecordsetFilter::ApplyColumnFilters(false);
    const int view = m_master ? m_master->CurrentView() : -1;
    if (view >= 0) {
        m_master->SortSlotByColumn(view, ColumnKey(kSelEntry), 0);
        m_cursor.Requery();
        if (m_list.m_hWnd) m_list.RedrawItems(-1);
    }
    return count;
}

// Rebuilds the whole view, as needed at start and after an addition. Edits of a single row just
// redraw that row.
void CFormOrderItem::Refresh() {
    ForgetSortedSource();
    (void)ApplyColumnFilters(false);
    UpdateLabels();
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

void CFormOrderItem::ToggleCheckCell(int row, int position) {
    if (m_columns.PositionToColumn(position) != kColumnTick) {
        CFormRecordsetFilter::ToggleCheckCell(row, position);
        return;
    }
    // Without kModeChange a click on a tick is ignored.
    if (!(m_mode & kModeChange)) return;
    const int index = EntryOfRow(row);
    if (index < 0) return;
    // Toggle reports whether a count should be entered next. The row and labels are brought up to
    // date before the count cell opens, so the editor starts from the new state.
    const bool countIt = m_selection.Toggle(static_cast<size_t>(index));
    WriteRow(static_cast<size_t>(index), false);
    UpdateLabels();
    if (m_list.m_hWnd) m_list.RedrawItems(row);
    if (countIt)
        for (int p = 0; p < m_columns.m_count; ++p)
            if (m_columns.PositionToColumn(p) == kColumnCount) (void)BeginCellEdit(row, p, nullptr);
}

void CFormOrderItem::SetCellText(int row, int position, const wchar_t* text) {
    if (m_columns.PositionToColumn(position) != kColumnCount) {
        CFormRecordsetFilter::SetCellText(row, position, text);
        return;
    }
    const int index = EntryOfRow(row);
    if (index < 0) return;
    // The raw text goes to the selection, and the redraw then shows the count the entry holds,
    // which need not be the text as typed.
    m_selection.SetCount(static_cast<size_t>(index), text);
    WriteRow(static_cast<size_t>(index), false);
    UpdateLabels();
    if (m_list.m_hWnd) m_list.RedrawItems(row);
}

void CFormOrderItem::SetCellDateTime(int row, int position, const CDateTime& value) {
    if (m_columns.PositionToColumn(position) != kColumnExpiration) {
        CFormRecordsetFilter::SetCellDateTime(row, position, value);
        return;
    }
    const int index = EntryOfRow(row);
    if (index < 0) return;
    // No label update follows, since the labels show counts and not dates. Entries already on
    // stock are kept out earlier, in BeginCellEdit.
    m_selection.At(static_cast<size_t>(index)).expiration = value;
    WriteRow(static_cast<size_t>(index), false);
    if (m_list.m_hWnd) m_list.RedrawItems(row);
}

void CFormOrderItem::AddTyped() {
    const std::wstring count = GetDlgItemString(m_hWnd, IDC_OI_COUNT);
    const std::wstring number = GetDlgItemString(m_hWnd, IDC_OI_NUMBER);
    const size_t before = m_selection.Entries().size();
    // On refusal the typed count and number stay in their fields, so the user can correct them.
    if (!m_selection.Add(m_hWnd, count.c_str(), number.c_str())) return;
    // The size tells a new entry from a change to an existing one. With 3 entries before and 4
    // after, the new one sits at index 3, which is the value of before. With no growth, the rows
    // whose number matches the typed one are rewritten instead.
    if (m_selection.Entries().size() > before) {
        WriteRow(before, true);
    } else {
        for (size_t entry = 0; entry < before; ++entry)
            if (m_selection.Entries()[entry].idItem.Equals(number.c_str())) WriteRow(entry, false);
    }
    // Only the batch count is cleared; in the other mode the fixed 1 has to stay for the next
    // number.
    if (m_selection.IsBatch()) SetDlgItemTextW(m_hWnd, IDC_OI_COUNT, L"");
    SetDlgItemTextW(m_hWnd, IDC_OI_NUMBER, L"");
    (void)ExchangeData(0);
    Refresh();
}

int CFormOrderItem::Validate() { return m_selection.Validate(m_hWnd) ? 1 : 0; }

LRESULT CFormOrderItem::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A high word of 0 is a button or menu click and 1 an accelerator; larger values are control
    // notifications and belong to the base.
    if (HIWORD(wParam) > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDC_OI_ADD: AddTyped(); return 1;
    case IDOK:
    case IDCANCEL: {
        const bool ok = LOWORD(wParam) == IDOK;
        // An open cell edit is closed first, so that on OK a count still being typed reaches the
        // selection before Validate and Save. s_cell isn't tied to one grid, hence the check that
        // the edit belongs to this one.
        if (s_cell.editor && s_cell.grid == this) EndCellEdit(ok);
        if (ok) {
            if (!Validate()) return 1;
            m_selection.Save();
        }
        // Runs on OK and Cancel alike, and before EndDialog, while the list view still exists.
        m_columns.SyncWithListView(this, 1);
        if (m_hWnd) EndDialog(m_hWnd, ok ? 1 : 2);
        return 1;
    }
    default: return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
}

// ---- One item's count -------------------------------------------------------------------

CFormOrderItemPcs::CFormOrderItemPcs(const wchar_t* idProduct, const wchar_t* idItem, const CDateTime& expiration)
    : CFormWnd(IDD_ORDER_ITEM_PCS, 0, 0), m_idProduct(idProduct ? idProduct : L""), m_idItem(idItem ? idItem : L""),
      m_expiration(expiration) {
    StampClassRecord();
    m_contextName = "form_order_item_pcs";
}

INT_PTR CFormOrderItemPcs::DoModalOverMainWindow(CFormWnd* owner) {
    const INT_PTR result = ::DoModalOverMainWindow(this, owner) == 1 ? 1 : 2;
    RestoreMainTitle();
    return result;
}

INT_PTR CFormOrderItemPcs::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    CModStock& stock = StockModule();
    // Has to come before ExchangeData, which searches ItemCursor for the item.
    stock.SelectProductItems(m_idProduct.Text(), nullptr, 0, 1, 1);
    (void)ExchangeData(0);
    return result;
}

// Fills the controls and sets m_onStock and m_stock, which Validate relies on later. Other
// directions do nothing, because Validate reads the input itself. An unknown product returns 0
// with the controls left unfilled.
int CFormOrderItemPcs::ExchangeData(int direction) {
    if (!m_hWnd || direction != 0) return 0;
    CRecordsetMaster products(&g_dbfProduct);
    if (!products.Find(m_idProduct.Text(), ColumnKey(CDbfProduct::kIdProduct))) return 0;
    SetWindowTextW(m_hWnd, products.GetField(CDbfProduct::kName).GetText().Text());
    SetDlgItemTextW(m_hWnd, IDC_OI_NUMBER, m_idItem.Text());
    CModOrder& module = OrderModule();
    CRecordsetMaster& items = StockModule().ItemCursor;
    m_onStock = false;
    // The loop ends without moving past a match, so the stock and expiration below are read from
    // the item's own row.
    for (bool on = items.MoveFirst(); on && !m_onStock; on = !m_onStock && items.MoveNext())
        m_onStock = items.GetField(CDbfStockItem::kIdItem).GetText().Equals(m_idItem.Text());
    if (m_onStock) {
        m_stock = items.GetField(CDbfStockItem::kStockPcs).GetDouble();
        // An expiration given by the caller wins; the one from stock only fills a gap, and only
        // for products that have expirations.
        if ((!m_expiration.IsValid() || m_expiration.Time().wYear == 0) && ProductHasExpiration(m_idProduct.Text()))
            m_expiration = items.GetField(CDbfStockItem::kExpiration).GetDateTime();
    } else if (TakesFromStock()) {
        // An item not on stock is reported and gets a stock of 0 only when overdraw is forbidden
        // and the product doesn't ignore stock. Otherwise the pieces available for the product and
        // this client are shown.
        if (!ProductIgnoresStock(m_idProduct.Text()) && module.ForbidsStockOverdraw()) {
            CString text;
            text.Format(OrderText(IDS_ORDER_ITEM_NOT_ON_STOCK).Text(), m_idItem.Text());
            (void)ShowOrderMessage(m_hWnd, text, MB_OK);
            m_stock = 0;
        } else {
            m_stock = StockModule().GetAvailablePcs(m_idProduct.Text(), module.IDClient.Text());
        }
    }
    CString stockText;
    FormatFixed(3, -1, m_stock, stockText);
    SetDlgItemTextW(m_hWnd, IDC_OI_STOCK, stockText.Text());
    HWND picker = GetDlgItem(m_hWnd, IDC_OI_EXPIRATION);
    // A date with year 0 is not a usable calendar date, so the picker is set to "none" in that
    // case too.
    if (picker && m_expiration.IsValid() && m_expiration.Time().wYear != 0) {
        SYSTEMTIME t = m_expiration.Time();
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    } else if (picker) {
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0);
    }
    const CString packaging = products.GetField(kProductPackaging).GetText();
    if (!packaging.IsEmpty()) {
        SetDlgItemTextW(m_hWnd, IDC_OI_UNIT, packaging.Text());
        SetDlgItemTextW(m_hWnd, IDC_OI_UNIT2, packaging.Text());
    }
    if (ProductHasBatches(m_idProduct.Text())) {
        CString batch;
        batch.LoadResourceText(g_hInstance, IDS_ITEM_BATCH);
        SetDlgItemTextW(m_hWnd, IDC_OI_CAPTION, batch.Text());
    } else {
        SetDlgItemTextW(m_hWnd, IDC_OI_COUNT, L"1");
        EnableWindow(GetDlgItem(m_hWnd, IDC_OI_COUNT), FALSE);
    }
    SetFocus(GetDlgItem(m_hWnd, IDC_OI_COUNT));
    return 1;
}

// Checks the typed values and stores them in m_count and m_expiration only when they pass. Returns
// 0 to keep the dialog open, in most cases without a message, so the caller has to signal the
// refusal.
int CFormOrderItemPcs::Validate() {
    const std::wstring text = GetDlgItemString(m_hWnd, IDC_OI_COUNT);
    if (text.empty()) return 0;
    double count = CModOrder::ParseQuantity(text.c_str());
    // Counts below 0.001 are refused, which covers zero and negative input.
    if (!RoundToAllowedQuantity(m_hWnd, m_idProduct.Text(), count, false) || count < 0.001) return 0;
    CModOrder& module = OrderModule();
    if (TakesFromStock()) {
        double limit = 0;
        // When overdraw is allowed the limit is the product's availability for the client, asked
        // for afresh. m_stock won't do here, as it holds just this item's stock when the item was
        // found.
        if (ProductIgnoresStock(m_idProduct.Text()) || !module.ForbidsStockOverdraw()) {
            limit = StockModule().GetAvailablePcs(m_idProduct.Text(), module.IDClient.Text());
        } else {
            if (!m_onStock) {
                CString message;
                message.Format(OrderText(IDS_ORDER_ITEM_NOT_ON_STOCK).Text(), m_idItem.Text());
                (void)ShowOrderMessage(m_hWnd, message, MB_OK);
                return 0;
            }
            limit = m_stock;
        }
        // The margin of half a thousandth absorbs floating-point noise: with a limit of 2.5, a
        // count of 2.5004 passes and 2.501 is refused.
        if (count > limit + 0.0005) return 0;
    }
    CDateTime expiration;
    HWND picker = GetDlgItem(m_hWnd, IDC_OI_EXPIRATION);
    SYSTEMTIME t = {};
    // A missing picker or one set to "none" counts as undated, which is refused only for products
    // that have expirations.
    const bool dated = picker && SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)) == GDT_VALID;
    if (ProductHasExpiration(m_idProduct.Text()) && !dated) return 0;
    if (dated) {
        // The picker also returns a time of day; clearing it leaves equal dates equal, whatever
        // the hour they were chosen.
        t.wHour = t.wMinute = t.wSecond = t.wMilliseconds = 0;
        m_expiration = CDateTime::FromSystemTime(t);
    }
    m_count = count;
    return 1;
}

LRESULT CFormOrderItemPcs::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) <= 1 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        if (LOWORD(wParam) == IDOK && !Validate()) {
            // The beep is the only sign for refusals that Validate gives no message for; focus
            // then returns to the count. Cancel skips validation altogether.
            MessageBeep(MB_ICONHAND);
            SetFocus(GetDlgItem(m_hWnd, IDC_OI_COUNT));
            return 1;
        }
        EndDialog(m_hWnd, LOWORD(wParam) == IDOK ? 1 : 2);
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}
