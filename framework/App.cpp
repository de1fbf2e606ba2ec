/*
 * Starts the program, runs its message loop and routes the messages of its plain windows to their
 * objects. Run waits for one message, drains the queue and then lets IdleLoop work until a message
 * waits or OnIdle returns 0; WaitWithMessages pumps through PumpMessages, without idle work.
 * CreateMainWindow hands the object to window creation, AppWindowProc stores it in the window's
 * extra memory on WM_CREATE, and UnbindProgramWindow cuts the tie. The one-entry window cache has
 * to change together with that memory.
 */
#include "framework/App.h"

#include "foundation/GarbageCollector.h"
#include "framework/Dialog.h"
#include "framework/FormSwitchWnd.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"
#include "platform/ScopedWin.h"

DEFINE_CLASS_RECORD(CApp, CObject);

CApp* g_pApp = nullptr;

namespace {

// The window class's one-entry cache in front of the window-memory read.
HWND g_cachedWindow = nullptr;
CDialog* g_cachedObject = nullptr;

// Everything the message loops ask to wake up for: all input, raw input,
// touch and pointer input.
constexpr DWORD kWakeMask = 0x1CFF;

// Pooled temporaries freed by one idle pass.
constexpr int kIdleCollectBatch = 2048;

}  // namespace

CApp::CApp() {
    StampClassRecord();
    if (!g_pApp) g_pApp = this;
}

CApp::~CApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

int CApp::InitInstance(HINSTANCE instance, const wchar_t* commandLine, int showMode) {
    g_hInstance = instance;
    m_commandLine = commandLine;
    m_showMode = showMode;
    {
        ScopedWindowDc screen(nullptr);
        int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
        // 96 is the Windows standard DPI, used when no screen context or no positive value is
        // available. The percentage below is derived from it, so this comes first.
        g_screenDpi = dpi > 0 ? static_cast<unsigned>(dpi) : 96;
    }
    g_dpiPercent = DpiPercentFor(g_screenDpi);
    return RegisterWindowClass() != 0;
}

int CApp::ExitInstance(int exitCode) {
    UnregisterWindowClass();
    g_garbageCollector.Collect(-1);
    return exitCode;
}

ATOM CApp::RegisterWindowClass() {
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AppWindowProc;
    // Reserves the slot at offset 0 that AppWindowProc fills and reads; a smaller value would
    // leave no room for the pointer.
    wc.cbWndExtra = sizeof(CDialog*);  // the window's object
    wc.hInstance = g_hInstance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
    wc.lpszClassName = kProgramWindowClass;
    return RegisterClassW(&wc);
}

void CApp::UnregisterWindowClass() { UnregisterClassW(kProgramWindowClass, g_hInstance); }

// A stage that takes the message ends its handling. The Tab test comes first because
// IsDialogMessageW treats Tab as dialog navigation itself.
void CApp::ProcessMessage(MSG& msg, HWND acceleratorWindow) {
    // Ctrl+Tab and Ctrl+Shift+Tab change the page of a tabbed form wherever the focus is in it.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) &&
        StepActiveTabPage((GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1))
        return;
    if (g_activeDialog && IsDialogMessageW(g_activeDialog, &msg)) return;
    if (m_accelerators && TranslateAcceleratorW(acceleratorWindow, m_accelerators, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int CApp::Run(const int* continueFlag) {
    const int runUntilQuit = 1;
    const int* flag = continueFlag ? continueFlag : &runUntilQuit;
    MSG last = {};
    while (*flag) {
        MSG msg = {};
        // On an error last keeps the message before it, so the exit code comes from that one.
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {  // WM_QUIT, or -1 on an error
            if (msg.message == WM_QUIT) last = msg;
            break;
        }
        last = msg;
        ProcessMessage(msg, m_mainWindow);

        bool quitDrained = false;
        // The queue is emptied before idle work starts, so a burst of input costs one idle pass
        // rather than one per message.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            last = msg;
            if (msg.message == WM_QUIT) {
                quitDrained = true;
                break;
            }
            ProcessMessage(msg, m_mainWindow);
        }

        IdleLoop();

        // A quit found while draining does not end the program while the photo
        // form is active; a quit returned by GetMessage always does.
        if (quitDrained && !(g_activeForm && g_activeForm->IsKindOf("CFormPhoto"))) break;
    }
    return static_cast<int>(last.wParam);
}

void CApp::IdleLoop() {
    MSG msg;
    for (int count = 0;; ++count) {
        // PM_NOREMOVE leaves the message in the queue for GetMessageW in Run.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
        if (!OnIdle(count)) return;
    }
}

int CApp::OnIdle(int) {
    g_garbageCollector.Collect(kIdleCollectBatch);
    return 0;
}

int CApp::PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ProcessMessage(msg, g_lastActiveDialog);
    return 0;
}

DWORD CApp::WaitWithMessages(HANDLE handle, DWORD timeoutMs) {
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, timeoutMs, kWakeMask);
        // With one handle, index 0 is the handle itself and index 1 means that input has arrived;
        // other results go back to the caller.
        if (r != WAIT_OBJECT_0 + 1) return r;
        PumpMessages();
    }
}

bool IsProgramWindow(HWND window) {
    // A longer class name is cut to 63 characters, which still cannot equal the much shorter
    // program class name.
    wchar_t name[64];
    return GetClassNameW(window, name, 64) > 0 && lstrcmpW(name, kProgramWindowClass) == 0;
}

void UnbindProgramWindow(HWND window, CDialog* object) {
    // The cache goes too, or later messages for this handle would still reach the detached object.
    // With the slot at 0 they go to DefWindowProcW.
    if (g_cachedWindow == window) {
        g_cachedWindow = nullptr;
        g_cachedObject = nullptr;
    }
    object->m_hWnd = nullptr;
    SetWindowLongPtrW(window, 0, 0);
}

LRESULT CALLBACK AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* object;
    if (window == g_cachedWindow) {
        object = g_cachedObject;
    } else {
        object = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, 0));
        // A null object is cached as well; the WM_CREATE branch below replaces it.
        g_cachedWindow = window;
        g_cachedObject = object;
    }

    if (!object) {
        // Windows sends messages such as WM_NCCREATE before WM_CREATE, when no object is bound
        // yet.
        if (message != WM_CREATE) return DefWindowProcW(window, message, wParam, lParam);
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        object = static_cast<CDialog*>(create->lpCreateParams);
        if (!object) return DefWindowProcW(window, message, wParam, lParam);
        g_cachedWindow = window;
        g_cachedObject = object;
        // Bound before OnCreate, because CreateWindowExW has not returned yet and the object's own
        // code already needs its window handle.
        object->m_hWnd = window;
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(object));
        return object->OnCreate(create);
    }

    switch (message) {
        case WM_DESTROY:
            // The object handles this while still bound. It must survive the call, since
            // UnbindProgramWindow writes to it afterwards.
            object->WindowProc(message, wParam, lParam);
            UnbindProgramWindow(window, object);
            return 0;
        case WM_NOTIFY:
            return object->OnNotify(wParam, reinterpret_cast<NMHDR*>(lParam));
        case WM_COMMAND:
            object->OnCommand(wParam, lParam);
            return 0;
        case WM_TIMER:
            if (wParam == kTouchKeyboardTimer) UpdateTouchKeyboard();
            else object->OnTimer(wParam);
            return 0;
        case WM_INITMENUPOPUP:
            object->OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam));
            return 0;
        default:
            return object->WindowProc(message, wParam, lParam);
    }
}

HWND CDialog::CreateMainWindow(const wchar_t* title) {
    m_pOwner = nullptr;
    // The last argument arrives in AppWindowProc as lpCreateParams and becomes the window's
    // object.
    m_hWnd = CreateWindowExW(WS_EX_WINDOWEDGE, kProgramWindowClass, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, g_hInstance, this);
    return m_hWnd;
}

int RunApplication(CApp& app, HINSTANCE instance, const wchar_t* commandLine, int showMode) {
    int result = 0;
    if (app.InitInstance(instance, commandLine, showMode)) result = app.Run(nullptr);
    return app.ExitInstance(result);
}
