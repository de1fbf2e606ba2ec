/*
 * Gives a form its shared behaviour: window messages, command routing, activation, embedding of
 * child forms, stored settings, help and progress. When the dialog is initialised, CreateChrome
 * makes the toolbar and caption buttons, lays the form out, then loads settings and data. Activate
 * and Deactivate do not show or hide the window themselves; they post messages that WindowProc
 * later turns into Show. Commands travel up to the owner or down to the hosted active form, and a
 * chain of guards on the call stack stops them from going round in circles. The globals for the
 * active form and the form parameter are shared between forms, so a modal run saves and restores
 * them.
 */
#include "framework/FormWnd.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "database/RegKey.h"
#include "foundation/Cp1250.h"
#include "foundation/Seams.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"

DEFINE_CLASS_RECORD(CFormWnd, CDialog);

namespace {

// The forms a command is passing through right now (innermost first).
const CommandHopGuard* g_commandChain = nullptr;

// The result is also null for a dialog that is not a form, so callers must test it even when they
// know an owner exists.
CFormWnd* AsForm(CDialog* dialog) {
    return dialog && dialog->IsKindOf("CFormWnd") ? static_cast<CFormWnd*>(dialog) : nullptr;
}

constexpr wchar_t kHelpViewer[] = L"peghelp.exe";
constexpr wchar_t kHelpFile[] = L"Palvor.htm";
constexpr char kMainHelpTopic[] = "main_contents";

// A folder with the right name does not count as a file.
bool IsFile(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// ---- Command chain ----------------------------------------------------------

CommandHopGuard::CommandHopGuard(const CFormWnd* form) : m_form(form), m_next(g_commandChain) { g_commandChain = this; }

// Unlinks by restoring the saved next guard, which is right only when guards end in the reverse
// order of their creation. Keep them as local variables.
CommandHopGuard::~CommandHopGuard() { g_commandChain = m_next; }

// Walks outward from the innermost guard. A form found here already has an OnCommand call in
// progress, so forwarding to it again would loop.
bool CommandHopGuard::IsOnChain(const CFormWnd* form) {
    for (const CommandHopGuard* hop = g_commandChain; hop; hop = hop->m_next)
        if (hop->m_form == form) return true;
    return false;
}

// ---- Dependent objects ------------------------------------------------------

int IDependentObjects::EnumDependents(int kind, void** out, int extra) {
    // Stored before the table is requested, so that an override of GetDependentTable can use it.
    m_enumExtra = extra;
    void* const* list = GetDependentTable(kind);
    if (!list) return 0;
    int count = 0;
    // The table ends at its first null entry, which is neither counted nor copied. With a null out
    // the loop just counts, so a caller can size its array first: a table of a, b, null gives 2.
    for (; list[count]; ++count)
        if (out) out[count] = list[count];
    return count;
}

void* const* IDependentObjects::GetDependentTable(int) { return nullptr; }

// ---- Construction -----------------------------------------------------------

CFormWnd::CFormWnd(int templateId, unsigned style, int commandBarMenuId)
    : CDialog(templateId), IContext(nullptr), m_commandBarMenuId(commandBarMenuId), m_style(style) {
    StampClassRecord();
}

CFormWnd::~CFormWnd() {
    // Command routing calls through g_activeForm, so a pointer left here would lead into a
    // destroyed object.
    if (g_activeForm == this) g_activeForm = nullptr;
    if (g_previousForm == this) g_previousForm = nullptr;
    // A toolbar the form put into another form's window would outlive it.
    m_commandBar.DestroyToolbar();
}

// ---- Virtual operations -----------------------------------------------------

LRESULT CFormWnd::OnCreate(CREATESTRUCTW*) { return 0; }

void CFormWnd::OnTimer(UINT_PTR id) {
    // Deactivate starts this timer for on-demand forms, and Activate kills it when the form comes
    // back before the delay has run out.
    if (id == kDestroyTimer) Destroy();
}

LRESULT CFormWnd::OnNotify(WPARAM, NMHDR* header) {
    if (!header) return 0;
    if (header->code == DTN_DROPDOWN) {
        HWND calendar = reinterpret_cast<HWND>(SendMessageW(header->hwndFrom, DTM_GETMONTHCAL, 0, 0));
        if (!calendar) return 0;
        // A theme name that matches nothing turns visual styles off for the calendar. This
        // precedes the size query, so the size returned fits the unthemed drawing.
        SetWindowTheme(calendar, L" ", L" ");
        RECT need = {};
        SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need));
        // The calendar sits inside a drop-down window of its own, and that parent is what must
        // grow. A minimum of 180 by 160 makes it 180 by 162.
        SetWindowPos(GetParent(calendar), nullptr, 0, 0, need.right - need.left, need.bottom - need.top + 2,
                     SWP_NOMOVE | SWP_NOOWNERZORDER | SWP_NOZORDER);
        return 0;
    }
    if (header->code == TBN_DROPDOWN) {
        const auto* toolbar = reinterpret_cast<const NMTOOLBARW*>(header);
        // The active form's command bar takes precedence over this form's own, because the toolbar
        // of a hosted form may stand in another form's window.
        if (g_activeForm) return g_activeForm->CommandBar().TrackSubMenu(g_activeForm->m_hWnd, toolbar);
        m_commandBar.TrackSubMenu(m_hWnd, toolbar);
        return 0;
    }
    return 0;
}

LRESULT CFormWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Must come before any forwarding: the next form's OnCommand looks for this form on the chain
    // before it sends the command back.
    CommandHopGuard guard(this);
    CFormWnd* owner = AsForm(m_pOwner);
    // The owner goes first, but gets just commands with a zero high word, such as menu choices and
    // button clicks. Control notifications with another code, an edit's change for example, are
    // not passed up.
    if (owner && !CommandHopGuard::IsOnChain(owner) &&
        ((LOWORD(wParam) == IDOK && HIWORD(wParam) == 0 && (m_mode & kModeOkToOwner)) ||
         (IsHosted() && HIWORD(wParam) == 0)))
        return owner->OnCommand(wParam, lParam);
    // Otherwise the command goes down to the hosted active form. Take frame A hosting active form
    // B: a command arriving at A goes to B, which finds A on the chain and handles it itself. One
    // arriving at B goes up to A, which finds B on the chain and keeps it.
    if (g_activeForm && g_activeForm != this && g_activeForm->IsHosted() && wParam != kCmdScannedText &&
        !CommandHopGuard::IsOnChain(g_activeForm))
        return g_activeForm->OnCommand(wParam, lParam);
    if (wParam == IDOK && (m_style & kStyleAutoExchange)) {
        ExchangeData(1);
        PersistSettings(1);
    }
    return 0;
}

// A form from a template is a dialog, where 0 leaves the default handling to the dialog manager. A
// plain window has nobody behind it and must call DefWindowProcW itself.
LRESULT CFormWnd::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_templateId == 0 ? DefWindowProcW(m_hWnd, message, wParam, lParam) : 0;
}

LRESULT CFormWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            if (HasOwnToolbar()) SendMessageW(m_commandBar.m_hWnd, TB_AUTOSIZE, 0, 0);
            Layout(0, 0, LOWORD(lParam), HIWORD(lParam));
            return Default(message, wParam, lParam);
        case WM_CLOSE: {
            CFormWnd* owner = AsForm(m_pOwner);
            // Closing is treated as Cancel. A form with its own toolbar or without an owner form
            // decides for itself; otherwise the owner does.
            CFormWnd* target = HasOwnToolbar() || !owner ? this : owner;
            LRESULT r = target->OnCommand(IDCANCEL, 0);
            // A hosted form is closed by its owner; the dialog manager must not
            // send a second IDCANCEL up the same way.
            return r ? r : (IsHosted() ? 1 : 0);
        }
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (!item || (item->CtlID != kIdCaptionClose && item->CtlID != kIdCaptionHelp)) return 0;
            UINT state = item->CtlID == kIdCaptionClose ? DFCS_CAPTIONCLOSE : DFCS_CAPTIONHELP;
            if (item->itemState & ODS_SELECTED) state |= DFCS_PUSHED;
            DrawFrameControl(item->hDC, &item->rcItem, DFC_CAPTION, state);
            return 1;
        }
        case WM_HELP:
            return OnHelp(wParam, lParam);
        case WM_COMMAND:
            // The caption's OK button is turned into an ordinary IDOK with the same notification
            // code, so it takes the same route as a normal OK.
            if (LOWORD(wParam) == kIdCaptionOk) {
                OnCommand(MAKEWPARAM(IDOK, HIWORD(wParam)), lParam);
                return 1;
            }
            break;
        case WM_HSCROLL:
            if (m_style & kStyleHScrollMessages) return OnScroll(SB_HORZ, wParam, lParam);
            break;
        case WM_VSCROLL:
            if (m_style & kStyleVScrollMessages) return OnScroll(SB_VERT, wParam, lParam);
            break;
        case WM_CTLCOLORSTATIC:
            return CDialog::WindowProc(message, wParam, lParam);
        case WM_ACTIVATE:
            // A top-level window of the program gives the keyboard back to the control that had it
            // (the list, not the frame) when it is active again after a message box or another program.
            if (m_templateId || (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_CHILD)) break;
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // Focus outside this window leaves the previously kept control in place.
                if (focus && IsChild(m_hWnd, focus)) m_focusKept = focus;
                break;
            }
            // A nonzero high word means the window is minimised. The kept control may have been
            // destroyed, hidden or disabled in the meantime, hence the tests before it gets the
            // focus.
            if (!HIWORD(wParam) && m_focusKept && IsWindow(m_focusKept) && IsChild(m_hWnd, m_focusKept) &&
                IsWindowVisible(m_focusKept) && IsWindowEnabled(m_focusKept)) {
                SetFocus(m_focusKept);
                // Returning here skips DefWindowProcW, which would move the focus to the frame
                // window.
                return 0;
            }
            break;
        case kMsgHide:
            Show(SW_HIDE);
            return 0;
        case kMsgShow:
            BringWindowToTop(m_hWnd);
            // Laid out before Show, so the form appears already arranged.
            Layout(0, 0, -1, -1);
            Show(SW_SHOW);
            return 0;
        default:
            break;
    }
    return Default(message, wParam, lParam);
}

void CFormWnd::Destroy() {
    // The toolbar may be a child of the topmost form's window, and DestroyWindow on this form
    // would not take it along.
    m_commandBar.DestroyToolbar();
    if (m_hWnd) DestroyWindow(m_hWnd);
}

BOOL CFormWnd::Show(int command) {
    if (HasOwnToolbar()) {
        ShowWindow(m_commandBar.m_hWnd, command);
        if (command != SW_HIDE) BringWindowToTop(m_commandBar.m_hWnd);
    }
    if (m_mainControl) ShowWindow(m_mainControl, command);
    // ShowWindow reports whether the window was visible before, so the result does not tell
    // success.
    return ShowWindow(m_hWnd, command);
}

INT_PTR CFormWnd::OnInitDialog(WPARAM, DialogCreation*) {
    CreateChrome();
    return 0;
}

// Bits of value outside mask are ignored and mode bits outside it are kept. Mode 1100 with value
// 0011 and mask 0110 gives 1010 (binary).
void CFormWnd::SetModeFlags(unsigned value, unsigned mask) { m_mode = (value & mask) | (m_mode & ~mask); }

int CFormWnd::Activate(CFormWnd* previous, unsigned flags) {
    // A refusal returns before anything has changed, so the caller can stay on the previous form.
    if (!(m_mode & kModeNoAccessCheck) && g_pfnCheckFormActivation &&
        !g_pfnCheckFormActivation(this, previous, flags))
        return 0;
    // The low four flag bits are kept in mode bits 8 to 11, replacing those of the last
    // activation: flags 0x13 are stored as 0x300.
    m_mode = (m_mode & ~kModeActivationFlags) | ((flags & 0xF) << 8);
    g_activeDialog = m_templateId ? m_hWnd : nullptr;
    if (m_hWnd) {
        // Posted, so the form is shown after the current message has been handled, in order with
        // the hide message posted by Deactivate.
        PostMessageW(m_hWnd, kMsgShow, 0, 0);
        if (m_style & kStyleOnDemand) KillTimer(m_hWnd, kDestroyTimer);
    }
    if (m_mainControl) SetFocus(m_mainControl);
    return 1;
}

int CFormWnd::Deactivate(CFormWnd*) {
    // Without a window there is nothing to hide, and a timer without a window
    // would be a thread timer nobody handles.
    if (!m_hWnd) return 1;
    PostMessageW(m_hWnd, kMsgHide, 0, 0);
    // A form still in the history keeps its hidden window; an on-demand form outside it is
    // destroyed after the delay unless Activate stops the timer.
    if ((m_style & kStyleOnDemand) && !IsInHistory(this)) SetTimer(m_hWnd, kDestroyTimer, kDestroyDelayMs, nullptr);
    return 1;
}

int CFormWnd::ExchangeData(int) { return 0; }

void CFormWnd::PersistSettings(int) {}

void CFormWnd::EnableControls(int enable) {
    // Visits direct children only; controls inside an embedded form are not reached, but that
    // form's window itself is a child and is switched.
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[65] = {};
        GetClassNameW(child, className, 65);
        if (wcscmp(className, L"Edit") == 0) {
            // Read-only edits are skipped in both directions, so their state stays as it was.
            if (!(GetWindowLongPtrW(child, GWL_STYLE) & ES_READONLY)) EnableWindow(child, enable);
            continue;
        }
        // Tab controls stay enabled so that the user can still change pages while the other
        // controls are locked.
        if (lstrcmpiW(className, L"SysTabControl32") == 0 || lstrcmpiW(className, L"ToolbarWindow32") == 0 ||
            lstrcmpiW(className, L"Static") == 0)
            continue;
        EnableWindow(child, enable);
    }
}

int CFormWnd::Validate() { return 1; }

int CFormWnd::ShowProgress(int kind, INT_PTR value) { return UpdateFormProgress(this, kind, value); }

int CFormWnd::Reload() { return 1; }

// The base form ignores the record text and just has the main frame navigate to this form.
int CFormWnd::ShowRecord(const wchar_t*) {
    if (g_mainFrameForm) g_mainFrameForm->Navigate(this, 0, nullptr);
    return 1;
}

// ---- Chrome -----------------------------------------------------------------

void CFormWnd::CreateChrome() {
    if ((m_style & (kStyleCommandBar | kStyleOwnToolbar)) && !HasOwnToolbar()) {
        // Climbs from page to switch form and onward until a form is not hosted, so the toolbar is
        // created in that outermost form's window. If an owner on the way is not a form, top ends
        // up null.
        CFormWnd* top = this;
        while (top && top->IsHosted()) top = AsForm(top->m_pOwner);
        if (m_style & kStyleOwnToolbar) {
            if (m_commandBar.CreateToolbar(top ? top->m_hWnd : nullptr)) m_commandBar.InsertMenuBar(m_commandBarMenuId);
        }
    }
    if ((m_style & kStyleMainFrameRect) && g_mainFrameForm && g_mainFrameForm->m_hWnd) {
        RECT r;
        GetWindowRect(g_mainFrameForm->m_hWnd, &r);
        // GetWindowRect gives screen coordinates. A popup is moved in those, but a child is placed
        // relative to its parent, so the rectangle is converted first.
        if (!(GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_POPUP)) {
            HWND ownerWindow = m_pOwner ? m_pOwner->m_hWnd : nullptr;
            MapWindowPoints(nullptr, ownerWindow, reinterpret_cast<POINT*>(&r), 2);
        }
        MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    // Must follow the toolbar's creation, because its height is the distance, and precede the
    // caption buttons, which would otherwise be shifted too.
    if (m_style & kStyleShiftChildren) ScrollChildren(0, CommandBarHeight(), 1);

    RECT client;
    GetClientRect(m_hWnd, &client);
    // Buttons are placed from the right edge leftward, and x moves on only for a button that is
    // made. Without the help button, OK takes the place next to close, leaving no gap.
    int x = client.right - kCaptionButtonSize;
    const struct {
        unsigned bit;
        int id;
    } buttons[] = {{kStyleCloseButton, kIdCaptionClose}, {kStyleHelpButton, kIdCaptionHelp}, {kStyleOkButton, kIdCaptionOk}};
    for (const auto& b : buttons) {
        if (!(m_style & b.bit)) continue;
        HWND button = CreateWindowExW(0, L"BUTTON", L"", 0x5000000B, x, client.top, kCaptionButtonSize,
                                      kCaptionButtonSize, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)),
                                      g_hInstance, nullptr);
        // Raised above the template's controls, which could otherwise cover it.
        if (button) SetWindowPos(button, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        x -= kCaptionButtonStep;
    }
    Layout(0, 0, -1, -1);
    // Settings are loaded before data; on OK the order is the reverse, data first and settings
    // after.
    PersistSettings(0);
    if (m_style & kStyleAutoExchange) ExchangeData(0);
    if (m_modal) SetTimer(m_hWnd, kTouchKeyboardTimer, 500, nullptr);
}

int CFormWnd::CommandBarHeight() const {
    if (HasOwnToolbar()) return m_commandBar.Height();
    // A hosted active form's toolbar stands in the outermost form's window, so a form without its
    // own bar has to leave room for that one.
    if (g_activeForm && g_activeForm != this && g_activeForm->IsHosted()) return g_activeForm->CommandBar().Height();
    return 0;
}

void CFormWnd::UpdateCommandBarButtons() {
    if (!HasOwnToolbar()) return;
    // Adding and deleting each need the change right as well: kModeAdd alone leaves buttons 61 and
    // 89 disabled. The record movement buttons depend on kModeMove alone.
    const bool add = (m_mode & kModeAdd) && (m_mode & kModeChange);
    const bool remove = (m_mode & kModeDelete) && (m_mode & kModeChange);
    const bool move = (m_mode & kModeMove) != 0;
    const struct {
        int id;
        bool on;
    } states[] = {{61, add},       {62, remove},         {kCmdFirstRecord, move}, {kCmdPreviousRecord, move},
                  {kCmdNextRecord, move}, {kCmdLastRecord, move}, {89, add}};
    for (const auto& s : states) SendMessageW(m_commandBar.m_hWnd, TB_ENABLEBUTTON, s.id, MAKELPARAM(s.on, 0));
}

// ---- Modal run and embedding ---------------------------------------------

INT_PTR CFormWnd::DoModalForm(CFormWnd* owner, RECT* rect) {
    // Saved in locals, so modal forms opened from modal forms each restore the state they found.
    CFormWnd* const active = g_activeForm;
    void* const parameter = g_formParameter;
    g_activeForm = this;
    // Set before DoModal because CreateChrome, which runs while the dialog is being created, tests
    // it to start the keyboard timer.
    m_modal = 1;
    const INT_PTR result = DoModal(owner, rect, nullptr, 0);
    m_modal = 0;
    Deactivate(active);
    g_activeForm = active;
    g_formParameter = parameter;
    // The value 1 means activated and not minimised, so the main frame can give focus back to its
    // kept control. The focus call after it comes last on purpose: the form that was active before
    // wins.
    if (g_mainFrameForm) g_mainFrameForm->WindowProc(WM_ACTIVATE, 1, 0);
    if (active && active->m_hWnd) SetFocus(active->m_hWnd);
    return result;
}

int CFormWnd::EmbedChild(CFormWnd* child) {
    if (!child) return 0;
    if (child == this) return 1;
    RECT area;
    HWND areaWindow = m_mainControl;
    // The child normally covers the main control. It gets the whole client area when there is no
    // such control, or when a list form's pages are to cover the form.
    if (!areaWindow || ((m_style & kStyleNoTabControl) && (m_style & kStylePagesCoverForm))) areaWindow = m_hWnd;
    GetClientRect(areaWindow, &area);
    // Reduces the tab control's rectangle to the part below the tabs where a page belongs.
    if (!(m_style & kStyleNoTabControl) && m_mainControl) SendMessageW(m_mainControl, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    if (areaWindow != m_hWnd) MapWindowPoints(areaWindow, m_hWnd, reinterpret_cast<POINT*>(&area), 2);

    // The first embedding creates the window at the computed area; later calls just refit it, and
    // only for forms with kStyleRefit.
    if (!child->m_hWnd) return child->CreateModeless(this, &area) ? 1 : 0;
    if (!(child->Style() & kStyleRefit)) return 1;
    // While forms are being repositioned the stacking order must stay, or refitting a page would
    // lift it over the one in front.
    UINT flags = m_repositioning ? SWP_NOZORDER : 0;
    return SetWindowPos(child->m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                        flags);
}

// ---- Settings ---------------------------------------------------------------

CString CFormWnd::SettingsStorePath() const {
    CString path;
    // Without a context name there is no place for settings and the path is empty. A context named
    // orders gives Forms\orders.
    if (!m_contextName) return path;
    path = L"Forms\\";
    path.AppendString(CString::FromAnsi(m_contextName));
    return path;
}

CString* CFormWnd::GetSettingsPath() {
    CString* path = NewTempStringCopy(kProgramRegistryKey);
    if (!path) return nullptr;
    path->AppendChar(L'\\');
    path->AppendString(SettingsStorePath());
    return path;
}

CString* CFormWnd::GetSettingText(const wchar_t* key) {
    if (!m_contextName) return nullptr;
    CString value;
    // A null key reads the value named Options. Null is returned both when the form has no context
    // name and when the value cannot be read.
    if (!FormSettings().ReadText(SettingsStorePath().Text(), key ? key : L"Options", value)) return nullptr;
    return NewTempStringCopy(value.Text());
}

int CFormWnd::GetSettingInt(const wchar_t* key) {
    if (!m_contextName) return 0;
    int value = 0;
    // A missing value also gives 0, so callers cannot tell it from a stored 0.
    return FormSettings().ReadInt(SettingsStorePath().Text(), key, value) ? value : 0;
}

// The flag is the letter R inside a stored string whose other letters must survive. Setting it
// turns A into AR, clearing it turns RB into B, and nothing is written when the string already
// agrees.
void CFormWnd::MarkClrProposal(int flag) {
    if (!m_contextName) return;
    const CString path = SettingsStorePath();
    CString letters;
    if (!FormSettings().ReadText(path.Text(), L"ClrProposal", letters)) letters = L"";
    const wchar_t* text = letters.Text();
    const wchar_t* mark = wcschr(text, L'R');
    CString changed;
    if (flag) {
        if (mark) return;
        changed = letters;
        changed.AppendChar(L'R');
    } else {
        if (!mark) return;
        changed.AppendText(text, static_cast<int>(mark - text));
        changed.AppendText(mark + 1);
    }
    (void)FormSettings().WriteText(path.Text(), L"ClrProposal", changed.Text());
}

// ---- Help -------------------------------------------------------------------

CString FindHelpViewer() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    // A result equal to MAX_PATH means the path was cut off, so it is not used. The program's own
    // folder is tried before the Windows folder.
    if (n > 0 && n < MAX_PATH) {
        wchar_t* slash = wcsrchr(folder, L'\\');
        if (slash) {
            // Cuts after the last backslash and keeps it: C:\App\prog.exe becomes C:\App\.
            slash[1] = 0;
            CString path(folder);
            path.AppendText(kHelpViewer);
            if (IsFile(path.Text())) return path;
        }
    }
    const UINT w = GetWindowsDirectoryW(folder, MAX_PATH);
    if (w > 0 && w < MAX_PATH) {
        CString path(folder);
        // The Windows folder comes without a closing backslash unless it is a drive root, so one
        // is added when needed.
        if (path.Length() && path[path.Length() - 1] != L'\\') path.AppendChar(L'\\');
        path.AppendText(kHelpViewer);
        if (IsFile(path.Text())) return path;
    }
    return CString();
}

LRESULT CFormWnd::OnHelp(WPARAM wParam, LPARAM lParam) {
    CFormWnd* owner = AsForm(m_pOwner);
    // A form with a context name opens its own topic, and a nameless one owned directly by the
    // main frame opens the main contents. Others pass the request up to their owner. For the
    // context orders the parameters read file:Palvor.htm#orders.
    if (m_contextName || (owner && owner == g_mainFrameForm)) {
        // By full path only: a "peghelp.exe" in the current folder is never started.
        const CString viewer = FindHelpViewer();
        if (viewer.IsEmpty()) return 1;
        CString parameters(L"file:");
        parameters.AppendText(kHelpFile);
        parameters.AppendChar(L'#');
        parameters.AppendString(CString::FromAnsi(m_contextName ? m_contextName : kMainHelpTopic));
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_FLAG_NO_UI;  // a failed start never stops the user with a box
        info.hwnd = m_hWnd;
        info.lpFile = viewer.Text();
        info.lpParameters = parameters.Text();
        info.nShow = 0;
        (void)seams::StartProgram(&info);
        return 1;
    }
    if (owner) owner->WindowProc(WM_HELP, wParam, lParam);
    return 1;
}

// ---- Progress ---------------------------------------------------------------

int UpdateFormProgress(CFormWnd* form, int kind, INT_PTR value) {
    // Progress is optional: without a window, or without the bar or text control, the call does
    // nothing for that part and still returns 1.
    if (!form || !form->m_hWnd) return 1;
    HWND bar = GetDlgItem(form->m_hWnd, CFormWnd::kIdProgressBar);
    HWND text = GetDlgItem(form->m_hWnd, CFormWnd::kIdProgressText);
    switch (kind) {
        case 0:
            if (bar) ShowWindow(bar, SW_SHOW);
            if (text) ShowWindow(text, SW_SHOW);
            break;
        case 1:
            // An upper limit of 0 is raised to 1, so the range is never empty.
            if (bar) SendMessageW(bar, PBM_SETRANGE32, 0, value ? value : 1);
            break;
        case 2:
            // For this kind, value carries a pointer to the text, not a number.
            if (text) SetWindowTextW(text, reinterpret_cast<const wchar_t*>(value));
            break;
        case 3:
            if (bar) SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(value), 0);
            break;
        case 4:
            // Paints what is pending at once, since a long operation may not return to the message
            // loop for a while.
            UpdateWindow(form->m_hWnd);
            break;
        case 5:
        case 6:
            if (bar) ShowWindow(bar, SW_HIDE);
            if (text) ShowWindow(text, SW_HIDE);
            break;
        default:
            break;
    }
    return 1;
}
