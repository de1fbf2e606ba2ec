/*
 * Drives a program in another process through its windows: it starts or takes over the process,
 * polls for its windows, posts commands and reads its controls. Start or Attach comes first,
 * because the process id and handle they leave in m_info serve the waits, the window searches and
 * the reads. List and tab contents travel through a block allocated in the other process, since
 * those messages carry pointers that are followed in the address space of the window's owner.
 * Actions that may open a modal box are posted rather than sent, which leaves the test free to
 * answer the box.
 */
#include "tests/support/PalvorProcess.h"

#include <commctrl.h>

#include <vector>

#include "foundation/Context.h"
#include "tests/support/WindowDriver.h"

namespace {

struct Search {
    DWORD process;
    const wchar_t* className;
    HWND found;
};

// TRUE goes on to the next window and FALSE stops, so the first visible match wins. A null
// className accepts every class; otherwise the comparison is case-sensitive.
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

// The buffer has room for the terminator, and the resize then cuts the text to what was really
// copied, as the length asked for first may be larger. An empty text comes back when there is no
// window.
std::wstring TextOf(HWND window) {
    const int n = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), n + 1)));
    return text;
}

}  // namespace

// Turns /tmp/a into Z:\tmp\a, Z: being the drive that Wine maps to the host's root by default. The
// path must be absolute and in ASCII, as each byte is widened by itself.
std::wstring WindowsPathOf(const char* hostPath) {
    std::wstring path = L"Z:";
    for (const char* p = hostPath; *p; ++p) path.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(*p));
    return path;
}

std::wstring PalvorExePath() { return WindowsPathOf(PALVOR_EXE); }

std::wstring DemoDataToolPath() { return WindowsPathOf(PALVOR_DEMO_DATA_EXE); }

// Only exit code 0 counts as written. When the tool is still running after two minutes,
// WaitForExit gives -1, and the destructor of the local process object ends the tool.
bool WriteDemoDevice(const std::wstring& folder, const std::wstring& tool, bool afterExchange) {
    PalvorProcess demo;
    return demo.Start(afterExchange ? folder + L" --after-exchange" : folder, folder, tool) &&
           demo.WaitForExit(120000) == 0;
}

DeviceSetUp::DeviceSetUp() {
    const DWORD zero = 0;
    m_written = RegSetKeyValueW(HKEY_CURRENT_USER, kProgramRegistryKey, L"Update", REG_DWORD, &zero, sizeof zero) ==
                ERROR_SUCCESS;
}

// Removes the value instead of restoring a former one. It belongs to the whole user account, so
// two set-ups must not overlap.
DeviceSetUp::~DeviceSetUp() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kProgramRegistryKey, L"Update"); }

PalvorProcess::~PalvorProcess() {
    if (!m_info.hProcess) return;
    // A test that failed half-way leaves no program behind.
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
        // Termination is only requested here; the wait lets the process really end, so that its
        // files are released before a caller removes the folder it ran in.
        TerminateProcess(m_info.hProcess, 1);
        WaitForSingleObject(m_info.hProcess, 5000);
    }
    if (m_info.hThread) CloseHandle(m_info.hThread);  // none for a program taken over
    CloseHandle(m_info.hProcess);
}

// The argument goes into the command line as it is, so the caller does any quoting and may pass
// several arguments in one string, as WriteDemoDevice does. An empty folder leaves the program in
// the test's own current folder.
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

// The window is looked up by class over the whole desktop, whichever process owns it. Once taken
// over, the program is also ended by the destructor if it still runs then.
bool PalvorProcess::Attach(const wchar_t* className, DWORD limitMs) {
    HWND window = WaitUntilFound(
        [&] {
            HWND found = FindWindowW(className, nullptr);
            return found && IsWindowVisible(found) ? found : nullptr;
        },
        limitMs);
    if (!window) return false;
    m_info.dwThreadId = GetWindowThreadProcessId(window, &m_info.dwProcessId);
    m_info.hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, m_info.dwProcessId);
    return m_info.hProcess != nullptr;
}

// Gives -1 when there is no process or it has not ended within the limit. Exit codes from
// 0x80000000 up turn negative too: 0xC0000005 comes back as -1073741819.
int PalvorProcess::WaitForExit(DWORD limitMs) {
    if (!m_info.hProcess || WaitForSingleObject(m_info.hProcess, limitMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_info.hProcess, &code);
    return static_cast<int>(code);
}

HWND PalvorProcess::WaitForWindow(const wchar_t* className, DWORD limitMs) const {
    for (DWORD waited = 0; waited <= limitMs; waited += 50) {
        if (HWND window = FindProcessWindow(m_info.dwProcessId, className)) return window;
        // The wait on the process is also the pause between two looks, so a program that ends
        // stops the search at once. A limit of 300 gives seven looks, at 0, 50 and so on up to 300
        // ms.
        if (WaitForSingleObject(m_info.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

// Class #32770 is the system's dialog class and 0xFFFF the id of a message box's text. Both texts
// are read before the button is posted, because the box may be gone right after; the call does not
// wait for it to close.
PalvorProcess::Box PalvorProcess::AnswerMessageBox(int button, DWORD limitMs) const {
    Box box;
    HWND window = WaitForWindow(L"#32770", limitMs);
    if (!window) return box;
    box.shown = true;
    box.caption = TextOf(window);
    box.text = TextOf(GetDlgItem(window, 0xFFFF));
    PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(button), 0);
    return box;
}

// Once no dialog is visible, WM_NULL returns only when the window's thread handles messages again,
// which shows that the work before it is done. Each of the two steps gets the full limit.
bool PalvorProcess::Settled(HWND window, DWORD limitMs) const {
    if (!WaitFor([&] { return !FindProcessWindow(m_info.dwProcessId, L"#32770"); }, limitMs)) return false;
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, limitMs, &ignored) != 0;
}

void PalvorProcess::CloseMainWindow() const {
    if (HWND window = FindProcessWindow(m_info.dwProcessId, kMainWindowClass)) PostMessageW(window, WM_CLOSE, 0, 0);
}

// Each round allows 700 ms for the exit, asks the window to close and allows 300 ms for a box, so
// the eight rounds take about eight seconds at most. A chain of questions is answered one a round.
int PalvorProcess::CloseAnsweringYes(std::wstring* boxes) {
    for (int i = 0; i < 8 && WaitForExit(700) < 0; ++i) {
        CloseMainWindow();
        const Box box = AnswerMessageBox(IDYES, 300);
        if (box.shown && boxes) *boxes += box.caption + L": " + box.text + L"\n";
    }
    return WaitForExit();
}

// Copies the block over, sends the message and copies the changed block back. The block must hold
// no pointers into the test's memory, and both programs must lay it out alike. An answer of 0 may
// be the control's own or mean that the copying failed.
LRESULT PalvorProcess::Ask(HWND window, UINT message, WPARAM wParam, void* block, size_t size) const {
    void* remote = VirtualAllocEx(m_info.hProcess, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return 0;
    LRESULT answer = 0;
    if (WriteProcessMemory(m_info.hProcess, remote, block, size, nullptr)) {
        answer = SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(remote));
        if (!ReadProcessMemory(m_info.hProcess, remote, block, size, nullptr)) answer = 0;
    }
    VirtualFreeEx(m_info.hProcess, remote, 0, MEM_RELEASE);
    return answer;
}

std::wstring PalvorProcess::ListColumnText(HWND list, int column) const {
    struct Block {
        LVCOLUMNW lv;
        wchar_t text[128];
    };
    void* remote = VirtualAllocEx(m_info.hProcess, nullptr, sizeof(Block), MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return L"";
    Block local = {};
    local.lv.mask = LVCF_TEXT;
    local.lv.cchTextMax = 128;
    // The address of the text inside the remote block is only computed here, not followed: the
    // control writes there, and the read below brings the text back with the structure.
    local.lv.pszText = static_cast<Block*>(remote)->text;
    const bool ok = WriteProcessMemory(m_info.hProcess, remote, &local, sizeof local, nullptr) &&
                    SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(remote)) &&
                    ReadProcessMemory(m_info.hProcess, remote, &local, sizeof local, nullptr);
    VirtualFreeEx(m_info.hProcess, remote, 0, MEM_RELEASE);
    if (!ok) return L"";
    local.text[127] = 0;
    return local.text;
}

std::wstring PalvorProcess::ListItemText(HWND list, int item, int column) const {
    struct Block {
        LVITEMW lv;
        wchar_t text[128];
    };
    void* remote = VirtualAllocEx(m_info.hProcess, nullptr, sizeof(Block), MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return L"";
    Block local = {};
    local.lv.mask = LVIF_TEXT;
    local.lv.iItem = item;
    local.lv.iSubItem = column;
    local.lv.cchTextMax = 128;
    local.lv.pszText = static_cast<Block*>(remote)->text;
    // This message answers the text's length, so 0 is a valid empty cell. The caller gets an empty
    // string for that and for a failure alike.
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
    // The mask names the bits to change. With state still 0 they are cleared, and item -1 applies
    // that to all rows.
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

// Compares exactly, case included, and the first of several equal rows wins. ListItemText cuts at
// 127 characters, so a longer text is not found.
int PalvorProcess::FindListItem(HWND list, const std::wstring& text) const {
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (ListItemText(list, i) == text) return i;
    return -1;
}

std::vector<int> PalvorProcess::ItemsWithoutPicture(HWND list) const {
    std::vector<int> rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        // A row that cannot be read is listed as well, so a failed read does not pass for a
        // picture. The structure holds no text pointer here, which lets Ask copy it as it is.
        if (!Ask(list, LVM_GETITEMW, 0, &item, sizeof item) || item.iImage < 0) rows.push_back(i);
    }
    return rows;
}

// Each poll looks up the lists and their rows afresh, so a list that is created or filled late is
// still found.
HWND PalvorProcess::WaitForListHolding(HWND parent, const std::wstring& text, DWORD limitMs) const {
    return WaitUntilFound(
        [&] { return FindVisibleChild(parent, L"SysListView32", [&](HWND c) { return FindListItem(c, text) >= 0; }); },
        limitMs);
}

bool PalvorProcess::LogIn(HWND frame, const wchar_t* name, const wchar_t* password, std::wstring* boxes) const {
    HWND login = FindLoginDialog(frame);
    if (!login) return false;
    // Windows itself carries the text of WM_SETTEXT across processes, so no remote block is needed
    // here.
    SendMessageW(GetDlgItem(login, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    SendMessageW(GetDlgItem(login, 1000), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
    PostMessageW(login, WM_COMMAND, IDOK, 0);
    // The login opens every table and refreshes every form: on a busy machine that takes a while.
    const ULONGLONG end = GetTickCount64() + 40000;
    // Success is read from the form disappearing. The 250 ms search for a box also paces the loop,
    // and each box met is answered with OK, as it would otherwise hold the login up.
    while (IsWindowVisible(login) && GetTickCount64() < end) {
        const Box box = AnswerMessageBox(IDOK, 250);
        if (box.shown && boxes) *boxes += box.caption + L": " + box.text + L"\n";
    }
    return !IsWindowVisible(login);
}

// Knows the form by its control 1002 and looks at direct children of the frame only; a hidden form
// is returned too.
HWND FindLoginDialog(HWND frame) {
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, 1002)) return child;
    return nullptr;
}

// The row of the caption in the frame's list serves as the page number. True means that the
// request was posted, not that the page is already showing.
bool PalvorProcess::OpenModule(HWND frame, const wchar_t* caption) const {
    constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"
    int item = -1;
    const bool found = WaitFor([&] {
        HWND pane = FindWindowExW(frame, nullptr, L"SysListView32", nullptr);
        return (item = pane ? FindListItem(pane, caption) : -1) >= 0;
    });
    return found && PostMessageW(frame, kMsgSelectPage, static_cast<WPARAM>(item), 0) != FALSE;
}

// Searches all levels below the parent, and test is called only for visible children of the right
// class, compared without regard to case. A null class or an empty test leaves that condition out.
// The pointer to test is good because the enumeration ends before this function returns.
HWND FindVisibleChild(HWND parent, const wchar_t* className, const std::function<bool(HWND)>& test) {
    struct Search {
        const wchar_t* className;
        const std::function<bool(HWND)>* test;
        HWND found;
    } search = {className, &test, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            if (!IsWindowVisible(child)) return TRUE;
            if (s->className) {
                wchar_t name[64] = {};
                GetClassNameW(child, name, 64);
                if (lstrcmpiW(name, s->className) != 0) return TRUE;
            }
            if (*s->test && !(*s->test)(child)) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A negative id or rows leaves that condition out, while rows 0 asks for an empty list. Rows make
// sense for list views only, as the count is asked with a list view message.
HWND FindVisibleControl(HWND parent, const wchar_t* className, int id, int rows) {
    return FindVisibleChild(parent, className, [id, rows](HWND child) {
        return (id < 0 || GetDlgCtrlID(child) == id) &&
               (rows < 0 || SendMessageW(child, LVM_GETITEMCOUNT, 0, 0) == rows);
    });
}

// Unlike in FindVisibleControl, negative rows here still demand content: of two lists with 0 and 5
// rows, -1 finds the second and 0 the first.
HWND FindVisibleList(HWND parent, int rows) {
    return FindVisibleChild(parent, L"SysListView32", [rows](HWND child) {
        const LRESULT count = SendMessageW(child, LVM_GETITEMCOUNT, 0, 0);
        return rows < 0 ? count > 0 : count == rows;
    });
}

std::vector<std::wstring> PalvorProcess::TabTexts(HWND tabs) const {
    struct Block {
        TCITEMW item;
        wchar_t text[128];
    };
    std::vector<std::wstring> texts;
    void* remote = VirtualAllocEx(m_info.hProcess, nullptr, sizeof(Block), MEM_COMMIT, PAGE_READWRITE);
    if (!remote) return texts;
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // One remote block serves every tab, so it is written anew each time, which clears the
        // previous answer. A failure ends the loop and the texts read so far are returned.
        Block local = {};
        local.item.mask = TCIF_TEXT;
        local.item.cchTextMax = 128;
        local.item.pszText = static_cast<Block*>(remote)->text;
        if (!WriteProcessMemory(m_info.hProcess, remote, &local, sizeof local, nullptr) ||
            !SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(remote)) ||
            !ReadProcessMemory(m_info.hProcess, remote, &local, sizeof local, nullptr))
            break;
        local.text[127] = 0;
        texts.push_back(local.text);
    }
    VirtualFreeEx(m_info.hProcess, remote, 0, MEM_RELEASE);
    return texts;
}
