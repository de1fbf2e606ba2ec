/*
 * Runs a switch pane whose main control is either an icon list or a tab control, and treats the
 * two differently throughout. For a list, the view style is restored when the window is created,
 * changed by commands and written back on deactivation, together with the column widths in details
 * view. For tabs, activation selects a page. Setting changes are also passed on to the form
 * currently active.
 */
#include "framework/FormIconPane.h"

#include <commctrl.h>

#include "framework/CtlListView.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"

CFormIconPane::CFormIconPane(SwitchPageTable* table) : CFormSwitchWnd(table) {}

void CFormIconPane::AddViewButtons() {
    static const WORD kViewButtons[] = {CtlCommandBar::kViewImage + 0, CtlCommandBar::kViewImage + 1,
                                        CtlCommandBar::kViewImage + 3, 0};
    m_commandBar.AddButtons(kViewButtons);
}

// Only the type bits are exchanged and the other style bits survive, so view must lie within
// LVS_TYPEMASK.
void CFormIconPane::SetView(DWORD view) {
    if (!m_mainControl) return;
    const LONG_PTR style = GetWindowLongPtrW(m_mainControl, GWL_STYLE);
    SetWindowLongPtrW(m_mainControl, GWL_STYLE, (style & ~static_cast<LONG_PTR>(LVS_TYPEMASK)) | view);
}

void CFormIconPane::RestoreView() {
    if (!m_mainControl || !m_contextName || !IsList()) return;
    int style = 0;
    // Deactivate stores the whole style as a decimal number, and only its view bits are taken
    // back. A stored 1342177281 (0x50000001) yields 1, which is LVS_REPORT. With nothing stored,
    // the control keeps the view it was created with.
    if (FormSettings().ReadInt(SettingsStorePath().Text(), kStyleSetting, style)) SetView(static_cast<DWORD>(style) & LVS_TYPEMASK);
}

INT_PTR CFormIconPane::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormSwitchWnd::OnInitDialog(wParam, creation);
    RestoreView();
    AddViewButtons();
    return result;
}

LRESULT CFormIconPane::OnCreate(CREATESTRUCTW* create) {
    const LRESULT result = CFormSwitchWnd::OnCreate(create);
    if (result != 0) return result;
    RestoreView();
    AddViewButtons();
    return 0;
}

LRESULT CFormIconPane::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            // OK and Cancel, which Enter and Escape also send in a dialog, lead one step back
            // instead of closing the pane.
            if (g_mainFrameForm) g_mainFrameForm->Navigate(kBack, 0, nullptr);
            return 1;
        case kCmdLargeIcons:
            SetView(LVS_ICON);
            return 0;
        case kCmdSmallIcons:
            SetView(LVS_SMALLICON);
            return 0;
        case kCmdDetails:
            SetView(LVS_REPORT);
            return 0;
        default:
            return 0;
    }
}

LRESULT CFormIconPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SETTINGCHANGE) return CFormSwitchWnd::WindowProc(message, wParam, lParam);
    CFormSwitchWnd::WindowProc(message, wParam, lParam);
    CFormWnd* active = g_activeForm;
    // When the active form sits inside another form, that owner gets the message in its place.
    // Neither choice can be this pane, which would otherwise send the message to itself without
    // end.
    if (active && active != this) {
        CDialog* owner = active->m_pOwner;
        CDialog* target = owner && owner != this && owner->IsKindOf("CFormWnd") ? owner : active;
        if (target->m_hWnd) SendMessageW(target->m_hWnd, WM_SETTINGCHANGE, wParam, lParam);
    }
    return 0;
}

int CFormIconPane::Activate(CFormWnd* previous, unsigned flags) {
    if (m_mainControl && m_contextName) {
        // Switching to details and back makes the control lay its items out anew.
        const DWORD view = static_cast<DWORD>(GetWindowLongPtrW(m_mainControl, GWL_STYLE)) & LVS_TYPEMASK;
        SetView(LVS_REPORT);
        SetView(view);
    }
    // Calls CFormWnd directly, past the immediate base class, because the page is chosen below. A
    // refusal ends the activation before any page is selected.
    if (!CFormWnd::Activate(previous, flags)) return 0;
    if (IsList()) return 1;
    int current = m_mainControl ? static_cast<int>(SendMessageW(m_mainControl, TCM_GETCURSEL, 0, 0)) : -1;
    // TCM_GETCURSEL gives -1 when no tab is selected, and the first page then serves, as it does
    // when the caller asks for it by flag.
    if (current < 0 || (flags & kNavFirstPage)) current = 0;
    SelectPage(current, flags | kNavKeepActiveData | kNavNoLoad);
    return 1;
}

int CFormIconPane::Deactivate(CFormWnd* next) {
    if (m_mainControl && m_contextName) {
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(m_mainControl, GWL_STYLE));
        const CString path = SettingsStorePath();
        wchar_t digits[16];
        swprintf(digits, 16, L"%ld", static_cast<long>(style));
        (void)FormSettings().WriteText(path.Text(), kStyleSetting, digits);
        // Widths are saved only in details view, the one view that shows columns. This and the
        // style are read before the base class deactivates the pane.
        if ((style & LVS_TYPEMASK) == LVS_REPORT) CtlListView(m_mainControl).SaveColumnWidths(path.Text());
    }
    return CFormSwitchWnd::Deactivate(next);
}
