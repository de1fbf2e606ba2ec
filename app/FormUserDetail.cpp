/*
 * Edits the current row of the user recordset and changes that user's password. ExchangeData
 * carries three text fields and an administrator box between the row and the window; the box is
 * one letter within a longer field. ChangePassword runs the nested dialog, which takes the stored
 * hash in m_hash and hands the new one back there, so the dialog itself does not touch the row.
 * Right A decides whether the form may be changed and whether the dialog asks for the current
 * password.
 */
#include "app/FormUserDetail.h"

#include "app/AccessRights.h"
#include "app/Password.h"
#include "app/ShellServices.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/CtlCommandBar.h"
#include "framework/DetailCommand.h"
#include "framework/FormRecordsetFilter.h"
#include "resources/ShellIds.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"

DEFINE_CLASS_RECORD(CFormUserDetail, CFormWnd);

CFormUserDetail g_formUserDetail;

namespace {

constexpr int kMenuId = 79;
// A null ends the list that GetDependentTable returns.
void* g_userRecordsets[] = {&g_rsUser, nullptr};

// Reads a control's whole text. One element more than the length is needed for the null that
// GetWindowTextW writes; the string is then cut to the count it returns, which may be smaller than
// the length announced.
CString EditText(HWND dialog, int id) {
    HWND edit = GetDlgItem(dialog, id);
    const int n = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), n + 1)));
    return CString(text.c_str());
}

bool Same(const CString& a, const wchar_t* b) { return lstrcmpW(a.Text(), b) == 0; }

bool HasLetter(const CString& letters, wchar_t letter) {
    for (int i = 0; i < letters.Length(); ++i)
        if (letters[i] == letter) return true;
    return false;
}

}  // namespace

// ---- The detail form -------------------------------------------------------------

CFormUserDetail::CFormUserDetail() : CFormWnd(IDD_USER_DETAIL, kDetailStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_user_detail";
}

INT_PTR CFormUserDetail::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    if (HasOwnToolbar()) {
        // First, previous, next, last; change password.
        static const WORD kButtons[] = {CtlCommandBar::kOwnImage + 5, CtlCommandBar::kOwnImage + 6,
                                        CtlCommandBar::kOwnImage + 7, CtlCommandBar::kOwnImage + 8,
                                        CtlCommandBar::kSeparator,    CtlCommandBar::kOwnImage + 15, 0};
        m_commandBar.AddButtons(kButtons);
    }
    return result;
}

int CFormUserDetail::Activate(CFormWnd* previous, unsigned flags) {
    // Asked at each activation, so the form follows the rights in force now: without right A the
    // change bit is cleared.
    SetModeFlags(UserHasRights(L"A") ? static_cast<unsigned>(kModeChange) : 0u, kModeChange);
    return CFormWnd::Activate(previous, flags);
}

int CFormUserDetail::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    CDX dx(m_hWnd, direction);
    g_rsUser.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_USER_ID), CDbfUser::kUserUid);
    g_rsUser.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_USER_NAME), CDbfUser::kName);
    g_rsUser.ExchangeEditText(dx, GetDlgItem(m_hWnd, IDC_USER_COMMENT), CDbfUser::kComment);

    // The administrator's box stands for the letter A among the user's letters.
    HWND box = GetDlgItem(m_hWnd, IDC_USER_ADMINISTRATOR);
    // Without a current row there are no letters to read or write. Loading clears the box so that
    // the tick of a user shown before does not remain.
    if (!g_rsUser.IsOnRow()) {
        if (!dx.IsSaving()) SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
        return 1;
    }
    CField& letters = g_rsUser.GetField(CDbfUser::kLetters);
    const CString held = letters.GetText();
    if (!dx.IsSaving()) {
        SendMessageW(box, BM_SETCHECK, HasLetter(held, L'A') ? BST_CHECKED : BST_UNCHECKED, 0);
        return 1;
    }
    const bool wanted = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // The field is rewritten only when the presence of A changes, and the other letters keep their
    // order: "BC" with the box ticked becomes "ABC", and "BAC" with the box cleared becomes "BC".
    if (wanted != HasLetter(held, L'A')) {
        CString changed;
        if (wanted) changed.AppendChar(L'A');
        for (int i = 0; i < held.Length(); ++i)
            if (held[i] != L'A') changed.AppendChar(held[i]);
        letters.SetText(changed.Text());
        // The letters were set directly on the field, so the exchange object has to be told of the
        // change before UpdateIfExchanged is asked to save.
        dx.SetChanged();
    }
    return g_rsUser.UpdateIfExchanged(dx) ? 1 : 0;
}

LRESULT CFormUserDetail::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand detail = DetailCommand::ReadId(LOWORD(wParam));
    if (detail.IsClose()) return CloseDetailForm(this, detail.how);
    if (HandleDetailCommand(this, &g_rsUser, detail)) return 1;
    switch (LOWORD(wParam)) {
        case kCmdChangePassword:
            ChangePassword();
            return 1;
        default:
            return CFormWnd::OnCommand(wParam, lParam);
    }
}

void CFormUserDetail::ChangePassword() {
    if (!g_rsUser.IsOnRow()) return;
    CFrmChangePassword dialog;
    dialog.m_hash = g_rsUser.GetField(CDbfUser::kPassword).GetText();
    // Any end other than OK leaves the row as it was. After OK, dependent changes are committed
    // only once the row's own update has succeeded.
    if (dialog.DoModalForm(this, nullptr) != IDOK) return;
    g_rsUser.GetField(CDbfUser::kPassword).SetText(dialog.m_hash.Text());
    if (g_rsUser.Update()) (void)CommitDependentChanges(1, this, &g_rsUser);
}

void* const* CFormUserDetail::GetDependentTable(int kind) {
    return kind == kRecordsets ? g_userRecordsets : nullptr;
}

// ---- The change-password dialog -------------------------------------------------

CFormUserDetail::CFrmChangePassword::CFrmChangePassword() : CFormWnd(IDD_CHANGE_PASSWORD, kDialogStyle, kMenuId) {
    // The edits start with placeholder text so that OnCommand can tell an untouched field from one
    // the user has emptied.
    m_current = kPlaceholder;
    m_new = kPlaceholder;
    m_confirm = kPlaceholder;
}

INT_PTR CFormUserDetail::CFrmChangePassword::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // Set before ExchangeData, which shows or hides controls by it.
    m_administrator = UserHasRights(L"A") != 0;
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    ExchangeData(0);
    return result;
}

int CFormUserDetail::CFrmChangePassword::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    if (direction == 1) {
        m_current = EditText(m_hWnd, IDC_PASSWORD_CURRENT);
        m_new = EditText(m_hWnd, IDC_PASSWORD_NEW);
        m_confirm = EditText(m_hWnd, IDC_PASSWORD_CONFIRM);
        return 1;
    }
    SetDlgItemTextW(m_hWnd, IDC_PASSWORD_CURRENT, m_current.Text());
    SetDlgItemTextW(m_hWnd, IDC_PASSWORD_NEW, m_new.Text());
    SetDlgItemTextW(m_hWnd, IDC_PASSWORD_CONFIRM, m_confirm.Text());
    // The current password is asked of a user who is no administrator; an
    // administrator sees the hash instead (the value of a fallback account).
    ShowWindow(GetDlgItem(m_hWnd, IDC_PASSWORD_CURRENT), m_administrator ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(m_hWnd, IDC_PASSWORD_CURRENT_LABEL), m_administrator ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(m_hWnd, IDC_PASSWORD_HASH), m_administrator ? SW_SHOW : SW_HIDE);
    // This comes last because setting the edits above raises EN_CHANGE, whose handler puts the
    // hash of that edit's text in this control. Here the stored hash replaces it.
    if (m_administrator) SetDlgItemTextW(m_hWnd, IDC_PASSWORD_HASH, m_hash.Text());
    return 1;
}

LRESULT CFormUserDetail::CFrmChangePassword::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const bool passwordEdit = id == IDC_PASSWORD_CURRENT || id == IDC_PASSWORD_NEW || id == IDC_PASSWORD_CONFIRM;
    if (passwordEdit && code == EN_SETFOCUS) {
        // Only the placeholder is cleared on entry, so text typed earlier survives a return to the
        // field.
        if (Same(EditText(m_hWnd, id), kPlaceholder)) SetDlgItemTextW(m_hWnd, id, L"");
        return 1;
    }
    if (passwordEdit && code == EN_CHANGE) {
        // Whichever edit changed, the hash of its text goes into the control at once; m_hash is
        // not touched until OK.
        SetDlgItemTextW(m_hWnd, IDC_PASSWORD_HASH, HashPassword(EditText(m_hWnd, id).Text()).Text());
        return 1;
    }
    if (id == IDCANCEL) {
        EndDialog(m_hWnd, IDCANCEL);
        return 1;
    }
    if (id != IDOK) return CFormWnd::OnCommand(wParam, lParam);

    ExchangeData(1);
    if (Same(m_new, kPlaceholder) || Same(m_confirm, kPlaceholder)) {
        EndDialog(m_hWnd, IDOK);  // nothing typed: the hash stays
        return 1;
    }
    const wchar_t* caption = ShellApplicationName().Text();
    // The current password is checked by hashing what was typed and comparing it with the stored
    // hash; right A skips this. A failure here or in the comparison below returns with the dialog
    // still open, so the user can try again.
    if (!m_administrator && !Same(HashPassword(m_current.Text()), m_hash.Text())) {
        seams::ShowMessageBox(m_hWnd, LoadTempString(IDS_WRONG_CURRENT_PASSWORD)->Text(), caption, MB_OK);
        return 1;
    }
    if (!Same(m_new, m_confirm.Text())) {
        seams::ShowMessageBox(m_hWnd, LoadTempString(IDS_PASSWORDS_DIFFER)->Text(), caption, MB_OK);
        return 1;
    }
    m_hash = HashPassword(m_new.Text());
    EndDialog(m_hWnd, IDOK);
    return 1;
}
