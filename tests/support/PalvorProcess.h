// Runs the real Palvor.exe from a test, as a person starts it, and reads
// what it shows: its main window, its message boxes, its exit code.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The built program's Windows path.
std::wstring PalvorExePath();
// The built demo-data tool's Windows path.
std::wstring DemoDataToolPath();
// The Windows path of a file the build names by its host path.
std::wstring WindowsPathOf(const char* hostPath);
// Writes a demo device into folder with the demo-data tool: as after its first exchange, with the
// server's clients, products and price lists, unless afterExchange is false. True when the tool succeeded.
bool WriteDemoDevice(const std::wstring& folder, const std::wstring& tool, bool afterExchange = true);

// While it lives, the program's "Update" flag reads 0, so a program started on a demo device counts
// as set up (no welcome to the first exchange after the login); the value is removed at the end.
class DeviceSetUp {
public:
    DeviceSetUp();
    ~DeviceSetUp();
    DeviceSetUp(const DeviceSetUp&) = delete;
    DeviceSetUp& operator=(const DeviceSetUp&) = delete;
    bool Written() const { return m_written; }

private:
    bool m_written = false;
};

class PalvorProcess {
public:
    PalvorProcess() = default;
    ~PalvorProcess();
    PalvorProcess(const PalvorProcess&) = delete;
    PalvorProcess& operator=(const PalvorProcess&) = delete;

    // Starts exe (default: the built Palvor.exe) with the command line's
    // argument in the folder; false when it could not be started.
    bool Start(const std::wstring& argument, const std::wstring& folder, const std::wstring& exe = L"");
    // Takes over a program someone else started (the run command): the process whose visible
    // top-level window of this class shows first; false when none shows within the limit.
    bool Attach(const wchar_t* className, DWORD limitMs = 60000);
    // Waits for the process to end; its exit code, or -1 after the limit.
    int WaitForExit(DWORD limitMs = 20000);
    // A visible top-level window of the process with this class (null: any); null after the limit.
    HWND WaitForWindow(const wchar_t* className, DWORD limitMs = 20000) const;

    // A message box of the process: its caption and text, answered with the button.
    struct Box {
        std::wstring caption;
        std::wstring text;
        bool shown = false;
    };
    Box AnswerMessageBox(int button = IDOK, DWORD limitMs = 20000) const;

    // Waits until no message box of the process shows and the window's thread has answered a message:
    // what that thread did when its last box was answered has come to an end. False after the limit.
    bool Settled(HWND window, DWORD limitMs = 20000) const;

    // Closes the main window as its close button would.
    void CloseMainWindow() const;
    // Closes the program form by form, answering Yes to what it asks on the way out (added to boxes),
    // until it ends; its exit code, or -1 when it did not end.
    int CloseAnsweringYes(std::wstring* boxes = nullptr);
    DWORD Id() const { return m_info.dwProcessId; }
    HANDLE Handle() const { return m_info.hProcess; }
    // The text of an item of one of the process's list views, read through its memory
    // (a list view's text messages carry pointers that only its own process can use).
    std::wstring ListItemText(HWND list, int item, int column = 0) const;
    // Sends the message to a window of the process with lParam pointing to a copy of the block in the
    // process's memory, and reads the block back (a control's messages that fill a structure: item
    // rectangles, a button's image, a text's width). The message's answer; 0 when the copy failed.
    LRESULT Ask(HWND window, UINT message, WPARAM wParam, void* block, size_t size) const;
    // The caption of a list view's column.
    std::wstring ListColumnText(HWND list, int column) const;
    // The captions of a tab control of the process, in order.
    std::vector<std::wstring> TabTexts(HWND tabs) const;
    // The row of the list view whose text is this one; -1 when none.
    int FindListItem(HWND list, const std::wstring& text) const;
    // The rows of the list view that have no picture (an entry whose icon is missing gets none).
    std::vector<int> ItemsWithoutPicture(HWND list) const;
    // A visible list view below parent with an item of this text; null after the limit.
    HWND WaitForListHolding(HWND parent, const std::wstring& text, DWORD limitMs = 10000) const;
    // Types the name and password into the login form inside the frame and logs in; true when the
    // login form went away. The message boxes shown meanwhile are answered with OK and added to boxes.
    bool LogIn(HWND frame, const wchar_t* name, const wchar_t* password, std::wstring* boxes = nullptr) const;
    // Opens the module pane's item with this caption; false when the pane has none.
    bool OpenModule(HWND frame, const wchar_t* caption) const;
    // Makes the item the one selected and focused item of the process's list view.
    bool SelectListItem(HWND list, int item) const;

private:
    PROCESS_INFORMATION m_info = {};
};

// The login form: the dialog inside the main window that holds the name box; null when none.
HWND FindLoginDialog(HWND frame);
// The first visible window below parent of the class (null: any) that passes the test (empty: any);
// null when none. Control ids repeat across a card's pages: only the page shown is visible.
HWND FindVisibleChild(HWND parent, const wchar_t* className, const std::function<bool(HWND)>& test = {});
// The first visible control below parent of the class (null: any) with the id (-1: any) and, for a
// list view, this many rows (-1: any).
HWND FindVisibleControl(HWND parent, const wchar_t* className, int id, int rows = -1);
// A visible list view below parent with this many rows (-1: any number but none); null when none.
HWND FindVisibleList(HWND parent, int rows);
inline HWND VisibleListWithRows(HWND frame, int rows) { return FindVisibleList(frame, rows); }

// The class of the program's main window.
constexpr wchar_t kMainWindowClass[] = L"HalverdinePalvorCls";
