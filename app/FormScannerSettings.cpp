/*
 * Fills a combo box with the scanner types and stores the one chosen in the settings. Activate
 * reads the stored type and selects its entry; on OK, OnCommand reads the selection back, writes
 * it if it differs and posts a restart message to the main window. Each entry carries its type as
 * item data, which links the two steps.
 */
#include "app/FormScannerSettings.h"

#include <string>

#include "app/Scanner.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "resources/GridIds.h"
#include "resources/ScannerIds.h"

namespace {

struct TypeItem {
    int type;
    const wchar_t* text;
};
// The scanner types' names are product names, the same in every language.
constexpr TypeItem kTypes[] = {{kScannerNone, L"-"}, {kScannerSocketChs, L"Socket CHS"}, {kScannerSocketChs10, L"Socket CHS 10"}};

// A setting that cannot be read counts as no scanner, so callers get a type in either case.
int StoredType() {
    int type = kScannerNone;
    return FormSettings().ReadInt(kScannerSettingsPath, kScannerTypeSetting, type) ? type : kScannerNone;
}

}  // namespace

DEFINE_CLASS_RECORD(CFormScannerSettings, CFormWnd);

CFormScannerSettings g_formScannerSettings;

CFormScannerSettings::CFormScannerSettings() : CFormWnd(IDD_SCANNER_SETTINGS, 0xC00A001, IDM_BACK_OK_BAR) {
    StampClassRecord();
    m_contextName = "scanner_settings";
}

INT_PTR CFormScannerSettings::OnInitDialog(WPARAM, DialogCreation*) {
    CreateChrome();
    return 0;
}

// The list is rebuilt at each activation, so the selection follows the stored value; a stored
// number that matches no entry leaves the combo without a selection.
int CFormScannerSettings::Activate(CFormWnd* previous, unsigned flags) {
    if (HWND combo = m_hWnd ? GetDlgItem(m_hWnd, IDC_SCANNER_TYPE) : nullptr) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        const int stored = StoredType();
        for (const TypeItem& item : kTypes) {
            // The index is taken from the combo, because a sorted box may place the text elsewhere
            // than in table order.
            const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text));
            if (index < 0) continue;
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), item.type);
            if (item.type == stored) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        }
    }
    return CFormWnd::Activate(previous, flags);
}

LRESULT CFormScannerSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int command = LOWORD(wParam);
    if (command != IDOK && command != IDCANCEL) return CFormWnd::OnCommand(wParam, lParam);
    if (command == IDOK && m_hWnd) {
        HWND combo = GetDlgItem(m_hWnd, IDC_SCANNER_TYPE);
        const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        // With no selection CB_GETCURSEL gives -1, and the stored type stays as it was.
        if (index >= 0) {
            const int type = static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
            // The driver is rebuilt only when the type changed, and only once it is stored.
            if (type != StoredType() &&
                FormSettings().WriteText(kScannerSettingsPath, kScannerTypeSetting, std::to_wstring(type).c_str()) &&
                g_mainFrameForm && g_mainFrameForm->m_hWnd)
                PostMessageW(g_mainFrameForm->m_hWnd, kMsgScannerRestart, 0, 0);
        }
    }
    CloseDetailForm(this, command == IDOK ? 1 : 2);
    return 1;
}
