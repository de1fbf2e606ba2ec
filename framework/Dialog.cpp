/*
 * Ties a dialog window to its CDialog object and turns messages into virtual calls. DoModal and
 * CreateModeless prepare the template and pass a DialogCreation, from which DialogProc takes the
 * object at WM_INITDIALOG to store it in the window's DWLP_USER slot. After that, messages go to
 * WindowProc first, and only a zero answer lets them go on to the more specific handlers. The
 * binding ends at WM_DESTROY or in the destructor, whichever comes first, and the one-entry cache
 * must follow each change of it.
 */
#include "framework/Dialog.h"

#include <cstring>
#include <memory>
#include <new>

#include "framework/App.h"
#include "framework/DialogTemplate.h"
#include "framework/FrameworkState.h"

DEFINE_CLASS_RECORD(CWnd, CObject);
DEFINE_CLASS_RECORD(CDialog, CWnd);

namespace {

// The dialog procedure's own one-entry cache, separate from the window
// class's: consecutive messages to one dialog skip the window-memory read.
HWND g_cachedDialog = nullptr;
// Means something only together with g_cachedDialog. Null beside a set window means that the
// window was looked up before it was bound.
CDialog* g_cachedDialogObject = nullptr;

// Cuts all the links at once: the cache, the object's handle and the window's slot. One left
// behind could lead a later message to an object that is gone.
void Unbind(HWND window, CDialog* object) {
    if (g_cachedDialog == window) {
        g_cachedDialog = nullptr;
        g_cachedDialogObject = nullptr;
    }
    object->m_hWnd = nullptr;
    SetWindowLongPtrW(window, DWLP_USER, 0);
}

// The template of the object, its font rescaled for the display when it is
// a classic template with a font; copy keeps the changed bytes. Without
// memory for the copy the template is used as it is: the dialog still opens.
const DLGTEMPLATE* PrepareTemplate(int id, std::unique_ptr<uint8_t[]>& copy) {
    DialogTemplateResource res = FindDialogTemplate(g_hInstance, id);
    if (!res.bytes) return nullptr;
    // Zero covers the extended format, a template without a font and one whose fields run past the
    // end; these are used unchanged.
    if (FindDialogFontSize(res.bytes, res.size) == 0) return reinterpret_cast<const DLGTEMPLATE*>(res.bytes);
    // Resource memory is read-only, so the new font size has to go into a copy, which the caller
    // keeps until the dialog has been created.
    copy.reset(new (std::nothrow) uint8_t[res.size]);
    if (!copy) return reinterpret_cast<const DLGTEMPLATE*>(res.bytes);
    std::memcpy(copy.get(), res.bytes, res.size);
    RescaleDialogFont(copy.get(), res.size, g_dpiPercent, g_screenDpi);
    return reinterpret_cast<const DLGTEMPLATE*>(copy.get());
}

}  // namespace

CDialog::CDialog(int templateId) : m_templateId(templateId) { StampClassRecord(); }

CDialog::~CDialog() {
    // A window that outlives its object must not reach freed memory: it falls
    // back to the default handling.
    if (m_hWnd && IsWindow(m_hWnd)) {
        // Windows of the program's class have a binding and a cache of their own, so each kind
        // needs its own way of undoing it.
        if (IsProgramWindow(m_hWnd)) UnbindProgramWindow(m_hWnd, this);
        else Unbind(m_hWnd, this);
    }
    // Needed when the block above did not run, because the handle was null or the window already
    // gone: the cache may still name this object.
    if (g_cachedDialogObject == this) {
        g_cachedDialog = nullptr;
        g_cachedDialogObject = nullptr;
    }
}

LRESULT CDialog::OnCreate(CREATESTRUCTW*) { return 0; }

void CDialog::OnTimer(UINT_PTR) {}

LRESULT CDialog::OnNotify(WPARAM, NMHDR*) { return 0; }

LRESULT CDialog::OnCommand(WPARAM, LPARAM) { return 0; }

void CDialog::OnInitMenuPopup(HMENU menu, UINT index) {
    // An owner without an override passes the call to its own owner, so it climbs the chain until
    // a form handles it or the chain ends.
    if (m_pOwner) m_pOwner->OnInitMenuPopup(menu, index);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (wParam != 0) {
                g_activeDialog = m_hWnd;
                // This one keeps its value when the dialog loses activation, while g_activeDialog
                // goes back to null.
                g_lastActiveDialog = m_hWnd;
            } else {
                g_activeDialog = nullptr;
            }
            return 0;
        case WM_CTLCOLORSTATIC: {
            // The default handling sets the colours and supplies the brush. For a transparent
            // control the hollow brush replaces it, so that what lies behind the text stays
            // visible. DialogProc returns the non-zero brush directly, as the dialog manager
            // expects for this message.
            LRESULT r = DefWindowProcW(m_hWnd, message, wParam, lParam);
            HWND control = reinterpret_cast<HWND>(lParam);
            if (GetWindowLongPtrW(control, GWL_EXSTYLE) & WS_EX_TRANSPARENT) {
                SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
                return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            }
            return r;
        }
        default:
            return 0;
    }
}

void CDialog::Destroy() { DestroyWindow(m_hWnd); }

BOOL CDialog::Show(int command) { return ShowWindow(m_hWnd, command); }

INT_PTR CDialog::OnInitDialog(WPARAM, DialogCreation*) { return 1; }

INT_PTR CDialog::DoModal(CDialog* owner, RECT* rect, HWND insertAfter, UINT flags) {
    m_pOwner = owner;
    std::unique_ptr<uint8_t[]> copy;
    const DLGTEMPLATE* tpl = PrepareTemplate(m_templateId, copy);
    if (!tpl) return -1;

    HWND parent = owner ? owner->m_hWnd : nullptr;
    if (rect) {
        // The template's dialog frame is thinner than the sizing frame the
        // rectangle was measured with.
        int dx = GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXDLGFRAME);
        int dy = GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYDLGFRAME);
        // The caller's rectangle itself is changed: with a difference of 5 pixels, left 100
        // becomes 105 and right 500 becomes 495.
        rect->left += dx;
        rect->right -= dx;
        rect->top += dy;
        rect->bottom -= dy;
    }
    if (parent && IsZoomed(parent)) flags |= SWP_NOSIZE | SWP_NOMOVE;
    DialogCreation creation = {this, rect, insertAfter, flags};
    // The call returns only after the dialog has ended, so the locals creation and copy live long
    // enough.
    return DialogBoxIndirectParamW(g_hInstance, tpl, parent, DialogProc, reinterpret_cast<LPARAM>(&creation));
}

HWND CDialog::CreateModeless(CDialog* owner, RECT* rect) {
    m_pOwner = owner;
    std::unique_ptr<uint8_t[]> copy;
    const DLGTEMPLATE* tpl = PrepareTemplate(m_templateId, copy);
    if (!tpl) return nullptr;
    // Unlike in DoModal, the rectangle is used as given. Flags of 0 let SetWindowPos move, size
    // and raise the window.
    DialogCreation creation = {this, rect, nullptr, 0};
    HWND window = CreateDialogIndirectParamW(g_hInstance, tpl, owner ? owner->m_hWnd : nullptr, DialogProc,
                                             reinterpret_cast<LPARAM>(&creation));
    // DialogProc has already set the handle at WM_INITDIALOG; this assignment matters when
    // creation failed, as it leaves null.
    m_hWnd = window;
    return window;
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* object;
    if (window == g_cachedDialog) {
        object = g_cachedDialogObject;
    } else {
        object = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
        g_cachedDialog = window;
        g_cachedDialogObject = object;
    }

    if (!object) {
        // Messages such as WM_SETFONT arrive before WM_INITDIALOG, and WM_NCDESTROY comes after
        // the unbinding. Neither has an object, so the default handling takes them.
        if (message != WM_INITDIALOG) return 0;
        auto* creation = reinterpret_cast<DialogCreation*>(lParam);
        object = creation->object;
        // The lookup above has just cached null for this window; without this update the next
        // message would find no object.
        g_cachedDialog = window;
        g_cachedDialogObject = object;
        object->m_hWnd = window;
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(object));
        bool maximise = (creation->flags & (SWP_NOSIZE | SWP_NOMOVE)) != 0;
        if (!maximise && creation->rect) {
            const RECT& r = *creation->rect;
            SetWindowPos(window, creation->insertAfter, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         creation->flags);
        }
        INT_PTR r = object->OnInitDialog(wParam, creation);
        if (maximise) ShowWindow(window, SW_SHOWMAXIMIZED);
        // Non-zero lets the dialog manager set the focus to the default control; an OnInitDialog
        // that sets it itself returns 0.
        return r;
    }

    // The object must outlive this call even for WM_DESTROY, because it is used again below.
    LRESULT r = object->WindowProc(message, wParam, lParam);
    if (message == WM_DESTROY) {
        // Unbound whatever WindowProc answered: a binding left behind would
        // hand a later window with a reused handle this object.
        Unbind(window, object);
        return r ? r : 1;
    }
    if (r) return r;
    switch (message) {
        case WM_NOTIFY:
            return object->OnNotify(wParam, reinterpret_cast<NMHDR*>(lParam));
        case WM_COMMAND:
            // The result is not used: a command that gets this far counts as handled.
            object->OnCommand(wParam, lParam);
            return 1;
        case WM_TIMER:
            // This timer id is reserved: OnTimer never receives it from here.
            if (wParam == kTouchKeyboardTimer) UpdateTouchKeyboard();
            else object->OnTimer(wParam);
            return 1;
        case WM_INITMENUPOPUP:
            object->OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam));
            return 1;
        default:
            return 0;
    }
}
