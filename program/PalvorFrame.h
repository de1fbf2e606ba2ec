// CPalvorFrame: the program's only top-level window. An icon pane whose items
// open the modules the logged-in user may use, with the login form as its
// home form, embedded in it. The process-wide messages arrive here: another
// start of the program, the barcode scanner's device and data messages, the
// deferred start after the window first shows, and closing.
#pragma once
#include <windows.h>

#include "framework/FormIconPane.h"
#include "program/FormLogin.h"

class CPalvorFrame : public CFormIconPane {
    DECLARE_CLASS_RECORD()
public:
    // Messages from outside the frame: another start of the program, the
    // scanner driver's (app/Scanner.h) and the deferred start of the scanner.
    static constexpr UINT kMsgAnotherStart = WM_USER;
    static constexpr UINT kMsgDeferredStart = WM_USER + 4;  // posted once by start-up

    static constexpr unsigned kFrameStyle = 0x93FA080;
    static constexpr int kMenuId = 79;

    CPalvorFrame();
    ~CPalvorFrame() override;

    LRESULT OnCreate(CREATESTRUCTW* create) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int ShowProgress(int kind, INT_PTR value) override;
    void* const* GetDependentTable(int kind) override;

    // Builds the pane again for the logged-in user's letters: only the
    // modules that exist, in the order the page table and the settings give.
    void RebuildPages();

    CFormLogin m_login;  // the home form

private:
    // Takes out the items of modules this build of the program does not have.
    void DropAbsentPages();
    void OnScannerDevice(bool arrived, LPARAM device);
};

// The one main frame (built with the application object).
CPalvorFrame& MainFrame();

// The modules of the pane by their fixed places (a place without a form is
// not built in this program).
const SwitchPageTable& ModulePaneTable();

// Makes every module form reload its data, with the progress shown on the
// active form; stops at the first form that refuses and returns 0, else 1.
int RefreshAllForms();
