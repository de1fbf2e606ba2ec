// CPalvorApp: the program's application object. Start-up loads the access
// table, refuses a second instance, opens the configuration file and every
// table of the catalogue, reads the display and currency settings, makes the
// shared fonts and shows the main frame; shut-down undoes it in a fixed
// order, every step harmless when its counterpart never ran.
#pragma once
#include <windows.h>

#include "framework/App.h"
#include "program/PalvorFrame.h"

class CPalvorApp : public CApp {
    DECLARE_CLASS_RECORD()
public:
    CPalvorApp();
    ~CPalvorApp() override;

    int InitInstance(HINSTANCE instance, const wchar_t* commandLine, int showMode) override;
    int ExitInstance(int exitCode) override;
    int OnIdle(int idleCount) override;

    // Shows the touch keyboard for a field the user can type into and closes
    // it when the focus goes elsewhere; runs when the program is idle and on
    // the keyboard timer of dialogs and modal forms.
    void UpdateTouchKeyboard();

    HWND m_inputPanel = nullptr;     // the system's input panel window, when there is one
    int m_hardwareKeyboard = 0;      // 1 when a real keyboard is attached
    int m_showOnscreenKeyboard = 0;  // setting "ShowOnscreenKeyboard"
    HWND m_lastFocus = nullptr;      // the focus at the last keyboard check
    CPalvorFrame m_frame;

private:
    bool m_comStarted = false;
    bool m_htmlStarted = false;
};

extern CPalvorApp g_palvorApp;

// Empties the exchange folders at start-up: every file of UploadDir,
// UploadDirWork, DownloadDir and DownloadDirWork. A folder that is not set,
// or names a drive's top folder, is left alone.
void EmptyExchangeFolders();

// Saves and closes every catalogue table at shut-down, the settings and the
// deletion records first. A table whose save fails is named by its path:
// Retry saves it again, Cancel closes it without its changes. False when a
// table was closed unsaved.
bool CloseTablesAsked();

// True when a raw-input keyboard of this kind counts as a real keyboard
// (type 81 with more than 36 keys): the on-screen keyboard then stays away.
bool IsHardwareKeyboard(DWORD type, DWORD keys);
