/*
 * Collects serial numbers or batches for one product of a stock document and keeps the list and
 * totals in step with each addition. RunModal and ShowAsPage both copy the current quantities into
 * m_kept before anything is shown, and the cancel command passes that copy to EntryCancel. A
 * scanned code is written into the same two controls as a typed one, so AddTypedItem is the one
 * path by which this form adds an item. After a successful add the list is rebuilt and
 * ExchangeData recomputes the totals and prepares the controls for the next code. All of this
 * works on the m_items object given to the constructor, which must outlive the form.
 */
#include "stock/FormStockItemEntry.h"

#include <string>

#include "app/FormSoundSettings.h"
#include "framework/FormOptions.h"
#include "framework/FrameworkState.h"
#include "resources/GridIds.h"
#include "products/ProductServices.h"
#include "resources/ListFormIds.h"
#include "resources/StockFormIds.h"
#include "stock/ModalOverMainWindow.h"
#include "stock/StockDocumentActions.h"
#include "stock/StockItemChoice.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockItemEntry, CFormRecordsetFilter);

namespace {

using Entry = CModStock::CModStockItemsDocument;
using Item = StockItemColumns;

constexpr unsigned kEntryStyle = 0x8DB001 & ~0x1000u;
// The page: made when shown, with the main window's command bar (Back, OK); the controls above the
// list move below the bar, and the list keeps its top under them.
constexpr unsigned kPageStyle = 0x98D8001;
// Index of the quantity column in g_columns. FormatCellText compares against it, so it has to
// change if the columns are reordered.
constexpr int kQuantityPosition = 1;

// Shared by the dialog and the page descriptor, both of which state a count of 2. The quantity is
// a computed column because FormatCellText looks its text up in the document's rows.
GridColumn g_columns[] = {
    GridColumnOf(Entry::kIdItem),
    GridColumnOf(Entry::kQuantity, static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagRight),
};
GridDescriptor g_grid = {IDS_ITEM_ENTRY_COLUMNS, 2, g_columns, nullptr, kEntryStyle, IDD_STOCK_ITEM_ENTRY, 0,
                         IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};
GridDescriptor g_pageGrid = {IDS_ITEM_ENTRY_COLUMNS, 2, g_columns, nullptr, kPageStyle, IDD_STOCK_ITEM_ENTRY_PAGE,
                             IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 0, 0};

CString Number(double value) { return stockdoc::DecimalText(value, 2); }

std::wstring ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    const int length = control ? GetWindowTextLengthW(control) : 0;
    // One extra character leaves room for the terminating null that GetWindowTextW writes; the
    // later resize drops it again. A missing control gives length 0 and so an empty string.
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    if (control) GetWindowTextW(control, buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

}  // namespace

// The descriptor is chosen here once and m_modal never changes afterwards, so an object built for
// one way of showing cannot be used for the other: ShowAsPage returns 0 on a modal one.
CFormStockItemEntry::CFormStockItemEntry(CModStock::CModStockItemsDocument* items, int modal)
    : CFormRecordsetFilter(modal ? &g_grid : &g_pageGrid, &items->ListCursor), m_items(items), m_modal(modal) {
    StampClassRecord();
    m_contextName = "form_stock_in_item_header";
}

INT_PTR CFormStockItemEntry::RunModal(CFormWnd* parent) {
    m_kept = stockitems::KeepItems(*m_items);
    const INT_PTR result = DoModalOverMainWindow(this, parent);
    // Anything but 1 counts as cancelled, including a dialog that could not be opened.
    return result == 1 ? 1 : 2;
}

int CFormStockItemEntry::ShowAsPage() {
    if (m_modal || !g_mainFrameForm) return 0;
    m_kept = stockitems::KeepItems(*m_items);
    return g_mainFrameForm->Navigate(this, 0, nullptr);
}

// For the page, a request for recordsets goes straight to CFormGrid, past CFormRecordsetFilter, so
// that the answer comes without that class's handling of the list cursor. Other kinds, and the
// dialog, take the usual route.
int CFormStockItemEntry::EnumDependents(int kind, void** out, int extra) {
    if (!m_modal && kind == kRecordsets) return CFormGrid::EnumDependents(kind, out, extra);
    return CFormRecordsetFilter::EnumDependents(kind, out, extra);
}

void* const* CFormStockItemEntry::GetDependentTable(int kind) {
    if (m_modal || kind != kRecordsets) return nullptr;
    // Static because the caller receives a pointer to the array. Two slots are filled on each call
    // and the third stays null.
    static void* cursors[3] = {};
    cursors[0] = &StockDocumentsModule().DetailCursor;
    cursors[1] = &StockDocumentsModule().ItemCursor;
    return cursors;
}

INT_PTR CFormStockItemEntry::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    if (m_modal) {
        CString title;
        title.LoadResourceText(g_hInstance, IDS_ITEM_DIALOG_TITLE);
        const CString name = GetProductName(m_items->Product.Text());
        SetWindowTextW(m_hWnd, name.IsEmpty() ? title.Text() : name.Text());
    }
    // The list is filtered before ExchangeData runs, the same order AddTypedItem uses after an
    // addition.
    ResetFilter();
    (void)ApplyColumnFilters(false);
    ExchangeData(0);
    return result;
}

void CFormStockItemEntry::ResetFilter() {
    m_items->ListCursor.SetCriteria(-1, nullptr, 0, false);
    m_items->EndListUpdate();
}

// Direction 1 is the leaving direction: it only puts the main window's caption back and reads
// nothing from the controls. With direction 0 the caption, totals and entry fields are filled from
// m_items, which overwrites whatever was typed in them.
int CFormStockItemEntry::ExchangeData(int direction) {
    if (!m_modal && g_mainFrameForm && g_mainFrameForm->m_hWnd) {
        // The page names the product in the main window's caption while it shows.
        CString title;
        if (direction == 0) title = GetProductName(m_items->Product.Text());
        else if (CString* formTitle = GetFormTitle(g_mainFrameForm)) title = *formTitle;
        // A product without a name leaves the caption as it is when the page opens, while on
        // leaving the caption is set even if the form title is empty, so the product name does not
        // linger.
        if (direction == 1 || !title.IsEmpty()) SetWindowTextW(g_mainFrameForm->m_hWnd, title.Text());
    }
    if (!m_hWnd || direction == 1) return 1;
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_UNIT, stockitems::ProductPackaging(m_items->Product.Text()).Text());
    const double required = m_items->Required > 0 ? m_items->Required : 0;
    const double entered = m_items->GetTotalQuantity();
    // Never negative: with 10 required and 4 entered the rest is 6, with 12 entered it is 0. A
    // required quantity of 0 or less is treated as 0, so the rest is then 0 too.
    const double remaining = required - entered > 0 ? StockPostingParams::RoundQuantity(required - entered) : 0;
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_REQUIRED, Number(required).Text());
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_ENTERED, Number(entered).Text());
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_REST, Number(remaining).Text());
    // Adding needs both room for more items in the line and a form opened in a mode that allows
    // changes.
    EnableWindow(GetDlgItem(m_hWnd, IDC_STOCK_ITEM_APPLY), stockitems::CanAddMore(*m_items) && (m_mode & kModeChange));
    // A serial number stands for exactly one piece, so its amount is fixed at 1 and locked. For a
    // batch the remaining quantity is offered instead and can be overtyped.
    SendDlgItemMessageW(m_hWnd, IDC_STOCK_ITEM_AMOUNT, EM_SETREADONLY, m_items->SerialMode ? TRUE : FALSE, 0);
    CString amount;
    if (m_items->SerialMode) amount = L"1";
    else {
        amount = stockdoc::DecimalText(remaining, 3);
        amount.TrimNumber();
    }
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_AMOUNT, amount.Text());
    CString caption, what;
    what.LoadResourceText(g_hInstance, m_items->SerialMode ? IDS_ITEM_SERIAL_NUMBER : IDS_ITEM_BATCH);
    caption.Format(L"%s:", what.Text());
    SetDlgItemTextW(m_hWnd, IDC_ITEM_ENTRY_ID_LABEL, caption.Text());
    SetDlgItemTextW(m_hWnd, IDC_ITEM_ENTRY_ID, L"");
    // The identifier is emptied and focused so that the next code can be typed straight after the
    // last one.
    SetFocus(GetDlgItem(m_hWnd, IDC_ITEM_ENTRY_ID));
    return 1;
}

CString CFormStockItemEntry::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    if (recordset && recordset->IsOnRow() && m_columns.PositionToColumn(position) == kQuantityPosition) {
        // An entry with tag 0 shows a blank quantity without a search. For the others the quantity
        // comes from the bound item table, found by document, product and identifier together, and
        // a missing row also gives a blank.
        if (recordset->GetField(Entry::kTag).GetInt() == 0 || !m_items->Bound) return CString();
        const CString id = recordset->GetField(Entry::kIdItem).GetText();
        CRecordsetMaster rows(m_items->Bound->Table());
        rows.SetCriteria(Item::kIdDoc, std::make_unique<CCriteriaString>(m_items->Document.Text(), CCriteria::kEqual), 0, true);
        rows.SetCriteria(Item::kIdProduct, std::make_unique<CCriteriaString>(m_items->Product.Text(), CCriteria::kEqual), 0, false);
        rows.SetCriteria(Item::kIdItem, std::make_unique<CCriteriaString>(id.Text(), CCriteria::kEqual), 0, false);
        if (!rows.MoveFirst(true)) return CString();
        CString text = rows.GetField(Item::kStockPcs).GetText();
        text.TrimNumber();
        return text;
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormStockItemEntry::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    CFormRecordsetFilter::GetCellStyle(text, position, style);
    if (!style || !m_cursor.IsOnRow()) return;
    if (m_cursor.GetField(Entry::kTag).GetInt() != 0) {
        style->text = RGB(0, 0, 0);
        return;
    }
    // Indexed by the entry's mode, and reached only when its tag is 0; tagged entries are black
    // whatever their mode. A mode outside 0 to 3 keeps the colour the base class chose.
    static const COLORREF kByMode[] = {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 128, 0)};
    const int mode = m_cursor.GetField(Entry::kMode).GetInt();
    if (mode >= 0 && mode < 4) style->text = kByMode[mode];
}

void CFormStockItemEntry::ActivateCell(int row, int position, int doubleClick) {
    // Picking a listed entry to enter again makes sense for a batch only, so in serial mode the
    // click does nothing.
    if (m_items->SerialMode || !MoveToRow(&m_items->ListCursor, row)) return;
    SetDlgItemTextW(m_hWnd, IDC_ITEM_ENTRY_ID, m_items->ListCursor.GetField(Entry::kIdItem).GetText().Text());
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_AMOUNT, L"1");
    (void)position;
    (void)doubleClick;
}

int CFormStockItemEntry::AddTypedItem() {
    const std::wstring id = ControlText(m_hWnd, IDC_ITEM_ENTRY_ID);
    const double quantity = stockitems::ParseEntryQuantity(ControlText(m_hWnd, IDC_STOCK_ITEM_AMOUNT).c_str());
    // A refused item leaves the controls and the list untouched, so the user can correct what was
    // typed.
    if (!stockitems::AddItem(*m_items, id.c_str(), quantity, m_stock.Text())) return 0;
    m_items->EndListUpdate();
    ResetFilter();
    // The sorted source is dropped after the list has changed and before the column filters are
    // applied, so they do not work from an order built without the new entry.
    ForgetSortedSource();
    (void)ApplyColumnFilters(false);
    ExchangeData(0);
    return 1;
}

int CFormStockItemEntry::AddScannedItem(const wchar_t* text) {
    // The text has to be in the controls before AddTypedItem is called, since that method reads
    // them back. Null becomes an empty identifier, and an amount typed earlier is replaced.
    SetDlgItemTextW(m_hWnd, IDC_ITEM_ENTRY_ID, text ? text : L"");
    SetDlgItemTextW(m_hWnd, IDC_STOCK_ITEM_AMOUNT, L"1");
    const int added = AddTypedItem();
    if (added) g_formSoundSettings.PlayGetScanCode();
    else g_formSoundSettings.PlayNotGetScanCode();
    return added;
}

// kStay keeps the form open. Otherwise the dialog ends with the answer itself, while the page
// translates it: 1 becomes IDOK and anything else IDCANCEL.
void CFormStockItemEntry::Close(int answer) {
    if (answer == stockitems::kStay) return;
    if (m_hWnd && m_modal) EndDialog(m_hWnd, answer);
    else if (!m_modal) (void)CloseListForm(this, answer == 1 ? IDOK : IDCANCEL);
}

LRESULT CFormStockItemEntry::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Compared with the whole wParam before it is split into words, because here lParam carries a
    // pointer to the text and not a control handle.
    if (wParam == kCmdScannedText) {
        (void)AddScannedItem(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    // High words 0 and 1 are clicks or menu choices and accelerators. Larger ones are control
    // notifications, such as EN_CHANGE from the amount field, and must not be taken for button
    // presses.
    if (HIWORD(wParam) > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDC_STOCK_ITEM_APPLY: (void)AddTypedItem(); return 1;
    case IDOK: Close(stockitems::EntryOk(*m_items, m_hWnd)); return 1;
    case IDCANCEL: Close(stockitems::EntryCancel(*m_items, m_kept, m_stock.Text(), m_hWnd)); return 1;
    default: break;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
