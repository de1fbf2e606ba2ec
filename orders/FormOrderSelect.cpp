/*
 * Lets the user fill the open document from the product catalogue: a switch window with two pages,
 * a list of products and a list of transfer orders sent to the client. Each product row is joined
 * on the fly to the document's line for that product, so a cell is either the product's own field
 * or text computed from that line. Edits go to the document through OrderModule() as they are
 * made, and the total field and the rows are refreshed afterwards. The group combos, the typed
 * text and the two hide switches are turned into criteria in ResetFilter. The column and page
 * tables are globals shared with the base classes, and the column's index in them identifies a
 * cell.
 */
#include "orders/FormOrderSelect.h"

#include <commctrl.h>

#include <cmath>
#include <cwchar>
#include <memory>
#include <string>

#include "app/CommandBarButtons.h"
#include "app/FormSoundSettings.h"
#include "clients/ClientProductList.h"
#include "clients/ClientServices.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/DX.h"
#include "framework/CtlCommandBar.h"
#include "framework/FrameworkState.h"
#include "framework/ListFilter.h"
#include "orders/FormOrderItem.h"
#include "orders/FormOrderLines.h"
#include "orders/FormQuickEntry.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/LineEntryChecks.h"
#include "orders/ModOrder.h"
#include "orders/OrderMessages.h"
#include "products/Gs1Code.h"
#include "products/ModPriceList.h"
#include "products/OrderDocumentLink.h"
#include "products/ProductIdSettings.h"
#include "products/ProductServices.h"
#include "resources/CatalogueIds.h"
#include "resources/GridIds.h"
#include "resources/OrderFormIds.h"
#include "resources/ListFormIds.h"
#include "resources/ProductIds.h"
#include "resources/OrderLineIds.h"
#include "resources/OrderModuleIds.h"
#include "stock/ModStock.h"
#include "stock/ModalOverMainWindow.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormOrderSelect, CFormSwitchWnd);

namespace {

using Line = CDbfOrderDetail;
using Prod = CDbfProduct;
using Ordr = CDbfOrder;
using PriceList = CDbfPriceList;
using Lines = CFormOrderLines;

constexpr unsigned kListStyle = 0x98FA000;
constexpr unsigned kFrameStyle = 0x90FA000;
constexpr int kMenuId = 79;
// Field positions read from the group tables. One set serves the tables of all levels, so their
// layouts must agree in these fields.
constexpr int kGroupId = 7, kGroupName = 8, kGroupValue = 9, kGroupParent = 10;
// The grid column stores the address of this text, not a copy, so it has to exist as long as the
// column table does.
const wchar_t kQuantityChars[] = L"0123456789,.-";

GridColumn Field(int field, unsigned kind = GridColumn::kKindText) {
    return GridColumnOf(static_cast<uint16_t>(field), kind);
}
// A cell of the product's line, or computed: the list gives its text.
GridColumn LineCell(unsigned kind = GridColumn::kKindComputed, bool right = true) {
    // The name field only gives the column something to bind to. The text of such a cell comes
    // from CellText, because IsProductColumn is false for it.
    GridColumn c = GridColumnOf(Prod::kName, kind);
    c.flags |= right ? GridColumn::kFlagRight : GridColumn::kFlagLeft;
    if (kind == GridColumn::kKindEditNumber) c.extra = reinterpret_cast<uintptr_t>(kQuantityChars);
    return c;
}

// Indexed by the column numbers of CFormOrderLines. The methods below get a column's number back
// by subtracting this array's start from the column pointer, so an entry must stay at its number
// even when the user sees the columns in another order.
GridColumn g_columns[CFormOrderSelect::CFormList::kColumnCount];
// Columns whose text is the product row's own.
bool IsProductColumn(int column) {
    // Has to agree with the product table in BuildColumns. A column bound to a product field but
    // missing here would be sent to CellText, and one listed here without such a binding would
    // show the product's name.
    return column == Lines::kColProduct || (column >= 9 && column <= 19) || column == 24 ||
           (column >= 35 && column <= 37);
}

void BuildColumns() {
    using GC = GridColumn;
    // Each column starts as a right-aligned computed cell, and the assignments that follow replace
    // the editable, left-aligned and product ones. The loop must therefore run first.
    for (int i = 0; i < CFormOrderSelect::CFormList::kColumnCount; ++i) g_columns[i] = LineCell();
    g_columns[Lines::kColOrderPcs] = LineCell(GC::kKindEditNumber);
    g_columns[Lines::kColDelivered] = LineCell(GC::kKindEditNumber);
    g_columns[Lines::kColDiscount] = LineCell(GC::kKindEditText, false);
    g_columns[Lines::kColComment] = LineCell(GC::kKindEditText, false);
    g_columns[Lines::kColUnitPrice] = LineCell(GC::kKindEditNumber);
    for (int c : {20, 21, 22, 23, 38, 41, 42, 43}) g_columns[c] = LineCell(GC::kKindComputed, false);
    const struct {
        int column;
        int field;
        unsigned kind;
    } product[] = {{1, Prod::kIdProduct, GC::kKindText},   {9, Prod::kName, GC::kKindText},
                   {10, Prod::kComment, GC::kKindText},      {11, Prod::kNickname, GC::kKindText},
                   {12, Prod::kCode, GC::kKindText},       {13, Prod::kPcsPerOrder, GC::kKindText},
                   {14, Prod::kWeight, GC::kKindText},       {15, Prod::kPackaging, GC::kKindText},
                   {16, Prod::kGroup1, GC::kKindText},     {17, Prod::kGroup2, GC::kKindText},
                   {18, Prod::kGroup3, GC::kKindText},     {19, Prod::kGroup4, GC::kKindText},
                   {24, Prod::kEuPrice, GC::kKindText},      {35, Prod::kDateStart, GC::kKindDate},
                   {36, Prod::kDateEnd, GC::kKindDate},      {37, Prod::kPcsPerUnit, GC::kKindText}};
    for (const auto& p : product) g_columns[p.column] = Field(p.field, p.kind);
}

const unsigned char kDefaultOrder[] = {1, 9, 2, 5, 27, 30, 6, GridDescriptor::kOrderEnd};
GridDescriptor g_listGrid = {IDS_ORDER_LINE_COLUMNS, CFormOrderSelect::CFormList::kColumnCount, g_columns,
                             kDefaultOrder, kListStyle, IDD_ORDER_SELECT_LIST, kMenuId, IDC_PRODUCT_SELECT_LIST_ID,
                             IDC_LIST_CELL_EDIT, 1, 2};

// The transfer orders: "Akc", "Od:", "Fa.", "Dodání", "Základ", "Poznámka".
GridColumn g_transferColumns[6];
const unsigned char kTransferOrder[] = {0, 1, 2, 3, 4, 5, GridDescriptor::kOrderEnd};
GridDescriptor g_transferGrid = {IDS_ORDER_SELECT_TRANSFER_COLUMNS, 6, g_transferColumns, kTransferOrder, kListStyle,
                                 IDD_LIST_FORM, kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

// The frame's constructor enters its two pages here and the destructor takes them out. As there is
// one table for all frames, two frames must not exist at the same time.
SwitchPage g_pages[2] = {};
SwitchPageTable g_frameTable = {kFrameStyle, IDD_ORDER_SELECT, kMenuId, IDC_ORDER_SELECT_TABS,
                                IDS_ORDER_SELECT_PAGES, 0, 0, 2, g_pages};

CDatabaseFile* GroupTable(int level) {
    // The level counts from 1 to 4 and is used as an index without a check, so callers must stay
    // in that range.
    CDatabaseFile* tables[] = {&g_dbfGroup1, &g_dbfGroup2, &g_dbfGroup3, &g_dbfGroup4};
    return tables[level - 1];
}

// "#text#background" of a group's Value, each 0xRRGGBB, as colour values.
void ReadGroupColours(const CString& value, COLORREF& text, COLORREF& background) {
    unsigned first = 0, second = 0;
    // The result is the number of colours read. "#FF0000" gives 1 and leaves the background alone,
    // and a text in another form gives 0 or less and changes neither colour.
    const int read = swscanf(value.Text(), L"#%x#%x", &first, &second);
    // A COLORREF keeps red in its lowest byte, the reverse of the written form. "#FF8000" splits
    // into 255, 128 and 0 and becomes 0x000080FF.
    auto colour = [](unsigned rgb) { return static_cast<COLORREF>(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)); };
    // Zero means "not set yet", so a colour found at an earlier group level is kept. For the same
    // reason a group that asks for black looks like one without a colour.
    if (read >= 1 && text == 0) text = colour(first);
    if (read >= 2 && background == 0) background = colour(second);
}

std::wstring ItemText(HWND combo, int item) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    // The combo answers with a negative value for an item that does not exist, and the caller then
    // gets an empty text.
    if (length < 0) return std::wstring();
    // The reported length leaves out the closing null that the combo writes as well, hence one
    // character more here and the cut back to length below.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

bool TakesFromStockUnlimited(const CModOrder& module) {
    // Either setting is enough. The answer decides whether the hide-unavailable switch filters the
    // list and whether a typed quantity is checked against the stock.
    return module.ForbidsStockOverdraw() || module.ChecksStockLimitWithoutMovement();
}

}  // namespace

OrderSelectSort& RememberedOrderSelectSort() {
    // Lives for the run of the program, so the next picking window opens with the sort the last
    // one was closed with. The frame writes it on closing and the list reads it in OnInitDialog.
    static OrderSelectSort sort;
    return sort;
}

// ---- The frame -------------------------------------------------------------------------

CFormOrderSelect::CFormOrderSelect(const wchar_t* idClient) : CFormSwitchWnd(&g_frameTable), m_transfer(idClient) {
    StampClassRecord();
    m_contextName = "form_order_select_frame";
    // The table gets the addresses of two members of this frame, so the entries are valid only as
    // long as the frame itself.
    g_pages[0].form = &m_list;
    g_pages[1].form = &m_transfer;
}

CFormOrderSelect::~CFormOrderSelect() {
    // The table outlives the frame, and without this its entries would point to destroyed forms.
    for (SwitchPage& page : g_pages) page.form = nullptr;
}

INT_PTR CFormOrderSelect::RunModalOverMainWindow(CFormWnd* owner) { return DoModalOverMainWindow(this, owner); }

INT_PTR CFormOrderSelect::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    (void)SelectPage(0, 0);
    return result;
}

LRESULT CFormOrderSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Codes 0 and 1 are a button or menu and an accelerator; other notifications go to the base.
    // OK and Cancel do the same work here: the quantities were written to the document as they
    // were entered, so Cancel does not undo them.
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL)) {
        OrderSelectSort& sort = RememberedOrderSelectSort();
        sort.position = static_cast<short>(m_list.SortPosition());
        sort.descending = (m_list.Mode() & CFormRecordsetFilter::kModeDescending) != 0;
        EndDialog(m_hWnd, id);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

LRESULT CFormOrderSelect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The change is passed on to the active form when that is another window. Without the test
    // against this the frame would send the message to itself endlessly.
    if (message == WM_SETTINGCHANGE && g_activeForm && g_activeForm != this && g_activeForm->m_hWnd)
        SendMessageW(g_activeForm->m_hWnd, message, wParam, lParam);
    return CFormSwitchWnd::WindowProc(message, wParam, lParam);
}

// ---- The picking list ---------------------------------------------------------------------

CFormOrderSelect::CFormList::CFormList()
    : CFormRecordsetFilter(&g_listGrid, nullptr, nullptr, nullptr), m_products(&g_dbfProduct),
      m_priceLists(&g_dbfPriceList) {
    // g_listGrid refers to g_columns by address, so filling the table in the constructor body,
    // after the base has been given the descriptor, is still in time for the window.
    BuildColumns();
    m_contextName = "form_order_select";
    m_master = &m_products;
    m_cursor.Attach(m_master, &g_dbfProduct);
    // The rows are catalogue products, so adding and deleting rows are switched off. A single
    // click opens a cell, since entering quantities is the main work here.
    m_mode = (m_mode & ~(kModeEditMask | kModeAdd | kModeDelete)) | kModeEditSingleClick;
}

void* const* CFormOrderSelect::CFormList::GetDependentTable(int kind) {
    if (kind == kRecordsets) {
        // Static because the caller receives the address of the array; the null marks its end. The
        // order tables are named because the cells show the document's lines beside the products.
        static void* recordsets[] = {&g_rsOrder, &g_rsOrderDetail, &g_rsOrderDetailItem, nullptr};
        return recordsets;
    }
    return kind == kPropertyPages ? QuickEntrySettingsPages(IDS_ORDER_PAGE_ITEMS) : nullptr;
}

void CFormOrderSelect::CFormList::FillGroupCombo(int level) {
    HWND combo = GetDlgItem(m_hWnd, kGroupFirst + level - 1);
    // Item 0 of the combo is "all groups", so item n belongs to ids[n - 1]. The two are filled in
    // step, and this holds only while the combo keeps the order in which items were added.
    std::vector<CString>& ids = m_groupIds[level - 1];
    ids.clear();
    if (!combo) return;
    // The fourth combo also takes typed text. Emptying it would lose that text, so it is saved
    // here and put back at the end.
    const bool keepText = level == 4;
    std::wstring typed;
    if (keepText) typed = GetDlgItemString(m_hWnd, kGroupFirst + 3);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(OrderText(IDS_ALL_GROUPS).Text()));
    // Hierarchy mode: levels 1-3 come from the level-1 table, each under the parent chosen above it.
    CDatabaseFile* table = m_hierarchical && level <= 3 ? &g_dbfGroup1 : GroupTable(level);
    const bool byParent = m_hierarchical && level <= 3;
    // A second or third level without a chosen parent offers "all groups" alone, and its id list
    // stays empty.
    if (byParent && level > 1 && m_parentFilter[level - 1].IsEmpty()) {
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        return;
    }
    CRecordsetMaster groups(table);
    if (byParent)
        groups.SetCriteria(kGroupParent, std::make_unique<CCriteriaString>(m_parentFilter[level - 1].Text(), CCriteria::kEqual),
                           0, true);
    for (bool on = groups.MoveFirst(); on; on = groups.MoveNext()) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(groups.GetField(kGroupName).GetText().Text()));
        ids.push_back(groups.GetField(kGroupId).GetText());
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // Selecting item 0 overwrites the edit field, so the typed text has to be restored after the
    // selection.
    if (keepText && !typed.empty()) SetDlgItemTextW(m_hWnd, kGroupFirst + 3, typed.c_str());
}

void CFormOrderSelect::CFormList::ChooseGroup(int level, int item) {
    HWND combo = GetDlgItem(m_hWnd, kGroupFirst + level - 1);
    // While a combo reports a selection change its edit field can still hold the old text. Setting
    // the selection brings the text up to date, which ResetFilter relies on when it compares the
    // fourth combo's text with the item's name.
    if (combo) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    // Only levels 1 and 2 have a level below them that depends on the choice; the fourth combo
    // stands outside the hierarchy.
    if (m_hierarchical && level <= 2) {
        // The next level offers the sub-groups of the choice (none chosen: none).
        const std::vector<CString>& ids = m_groupIds[level - 1];
        // The index is one less than the level that uses it: a choice on level 1 is stored at [1],
        // where FillGroupCombo(2) looks for its parent. Item 0 and a missing selection (-1) both
        // store an empty parent.
        m_parentFilter[level] = item > 0 && static_cast<size_t>(item) <= ids.size() ? ids[item - 1] : CString();
        FillGroupCombo(level + 1);
        if (level == 1) {
            // A new choice on level 1 resets level 2 to "all groups", so the parent of level 3 is
            // gone as well. Its combo must be refilled or it would go on offering sub-groups of
            // the old branch.
            m_parentFilter[2].Empty();
            FillGroupCombo(3);
        }
    }
    (void)ApplyColumnFilters(false);
}

void CFormOrderSelect::CFormList::SetupToggleButtons() {
    if (!HasOwnToolbar()) return;
    // The bits are given only to a toolbar of the list's own; without one the method has already
    // returned.
    SetCommandBarButtons(this, (1u << 15) | (1u << 16) | (1u << 17), 1u << 1, 0);
    SetupOrderHideButtons(m_commandBar.m_hWnd);
}

INT_PTR CFormOrderSelect::CFormList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const OrderSelectSort& sort = RememberedOrderSelectSort();
    // The remembered sort is set before the base initialises the dialog, so the list does not have
    // to be sorted a second time after it is shown.
    SetSortPosition(sort.position);
    m_mode = sort.descending ? (m_mode | kModeDescending) : (m_mode & ~kModeDescending);
    // Hierarchy mode when there is no level-2 table to offer.
    CRecordsetMaster second(&g_dbfGroup2);
    m_hierarchical = !second.MoveFirst();
    // The mode and the empty parents must be settled before the combos are filled, because
    // FillGroupCombo reads both.
    for (CString& parent : m_parentFilter) parent.Empty();
    for (int level = 1; level <= 4; ++level) FillGroupCombo(level);
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // The document's total, read-only, in the command bar.
    const int dpi = g_dpiPercent > 0 ? g_dpiPercent : 100;
    HWND bar = HasOwnToolbar() ? CommandBar().m_hWnd : nullptr;
    m_total = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_RIGHT,
                              156 * dpi / 100, 3, 85 * dpi / 100, 16 * dpi / 100 + 4, bar ? bar : m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTotalFieldId)), g_hInstance, nullptr);
    if (m_total) SendMessageW(m_total, WM_SETFONT, SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
    HWND combo = GetDlgItem(m_hWnd, IDC_LIST_CELL_PICK);
    if (combo) {
        // This cursor is shared with other code, so its old criteria are cleared before the list
        // is narrowed to type D. SetCellText later reads the chosen discount list from the same
        // cursor, so its criteria and the combo's contents belong together.
        CRecordsetMaster& lists = SharedPriceListCursor;
        lists.SetCriteria(-1, nullptr, 0, true);
        lists.SetCriteria(PriceList::kIdType, std::make_unique<CCriteriaString>(L"D", CCriteria::kEqual), 0, false);
        CDX dx(m_hWnd, 0);
        (void)lists.FillCombo(dx, combo, PriceList::kName, IDS_EMPTY_CHOICE,
                              CRecordset::kFillEmptyFirst | CRecordset::kFillFilterAlways);
    }
    SetupToggleButtons();
    (void)ExchangeData(0);
    UpdateTotalField();
    return result;
}

int CFormOrderSelect::CFormList::ExchangeData(int direction) {
    const OrderHideFlags& flags = OrderHideSwitches();
    // Runs before the two assignments, since flags refers to the shared switches themselves and
    // may be changed by the exchange. The order module then gets the values that match the
    // buttons.
    ExchangeOrderHideButtons(HasOwnToolbar() ? m_commandBar.m_hWnd : nullptr, direction);
    OrderModule().HideUnavailable = flags.hideUnavailable;
    OrderModule().HideNotInPriceList = flags.hideNotInPriceList;
    return CFormRecordsetFilter::ExchangeData(direction);
}

void CFormOrderSelect::CFormList::PersistSettings(int direction) {
    CFormRecordsetFilter::PersistSettings(direction);
    (void)PersistOrderHideFlags(direction);
}

void CFormOrderSelect::CFormList::ResetFilter() {
    CModOrder& module = OrderModule();
    // The criteria are rebuilt from nothing on each call, so a choice that was withdrawn leaves no
    // trace. The text to locate is emptied for the same reason.
    replication::ResetRecordsetCriteria(m_products, false);
    m_locateText.Empty();
    // The typed text's column is tested first; without one the first group's (none for the "," form).
    bool primaryTaken = false;
    for (int level = 4; level >= 1; --level) {
        HWND combo = GetDlgItem(m_hWnd, kGroupFirst + level - 1);
        if (!combo) continue;
        // In hierarchy mode the first three levels all choose from the level-1 table, so they all
        // test the product's first group field. Otherwise each level tests its own field, level 3
        // being two fields after the first.
        const int column = m_hierarchical && level <= 3 ? Prod::kGroup1 : Prod::kGroup1 + level - 1;
        LRESULT item = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        const std::vector<CString>& ids = m_groupIds[level - 1];
        const std::wstring typed = level == 4 ? GetDlgItemString(m_hWnd, kGroupFirst + 3) : std::wstring();
        // "Flt:" holds a chosen group while its text is that group's name; any other text is typed.
        if (level == 4 && item >= 0 && typed != ItemText(combo, static_cast<int>(item))) item = -1;
        if (item > 0 && static_cast<size_t>(item) <= ids.size()) {
            // The star makes this a prefix match: group 12 also finds products of group 125. In
            // hierarchy mode a parent thus covers those sub-groups whose ids begin with its own.
            const std::wstring pattern = std::wstring(ids[item - 1].Text()) + L"*";
            m_products.SetCriteria(column, std::make_unique<CCriteriaString>(pattern.c_str(), CCriteria::kMatches), 1,
                                   !primaryTaken);
            primaryTaken = true;
            continue;
        }
        // Reached without a chosen group. Levels 1 to 3 then add nothing, nor does the fourth with
        // "all groups" or an empty text.
        if (level != 4 || item == 0 || typed.empty()) continue;
        primaryTaken = true;
        // A leading comma does not narrow the list. The rest of the text is kept for
        // ApplyColumnFilters, which selects the first row whose product id matches it.
        if (typed[0] == L',') {
            m_locateText = typed.substr(1).c_str();
            continue;
        }
        const int filterType = FilterTypeFromSetting(GetSettingInt(L"FilterType"));
        // A leading point searches the product id instead of the name: ".45" looks for 45 among
        // the ids, "45" among the names.
        const bool byId = typed[0] == L'.';
        const ColumnFilterSpec spec = MakeColumnFilter(byId ? typed.c_str() + 1 : typed.c_str(), false, filterType);
        m_products.SetCriteria(byId ? Prod::kIdProduct : Prod::kName,
                               std::make_unique<CCriteriaString>(spec.text.Text(), CCriteria::kMatches), 0, true);
    }
    // The criteria from here on are added to those of the combos and do not replace them, so a
    // product must meet all of them to be listed.
    const OrderHideFlags& flags = OrderHideSwitches();
    if (flags.hideNotInPriceList)
        m_products.SetCriteria(Prod::kIdProduct,
                               std::make_unique<CModPriceList::CCriteriaProductInPriceList>(
                                   module.IDPriceList.Text(), module.IDClient.Text(), true, true),
                               1, false);
    if (flags.hideUnavailable && TakesFromStockUnlimited(module))
        m_products.SetCriteria(Prod::kIdProduct, std::make_unique<CModStock::CCriteriaProductOnStock>(module.IDClient.Text()),
                               1, false);
    // With option C, products with a V among their flags are left out.
    if (module.HasOption(CModOrder::kOptionC))
        m_products.SetCriteria(Prod::kFlags, std::make_unique<CCriteriaString>(L"*V*", CCriteria::kNotMatches), 1, false);
    AddOrderTypeCategoryCriteria(&m_products, Prod::kIdProduct, false);
    AddClientProductListCriteria(module.IDClient.Text(), &m_products, Prod::kIdProduct, 1);
}

int CFormOrderSelect::CFormList::ApplyColumnFilters(bool resort) {
    // The drop-downs, the typed text and the switches change the fixed criteria: a sorted whole
    // kept from before them would list what they leave out.
    ForgetSortedSource();
    const int result = CFormRecordsetFilter::ApplyColumnFilters(resort);
    // Row numbers from before the refiltering no longer hold, so the located row is forgotten even
    // when there is nothing to locate.
    m_locatedRow = -1;
    if (m_locateText.IsEmpty()) return result;
    const int filterType = FilterTypeFromSetting(GetSettingInt(L"FilterType"));
    const ColumnFilterSpec spec = MakeColumnFilter(m_locateText.Text(), false, filterType);
    // The search uses a cursor of its own, so m_master, on which the editing methods rely, is not
    // moved by it.
    CRecordset finder(m_master);
    // Rows are read in display order up to the first match, so with several matching ids the
    // current sort decides which is selected. Without a match the selection is left as it is.
    for (int row = 0; row < GetRowCount(); ++row) {
        if (!MoveToRow(&finder, row)) continue;
        if (MatchWildcard(finder.GetField(Prod::kIdProduct).GetText().Text(), spec.text.Text())) {
            m_locatedRow = row;
            break;
        }
    }
    if (m_locatedRow >= 0 && m_list.m_hWnd) {
        SelectOnly(m_locatedRow);
        ListView_SetItemState(m_list.m_hWnd, m_locatedRow, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        SendMessageW(m_list.m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(m_locatedRow), FALSE);
    }
    return result;
}

int CFormOrderSelect::CFormList::RowOf(const wchar_t* idProduct) {
    // Walks the rows as they are shown, so a product that the current criteria leave out gives -1.
    // Callers must test for that before selecting.
    CRecordset finder(m_master);
    for (int row = 0; row < GetRowCount(); ++row)
        if (MoveToRow(&finder, row) && finder.GetField(Prod::kIdProduct).GetText().Equals(idProduct)) return row;
    return -1;
}

// ---- Cells ----------------------------------------------------------------------------------

bool CFormOrderSelect::CFormList::PositionLine(const CString& idProduct) {
    // Besides answering, this moves the module's LineCursor to the product's line. LineCursor may
    // be read for the product only after a true result; an empty id or no open document gives
    // false without a search.
    return !idProduct.IsEmpty() && !OrderModule().IDOrder.IsEmpty() && OrderModule().FindOwnLine(idProduct);
}

CString CFormOrderSelect::CFormList::CellText(CRecordset& product, int column) {
    if (IsProductColumn(column)) return CString();
    CModOrder& module = OrderModule();
    CFormOrderLines& lines = OrderLinesForm();
    const CString id = product.GetField(Prod::kIdProduct).GetText();
    // The line cursor is positioned once for the whole method. When the product has no line, the
    // cursor says nothing about this product, which is why the line's fields are read only behind
    // hasLine.
    const bool hasLine = PositionLine(id);
    CRecordsetMaster& line = module.LineCursor;
    switch (column) {
    case Lines::kColLine: return hasLine ? CString(std::to_wstring(line.GetField(Line::kLine).GetInt()).c_str()) : CString();
    case Lines::kColOrderPcs: return hasLine ? ThreeDecimalText(line.GetField(Line::kOrderPcs).GetDouble()) : CString();
    case Lines::kColCargo: return hasLine ? ThreeDecimalText(line.GetField(Line::kCargoPcs).GetDouble()) : CString();
    case Lines::kColDelivered: return hasLine ? ThreeDecimalText(line.GetField(Line::kDeliveredPcs).GetDouble()) : CString();
    case Lines::kColComment: return hasLine ? line.GetField(Line::kComment).GetText() : CString();
    case Lines::kColUnitPrice: return hasLine ? MoneyText(line.GetField(Line::kUnitPrice).GetDouble()) : CString();
    case Lines::kColActionPrice: return hasLine ? MoneyText(line.GetField(Line::kActionPrice).GetDouble()) : CString();
    case 33: return hasLine ? line.GetField(Line::kInclVat).GetText() : CString();
    case 34: return hasLine ? MoneyText(line.GetField(Line::kTotalVat).GetDouble()) : CString();
    case 38: {
        const CString bonus = hasLine ? line.GetField(Line::kIdProductBonus).GetText() : CString();
        // The bonus product is looked up with a separate cursor, because moving the one passed in
        // would change the row being drawn.
        CRecordsetMaster probe(&g_dbfProduct);
        return !bonus.IsEmpty() && probe.Find(bonus.Text(), ColumnKey(Prod::kIdProduct)) ? probe.GetField(Prod::kName).GetText()
                                                                                        : CString();
    }
    case 39: return hasLine ? ThreeDecimalText(line.GetField(Line::kBonusPcs).GetDouble()) : CString();
    case Lines::kColDiscount:
    case Lines::kColBase:
    case Lines::kColPriceBase:
    case Lines::kColTotal:
    case Lines::kColDiscounted: return hasLine ? lines.CellText(line, column) : CString();
    case Lines::kColAction:
    case Lines::kColActionStart:
    case Lines::kColActionEnd: {
        // A line shows the action recorded for it. A product without a line shows the action the
        // document's price list has for it on the price date, or nothing.
        if (hasLine) return lines.CellText(line, column);
        CString action, name;
        CDateTime start, end;
        if (!ModPriceList().GetProductActionInfo(module.IDPriceList.Text(), id.Text(), &action, &name, &start, &end,
                                                 module.PriceDate))
            return CString();
        return column == Lines::kColAction ? name : DateOnlyText(column == Lines::kColActionStart ? start : end);
    }
    case Lines::kColListPrice: {
        // The price is asked for a quantity, so the line's own quantity counts: the delivered one
        // with option D, otherwise the ordered one. A product with 12 pieces ordered is priced for
        // 12, one without a line for 1.
        double q = 1;
        if (hasLine) q = line.GetField(module.HasOption(CModOrder::kOptionD) ? Line::kDeliveredPcs : Line::kOrderPcs).GetDouble();
        return MoneyText(module.Round(module.GetProductPrice(id.Text(), q, module.PriceDate, nullptr, nullptr, nullptr, nullptr),
                                  0, false));
    }
    default: return lines.ProductCellText(id, column);
    }
}

CString CFormOrderSelect::CFormList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (column && recordset && recordset->IsOnRow()) {
        // position is the place on the screen, while the difference of the pointers is the fixed
        // column number that CellText expects.
        const int index = static_cast<int>(column - g_columns);
        if (!IsProductColumn(index)) return CellText(*recordset, index);
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormOrderSelect::CFormList::RowColours(CRecordset& product, COLORREF& text, COLORREF& background) {
    text = background = 0;
    CRecordsetMaster* groups[] = {&g_rsGroup1, &g_rsGroup2};
    const int columns[] = {Prod::kGroup1, Prod::kGroup2};
    // The first group has priority and the second fills only what is still unset. With "#FF0000"
    // on the first and "#00FF00#FFFF00" on the second, the text stays red and the background
    // becomes yellow.
    for (int level = 0; level < 2 && (text == 0 || background == 0); ++level) {
        const CString group = product.GetField(columns[level]).GetText();
        // A product without a group, a group table that is not attached and an unknown group id
        // are passed over, leaving the colours to the next level.
        if (group.IsEmpty() || !groups[level]->Table() || !groups[level]->Find(group.Text(), ColumnKey(kGroupId))) continue;
        const CString value = groups[level]->GetField(kGroupValue).GetText();
        if (!value.IsEmpty()) ReadGroupColours(value, text, background);
    }
    // Only groups that gave both colours end the search here. Otherwise the action or tracking
    // colour below replaces the text colour, even one a group has set.
    if (text != 0 && background != 0) return;
    CModOrder& module = OrderModule();
    const CString id = product.GetField(Prod::kIdProduct).GetText();
    if (module.HasOption(CModOrder::kOptionA) && product.GetField(replication::kRowState).GetText().Equals(L"N")) {
        CModPriceList& prices = ModPriceList();
        CString action;
        double price = 0;
        int inclVat = 0;
        // Either test marks the product: membership in an action list, or an action price on the
        // price date. The second lookup runs only when the first finds nothing.
        if (prices.FindActionListOfProduct(id.Text(), module.IDPriceList.Text(), &action, module.PriceDate) ||
            prices.GetActionPrice(module.IDPriceList.Text(), &price, &inclVat, &action, id.Text(), 0, module.PriceDate, 1)) {
            text = Lines::kActionColour;
            return;
        }
    }
    if (ProductHasSerialsOrBatches(id.Text())) text = Lines::kTrackedColour;
}

void CFormOrderSelect::CFormList::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    CFormRecordsetFilter::GetCellStyle(text, position, style);
    // The colours are those of the row m_cursor stands on, so it must be on the row being drawn.
    // They are laid over the base style, and a colour left at zero keeps the base's.
    if (!style || !m_cursor.IsOnRow()) return;
    COLORREF foreground = 0, background = 0;
    RowColours(m_cursor, foreground, background);
    if (foreground) style->text = foreground;
    if (background) style->background = background;
}

// ---- Editing -----------------------------------------------------------------------------------

bool CFormOrderSelect::CFormList::MakeCurrent(int row) { return m_master && MoveToRow(m_master, row) && m_master->IsOnRow(); }

void CFormOrderSelect::CFormList::UpdateTotalField() {
    if (!m_total) return;
    const CModOrder& module = OrderModule();
    CString text;
    // The sum shown follows the document's setting, with VAT or without. It is read from the
    // module, so this must be called after the module has taken the change.
    FormatFixed(2, 0, module.DisplSumWithVat ? module.SumTotal : module.SumBase, text);
    SetWindowTextW(m_total, text.Text());
}

void CFormOrderSelect::CFormList::RedrawAfterEdit(int row) {
    UpdateTotalField();
    if (!m_list.m_hWnd) return;
    m_list.RedrawItems(row < 0 ? -1 : row);
}

int CFormOrderSelect::CFormList::BeginCellEdit(int row, int position, HWND editor) {
    if (!(m_mode & kModeChange) || !MakeCurrent(row)) return 0;
    CModOrder& module = OrderModule();
    GridColumn* column = m_columns.GetColumn(position);
    // A position without a column gives -1, which ends in the default branch and refuses the edit.
    const int index = column ? static_cast<int>(column - g_columns) : -1;
    const CString product = m_master->GetField(Prod::kIdProduct).GetText();
    // A price may not be changed when the document forbids it and option Q does not lift the ban,
    // or when the product is sold at list price only. The delivered quantity uses the same test.
    auto priceRefused = [&] {
        return (module.DisablePriceChange && !module.HasOption(CModOrder::kOptionQ)) ||
               m_master->GetField(Prod::kPriceListOnly).GetInt() == 1;
    };
    switch (index) {
    case Lines::kColOrderPcs:
    case Lines::kColComment: break;
    // Products with serial numbers or batches are refused here because their quantity is entered
    // piece by piece in the form that ActivateCell opens.
    case Lines::kColDelivered:
        if (module.HasOption(CModOrder::kOptionE) || module.StockKind() == CModOrder::kStockNone ||
            ProductHasSerialsOrBatches(product.Text()) || priceRefused())
            return 0;
        break;
    case Lines::kColUnitPrice:
        if (priceRefused()) return 0;
        break;
    case Lines::kColDiscount: {
        if (m_master->GetField(Prod::kNoDiscount).GetInt() == 1) return 0;
        // The discount is chosen from the combo filled in OnInitDialog, which takes the place of
        // the editor passed in. It opens on the line's present list, or on the first item when the
        // product has no line.
        HWND combo = GetDlgItem(m_hWnd, IDC_LIST_CELL_PICK);
        if (!combo || !CFormRecordsetFilter::BeginCellEdit(row, position, combo)) return 0;
        CDX dx(m_hWnd, 0);
        if (PositionLine(product))
            module.LineCursor.ExchangeComboByKey(dx, combo, Line::kIdDiscount, SharedPriceListCursor, PriceList::kIdPriceList);
        else
            SendMessageW(combo, CB_SETCURSEL, 0, 0);
        return 1;
    }
    default: return 0;
    }
    return CFormRecordsetFilter::BeginCellEdit(row, position, editor);
}

void CFormOrderSelect::CFormList::SetCellText(int row, int position, const wchar_t* text) {
    if (!(m_mode & kModeChange) || !MakeCurrent(row)) return;
    CModOrder& module = OrderModule();
    GridColumn* column = m_columns.GetColumn(position);
    const int index = column ? static_cast<int>(column - g_columns) : -1;
    const CString product = m_master->GetField(Prod::kIdProduct).GetText();
    constexpr int kByProduct = CModOrder::kLookupProduct | 0x30;
    switch (index) {
    case Lines::kColOrderPcs: {
        double q = CModOrder::ParseQuantity(text);
        // A quantity of zero skips the rounding. For the others the rounding comes first, so the
        // stock check and the price list question below see the quantity that will be entered. A
        // refusal leaves through break, so the cell is redrawn from the stored line.
        if (q != 0 && !RoundToAllowedQuantity(m_hWnd, product.Text(), q, false)) break;
        if (TakesFromStockUnlimited(module) && !module.CheckStockForQuantity(m_hWnd, product.Text(), q)) break;
        if (!ConfirmEntryPriceList(m_hWnd, product, q, m_list.m_hWnd)) break;
        (void)module.AddProduct(m_hWnd, CModOrder::kLookupProduct | 0x20, q, nullptr, 1, 1, product.Text());
        (void)module.CheckTotalLimits(m_hWnd, 0);
        if (m_list.m_hWnd) SetFocus(m_list.m_hWnd);
        break;
    }
    case Lines::kColDelivered:
        (void)module.SetLineDeliveredPcs(m_hWnd, kByProduct, CModOrder::ParseQuantity(text), 1, 1, product.Text());
        (void)module.CheckTotalLimits(m_hWnd, 0);
        break;
    case Lines::kColDiscount: {
        // A discount needs an existing line. PositionLine is tested first, so the check of the
        // client's permitted lists runs with the line cursor in place; both refusals show the same
        // message.
        if (!PositionLine(product) || !module.CheckDiscountListForClient(m_hWnd, IDC_LIST_CELL_PICK)) {
            (void)ShowOrderText(m_hWnd, IDS_ORDER_DISCOUNT_NOT_ALLOWED, MB_OK);
            break;
        }
        // When the shared cursor stands on no row, an empty list id is passed on.
        const CString chosen =
            SharedPriceListCursor.IsOnRow() ? SharedPriceListCursor.GetField(PriceList::kIdPriceList).GetText() : CString();
        module.SetLineDiscount(m_hWnd, kByProduct, chosen.Text(), 1, product.Text());
        (void)module.CheckTotalLimits(m_hWnd, 0);
        break;
    }
    case Lines::kColUnitPrice:
        if (!module.SetLinePrice(m_hWnd, kByProduct, text, 0, 1, product.Text())) {
            (void)ShowOrderText(m_hWnd, IDS_ORDER_ZERO_PRICE, MB_OK | MB_ICONERROR);
            break;
        }
        (void)module.CheckTotalLimits(m_hWnd, 0);
        break;
    case Lines::kColComment:
        // The comment is written straight to the line and not through a module method. Without a
        // line there is nowhere to keep it and the text is dropped; a null text clears the
        // comment.
        if (PositionLine(product)) {
            module.LineCursor.GetField(Line::kComment).SetText(text ? text : L"");
            (void)module.LineCursor.Update();
        }
        break;
    default: CFormRecordsetFilter::SetCellText(row, position, text); return;
    }
    // All rows are redrawn, after refused entries too, so a cell does not keep showing a text that
    // was not accepted.
    RedrawAfterEdit(-1);
}

void CFormOrderSelect::CFormList::ActivateCell(int row, int position, int doubleClick) {
    GridColumn* column = m_columns.GetColumn(position);
    const int index = column ? static_cast<int>(column - g_columns) : -1;
    CModOrder& module = OrderModule();
    // The item form is for products tracked by serial number or batch in a document that moves
    // stock. The other cells, and the discount, comment and price of tracked products, keep the
    // usual handling.
    if (!MakeCurrent(row) || index == Lines::kColDiscount || index == Lines::kColComment ||
        index == Lines::kColUnitPrice || module.StockKind() == CModOrder::kStockNone) {
        CFormRecordsetFilter::ActivateCell(row, position, doubleClick);
        return;
    }
    const CString product = m_master->GetField(Prod::kIdProduct).GetText();
    if (!ProductHasSerialsOrBatches(product.Text())) {
        CFormRecordsetFilter::ActivateCell(row, position, doubleClick);
        return;
    }
    // -1 stands for no limit and stays so for a receipt into stock. Otherwise the limit starts as
    // the quantity available to the client.
    double limit = -1;
    if (module.StockKind() != CModOrder::kStockIn) limit = StockModule().GetAvailablePcs(product.Text(), module.IDClient.Text());
    if (PositionLine(product)) {
        const double ordered = module.LineCursor.GetField(Line::kOrderPcs).GetDouble();
        const double delivered = module.LineCursor.GetField(Line::kDeliveredPcs).GetDouble();
        // A line not yet delivered in full lowers the limit to what was ordered, provided the
        // stock covers it. With 25 available, 10 ordered and 4 delivered the limit is 10; with all
        // 10 delivered it stays 25. A limit of -1 is not touched, as no positive order is below
        // it.
        if (std::fabs(ordered - delivered) >= 0.001 && ordered <= limit) limit = ordered;
    }
    if (limit > 0) (void)RoundToAllowedQuantity(nullptr, product.Text(), limit, true);
    const bool ignoresStock = ProductIgnoresStock(product.Text());
    // Exceeding the limit is barred only when the module forbids overdrawing and the product is
    // subject to stock. The form gets the variable's address, so it must live until the dialog
    // ends.
    int moreAllowed = module.ForbidsStockOverdraw() && !ignoresStock ? 0 : 1;
    CFormOrderItem items(module.IDOrder.Text(), product.Text(), ignoresStock ? 1 : 0, &moreAllowed, limit);
    // The form can be edited only when this list can.
    items.SetModeFlags(m_mode & kModeChange, kModeChange);
    if (items.DoModalOverMainWindow(this) == 1) {
        const double q = items.GetEnteredTotal();
        if (ConfirmEntryPriceList(m_hWnd, product, q, m_list.m_hWnd))
            (void)module.AddProduct(m_hWnd, CModOrder::kLookupProduct | 0x20, q, nullptr, 1, 1, product.Text());
    }
    (void)ApplyColumnFilters(false);
    UpdateTotalField();
    (void)module.CheckTotalLimits(m_hWnd, 0);
}

void CFormOrderSelect::CFormList::SortByColumn(int position, int mode, int sortType) {
    GridColumn* column = m_columns.GetColumn(position);
    // Applies only when the caller names no sort type of its own, and only where product ids are
    // set up as numeric.
    if (column && column - g_columns == Lines::kColProduct && sortType < 0 && ProductIdOptions().numeric) sortType = 3;
    CFormRecordsetFilter::SortByColumn(position, mode, sortType);
}

int CFormOrderSelect::CFormList::OnScannedCode(const wchar_t* text) {
    CModOrder& module = OrderModule();
    // A scan is ignored while the list is read-only or a quick entry message is showing, so a code
    // cannot add goods behind an open question.
    if (!(m_mode & kModeChange) || CFormQuickEntrySettings::CheckMessageShowing() || !text) return 0;
    // The entry is given the address of the shared last-added product, which is read below to find
    // the row to select.
    const int added = OrderLinesForm().AddScannedCode(text, CFormOrderLines::ScanEntry{m_hWnd, &LastAddedOrderProduct(), true});
    if (added) {
        const CString product = LastAddedOrderProduct();
        (void)ApplyColumnFilters(false);
        // The product may have been added although the current criteria hide it. Then no row is
        // selected, but the total is still updated.
        const int row = RowOf(product.Text());
        if (row >= 0 && m_list.m_hWnd) {
            SelectOnly(row);
            ListView_SetItemState(m_list.m_hWnd, row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
            SendMessageW(m_list.m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        }
        UpdateTotalField();
        (void)module.CheckTotalLimits(m_hWnd, 0);
    }
    return added;
}

LRESULT CFormOrderSelect::CFormList::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The whole wParam is compared, not its low word, and lParam carries a pointer to the scanned
    // text.
    if (wParam == kCmdScannedText) {
        (void)OnScannedCode(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id >= kGroupFirst && id < kGroupFirst + 4) {
        // A choice from a list filters at once. Typed text in the fourth combo is applied when the
        // focus leaves it, so the list is not refiltered at every key.
        if (code == CBN_SELCHANGE)
            ChooseGroup(id - kGroupFirst + 1, static_cast<int>(SendMessageW(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0)));
        else if (code == CBN_KILLFOCUS && id == kGroupFirst + 3)
            (void)ApplyColumnFilters(false);
        return 1;
    }
    if (code <= 1) {
        switch (id) {
        case kCmdColumns: (void)RunColumnManager(0); return 1;
        case kCmdHideUnavailable:
        case kCmdHideNotInPriceList: {
            OrderHideFlags& flags = OrderHideSwitches();
            int& value = id == kCmdHideUnavailable ? flags.hideUnavailable : flags.hideNotInPriceList;
            // The switch is turned first, then stored, then passed to the buttons and the order
            // module by ExchangeData, and only then are the rows filtered, so all of them work
            // with the new value.
            value = value ? 0 : 1;
            (void)PersistOrderHideFlags(1);
            (void)ExchangeData(0);
            (void)ApplyColumnFilters(false);
            return 1;
        }
        default: break;
        }
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

// ---- Transfer acceptance -----------------------------------------------------------------------

CFormOrderSelect::CFormTransfer::CFormTransfer(const wchar_t* idClient)
    : CFormRecordsetFilter(&g_transferGrid, nullptr, nullptr, nullptr), m_idClient(idClient ? idClient : L""),
      m_orders(&g_dbfOrder) {
    // The check box is bound to the id of the document that took the transfer over; FormatCellText
    // turns that id into 0 or 1.
    g_transferColumns[0] = GridColumnOf(Ordr::kIdOrderTransfer, GridColumn::kKindCheck);
    g_transferColumns[1] = GridColumnOf(Ordr::kIdClient, static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagLeft);
    g_transferColumns[2] = GridColumnOf(Ordr::kIdOrder);
    g_transferColumns[3] = GridColumnOf(Ordr::kDeliveryDate, GridColumn::kKindDate);
    g_transferColumns[4] = GridColumnOf(Ordr::kBaseVat1, static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight);
    g_transferColumns[5] = GridColumnOf(Ordr::kComment);
    m_contextName = "form_order_select_transfer";
    m_master = &m_orders;
    m_cursor.Attach(m_master, &g_dbfOrder);
    m_mode = m_mode & ~(kModeAdd | kModeDelete);
}

INT_PTR CFormOrderSelect::CFormTransfer::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetModeFlags(0, kModeAdd | kModeDelete);
    return result;
}

void CFormOrderSelect::CFormTransfer::ResetFilter() {
    replication::ResetRecordsetCriteria(m_orders, true);
    m_orders.SetCriteria(Ordr::kIdClientTransfer, std::make_unique<CCriteriaString>(m_idClient.Text(), CCriteria::kEqual),
                         0, false);
    // Lists transfers that no document has taken yet and those the open one has. With document A7
    // open, an order marked A7 or unmarked is shown and one marked A9 is not, so a transfer cannot
    // be taken twice from here.
    const CString open = OrderModule().IDOrder;
    auto taken = std::make_unique<CCriteriaString>(open.Text(), CCriteria::kEqual);
    taken->m_or = std::make_unique<CCriteriaString>(L"", CCriteria::kEqual);
    m_orders.SetCriteria(Ordr::kIdOrderTransfer, std::move(taken), 0, false);
}

CString CFormOrderSelect::CFormTransfer::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    GridColumn* column = m_columns.GetColumn(position);
    if (column && recordset && recordset->IsOnRow()) {
        const int index = static_cast<int>(column - g_transferColumns);
        // Any id in the field counts as ticked. The criteria let through no document's id but the
        // open one's, so a tick means "taken into this document".
        if (index == 0) return CString(recordset->GetField(Ordr::kIdOrderTransfer).GetText().IsEmpty() ? L"0" : L"1");
        if (index == 1) {
            const CString client = recordset->GetField(Ordr::kIdClient).GetText();
            // The name is looked up with a cursor of its own; a client that is not found is shown
            // by its id.
            CRecordsetMaster clients(&g_dbfClient);
            return clients.Find(client.Text(), ColumnKey(CDbfClient::kIdClient)) ? clients.GetField(CDbfClient::kName).GetText()
                                                                                 : client;
        }
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormOrderSelect::CFormTransfer::ToggleCheckCell(int row, int) {
    if (!(m_mode & kModeChange)) return;
    if (m_master && MoveToRow(m_master, row) && m_master->IsOnRow()) {
        // The state and the ids are copied before the question and the take-over, as the code
        // after them must not depend on where m_master stands by then.
        const bool taken = !m_master->GetField(Ordr::kIdOrderTransfer).GetText().IsEmpty();
        const CString idOrder = m_master->GetField(Ordr::kIdOrder).GetText();
        const CString client = m_master->GetField(Ordr::kIdClient).GetText();
        CRecordsetMaster clients(&g_dbfClient);
        CString who = client;
        if (clients.Find(client.Text(), ColumnKey(CDbfClient::kIdClient)))
            if (const CString* line = FormatClientAddressLine(clients)) who = *line;
        CString question;
        question.Format(OrderText(taken ? IDS_ORDER_SELECT_REJECT_ASK : IDS_ORDER_SELECT_ACCEPT_ASK).Text(), who.Text());
        if (ShowOrderMessage(m_hWnd, question, MB_YESNO) == IDYES) {
            // The lines are moved first and the mark is written afterwards. A ticked transfer is
            // given back, an unticked one accepted.
            TakeOverTransfer(idOrder.Text(), !taken);
            // The row is looked up again because the take-over may have moved the cursor, and the
            // mark must go to the order that was asked about.
            if (MoveToRow(m_master, row) && m_master->IsOnRow()) {
                m_master->GetField(Ordr::kIdOrderTransfer).SetText(taken ? L"" : OrderModule().IDOrder.Text());
                (void)m_master->Update();
            }
        }
    }
    // Redrawn after a refusal as well, so the box again shows the stored state.
    if (m_list.m_hWnd) m_list.RedrawItems(row < 0 ? -1 : row);
}

void CFormOrderSelect::CFormTransfer::TakeOverTransfer(const wchar_t* idOrder, bool accept) {
    CRecordsetMaster lines(&g_dbfOrderDetail);
    // Narrows a local cursor to the lines of the one transfer order. Accepting and giving back use
    // the same set of lines and differ only in the subtract flag passed to the module.
    lines.SetCriteria(-1, nullptr, 0, true);
    lines.SetCriteria(Line::kIdOrder, std::make_unique<CCriteriaString>(idOrder ? idOrder : L"", CCriteria::kEqual), 0, true);
    // Giving a transfer back lowers only the lines it brought that are still there.
    (void)OrderModule().TakeOverTransferLines(m_hWnd, accept ? CModOrder::kLookupAddQuantity
                                                             : CModOrder::kLookupAddQuantity | CModOrder::kLookupSubtract,
                                              &lines);
}
