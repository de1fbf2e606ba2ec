/*
 * Lists the items of a stock or of a document line, lets them be corrected or added, and carries
 * their sum back to the line. SetContext stores the stock, document and product and reads from the
 * product's flags whether it has serial numbers or expiry dates; ResetFilter turns those ids into
 * criteria on the item cursor. ExchangeData takes the edit rights from the current document rule,
 * and BeginCellEdit applies them cell by cell. SetContext therefore has to come before the form is
 * activated. On OK the controls are read, the total is written back, the dates are checked and
 * only then does the form close.
 */
#include "stock/FormStockItemDetail.h"

#include <commctrl.h>

#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DateTime.h"
#include "foundation/Seams.h"
#include "framework/FormOptions.h"
#include "framework/FormSettings.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FrameworkState.h"
#include "products/ProductServices.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/StockForms2Ids.h"
#include "stock/FormStockDocList.h"
#include "stock/FormStockItemEntry.h"
#include "stock/FormStockItemSelect.h"
#include "stock/ModStock.h"
#include "stock/ModStockItemsDocument.h"
#include "stock/StockDocRules.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormStockItemDetail, CFormStockGridBase);

namespace {

using Item = StockItemColumns;
using Line = CDbfStockIODetail;

constexpr unsigned kListStyle = 0x98FA000;
// Command bar: add, delete | filter, clear filter.
constexpr unsigned kButtons = 0x1E;
constexpr unsigned kSeparators = 0x4;
const wchar_t kQuantityChars[] = L"0123456789,.-";

// The allowed characters travel as a pointer cast to an integer, so the array must outlive the
// columns; it is static for that reason.
GridColumn Quantity(int column, bool editable) {
    const unsigned kind = editable ? GridColumn::kKindEditNumber : GridColumn::kKindText;
    return GridColumnOf(static_cast<uint16_t>(column), kind | GridColumn::kFlagRight | GridColumn::kFlagTrimZeros, 0,
                        editable ? reinterpret_cast<uintptr_t>(kQuantityChars) : 0);
}

// The order must match the Column enum, because BeginCellEdit and FormatCellText recognise the
// date by kColExpiration. The assertion below checks the count but not the order.
GridColumn g_columns[] = {
    GridColumnOf(Item::kIdItem),
    Quantity(Item::kStockPcs, true),
    Quantity(Item::kOldStPcs, false),
    Quantity(Item::kReqPcs, false),
    // Edited through the date picker; the text shows the date.
    GridColumnOf(Item::kExpiration, GridColumn::kKindEditText),
};
static_assert(sizeof(g_columns) / sizeof(g_columns[0]) == CFormStockItemDetail::kColumnCount);

// All the instances below share this one descriptor, so a change here affects each of them.
GridDescriptor g_grid = {IDS_ITEM_GRID_COLUMNS, CFormStockItemDetail::kColumnCount, g_columns, nullptr, kListStyle,
                         IDD_STOCK_ITEM_GRID, IDM_BACK_OK_BAR, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

std::unique_ptr<CCriteria> Equals(const CString& text) {
    return std::make_unique<CCriteriaString>(text.Text(), CCriteria::kEqual);
}

void SetTitle(const wchar_t* text) {
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd && text) SetWindowTextW(g_mainFrameForm->m_hWnd, text);
}

}  // namespace

CFormStockItemDetail g_formStockItemDetail(false, false, "stock_item_detail");
CFormStockItemDetail g_formStockInItemDetail(true, true, "form_stockin_item_detail");
CFormStockItemDetail g_formStockOutItemDetail(true, true, "form_stockout_item_detail");
CFormStockItemDetail g_formStockMoveItemDetail(true, true, "form_stock_move_item_detail");
CFormStockItemDetail g_formInventoryItemDetail(true, true, "form_inventory_item_detail");
CFormStockItemDetail g_formClientMoveItemDetail(true, true, "form_client_move_item_detail");

// Looks for the page first and acts only when its presence differs from show, so repeated calls
// neither insert it twice nor remove another page. An index of -1 means it is not on the card; a
// new page goes in first place.
void ShowStockCardPage(CFormSwitchWnd* card, CFormWnd* page, bool show) {
    if (!card) return;
    int index = -1;
    for (int i = 0; i < card->GetPageCount() && index < 0; ++i)
        if (card->GetPage(i) && card->GetPage(i)->form == page) index = i;
    if (index >= 0 && !show) {
        (void)card->RemovePage(index);
    } else if (index < 0 && show) {
        CString caption;
        caption.LoadResourceText(g_hInstance, IDS_STOCK_TAB);
        (void)card->InsertPage(0, caption.Text(), page, nullptr, 0, nullptr, 0);
    }
}

CFormStockItemDetail::CFormStockItemDetail(bool documents, bool writeBack, const char* contextName)
    : CFormStockGridBase(&g_grid, nullptr, kButtons, kSeparators), m_documents(documents), m_writeBack(writeBack) {
    StampClassRecord();
    m_contextName = contextName ? contextName : "form_item_detail";
    // The edit bits are cleared before one is set, so that two edit modes cannot be on together.
    // ExchangeData later decides them anew from the document rule.
    m_mode = (m_mode & ~kModeEditMask) | kModeEditSingleClick;
}

// Out of line: the entry page's class is complete only here.
CFormStockItemDetail::~CFormStockItemDetail() = default;

// The item document is made first because the page keeps a pointer to it. In the class m_items is
// declared before m_entryPage, and members are destroyed in reverse order, so the page goes before
// the document it uses; keep that order.
CFormStockItemEntry& CFormStockItemDetail::EntryPage() {
    if (!m_entryPage) {
        m_items = std::make_unique<CModStock::CModStockItemsDocument>(&StockDocumentsModule().ItemCursor);
        m_entryPage = std::make_unique<CFormStockItemEntry>(m_items.get(), 0);
    }
    return *m_entryPage;
}

// BindModule keeps the first cursor it gets, so m_documents has to be settled in the constructor.
CRecordsetMaster& CFormStockItemDetail::ModuleCursor() {
    return m_documents ? StockDocumentsModule().ItemCursor : StockModule().ItemCursor;
}

// Null ids are stored as empty strings, which ResetFilter and NewItems take as not given. The rows
// do not change until ResetFilter runs.
void CFormStockItemDetail::SetContext(const wchar_t* idStock, const wchar_t* idDoc, const wchar_t* idProduct) {
    IdStock = idStock ? idStock : L"";
    IdDoc = idDoc ? idDoc : L"";
    IdProduct = idProduct ? idProduct : L"";
    // Both marks are cleared first, so an empty or unknown product has neither. Flags "SX" set
    // both, and "X" alone sets only the expiry mark.
    m_serials = m_expiry = false;
    CRecordsetMaster products(&g_dbfProduct);
    if (!IdProduct.IsEmpty() && products.Find(IdProduct.Text(), ColumnKey(CDbfProduct::kIdProduct))) {
        const CString flags = products.GetField(CDbfProduct::kFlags).GetText();
        m_serials = flags.FindChar(L'S') >= 0;
        m_expiry = flags.FindChar(L'X') >= 0;
    }
}

// A nonzero direction saves and zero loads. A value that cannot be read empties ItemIOFlags, so no
// options linger from before; without a store path the current value stays.
void CFormStockItemDetail::PersistSettings(int direction) {
    CFormRecordsetFilter::PersistSettings(direction);
    const CString path = SettingsStorePath();
    if (path.IsEmpty()) return;
    if (direction) (void)FormSettings().WriteText(path.Text(), L"ItemIOFlags", ItemIOFlags.Text());
    else if (!FormSettings().ReadText(path.Text(), L"ItemIOFlags", ItemIOFlags)) ItemIOFlags.Empty();
}

// Old criteria are cleared before the new ones are set, so ids from an earlier context cannot
// narrow the list.
void CFormStockItemDetail::ResetFilter() {
    BindModule();
    CRecordsetMaster& items = *m_master;
    replication::ResetRecordsetCriteria(items, true);
    const bool product = !IdProduct.IsEmpty();
    const bool document = !IdDoc.IsEmpty();
    // Exactly one criterion gets true as its last argument: the product's if there is one,
    // otherwise the document's, otherwise the stock's. With a document but no product, the
    // document's gets true and the stock's false. The stock's criterion is set in each case.
    if (product) items.SetCriteria(Item::kIdProduct, Equals(IdProduct), 0, true);
    if (document) items.SetCriteria(Item::kIdDoc, Equals(IdDoc), 0, !product);
    items.SetCriteria(Item::kIdStock, Equals(IdStock), 0, !product && !document);
}

int CFormStockItemDetail::ExchangeData(int direction) {
    if (!IdProduct.IsEmpty()) {
        // While a product's items are shown, the main window's title carries its name, or its id
        // when no name is found; the other direction puts the main form's own title back.
        if (direction == 0) {
            const CString name = GetProductName(IdProduct.Text());
            SetTitle(name.IsEmpty() ? IdProduct.Text() : name.Text());
        } else if (g_mainFrameForm) {
            if (CString* title = GetFormTitle(g_mainFrameForm)) SetTitle(title->Text());
        }
    }
    // The mode is rebuilt before the base exchange and the command bar is refreshed after it, so
    // list and buttons both follow the document's present state.
    const unsigned letters = CurrentStockDocRule().detailFlags & stockdoc::kModeLetters;
    m_mode = (m_mode & ~(stockdoc::kModeLetters | kModeEditMask)) | letters;
    // A serial number is one piece: only batches are corrected in place.
    if ((letters & kModeChange) && !m_serials) m_mode |= kModeEditSingleClick;
    const int result = CFormRecordsetFilter::ExchangeData(direction);
    UpdateCommandBarButtons();
    return result;
}

// Searches with a local cursor, so the grid's own row stays where it is. The stock compared is the
// stock module's CurrentStock, not IdStock, so the answer depends on which stock is selected
// there.
bool CFormStockItemDetail::IsOnStock(const CString& idItem) const {
    CModStock& stocks = StockModule();
    CRecordsetMaster rows(stocks.ItemCursor.Table());
    rows.SetCriteria(Item::kIdStock, Equals(stocks.CurrentStock), 0, true);
    rows.SetCriteria(Item::kIdProduct, Equals(IdProduct), 0, false);
    rows.SetCriteria(Item::kIdItem, Equals(idItem), 0, false);
    return rows.MoveFirst(true);
}

// Returning 0 refuses the edit. The cursor is moved to the row before anything is read, since the
// item id and date below come from the current record.
int CFormStockItemDetail::BeginCellEdit(int row, int position, HWND editor) {
    if (!(m_mode & kModeChange) || m_serials || !m_master || !MoveToRow(m_master, row)) return 0;
    const int column = m_columns.PositionToColumn(position);
    if (column != kColExpiration) return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
    // A batch already on the stock keeps its date.
    if (!m_expiry || IsOnStock(m_master->GetField(Item::kIdItem).GetText())) return 0;
    HWND picker = GetDlgItem(m_hWnd, IDC_ITEM_GRID_DATE);
    if (!picker) return 0;
    // The picker starts on the batch's date, or with no date chosen when the batch has none, so a
    // date left from the previously edited row is not offered.
    const CDateTime expiry = m_master->GetField(Item::kExpiration).GetDateTime();
    if (expiry.IsValid()) {
        SYSTEMTIME t = CDateTime(expiry).Time();
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    } else {
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0);
    }
    // The picker takes the place of the editor passed in, and the base class runs the edit with
    // it.
    return CFormRecordsetFilter::BeginCellEdit(row, position, picker);
}

// The expiry text is built from the record as a date without time, and a missing date shows as an
// empty cell. The kind is set on a local copy, so the field is untouched.
CString CFormStockItemDetail::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    if (m_columns.PositionToColumn(position) == kColExpiration && recordset && recordset->IsOnRow()) {
        CDateTime date = recordset->GetField(Item::kExpiration).GetDateTime();
        if (!date.IsValid()) return CString();
        date.SetKind(CDateTime::kDate);
        CString* text = date.Format();
        return text ? *text : CString();
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

// Stops at the first item without a valid date, names it in the message and leaves the cursor on
// its row. Products without expiry dates pass at once.
int CFormStockItemDetail::Validate() {
    if (!m_expiry || !m_master) return 1;
    const int count = GetRowCount();
    for (int row = 0; row < count; ++row) {
        if (!MoveToRow(m_master, row) || m_master->GetField(Item::kExpiration).GetDateTime().IsValid()) continue;
        CString format, text;
        format.LoadResourceText(g_hInstance, IDS_ITEM_NO_EXPIRATION);
        text.Format(format.Text(), m_master->GetField(Item::kIdItem).GetText().Text());
        (void)seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK);
        return 0;
    }
    return 1;
}

// The sum replaces the line's quantity instead of being added to it, so pressing OK again after a
// refused check does no harm: rows of 3 and 2.5 write 5.5 each time.
void CFormStockItemDetail::WriteBackTotal() {
    CModStock& docs = StockDocumentsModule();
    if (docs.HeaderCursor.IsOnRow() && docs.HeaderCursor.GetField(CDbfStockIO::kState).GetText().Equals(L"C")) return;
    double total = 0;
    const int count = GetRowCount();
    for (int row = 0; row < count; ++row)
        if (MoveToRow(m_master, row)) total += m_master->GetField(Item::kStockPcs).GetDouble();
    CRecordsetMaster& lines = docs.DetailCursor;
    // The search moves the shared detail cursor. It stops at the first line of the product and
    // leaves the cursor there; later lines of the same product are not touched.
    for (bool on = lines.MoveFirst(true); on; on = lines.MoveNext(true)) {
        if (!lines.GetField(Line::kIdProduct).GetText().Equals(IdProduct.Text())) continue;
        // Rounding keeps the residue of adding doubles, as in 0.1 + 0.2, out of the stored
        // quantity.
        lines.GetField(Line::kStockPcs).SetDouble(StockPostingParams::RoundQuantity(total));
        (void)lines.Update();
        return;
    }
}

// Works on copies of the ids and fills the empty ones from the current document line, so the
// grid's own context and filter stay as they were.
void CFormStockItemDetail::NewItems() {
    CModStock& docs = StockDocumentsModule();
    CModStock& stocks = StockModule();
    CString product = IdProduct, idDoc = IdDoc, idStock = IdStock;
    if (docs.DetailCursor.IsOnRow()) {
        if (product.IsEmpty()) product = docs.DetailCursor.GetField(Line::kIdProduct).GetText();
        if (idDoc.IsEmpty()) idDoc = docs.DetailCursor.GetField(Line::kIdDoc).GetText();
        if (idStock.IsEmpty()) idStock = docs.DetailCursor.GetField(Line::kIdStock).GetText();
    }
    const int kind = CurrentStockDocKind;
    (void)stocks.SelectStock(idStock.Text(), 1);
    // The stock module is set to this stock and product before the item document is opened,
    // because LoadItems reads from it.
    stocks.SelectProductItems(product.Text(), nullptr, 0, 1, 1);
    CFormStockItemEntry& page = EntryPage();
    // An entry page already on screen is working on m_items; going on would reload the items under
    // it.
    if (page.m_hWnd && IsWindowVisible(page.m_hWnd)) return;
    CModStock::CModStockItemsDocument& items = *m_items;
    items.Kind = kind;
    items.OwnerWindow = m_hWnd;
    int asked = 1;
    // The three steps run in order, and the first to fail ends the command before a form is
    // opened.
    if (!items.OpenForProduct(product.Text(), idDoc.Text(), idStock.Text(), -1, 0) || !items.LoadItems(docs, stocks) ||
        !items.Validate(m_hWnd, &asked, 0, 1))
        return;
    if (kind == stockdoc::kIn) {
        // The entry page shows in the grid's place; the grid lists the new items when it is back.
        page.m_stock = idStock;
        // The page gets the same rights as the grid. It is not modal, so the method returns at
        // once and leaves the refresh below to the modal branch.
        page.SetModeFlags(m_mode & stockdoc::kModeLetters, stockdoc::kModeLetters);
        (void)page.ShowAsPage();
        return;
    } else {
        (void)items.ApplyListFilter();
        CFormStockItemSelect form(&items);
        form.m_stock = idStock;
        // The selection form runs modally, and EndListUpdate follows whether the choice was
        // accepted or not.
        if (form.RunModal(this) == 1) ExchangeData(0);
        items.EndListUpdate();
    }
    // The same three steps as in activation, needed here because the grid stayed active behind the
    // modal form and would not list the new rows by itself.
    ResetFilter();
    ForgetSortedSource();
    (void)ApplyColumnFilters(true);
}

// An empty client id skips the search and takes the page away. The header search uses a local
// cursor, so an open document is not disturbed.
int CFormStockItemDetail::ShowClientTransfer(CFormSwitchWnd* card, const wchar_t* idClient) {
    bool found = false;
    if (idClient && *idClient) {
        CRecordsetMaster transfers(&g_dbfStockIO);
        transfers.SetCriteria(CDbfStockIO::kIdStock, Equals(CString(idClient)), 0, true);
        transfers.SetCriteria(CDbfStockIO::kType, Equals(CString(L"M")), 0, false);
        transfers.SetCriteria(CDbfStockIO::kState, Equals(CString(L"A")), 0, false);
        found = transfers.MoveFirst(true);
    }
    if (found) {
        // Only the stock is given, so the page lists the items of the client's whole stock, not of
        // one document or product. This comes before the page is shown, so that its first filter
        // already uses the client.
        SetContext(idClient, nullptr, nullptr);
        (void)StockModule().SelectStock(idClient, 1);
    }
    ShowStockCardPage(card, this, found);
    return found ? 1 : 0;
}

LRESULT CFormStockItemDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) <= 1) {
        switch (id) {
        case IDOK:
            ExchangeData(1);
            // The total goes into the line first; a refused check leaves it pending for Cancel.
            if (m_writeBack) WriteBackTotal();
            if (!Validate()) return 1;
            (void)CloseListForm(this, IDOK);
            return 1;
        case IDCANCEL:
            (void)CloseListForm(this, IDCANCEL);
            return 1;
        case kCmdAdd:
            // Adding needs both rights, hence the comparison with the full mask; with only one of
            // them the command is consumed without effect.
            if ((m_mode & (kModeAdd | kModeChange)) == (kModeAdd | kModeChange)) NewItems();
            return 1;
        default:
            break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}
