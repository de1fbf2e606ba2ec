/*
 * Shows a cross table whose columns are not fixed but built at run time for the chosen group
 * level. BuildLayout makes the columns in m_context and empties the list, and Compute then fills
 * them for the chosen client type and period. Changing a control only lays the table out anew; the
 * figures come with the next computation. Activate and Discard close the context, so a layout has
 * to exist again before rows can be computed, which Compute checks for itself.
 */
#include "reports/FormReportOrder.h"

#include <commctrl.h>

#include <set>
#include <string>

#include "app/CommandBarButtons.h"
#include "clients/FormClientDetail.h"
#include "framework/ComboFill.h"
#include "framework/FrameworkState.h"
#include "reports/ReportPreview.h"
#include "resources/ProductIds.h"
#include "resources/ReportIds.h"
#include "tables/ClientTables.h"

DEFINE_CLASS_RECORD(CFormReportOrder, CFormRecordsetFilter);

CFormReportOrder g_formReportOrder;

namespace {

// Command bar: filter row, clear filters | apply | preview | export.
constexpr unsigned kButtons = 0x3818;
constexpr unsigned kSeparators = 0x1C;
constexpr int kClientType = 10;  // Type of a client

}  // namespace

// The base class gets no grid descriptor, because the columns are not known yet. The template and
// list control are therefore set by hand, in the descriptor of m_context and in m_templateId.
CFormReportOrder::CFormReportOrder()
    : CReportListForm(nullptr, nullptr), m_context(this), m_clients(&g_dbfClient, CDbfClient::kIdClient) {
    StampClassRecord();
    m_contextName = "form_order_report";
    m_context.m_descriptor.templateId = IDD_REPORT_TURNOVER;
    m_context.m_descriptor.listControlId = IDC_REPORT_TURNOVER_LIST;
    m_templateId = IDD_REPORT_TURNOVER;
}

INT_PTR CFormReportOrder::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CReportListForm::OnInitDialog(wParam, creation);
    m_mode &= ~static_cast<unsigned>(kModeAdd | kModeDelete);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    // Has to follow the base call, as FillCombos returns at once while there is no window.
    FillCombos();
    return result;
}

// Can be called repeatedly: both lists are emptied first, and both choices go back to the first
// entry. Setting the selection by message sends no CBN_SELCHANGE, so filling does not run
// BuildLayout through OnCommand.
void CFormReportOrder::FillCombos() {
    if (!m_hWnd) return;
    HWND level = GetDlgItem(m_hWnd, IDC_REPORT_TURNOVER_LEVEL);
    SendMessageW(level, CB_RESETCONTENT, 0, 0);
    CString levels;
    levels.LoadResourceText(g_hInstance, IDS_REPORT_LEVELS);
    FillComboFromList(level, levels.Text());
    SendMessageW(level, CB_SETCURSEL, 0, 0);

    HWND type = GetDlgItem(m_hWnd, IDC_REPORT_TURNOVER_TYPE);
    SendMessageW(type, CB_RESETCONTENT, 0, 0);
    CString all;
    all.LoadResourceText(g_hInstance, IDS_ALL_GROUPS);
    // Item data 0 marks the entry for all types and 1 a real type. ChosenClientType goes by this
    // mark, so a client type spelled like the caption would still work as a filter. CB_ADDSTRING
    // returns the index where the text landed, which keeps the mark on the right entry in a sorted
    // combo too.
    SendMessageW(type, CB_SETITEMDATA, SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(all.Text())), 0);
    // The set drops repeated types and keeps them in order: clients of types B, A, B give the
    // entries A and B. Clients without a type add nothing.
    std::set<std::wstring> types;
    CRecordsetMaster clients(&g_dbfClient);
    for (bool on = clients.MoveFirst(); on; on = clients.MoveNext()) {
        const CString& text = clients.GetField(kClientType).GetText();
        if (!text.IsEmpty()) types.insert(text.Text());
    }
    for (const std::wstring& t : types)
        SendMessageW(type, CB_SETITEMDATA, SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str())), 1);
    SendMessageW(type, CB_SETCURSEL, 0, 0);
}

int CFormReportOrder::Activate(CFormWnd* previous, unsigned flags) {
    // Filled again on every visit, so types given to clients in the meantime appear; the earlier
    // choice of level and type is lost by this.
    FillCombos();
    m_clients.Reset();
    const int shown = CReportListForm::Activate(previous, flags);
    // The table is laid out again and computed when the controls are filled right after.
    m_context.Close();
    return shown;
}

int CFormReportOrder::ChosenLevel() const {
    if (!m_hWnd) return 0;
    const LRESULT item = SendDlgItemMessageW(m_hWnd, IDC_REPORT_TURNOVER_LEVEL, CB_GETCURSEL, 0, 0);
    // The level is the item data of the selected entry, not its index. No window or no selection
    // means level 0.
    return item == CB_ERR ? 0 : static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_REPORT_TURNOVER_LEVEL, CB_GETITEMDATA, item, 0));
}

CString CFormReportOrder::ChosenClientType() const {
    CString text;
    if (!m_hWnd) return text;
    HWND combo = GetDlgItem(m_hWnd, IDC_REPORT_TURNOVER_TYPE);
    const LRESULT item = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // An empty result stands for all client types, and also covers a missing window or selection.
    if (item == CB_ERR || SendMessageW(combo, CB_GETITEMDATA, item, 0) == 0) return text;
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, item, 0);
    // Covers both an empty entry and CB_ERR, which is negative, before the length is used as a
    // buffer size; one more character is then reserved for the terminating zero.
    if (length <= 0) return text;
    wchar_t* buffer = text.GetBuffer(static_cast<int>(length) + 1);
    if (buffer) SendMessageW(combo, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer();
    return text;
}

ReportPeriod CFormReportOrder::ChosenPeriod() const {
    if (!m_hWnd) return ReportPeriod{};
    return ReportPeriod::FromPickers(GetDlgItem(m_hWnd, IDC_REPORT_TURNOVER_FROM), GetDlgItem(m_hWnd, IDC_REPORT_TURNOVER_TO));
}

// Rows of the old layout are dropped and the sorted source forgotten before the columns change,
// since both belong to the old columns. The zero item count comes last and keeps the list from
// asking for rows that are not computed yet.
void CFormReportOrder::BuildLayout() {
    if (m_master) (void)m_master->DiscardTableChanges();
    ForgetSortedSource();
    m_report.BuildLayout(m_context, ChosenLevel(), reinterpret_cast<uintptr_t>(&g_formClientDetail));
    SetItemCount(0);
}

void CFormReportOrder::Compute() {
    // A layout already made by a change of the controls is used as it is.
    if (m_context.m_count == 0) BuildLayout();
    m_report.Compute(m_context, ChosenClientType(), ChosenPeriod());
}

void CFormReportOrder::Discard() {
    (void)m_context.m_master.DiscardTableChanges();
    // The rows are discarded while the context is still open, then the context itself is closed.
    m_context.Close();
}

void CFormReportOrder::ShowPreview() { CReportPreview::Show(this, IDS_REPORT_TURNOVER_TITLE, ChosenPeriod().Subtitle()); }

LRESULT CFormReportOrder::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The new layout is in place before the base class sees the notification. The low word holds
    // the control and the high word the event, so other events of these combos pass by.
    if (HIWORD(wParam) == CBN_SELCHANGE && (id == IDC_REPORT_TURNOVER_TYPE || id == IDC_REPORT_TURNOVER_LEVEL)) BuildLayout();
    return CReportListForm::OnCommand(wParam, lParam);
}

LRESULT CFormReportOrder::OnNotify(WPARAM wParam, NMHDR* header) {
    // Reacts when the drop-down calendar closes, not to each change of date while the user is
    // browsing in it.
    if (header && header->code == DTN_CLOSEUP &&
        (header->idFrom == IDC_REPORT_TURNOVER_FROM || header->idFrom == IDC_REPORT_TURNOVER_TO))
        BuildLayout();
    return CReportListForm::OnNotify(wParam, header);
}

CString CFormReportOrder::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    if (m_columns.PositionToColumn(position) == CTurnoverReport::kColumnClient) {
        if (!recordset || !recordset->IsOnRow()) return CString();
        return m_clients.Text(recordset->GetField(CTurnoverReport::kColumnClient).GetText().Text(), CDbfClient::kName);
    }
    return CReportListForm::FormatCellText(recordset, value, position);
}
