/*
 * Lists the documents of one kind, narrowed by the state and stock chosen in two combo boxes, and
 * starts new ones. A choice runs ExchangeData, which copies it to m_state and m_stock, then
 * ResetFilter, which turns these into criteria on the module's HeaderCursor, then
 * ApplyColumnFilters; the order matters because ResetFilter reads the members and not the combos.
 * The four list forms share that one cursor, so Activate sets the filter again whenever a list is
 * shown.
 */
#include "stock/FormStockDocList.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "app/CommandBarButtons.h"
#include "database/SettingValue.h"
#include "foundation/DX.h"
#include "framework/FrameworkState.h"
#include "resources/StockFormIds.h"
#include "resources/ListFormIds.h"
#include "stock/FormStockDocHeader.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "stock/TopRowLayout.h"
#include "stock/StockDocumentActions.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockDocList, CFormRecordsetFilter);

namespace {

using Header = CDbfStockIO;

constexpr unsigned kListStyle = 0x98FA000;  // the top row's controls go below the command bar
constexpr int kMenuId = 79;
// Command bar: new, delete | filter, clear filter.
constexpr unsigned kButtons = 0x1E;
constexpr unsigned kSeparators = 0x4;

// All four grids point at this one array and differ only in their column text resource, so a
// change to a column here shows in the lists of every kind.
GridColumn g_columns[] = {
    GridColumnOf(Header::kIdStock), GridColumnOf(Header::kIdDoc),   GridColumnOf(Header::kLabel),
    GridColumnOf(Header::kDate, GridColumn::kKindDate), GridColumnOf(Header::kComment),
};

GridDescriptor g_inGrid = {IDS_STOCK_IN_LIST_COLUMNS, 5, g_columns, nullptr, kListStyle, IDD_STOCK_DOC_LIST, kMenuId,
                           IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
GridDescriptor g_outGrid = {IDS_STOCK_OUT_LIST_COLUMNS, 5, g_columns, nullptr, kListStyle, IDD_STOCK_DOC_LIST, kMenuId,
                            IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
GridDescriptor g_moveGrid = {IDS_STOCK_MOVE_LIST_COLUMNS, 5, g_columns, nullptr, kListStyle, IDD_STOCK_DOC_LIST, kMenuId,
                             IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
GridDescriptor g_inventoryGrid = {IDS_INVENTORY_LIST_COLUMNS, 5, g_columns, nullptr, kListStyle, IDD_STOCK_DOC_LIST,
                                  kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// The form constructors call this during static initialization. The grids are defined above the
// forms in the same source file, so they are ready by then. A kind other than the first three gets
// the inventory grid.
GridDescriptor* GridOf(int kind) {
    switch (kind) {
    case stockdoc::kIn: return &g_inGrid;
    case stockdoc::kOut: return &g_outGrid;
    case stockdoc::kMove: return &g_moveGrid;
    default: return &g_inventoryGrid;
    }
}

UINT CaptionOf(int kind) {
    switch (kind) {
    case stockdoc::kIn: return IDS_STOCK_LIST_IN;
    case stockdoc::kOut: return IDS_STOCK_LIST_OUT;
    case stockdoc::kMove: return IDS_STOCK_LIST_MOVE;
    default: return IDS_STOCK_LIST_INVENTORY;
    }
}

std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text, CCriteria::kEqual);
}

}  // namespace

CFormStockDocList g_formStockInList(stockdoc::kIn, "form_stock_in_list", &g_formStockInHeader);
CFormStockDocList g_formStockOutList(stockdoc::kOut, "form_stock_out_list", &g_formStockOutHeader);
CFormStockDocList g_formStockMoveList(stockdoc::kMove, "form_stock_move_list", &g_formStockMoveHeader);
CFormStockDocList g_formInventoryList(stockdoc::kInventory, "form_inventory_list", &g_formInventoryHeader);

// Unlike GridOf and CaptionOf, an unknown kind gives null here instead of falling back to
// inventory, so the caller has to allow for it.
CFormStockDocList* StockDocList(int kind) {
    switch (kind) {
    case stockdoc::kIn: return &g_formStockInList;
    case stockdoc::kOut: return &g_formStockOutList;
    case stockdoc::kMove: return &g_formStockMoveList;
    case stockdoc::kInventory: return &g_formInventoryList;
    default: return nullptr;
    }
}

void* const* StockDocumentCursors() {
    // Six cursors and a last slot that stays null to end the list. The array is static because
    // callers keep using the returned pointer, and it is filled at the first call, with slot 0
    // telling whether that has happened.
    static void* cursors[7] = {};
    if (!cursors[0]) {
        CModStock& stocks = StockModule();
        CModStock& docs = StockDocumentsModule();
        void* list[] = {&stocks.HeaderCursor, &stocks.DetailCursor, &stocks.ItemCursor,
                        &docs.HeaderCursor,   &docs.DetailCursor,   &docs.ItemCursor};
        for (int i = 0; i < 6; ++i) cursors[i] = list[i];
    }
    return cursors;
}

// The module's cursors are made after the tables, so the list is bound to them when first used.
CFormStockDocList::CFormStockDocList(int kind, const char* contextName, CFormWnd* header)
    : CFormRecordsetFilter(GridOf(kind), nullptr, nullptr, header), m_kind(kind), m_header(header) {
    StampClassRecord();
    m_contextName = contextName;
    m_mode |= kModeRowsOpenDetail;
}

// OnInitDialog, Activate and ResetFilter each call this, so whichever runs first does the binding
// and later calls return at once.
void CFormStockDocList::BindModule() {
    if (m_master) return;
    m_master = &StockDocumentsModule().HeaderCursor;
    m_cursor.Attach(m_master, m_master->Table());
}

void* const* CFormStockDocList::GetDependentTable(int kind) {
    return kind == kRecordsets ? StockDocumentCursors() : nullptr;
}

INT_PTR CFormStockDocList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    BindModule();
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    CString caption;
    caption.LoadResourceText(g_hInstance, CaptionOf(m_kind));
    SetDlgItemTextW(m_hWnd, IDC_STOCK_LIST_CAPTION, caption.Text());
    HWND states = GetDlgItem(m_hWnd, IDC_STOCK_LIST_STATE);
    SendMessageW(states, CB_RESETCONTENT, 0, 0);
    for (int state : OfferedStockDocStates(m_kind)) {
        const CString name = StockDocStateName(m_kind, state);
        const LRESULT at = SendMessageW(states, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.Text()));
        // The state number travels as item data because the position in the combo says nothing
        // about it: if states 0 and 2 are offered, state 2 may stand at position 1. A negative
        // position means the entry was not added.
        if (at >= 0) SendMessageW(states, CB_SETITEMDATA, static_cast<WPARAM>(at), state);
    }
    return result;
}

void FillStockCombo(HWND dialog, int controlId) {
    // A separate cursor on the same table walks the stocks, so the module's HeaderCursor keeps its
    // place.
    CRecordsetMaster all(StockModule().HeaderCursor.Table());
    CDX dx(dialog, 0);
    SendDlgItemMessageW(dialog, controlId, CB_RESETCONTENT, 0, 0);
    static const int16_t kColumns[] = {CDbfStock::kIdStock, CDbfStock::kLabel, CDbfStock::kComment, -1};
    // The columns are padded to 10 and 20 characters, and each is followed by at least one blank:
    // an IDStock that fills its width would run into the name, and the code read back (up to the
    // first blank) would take the name along.
    int widths[] = {10, 20, 10};
    // Each width is the longest text plus one, but not below its start value: a longest code of 4
    // characters keeps 10, one of 10 characters gives 11. The last column needs no measuring, as
    // nothing follows it.
    for (bool on = all.MoveFirst(true); on; on = all.MoveNext(true))
        for (int k = 0; k < 2; ++k)
            widths[k] = std::max(widths[k], all.GetField(kColumns[k]).GetText().Length() + 1);
    (void)all.FillComboColumns(dx, controlId, kColumns, widths);
}

int CFormStockDocList::Activate(CFormWnd* previous, unsigned flags) {
    BindModule();
    // Only an empty stock gets the default, so the user's choice survives leaving the list and
    // coming back.
    if (m_stock.IsEmpty()) m_stock = StockModule().GetMobileStockId();
    int addAny = 0;
    const CString path = SettingsStorePath();
    // If there is no settings path or the read fails, m_addAnyProduct keeps the value it had.
    if (!path.IsEmpty() && CSettingValue(path.Text(), L"AddNewProducts").ReadInt(addAny, 1))
        m_addAnyProduct = addAny;
    if (m_hWnd) FillStockCombo(m_hWnd, IDC_STOCK_LIST_STOCK);
    // The detail forms leave the module on one document: the list shows the stock's documents again.
    (void)StockDocumentsModule().SelectDocument(nullptr);
    const int shown = CFormRecordsetFilter::Activate(previous, flags);
    // A list that failed to show leaves the shared cursor's criteria alone.
    if (shown) {
        ResetFilter();
        (void)ApplyColumnFilters(false);
    }
    return shown;
}

int CFormStockDocList::ExchangeData(int direction) {
    if (m_hWnd) {
        HWND states = GetDlgItem(m_hWnd, IDC_STOCK_LIST_STATE);
        HWND stocks = GetDlgItem(m_hWnd, IDC_STOCK_LIST_STOCK);
        CDX dx(m_hWnd, direction);
        if (direction == 1) {
            const LRESULT at = SendMessageW(states, CB_GETCURSEL, 0, 0);
            // With nothing selected CB_GETCURSEL returns -1, and m_state keeps its former value.
            if (at >= 0) m_state = static_cast<int>(SendMessageW(states, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        } else {
            const int count = static_cast<int>(SendMessageW(states, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i)
                if (SendMessageW(states, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == m_state)
                    SendMessageW(states, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        dx.ExchangeComboCode(stocks, m_stock, 10, L' ');
        EnableWindow(states, TRUE);
        EnableWindow(stocks, TRUE);
    }
    // Set outside the window test, so the current kind and state are right even when the dialog
    // does not exist yet.
    CurrentStockDocKind = m_kind;
    CurrentStockDocState = m_state;
    // Only the bits within kModeLetters are replaced by those the state allows; the other mode
    // bits stay. This comes before the base call, which then works under the new mode.
    m_mode = (m_mode & ~stockdoc::kModeLetters) | (GetStockDocStateRule(m_kind, m_state).listFlags & stockdoc::kModeLetters);
    return CFormRecordsetFilter::ExchangeData(direction);
}

void CFormStockDocList::ResetFilter() {
    BindModule();
    CModStock& docs = StockDocumentsModule();
    (void)docs.SelectStock(m_stock.Text(), 1);
    // The kind and state index the letter tables directly, so both must lie within them. The
    // second element ends the one-letter string that the criterion compares with.
    const wchar_t type[2] = {CModStock::kTypeLetters[m_kind], 0};
    const wchar_t state[2] = {CModStock::kStateLetters[m_state], 0};
    docs.HeaderCursor.SetCriteria(Header::kType, Equals(type), 0, false);
    docs.HeaderCursor.SetCriteria(Header::kState, Equals(state), 0, false);
}

void CFormStockDocList::NewDocument() {
    if (!m_header) return;
    // Takes over the combos first, so the document is created in the state and stock now on
    // screen.
    ExchangeData(1);
    const CString id = stockdoc::NewDocument(StockDocumentsModule(), m_kind, m_state, m_stock.Text());
    // An empty number means there is no new document to show, and the list stays open.
    if (id.IsEmpty() || !g_mainFrameForm) return;
    (void)g_mainFrameForm->Navigate(m_header, 1, nullptr);
}

LRESULT CFormStockDocList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // CBN_SELENDOK comes when the user accepts an entry, so closing the dropdown without a choice
    // does not filter again. Its code is above 1, which is why it is tested before the command
    // codes below.
    if ((id == IDC_STOCK_LIST_STATE || id == IDC_STOCK_LIST_STOCK) && code == CBN_SELENDOK) {
        ExchangeData(1);
        ResetFilter();
        (void)ApplyColumnFilters(false);
        if (m_list.m_hWnd) SetFocus(m_list.m_hWnd);
        return 1;
    }
    if (code <= 1) {
        if (id == IDOK || id == IDCANCEL) {
            (void)CloseListForm(this, id);
            return 1;
        }
        // Handled before the base class sees it, because a new document is made by NewDocument and
        // then edited in the header form.
        if (id == kCmdAdd) {
            NewDocument();
            return 1;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

void CFormStockDocList::Layout(int x, int y, int width, int height) {
    // The base class places the grid first, since PlaceTopRow is given the list window to work
    // from.
    CFormRecordsetFilter::Layout(x, y, width, height);
    static const int kTopRow[] = {IDC_STOCK_LIST_CAPTION, IDC_STOCK_LIST_STATE, IDC_STOCK_LIST_STOCK};
    PlaceTopRow(m_hWnd, m_list.m_hWnd, kTopRow, 3);
}
