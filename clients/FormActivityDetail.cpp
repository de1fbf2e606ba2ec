/*
 * Moves one activity between the current row of the shared g_rsActivity and the controls of its
 * detail window. ExchangeData(0) loads the controls and refills the type combo; any other
 * direction reads them back and updates the row if something changed. A click on the client or
 * product box changes the key in the row, stores it and reloads the window. The form is one global
 * object, so the opening list sets m_visitKey and m_clientChoice on it beforehand: the first
 * affects the types offered and the visit stored on saving, the second whether the client box is
 * enabled.
 */
#include "clients/FormActivityDetail.h"

#include <commctrl.h>

#include "clients/ActivityLinks.h"
#include "clients/ActivityRules.h"
#include "clients/ClientServices.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/DetailCommand.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "framework/UpdateOrTell.h"
#include "resources/ActivityIds.h"
#include "tables/ClientTables.h"
#include "tables/DbfGroup.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"

DEFINE_CLASS_RECORD(CFormActivityDetail, CFormWnd);

CFormActivityDetail g_formActivityDetail;

namespace {

constexpr unsigned kDetailStyle = 0x800A001;
constexpr int kMenuId = 79;
constexpr int kVisitType = 17;

// Ends with a null pointer instead of carrying a count.
void* g_activityRecordsets[] = {&g_rsActivity, nullptr};

using namespace activity;

// The row test comes first, so no field is read while the recordset stands on no row; such a
// recordset counts as having an empty column.
bool IsOn(CRecordset& rows, int column) { return rows.IsOnRow() && !rows.GetField(column).GetText().IsEmpty(); }

}  // namespace

CFormActivityDetail::CFormActivityDetail() : CFormWnd(IDD_ACTIVITY_DETAIL, kDetailStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_activity_detail";
}

void* const* CFormActivityDetail::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_activityRecordsets : nullptr;
}

// Fills the combo and m_typeIds side by side: item i of the combo has the key m_typeIds[i], which
// is how saving turns the selection back into a key. Both must get their entries in the same
// order, and the combo must not sort its items.
void CFormActivityDetail::FillTypes() {
    m_typeIds.clear();
    HWND combo = GetDlgItem(m_hWnd, IDC_ACTIVITY_TYPE);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    std::vector<TypeChoice> types;
    if (g_dbfActivityType.IsOpen()) {
        CRecordsetMaster rows(&g_dbfActivityType);
        replication::ResetRecordsetCriteria(rows, false);
        if (rows.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) > 0)
            for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
                types.push_back({rows.GetField(kTypeId).GetText(), rows.GetField(kTypeName).GetText(),
                                 rows.GetField(kTypeParent).GetText()});
    }
    // The visit the detail works for decides which types it offers; an unknown visit limits nothing.
    CString visitType;
    // Passed on separately from visitType, because a visit that was found but has an empty type is
    // a different case from a visit that was not found.
    bool visitFound = false;
    if (!m_visitKey.IsEmpty() && g_dbfVisit.IsOpen()) {
        CRecordsetMaster visits(&g_dbfVisit);
        if (visits.Find(m_visitKey.Text(), ColumnKey(0))) {
            visitFound = true;
            visitType = visits.GetField(kVisitType).GetText();
        }
    }
    // The row's present type goes into the choice of types as well, so OfferedTypes knows which
    // one the activity already has.
    const CString current = IsOn(g_rsActivity, kType) ? g_rsActivity.GetField(kType).GetText() : CString();
    const std::vector<size_t> offered = OfferedTypes(types, visitType.Text(), visitFound, current.Text());
    for (size_t i : offered) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(types[i].name.Text()));
        m_typeIds.push_back(types[i].id);
    }
    if (offered.empty() && !current.IsEmpty()) {
        // A type the code list no longer has: shown by its key, so saving keeps it.
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(current.Text()));
        m_typeIds.push_back(current);
    }
    // Stays -1 when no item has the row's type, and CB_SETCURSEL with -1 leaves the combo without
    // a selection, the state Validate looks for.
    int chosen = -1;
    for (size_t i = 0; i < m_typeIds.size(); ++i)
        if (m_typeIds[i].Equals(current.Text())) chosen = static_cast<int>(i);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// Returns 0 without a window or when the final update gives 0, otherwise 1. The date pickers and
// the comment go through the same calls in both directions; the boxes, the type and the address
// texts are handled separately for loading and saving.
int CFormActivityDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    const bool onRow = g_rsActivity.IsOnRow();
    if (!direction) {
        CheckDlgButton(m_hWnd, IDC_ACTIVITY_CLIENT, IsOn(g_rsActivity, kIdClient) ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hWnd, IDC_ACTIVITY_PRODUCT, IsOn(g_rsActivity, kIdProduct) ? BST_CHECKED : BST_UNCHECKED);
        // The client can be changed when the opening list left it free (m_clientChoice 1) and the
        // form is in change mode.
        EnableWindow(GetDlgItem(m_hWnd, IDC_ACTIVITY_CLIENT), onRow && m_clientChoice == 1 && (m_mode & kModeChange));
        FillTypes();
    }
    g_rsActivity.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_ACTIVITY_DUE), kDueDate, -1);
    g_rsActivity.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_ACTIVITY_CREATED), kCreatedDate, -1);
    g_rsActivity.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_ACTIVITY_VALID_UNTIL), kValidUntil, -1);
    g_rsActivity.ExchangeDateTimePicker(dx, GetDlgItem(m_hWnd, IDC_ACTIVITY_REMINDER), kReminderDate, -1);
    g_rsActivity.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_ACTIVITY_COMMENT), kComment);
    if (!direction) {
        CString block;
        if (IsOn(g_rsActivity, kIdClient)) {
            const CString idClient = g_rsActivity.GetField(kIdClient).GetText();
            // A cursor of its own looks up the client, so the search does not move a shared one.
            // If the client is not found, its bare key is shown instead of the address.
            CRecordsetMaster clients(&g_dbfClient);
            CString* formatted = nullptr;
            if (g_dbfClient.IsOpen() && clients.Find(idClient.Text(), ColumnKey(CDbfClient::kIdClient)))
                formatted = FormatClientAddressBlock(clients);
            block = formatted ? CString(formatted->Text()) : idClient;
        }
        SetDlgItemTextW(m_hWnd, IDC_ACTIVITY_CLIENT_TEXT, block.Text());
        const CString name =
            IsOn(g_rsActivity, kIdProduct) ? GetActivityProductName(g_rsActivity.GetField(kIdProduct).GetText().Text())
                                           : CString();
        SetDlgItemTextW(m_hWnd, IDC_ACTIVITY_PRODUCT_TEXT, name.Text());
        return 1;
    }
    // Without a current row there is nothing to store the type, keys or visit in, and that counts
    // as success.
    if (!onRow) return 1;
    // CB_GETCURSEL gives -1 when nothing is selected; the range test then leaves the stored type
    // as it is.
    const LRESULT chosen = SendDlgItemMessageW(m_hWnd, IDC_ACTIVITY_TYPE, CB_GETCURSEL, 0, 0);
    if (chosen >= 0 && static_cast<size_t>(chosen) < m_typeIds.size()) {
        const CString& type = m_typeIds[static_cast<size_t>(chosen)];
        // Writing just a differing value keeps the exchange unmarked when nothing was edited, so
        // UpdateIfExchanged can tell the two cases apart.
        if (!g_rsActivity.GetField(kType).GetText().Equals(type.Text())) {
            g_rsActivity.GetField(kType).SetText(type.Text());
            dx.SetChanged();
        }
    }
    // Unticked boxes clear their key.
    for (const auto& box : {std::pair{IDC_ACTIVITY_CLIENT, static_cast<int>(kIdClient)},
                            std::pair{IDC_ACTIVITY_PRODUCT, static_cast<int>(kIdProduct)}}) {
        // Works in one direction: an unticked box empties a filled key, while a ticked box over an
        // empty key changes nothing, as the key itself comes from the toggle methods.
        if (IsDlgButtonChecked(m_hWnd, box.first) != BST_CHECKED && IsOn(g_rsActivity, box.second)) {
            g_rsActivity.GetField(box.second).SetText(L"");
            dx.SetChanged();
        }
    }
    // A filled kDueDate is what marks the activity as done. It is read from the row, so this must
    // stay after the date pickers have been exchanged; otherwise the visit would be decided by the
    // old date.
    const bool done = !g_rsActivity.GetField(kDueDate).GetText().IsEmpty();
    const CString visit =
        VisitOnSave(done, g_rsActivity.GetField(kIdVisit).GetText().Text(), m_visitKey.Text());
    if (!g_rsActivity.GetField(kIdVisit).GetText().Equals(visit.Text())) {
        g_rsActivity.GetField(kIdVisit).SetText(visit.Text());
        dx.SetChanged();
    }
    return g_rsActivity.UpdateIfExchanged(dx) ? 1 : 0;
}

// Returns 1 to let the form go on and 0 to hold it, with the focus put on the type combo.
int CFormActivityDetail::Validate() {
    if (m_cancelling || !m_hWnd) return 1;
    const LRESULT chosen = SendDlgItemMessageW(m_hWnd, IDC_ACTIVITY_TYPE, CB_GETCURSEL, 0, 0);
    // An empty type list passes too: with nothing to choose from, asking for a type would keep the
    // user from ever confirming the form.
    if (m_typeIds.empty() || chosen >= 0) return 1;
    CString text;
    text.LoadResourceText(g_hInstance, IDS_ACTIVITY_NO_TYPE);
    seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(m_hWnd, IDC_ACTIVITY_TYPE));
    return 0;
}

void CFormActivityDetail::ToggleClient() {
    if (!g_rsActivity.IsOnRow()) return;
    // Clearing goes through the box: it is unticked first and the saving exchange then empties the
    // key, together with storing the other edits.
    if (IsOn(g_rsActivity, kIdClient)) {
        CheckDlgButton(m_hWnd, IDC_ACTIVITY_CLIENT, BST_UNCHECKED);
        (void)ExchangeData(1);
    } else {
        // After a choice the window is saved before the key is set. The reload at the end refills
        // the controls from the row, so edits not yet saved there would be lost. If the choice is
        // cancelled, the reload puts the tick back in line with the empty key.
        CString chosen;
        if (ChooseClient(false, &chosen) == 1 && !chosen.IsEmpty()) {
            (void)ExchangeData(1);
            g_rsActivity.GetField(kIdClient).SetText(chosen.Text());
        }
    }
    UpdateOrTell(g_rsActivity, m_hWnd);
    (void)ExchangeData(0);
}

void CFormActivityDetail::ToggleProduct() {
    if (!g_rsActivity.IsOnRow()) return;
    // Same steps as in ToggleClient, for the product key.
    if (IsOn(g_rsActivity, kIdProduct)) {
        CheckDlgButton(m_hWnd, IDC_ACTIVITY_PRODUCT, BST_UNCHECKED);
        (void)ExchangeData(1);
    } else {
        CString chosen;
        if (PickActivityProduct(&chosen) == 1 && !chosen.IsEmpty()) {
            (void)ExchangeData(1);
            g_rsActivity.GetField(kIdProduct).SetText(chosen.Text());
        }
    }
    UpdateOrTell(g_rsActivity, m_hWnd);
    (void)ExchangeData(0);
}

// The two boxes are handled first, then closing, then the other detail commands on the activity
// row; what remains goes to the base form.
LRESULT CFormActivityDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_ACTIVITY_CLIENT && code == BN_CLICKED) {
        ToggleClient();
        return 1;
    }
    if (id == IDC_ACTIVITY_PRODUCT && code == BN_CLICKED) {
        ToggleProduct();
        return 1;
    }
    const DetailCommand command = DetailCommand::Read(wParam);
    if (command.IsClose()) {
        // Cancel must always be able to leave; only OK asks for a type.
        m_cancelling = !command.IsOk();
        (void)CloseDetailForm(this, command.how);
        // The form object outlives this closing, so a flag left set would let a later OK pass
        // without a type.
        m_cancelling = false;
        return 1;
    }
    if (HandleDetailCommand(this, &g_rsActivity, command)) return 1;
    return CFormWnd::OnCommand(wParam, lParam);
}
