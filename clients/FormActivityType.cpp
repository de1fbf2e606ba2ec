/*
 * Lists the activity types and edits one of them in a detail page. Both work on the shared
 * recordset g_rsActivityType, so the detail shows and writes the row that recordset stands on,
 * with no key passed between them. Each activation of the list or the detail sets the four low
 * mode bits from AllowedMode, and the detail's ExchangeData tests kModeChange before it takes
 * typed text. A new row gets its key in InitNewRecord. OK and Cancel on either page end in
 * CloseListForm on the list.
 */
#include "clients/FormActivityType.h"

#include "app/AccessRights.h"
#include "app/CommandBarButtons.h"
#include "clients/ActivityRules.h"
#include "database/IdGenerator.h"
#include "database/Replication.h"
#include "foundation/DX.h"
#include "framework/DetailCommand.h"
#include "framework/UpdateOrTell.h"
#include "resources/ActivityIds.h"
#include "resources/ListFormIds.h"
#include "resources/StringIds.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormActivityType, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr unsigned kDetailStyle = 0x800A001;
constexpr int kMenuId = 79;

GridColumn g_typeColumns[] = {GridColumnOf(activity::kTypeId), GridColumnOf(activity::kTypeName)};
GridDescriptor g_typeGrid = {IDS_ACTIVITY_TYPE_COLUMNS, 2, g_typeColumns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                             IDC_LIST_VIEW, 0, 1, 2};
// GetDependentTable returns this array without a count, so the closing null marks its end.
void* g_typeRecordsets[] = {&g_rsActivityType, nullptr};

}  // namespace

CFormActivityType::CFormDetail g_formActivityTypeDetail;
CFormActivityType g_formActivityType;

unsigned CFormActivityType::AllowedMode() { return UserHasRights(L"A") ? 15u : 8u; }

CFormActivityType::CFormActivityType()
    : CFormRecordsetFilter(&g_typeGrid, &g_rsActivityType, nullptr, &g_formActivityTypeDetail) {
    StampClassRecord();
    m_contextName = "form_activity_type_list";
    m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
}

INT_PTR CFormActivityType::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, 0x6, 0, 0);
    return result;
}

int CFormActivityType::Activate(CFormWnd* previous, unsigned flags) {
    // Set before the base class activates, so that it already works with the rights of the current
    // user.
    SetModeFlags(AllowedMode(), 15);
    return CFormRecordsetFilter::Activate(previous, flags);
}

LRESULT CFormActivityType::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The high word is 0 for a button or menu and 1 for an accelerator. Higher values are
    // notifications of a control and go to the base class.
    if (HIWORD(wParam) <= 1 && (id == IDOK || id == IDCANCEL)) {
        (void)CloseListForm(this, id == IDOK ? 1 : 2);
        return 1;
    }
    return CFormRecordsetFilter::OnCommand(wParam, lParam);
}

void CFormActivityType::ResetFilter() {
    SetModeFlags(AllowedMode(), 15);
    replication::ResetRecordsetCriteria(g_rsActivityType, false);
}

// Expects the new row to exist already as the current one. The row either gets a generated key and
// is written, or is deleted again with a beep.
void CFormActivityType::InitNewRecord() {
    if (!g_rsActivityType.IsOnRow()) return;
    CString id;
    if (FAILED(GenerateIdForFormByResource(this, g_rsActivityType.Table(), activity::kTypeId, IDS_IDTEMPLATE_211, &id))) {
        // Every number of the template is taken: no type without a key.
        (void)g_rsActivityType.Delete();
        MessageBeep(MB_ICONHAND);
        return;
    }
    g_rsActivityType.GetField(activity::kTypeId).SetText(id.Text());
    UpdateOrTell(g_rsActivityType, m_hWnd);
}

// ---- Detail ------------------------------------------------------------------------------

CFormActivityType::CFormDetail::CFormDetail() : CFormWnd(IDD_ACTIVITY_TYPE, kDetailStyle, kMenuId) {
    m_contextName = "form_activity_type_detail";
}

void* const* CFormActivityType::CFormDetail::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_typeRecordsets : nullptr;
}

int CFormActivityType::CFormDetail::Activate(CFormWnd* previous, unsigned flags) {
    SetModeFlags(AllowedMode(), 15);
    return CFormWnd::Activate(previous, flags);
}

int CFormActivityType::CFormDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    const ControlColumn pairs[] = {{IDC_ACTIVITY_TYPE_ID, activity::kTypeId}, {IDC_ACTIVITY_TYPE_NAME, activity::kTypeName}};
    // Limits are needed only while the edits are being filled, before the user can type.
    if (!direction) g_rsActivityType.LimitEditLengths(dx, pairs, 2);
    const bool change = (m_mode & kModeChange) != 0;
    if (direction && !change) return 1;  // read-only: nothing typed is kept
    g_rsActivityType.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_ACTIVITY_TYPE_ID), activity::kTypeId);
    g_rsActivityType.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_ACTIVITY_TYPE_NAME), activity::kTypeName);
    if (!direction) {
        // Read-only instead of disabled: the text can still be selected and copied. The flag is
        // set on each fill, since the mode may have changed since the last one.
        for (int id : {IDC_ACTIVITY_TYPE_ID, IDC_ACTIVITY_TYPE_NAME})
            SendDlgItemMessageW(m_hWnd, id, EM_SETREADONLY, change ? FALSE : TRUE, 0);
        return 1;
    }
    return g_rsActivityType.UpdateIfExchanged(dx) ? 1 : 0;
}

LRESULT CFormActivityType::CFormDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    if (command.IsClose()) {
        // The detail is a page of the list: closing it closes the list with the changes of both.
        (void)CloseListForm(&g_formActivityType, command.how);
        return 1;
    }
    // The base class sees only the commands that the common detail handling has not taken.
    if (HandleDetailCommand(this, &g_rsActivityType, command)) return 1;
    return CFormWnd::OnCommand(wParam, lParam);
}
