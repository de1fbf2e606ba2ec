// The application object: initialise, run the message loop, exit. It owns the
// window class of the program's plain (non-dialog) windows, the message loop
// with its idle work, and the message pump that long operations call while
// they wait. The application shell derives its own application from it.
#pragma once
#include <windows.h>

#include "foundation/Object.h"
#include "foundation/String.h"

class CDialog;

// The window class of the program's plain windows; a second instance of the
// program finds the first one by it.
constexpr const wchar_t kProgramWindowClass[] = L"HalverdinePalvorCls";

class CApp : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // The first application object made is the program's (g_pApp).
    CApp();
    ~CApp() override;
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    // Keeps the instance, command line and show mode, measures the screen's
    // DPI and registers the window class. 0 on failure: the loop is skipped.
    // An override runs this one first and returns 0 on any failure of its own.
    virtual int InitInstance(HINSTANCE instance, const wchar_t* commandLine, int showMode);
    // Unregisters the window class and frees every pooled temporary object;
    // returns the exit code unchanged. An override ends with this one.
    virtual int ExitInstance(int exitCode);
    // Waits for the handle while keeping the windows alive: input that arrives
    // meanwhile is pumped and the wait starts again with the full timeout.
    // Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD WaitWithMessages(HANDLE handle, DWORD timeoutMs);
    // Handles every message waiting in the queue, a WM_QUIT included (it is
    // consumed: the program posts its own quits outside pumping waits).
    virtual int PumpMessages();
    // The message loop: runs while *continueFlag is non-zero (null: until
    // WM_QUIT); returns the wParam of the last message taken.
    virtual int Run(const int* continueFlag);
    // Calls OnIdle with a rising count until a message waits or it returns 0.
    virtual void IdleLoop();
    // The idle work: frees at most 2048 pooled temporary objects. Returns
    // non-zero only to be called again before the next message.
    virtual int OnIdle(int idleCount);
    // Registers "HalverdinePalvorCls"; the class atom, 0 on failure.
    virtual ATOM RegisterWindowClass();
    virtual void UnregisterWindowClass();

    const wchar_t* m_commandLine = nullptr;  // as passed to the entry function, not owned
    int m_showMode = 0;
    HACCEL m_accelerators = nullptr;  // the program loads none
    HWND m_mainWindow = nullptr;      // the main frame's window, set by the application shell
    CString m_appName;

private:
    // Dialog navigation for the active dialog window, else the accelerators,
    // else translation and dispatch.
    void ProcessMessage(MSG& msg, HWND acceleratorWindow);
};

// The program's application object; null until one is made.
extern CApp* g_pApp;

// The window procedure of "HalverdinePalvorCls".
LRESULT CALLBACK AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// True for a window of the program's window class.
bool IsProgramWindow(HWND window);
// Detaches a plain window from its object (the object goes before its window).
void UnbindProgramWindow(HWND window, CDialog* object);

// The entry function's course, for the given application object: InitInstance,
// Run only when that succeeded, ExitInstance always; returns the exit code.
int RunApplication(CApp& app, HINSTANCE instance, const wchar_t* commandLine, int showMode);
