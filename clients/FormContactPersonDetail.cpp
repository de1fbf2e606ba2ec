/*
 * Shows and edits the contact person on which the shared cursor g_rsContactPerson stands, as a
 * page or as a modal dialog. ExchangeData moves values both ways between that row and the
 * controls: direction 0 fills the controls, a saving call writes them back. OnClientBox first
 * saves what was typed, then changes the row's client and fills the controls again. OnCommand
 * steps between rows, closes the page or, in the modal dialog, commits the changes before it ends
 * with a result.
 */
#include "clients/FormContactPersonDetail.h"

#include "clients/ClientServices.h"
#include "clients/FormClientSelect.h"
#include "database/StPreserve.h"
#include "foundation/DX.h"
#include "framework/CtlCommandBar.h"
#include "framework/DetailCommand.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/UpdateOrTell.h"
#include "resources/ClientPersonsIds.h"
#include "resources/StringIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedLookups.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormContactPersonDetail, CFormWnd);

CFormContactPersonDetail g_formContactPersonDetail;

namespace {

constexpr int kMenuId = 79;
constexpr int kIdClient = 10;

// Column 10, the client, is not in this table because the box and the chooser set it, not an edit.
const ControlColumn kEdits[] = {
    {IDC_CPERSON_ID, 7},  {IDC_CPERSON_NAME, 8}, {IDC_CPERSON_POSITION, 9}, {IDC_CPERSON_TEL, 11},
    {IDC_CPERSON_MOBILE, 12}, {IDC_CPERSON_FAX, 13}, {IDC_CPERSON_EMAIL, 14},
};
constexpr int kEditCount = static_cast<int>(sizeof(kEdits) / sizeof(kEdits[0]));

void* g_recordsets[] = {&g_rsContactPerson, nullptr};

}  // namespace

CFormContactPersonDetail::CFormContactPersonDetail(bool modal)
    : CFormWnd(modal ? IDD_CONTACT_PERSON_MODAL : IDD_CONTACT_PERSON_DETAIL, modal ? kModalStyle : kDetailStyle,
               kMenuId),
      m_modal(modal) {
    StampClassRecord();
    m_contextName = "form_ContactPerson_detail";
    m_mode |= kModeFollowParent;  // the list it is opened from decides what may change
}

void* const* CFormContactPersonDetail::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_recordsets : nullptr;
}

INT_PTR CFormContactPersonDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    if (HasOwnToolbar()) {
        // First, previous, next, last.
        static const WORD kButtons[] = {CtlCommandBar::kOwnImage + 5, CtlCommandBar::kOwnImage + 6,
                                        CtlCommandBar::kOwnImage + 7, CtlCommandBar::kOwnImage + 8, 0};
        m_commandBar.AddButtons(kButtons);
    }
    if (m_modal) ExchangeData(0);
    return result;
}

// Returns 0 when there is no window or the changed row could not be written, otherwise 1, also
// when there is no row to save.
int CFormContactPersonDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    const bool onRow = g_rsContactPerson.IsOnRow();
    HWND box = GetDlgItem(m_hWnd, IDC_CPERSON_CLIENT);
    if (!dx.IsSaving()) {
        const bool hasClient = onRow && !g_rsContactPerson.GetField(kIdClient).GetText().IsEmpty();
        SendMessageW(box, BM_SETCHECK, hasClient ? BST_CHECKED : BST_UNCHECKED, 0);
        // The box can be used only on a row, in change mode and when the list has not fixed the
        // client.
        EnableWindow(box, onRow && m_clientChoice == 1 && (m_mode & kModeChange));
    } else if (onRow && SendMessageW(box, BM_GETCHECK, 0, 0) != BST_CHECKED &&
               !g_rsContactPerson.GetField(kIdClient).GetText().IsEmpty()) {
        g_rsContactPerson.GetField(kIdClient).SetText(L"");
        // The edits may be untouched, so the cleared client has to be reported as a change itself
        // for UpdateIfExchanged to write the row.
        dx.SetChanged();
    }
    g_rsContactPerson.LimitEditLengths(dx, kEdits, kEditCount);
    for (const ControlColumn& edit : kEdits)
        g_rsContactPerson.ExchangeEditText(dx, GetDlgItem(m_hWnd, edit.controlId), edit.column);
    // A changed person is written at once.
    const bool written = !dx.IsSaving() || !onRow || g_rsContactPerson.UpdateIfExchanged(dx);
    // Runs after a save as well, so the address goes away together with a client just released.
    ShowClientBlock();
    return written ? 1 : 0;
}

void CFormContactPersonDetail::ShowClientBlock() {
    CString text;
    if (g_rsContactPerson.IsOnRow()) {
        const CString idClient = g_rsContactPerson.GetField(kIdClient).GetText();
        CString* block = !idClient.IsEmpty() && FindSharedClient(idClient.Text())
                             ? FormatClientAddressBlock(SharedClientCursor)
                             : nullptr;
        // An id that finds no client is shown as it is; without a client or a row the text is
        // emptied.
        text = block ? *block : idClient;
    }
    SetDlgItemTextW(m_hWnd, IDC_CPERSON_CLIENT_BLOCK, text.Text());
}

// The row's IDClient decides the branch, not the tick, which the click may have changed. The
// closing ExchangeData(0) sets the box from the row again, so a cancelled chooser leaves it
// unticked.
void CFormContactPersonDetail::OnClientBox() {
    if (!m_hWnd || !g_rsContactPerson.IsOnRow()) return;
    if (!g_rsContactPerson.GetField(kIdClient).GetText().IsEmpty()) {
        // Unticked: the save lets the client go.
        SendDlgItemMessageW(m_hWnd, IDC_CPERSON_CLIENT, BM_SETCHECK, BST_UNCHECKED, 0);
        (void)ExchangeData(1);
    } else {
        (void)ExchangeData(1);  // what was typed so far stays
        CFormClientSelect chooser(1, 0);
        if (chooser.RunModalOverMainWindow() == 1 && chooser.m_clients.IsOnRow() && g_rsContactPerson.IsOnRow()) {
            const CString chosen = chooser.m_clients.GetField(CDbfClient::kIdClient).GetText();
            g_rsContactPerson.GetField(kIdClient).SetText(chosen.Text());
            UpdateOrTell(g_rsContactPerson, m_hWnd);
        }
    }
    ExchangeData(0);
}

LRESULT CFormContactPersonDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Codes 0 and 1 are a click or menu choice and an accelerator; higher ones, such as text
    // changes in the edits, go to the base.
    if (HIWORD(wParam) > 1) return CFormWnd::OnCommand(wParam, lParam);
    const DetailCommand detail = DetailCommand::Read(wParam);
    if (detail.IsStep()) {
        MoveDetailRecord(this, &g_rsContactPerson, detail.step);
        return 1;
    }
    const int command = LOWORD(wParam);
    switch (command) {
        case IDOK:
        case IDCANCEL: {
            if (!m_modal) return CloseDetailForm(this, detail.how);
            (void)ExchangeData(1);
            // Read before the commit, which may throw the row away; Find below needs the id
            // afterwards.
            const CString rowId =
                g_rsContactPerson.IsOnRow() ? g_rsContactPerson.GetField(0).GetText() : CString();
            int committed = 0;
            {
                StPreserveROWID keep(&g_rsContactPerson);
                committed = CommitDependentChanges(detail.IsOk() ? 1 : IDS_KEEP_CHANGES_QUESTION, this,
                                                   &g_rsContactPerson);
            }
            if (!committed) return 1;  // the question was cancelled or the save failed: the dialog stays
            // Kept when the person is still there after the changes were saved or thrown away.
            const bool kept = !rowId.IsEmpty() && g_rsContactPerson.Find(rowId.Text(), ColumnKey(0));
            // A person who still exists gives 1 even after Cancel: command 2 returns 1 when Find
            // succeeds and 2 when it does not.
            EndDialog(m_hWnd, kept ? 1 : command);
            return 1;
        }
        case IDC_CPERSON_CLIENT:
            OnClientBox();
            return 1;
        default:
            return CFormWnd::OnCommand(wParam, lParam);
    }
}
