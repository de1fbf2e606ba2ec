/*
 * Lists the order, payment and delivery types in grids and edits one order type on three pages.
 * Order types open in the editor, while payment and delivery types have none and are changed in
 * the grid itself. The pages share the current row of g_rsOrderType and its option text: each
 * loads with ExchangeData(0) and stores with ExchangeData(1), replacing just the characters it
 * answers for. AllowedMode turns the user's right into the form's mode, which Editable tests
 * together with the row before a page stores.
 */
#include "orders/FormOrderType.h"

#include <windowsx.h>

#include <string>

#include "app/AccessRights.h"
#include "app/CommandBarButtons.h"
#include "database/Replication.h"
#include "foundation/DX.h"
#include "foundation/PropertyString.h"
#include "framework/DetailCommand.h"
#include "framework/FrameworkState.h"
#include "orders/OrderTypeOptionsText.h"
#include "resources/GridIds.h"
#include "resources/ListFormIds.h"
#include "resources/OrderCloseIds.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"

DEFINE_CLASS_RECORD(CFormOrderTypeListBase, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormOrderTypeList, CFormOrderTypeListBase);
DEFINE_CLASS_RECORD(CFormPaymentTypeList, CFormOrderTypeListBase);
DEFINE_CLASS_RECORD(CFormDeliveryTypeList, CFormOrderTypeListBase);
DEFINE_CLASS_RECORD(CFormOrderType, CFormSwitchWnd);

namespace {

using Type = CDbfOrderType;

constexpr unsigned kListStyle = 0x98FA000;
constexpr unsigned kFrameStyle = 0x90FA000;
constexpr int kMenuId = 79;
constexpr unsigned kAllModes = 15;

GridColumn g_orderTypeColumns[] = {GridColumnOf(Type::kIdOrderType), GridColumnOf(Type::kIdStock),
                                   GridColumnOf(Type::kIdPriceList), GridColumnOf(Type::kComment),
                                   GridColumnOf(Type::kOptions)};
// The 5 is the number of entries in the column array and has to change with it. Where the other
// two grids name IDC_LIST_CELL_EDIT there is 0 here, because these rows open the editor instead.
GridDescriptor g_orderTypeGrid = {IDS_ORDER_TYPE_COLUMNS, 5, g_orderTypeColumns, nullptr, kListStyle, IDD_LIST_FORM,
                                  kMenuId, IDC_LIST_VIEW, 0, 1, 2};

// The payment and delivery types from their IDs on, in table order, edited in place.
GridColumn Text(uint16_t field) { return GridColumnOf(field, GridColumn::kKindEditText); }
GridColumn Number(uint16_t field) { return GridColumnOf(field, GridColumn::kKindEditNumber); }

GridColumn g_paymentColumns[] = {Text(7),   Text(8),   Number(9),  Text(10),   Number(11), Number(12),
                                 Number(13), Number(14), Number(15), Number(16), Number(17), Number(18),
                                 Number(19), Number(20), Number(21), Number(22), Number(23), Number(24)};
GridDescriptor g_paymentGrid = {IDS_PAYMENT_TYPE_COLUMNS, 18, g_paymentColumns, nullptr, kListStyle, IDD_LIST_FORM,
                                kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

GridColumn g_deliveryColumns[] = {Text(7),    Text(8),    Number(9),  Text(10),
                                  Number(11), Number(12), Number(13), Number(14)};
GridDescriptor g_deliveryGrid = {IDS_DELIVERY_TYPE_COLUMNS, 8, g_deliveryColumns, nullptr, kListStyle, IDD_LIST_FORM,
                                 kMenuId, IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

void* g_orderTypeRecordsets[] = {&g_rsOrderType, nullptr};

// The letters of the two tables do not overlap, and case matters: P is on this page, p on the
// other. D is in neither, since the radio buttons of the first page answer for it. A letter placed
// in both tables would be written by two pages, and the last one stored would win.
const CFormOrderType::CFormLetters::Box kOptionBoxes[] = {
    {IDC_OT_OPT_N, L'N'}, {IDC_OT_OPT_L, L'L'}, {IDC_OT_OPT_X, L'X'}, {IDC_OT_OPT_V, L'V'}, {IDC_OT_OPT_P, L'P'},
    {IDC_OT_OPT_S, L'S'}, {IDC_OT_OPT_K, L'K'}, {IDC_OT_OPT_Y, L'Y'}, {IDC_OT_OPT_R, L'R'}, {IDC_OT_OPT_Z, L'Z'},
    {IDC_OT_OPT_E, L'E'}, {IDC_OT_OPT_I, L'I'}, {IDC_OT_OPT_A, L'A'}, {IDC_OT_OPT_C, L'C'}, {IDC_OT_OPT_W, L'W'},
};
const CFormOrderType::CFormLetters::Box kOptionExBoxes[] = {
    {IDC_OT_OPT_B, L'B'},  {IDC_OT_OPT_O, L'O'},  {IDC_OT_OPT_G, L'G'},  {IDC_OT_OPT_H, L'H'},
    {IDC_OT_OPT_T, L'T'},  {IDC_OT_OPT_M, L'M'},  {IDC_OT_OPT_F, L'F'},  {IDC_OT_OPT_LP, L'p'},
    {IDC_OT_OPT_LD, L'd'}, {IDC_OT_OPT_Q, L'Q'},  {IDC_OT_OPT_LS, L's'}, {IDC_OT_OPT_LT, L't'},
    {IDC_OT_OPT_LV, L'v'}, {IDC_OT_OPT_LU, L'u'}, {IDC_OT_OPT_J, L'J'},
};

// Filled by the constructor of CFormOrderType with its own member pages. The table exists once, so
// a second editor object would put its pages in here and clear them when destroyed; there must be
// one editor.
SwitchPage g_typePages[3] = {};
SwitchPageTable g_typeTable = {kFrameStyle, IDD_ORDER_TYPE_FRAME, kMenuId, IDC_ORDER_TYPE_TABS, IDS_ORDER_TYPE_PAGES,
                               0, 0, 3, g_typePages};

CString FieldText(int column) {
    return g_rsOrderType.IsOnRow() ? g_rsOrderType.GetField(column).GetText() : CString();
}

bool Editable(const CFormWnd& form) { return (form.Mode() & CFormWnd::kModeChange) != 0 && g_rsOrderType.IsOnRow(); }

// Fills a combo with the texts of a pair list ("text;code;text;code;"), keeping the codes.
void FillPairs(HWND combo, UINT stringId, std::vector<CString>& codes) {
    // Codes are matched to combo items by position, so both are emptied together and the combo
    // must not sort its items. If the string cannot be loaded both stay empty, and SelectedKey
    // then returns an empty text.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    codes.clear();
    CPropertyString pairs;
    if (!pairs.LoadString(g_hInstance, stringId)) return;
    // An unpaired last item is left out: with five items the loop takes 0 and 1, then 2 and 3, and
    // stops because 4 + 1 is not below 5.
    for (int i = 0; i + 1 < pairs.GetCount(); i += 2) {
        (void)ComboAddItem(combo, pairs[i].Text(), 0);
        codes.push_back(pairs[i + 1]);
    }
}

// Without a matching key the fallback is selected: 0 is the first item, -1 leaves the combo
// without a selection. If a key occurs twice the later item is taken, because the loop does not
// stop at a match.
void SelectKey(HWND combo, const std::vector<CString>& keys, const CString& key, int fallback) {
    int found = fallback;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].Equals(key.Text())) found = static_cast<int>(i);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

CString SelectedKey(HWND combo, const std::vector<CString>& keys) {
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return at >= 0 && static_cast<size_t>(at) < keys.size() ? keys[static_cast<size_t>(at)] : CString();
}

// Writes the text into the column when it differs; marks the exchange changed.
void Store(CDX& dx, int column, const CString& text) {
    // Comparing first keeps the exchange unmarked when the column already holds the text.
    // CFormLetters relies on this mark to decide whether a load has to save the row.
    if (g_rsOrderType.GetField(column).GetText().Equals(text.Text())) return;
    g_rsOrderType.GetField(column).SetText(text.Text());
    dx.SetChanged();
}

}  // namespace

CFormOrderType g_formOrderType;
CFormOrderTypeList g_formOrderTypeList;
CFormPaymentTypeList g_formPaymentTypeList;
CFormDeliveryTypeList g_formDeliveryTypeList;

// ---- Lists -----------------------------------------------------------------------------------

unsigned CFormOrderTypeListBase::AllowedMode() {
    // The right is asked at each call, so a change of user takes effect when a form is next
    // activated or its filter is reset.
    return UserHasRights(L"A") ? kAllModes : static_cast<unsigned>(kModeMove);
}

// A list with a detail form opens it for rows and for new rows; a list without one edits its cells
// at a single click. The recordset is also the sole entry of m_dependents, which nullptr closes.
CFormOrderTypeListBase::CFormOrderTypeListBase(GridDescriptor* grid, CRecordsetMaster* rows, CFormWnd* detail,
                                               const char* contextName)
    : CFormRecordsetFilter(grid, rows, nullptr, detail), m_dependents{rows, nullptr} {
    StampClassRecord();
    m_contextName = contextName;
    if (detail) m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
    else m_mode |= kModeEditSingleClick;
}

CFormOrderTypeList::CFormOrderTypeList()
    : CFormOrderTypeListBase(&g_orderTypeGrid, &g_rsOrderType, &g_formOrderType, "form_order_type_list") {
    StampClassRecord();
}

CFormPaymentTypeList::CFormPaymentTypeList()
    : CFormOrderTypeListBase(&g_paymentGrid, &g_rsPaymentType, nullptr, "form_payment_type_list") {
    StampClassRecord();
}

CFormDeliveryTypeList::CFormDeliveryTypeList()
    : CFormOrderTypeListBase(&g_deliveryGrid, &g_rsDeliveryType, nullptr, "form_delivery_type_list") {
    StampClassRecord();
}

INT_PTR CFormOrderTypeListBase::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // Nový, Odstranit.
    SetCommandBarButtons(this, 0x6, 0, 0);
    return result;
}

int CFormOrderTypeListBase::Activate(CFormWnd* previous, unsigned flags) {
    SetModeFlags(AllowedMode(), kAllModes);
    return CFormRecordsetFilter::Activate(previous, flags);
}

LRESULT CFormOrderTypeListBase::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The high word is 0 for a button or menu and 1 for an accelerator; larger values are
    // notifications from controls and go to the base.
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL)) {
        (void)CloseListForm(this, id == IDOK ? 1 : 2);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

void CFormOrderTypeListBase::ResetFilter() {
    SetModeFlags(AllowedMode(), kAllModes);
    if (m_master) replication::ResetRecordsetCriteria(*m_master, false);
}

void* const* CFormOrderTypeListBase::GetDependentTable(int kind) {
    return kind == kRecordsets ? m_dependents : nullptr;
}

// ---- The editor --------------------------------------------------------------------------------

CFormOrderType::CFormOrderType()
    : CFormSwitchWnd(&g_typeTable),
      m_options(IDD_ORDER_TYPE_OPTIONS, "form_order_type_options", kOptionBoxes,
                static_cast<int>(sizeof(kOptionBoxes) / sizeof(kOptionBoxes[0]))),
      m_optionsEx(IDD_ORDER_TYPE_OPTIONS_EX, "form_order_type_options_ex", kOptionExBoxes,
                  static_cast<int>(sizeof(kOptionExBoxes) / sizeof(kOptionExBoxes[0]))) {
    StampClassRecord();
    m_contextName = "form_order_type_detail";
    // The members are constructed by now, so their addresses can go into the page table, which the
    // base received before they existed.
    g_typePages[0].form = &m_detail;
    g_typePages[1].form = &m_options;
    g_typePages[2].form = &m_optionsEx;
}

CFormOrderType::~CFormOrderType() {
    // The table outlives the editor, so the pointers to the member pages are cleared before those
    // members are destroyed.
    for (SwitchPage& page : g_typePages) page.form = nullptr;
}

INT_PTR CFormOrderType::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0, 0, 0);
    return result;
}

int CFormOrderType::Activate(CFormWnd* previous, unsigned flags) {
    SetModeFlags(CFormOrderTypeListBase::AllowedMode(), kAllModes);
    return CFormSwitchWnd::Activate(previous, flags);
}

void* const* CFormOrderType::GetDependentTable(int kind) { return kind == kRecordsets ? g_orderTypeRecordsets : nullptr; }

LRESULT CFormOrderType::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    // Close commands are handled here for the whole editor. The pages send theirs to this method
    // too, so closing from a page does not close that page alone.
    if (command.IsClose()) {
        (void)CloseDetailForm(this, command.how);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// ---- Page "Obecné" -------------------------------------------------------------------------------

// The pages have no command bar of their own: the editor's is theirs.
CFormOrderType::CFormDetail::CFormDetail() : CFormWnd(IDD_ORDER_TYPE_DETAIL, 0, 0) {
    m_mode |= kModeFollowParent;
    m_contextName = "form_order_type_detail";
}

void* const* CFormOrderType::CFormDetail::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_orderTypeRecordsets : nullptr;
}

void CFormOrderType::CFormDetail::FillRows(int comboId, std::vector<CString>& keys, CDatabaseFile* table,
                                           int keyColumn, int nameColumn, int sortColumn, bool empty) {
    // Items and keys are built side by side, and position links them. With empty set, position 0
    // is a blank item with an empty key and the first row gets position 1; otherwise the first row
    // gets 0.
    HWND combo = GetDlgItem(m_hWnd, comboId);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    keys.clear();
    if (empty) {
        (void)ComboAddItem(combo, L"", 0);
        keys.emplace_back();
    }
    CRecordsetMaster rows(table);
    replication::ResetRecordsetCriteria(rows, true);
    // If no row order can be built, the combo keeps what it has so far, the blank item or nothing.
    // A negative sort column, as for stocks, leaves the natural order.
    if (rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) < 0) return;
    if (sortColumn >= 0) rows.SortSlotByColumn(0, ColumnKey(sortColumn), 0);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
        const CString key = rows.GetField(keyColumn).GetText();
        if (key.IsEmpty()) continue;
        (void)ComboAddItem(combo, rows.GetField(nameColumn).GetText().Text(), 0);
        keys.push_back(key);
    }
}

INT_PTR CFormOrderType::CFormDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    FillPairs(GetDlgItem(m_hWnd, IDC_OT_CASH_KIND), IDS_ORDER_TYPE_CASH_KINDS, m_cashKinds);
    FillPairs(GetDlgItem(m_hWnd, IDC_OT_STOCK_KIND), IDS_ORDER_TYPE_STOCK_KINDS, m_stockKinds);
    FillPairs(GetDlgItem(m_hWnd, IDC_OT_STOCK_TYPE), IDS_ORDER_TYPE_STOCK_TYPES, m_stockTypes);
    return result;
}

// Direction 0 loads the record into the page, other values store the page into the record. The
// result is 0 without a window or when the update fails, else 1, even if there was no row or no
// right to change it.
int CFormOrderType::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    if (!direction) {
        // The lists may have changed since the page was last shown.
        FillRows(IDC_OT_PAYMENT_TYPE, m_payments, &g_dbfPaymentType, CDbfPaymentType::kIdPayType,
                 CDbfPaymentType::kName, CDbfPaymentType::kPriority, false);
        FillRows(IDC_OT_PRICE_LIST, m_priceLists, &g_dbfPriceList, CDbfPriceList::kIdPriceList, CDbfPriceList::kName,
                 -1, true);
        FillRows(IDC_OT_STOCK, m_stocks, &g_dbfStock, CDbfStock::kIdStock, CDbfStock::kIdStock, -1, true);
        FillRows(IDC_OT_DELIVERY_TYPE, m_deliveries, &g_dbfDeliveryType, CDbfDeliveryType::kIdType,
                 CDbfDeliveryType::kName, -1, false);
        const ControlColumn limits[] = {{IDC_OT_NAME, Type::kIdOrderType}, {IDC_OT_TEMPLATE, Type::kComment}};
        if (g_rsOrderType.IsOnRow()) g_rsOrderType.LimitEditLengths(dx, limits, 2);
    }
    if (!g_rsOrderType.IsOnRow()) return 1;
    if (direction && !Editable(*this)) return 1;  // read-only: nothing typed is kept
    g_rsOrderType.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_OT_NAME), Type::kIdOrderType);
    g_rsOrderType.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_OT_TEMPLATE), Type::kComment);
    CString options = FieldText(Type::kOptions);
    if (!direction) {
        // WithKinds supplies the kinds when the text lacks them, so that indexes 0 and 1 can be
        // read. The completed text is for display here and is not stored by this load.
        const CString kinds = ordertypeoptions::WithKinds(options);
        const wchar_t cashKind[2] = {kinds[0], 0}, stockKind[2] = {kinds[1], 0};
        SelectKey(GetDlgItem(m_hWnd, IDC_OT_CASH_KIND), m_cashKinds, CString(cashKind), -1);
        SelectKey(GetDlgItem(m_hWnd, IDC_OT_STOCK_KIND), m_stockKinds, CString(stockKind), -1);
        // Payment and delivery have no blank item, so an empty or unknown key shows the first row,
        // and the next store writes that row's key. For price list and stock the first item is the
        // blank one.
        SelectKey(GetDlgItem(m_hWnd, IDC_OT_PAYMENT_TYPE), m_payments, FieldText(Type::kIdPaymentType), 0);
        SelectKey(GetDlgItem(m_hWnd, IDC_OT_PRICE_LIST), m_priceLists, FieldText(Type::kIdPriceList), 0);
        SelectKey(GetDlgItem(m_hWnd, IDC_OT_STOCK), m_stocks, FieldText(Type::kIdStock), 0);
        SelectKey(GetDlgItem(m_hWnd, IDC_OT_STOCK_TYPE), m_stockTypes, FieldText(Type::kStockType), 0);
        SelectKey(GetDlgItem(m_hWnd, IDC_OT_DELIVERY_TYPE), m_deliveries, FieldText(Type::kIdDeliveryType), 0);
        const bool delivered = ordertypeoptions::HasOption(options, L'D');
        CheckRadioButton(m_hWnd, IDC_OT_PRICE_DELIVERED, IDC_OT_PRICE_ORDERED,
                         delivered ? IDC_OT_PRICE_DELIVERED : IDC_OT_PRICE_ORDERED);
        SetControlStates();
        return 1;
    }
    auto selected = [&](int id, const std::vector<CString>& keys) { return SelectedKey(GetDlgItem(m_hWnd, id), keys); };
    const CString cash = selected(IDC_OT_CASH_KIND, m_cashKinds), stock = selected(IDC_OT_STOCK_KIND, m_stockKinds);
    if (!cash.IsEmpty()) options = ordertypeoptions::WithKind(options, 0, cash[0]);
    if (!stock.IsEmpty()) options = ordertypeoptions::WithKind(options, 1, stock[0]);
    const bool delivered = IsDlgButtonChecked(m_hWnd, IDC_OT_PRICE_DELIVERED) == BST_CHECKED;
    // D stands for the delivered button, its absence for the ordered one. The text is rewritten
    // just when the choice differs, so an unchanged choice leaves the option letters as they are.
    if (delivered != ordertypeoptions::HasOption(options, L'D'))
        options = ordertypeoptions::WithPageLetters(options, L"D", delivered ? L"D" : L"");
    Store(dx, Type::kOptions, options);
    Store(dx, Type::kIdPaymentType, selected(IDC_OT_PAYMENT_TYPE, m_payments));
    Store(dx, Type::kIdPriceList, selected(IDC_OT_PRICE_LIST, m_priceLists));
    const CString idStock = selected(IDC_OT_STOCK, m_stocks);
    Store(dx, Type::kIdStock, idStock);
    // A fixed stock leaves no stock type to choose.
    Store(dx, Type::kStockType, idStock.IsEmpty() ? selected(IDC_OT_STOCK_TYPE, m_stockTypes) : CString());
    Store(dx, Type::kIdDeliveryType, selected(IDC_OT_DELIVERY_TYPE, m_deliveries));
    return g_rsOrderType.UpdateIfExchanged(dx) ? 1 : 0;
}

// Works from the stored record, not from the combos, so a choice must be stored with
// ExchangeData(1) before this call. Stock and stock type exclude each other: a value in one
// disables the combo of the other.
void CFormOrderType::CFormDetail::SetControlStates() {
    const bool editable = Editable(*this);
    const CString options = ordertypeoptions::WithKinds(FieldText(Type::kOptions));
    // The priced quantity can be chosen unless the stock kind is N or option E is set. In a text
    // that starts with "xN", index 1 is N, so the buttons are disabled even for a user who may
    // edit.
    const bool priced = options[1] != L'N' && !ordertypeoptions::HasOption(options, L'E');
    for (int id : {IDC_OT_PRICE_DELIVERED, IDC_OT_PRICE_ORDERED, IDC_OT_PRICE_GROUP})
        EnableWindow(GetDlgItem(m_hWnd, id), editable && priced);
    const bool fixedStock = !FieldText(Type::kIdStock).IsEmpty();
    if (fixedStock) SendDlgItemMessageW(m_hWnd, IDC_OT_STOCK_TYPE, CB_SETCURSEL, 0, 0);
    const bool typed = !FieldText(Type::kStockType).IsEmpty();
    EnableWindow(GetDlgItem(m_hWnd, IDC_OT_STOCK), editable && !typed);
    EnableWindow(GetDlgItem(m_hWnd, IDC_OT_STOCK_TYPE), editable && !fixedStock);
    for (int id : {IDC_OT_NAME, IDC_OT_TEMPLATE, IDC_OT_CASH_KIND, IDC_OT_PAYMENT_TYPE, IDC_OT_PRICE_LIST,
                   IDC_OT_STOCK_KIND, IDC_OT_DELIVERY_TYPE})
        EnableWindow(GetDlgItem(m_hWnd, id), editable);
}

void CFormOrderType::CFormDetail::EnableControls(int enable) {
    (void)enable;
    // The argument has no effect: mode, row and stored options decide the states, so a general
    // call to enable cannot open a field that the user may not change.
    SetControlStates();
}

LRESULT CFormOrderType::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // CBN_SELCHANGE comes after the combo has its new selection, so storing at once reads the new
    // choice and SetControlStates finds it in the record. CB_SETCURSEL sends no such notification,
    // so the reset of the stock type there does not lead back here.
    if (HIWORD(wParam) == CBN_SELCHANGE &&
        (id == IDC_OT_STOCK || id == IDC_OT_STOCK_TYPE || id == IDC_OT_STOCK_KIND || id == IDC_OT_CASH_KIND)) {
        // The choices decide what else may be chosen: the page is taken at once.
        (void)ExchangeData(1);
        SetControlStates();
        return 1;
    }
    const DetailCommand command = DetailCommand::Read(wParam);
    if (command.IsClose()) return g_formOrderType.OnCommand(wParam, lParam);
    return CFormWnd::OnCommand(wParam, lParam);
}

// ---- Pages of option letters -----------------------------------------------------------------------

CFormOrderType::CFormLetters::CFormLetters(int templateId, const char* contextName, const Box* boxes, int count)
    : CFormWnd(templateId, 0, 0), m_boxes(boxes), m_count(count) {
    m_mode |= kModeFollowParent;
    m_contextName = contextName;
}

void* const* CFormOrderType::CFormLetters::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_orderTypeRecordsets : nullptr;
}

int CFormOrderType::CFormLetters::ExchangeData(int direction) {
    if (!m_hWnd || !g_rsOrderType.IsOnRow()) return m_hWnd ? 1 : 0;
    const CString stored = FieldText(Type::kOptions);
    // Both kinds exist before any option letter is placed behind them.
    const CString options = ordertypeoptions::WithKinds(stored);
    CDX dx(m_hWnd, direction);
    if (!direction) {
        for (int i = 0; i < m_count; ++i)
            CheckDlgButton(m_hWnd, m_boxes[i].controlId,
                           ordertypeoptions::HasOption(options, m_boxes[i].letter) ? BST_CHECKED : BST_UNCHECKED);
        // A load may write to the record: if the kinds were missing, the completed text is stored,
        // provided that the user may edit. If they were present, Store finds no difference and
        // nothing is saved.
        if (Editable(*this)) Store(dx, Type::kOptions, options);
        if (dx.IsChanged()) (void)g_rsOrderType.UpdateIfExchanged(dx);
        EnableControls(1);
        return 1;
    }
    if (!Editable(*this)) return 1;
    // The first string collects the letters this page answers for, the second those that are set.
    // On the first options page they are NLXVPSKYRZEIACW and, with just the boxes N and E checked,
    // NE. D and the letters of the other page are in neither, so WithPageLetters can leave them
    // alone.
    std::wstring letters, ticked;
    for (int i = 0; i < m_count; ++i) {
        letters += m_boxes[i].letter;
        if (IsDlgButtonChecked(m_hWnd, m_boxes[i].controlId) == BST_CHECKED) ticked += m_boxes[i].letter;
    }
    Store(dx, Type::kOptions, ordertypeoptions::WithPageLetters(options, letters.c_str(), ticked.c_str()));
    return g_rsOrderType.UpdateIfExchanged(dx) ? 1 : 0;
}

void CFormOrderType::CFormLetters::EnableControls(int enable) {
    // A request to enable still needs the right and a current row; a request to disable is carried
    // out as it is.
    const bool editable = enable && Editable(*this);
    for (int i = 0; i < m_count; ++i) EnableWindow(GetDlgItem(m_hWnd, m_boxes[i].controlId), editable);
}

LRESULT CFormOrderType::CFormLetters::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    if (command.IsClose()) return g_formOrderType.OnCommand(wParam, lParam);
    return CFormWnd::OnCommand(wParam, lParam);
}
