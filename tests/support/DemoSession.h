// The start every end-to-end test of the program shares: the demo device
// written by the demo-data tool into a scratch folder, counted as set up (no
// welcome to the first exchange after the login) for as long as the session
// lives, the real Palvor.exe started on it and logged in. Each step tells
// whether it worked, for the test to assert; a test may change the device
// (its tables, the program's key) between writing it and starting the program.
#pragma once
#include <windows.h>

#include <string>

#include "tests/support/PalvorProcess.h"
#include "tests/support/TestFiles.h"

class DemoSession {
public:
    // Writes the device as after its first exchange, with the server's clients, products and price lists,
    // unless afterExchange is false.
    explicit DemoSession(bool afterExchange = true);
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    // The device was written and counts as set up.
    bool Ready() const { return m_written && m_setUp.Written(); }
    const ScratchDir& Dir() const { return m_dir; }
    // The device's table folder, ending with a separator.
    std::wstring DataFolder() const { return m_dir.Path() + L"\\data\\"; }

    // Starts the program on the device and waits for its main window; null when none showed.
    HWND Start();
    // Logs in through the login form; false when the form stayed. The message boxes met on the way
    // are answered with OK and kept for Boxes().
    bool LogIn(const wchar_t* name = L"Admin", const wchar_t* password = L"admin");
    // Both: the main window of the program logged in as the administrator; null when either step failed.
    HWND StartLoggedIn();

    PalvorProcess& Program() { return m_palvor; }
    HWND Frame() const { return m_frame; }
    // The boxes met while logging in, caption and text, one a line (ASCII, for a failure message).
    std::string Boxes() const;

private:
    ScratchDir m_dir;
    bool m_written = false;
    DeviceSetUp m_setUp;
    PalvorProcess m_palvor;  // ends before the folder it runs in goes
    HWND m_frame = nullptr;
    std::wstring m_boxes;
};
