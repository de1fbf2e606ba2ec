/*
 * Shows the shared product recordset as a grid whose stock and user-field columns are computed
 * cell by cell. Reload prepares the sort slots that lookups depend on and then filters again;
 * ApplyColumnFilters and ResetFilter cooperate through m_sourcePassedFixed to decide which
 * criteria the recordset carries while the view is built. Row colours are cached between cells,
 * and the two stock recordsets are narrowed to one stock each. The list and its options page work
 * on the same identifier settings, so these are loaded before the list sorts or opens.
 */
#include "products/FormProductList.h"

#include <commctrl.h>

#include <algorithm>

#include "app/CommandBarButtons.h"
#include "app/ModUserField.h"
#include "database/Criteria.h"
#include "database/IdGenerator.h"
#include "database/LookupTable.h"
#include "database/Replication.h"
#include "database/TableDefinition.h"
#include "foundation/DX.h"
#include "framework/PropertyFrame.h"
#include "framework/UpdateOrTell.h"
#include "products/FormProductDetail.h"
#include "products/Gs1Code.h"
#include "products/ProductIdSettings.h"
#include "products/ProductRowStyle.h"
#include "products/StockModuleLink.h"
#include "resources/ListFormIds.h"
#include "resources/ProductIds.h"
#include "resources/StringIds.h"
#include "tables/ProductTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormProductList, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormProductList::CPropertyPage, CFormWnd);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr unsigned kPageStyle = 0x4090000 | CFormWnd::kStyleRefit;
constexpr int kGroupNameColumn = 8;
constexpr int kVatPercentColumn = 8;
constexpr int kStockIdColumn = 7;
constexpr int kBarCodeCodeColumn = 8;
constexpr int kUserFieldCount = 10;
// Indexes into g_listColumns, not grid positions: 16 and 17 are the two stock columns, 19 to 28
// the ten user fields. A column inserted ahead of them shifts these numbers and the entries of
// kListOrder.
constexpr int kFirstStockColumn = 16;
constexpr int kFirstUserFieldColumn = 19;

// A column whose text the form makes.
const GridColumn kComputed = GridColumnOf(0, GridColumn::kKindComputed);

// The order here is the identity of a column: DescriptorColumn returns an index into this array,
// and FormatCellText, SortByColumn and OnInitDialog choose by it. Computed entries name no field,
// so their text has to come from FormatCellText.
GridColumn g_listColumns[] = {
    GridColumnOf(CDbfProduct::kIdProduct), GridColumnOf(CDbfProduct::kName), GridColumnOf(24), GridColumnOf(20),
    GridColumnOf(14),
    GridColumnOf(LookupField(0xFB, kVatPercentColumn), GridColumn::kKindText, CDbfProduct::kIdVat),
    GridColumnOf(CDbfProduct::kPcsPerUnit), GridColumnOf(CDbfProduct::kPcsPerOrder), GridColumnOf(19),
    GridColumnOf(LookupField(0xF3, kGroupNameColumn), GridColumn::kKindText, CDbfProduct::kGroup1),
    GridColumnOf(LookupField(0xF2, kGroupNameColumn), GridColumn::kKindText, CDbfProduct::kGroup2),
    GridColumnOf(LookupField(0xF1, kGroupNameColumn), GridColumn::kKindText, CDbfProduct::kGroup3),
    GridColumnOf(LookupField(0xF0, kGroupNameColumn), GridColumn::kKindText, CDbfProduct::kGroup4),
    GridColumnOf(22), GridColumnOf(25), GridColumnOf(26),
    GridColumnOf(0, GridColumn::kKindComputed, 0, FT_DECIMAL),
    GridColumnOf(0, GridColumn::kKindComputed, 0, FT_DECIMAL),
    GridColumnOf(CDbfProduct::kCode),
    kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed,
};
// The same 29 is written by hand in g_listGrid below; this stops the build when the array grows or
// shrinks without it.
static_assert(sizeof(g_listColumns) / sizeof(g_listColumns[0]) == 29);

// Shown at first: ID, Název, Skupina 1-4, Koncová cena.
const unsigned char kListOrder[] = {0, 1, 9, 10, 11, 12, 13, GridDescriptor::kOrderEnd};

GridDescriptor g_listGrid = {IDS_PRODUCT_LIST_COLUMNS, 29, g_listColumns, kListOrder, kListStyle, IDD_LIST_FORM,
                             CFormProductList::kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// Narrows a stock recordset to the rows of one stock. The table is attached on first use only, so
// the call can be repeated whenever the stock ID may have changed. Sort slots are freed after the
// new criterion is set, because an order built for the previous stock would list the wrong rows.
void RestrictStock(CRecordsetMaster& stock, const CString& idStock) {
    if (!stock.Table()) stock.Attach(&g_dbfStockDetail);
    stock.SetCriteria(kStockIdColumn, std::make_unique<CCriteriaString>(idStock.Text(), CCriteria::kEqual), 0, false);
    stock.FreeSortSlot(-1);
}

}  // namespace

CFormProductList g_formProductList;

CFormProductList::CFormProductList()
    : CFormRecordsetFilter(&g_listGrid, &g_rsProductList, nullptr, &g_formProductDetail) {
    StampClassRecord();
    m_contextName = "form_product_list";
    m_mode |= kModeRowsOpenDetail;
    m_columns.SetDescriptor(&g_listGrid);
}

CFormProductList::~CFormProductList() = default;

// Grid positions change when columns are moved or hidden, so the column is identified by its
// offset in the descriptor's array. With the initial order, position 2 shows index 9, the first
// group. A position without a column, or one whose column lies outside the array, gives -1, which
// matches none of the special columns.
int CFormProductList::DescriptorColumn(int position) const {
    GridColumn* column = m_columns.GetColumn(position);
    if (!column || !m_descriptor) return -1;
    const ptrdiff_t index = column - m_descriptor->columns;
    return index >= 0 && index < m_descriptor->columnCount ? static_cast<int>(index) : -1;
}

void CFormProductList::PersistSettings(int direction) {
    CFormRecordsetFilter::PersistSettings(direction);
    if (direction == 0) LoadProductIdSettings();
    else (void)StoreProductIdSettings();
}

int CFormProductList::Reload() {
    LoadProductIdSettings();
    // The orders every lookup by ID, main bar code and additional bar code searches.
    const SortSlot& byId = g_rsProductList.Slot(kSlotById);
    const SortSlot& byCode = g_rsProductList.Slot(kSlotByCode);
    // Being valid is not enough: the slot must also be sorted by the expected column, or a search
    // in it would miss rows. If either slot fails the test, both are rebuilt.
    const bool inPlace = byId.IsValid() && byId.key == ColumnKey(CDbfProduct::kIdProduct) && byCode.IsValid() &&
                         byCode.key == ColumnKey(CDbfProduct::kCode);
    if (!inPlace && g_rsProductList.Table()) {
        // The criteria are reset before the slots are built, so that typed column filters don't
        // leave products out of the lookup orders.
        replication::ResetRecordsetCriteria(g_rsProductList, false);
        (void)g_rsProductList.BuildSortSlot(kSlotById, CRecordsetMaster::kNaturalOrder);
        g_rsProductList.SortSlotByColumn(kSlotById, ColumnKey(CDbfProduct::kIdProduct), 0);
        (void)g_rsProductList.BuildSortSlot(kSlotByCode, CRecordsetMaster::kNaturalOrder);
        g_rsProductList.SortSlotByColumn(kSlotByCode, ColumnKey(CDbfProduct::kCode), 0);
        replication::ResetRecordsetCriteria(SharedProductCursor, false);
        (void)FindSharedProduct(L"");
    }
    if (g_rsBarCode.Table()) {
        (void)g_rsBarCode.BuildSortSlot(kSlotByCode, CRecordsetMaster::kNaturalOrder);
        g_rsBarCode.SortSlotByColumn(kSlotByCode, ColumnKey(kBarCodeCodeColumn), 0);
    }
    // The kept sorted rows predate this reload. They must be dropped before the filters run, since
    // ApplyColumnFilters would otherwise take its rows from them.
    ForgetSortedSource();
    if (m_hWnd) ApplyColumnFilters(true);
    return 1;
}

void CFormProductList::ResetFilter() {
    // The scanned-code lookup searches the bar codes in this slot.
    const SortSlot& byCode = g_rsBarCode.Slot(kSlotByCode);
    if (g_rsBarCode.Table() && !(byCode.IsValid() && byCode.key == ColumnKey(kBarCodeCodeColumn))) {
        (void)g_rsBarCode.BuildSortSlot(kSlotByCode, CRecordsetMaster::kNaturalOrder);
        g_rsBarCode.SortSlotByColumn(kSlotByCode, ColumnKey(kBarCodeCodeColumn), 0);
    }
    // Rows that have already passed the list's own criterion need no second test, so it is lifted;
    // in every other case it is put back.
    if (m_sourcePassedFixed) g_rsProductList.SetCriteria(-1, nullptr, 0, false);
    else replication::ResetRecordsetCriteria(g_rsProductList, false);
    // The stock IDs are read again at each reset, so a changed stock setting reaches the cells
    // with the next filtering.
    RestrictStock(m_mainStock, GetGlobalStockId());
    RestrictStock(m_mobileStock, GetMobileStockId());
}

int CFormProductList::ApplyColumnFilters(bool resort) {
    // Rows taken from the kept sorted whole have passed the list's own criterion (shared rows and
    // the representative's) already: a keystroke then tests only the typed filters.
    m_sourcePassedFixed = resort && m_sortPosition >= 0 && SortedSourceSlot() >= 0;
    const int count = CFormRecordsetFilter::ApplyColumnFilters(resort);
    // The recordset's criteria describe the view again, for whatever builds from them next.
    if (m_sourcePassedFixed) replication::SetOwnerCriteria(g_rsProductList);
    // The flag holds for this one pass. Left set, a later ResetFilter would lift the list's own
    // criterion for rows that never passed it.
    m_sourcePassedFixed = false;
    return count;
}

// Supplies the text of the computed columns and leaves the others to the base class. Both kinds
// depend on the row the recordset stands on, so off a row the cell stays empty.
CString CFormProductList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = DescriptorColumn(position);
    if (column == kFirstStockColumn || column == kFirstStockColumn + 1) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        CRecordsetMaster& stock = column == kFirstStockColumn ? m_mainStock : m_mobileStock;
        // A cell can be asked for before any ResetFilter has attached the stock recordset, so it
        // is prepared here on demand.
        if (!stock.Table()) RestrictStock(stock, column == kFirstStockColumn ? GetGlobalStockId() : GetMobileStockId());
        return StockCellText(stock, recordset->GetField(CDbfProduct::kIdProduct).GetText());
    }
    if (column >= kFirstUserFieldColumn && column < kFirstUserFieldColumn + kUserFieldCount) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        // User fields are numbered from 1: column 19 asks for field 1, column 28 for field 10.
        return g_udfProduct.GetValueTextByOrderFor(recordset, column - kFirstUserFieldColumn + 1);
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

// Lays the product's colours over the style the base class has set, replacing only the parts the
// product defines. The row comes from m_cursor, not from the arguments, so the cursor must stand
// on the row being drawn.
void CFormProductList::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    CFormRecordsetFilter::GetCellStyle(text, position, style);
    if (!m_cursor.IsOnRow()) return;
    const auto changes = [](CRecordset& rs) { return rs.Table() ? rs.Table()->ChangeCount() : 0; };
    const int record = m_cursor.RecordIndex();
    const uint64_t now[3] = {changes(m_cursor), changes(g_rsGroup1), changes(g_rsGroup2)};
    RowColours& cached = m_rowColours;
    // The record number alone can't show that a row was edited, so the change counts of the
    // product table and both group tables are compared too. Drawing the next cell of an unchanged
    // row reuses the colours; an edit in group 1 raises its count and they are worked out again.
    if (!cached.valid || cached.record != record || !std::equal(now, now + 3, cached.changes)) {
        cached.colours = GetProductColours(m_cursor, g_rsGroup1, g_rsGroup2, true);
        cached.record = record;
        std::copy(now, now + 3, cached.changes);
        cached.valid = true;
    }
    const ProductColours& colours = cached.colours;
    if (colours.hasText) style->text = colours.text;
    if (colours.hasBackground) style->background = colours.background;
}

void CFormProductList::SortByColumn(int position, int mode, int sortType) {
    // A sort type of -1 means the caller chose none. Only then, and only for the ID column
    // wherever it stands in the grid, does the configured type apply; an explicit type is passed
    // on untouched.
    if (sortType == -1 && DescriptorColumn(position) == 0 && ProductIdSortType() != 0)
        sortType = static_cast<int>(ProductIdSortType());
    CFormRecordsetFilter::SortByColumn(position, mode, sortType);
}

// The new row already exists when this runs, which is why failing to get an ID has to delete it
// again. With an ID, the row is written at once.
void CFormProductList::InitNewRecord() {
    CString id;
    if (FAILED(GenerateIdForFormByResource(this, &g_dbfProduct, CDbfProduct::kIdProduct, IDS_IDTEMPLATE_112, &id))) {
        // No free identifier: nothing is created.
        (void)g_rsProductList.Delete();
        return;
    }
    g_rsProductList.GetField(CDbfProduct::kIdProduct).SetText(id.Text());
    UpdateOrTell(g_rsProductList, m_hWnd);
}

// Only the product ID of the parsed code matters here; quantity, batch and date are dropped. The
// search runs on a recordset of its own, so a code that isn't found leaves the list's position
// alone.
int CFormProductList::LocateScannedCode(const wchar_t* text) {
    CString idProduct;
    double quantity = 0;
    CString batch;
    CDateTime date;
    if (!ParseGs1Code(text, idProduct, quantity, batch, date)) return -1;
    CRecordset finder(&g_rsProductList);
    return SelectRowHolding(finder, CDbfProduct::kIdProduct, idProduct.Text());
}

LRESULT CFormProductList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The whole wParam is compared, and lParam then carries a pointer to the text. The command
    // counts as handled even when no product matches.
    if (wParam == kCmdScannedText) {
        (void)LocateScannedCode(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    switch (LOWORD(wParam)) {
    case IDOK:
    case IDCANCEL:
        // For these IDs the high word is 0 for a button click or menu and 1 for an accelerator.
        // Other notifications must not close the list, so they go to the base class.
        if (HIWORD(wParam) != 0 && HIWORD(wParam) != 1) break;
        (void)CloseListForm(this, LOWORD(wParam));
        return 1;
    default:
        break;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

INT_PTR CFormProductList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    LoadProductIdSettings();
    // The user-field columns are captioned with the fields' names.
    m_columns.DeleteSetting(L"ColNames");
    if (CPropertyString* spec = m_columns.GetColumnSpec()) {
        CString names;
        // Rebuilds the caption setting as "width;caption;" for each descriptor column in order,
        // for example "80;Name;". Columns other than the user fields keep their caption, and all
        // keep their width. This happens before the base class sets up the dialog, so the grid
        // starts with the right headings.
        for (int c = 0; c < m_descriptor->columnCount; ++c) {
            CString caption(CColumnManager::SpecCaption(spec, c));
            if (c >= kFirstUserFieldColumn && c < kFirstUserFieldColumn + kUserFieldCount)
                caption = g_udfProduct.GetFieldNameByOrder(c - kFirstUserFieldColumn + 1);
            CString pair;
            pair.Format(L"%d;%s;", CColumnManager::SpecWidth(spec, c), caption.Text());
            names.AppendString(pair);
        }
        m_columns.SaveColumnNames(names.Text());
    }
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // Nový, Odstranit | Filtr, Zrušit filtr | Uložit.
    SetCommandBarButtons(this, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 13), (1u << 2) | (1u << 4), 0);
    return result;
}

int CFormProductList::EnumDependents(int kind, void** out, int extra) {
    if (kind != kPropertyPages) return CFormRecordsetFilter::EnumDependents(kind, out, extra);
    // The base class counts first and this page takes the next place: after two base pages it goes
    // to out[2] and the result is 3. A null out only asks for the count.
    const int count = CFormRecordsetFilter::EnumDependents(kind, out, extra);
    PageDescriptor* page = NextPageDescriptor();
    *page = PageDescriptor{0, IDS_PRODUCT_LIST_PAGE, &NewPropertyPage<CPropertyPage>, this, 0};
    if (out) out[count] = page;
    return count + 1;
}

// ---- Options page --------------------------------------------------------------------

CFormProductList::CPropertyPage::CPropertyPage() : CFormWnd(kTemplateId, kPageStyle, 0) {
    StampClassRecord();
    m_mode |= kModeNoAccessCheck;
    m_contextName = "product_list_property";
}


// Needs no window, as the values come in as arguments. Text that isn't a number reads as 0 and
// "12abc" as 12; the clamp then brings the length into range. Null padding becomes empty.
bool CFormProductList::CPropertyPage::TakeTypedOptions(bool numeric, const wchar_t* lengthText, const wchar_t* padding) {
    ProductIdSettings& s = ProductIdOptions();
    s.numeric = numeric ? 1 : 0;
    s.length = ClampProductIdLength(lengthText ? _wtoi(lengthText) : 0);
    s.padding = padding ? padding : L"";
    return StoreProductIdSettings();
}

// Direction 0 fills the controls from the settings in force; any other direction reads them back
// and stores them. Without a window it does nothing and returns 0.
int CFormProductList::CPropertyPage::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    ProductIdSettings& s = ProductIdOptions();
    if (direction == 0) {
        CheckDlgButton(m_hWnd, kIdNumeric, s.numeric ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemInt(m_hWnd, kIdLength, static_cast<UINT>(s.length), TRUE);
        SetDlgItemTextW(m_hWnd, kIdPadding, s.padding.Text());
        return 1;
    }
    // GetDlgItemTextW cuts longer input to fit, so at most 15 characters of length and 31 of
    // padding are taken.
    wchar_t length[16] = {};
    wchar_t padding[32] = {};
    GetDlgItemTextW(m_hWnd, kIdLength, length, 16);
    GetDlgItemTextW(m_hWnd, kIdPadding, padding, 32);
    (void)TakeTypedOptions(IsDlgButtonChecked(m_hWnd, kIdNumeric) == BST_CHECKED, length, padding);
    return 1;
}
