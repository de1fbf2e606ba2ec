/*
 * Edits the lines of one stock document; four global forms share this class and differ in kind,
 * grid and item form. The document is the one the module's header cursor stands on, and its ID
 * leads the way through selection, filters and actions. What the user may do comes from
 * CurrentStockDocRule, which is asked anew at each edit, and ExchangeData turns it into mode
 * letters and menu entries. Bulk actions follow one path: ask, lift the column filters, let the
 * module work on the shared cursors, then Refresh. Closing the document either leaves the form or
 * restores the selection and stays.
 */
#include "stock/FormStockDocDetail.h"

#include <commctrl.h>

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "products/FormProductSelect.h"
#include "products/ProductServices.h"
#include "resources/ListFormIds.h"
#include "resources/StockFormIds.h"
#include "stock/FormStockDocList.h"
#include "stock/FormStockItem.h"
#include "stock/ModStock.h"
#include "stock/ModStockItemsDocument.h"
#include "stock/PCStockIO.h"
#include "stock/StockDocRules.h"
#include "stock/TopRowLayout.h"
#include "stock/StockDocumentActions.h"
#include "stock/StockItemEntry.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockDocDetail, CFormRecordsetFilter);

namespace {

using Header = CDbfStockIO;
using Line = CDbfStockIODetail;
using namespace stockdoc;

constexpr unsigned kListStyle = 0x98FA000;  // the top row's controls go below the command bar
constexpr int kMenuId = 79;
// Command bar: add, delete | filter, clear filter | print.
constexpr unsigned kButtons = 0x1E | (1u << 14);
// Separators before the third and the fifth button, matching the groups named above.
constexpr unsigned kSeparators = 0x4 | 0x10;
constexpr int kCmdPrint = 74;
constexpr int kProductLookup = 0xFF;
constexpr int kProductComment = 24;  // product Comment
constexpr int kProductNickname = 20;
const wchar_t kQuantityChars[] = L"0123456789,.-";

GridColumn Quantity(int column) {
    return GridColumnOf(static_cast<uint16_t>(column),
                        static_cast<unsigned>(GridColumn::kKindEditNumber) | GridColumn::kFlagRight | GridColumn::kFlagTrimZeros,
                        0, reinterpret_cast<uintptr_t>(kQuantityChars));
}
GridColumn Fixed(int column) {
    return GridColumnOf(static_cast<uint16_t>(column),
                        static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight | GridColumn::kFlagTrimZeros);
}

#define STOCK_PRODUCT_COLUMNS                                                                              \
    GridColumnOf(Line::kIdProduct),                                                                        \
        GridColumnOf(LookupField(kProductLookup, CDbfProduct::kName), GridColumn::kKindText, Line::kIdProduct), \
        GridColumnOf(LookupField(kProductLookup, kProductComment), GridColumn::kKindText, Line::kIdProduct),    \
        GridColumnOf(LookupField(kProductLookup, kProductNickname), GridColumn::kKindText, Line::kIdProduct)

// Stock-in has both quantities editable, while stock-out and move show the old stock as fixed
// text. Whether an editable column really opens is decided per cell in BeginCellEdit.
GridColumn g_inColumns[] = {STOCK_PRODUCT_COLUMNS, Quantity(Line::kStockPcs), Quantity(Line::kReqPcs)};
GridColumn g_outColumns[] = {STOCK_PRODUCT_COLUMNS, Quantity(Line::kStockPcs), Fixed(Line::kOldStockPcs)};
GridColumn g_moveColumns[] = {STOCK_PRODUCT_COLUMNS, Quantity(Line::kStockPcs), Fixed(Line::kOldStockPcs)};
GridColumn g_inventoryColumns[] = {STOCK_PRODUCT_COLUMNS, Quantity(Line::kStockPcs), Fixed(Line::kOldStockPcs),
                                   Quantity(Line::kReqPcs)};
#undef STOCK_PRODUCT_COLUMNS

// The count must equal the length of the array, four product columns plus those of the kind: 6
// here and 7 for the inventory. BeginCellEdit and ActivateCell use it as the bound when they index
// the columns.
GridDescriptor g_inGrid = {IDS_STOCK_IN_DETAIL_COLUMNS, 6, g_inColumns, nullptr, kListStyle, IDD_STOCK_DOC_DETAIL,
                           kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
GridDescriptor g_outGrid = {IDS_STOCK_OUT_DETAIL_COLUMNS, 6, g_outColumns, nullptr, kListStyle, IDD_STOCK_DOC_DETAIL,
                            kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
GridDescriptor g_moveGrid = {IDS_STOCK_MOVE_DETAIL_COLUMNS, 6, g_moveColumns, nullptr, kListStyle,
                             IDD_STOCK_DOC_DETAIL, kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};
GridDescriptor g_inventoryGrid = {IDS_INVENTORY_DETAIL_COLUMNS, 7, g_inventoryColumns, nullptr, kListStyle,
                                  IDD_STOCK_DOC_DETAIL, kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// Any kind other than in, out or move gets the inventory grid.
GridDescriptor* GridOf(int kind) {
    switch (kind) {
    case kIn: return &g_inGrid;
    case kOut: return &g_outGrid;
    case kMove: return &g_moveGrid;
    default: return &g_inventoryGrid;
    }
}

// A null text is turned into an empty string before the criterion is built.
std::unique_ptr<CCriteria> Equals(const wchar_t* text) {
    return std::make_unique<CCriteriaString>(text ? text : L"", CCriteria::kEqual);
}

// Returns a copy, so the text outlives later moves of the header cursor. Without a current header
// row it is empty.
CString HeaderText(int column) {
    CRecordsetMaster& header = StockDocumentsModule().HeaderCursor;
    return header.IsOnRow() ? header.GetField(column).GetText() : CString();
}

void ShowText(HWND owner, UINT id, UINT titleId, UINT type) {
    CString text, title;
    text.LoadResourceText(g_hInstance, id);
    // A titleId of 0 means that the application name serves as the title.
    if (titleId) title.LoadResourceText(g_hInstance, titleId);
    (void)seams::ShowMessageBox(owner, text.Text(), titleId ? title.Text() : GetApplicationName(), type);
}

// A new line from the picker: the product with the quantity chosen, no requirement.
void FillPickedLine(CFormWnd*, CRecordset* target, CRecordset* product, CRecordset* selection) {
    // Called back by the picker's ApplySelection. The stock and document come from the module and
    // not from the picker, so the header cursor must still stand on the document being filled.
    CModStock& docs = StockDocumentsModule();
    target->GetField(Line::kIdProduct).SetText(product->GetField(CDbfProduct::kIdProduct).GetText().Text());
    target->GetField(Line::kIdStock).SetText(docs.CurrentStock.Text());
    target->GetField(Line::kIdDoc).SetText(HeaderText(Header::kIdDoc).Text());
    target->GetField(Line::kStockPcs).SetDouble(selection->GetField(CFormProductSelect::kSelQuantity).GetDouble());
    // The field is emptied, which is not the same as a requirement of 0.
    target->GetField(Line::kReqPcs).SetEmpty();
}

}  // namespace

GridDescriptor* StockDocDetailGrid(int kind) { return GridOf(kind); }

// These objects must stand below the grids in this file, because their constructors take the
// descriptors. Of the item forms only the address is stored, so it does not matter whether those
// are constructed yet.
CFormStockDocDetail g_formStockInDetail(kIn, "form_stock_in_detail", &g_formStockInItem);
CFormStockDocDetail g_formStockOutDetail(kOut, "form_stock_out_detail", &g_formStockOutItem);
CFormStockDocDetail g_formStockMoveDetail(kMove, "form_stock_move_detail", &g_formStockMoveItem);
CFormStockDocDetail g_formInventoryDetail(kInventory, "form_inventory_detail", &g_formInventoryItem);

CFormStockDocDetail::CFormStockDocDetail(int kind, const char* contextName, CFormStockItem* itemForm)
    : CFormRecordsetFilter(GridOf(kind), nullptr, nullptr, nullptr), m_kind(kind), m_itemForm(itemForm) {
    StampClassRecord();
    m_contextName = contextName;
    // Replaces just the edit bits of the mode, so that a single click starts editing.
    m_mode = (m_mode & ~kModeEditMask) | kModeEditSingleClick;
}

CFormStockDocDetail::~CFormStockDocDetail() {
    if (m_menu) DestroyMenu(m_menu);
}

// Does nothing once bound, so the methods that may run before the dialog exists can call it
// freely.
void CFormStockDocDetail::BindModule() {
    if (m_master) return;
    m_master = &StockDocumentsModule().DetailCursor;
    m_cursor.Attach(m_master, m_master->Table());
}

// Names the module's cursors as the ones that belong to this form; for other kinds of dependent
// data there is nothing to return.
void* const* CFormStockDocDetail::GetDependentTable(int kind) {
    return kind == kRecordsets ? StockDocumentCursors() : nullptr;
}

INT_PTR CFormStockDocDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // The cursor is bound before the base class sets up the dialog, as the list works on m_master.
    BindModule();
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

// Prepares module, menu and document before the base class shows the form. The filters follow
// afterwards, because they depend on the document selected here.
int CFormStockDocDetail::Activate(CFormWnd* previous, unsigned flags) {
    BindModule();
    CModStock& docs = StockDocumentsModule();
    // Without a current header the stock module's stock is selected again before the document ID
    // is read.
    if (!docs.HeaderCursor.IsOnRow()) (void)StockModule().SelectStock(StockModule().CurrentStock.Text(), 1);
    if (m_menu) DestroyMenu(m_menu);
    // Loaded afresh at each activation, which also brings back the entries that ExchangeData
    // deleted for an earlier document.
    m_menu = LoadMenuW(g_hInstance, MAKEINTRESOURCEW(GetStockDocKindInfo(m_kind).detailMenu));
    // The submenu belongs to m_menu and is freed with it, so it is not destroyed separately.
    m_options = m_menu ? GetSubMenu(m_menu, 0) : nullptr;
    const CString id = HeaderText(Header::kIdDoc);
    (void)docs.SelectDocument(id.Text());
    const int shown = CFormRecordsetFilter::Activate(previous, flags);
    if (!shown) return 0;
    if (m_hWnd) SetDlgItemTextW(m_hWnd, IDC_STOCK_DETAIL_DOC, id.Text());
    ResetFilter();
    (void)ApplyColumnFilters(false);
    // A new stock-in starts with the product picker.
    if (m_kind == kIn && (flags & 1) && m_hWnd) PostMessageW(m_hWnd, WM_COMMAND, kCmdAdd, 0);
    return shown;
}

// Fits the form to the state of the document. Menu entries the rule does not grant are deleted;
// they return with the next activation and not with a later exchange.
int CFormStockDocDetail::ExchangeData(int direction) {
    const StockDocStateRule rule = CurrentStockDocRule();
    if (m_options) {
        const struct {
            int command;
            // Closing and checking the items hang on the same flag, so they appear and vanish
            // together.
            unsigned bit;
        } kept[] = {{IDC_STOCK_CLOSE, kDetailClose}, {IDC_STOCK_CHECK_ITEMS, kDetailClose},
                    {IDC_STOCK_TAKE_ALL, kDetailTakeAll}, {IDC_STOCK_ZERO_ALL, kDetailZeroAll}};
        for (const auto& k : kept)
            if (!(rule.detailFlags & k.bit)) DeleteMenu(m_options, static_cast<UINT>(k.command), MF_BYCOMMAND);
    }
    // Replaces the mode letters and leaves the other mode bits, such as single-click editing,
    // untouched.
    m_mode = (m_mode & ~kModeLetters) | (rule.detailFlags & kModeLetters);
    return CFormRecordsetFilter::ExchangeData(direction);
}

// Drops the old criteria and then sets stock and document from the header row. Since both values
// come from the header cursor, it has to be on the right document before this is called.
void CFormStockDocDetail::ResetFilter() {
    BindModule();
    CRecordsetMaster& lines = StockDocumentsModule().DetailCursor;
    lines.SetCriteria(-1, nullptr, 0, false);
    lines.SetCriteria(Line::kIdStock, Equals(HeaderText(Header::kIdStock).Text()), 0, true);
    lines.SetCriteria(Line::kIdDoc, Equals(HeaderText(Header::kIdDoc).Text()), 0, false);
}

// Gives the final word on whether a cell may be edited. The pieces of a product with serial
// numbers or batches are refused, because EnterLineItems derives them from the items; its required
// quantity can still be typed if the rule allows.
int CFormStockDocDetail::BeginCellEdit(int row, int position, HWND editor) {
    if (!MoveToRow(m_master, row)) return 0;
    const unsigned flags = CurrentStockDocRule().detailFlags;
    const int column = m_columns.PositionToColumn(position);
    const CString product = m_master->GetField(Line::kIdProduct).GetText();
    // Works with the field behind the column, as the same column number holds different fields in
    // the four grids. A column out of range gives -1, which is not editable.
    const int field = column >= 0 && column < m_descriptor->columnCount ? m_descriptor->columns[column].field : -1;
    const bool editable = (field == Line::kStockPcs && (flags & kDetailEditPcs) && !ProductHasSerialsOrBatches(product.Text())) ||
                          (field == Line::kReqPcs && (flags & kDetailEditReq));
    if (!editable) return 0;
    return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
}

// Tries three things in order: edit the cell, enter the items of a tracked product, open the item
// form. For a tracked product with kDetailEditReq set, the required quantity is edited in place,
// while a click on its name leads to the items.
void CFormStockDocDetail::ActivateCell(int row, int position, int doubleClick) {
    if (row < 0 || !MoveToRow(m_master, row)) return;
    const unsigned flags = CurrentStockDocRule().detailFlags;
    const CString product = m_master->GetField(Line::kIdProduct).GetText();
    const int column = m_columns.PositionToColumn(position);
    const int field = column >= 0 && column < m_descriptor->columnCount ? m_descriptor->columns[column].field : -1;
    const bool tracked = ProductHasSerialsOrBatches(product.Text());
    const bool editable = (field == Line::kStockPcs && (flags & kDetailEditPcs) && !tracked) ||
                          (field == Line::kReqPcs && (flags & kDetailEditReq));
    if (editable) {
        CFormRecordsetFilter::ActivateCell(row, position, doubleClick);
        return;
    }
    if (tracked) {
        EnterLineItems(row);
        return;
    }
    // Reached by untracked products in cells that cannot be edited. It needs the flag of the rule,
    // an item form and a main frame; if one is lacking, the click has no effect.
    if ((flags & kDetailEntryForm) && m_itemForm && g_mainFrameForm) (void)g_mainFrameForm->Navigate(m_itemForm, 0, nullptr);
}

// Lets the user enter serial numbers or batches for one line and writes their sum back as its
// pieces. It expects m_master to stand on the line already, which ActivateCell ensures.
void CFormStockDocDetail::EnterLineItems(int row) {
    IStockItemEntry* entry = StockItemEntry();
    if (!entry) return;
    CModStock& docs = StockDocumentsModule();
    CModStock& stocks = StockModule();
    // Product and document are copied first, since the selections below may move the cursors they
    // come from.
    const CString product = m_master->GetField(Line::kIdProduct).GetText();
    const CString idDoc = HeaderText(Header::kIdDoc);
    (void)stocks.SelectStock(docs.CurrentStock.Text(), 1);
    CModStock::CModStockItemsDocument items(&docs.ItemCursor);
    items.Kind = m_kind;
    items.OwnerWindow = m_hWnd;
    // Read while the cursor is still on the line, before SelectDocument is called.
    const double quantity = m_master->GetField(Line::kStockPcs).GetDouble();
    if (!docs.SelectDocument(idDoc.Text())) return;
    docs.SelectProductItems(product.Text(), idDoc.Text(), 0, 1, 1);
    if (!items.OpenForProduct(product.Text(), idDoc.Text(), docs.CurrentStock.Text(), quantity, 0) ||
        !items.LoadItems(docs, stocks))
        return;
    // Selected again after loading, so that the entry starts from this product's items whatever
    // position LoadItems left behind.
    docs.SelectProductItems(product.Text(), idDoc.Text(), 0, 1, 1);
    // A move has no variant of its own and is entered like a stock-out.
    const IStockItemEntry::Variant variant = m_kind == kIn ? IStockItemEntry::Variant::kIn
                                             : m_kind == kInventory ? IStockItemEntry::Variant::kInventory
                                                                    : IStockItemEntry::Variant::kOut;
    // The line is updated when the entry was confirmed and the rule permits changes; in other
    // states the items can be viewed without touching the line.
    if (entry->EnterItems(variant, items, docs.CurrentStock.Text()) && (CurrentStockDocRule().detailFlags & kChange)) {
        // The line takes what its items add up to.
        (void)docs.SelectDocument(idDoc.Text());
        // The filter is rebuilt before the row is sought, because selecting the document may have
        // changed what the cursor shows.
        ResetFilter();
        (void)ApplyColumnFilters(false);
        if (MoveToRow(m_master, row)) {
            // The sum replaces the old quantity and is not added to it: a line of 5 whose items
            // come to 3 ends at 3.
            m_master->GetField(Line::kStockPcs).SetDouble(items.GetTotalQuantity());
            (void)m_master->Update();
        }
    }
    (void)docs.SelectDocument(idDoc.Text());
    Refresh();
}

bool CFormStockDocDetail::Ask(int entry) {
    const CString text = StockDocString(m_kind, entry);
    CString title;
    title.LoadResourceText(g_hInstance, IDS_STOCK_CONFIRM_TITLE);
    // Closing the box without an answer counts as no.
    return seams::ShowMessageBox(m_hWnd, text.Text(), title.Text(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Runs both directions of ExchangeData, so the mode letters and the menu follow the current rule
// as well. The filters come last and make the list show the changed lines.
void CFormStockDocDetail::Refresh() {
    ExchangeData(1);
    ExchangeData(0);
    ResetFilter();
    (void)ApplyColumnFilters(false);
}

// Lets the user choose several products at once, starting from the quantities already on the
// lines.
void CFormStockDocDetail::AddProducts() {
    BindModule();
    CModStock& docs = StockDocumentsModule();
    const int* addAny = StockDocList(m_kind) ? StockDocList(m_kind)->AddAnyProduct() : nullptr;
    // An empty stock lifts the limit to products of the current stock. That happens when the
    // list's setting exists and is nonzero; with no list or no setting the picker keeps to the
    // stock.
    const CString stock = addAny && *addAny ? CString() : docs.CurrentStock;
    CFormProductSelect picker(nullptr, 0, stock.Text(), 0, 1, 0, 0);
    CRecordsetMaster& lines = docs.DetailCursor;
    // The lines are put in product order before the picker reads them. A negative result means
    // that the slot could not be built, and the sort is then skipped.
    if (lines.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        lines.SortSlotByColumn(0, ColumnKey(Line::kIdProduct), 0);
    picker.Products().SetCriteria(CDbfProduct::kIdUnit, Equals(L""), 0, false);
    picker.LoadSelection(&lines, Line::kIdProduct, Line::kStockPcs, 0);
    // ApplySelection runs on OK, with FillPickedLine filling the new lines. After a cancel the
    // document's lines are not written.
    if (picker.RunModalOverMainWindowFor(this) == IDOK)
        picker.ApplySelection(this, FillPickedLine, &lines, Line::kIdProduct);
    // Done after a cancel too, because the sort slot of the shared cursor was rebuilt above.
    ResetFilter();
    ForgetSortedSource();
    (void)ApplyColumnFilters(false);
}

// Returns 0 when the code names no product, which makes OnCommand pass it to the base class.
int CFormStockDocDetail::OnScannedCode(const wchar_t* text) {
    BindModule();
    CModStock& docs = StockDocumentsModule();
    const int* addAny = StockDocList(m_kind) ? StockDocList(m_kind)->AddAnyProduct() : nullptr;
    // With no list or no setting 1 is passed, so a scan then accepts any product, unlike the
    // picker in AddProducts.
    const ScanResult result = AddScannedCode(docs, StockModule(), text, addAny ? *addAny : 1, m_hWnd);
    if (result == ScanResult::kNoProduct) return 0;
    // A new line changes the set of rows, so filter and order are rebuilt. For the other results a
    // repaint is enough, and the user's place in the list is kept.
    if (result == ScanResult::kNewLine) {
        ResetFilter();
        ForgetSortedSource();
        (void)ApplyColumnFilters(false);
    } else if (m_list.m_hWnd) {
        InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
    }
    return 1;
}

void CFormStockDocDetail::TakeAll() {
    if (!Ask(kEntryTakeAllQuestion)) return;
    // The grid and the module share the detail cursor, so the user's column filters are lifted
    // before the module goes through the lines. They are not restored afterwards.
    ClearColumnFilters(false);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    (void)StockDocumentsModule().TakeAllItems();
    SetCursor(previous);
    Refresh();
}

// Follows the same steps as TakeAll. The question comes first, so that a refusal leaves even the
// filters as they were.
void CFormStockDocDetail::ZeroAll() {
    if (!Ask(kEntryZeroAllQuestion)) return;
    ClearColumnFilters(false);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    (void)StockDocumentsModule().ZeroAllItems();
    SetCursor(previous);
    Refresh();
}

// Asks nothing beforehand. Stock and document are copied out of the header row before the module
// starts to work.
void CFormStockDocDetail::CheckItems() {
    CModStock& docs = StockDocumentsModule();
    const CString stock = HeaderText(Header::kIdStock);
    const CString doc = HeaderText(Header::kIdDoc);
    (void)docs.CheckDocumentItems(stock.Text(), doc.Text());
    Refresh();
}

// Returns 0 when the user declines or the closing fails, otherwise the result of CloseListForm.
// Declining still leaves the form, by way of IDCANCEL, with the document not closed.
int CFormStockDocDetail::CloseDocument() {
    if (!Ask(kEntryCloseQuestion)) {
        (void)CloseListForm(this, IDCANCEL);
        return 0;
    }
    ClearColumnFilters(false);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    CModStock& docs = StockDocumentsModule();
    // Both IDs are kept as copies because the commit below may leave the cursors without a row;
    // they are used to select the stock and document again, before the closing and after a
    // failure.
    const CString stock = HeaderText(Header::kIdStock);
    const CString doc = HeaderText(Header::kIdDoc);
    const int* addAny = StockDocList(m_kind) ? StockDocList(m_kind)->AddAnyProduct() : nullptr;
    // Pending changes are settled first, so that the closing works on what the user sees. The item
    // count goes to 0 because the list's rows are no longer valid until the filters are applied
    // again.
    if (CommitDependentChanges(1, this, nullptr)) SetItemCount(0);
    (void)docs.SelectStock(stock.Text(), 1);
    (void)docs.SelectDocument(doc.Text());
    const CloseResult result = stockdoc::CloseDocument(docs, StockModule(), m_kind, CurrentStockDocState,
                                                       addAny ? *addAny : 1, m_hWnd);
    // The normal cursor is put back before any message box can appear.
    SetCursor(previous);
    if (result != CloseResult::kFailed) {
        MessageBeep(0);
        return CloseListForm(this, IDOK);
    }
    // Failure path: the dependent changes are settled with 0 instead of 1, and the selection is
    // rebuilt from the copied IDs so that the form can go on showing the document.
    if (CommitDependentChanges(0, this, nullptr)) SetItemCount(0);
    (void)docs.SelectStock(stock.Text(), 1);
    (void)docs.SelectDocument(doc.Text());
    // The title number 68 is IDS_ERROR_CAPTION.
    ShowText(m_hWnd, IDS_STOCK_OPERATION_FAILED, 68, MB_OK | MB_ICONWARNING);
    // Offered where the rule of the state carries the flag. Limiting changes the lines but does
    // not try the closing again; the user has to give that command once more.
    if (CurrentStockDocRule().listFlags & kListOfferLimit) {
        CString text, title;
        text.LoadResourceText(g_hInstance, IDS_STOCK_LIMIT_QUESTION);
        title.LoadResourceText(g_hInstance, 85);
        if (seams::ShowMessageBox(m_hWnd, text.Text(), title.Text(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            (void)StockModule().SelectStock(stock.Text(), 1);
            (void)docs.LimitDocumentToStock();
        }
    }
    // The list was emptied above, so it has to be filled again when the form stays open.
    ResetFilter();
    (void)ApplyColumnFilters(false);
    return 0;
}

LRESULT CFormStockDocDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (wParam == kCmdScannedText) {
        if (OnScannedCode(reinterpret_cast<const wchar_t*>(lParam))) return 1;
        return CFormRecordsetFilter::OnCommand(wParam, lParam);
    }
    const int id = LOWORD(wParam);
    // Codes above 1 are control notifications, whose identifiers must not be mistaken for the
    // commands below.
    if (HIWORD(wParam) > 1) return CFormRecordsetFilter::OnCommand(wParam, lParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:
        // Column filters and document selection live in the shared module, so they are released
        // before the form closes; otherwise the next user of the cursors would inherit them.
        ClearColumnFilters(false);
        (void)StockDocumentsModule().SelectDocument(nullptr);
        (void)CloseListForm(this, id);
        return 1;
    case kCmdAdd:
        // The command counts as handled even if adding is not allowed, so the base class does not
        // add a row on its own.
        if (m_mode & kModeAdd) AddProducts();
        return 1;
    // Both buttons open the same menu, aligned with the lower right corner of the options button.
    case IDC_STOCK_DETAIL_OPTIONS:
    case IDC_STOCK_DETAIL_MORE: {
        if (!m_options || !m_hWnd) return 1;
        RECT button = {};
        GetWindowRect(GetDlgItem(m_hWnd, IDC_STOCK_DETAIL_OPTIONS), &button);
        // TPM_RETURNCMD makes the call return the chosen command instead of sending it; 0 means
        // that the menu was dismissed.
        const int chosen = seams::TrackPopup(m_options, TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, button.right,
                                             button.bottom, m_hWnd);
        // Posted back to this window, so the choice runs through this same switch once the menu is
        // gone.
        if (chosen > 0) PostMessageW(m_hWnd, WM_COMMAND, static_cast<WPARAM>(chosen), 0);
        return 1;
    }
    case IDC_STOCK_TAKE_ALL: TakeAll(); return 1;
    case IDC_STOCK_ZERO_ALL: ZeroAll(); return 1;
    case IDC_STOCK_CHECK_ITEMS: CheckItems(); return 1;
    case IDC_STOCK_CLOSE: (void)CloseDocument(); return 1;
    case kCmdPrint: Print(); return 1;
    default: break;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// Prints with the grid and context name of the document's kind. The report works on the form's own
// detail cursor, so the filters and sort order are applied again afterwards.
void CFormStockDocDetail::Print() {
    BindModule();
    CModStock& docs = StockDocumentsModule();
    CPCStockIO report(docs);
    (void)report.AttachTable(m_contextName, &docs.DetailCursor, GridOf(m_kind));
    (void)report.Preview(this);
    (void)ApplyColumnFilters((m_mode & kModeSorted) != 0);
}

void CFormStockDocDetail::Layout(int x, int y, int width, int height) {
    CFormRecordsetFilter::Layout(x, y, width, height);
    static const int kTopRow[] = {IDC_STOCK_DETAIL_DOC, IDC_STOCK_DETAIL_MORE, IDC_STOCK_DETAIL_OPTIONS};
    // Comes after the base layout, because the row is placed relative to the list window, which
    // must have its new position by then.
    PlaceTopRow(m_hWnd, m_list.m_hWnd, kTopRow, 3);
}
