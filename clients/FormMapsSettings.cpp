/*
 * Lists the GPS sources in a combo box and hands the chosen one to g_gpsManager. Activate reloads
 * the stored settings and rebuilds the list before the base form is shown. OnCommand handles OK
 * and Cancel itself and passes other commands to the base form; OK saves the text and reopens the
 * device, Cancel leaves both alone.
 */
#include "clients/FormMapsSettings.h"

#include <string>

#include "clients/GpsManager.h"
#include "framework/FormRecordsetFilter.h"
#include "platform/ScopedWin.h"
#include "resources/GridIds.h"
#include "resources/MapIds.h"

DEFINE_CLASS_RECORD(CFormMapsSettings, CFormWnd);

CFormMapsSettings g_formMapsSettings;

namespace {

// A port that is there, also when another program holds it.
bool PortExists(int n) {
    wchar_t path[32];
    swprintf(path, 32, L"\\\\.\\COM%d", n);
    if (ScopedFile(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr))) return true;
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
        case ERROR_GEN_FAILURE:
        case ERROR_SHARING_VIOLATION:
        case ERROR_SEM_TIMEOUT:
            return true;
        default:
            return false;
    }
}

}  // namespace

CFormMapsSettings::CFormMapsSettings() : CFormWnd(IDD_MAPS_SETTINGS, 0xC00A001, IDM_BACK_OK_BAR) {
    StampClassRecord();
    m_contextName = "Maps";
}

INT_PTR CFormMapsSettings::OnInitDialog(WPARAM, DialogCreation*) {
    CreateChrome();
    return 0;
}

int CFormMapsSettings::Activate(CFormWnd* previous, unsigned flags) {
    g_gpsManager.LoadSettings();
    if (HWND combo = m_hWnd ? GetDlgItem(m_hWnd, IDC_MAPS_PORT) : nullptr) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L""));
        // The device object is enough here: Reopen keeps it even when its Open failed, so the
        // entry is still offered then.
        if (g_gpsManager.m_device)
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gps::kInternalGps));
        for (int n = 1; n <= 255; ++n) {
            if (!PortExists(n)) continue;
            const std::wstring name = L"COM" + std::to_wstring(n) + L":";
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
        SetWindowTextW(combo, g_gpsManager.m_portName.Text());
    }
    return CFormWnd::Activate(previous, flags);
}

LRESULT CFormMapsSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    if (command != IDOK && command != IDCANCEL) return CFormWnd::OnCommand(wParam, lParam);
    if (command == IDOK && m_hWnd) {
        HWND combo = GetDlgItem(m_hWnd, IDC_MAPS_PORT);
        const int length = GetWindowTextLengthW(combo);
        // One character more for the null that GetWindowTextW writes; the resize below cuts it off
        // again.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(combo, text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        // The name is set and saved before Reopen, because Reopen reads "Port" back from the
        // settings and would otherwise return to the old source.
        g_gpsManager.m_portName = text.c_str();
        (void)g_gpsManager.SavePort();
        (void)g_gpsManager.Reopen();
    }
    CloseDetailForm(this, command == IDOK ? 1 : 2);
    return 1;
}
