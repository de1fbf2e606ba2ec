// Drives the program's windows as a person would, for GUI tests under Xvfb:
// find windows, read and set texts, type, click, wait, take screenshots.
//
// It works from the windows' own thread (calls take effect at once) and from
// a helper thread while the windows' thread sits in a modal loop (calls are
// sent to that loop and wait for its answer); DriveWhile sets that up. Message
// boxes go through the message-box seam, so a MessageBoxRecorder answers them
// on the windows' thread and a click returns after the box was recorded.
// Every wait has a time limit: a missing window fails the test, never blocks it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Screenshot {
    int width = 0;
    int height = 0;
    POINT origin = {};             // the pictured window's top left corner on the screen
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top down
    std::wstring path;             // where it was saved

    // How many different colours the picture has: 1 means nothing was drawn.
    size_t DistinctColours() const;
    // The same inside a window shown in the picture (a control of the pictured window): more than
    // one when something was drawn over the control's background (its text, its image, its marks).
    size_t DistinctColoursIn(HWND shown) const;
    size_t DistinctColoursIn(const RECT& screen) const;
    // How many pixels inside the shown window are dark as text is (each of red, green and blue below 0x60).
    size_t DarkPixelsIn(HWND shown) const;
    size_t DarkPixelsIn(const RECT& screen) const;
    // The colour at a point of the screen inside the picture; 0xFFFFFFFF outside it.
    uint32_t At(POINT screen) const;
};

// Waits until the condition holds, letting this thread's own windows work meanwhile; false after
// the limit. Every wait of a test for another thread, process or timer goes through here.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 10000);
// Waits until find gives a window; null after the limit.
HWND WaitUntilFound(const std::function<HWND()>& find, DWORD timeoutMs = 10000);

// The first window with this control id at any depth below parent (a page
// inside a frame inside a form); null when none has it.
HWND FindById(HWND parent, int id);

class WindowDriver {
public:
    explicit WindowDriver(DWORD timeoutMs = 5000) : m_timeout(timeoutMs) {}

    // A visible top-level window of this process; null class or title matches any.
    HWND Find(const wchar_t* className, const wchar_t* title = nullptr) const;
    // A child at any depth, by class and title.
    HWND FindChild(HWND parent, const wchar_t* className, const wchar_t* title = nullptr) const;
    // A direct child by control id.
    HWND Child(HWND parent, int id) const;
    // Waits until Find gives a window, pumping this thread's messages; null after the time limit.
    HWND WaitForWindow(const wchar_t* className, const wchar_t* title = nullptr) const;
    // Waits until the window is destroyed or hidden.
    bool WaitUntilGone(HWND window) const;
    // Waits until the condition holds, pumping this thread's messages.
    bool WaitUntil(const std::function<bool()>& condition) const;

    std::wstring Text(HWND window) const;
    std::wstring Text(HWND parent, int id) const { return Text(Child(parent, id)); }
    bool SetText(HWND window, const std::wstring& text) const;
    // Types at the end of the text, one WM_CHAR per character, as the keyboard would.
    bool Type(HWND window, const std::wstring& text) const;
    // Clicks a button and waits until the click was handled. False when the
    // button is missing, hidden or disabled, or the click was not answered in time.
    bool Click(HWND button) const;
    bool Click(HWND parent, int id) const { return Click(Child(parent, id)); }
    // Clicks without waiting: for a button that opens another modal window.
    bool PostClick(HWND button) const;
    bool IsChecked(HWND button) const;

    // The window as it is drawn, saved as a 24-bit BMP named name under the
    // test program's build folder (artifacts\); path empty when it failed.
    Screenshot SaveScreenshot(HWND window, const std::wstring& name) const;

    DWORD Timeout() const { return m_timeout; }

private:
    bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr) const;

    DWORD m_timeout;
};

// The folder test artifacts are kept in: artifacts\ next to the test program.
std::wstring ArtifactFolder();

// Runs the script on a helper thread while this thread runs uiWork (typically
// a modal dialog whose loop answers the script's calls). When uiWork has not
// returned within the limit after the script ended, the test fails and the
// thread's windows are closed by force (WM_CLOSE, then WM_QUIT).
void DriveWhile(const std::function<void()>& uiWork, const std::function<void()>& script, DWORD limitMs = 10000);

// Guards a message loop run on this thread: after the limit it posts WM_QUIT
// with kWatchdogExitCode every 100 ms until it is destroyed, so a loop that
// would wait forever ends (and the test fails on the code).
class LoopWatchdog {
public:
    static constexpr int kWatchdogExitCode = 0x7D06;
    explicit LoopWatchdog(DWORD limitMs = 10000);
    ~LoopWatchdog();
    LoopWatchdog(const LoopWatchdog&) = delete;
    LoopWatchdog& operator=(const LoopWatchdog&) = delete;
    bool Fired() const;

private:
    struct State;
    State* m_state;
};

// Removes every message waiting for this thread, a pending WM_QUIT included.
void DiscardPendingMessages();

// Lets this thread's windows handle what was posted to them: a few rounds of
// dispatching, each waiting a moment for more to arrive; a WM_QUIT met on the way is dropped.
void PumpPendingMessages(int rounds = 5);

// What a person reads in a list view (report view) and in a tab control.
std::wstring ListCellText(HWND list, int row, int column);
std::vector<std::wstring> ListColumnTitles(HWND list);
std::vector<std::wstring> TabTexts(HWND tabs);
