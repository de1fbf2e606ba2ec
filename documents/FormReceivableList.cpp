/*
 * Filters the shared cursor g_rsReceivable by status boxes, acknowledgement radios and client
 * keys, and shows the result as a grid, a totals line and an editable detail page. An apply takes
 * the filter once, chooses the source slot, lets the base class rebuild the view through
 * ResetFilter, and then sums that view. The list, its detail and the login question work on the
 * same cursor, so a filter applied by one is in force for the others. The boxes are mirrored in
 * m_boxes, which lets the login question build a filter before a window exists.
 */
#include "documents/FormReceivableList.h"

#include <commctrl.h>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "framework/CtlCommandBar.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ListFormIds.h"
#include "resources/ReceivablesIds.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormReceivableList, CFormRecordsetFilter);
DEFINE_CLASS_RECORD(CFormReceivableFrame, CFormSwitchWnd);

namespace {

using Col = CDbfReceivable::Column;
using receivables::kStatusCount;

// The boxes stay above the list, all below the command bar.
constexpr unsigned kListStyle = 0x98D8001;
constexpr unsigned kPageStyle = 0x90D8001;
constexpr unsigned kFrameStyle = 0x90F0000;
constexpr int kMenuId = 79;
// Column numbers in g_dbfPaymentType: the key joins a receivable to its payment type, and the name
// is what the list and the combo show.
constexpr int kPaymentTypeKey = 7;
constexpr int kPaymentTypeName = 8;

constexpr unsigned kText = GridColumn::kKindText;
constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;
// A computed column names a database column, but its text comes from FormatCellText. This lets two
// columns share one field: the due date appears once as a date and once as the delay.
constexpr unsigned kComputed = GridColumn::kKindComputed;
constexpr unsigned kComputedNumber = static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagRight;
constexpr unsigned kDate = GridColumn::kKindDate;

// The every-client order; the one-client list leaves out the first two columns.
enum Cell : int {
    // The order must match g_allColumns entry for entry, because FormatCellText switches on these
    // numbers. An inserted column needs its place in both.
    kCellClient, kCellClientName, kCellTotal, kCellInvoice, kCellIssued, kCellDue, kCellDelay, kCellComment,
    kCellNotPaid, kCellPaid, kCellPaymentType, kCellPaymentTypeName, kCellNotAcked, kCellCount
};
// The one-client grid starts at the total, so its column 0 is cell 2 here. FormatCellText adds
// this number to get back to the common numbering.
constexpr int kOneClientSkip = 2;

// The 11 columns both grids share, kept in one macro so that the two lists cannot drift apart.
// Each grid still gets its own array of them.
#define RECEIVABLE_COLUMNS_FROM_TOTAL                                                                            \
    GridColumnOf(Col::kTotal, kNumber), GridColumnOf(Col::kIdOrder, kText), GridColumnOf(Col::kDateIssue, kDate), \
        GridColumnOf(Col::kDateDue, kDate), GridColumnOf(Col::kDateDue, kComputedNumber),                        \
        GridColumnOf(Col::kComment, kText), GridColumnOf(Col::kNotPaid, kNumber),                                \
        GridColumnOf(Col::kDatePaid, kDate), GridColumnOf(Col::kIdPaymentType, kText),                           \
        GridColumnOf(Col::kIdPaymentType, kComputed), GridColumnOf(Col::kNotAcked, kComputed)

GridColumn g_allColumns[] = {GridColumnOf(Col::kIdClient, kText), GridColumnOf(Col::kIdClient, kComputed),
                             RECEIVABLE_COLUMNS_FROM_TOTAL};
GridColumn g_clientColumns[] = {RECEIVABLE_COLUMNS_FROM_TOTAL};
#undef RECEIVABLE_COLUMNS_FROM_TOTAL

// The count passed here must equal the array's length: 2 client columns and the 11 shared ones
// make the 13 of kCellCount.
GridDescriptor g_allGrid = {IDS_RECEIVABLE_COLUMNS_ALL, kCellCount, g_allColumns, nullptr, kListStyle,
                            IDD_RECEIVABLE_LIST, kMenuId, IDC_LIST_VIEW, 0, 1, 2};
// The count leaves out the two client columns, 13 - 2 = 11. Unlike the list above, this one takes
// kPageStyle.
GridDescriptor g_clientGrid = {IDS_RECEIVABLE_COLUMNS_CLIENT, kCellCount - kOneClientSkip, g_clientColumns, nullptr,
                               kPageStyle, IDD_RECEIVABLE_LIST, kMenuId, IDC_LIST_VIEW, 0, 1, 2};

// The box at index i stands for status i. ShowBoxes and ReadBoxes index this table and
// m_boxes.status with the same number, so the order here must follow the status values.
constexpr int kBoxIds[kStatusCount] = {IDC_RECEIVABLE_PAID, IDC_RECEIVABLE_PAID_LATE, IDC_RECEIVABLE_UNPAID,
                                       IDC_RECEIVABLE_OVERDUE};

// The form pointers start out null. The frame's constructor puts its two member forms in, and its
// destructor takes them out again.
SwitchPage g_framePages[2] = {};
SwitchPageTable g_frameTable = {kFrameStyle, IDD_RECEIVABLE_FRAME, kMenuId, IDC_RECEIVABLE_FRAME_TABS,
                                IDS_RECEIVABLE_FRAME_PAGES, 0, 0, 2, g_framePages};

}  // namespace

// ---- The list -----------------------------------------------------------------------------

CFormReceivableList::CFormReceivableList(int oneClient, unsigned extraStyle)
    : CFormRecordsetFilter(oneClient ? &g_clientGrid : &g_allGrid, &g_rsReceivable, nullptr, &m_detail),
      m_oneClient(oneClient),
      m_clients(&g_dbfClient, CDbfClient::kIdClient),
      m_paymentTypes(&g_dbfPaymentType, kPaymentTypeKey),
      m_detail(this) {
    // The base class was given the address of m_detail before m_detail was constructed, so its
    // constructor may keep that address but must not use the object. From here on the detail
    // exists.
    StampClassRecord();
    m_contextName = oneClient ? "form_receivable_listS" : "form_receivable_listM";
    m_style |= extraStyle;
    m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
}

// The buttons are added only when the list has a toolbar of its own. The boxes are set in either
// case, from m_boxes, so a choice made through SetBoxes before the window existed shows up now.
INT_PTR CFormReceivableList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    if (HasOwnToolbar()) {
        // A button's image is found from its command number: the distance from the first command
        // of its series is added to the start of that series' images. A command renumbered within
        // a series therefore changes its picture too.
        const WORD buttons[] = {CtlCommandBar::kStandardImage + (kCmdIncludeBranches - CtlCommandBar::kFirstStandardCommand),
                                CtlCommandBar::kOwnImage + (kCmdApplyFilter - CtlCommandBar::kFirstOwnCommand),
                                CtlCommandBar::kSeparator,
                                CtlCommandBar::kOwnImage + (kCmdExport - CtlCommandBar::kFirstOwnCommand), 0};
        m_commandBar.AddButtons(buttons);
        // The flag may have been changed before the bar existed, so the button is brought into
        // line with it here.
        SendMessageW(m_commandBar.m_hWnd, TB_PRESSBUTTON, kCmdIncludeBranches, m_includeBranches);
    }
    ShowBoxes();
    return result;
}

// Copies m_boxes to the controls. Without a window it does nothing and loses nothing, since
// OnInitDialog calls it again.
void CFormReceivableList::ShowBoxes() {
    if (!m_hWnd) return;
    for (int i = 0; i < kStatusCount; ++i)
        CheckDlgButton(m_hWnd, kBoxIds[i], m_boxes.status[i] ? BST_CHECKED : BST_UNCHECKED);
    // Any value other than the two named ones shows as the radio for all.
    const int radio = m_boxes.ack == receivables::kAcknowledged      ? IDC_RECEIVABLE_ACKED
                      : m_boxes.ack == receivables::kNotAcknowledged ? IDC_RECEIVABLE_NOT_ACKED
                                                                     : IDC_RECEIVABLE_ACK_ALL;
    // CheckDlgButton does not clear the other radios of a group, so the three are set one by one
    // and exactly one ends up checked.
    for (int id : {IDC_RECEIVABLE_ACK_ALL, IDC_RECEIVABLE_ACKED, IDC_RECEIVABLE_NOT_ACKED})
        CheckDlgButton(m_hWnd, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
}

// Copies the controls to m_boxes. Without a window the last known choice stands, which is what
// makes TakeFilter usable at login.
void CFormReceivableList::ReadBoxes() {
    if (!m_hWnd) return;
    for (int i = 0; i < kStatusCount; ++i) m_boxes.status[i] = IsDlgButtonChecked(m_hWnd, kBoxIds[i]) == BST_CHECKED;
    m_boxes.ack = IsDlgButtonChecked(m_hWnd, IDC_RECEIVABLE_ACKED) == BST_CHECKED       ? receivables::kAcknowledged
                  : IsDlgButtonChecked(m_hWnd, IDC_RECEIVABLE_NOT_ACKED) == BST_CHECKED ? receivables::kNotAcknowledged
                                                                                        : receivables::kAckAll;
}

// Stores and shows the choice but does not apply it: the rows stay as they are until the next
// ApplyColumnFilters.
void CFormReceivableList::SetBoxes(const bool (&status)[kStatusCount], receivables::Acknowledgement ack) {
    for (int i = 0; i < kStatusCount; ++i) m_boxes.status[i] = status[i];
    m_boxes.ack = ack;
    ShowBoxes();
}

receivables::Filter CFormReceivableList::TakeFilter() {
    ReadBoxes();
    // The copy is taken before the one-time case changes m_boxes, so the returned filter and the
    // remembered boxes can differ. With paid and unpaid ticked and the flag set, this call returns
    // overdue alone, while m_boxes holds paid, unpaid and overdue. The next call returns those
    // three.
    receivables::Filter filter = m_boxes;
    if (m_showOverdueOnce) {
        // Once: the overdue rows alone; the other boxes keep what they show.
        m_boxes.status[receivables::kOverdue] = true;
        if (m_hWnd) CheckDlgButton(m_hWnd, IDC_RECEIVABLE_OVERDUE, BST_CHECKED);
        for (int i = 0; i < kStatusCount; ++i) filter.status[i] = i == receivables::kOverdue;
        m_showOverdueOnce = 0;
    }
    filter.clientKey = m_clientKey;
    filter.parentKey = m_parentKey;
    filter.includeBranches = m_includeBranches != 0;
    return filter;
}

// Within an apply the stored filter is used again. A fresh TakeFilter would find the one-time flag
// already cleared and return a different filter on the second call. Outside an apply, the filter
// is taken from the boxes now.
void CFormReceivableList::ResetFilter() {
    receivables::ApplyFilter(g_rsReceivable, m_applying ? m_applied : TakeFilter());
}

int CFormReceivableList::ApplyColumnFilters(bool resort) {
    // The list rebuilds its criteria more than once per apply: the boxes are read once.
    m_applied = TakeFilter();
    // Set just for the base class call below, during which ResetFilter must answer with m_applied.
    // It has to be cleared afterwards, or later resets would keep using this old filter.
    m_applying = true;
    // One client's rows are picked from a slot holding just them, not from the whole table.
    SetSourceSlot(receivables::ClientRowsSlot(g_rsReceivable, m_applied, kClientRowsSlot));
    const int count = CFormRecordsetFilter::ApplyColumnFilters(resort);
    m_applying = false;
    // The sum is over the view, so it has to follow the base class call that rebuilds it. The text
    // is also kept in m_totals, where TotalsLine finds it without a window.
    m_totals = receivables::TotalsText(receivables::SumView(g_rsReceivable));
    if (m_hWnd) SetDlgItemTextW(m_hWnd, IDC_RECEIVABLE_TOTALS, m_totals.Text());
    return count;
}

int CFormReceivableList::ExchangeData(int direction) {
    // Direction 0 loads. The lookups are reset before the base class loads, so that cell texts
    // asked for during the load already go through reset lookups.
    if (!direction) {
        m_clients.Reset();
        m_paymentTypes.Reset();
    }
    return CFormRecordsetFilter::ExchangeData(direction);
}

LRESULT CFormReceivableList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The high word is 0 for a menu item or a button click and 1 for an accelerator. Higher values
    // are other control notifications and go to the base class.
    if (HIWORD(wParam) <= 1) {
        switch (id) {
        case IDOK:
        case IDCANCEL: (void)CloseListForm(this, id == IDOK ? 1 : 2); return 1;
        case kCmdIncludeBranches:
            // Unlike the boxes, this switch takes effect at once: the flag is flipped, the button
            // follows it, and the filter is applied with the present sorting kept.
            m_includeBranches = !m_includeBranches;
            if (m_commandBar.m_hWnd) SendMessageW(m_commandBar.m_hWnd, TB_PRESSBUTTON, kCmdIncludeBranches, m_includeBranches);
            (void)ApplyColumnFilters((m_mode & kModeSorted) != 0);
            return 1;
        case kCmdApplyFilter: (void)ApplyColumnFilters((m_mode & kModeSorted) != 0); return 1;
        default: break;
        }
        // The boxes and radios change nothing until the filter is applied again.
        for (int box : kBoxIds)
            if (id == box) return 1;
        if (id == IDC_RECEIVABLE_ACK_ALL || id == IDC_RECEIVABLE_ACKED || id == IDC_RECEIVABLE_NOT_ACKED) return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

CString CFormReceivableList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // The position on screen is turned into a column first, then into a cell number. In the
    // one-client list, column 4 gives 4 + 2 = 6, which is kCellDelay; in the full list, column 6
    // gives the same cell.
    const int cell = m_columns.PositionToColumn(position) + (m_oneClient ? kOneClientSkip : 0);
    if (recordset && recordset->IsOnRow()) {
        switch (cell) {
        case kCellClientName:
            return m_clients.Text(recordset->GetField(Col::kIdClient).GetText().Text(), CDbfClient::kName);
        case kCellDelay: return receivables::DelayText(*recordset);
        case kCellPaymentTypeName:
            return m_paymentTypes.Text(recordset->GetField(Col::kIdPaymentType).GetText().Text(), kPaymentTypeName);
        case kCellNotAcked: return CString(recordset->GetField(Col::kNotAcked).GetInt() ? L"A" : L"N");
        default: break;
        }
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}

void CFormReceivableList::GetCellStyle(const wchar_t* text, int position, CellStyle* style) {
    // The base class fills the style first, so that the row's colour replaces its text colour. The
    // colour depends on the row alone, hence it is the same across the row; without one, the base
    // style stands.
    CFormRecordsetFilter::GetCellStyle(text, position, style);
    COLORREF colour = 0;
    if (m_cursor.IsOnRow() && receivables::RowColour(m_cursor, &colour)) style->text = colour;
}

// Ties a new row to the list's client and visit and stores it straight away. The keys are written
// as they stand, even when empty, so they must be set before a row is added.
void CFormReceivableList::InitNewRecord() {
    if (!g_rsReceivable.IsOnRow()) return;
    g_rsReceivable.GetField(Col::kIdClient).SetText(m_clientKey.Text());
    g_rsReceivable.GetField(Col::kIdVisit).SetText(m_visitKey.Text());
    UpdateOrTell(g_rsReceivable, m_hWnd);
}

void CFormReceivableList::PersistSettings(int direction) {
    CFormRecordsetFilter::PersistSettings(direction);
    // Loading turns any non-zero setting into 1, which makes the next TakeFilter return the
    // overdue rows alone. This override adds nothing when saving.
    if (!direction) m_showOverdueOnce = CSettingValue(SettingsStorePath().Text(), L"ShowNext").GetInt() ? 1 : 0;
}

int CFormReceivableList::ShowRecord(const wchar_t* idOrder) {
    CRecordsetMaster found;
    // The search runs on the table itself, so the invoice is found even when the present filter
    // hides it. When it is not found, the keys and the branch switch keep their values.
    if (!FindVisibleRow(&g_dbfReceivable, Col::kIdOrder, idOrder, found)) return 0;
    m_visitKey = found.GetField(Col::kIdVisit).GetText();
    m_clientKey = found.GetField(Col::kIdClient).GetText();
    // The keys now name the found row's own client, so the branches are not needed to reach it.
    m_includeBranches = 0;
    return m_detail.ShowListedRow(Col::kIdOrder, idOrder);
}

// ---- The detail page ---------------------------------------------------------------------

CFormReceivableList::CFormDetail::CFormDetail(CFormReceivableList* owner)
    : CClientLinkedDetail(IDD_RECEIVABLE_DETAIL, "form_receivable_detail", &g_rsReceivable,
                          {IDC_RECEIVABLE_CLIENT_BOX, IDC_RECEIVABLE_CLIENT_ADDRESS, Col::kIdClient}) {
    // The owner is still being constructed here. Its m_clientKey is declared before m_detail and
    // so already exists; moving m_detail above the keys would break that.
    SetOwner(owner, &owner->m_clientKey);
}

int CFormReceivableList::CFormDetail::Activate(CFormWnd* previous, unsigned flags) {
    // The payment types in the order of their keys, the name shown.
    if (m_hWnd)
        FillKeyedCombo(m_paymentTypes, &g_dbfPaymentType, GetDlgItem(m_hWnd, IDC_RECEIVABLE_PAYMENT_TYPE),
                       kPaymentTypeKey, kPaymentTypeName);
    return CClientLinkedDetail::Activate(previous, flags);
}

// Moves the fields between g_rsReceivable and the controls: direction 0 loads, any other saves.
// The same calls serve both ways, so a field added here is both shown and stored.
int CFormReceivableList::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    const ControlColumn edits[] = {{IDC_RECEIVABLE_ID_ORDER, Col::kIdOrder}, {IDC_RECEIVABLE_TOTAL, Col::kTotal},
                                   {IDC_RECEIVABLE_NOT_PAID, Col::kNotPaid}, {IDC_RECEIVABLE_COMMENT, Col::kComment},
                                   {IDC_RECEIVABLE_ID_CLIENT, Col::kIdClient}};
    // The 5 is the number of entries in the table above and must grow with it.
    if (!direction) g_rsReceivable.LimitEditLengths(dx, edits, 5);
    if (direction && !(m_mode & kModeChange)) return 1;  // read-only: nothing typed is kept
    g_rsReceivable.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_RECEIVABLE_ID_ORDER), Col::kIdOrder);
    g_rsReceivable.ExchangeDoubleControl(dx, IDC_RECEIVABLE_TOTAL, Col::kTotal);
    g_rsReceivable.ExchangeDoubleControl(dx, IDC_RECEIVABLE_NOT_PAID, Col::kNotPaid);
    g_rsReceivable.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_RECEIVABLE_COMMENT), Col::kComment);
    g_rsReceivable.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_RECEIVABLE_ID_CLIENT), Col::kIdClient);
    g_rsReceivable.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_RECEIVABLE_DATE_ISSUE), Col::kDateIssue, -1);
    g_rsReceivable.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_RECEIVABLE_DATE_DUE), Col::kDateDue, -1);
    g_rsReceivable.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_RECEIVABLE_DATE_PAID), Col::kDatePaid, -1);
    // This must be the recordset Activate filled the combo from, since it links the chosen entry
    // to its key.
    g_rsReceivable.ExchangeComboByKey(dx, GetDlgItem(m_hWnd, IDC_RECEIVABLE_PAYMENT_TYPE), Col::kIdPaymentType,
                                      m_paymentTypes, kPaymentTypeKey);
    ExchangeClient(dx);
    if (!direction) return 1;
    // The row is written once, after the last control has been exchanged. A failed write gives 0;
    // the read-only case above gives 1, as there is nothing to store.
    return g_rsReceivable.UpdateIfExchanged(dx) ? 1 : 0;
}

// ---- The frame ---------------------------------------------------------------------------

CFormReceivableFrame g_formReceivableFrame;

CFormReceivableFrame::CFormReceivableFrame() : CFormSwitchWnd(&g_frameTable) {
    StampClassRecord();
    m_contextName = "form_receivable_frame";
    // The pages are members, constructed after the base class, so the table still held null forms
    // while the base constructor ran. The table is shared by the whole class, so a second frame
    // would overwrite these pointers.
    g_framePages[0].form = &m_list;
    g_framePages[1].form = &m_notPaying;
}

CFormReceivableFrame::~CFormReceivableFrame() {
    // The member forms are destroyed after this body but before the base class destructor, which
    // would otherwise find pointers to dead forms in the table.
    for (SwitchPage& page : g_framePages) page.form = nullptr;
}

LRESULT CFormReceivableFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // OK and Cancel close through the list whichever page is in front, with 1 for OK and 2 for
    // Cancel.
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL)) {
        (void)CloseListForm(&m_list, id == IDOK ? 1 : 2);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}

// ---- After the login ---------------------------------------------------------------------

bool HasReceivablesToShowAtLogin() {
    // Works on the frame's own list without needing its window: the boxes then come from m_boxes,
    // and the keys are those the list holds.
    CFormReceivableList& list = g_formReceivableFrame.m_list;
    list.m_showOverdueOnce = CSettingValue(list.SettingsStorePath().Text(), L"ShowNext").GetInt() ? 1 : 0;
    if (!list.m_showOverdueOnce) return false;
    if (!g_dbfReceivable.IsOpen()) return false;
    // TakeFilter clears the one-time flag, which is why it is set again below, whether or not rows
    // were found. Without that, the list would open on the ordinary boxes instead of the overdue
    // rows counted here.
    receivables::ApplyFilter(g_rsReceivable, list.TakeFilter());
    // Builds slot 0, the slot the list uses as its view, in natural order; the number of rows it
    // yields is the answer.
    const int count = g_rsReceivable.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    // The frame's list opens on the overdue rows when it is shown.
    list.m_showOverdueOnce = 1;
    return count > 0;
}
