/*
 * Starts the real program as a child process and drives it from the test's own process through
 * window messages. Start fills the process information that the other methods rely on, so it comes
 * first; the destructor ends a program still running and closes the handles. Windows are found by
 * polling the visible top-level windows of that process, and answers and closes are posted, so
 * those calls return before the program has acted. List views need an item structure placed in the
 * program's own memory, which the methods here allocate and free.
 */
#include "tests/program/PalvorProcess.h"

#include <commctrl.h>

#include <vector>

namespace {

// A null className accepts a window of any class; found stays null when nothing matches.
struct Search {
    DWORD process;
    const wchar_t* className;
    HWND found;
};

// Returning TRUE goes on to the next window, FALSE stops at the first match.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || !IsWindowVisible(window)) return TRUE;
    if (search->className) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (lstrcmpW(name, search->className) != 0) return TRUE;
    }
    search->found = window;
    return FALSE;
}

HWND FindProcessWindow(DWORD process, const wchar_t* className) {
    Search search = {process, className, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// GetWindowTextW reads a caption across processes but not the contents of an edit control. The
// buffer has room for the terminator, then shrinks to the count really copied.
std::wstring TextOf(HWND window) {
    const int n = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), n + 1)));
    return text;
}

}  // namespace

// Turns a slash path into one on drive Z:, so /out/Palvor.exe becomes Z:\out\Palvor.exe. Bytes are
// widened one by one, which suits ASCII paths only.
std::wstring PalvorExePath() {
    std::wstring path = L"Z:";
    for (const char* p = PALVOR_EXE; *p; ++p) path.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(*p));
    return path;
}

PalvorProcess::~PalvorProcess() {
    if (!m_info.hProcess) return;
    // A test that failed half-way leaves no program behind.
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_info.hProcess, 1);
        // Termination is asynchronous, so the end is awaited for up to five seconds.
        WaitForSingleObject(m_info.hProcess, 5000);
    }
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
}

bool PalvorProcess::Start(const std::wstring& argument, const std::wstring& folder, const std::wstring& exe) {
    const std::wstring program = exe.empty() ? PalvorExePath() : exe;
    std::wstring line = L"\"" + program + L"\"";
    if (!argument.empty()) line += L" " + argument;
    // CreateProcessW may write into its command line, hence a writable, terminated copy.
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &m_info) != 0;
}

int PalvorProcess::WaitForExit(DWORD limitMs) {
    // -1 stands both for a program never started and for one still running at the limit.
    if (!m_info.hProcess || WaitForSingleObject(m_info.hProcess, limitMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_info.hProcess, &code);
    return static_cast<int>(code);
}

HWND PalvorProcess::WaitForWindow(const wchar_t* className, DWORD limitMs) const {
    for (DWORD waited = 0; waited <= limitMs; waited += 50) {
        if (HWND window = FindProcessWindow(m_info.dwProcessId, className)) return window;
        // Waiting on the process doubles as the pause between looks and gives up early once the
        // program exits. A limit of 100 gives three looks, a limit of 0 still gives one.
        if (WaitForSingleObject(m_info.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

PalvorProcess::Box PalvorProcess::AnswerMessageBox(int button, DWORD limitMs) const {
    Box box;
    HWND window = WaitForWindow(L"#32770", limitMs);
    if (!window) return box;
    box.shown = true;
    box.caption = TextOf(window);
    // 0xFFFF is the identifier of a message box's text control; it is read before the answer
    // closes the box.
    box.text = TextOf(GetDlgItem(window, 0xFFFF));
    PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(button), 0);
    return box;
}

void PalvorProcess::CloseMainWindow() const {
    if (HWND window = FindProcessWindow(m_info.dwProcessId, kMainWindowClass)) PostMessageW(window, WM_CLOSE, 0, 0);
}

std::wstring PalvorProcess::ListItemText(HWND list, int item) const {
    struct Block {
        LVITEMW lv;
        wchar_t text[128];
    };
    void* remote = VirtualAllocEx(m_info.hProcess, nullptr, sizeof(Block), MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return L"";
    Block local = {};
    local.lv.mask = LVIF_TEXT;
    local.lv.iItem = item;
    local.lv.cchTextMax = 128;
    // The pointer must be valid in the program, not here, so it is the address of text inside the
    // remote block.
    local.lv.pszText = static_cast<Block*>(remote)->text;
    const bool ok = WriteProcessMemory(m_info.hProcess, remote, &local, sizeof local, nullptr) &&
                    SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(remote)) >= 0 &&
                    ReadProcessMemory(m_info.hProcess, remote, &local, sizeof local, nullptr);
    VirtualFreeEx(m_info.hProcess, remote, 0, MEM_RELEASE);
    if (!ok) return L"";
    local.text[127] = 0;
    return local.text;
}

bool PalvorProcess::SelectListItem(HWND list, int item) const {
    void* remote = VirtualAllocEx(m_info.hProcess, nullptr, sizeof(LVITEMW), MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return false;
    LVITEMW local = {};
    // A zero state under this mask clears both flags, and index -1 applies it to all items.
    local.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Nothing selected first, then the one item.
    bool ok = WriteProcessMemory(m_info.hProcess, remote, &local, sizeof local, nullptr) &&
              SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(remote));
    local.state = LVIS_SELECTED | LVIS_FOCUSED;
    ok = ok && WriteProcessMemory(m_info.hProcess, remote, &local, sizeof local, nullptr) &&
         SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(remote));
    VirtualFreeEx(m_info.hProcess, remote, 0, MEM_RELEASE);
    return ok;
}

// Matches the whole first-column text exactly; with duplicates the lowest index wins.
int PalvorProcess::FindListItem(HWND list, const std::wstring& text) const {
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (ListItemText(list, i) == text) return i;
    return -1;
}
