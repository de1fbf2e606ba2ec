/*
 * Lists the shipments of g_rsDelivery, the recordset that the list and its detail page share,
 * either for every client or for one. CurrentFilter gathers the stored client and order keys with
 * the choices in the state combo and the date picker, and ResetFilter hands them to
 * deliveries::ApplyFilter, which turns them into criteria. A change in either control asks the
 * base class to apply its filters again. The combo's items and m_stateCodes are matched by index,
 * so they must be filled together and in the same order. The detail page moves one row between
 * g_rsDelivery and its controls.
 */
#include "documents/FormDeliveryList.h"

#include <commctrl.h>

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "framework/FrameworkState.h"
#include "resources/ListFormIds.h"
#include "resources/ReceivablesIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormDeliveryList, CFormRecordsetFilter);

namespace {

using Col = CDbfDelivery::Column;

constexpr unsigned kListStyle = 0x98D8001;
constexpr unsigned kPageStyle = 0x90D8001;
constexpr int kMenuId = 79;
constexpr int kStateCode = 7;
constexpr int kStateName = 8;
// Command bar: filter, clear filter | export.
constexpr unsigned kButtons = 0x2018;
constexpr unsigned kSeparators = 0x4;

constexpr unsigned kText = GridColumn::kKindText;
constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;
constexpr unsigned kComputed = GridColumn::kKindComputed;
constexpr unsigned kDate = GridColumn::kKindDate;

// Numbers the cells in the order of g_allColumns. The one-client grid lacks the first two, so its
// columns must be shifted before they are compared with these values.
enum Cell : int {
    kCellClient, kCellClientName, kCellDelivery, kCellOrder, kCellInvoice, kCellShipped, kCellState, kCellStateDate,
    kCellDelivered, kCellCod, kCellCarrier, kCellComment, kCellCount
};
constexpr int kOneClientSkip = 2;

// Both grids take these ten columns from one place, so their order cannot drift apart from each
// other. The state is a computed cell because it shows a name looked up from the stored code.
#define DELIVERY_COLUMNS_FROM_SHIPMENT                                                                             \
    GridColumnOf(Col::kIdDelivery, kText), GridColumnOf(Col::kIdOrder, kText), GridColumnOf(Col::kIdInvoice, kText), \
        GridColumnOf(Col::kDateShipped, kDate), GridColumnOf(Col::kState, kComputed),                              \
        GridColumnOf(Col::kDateState, kDate), GridColumnOf(Col::kDateDelivery, kDate),                             \
        GridColumnOf(Col::kCod, kNumber), GridColumnOf(Col::kCarrier, kText), GridColumnOf(Col::kComment, kText)

// The client key stands here twice: once as the stored text, once as a computed cell in which
// FormatCellText puts the client's name.
GridColumn g_allColumns[] = {GridColumnOf(Col::kIdClient, kText), GridColumnOf(Col::kIdClient, kComputed),
                             DELIVERY_COLUMNS_FROM_SHIPMENT};
GridColumn g_clientColumns[] = {DELIVERY_COLUMNS_FROM_SHIPMENT};
#undef DELIVERY_COLUMNS_FROM_SHIPMENT

// The column count must equal the length of the array: 12 here, and 12 - 2 = 10 for the one-client
// grid below.
GridDescriptor g_allGrid = {IDS_DELIVERY_COLUMNS_ALL, kCellCount, g_allColumns, nullptr, kListStyle,
                            IDD_DELIVERY_LIST, kMenuId, IDC_LIST_VIEW, 0, 1, 2};
GridDescriptor g_clientGrid = {IDS_DELIVERY_COLUMNS_CLIENT, kCellCount - kOneClientSkip, g_clientColumns, nullptr,
                               kPageStyle, IDD_DELIVERY_LIST, kMenuId, IDC_LIST_VIEW, 0, 1, 2};

}  // namespace

namespace deliveries {

void ApplyFilter(CRecordsetMaster& deliveries, const Filter& filter) {
    // The reset comes first, because the filter's own criteria are then added to what it leaves.
    // Empty parts of the filter add nothing.
    replication::ResetRecordsetCriteria(deliveries, false);
    if (!filter.clientKey.IsEmpty())
        deliveries.SetCriteria(Col::kIdClient, std::make_unique<CCriteriaString>(filter.clientKey.Text()), 0, true);
    if (!filter.orderKey.IsEmpty())
        deliveries.SetCriteria(Col::kIdOrder, std::make_unique<CCriteriaString>(filter.orderKey.Text()), 0, true);
    // The code is matched as a beginning: "2" becomes the mask "2*", which takes in "2" as well as
    // "21".
    if (!filter.stateCode.IsEmpty()) {
        CString mask(filter.stateCode);
        mask.AppendChar(L'*');
        deliveries.SetCriteria(Col::kState, std::make_unique<CCriteriaString>(mask.Text(), CCriteria::kMatches), 0,
                               false);
    }
    // The chosen day itself is included in the result.
    if (filter.deliveredFrom.IsValid())
        deliveries.SetCriteria(Col::kDateDelivery,
                               std::make_unique<CCriteriaDate>(filter.deliveredFrom, 0, CCriteria::kGreaterOrEqual), 0,
                               false);
}

}  // namespace deliveries

// ---- The list -----------------------------------------------------------------------------

CFormDeliveryList g_formDeliveryList(0);

// The base class gets the address of m_detail before that member is constructed, so it can keep
// the pointer but must not use the page yet. m_detail in turn takes the address of m_clientKey,
// which is declared earlier and therefore already exists.
CFormDeliveryList::CFormDeliveryList(int oneClient, unsigned extraStyle)
    : CFormRecordsetFilter(oneClient ? &g_clientGrid : &g_allGrid, &g_rsDelivery, nullptr, &m_detail),
      m_oneClient(oneClient),
      m_clients(&g_dbfClient, CDbfClient::kIdClient),
      m_states(&g_dbfDeliveryState, kStateCode),
      m_detail(this) {
    StampClassRecord();
    m_contextName = oneClient ? "form_Delivery_listS" : "form_Delivery_listM";
    m_style |= extraStyle;
    m_mode = (m_mode & ~(kModeAdd | kModeDelete)) | kModeRowsOpenDetail;
}

// Both bits are taken out of the value and put into the mask. A call that asks for kModeAdd alone
// thus reaches the base class with that bit off and with both bits in the mask.
void CFormDeliveryList::SetModeFlags(unsigned value, unsigned mask) {
    // Deliveries come from the server: no new row and no deletion, whatever the settings or rights say.
    CFormRecordsetFilter::SetModeFlags(value & ~(kModeAdd | kModeDelete), mask | kModeAdd | kModeDelete);
}

INT_PTR CFormDeliveryList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    // The states by their codes, the names shown; the first item lists every state.
    HWND combo = GetDlgItem(m_hWnd, IDC_DELIVERY_STATE);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // The empty code pairs with the blank item, so that item n of the combo belongs to
    // m_stateCodes[n]. The combo must keep its items in the order they are added.
    m_stateCodes.assign(1, CString());
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
    CRecordsetMaster states(&g_dbfDeliveryState);
    replication::ResetRecordsetCriteria(states, false);
    // When the state table is not open or the sort slot cannot be built, the combo keeps just its
    // blank item and the list can still be used without a state filter.
    if (g_dbfDeliveryState.IsOpen() && states.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0) {
        states.SortSlotByColumn(0, ColumnKey(kStateCode), 0);
        for (bool on = states.MoveFirst(); on; on = states.MoveNext()) {
            m_stateCodes.push_back(states.GetField(kStateCode).GetText());
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(states.GetField(kStateName).GetText().Text()));
        }
    }
    // Selecting an item by message sends no CBN_SELCHANGE, so this does not start a filter run.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    SetModeFlags(0, kModeAdd | kModeDelete);
    return result;
}

// Stores the keys and nothing more; the rows change when ResetFilter next runs. A null pointer
// counts as an empty key and so sets no limit.
void CFormDeliveryList::SetClientAndOrder(const wchar_t* idClient, const wchar_t* idOrder) {
    m_clientKey = idClient ? idClient : L"";
    m_orderKey = idOrder ? idOrder : L"";
}

deliveries::Filter CFormDeliveryList::CurrentFilter() {
    deliveries::Filter filter;
    filter.clientKey = m_clientKey;
    filter.orderKey = m_orderKey;
    // Without a window there are no controls to ask, and the filter holds the client and order
    // keys alone.
    if (!m_hWnd) return filter;
    const LRESULT item = SendDlgItemMessageW(m_hWnd, IDC_DELIVERY_STATE, CB_GETCURSEL, 0, 0);
    // Item 0 is the blank one and CB_ERR is negative, so in both cases the state code stays empty.
    if (item > 0 && static_cast<size_t>(item) < m_stateCodes.size()) filter.stateCode = m_stateCodes[item];
    SYSTEMTIME day = {};
    // A picker whose check box is cleared does not answer GDT_VALID, and the filter then gets no
    // date.
    if (DateTime_GetSystemtime(GetDlgItem(m_hWnd, IDC_DELIVERY_DATE_DELIVERY), &day) == GDT_VALID) {
        filter.deliveredFrom = CDateTime::FromSystemTime(day);
        // The picker's structure has time fields too; the kind is set to a date so that the limit
        // is the day and not a moment within it.
        filter.deliveredFrom.SetKind(CDateTime::kDate);
    }
    return filter;
}

void CFormDeliveryList::ResetFilter() { deliveries::ApplyFilter(g_rsDelivery, CurrentFilter()); }

int CFormDeliveryList::ExchangeData(int direction) {
    // Direction 0 loads the form. The lookups are reset before the base class runs, since
    // FormatCellText takes the client and state names from them.
    if (!direction) {
        m_clients.Reset();
        m_states.Reset();
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

LRESULT CFormDeliveryList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id == IDC_DELIVERY_STATE) {
        // Other notifications of the combo are answered here without any work.
        if (HIWORD(wParam) == CBN_SELCHANGE) (void)ApplyColumnFilters((m_mode & kModeSorted) != 0);
        return 1;
    }
    // Menu and button commands carry 0 in the high word and accelerators 1; larger values are
    // notifications from controls and must not close the form.
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL)) {
        (void)CloseListForm(this, id == IDOK ? 1 : 2);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

LRESULT CFormDeliveryList::OnNotify(WPARAM wParam, NMHDR* header) {
    // The picker also sends this when its check box is ticked or cleared, so setting and removing
    // the limit both come through here.
    if (header && header->idFrom == IDC_DELIVERY_DATE_DELIVERY && header->code == DTN_DATETIMECHANGE) {
        (void)ApplyColumnFilters((m_mode & kModeSorted) != 0);
        return 0;
    }
    return CFormRecordsetFilter::OnNotify(wParam, header);
}

CString CFormDeliveryList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // The position on screen is turned into the grid's own column and then into a Cell. In the
    // one-client grid the state is column 4, and 4 + 2 = 6 is kCellState.
    const int cell = m_columns.PositionToColumn(position) + (m_oneClient ? kOneClientSkip : 0);
    if (recordset && recordset->IsOnRow()) {
        if (cell == kCellClientName)
            return m_clients.Text(recordset->GetField(Col::kIdClient).GetText().Text(), CDbfClient::kName);
        if (cell == kCellState) return m_states.Text(recordset->GetField(Col::kState).GetText().Text(), kStateName);
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

int CFormDeliveryList::ShowRecord(const wchar_t* idOrder) {
    CRecordsetMaster found;
    // The search uses a recordset of its own, so a failed one returns 0 with the list's keys
    // unchanged.
    if (!FindVisibleRow(&g_dbfDelivery, Col::kIdOrder, idOrder, found)) return 0;
    // The client comes from the row found, and is stored before the detail opens because the page
    // refers to m_clientKey. Both keys stay in force for later filters until they are set again.
    SetClientAndOrder(found.GetField(Col::kIdClient).GetText().Text(), idOrder);
    return m_detail.ShowListedRow(Col::kIdOrder, idOrder);
}

// ---- The detail page ---------------------------------------------------------------------

CFormDeliveryList::CFormDetail::CFormDetail(CFormDeliveryList* owner)
    : CClientLinkedDetail(IDD_DELIVERY_DETAIL, "form_Delivery_detail", &g_rsDelivery,
                          {IDC_DELIVERY_CLIENT_BOX, IDC_DELIVERY_CLIENT_ADDRESS, Col::kIdClient}) {
    // The page is given the address of the list's key, not a copy. The page is a member of that
    // list, so the key lives as long as it does.
    SetOwner(owner, &owner->m_clientKey);
}

int CFormDeliveryList::CFormDetail::Activate(CFormWnd* previous, unsigned flags) {
    // The combo and m_states are filled before the base class activates the page, because
    // ExchangeData finds the shipment's state through them.
    if (m_hWnd)
        FillKeyedCombo(m_states, &g_dbfDeliveryState, GetDlgItem(m_hWnd, IDC_DELIVERY_STATE), kStateCode, kStateName);
    return CClientLinkedDetail::Activate(previous, flags);
}

// Direction 0 puts the row into the controls, any other value takes it back. The result is 0 when
// there is no window or the row could not be updated.
int CFormDeliveryList::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    const ControlColumn edits[] = {{IDC_DELIVERY_ID, Col::kIdDelivery}, {IDC_DELIVERY_ID_ORDER, Col::kIdOrder},
                                   {IDC_DELIVERY_ID_INVOICE, Col::kIdInvoice}, {IDC_DELIVERY_COMMENT, Col::kComment},
                                   {IDC_DELIVERY_ID_CLIENT, Col::kIdClient}};
    // The count must match the number of entries in edits.
    if (!direction) g_rsDelivery.LimitEditLengths(dx, edits, 5);
    if (direction && !(m_mode & kModeChange)) return 1;  // read-only: nothing typed is kept
    for (const ControlColumn& edit : edits)
        g_rsDelivery.ExchangeEditText(dx, GetDlgItem(m_hWnd, edit.controlId), edit.column);
    g_rsDelivery.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_DELIVERY_DATE_SHIPPED), Col::kDateShipped, -1);
    g_rsDelivery.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_DELIVERY_DATE_STATE), Col::kDateState, -1);
    g_rsDelivery.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_DELIVERY_DATE_DELIVERY), Col::kDateDelivery, -1);
    // m_states has to be the recordset that filled this combo, since the chosen item is translated
    // to a state code through it.
    g_rsDelivery.ExchangeComboByKey(dx, GetDlgItem(m_hWnd, IDC_DELIVERY_STATE), Col::kState, m_states, kStateCode);
    ExchangeClient(dx);
    if (!direction) return 1;
    // The calls above record in dx whether anything changed, and the update depends on that
    // record.
    return g_rsDelivery.UpdateIfExchanged(dx) ? 1 : 0;
}
