/*
 * Lists the users offered on this device and opens the detail form from a row. The right A decides
 * two things separately: Activate grants adding and deleting, and ResetFilter lifts the
 * restriction to the user's own row.
 */
#include "app/FormUserList.h"

#include "app/AccessRights.h"
#include "app/CommandBarButtons.h"
#include "app/Configuration.h"
#include "app/CurrentUser.h"
#include "app/FormUserDetail.h"
#include "database/Criteria.h"
#include "resources/ListFormIds.h"
#include "resources/ShellIds.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"

DEFINE_CLASS_RECORD(CFormUserList, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;

GridColumn g_userColumns[] = {GridColumnOf(CDbfUser::kUserUid), GridColumnOf(CDbfUser::kName),
                              GridColumnOf(CDbfUser::kComment)};

GridDescriptor g_userGrid = {IDS_USER_COLUMNS, 3, g_userColumns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                             IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

}  // namespace

CFormUserList g_formUserList;

// The three criteria form a chain in which each owns the next, so it is built from the last to the
// first. With the device identifier D5 the mask is *D5,* and matches a mark such as D4,D5, in the
// column.
void FilterUsersForDevice(CRecordsetMaster& users) {
    users.SetCriteria(-1, nullptr, 0, false);
    CString mask(L"*");
    mask.AppendString(GetDeviceId());
    mask.AppendText(L",*");
    auto forDevice = std::make_unique<CCriteriaString>(mask.Text(), CCriteria::kMatches);
    auto unmarked = std::make_unique<CCriteriaString>(L"", CCriteria::kEqual, 0, std::move(forDevice));
    users.SetCriteria(CDbfUser::kHasPda, std::make_unique<CCriteriaString>(L"1", CCriteria::kEqual, 0, std::move(unmarked)), 0, true);
}

CFormUserList::CFormUserList() : CFormRecordsetFilter(&g_userGrid, &g_rsUser, nullptr, &g_formUserDetail) {
    StampClassRecord();
    m_contextName = "form_user_list";
    m_mode |= kModeRowsOpenDetail;
}

// The right is read at each activation, so the add and delete modes follow the user logged in at
// that time.
int CFormUserList::Activate(CFormWnd* previous, unsigned flags) {
    const unsigned administrator = UserHasRights(L"A") ? (kModeAdd | kModeDelete) : 0;
    SetModeFlags(administrator, kModeAdd | kModeDelete);
    return CFormRecordsetFilter::Activate(previous, flags);
}

void CFormUserList::ResetFilter() {
    // This call clears the master's criteria, so the restriction to one user has to be set after
    // it.
    FilterUsersForDevice(g_rsUser);
    // Anybody but an administrator sees only himself.
    if (!UserHasRights(L"A"))
        g_rsUser.SetCriteria(CDbfUser::kUserUid,
                             std::make_unique<CCriteriaString>(g_currentUser.m_userUid.Text(), CCriteria::kEqual), 0, false);
}

INT_PTR CFormUserList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    // New and delete.
    SetCommandBarButtons(this, 0x6, 0, 0);
    return result;
}
