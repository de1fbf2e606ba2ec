/*
 * Shows and edits a price list, a discount list or an action as a tabbed form: a header page for
 * the list and, except for discounts, a page of its product rows, from which a separate item page
 * opens. The pages share the global cursors for the list, its rows and their tiers, so moving a
 * cursor on one page changes what the others work on. ExchangeData carries values both ways, with
 * direction 0 filling the controls and any other direction writing them back. New rows come from
 * the product picker, not from an empty item page.
 */
#include "products/FormPriceListDetail.h"

#include <commctrl.h>

#include <string>

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "database/LookupTable.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/DetailCommand.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "products/Currency.h"
#include "products/FormProductSelect.h"
#include "products/Gs1Code.h"
#include "products/PriceListEditing.h"
#include "products/ProductServices.h"
#include "resources/ListFormIds.h"
#include "resources/PriceListIds.h"
#include "resources/StringIds.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormPriceListDetailBase, CFormSwitchWnd);
DEFINE_CLASS_RECORD_NAMED(CFormPriceListDetailBase::CFormList, CFormRecordsetFilter, "CFormPriceListDetailBase::CFormList");
DEFINE_CLASS_RECORD_NAMED(CFormPriceListDetailBase::CFormItem, CFormWnd, "CFormPriceListDetailBase::CFormItem");
DEFINE_CLASS_RECORD_NAMED(CFormPriceListDetailBase::CFormHeader, CFormWnd, "CFormPriceListDetailBase::CFormHeader");
DEFINE_CLASS_RECORD(CFormPriceListDetail, CFormPriceListDetailBase);
DEFINE_CLASS_RECORD(CFormDiscountDetail, CFormPriceListDetailBase);
DEFINE_CLASS_RECORD(CFormActionDetail, CFormPriceListDetailBase);

namespace {

using List = CDbfPriceList;
using Row = CDbfPriceListDetail;
using Tier = CDbfPriceListDiscount;

constexpr unsigned kDetailStyle = 0x90FA000;
constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;
// Command bar of the detail forms: first, previous, next, last.
constexpr unsigned kDetailButtons = 0x1E0;
// Command bar of the row list: new, delete | filter, clear filter.
constexpr unsigned kRowButtons = 0x1E;
constexpr unsigned kRowSeparators = 0x4;

constexpr int kProductLookup = 0xFF;
constexpr int kPackageLookup = 0xE9;
// Column numbers inside the product and package tables. They have to follow those tables' layouts,
// or the grid and the package combo would read other fields.
constexpr int kProductComment = 24;
constexpr int kProductShortName = 20;
constexpr int kProductFinalPrice = 22;
constexpr int kProductDateStart = 25;
constexpr int kProductDateEnd = 26;
constexpr int kPackageId = 7;
constexpr int kPackageList = 8;
constexpr int kPackageName = 9;

// Five tiers of three edits each: pieces, price, discount. The item page pairs this array with
// TierTexts by index, so the order matters: index 7 is tier 7 / 3 + 1 = 3 and part 7 % 3 = 1, the
// price of the third tier.
constexpr int kTierEdits[pricelists::kTierEditCount] = {
    IDC_PRICE_ITEM_TIER_PCS1, IDC_PRICE_ITEM_TIER_PRICE1, IDC_PRICE_ITEM_TIER_DISC1, IDC_PRICE_ITEM_TIER_PCS2,
    IDC_PRICE_ITEM_TIER_PRICE2, IDC_PRICE_ITEM_TIER_DISC2, IDC_PRICE_ITEM_TIER_PCS3, IDC_PRICE_ITEM_TIER_PRICE3,
    IDC_PRICE_ITEM_TIER_DISC3, IDC_PRICE_ITEM_TIER_PCS4, IDC_PRICE_ITEM_TIER_PRICE4, IDC_PRICE_ITEM_TIER_DISC4,
    IDC_PRICE_ITEM_TIER_PCS5, IDC_PRICE_ITEM_TIER_PRICE5, IDC_PRICE_ITEM_TIER_DISC5};

// Handed to the price column as a raw pointer, so it has to live as long as the column table does.
const wchar_t kPriceChars[] = L"0123456789,.-";

// A column whose text the form makes.
const GridColumn kComputed = GridColumnOf(0, GridColumn::kKindComputed);

// The code finds columns by number, so moving an entry means checking kColPrice and kColFirstTier
// too. Counted from 0, the price is column 6 and the fifteen computed tier columns are 8 to 22,
// followed by four lookup columns: 8 + 15 + 4 = 27.
GridColumn g_rowColumns[] = {
    GridColumnOf(Row::kManualUpdate, GridColumn::kKindCheck),
    GridColumnOf(Row::kIdProduct),
    GridColumnOf(LookupField(kProductLookup, CDbfProduct::kName), GridColumn::kKindText, Row::kIdProduct),
    GridColumnOf(LookupField(kProductLookup, kProductComment), GridColumn::kKindText, Row::kIdProduct),
    GridColumnOf(LookupField(kProductLookup, kProductShortName), GridColumn::kKindText, Row::kIdProduct),
    GridColumnOf(LookupField(kProductLookup, CDbfProduct::kCode), GridColumn::kKindText, Row::kIdProduct),
    GridColumnOf(Row::kPriceUnit, static_cast<unsigned>(GridColumn::kKindEditNumber) | GridColumn::kFlagTrimZeros, 0,
                 reinterpret_cast<uintptr_t>(kPriceChars)),
    GridColumnOf(Row::kInclVat, GridColumn::kKindCheck),
    kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed, kComputed,
    kComputed, kComputed, kComputed, kComputed, kComputed,
    GridColumnOf(LookupField(kPackageLookup, kPackageName), GridColumn::kKindText, Row::kIdPackage),
    GridColumnOf(LookupField(kProductLookup, kProductFinalPrice), GridColumn::kKindText, Row::kIdProduct),
    GridColumnOf(LookupField(kProductLookup, kProductDateStart), GridColumn::kKindDate, Row::kIdProduct),
    GridColumnOf(LookupField(kProductLookup, kProductDateEnd), GridColumn::kKindDate, Row::kIdProduct),
};
// The descriptor below repeats the 27 as a literal; this check stops the build when the table
// changes size without it.
static_assert(sizeof(g_rowColumns) / sizeof(g_rowColumns[0]) == 27);

GridDescriptor g_rowGrid = {IDS_PRICE_LIST_ROW_COLUMNS, 27, g_rowColumns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                            IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// Gives an empty text when no list is current, which callers pass on as the identifier of no list.
CString CurrentListId() {
    return SharedPriceListFormCursor.IsOnRow() ? SharedPriceListFormCursor.GetField(List::kIdPriceList).GetText()
                                               : CString();
}

CString ControlText(HWND dialog, int id) { return CString(GetDlgItemString(dialog, id).c_str()); }

void ShowBox(HWND owner, UINT textId, UINT type) {
    CString text;
    text.LoadResourceText(g_hInstance, textId);
    (void)seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), type);
}

// The page slots start empty. Each form's constructor enters its own member pages and the base
// destructor clears them, so a table serves one live form of its class at a time.
SwitchPage g_priceListPages[2] = {};
SwitchPage g_discountPages[1] = {};
SwitchPage g_actionPages[2] = {};
SwitchPageTable g_priceListTable = {kDetailStyle, IDD_PRICE_LIST_SWITCH, kMenuId, IDC_PRICE_LIST_TABS,
                                    IDS_PRICE_LIST_DETAIL_PAGES, 0, 0, 2, g_priceListPages};
SwitchPageTable g_discountTable = {kDetailStyle, IDD_PRICE_LIST_SWITCH, kMenuId, IDC_PRICE_LIST_TABS,
                                   IDS_DISCOUNT_DETAIL_PAGES, 0, 0, 1, g_discountPages};
SwitchPageTable g_actionTable = {kDetailStyle, IDD_PRICE_LIST_SWITCH, kMenuId, IDC_PRICE_LIST_TABS,
                                 IDS_ACTION_DETAIL_PAGES, 0, 0, 2, g_actionPages};

}  // namespace

// One item page serves the row lists of both the price list form and the action form. Defined
// first, it is constructed before the forms that hold its address and destroyed after them.
CFormPriceListDetailBase::CFormItem g_formPriceListItem;
CFormPriceListDetail g_formPriceListDetail;
CFormDiscountDetail g_formDiscountDetail;
CFormActionDetail g_formActionDetail;

// ---- Detail forms ---------------------------------------------------------------------

CFormPriceListDetailBase::CFormPriceListDetailBase(SwitchPageTable* table, CFormHeader* header, CFormList* rows)
    : CFormSwitchWnd(table), m_header(header), m_rows(rows) {
    // The header and the rows are members of the derived form and are not constructed yet, so the
    // base may store their addresses here but must not use the pages.
    StampClassRecord();
}

// The page tables are globals and outlive the form. The derived form's member pages are already
// destroyed at this point, so their addresses are removed without touching the pages.
CFormPriceListDetailBase::~CFormPriceListDetailBase() {
    for (int i = 0; i < Table()->pageCount; ++i) Table()->pages[i].form = nullptr;
}

INT_PTR CFormPriceListDetailBase::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kDetailButtons, 0, 0);
    return result;
}

// The array ends with a null pointer and is static because the caller receives its address. The
// frame names the list cursor as well; the row list and the item page name only rows and tiers.
void* const* CFormPriceListDetailBase::GetDependentTable(int kind) {
    static void* recordsets[] = {&SharedPriceListFormCursor, &SharedPriceListRowCursor, &SharedPriceListTierCursor,
                                 nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

LRESULT CFormPriceListDetailBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The shared handler sees each command first, working on the list cursor; only what it does
    // not take reaches the base form.
    if (HandleDetailCommand(this, &SharedPriceListFormCursor, DetailCommand::Read(wParam))) return 1;
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// The three header pages share all their code and differ only in dialog template, list kind and
// context name. The kind decides whether dates are exchanged and which template a new identifier
// follows.
CFormPriceListDetail::CFormDetail::CFormDetail()
    : CFormHeader(IDD_PRICE_LIST_HEADER, pricelists::kPriceList, "form_price_list_detail_detail") {}
CFormDiscountDetail::CFormDetail::CFormDetail()
    : CFormHeader(IDD_DISCOUNT_HEADER, pricelists::kDiscountList, "form_discount_detail_detail") {}
CFormActionDetail::CFormDetail::CFormDetail()
    : CFormHeader(IDD_ACTION_HEADER, pricelists::kAction, "form_action_detail_detail") {}

CFormPriceListDetail::CFormPriceListDetail() : CFormPriceListDetailBase(&g_priceListTable, &m_detail, &m_list) {
    StampClassRecord();
    m_contextName = "form_price_list_frame";
    g_priceListPages[0].form = &m_detail;
    g_priceListPages[1].form = &m_list;
}

// A discount list has no product rows here: the rows pointer is null and its table has a single
// page.
CFormDiscountDetail::CFormDiscountDetail() : CFormPriceListDetailBase(&g_discountTable, &m_detail, nullptr) {
    StampClassRecord();
    m_contextName = "form_discount_detail";
    g_discountPages[0].form = &m_detail;
}

CFormActionDetail::CFormActionDetail() : CFormPriceListDetailBase(&g_actionTable, &m_detail, &m_list) {
    StampClassRecord();
    m_contextName = "form_action_detail";
    g_actionPages[0].form = &m_detail;
    g_actionPages[1].form = &m_list;
}

// ---- Header pages ------------------------------------------------------------------------

CFormPriceListDetailBase::CFormHeader::CFormHeader(int templateId, wchar_t kind, const char* contextName)
    : CFormWnd(templateId, 0, 0), m_kind(kind) {
    StampClassRecord();
    m_mode |= kModeFollowParent;
    m_contextName = contextName;
}

INT_PTR CFormPriceListDetailBase::CFormHeader::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    // Set once when the page is created and not in ExchangeData, so ReadCurrencySettings has to
    // run before that.
    SetDlgItemTextW(m_hWnd, IDC_PRICE_LIST_CURRENCY, g_currency);
    return result;
}

// Builds the combo and m_bases side by side, so that an entry's index in one is its index in the
// other. Entry 0 is the empty choice, meaning no base. With lists A and B, m_bases holds "", A, B,
// and choosing entry 2 means B. Each added text must therefore stay at the end; a sorting combo
// would break the pairing.
void CFormPriceListDetailBase::CFormHeader::FillBaseLists() {
    HWND combo = GetDlgItem(m_hWnd, IDC_PRICE_LIST_BASE);
    if (!combo) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    m_bases.clear();
    m_bases.emplace_back();
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
    // The visible price lists, by IDPriceList (order 0 of the by-kind cursor); both the base of
    // a derived list and the list of an action are price lists.
    pricelists::PrepareSharedPriceListCursors();
    CRecordset lists(&SharedPriceListByTypeCursor);
    SharedPriceListByTypeCursor.SelectSortSlot(0);
    for (bool on = lists.MoveFirst(); on; on = lists.MoveNext()) {
        m_bases.push_back(lists.GetField(List::kIdPriceList).GetText());
        const CString name = lists.GetField(List::kName).GetText();
        // A list without a name is shown by its identifier. The reference may point into m_bases,
        // so it must not be used after the next push_back.
        const CString& shown = name.IsEmpty() ? m_bases.back() : name;
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.Text()));
    }
}

void CFormPriceListDetailBase::CFormHeader::SelectBase(const CString& id) {
    // The search starts only for a nonempty identifier: empty selects entry 0 at once, while one
    // that is not offered stays at -1, which clears the combo's selection. ExchangeData relies on
    // that difference when it saves.
    int chosen = id.IsEmpty() ? 0 : -1;
    for (size_t i = 1; i < m_bases.size() && chosen < 0; ++i)
        if (m_bases[i].Equals(id.Text())) chosen = static_cast<int>(i);
    SendDlgItemMessageW(m_hWnd, IDC_PRICE_LIST_BASE, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

CString CFormPriceListDetailBase::CFormHeader::ChosenBase() const {
    const LRESULT index = SendDlgItemMessageW(m_hWnd, IDC_PRICE_LIST_BASE, CB_GETCURSEL, 0, 0);
    // No selection gives an empty text, just like the empty entry 0. A caller that has to tell the
    // two apart must ask the combo for its index, as ExchangeData does.
    if (index < 0 || static_cast<size_t>(index) >= m_bases.size()) return CString();
    return m_bases[static_cast<size_t>(index)];
}

// The exchange calls serve both directions: dx carries the direction and collects whether anything
// changed, and UpdateIfExchanged uses that at the end of a save. Without a window there is nothing
// to exchange.
int CFormPriceListDetailBase::CFormHeader::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    CRecordsetMaster& rs = SharedPriceListFormCursor;
    const bool hasBase = GetDlgItem(m_hWnd, IDC_PRICE_LIST_BASE) != nullptr;
    // The choices have to be in place before SelectBase looks up the stored base in m_bases.
    if (!direction && hasBase) FillBaseLists();
    CDX dx(m_hWnd, direction);
    rs.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_PRICE_LIST_ID), List::kIdPriceList);
    rs.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_PRICE_LIST_NAME), List::kName);
    rs.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_PRICE_LIST_COMMENT), List::kComment);
    rs.ExchangeDoubleControl(dx, IDC_PRICE_LIST_COEFFICIENT, List::kCoefficient);
    rs.ExchangeDoubleControl(dx, IDC_PRICE_LIST_OFFSET, List::kOffset);
    if (m_kind == pricelists::kAction) {
        rs.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_PRICE_LIST_DATE_START), List::kDateStart, -1);
        rs.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_PRICE_LIST_DATE_END), List::kDateEnd, -1);
    }
    const bool onRow = rs.IsOnRow();
    if (!direction) {
        if (hasBase) SelectBase(onRow ? rs.GetField(List::kIdPriceListBase).GetText() : CString());
        // A new list (no identifier yet) is offered the next one of its template; the identifier can
        // only be typed while the list is new and the form may change records.
        const bool isNew = onRow && rs.GetField(List::kIdPriceList).GetText().IsEmpty();
        // The proposal goes into the control only; the record receives it with the next save. If
        // no identifier can be proposed, the field stays empty for the user to type one.
        if (isNew) {
            CString id;
            if (SUCCEEDED(pricelists::ProposeListId(this, m_kind, &id)))
                SetDlgItemTextW(m_hWnd, IDC_PRICE_LIST_ID, id.Text());
        }
        EnableWindow(GetDlgItem(m_hWnd, IDC_PRICE_LIST_ID), isNew && (m_mode & kModeChange));
        EnableWindow(GetDlgItem(m_hWnd, IDC_PRICE_LIST_UPDATE), onRow);
        return 1;
    }
    if (!onRow) return 1;
    // No choice at all (a base the combo does not offer, such as another representative's list)
    // keeps the stored base.
    if (hasBase && SendDlgItemMessageW(m_hWnd, IDC_PRICE_LIST_BASE, CB_GETCURSEL, 0, 0) >= 0) {
        const CString base = ChosenBase();
        // The combo is not covered by the exchange calls above, so its value is compared here.
        // SetChanged makes sure that a change of the base alone is written too.
        if (!rs.GetField(List::kIdPriceListBase).GetText().Equals(base.Text())) {
            rs.GetField(List::kIdPriceListBase).SetText(base.Text());
            dx.SetChanged();
        }
    }
    (void)rs.UpdateIfExchanged(dx);
    return 1;
}

// Compares the chosen base with the identifier shown in the edit, not the stored one, so it also
// works for a new list whose identifier has only been typed. Returns true when the choice was
// refused.
bool CFormPriceListDetailBase::CFormHeader::RefuseSelfBase() {
    const CString base = ChosenBase();
    const CString id = ControlText(m_hWnd, IDC_PRICE_LIST_ID);
    // Two empty values count as equal: a list without an identifier has no base either.
    if (!base.Equals(id.Text())) return false;
    ShowBox(m_hWnd, IDS_PRICE_LIST_BASE_IS_ITSELF, MB_OK | MB_ICONERROR);
    const CRecordsetMaster& rs = SharedPriceListFormCursor;
    // Puts the combo back to the stored base. Setting the selection from code sends no
    // CBN_SELCHANGE, so this does not call the check again.
    SelectBase(rs.IsOnRow() ? const_cast<CRecordsetMaster&>(rs).GetField(List::kIdPriceListBase).GetText() : CString());
    return true;
}

LRESULT CFormPriceListDetailBase::CFormHeader::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Only checks the choice; the base reaches the record with the next saving exchange.
    if (id == IDC_PRICE_LIST_BASE && code == CBN_SELCHANGE) {
        (void)RefuseSelfBase();
        return 1;
    }
    // The edit also loses focus when the page is hidden, and it is disabled for a list that
    // already has an identifier. The user is told and sent back only when the field is visible,
    // can be typed in and is empty.
    if (id == IDC_PRICE_LIST_ID && code == EN_KILLFOCUS && m_hWnd && IsWindowVisible(m_hWnd) &&
        IsWindowEnabled(GetDlgItem(m_hWnd, IDC_PRICE_LIST_ID)) && ControlText(m_hWnd, id).IsEmpty()) {
        ShowBox(m_hWnd, IDS_PRICE_LIST_ID_EMPTY, MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(m_hWnd, IDC_PRICE_LIST_ID));
        return 1;
    }
    if (id == IDC_PRICE_LIST_UPDATE && code == BN_CLICKED) {
        // The update is handed just the window, so a coefficient, offset or base still waiting in
        // the controls has to be saved to the shared record first.
        ExchangeData(1);
        (void)pricelists::UpdateVirtualPriceList(m_hWnd);
        return 1;
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- Row list ---------------------------------------------------------------------------------

CFormPriceListDetailBase::CFormList::CFormList()
    : CFormRecordsetFilter(&g_rowGrid, &SharedPriceListRowCursor, nullptr, &g_formPriceListItem) {
    StampClassRecord();
    m_contextName = "form_price_list_detail";
    m_mode |= kModeRowsOpenDetail | kModeFollowParent | kModeEditSingleClick;
}

INT_PTR CFormPriceListDetailBase::CFormList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kRowButtons, kRowSeparators, 0);
    return result;
}

void* const* CFormPriceListDetailBase::CFormList::GetDependentTable(int kind) {
    static void* recordsets[] = {&SharedPriceListRowCursor, &SharedPriceListTierCursor, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

// Narrows the shared row cursor to the rows of the current list.
void CFormPriceListDetailBase::CFormList::ResetFilter() {
    const CString list = CurrentListId();
    pricelists::FilterListRows(list.Text());
}

CString CFormPriceListDetailBase::CFormList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    const int column = m_columns.PositionToColumn(position);
    // Tier columns have no field in the row itself. The offset from the first tier column selects
    // the tier field: with the first at 8, as in g_rowColumns, column 12 gives offset 4, where
    // kTierEdits has the second tier's price.
    if (column >= kColFirstTier && column < kColFirstTier + kTierColumns) {
        // Finding the tier moves SharedPriceListTierCursor, so painting the grid changes that
        // cursor's position. A row without a tier record shows empty cells.
        if (!recordset || !pricelists::FindTierOfRow(*recordset)) return CString();
        CString text = SharedPriceListTierCursor.GetField(pricelists::TierEditColumn(column - kColFirstTier)).GetText();
        if (!text.IsEmpty()) text.TrimNumber();
        return text;
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormPriceListDetailBase::CFormList::SetCellText(int row, int position, const wchar_t* text) {
    CFormRecordsetFilter::SetCellText(row, position, text);
    // A price typed by hand is kept by hand: the virtual update leaves the row alone from now on.
    if (m_columns.PositionToColumn(position) != kColPrice || !(m_mode & kModeChange)) return;
    // The base has handled the new text by now; the flag is set on the master cursor, which must
    // first stand on the edited row.
    if (!MoveToRow(m_master, row)) return;
    // Already marked, so a second price typed into the same row costs no further write.
    if (m_master->GetField(Row::kManualUpdate).GetInt() == 1) return;
    m_master->GetField(Row::kManualUpdate).SetInt(1);
    UpdateOrTell(*m_master, m_hWnd);
    // The grid draws from m_cursor, which needs a requery and a repaint before the check column
    // shows the new flag.
    m_cursor.Requery();
    if (m_list.m_hWnd) InvalidateRect(m_list.m_hWnd, nullptr, FALSE);
}

void CFormPriceListDetailBase::CFormList::ChooseProducts() {
    // Needs both the add and the change mode, and a current list to put the products in; otherwise
    // it only beeps.
    if ((m_mode & (kModeAdd | kModeChange)) != (kModeAdd | kModeChange) || !SharedPriceListFormCursor.IsOnRow()) {
        MessageBeep(0);
        return;
    }
    // An open cell edit has to end before the rows beneath it are filtered, sorted and perhaps
    // replaced.
    EndCellEdit(true);
    CFormProductSelect picker(nullptr, 0, L"", 0, 0, 1, 0);
    // Back to all rows of the list, so that products hidden by a column filter are also loaded
    // into the picker as already selected.
    ResetFilter();
    CRecordsetMaster& rows = SharedPriceListRowCursor;
    // Sort slot 0 is ordered by product for loading the selection; if the slot cannot be built,
    // the sorting is skipped and the picker still opens.
    if (rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
        rows.SortSlotByColumn(0, ColumnKey(Row::kIdProduct), 0);
    picker.LoadSelection(&rows, Row::kIdProduct, -1, 0);
    if (picker.RunModalOverMainWindowFor(this) == IDOK) picker.ApplySelectionToPriceList(this);
    // Runs after a cancel too, because the filter and the sort slot were changed above. The list
    // filter comes first, then the user's column filters are applied again on top of it.
    ResetFilter();
    ForgetSortedSource();
    (void)ApplyColumnFilters(true);
}

int CFormPriceListDetailBase::CFormList::SelectScannedProduct(const wchar_t* text) {
    CString idProduct, batch;
    double quantity = 0;
    CDateTime date;
    // Returns -1 for a null text or one that does not parse as a GS1 code. Of the parsed values
    // only the product is used; quantity, batch and date are dropped.
    if (!text || !ParseGs1Code(text, idProduct, quantity, batch, date)) return -1;
    return SelectRowHolding(m_cursor, Row::kIdProduct, idProduct.Text());
}

LRESULT CFormPriceListDetailBase::CFormList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The scanned text comes as a pointer in lParam. The command counts as handled even when no
    // row holds the product.
    if (wParam == kCmdScannedText) {
        (void)SelectScannedProduct(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    // The high word is 0 for a menu and 1 for an accelerator; larger values are control
    // notifications and go to the base. Add is taken here so that it opens the product picker.
    if (HIWORD(wParam) <= 1 && LOWORD(wParam) == kCmdAdd) {
        ChooseProducts();
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// ---- Item page -----------------------------------------------------------------------------

CFormPriceListDetailBase::CFormItem::CFormItem() : CFormWnd(IDD_PRICE_LIST_ITEM, kDetailStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_price_list_item";
    m_mode |= kModeFollowParent;
}

INT_PTR CFormPriceListDetailBase::CFormItem::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SetDlgItemTextW(m_hWnd, IDC_PRICE_ITEM_CURRENCY, g_currency);
    SetCommandBarButtons(this, kDetailButtons, 0, 0);
    return result;
}

void* const* CFormPriceListDetailBase::CFormItem::GetDependentTable(int kind) {
    static void* recordsets[] = {&SharedPriceListRowCursor, &SharedPriceListTierCursor, nullptr};
    return kind == kRecordsets ? recordsets : nullptr;
}

// Pairs the combo with m_packages by index, as FillBaseLists does with the bases; entry 0 stands
// for no package.
void CFormPriceListDetailBase::CFormItem::FillPackages() {
    HWND combo = GetDlgItem(m_hWnd, IDC_PRICE_ITEM_PACKAGE);
    if (!combo) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    m_packages.clear();
    m_packages.emplace_back();
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
    const CString list = CurrentListId();
    // The packages of this list and those offered to every list.
    CRecordsetMaster packages(&g_dbfPriceListPackage);
    replication::ResetRecordsetCriteria(packages, true);
    for (bool on = packages.MoveFirst(true); on; on = packages.MoveNext(true)) {
        const CString owner = packages.GetField(kPackageList).GetText();
        // With list A current, a package owned by A or by no list is offered and one owned by B is
        // skipped. Without a current list only the unowned packages remain.
        if (!owner.IsEmpty() && !owner.Equals(list.Text())) continue;
        m_packages.push_back(packages.GetField(kPackageId).GetText());
        const CString name = packages.GetField(kPackageName).GetText();
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>((name.IsEmpty() ? m_packages.back() : name).Text()));
    }
}

int CFormPriceListDetailBase::CFormItem::ExchangeData(int direction) {
    if (!m_hWnd) return 1;
    CRecordsetMaster& rs = SharedPriceListRowCursor;
    const bool onRow = rs.IsOnRow();
    CDX dx(m_hWnd, direction);
    rs.ExchangeDoubleControl(dx, IDC_PRICE_ITEM_PRICE, Row::kPriceUnit);
    rs.ExchangeCheck012(dx, IDC_PRICE_ITEM_INCL_VAT, Row::kInclVat);
    if (!direction) {
        // Refilled on each load, since the offered packages depend on the current list, and before
        // the stored package is looked up in m_packages below.
        FillPackages();
        const CString product = onRow ? rs.GetField(Row::kIdProduct).GetText() : CString();
        SetDlgItemTextW(m_hWnd, IDC_PRICE_ITEM_PRODUCT_ID, product.Text());
        SetDlgItemTextW(m_hWnd, IDC_PRICE_ITEM_PRODUCT_NAME, product.IsEmpty() ? L"" : GetProductName(product.Text()).Text());
        const CString package = onRow ? rs.GetField(Row::kIdPackage).GetText() : CString();
        // As with the base list, -1 marks a stored package that the combo does not offer; the save
        // then finds no selection and keeps the stored value.
        int chosen = package.IsEmpty() ? 0 : -1;
        for (size_t i = 1; i < m_packages.size() && chosen < 0; ++i)
            if (m_packages[i].Equals(package.Text())) chosen = static_cast<int>(i);
        SendDlgItemMessageW(m_hWnd, IDC_PRICE_ITEM_PACKAGE, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        // Without a current row all tier edits are cleared, so nothing from the row shown before
        // stays behind.
        const pricelists::TierTexts texts = onRow ? pricelists::LoadTierTexts(rs) : pricelists::TierTexts{};
        for (int i = 0; i < pricelists::kTierEditCount; ++i)
            SetDlgItemTextW(m_hWnd, kTierEdits[i], texts[static_cast<size_t>(i)].Text());
        return 1;
    }
    if (!onRow) return 1;
    const LRESULT index = SendDlgItemMessageW(m_hWnd, IDC_PRICE_ITEM_PACKAGE, CB_GETCURSEL, 0, 0);
    if (index >= 0 && static_cast<size_t>(index) < m_packages.size()) {
        const CString& package = m_packages[static_cast<size_t>(index)];
        if (!rs.GetField(Row::kIdPackage).GetText().Equals(package.Text())) {
            rs.GetField(Row::kIdPackage).SetText(package.Text());
            dx.SetChanged();
        }
    }
    (void)rs.UpdateIfExchanged(dx);
    pricelists::TierTexts texts;
    // The tier edits lie outside dx, so all fifteen texts are read and handed to SaveTierTexts on
    // every save, even when the row itself did not change.
    for (int i = 0; i < pricelists::kTierEditCount; ++i) texts[static_cast<size_t>(i)] = ControlText(m_hWnd, kTierEdits[i]);
    (void)pricelists::SaveTierTexts(rs, texts);
    return 1;
}

LRESULT CFormPriceListDetailBase::CFormItem::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    if (command.IsClose()) {
        // Closing moves the control values into the cursors first, so that the commit below
        // includes the last edit.
        ExchangeData(1);
        // OK passes 1, any other way of closing passes the question whether to keep the changes. A
        // zero result cancels the close and the page stays open.
        if (!CommitDependentChanges(command.IsOk() ? 1 : IDS_KEEP_CHANGES_QUESTION, this, nullptr)) return 1;
        if (g_mainFrameForm) g_mainFrameForm->Navigate(kBack, kNavKeepActiveData, nullptr);
        return 1;
    }
    if (HandleDetailCommand(this, &SharedPriceListRowCursor, command)) return 1;
    return CFormWnd::OnCommand(wParam, lParam);
}
