/*
 * Drives the form that exchanges data with the server: it checks the connection settings, offers
 * the exchange options and shows progress in two bars, one for the steps and one for the current
 * file. Activate reloads m_settings first, because CheckSettings judges those values and enables
 * the controls by them. ExchangeData moves m_fullInit, m_direction and m_syncFiles between the
 * fields and the controls. A start, whether clicked or posted by Activate, arrives in OnCommand
 * and calls Run. PrepareTransport copies the settings into m_transport, and ShowConnectionFailure
 * reports the address held there.
 */
#include "exchange/FormDataXchg.h"

#include <commctrl.h>

#include "database/Replication.h"
#include "database/SettingValue.h"
#include "exchange/FormDataXchgSettings.h"
#include "exchange/XchgTimeouts.h"
#include "foundation/AppName.h"
#include "foundation/Context.h"
#include "foundation/Seams.h"
#include "framework/App.h"
#include "framework/FrameworkState.h"
#include "platform/ScopedWin.h"
#include "resources/ExchangeIds.h"

DEFINE_CLASS_RECORD(CFormDataXchg, CFormWnd);

namespace {

CString LoadText(UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return text;
}

// The image of the program's own strip that the properties button shows.
constexpr int kPropertiesButton = 0x040F;
constexpr WPARAM kCmdProperties = 75;

}  // namespace

CFormDataXchg& FormDataXchg() {
    static CFormDataXchg form;
    return form;
}

CFormDataXchgSettings& FormDataXchgSettings() {
    static CFormDataXchgSettings form;
    return form;
}

// A missing program key and a key without an "Update" value both count as a first run. The null
// output arguments make the query a pure test of existence, so the value's content and type don't
// matter.
bool IsFirstRun() {
    ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return true;
    return RegQueryValueExW(key.Get(), L"Update", nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS;
}

CFormDataXchg::CFormDataXchg() : CFormWnd(IDD_DATA_XCHG, kStyle, IDM_DATA_XCHG) {
    StampClassRecord();
    m_contextName = "data_xchg";
    m_transport.SetView(this);
}

CFormDataXchg::~CFormDataXchg() = default;

// The subkey is appended to a temporary copy, so the shared key constant stays unchanged. A failed
// copy is passed on as null, which the caller has to expect.
CString* CFormDataXchg::GetSettingsPath() {
    CString* path = NewTempStringCopy(kProgramRegistryKey);
    if (path) path->AppendPathAscii("data_xchg");
    return path;
}

INT_PTR CFormDataXchg::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    // Both progress records hold the window handle, so they can't be filled before the dialog
    // exists.
    m_overall = {0, 0, 0, m_hWnd, IDC_XCHG_STEP_TEXT, IDC_XCHG_STEP_BAR};
    m_file = {0, 0, 0, m_hWnd, IDC_XCHG_FILE_TEXT, IDC_XCHG_FILE_BAR};
    if (m_commandBar.m_hWnd) {
        const WORD codes[] = {kPropertiesButton, 0};  // "Vlastnosti": command 75
        m_commandBar.AddButtons(codes);
    }
    return result;
}

void CFormDataXchg::PersistSettings(int direction) {
    // Only loading is done here; with another direction the call has no effect.
    if (direction == 0) m_settings.Load();
}

// The transport works on its own copies, so settings reloaded into m_settings reach it only when
// this runs again.
void CFormDataXchg::PrepareTransport() {
    m_transport.m_host = m_settings.host;
    m_transport.m_port = m_settings.port;
    m_transport.m_deviceId = m_settings.deviceId;
    m_transport.m_exportTimeout = GetSettingWord(kXchgSettingsPath, L"ExportTimeout", 420);
}

int CFormDataXchg::Activate(CFormWnd* previous, unsigned flags) {
    m_fullInit = false;
    m_direction = L'M';
    if (!CFormWnd::Activate(previous, flags)) return 0;
    // Settings changed on the settings form apply at once.
    m_settings.Load();
    CFormDataXchgSettings* settingsForm = &FormDataXchgSettings();
    // Coming back from the settings form suppresses the messages, so a user who has just left it
    // isn't asked at once to return there.
    const bool fromSettings = previous == settingsForm;
    if (!IsFirstRun()) {
        (void)CheckSettings(!fromSettings);
    } else if (!CheckSettings(false)) {
        // On a first run, incomplete settings lead straight to the settings form. If the user
        // comes back from it with them still incomplete, this form stays open with its start
        // button disabled, instead of the two forms sending the user back and forth.
        if (!fromSettings && g_mainFrameForm) {
            g_mainFrameForm->Navigate(settingsForm, 0, nullptr);
            return 1;
        }
    } else {
        m_autoStart = true;
    }
    CSettingValue sync(kXchgSettingsPath, L"SyncFiles");
    // Without a stored value m_syncFiles keeps what it had.
    if (sync.Exists()) m_syncFiles = sync.GetInt() != 0;
    if (m_autoStart && CheckSettings(false)) {
        // The first exchange of a new installation: everything from the server.
        m_autoStart = false;
        // The three messages are posted in this order so that both buttons are checked by the time
        // the start command is handled, which happens after Activate has returned.
        PostMessageW(GetDlgItem(m_hWnd, IDC_XCHG_FULL_INIT), BM_SETCHECK, BST_CHECKED, 0);
        PostMessageW(GetDlgItem(m_hWnd, IDC_XCHG_FROM_SERVER), BM_SETCHECK, BST_CHECKED, 0);
        PostMessageW(m_hWnd, WM_COMMAND, IDC_XCHG_START, 0);
    }
    return 1;
}

// Sending a full initialisation to the server also needs the "A" right. With valid settings and
// m_fullInit set, a user without that right can choose only the direction from the server.
void CFormDataXchg::EnableInitOptions(bool valid) {
    const bool admin = FrameworkUserHasRights(L"A") != 0;
    EnableWindow(GetDlgItem(m_hWnd, IDC_XCHG_TO_SERVER), valid && m_fullInit && admin);
    EnableWindow(GetDlgItem(m_hWnd, IDC_XCHG_FROM_SERVER), valid && m_fullInit);
}

int CFormDataXchg::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    HWND fullInit = GetDlgItem(m_hWnd, IDC_XCHG_FULL_INIT);
    if (direction == 0) {
        if (replication::CurrentUserAID().IsEmpty()) {
            // Nobody has logged in yet: only a full initialisation makes sense.
            m_fullInit = true;
            EnableWindow(fullInit, FALSE);
        }
        CheckDlgButton(m_hWnd, IDC_XCHG_FULL_INIT, m_fullInit ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hWnd, IDC_XCHG_SYNC_FILES, m_syncFiles ? BST_CHECKED : BST_UNCHECKED);
        // CheckRadioButton clears each button whose id lies between the two given, so these ids
        // must stay in ascending order with no unrelated button's id between them.
        CheckRadioButton(m_hWnd, IDC_XCHG_TO_SERVER, IDC_XCHG_FROM_SERVER,
                         m_direction == L'S' ? IDC_XCHG_TO_SERVER : IDC_XCHG_FROM_SERVER);
    } else {
        m_fullInit = IsDlgButtonChecked(m_hWnd, IDC_XCHG_FULL_INIT) == BST_CHECKED;
        m_syncFiles = IsDlgButtonChecked(m_hWnd, IDC_XCHG_SYNC_FILES) == BST_CHECKED;
        // If neither button is checked, m_direction keeps its value: S is to the server, M from
        // it.
        if (IsDlgButtonChecked(m_hWnd, IDC_XCHG_TO_SERVER) == BST_CHECKED) m_direction = L'S';
        else if (IsDlgButtonChecked(m_hWnd, IDC_XCHG_FROM_SERVER) == BST_CHECKED) m_direction = L'M';
    }
    EnableWindow(GetDlgItem(m_hWnd, IDC_XCHG_TO_SERVER), m_fullInit && FrameworkUserHasRights(L"A"));
    EnableWindow(GetDlgItem(m_hWnd, IDC_XCHG_FROM_SERVER), m_fullInit);
    return 1;
}

// Yes to a message opens the settings form and ends the check at once, leaving the controls as
// they were. No goes on to the next failed check: with a bad host and port 0, two refusals show
// two messages, then the start button is disabled and false returned. Without messages the checks
// just set the controls and the result.
bool CFormDataXchg::CheckSettings(bool showMessages) {
    struct Check {
        bool ok;
        UINT text;
    } checks[] = {
        {m_settings.deviceId.size() == static_cast<size_t>(CXchgTransport::kDeviceIdLength), IDS_XCHG_BAD_DEVICE_ID},
        {IsValidHostAddress(m_settings.host.c_str()), IDS_XCHG_BAD_HOST},
        {m_settings.port != 0, IDS_XCHG_NO_PORT},
    };
    bool valid = true;
    for (const Check& c : checks) {
        if (c.ok) continue;
        valid = false;
        if (!showMessages) continue;
        CString text = LoadText(c.text);
        if (seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_YESNO | MB_ICONERROR) == IDYES) {
            if (g_mainFrameForm) g_mainFrameForm->Navigate(&FormDataXchgSettings(), 0, nullptr);
            return false;
        }
    }
    if (m_hWnd) {
        EnableWindow(GetDlgItem(m_hWnd, IDC_XCHG_START), valid);
        // While nobody has logged in, the box stays as ExchangeData left it, checked and disabled,
        // so that a full initialisation can't be switched off.
        if (!replication::CurrentUserAID().IsEmpty()) EnableWindow(GetDlgItem(m_hWnd, IDC_XCHG_FULL_INIT), valid);
        EnableInitOptions(valid);
    }
    return valid;
}

// The probe is a separate transport, so m_transport keeps its state, and it takes the address from
// m_settings, so PrepareTransport need not have run. A useRas of 0 or 1 skips the attempt.
void CFormDataXchg::CheckDialUp() {
    if (m_settings.useRas == L'0' || m_settings.useRas == L'1') return;
    // Nothing is dialled: a connection that opens shows the network is there.
    CXchgTransport probe;
    probe.m_deviceId = m_settings.deviceId;
    if (probe.OpenSocket(m_settings.host, m_settings.port)) probe.CloseSocket();
}

void CFormDataXchg::SetStep(int n) {
    m_file.SetText(L"");
    m_file.SetRange(0, 100);
    m_file.SetPos(n > 0 ? 100 : 0);
    m_file.SetPos(0);
    // The names are split from one resource text at the first call and kept. The part after the
    // last semicolon is added separately, so "a;b;c" gives three names, and an empty text still
    // gives one empty name, which prevents another load.
    if (m_stepNames.empty()) {
        CString list = LoadText(IDS_XCHG_STEPS);
        std::wstring all = list.Text();
        size_t start = 0;
        for (size_t at; (at = all.find(L';', start)) != std::wstring::npos; start = at + 1)
            m_stepNames.push_back(all.substr(start, at - start));
        m_stepNames.push_back(all.substr(start));
    }
    const int count = static_cast<int>(m_stepNames.size());
    m_overall.SetRange(0, count);
    m_stepText = n >= 0 && n < count ? m_stepNames[n] : std::wstring();
    m_overall.SetText(m_stepText.c_str());
    // Steps count from 0 but the bar from 1: with three names, step 0 shows 1 of 3 and step 2
    // fills the bar. Step -1 gives an empty text and position 0.
    m_overall.SetPos(n + 1);
}

void CFormDataXchg::ShowConnectionFailure() {
    CString text = LoadText(IDS_XCHG_CONNECT_FAILED);
    wchar_t message[1024];
    // The resource text is the format string, so its placeholder must fit the type of m_lastError
    // in each translation.
    swprintf(message, 1024, text.Text(), m_transport.m_lastError);
    std::wstring full = message;
    full += L" IP : " + m_transport.m_host + L":" + std::to_wstring(m_transport.m_port) + L".";
    seams::ShowMessageBox(m_hWnd, full.c_str(), GetApplicationName(), MB_OK);
}

LRESULT CFormDataXchg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    if (HIWORD(wParam) == 0 || HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
            case IDOK:
            case IDCANCEL:
                m_autoStart = false;
                return Navigate(kBack, 0, nullptr);
            case kCmdProperties:
                if (g_mainFrameForm) g_mainFrameForm->Navigate(&FormDataXchgSettings(), 0, nullptr);
                return 0;
            case IDC_XCHG_FULL_INIT:
                // Besides reading the box into m_fullInit, this enables or disables the two
                // direction buttons to match it.
                ExchangeData(1);
                return 0;
            case IDC_XCHG_START:
                Run();
                return 0;
            case IDM_XCHG_BACKUP:
                ChooseAndBackup();
                return 0;
            case IDM_XCHG_RESTORE:
                (void)RestoreData();
                return 0;
            default:
                break;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

void CFormDataXchg::ResetFileProgress(int maximum, const wchar_t* text) {
    m_file.SetRange(0, maximum);
    m_file.SetPos(0);
    m_file.SetText(text);
}

void CFormDataXchg::SetFileProgress(int position) { m_file.SetPos(position); }

void CFormDataXchg::ShowServerText(const wchar_t* text) { m_file.SetText(text); }

// Handles the messages already waiting and returns without blocking. Handlers of this form can run
// inside the call, so its caller must expect fields and controls to change meanwhile.
void CFormDataXchg::PumpMessages() {
    if (g_pApp) {
        g_pApp->PumpMessages();
        return;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
