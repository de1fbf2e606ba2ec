/*
 * Shows the exchange settings in a dialog, writes them back on OK and hands them on to the
 * exchange form. The form edits its own m_settings: Activate loads it, ExchangeData moves it to
 * and from the controls, and a save ends with the exchange form loading its copy from the store.
 * OnCommand lets the base class store the values first, then Validate decides whether the form is
 * left. Picking a connection profile refreshes the controls through the same two directions of
 * ExchangeData.
 */
#include "exchange/FormDataXchgSettings.h"

#include <string>

#include "exchange/FormDataXchg.h"
#include "foundation/AppName.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "resources/ExchangeIds.h"
#include "resources/ExchangeRunIds.h"

DEFINE_CLASS_RECORD(CFormDataXchgSettings, CFormWnd);

namespace {

// Only an explicit Yes counts; No or a failed message box gives false.
bool AskYes(HWND owner, UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    return seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_YESNO | MB_ICONERROR) == IDYES;
}

// The position in this table is the link to the stored character: button 0 stands for '0', button
// 1 for '1', button 2 for '2'. ExchangeData pairs it with L"012", so the two orders must stay
// alike.
constexpr int kRasButtons[] = {IDC_XCHG_RAS_NEVER, IDC_XCHG_RAS_ALWAYS, IDC_XCHG_RAS_WHEN_OFFLINE};

}  // namespace

CFormDataXchgSettings::CFormDataXchgSettings() : CFormWnd(IDD_DATA_XCHG_SETTINGS, kStyle, 79) {
    StampClassRecord();
    m_contextName = "data_xchg";
}

CFormDataXchgSettings::~CFormDataXchgSettings() { FreeBoldFont(&m_headingFont); }

CString* CFormDataXchgSettings::GetSettingsPath() { return FormDataXchg().GetSettingsPath(); }

INT_PTR CFormDataXchgSettings::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    // The three headings share one font holder, which the destructor releases.
    for (int id : {IDC_XCHG_HEADING_SERVER, IDC_XCHG_HEADING_RAS, IDC_XCHG_HEADING_OPTIONS})
        ApplyBoldFont(&m_headingFont, GetDlgItem(m_hWnd, id));
    return result;
}

int CFormDataXchgSettings::Activate(CFormWnd* previous, unsigned flags) {
    if (m_hWnd) SendDlgItemMessageW(m_hWnd, IDC_XCHG_RAS_NAME, CB_RESETCONTENT, 0, 0);
    // Loaded before the base class activates the form, so values left in m_settings from an
    // earlier visit are replaced first.
    m_settings.Load();
    return CFormWnd::Activate(previous, flags);
}

// Direction 0 fills the controls from m_settings; another value reads them back and saves. Without
// a window nothing is moved and the result is 0.
int CFormDataXchgSettings::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    if (direction == 0) {
        SetDlgItemTextW(m_hWnd, IDC_XCHG_HOST, m_settings.host.c_str());
        SetDlgItemTextW(m_hWnd, IDC_XCHG_PORT, std::to_wstring(m_settings.port).c_str());
        SetDlgItemTextW(m_hWnd, IDC_XCHG_PASSWORD, m_settings.password.c_str());
        SetDlgItemTextW(m_hWnd, IDC_XCHG_DEVICE_ID, m_settings.deviceId.c_str());
        const wchar_t* modes = L"012";
        // A useRas of '1' checks the second button and clears the other two; a character outside
        // "012" leaves all three clear.
        for (int i = 0; i < 3; ++i)
            CheckDlgButton(m_hWnd, kRasButtons[i], m_settings.useRas == modes[i] ? BST_CHECKED : BST_UNCHECKED);
        HWND combo = GetDlgItem(m_hWnd, IDC_XCHG_RAS_NAME);
        // The start index -1 searches the whole list. A profile name that is not in it clears the
        // selection instead of leaving the previous one.
        LRESULT item = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(m_settings.rasName.c_str()));
        SendMessageW(combo, CB_SETCURSEL, item == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(item), 0);
        return 1;
    }
    m_settings.host = GetDlgItemString(m_hWnd, IDC_XCHG_HOST);
    m_settings.port = PortFromText(GetDlgItemString(m_hWnd, IDC_XCHG_PORT).c_str());
    m_settings.password = GetDlgItemString(m_hWnd, IDC_XCHG_PASSWORD);
    m_settings.deviceId = GetDlgItemString(m_hWnd, IDC_XCHG_DEVICE_ID);
    const wchar_t* modes = L"012";
    // With no button checked, useRas keeps its former value.
    for (int i = 0; i < 3; ++i)
        if (IsDlgButtonChecked(m_hWnd, kRasButtons[i]) == BST_CHECKED) m_settings.useRas = modes[i];
    HWND combo = GetDlgItem(m_hWnd, IDC_XCHG_RAS_NAME);
    LRESULT item = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Without a selection the stored profile name stays, so a profile missing from the list is not
    // wiped by saving.
    if (item != CB_ERR) m_settings.rasName = GetDlgItemString(m_hWnd, IDC_XCHG_RAS_NAME);
    if (!m_settings.Save()) {
        // The exchange would go on with the old values: the user hears the new ones were not kept.
        CString text;
        text.LoadResourceText(g_hInstance, IDS_XCHG_SETTINGS_NOT_SAVED);
        seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
    }
    // The exchange form works with what was just stored.
    FormDataXchg().m_settings.Load();
    return 1;
}

// Checks the text in the controls, not m_settings. Yes to a question returns 0 and keeps the form
// open, skipping the second question; No accepts the value as it is and goes on. A device ID of
// five or seven characters is asked about, one of six is not.
int CFormDataXchgSettings::Validate() {
    if (!IsValidHostAddress(GetDlgItemString(m_hWnd, IDC_XCHG_HOST).c_str()) && AskYes(m_hWnd, IDS_XCHG_BAD_HOST))
        return 0;
    if (GetDlgItemString(m_hWnd, IDC_XCHG_DEVICE_ID).size() != 6 && AskYes(m_hWnd, IDS_XCHG_BAD_DEVICE_ID)) return 0;
    return 1;
}

LRESULT CFormDataXchgSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == IDC_XCHG_RAS_NAME) {
        if (code == CBN_DROPDOWN) {
            // Opening the list stores what has been typed so far, because a selection that follows
            // rewrites all the controls from m_settings.
            ExchangeData(1);
        } else if (code == CBN_SELCHANGE) {
            m_settings.rasName = GetDlgItemString(m_hWnd, IDC_XCHG_RAS_NAME);
            // The profile name is set before LoadHost runs, and the controls are refilled last so
            // that they show its outcome.
            m_settings.LoadHost();
            ExchangeData(0);
        }
        return 0;
    }
    LRESULT result = CFormWnd::OnCommand(wParam, lParam);  // OK stores the controls and the settings
    if (code == 0 || code == BN_CLICKED) {
        if (id == IDOK) {
            // The base class has handled OK by now, so a 0 here only prevents leaving the form.
            if (!Validate()) return result;
            return Navigate(kBack, 0, nullptr);
        }
        if (id == IDCANCEL) return Navigate(kBack, 0, nullptr);
    }
    return result;
}
