/*
 * Keeps the path of the backup file in one stored setting and starts the backup to it. The setting
 * is the shared state: ExchangeData moves it to and from the edit, ChooseBackupFile replaces it,
 * and RunBackup reads it and passes it to BackupData of the exchange form. An auto-starting form
 * posts itself the run command on activation, so its backup takes the same OnCommand branch as a
 * click on the button.
 */
#include "exchange/FormBackup.h"

#include "exchange/FormDataXchg.h"
#include "exchange/XchgBackup.h"
#include "foundation/FileDialog.h"
#include "framework/App.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "resources/ExchangeStepIds.h"

DEFINE_CLASS_RECORD(CFormBackup, CFormWnd);

namespace {

constexpr wchar_t kBackupPathSetting[] = L"BackupPath";
constexpr int kBackBarMenu = 79;

}  // namespace

CFormBackup::CFormBackup(bool autoStart) : CFormWnd(IDD_FORM_BACKUP, kStyle, kBackBarMenu), m_autoStart(autoStart) {
    StampClassRecord();
    m_contextName = "form_backup";
}

INT_PTR CFormBackup::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    ExchangeData(0);
    return CFormWnd::OnInitDialog(wParam, creation);
}

int CFormBackup::Activate(CFormWnd* previous, unsigned flags) {
    const int shown = CFormWnd::Activate(previous, flags);
    // Posted rather than called, so Activate returns before the backup begins. The zero high word
    // lets the command pass the filter in OnCommand.
    if (shown && m_autoStart && m_hWnd) PostMessageW(m_hWnd, WM_COMMAND, IDC_BACKUP_RUN, 0);
    return shown;
}

int CFormBackup::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    const CString path = SettingsStorePath();
    if (direction == 0) {
        CString file;
        (void)FormSettings().ReadText(path.Text(), kBackupPathSetting, file);
        SetDlgItemTextW(m_hWnd, IDC_BACKUP_FILE, file.Text());
        return 1;
    }
    // The count includes the terminating null, so up to 260 characters are read and longer text is
    // cut.
    wchar_t file[MAX_PATH + 1] = {};
    GetDlgItemTextW(m_hWnd, IDC_BACKUP_FILE, file, MAX_PATH + 1);
    return FormSettings().WriteText(path.Text(), kBackupPathSetting, file) ? 1 : 0;
}

void CFormBackup::ChooseBackupFile(const wchar_t* settingName) {
    const CString path = SettingsStorePath();
    CString file;
    if (!FormSettings().ReadText(path.Text(), settingName, file) || file.Length() == 0) file = L"Palvor.bkp";
    if (!ChooseSaveFile(m_hWnd, file, kBackupFileFilter)) return;
    (void)FormSettings().WriteText(path.Text(), settingName, file.Text());
    // The edit must show the new choice before RunBackup returns to OnCommand: an auto-starting
    // form then saves the edit, and old text there would overwrite the path just stored.
    ExchangeData(0);
}

void CFormBackup::RunBackup() {
    if (g_pApp) g_pApp->PumpMessages();
    // The path comes from the setting, not from the edit, so typed text counts only once
    // ExchangeData(1) has stored it.
    CString file;
    (void)FormSettings().ReadText(SettingsStorePath().Text(), kBackupPathSetting, file);
    if (file.Length() == 0) {
        ChooseBackupFile(kBackupPathSetting);
        return;
    }
    // Keeps mouse and keyboard input from the form while the backup runs; an exit added before the
    // matching call below would leave the form disabled.
    if (m_hWnd) EnableWindow(m_hWnd, FALSE);
    (void)FormDataXchg().BackupData(file.Text());
    if (m_hWnd) EnableWindow(m_hWnd, TRUE);
}

LRESULT CFormBackup::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == 0 || HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
            case IDOK:
                ExchangeData(1);
                return Navigate(kBack, 0, nullptr);
            case IDCANCEL:
                return Navigate(kBack, 0, nullptr);
            case IDC_BACKUP_CHOOSE:
                ChooseBackupFile(kBackupPathSetting);
                return 0;
            case IDC_BACKUP_RUN:
                RunBackup();
                if (m_autoStart) {
                    ExchangeData(1);
                    return Navigate(kBack, 0, nullptr);
                }
                return 0;
            default:
                break;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

CFormBackup& FormBackupModule() {
    static CFormBackup form(true);
    return form;
}

CFormBackup& FormBackupPage() {
    static CFormBackup form(false);
    return form;
}
