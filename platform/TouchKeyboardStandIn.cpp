// tabtip.exe for machines without the system's touch keyboard (Wine): a
// small window of the keyboard's class, so that the program can start it,
// find it and close it as it does the real one. It is a compact panel along
// the bottom edge of the screen (along the top while the field being typed
// into lies under it), and it ends by itself once every program that started
// it has ended, however they ended. Every start and the close are appended to
// "tabtip.log" beside the program, one line each, so a test or a curious user
// can see how and when the keyboard was asked for.
#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ScopedWin.h"

namespace {

constexpr wchar_t kWindowClass[] = L"IPTip_Main_Window";

std::wstring LogPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring log(path, length);
    const size_t slash = log.find_last_of(L"\\/");
    log.erase(slash == std::wstring::npos ? 0 : slash + 1);
    return log + L"tabtip.log";
}

// Lines are UTF-8; several starts may write at once, so each line is one append.
void Log(const std::wstring& line) {
    const std::wstring text = line + L"\r\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
    const ScopedFile file(CreateFileW(LogPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    WriteFile(file.Get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// A second start tells the running keyboard who else uses it.
constexpr ULONG_PTR kUserMessage = 0x7AB7;
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchMs = 250;

// The programs that started the keyboard and still run.
std::vector<HANDLE> g_users;

DWORD ParentProcessId() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

void AddUser(DWORD process) {
    if (!process) return;
    if (HANDLE user = OpenProcess(SYNCHRONIZE, FALSE, process)) g_users.push_back(user);
}

// True while some program that started the keyboard runs (or none could be told apart).
bool StillUsed() {
    if (g_users.empty()) return true;
    for (size_t i = 0; i < g_users.size();) {
        if (WaitForSingleObject(g_users[i], 0) == WAIT_OBJECT_0) {
            CloseHandle(g_users[i]);
            g_users.erase(g_users.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return !g_users.empty();
}

int PanelHeight() {
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    const int height = screen / 4;
    return height > 200 ? 200 : height;
}

// Along the bottom edge, or along the top while the focused field lies where the panel would be.
void Place(HWND window) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    const int height = PanelHeight();
    int top = screen - height;
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    RECT field = {};
    if (GetGUIThreadInfo(0, &gui) && gui.hwndFocus && GetWindowRect(gui.hwndFocus, &field) && field.bottom > top)
        top = 0;
    RECT now = {};
    GetWindowRect(window, &now);
    if (now.top != top || now.bottom - now.top != height || now.right - now.left != width)
        SetWindowPos(window, HWND_TOPMOST, 0, top, width, height, SWP_NOACTIVATE);
}

LRESULT CALLBACK KeyboardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            if (data && data->dwData == kUserMessage && data->cbData == sizeof(DWORD))
                AddUser(*static_cast<const DWORD*>(data->lpData));
            return 1;
        }
        case WM_TIMER:
            if (wParam != kWatchTimer) break;
            if (!StillUsed()) {
                Log(L"ended: no program uses it");
                DestroyWindow(window);
                return 0;
            }
            if (IsWindowVisible(window)) Place(window);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                Log(L"closed");
                DestroyWindow(window);
                return 0;
            }
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            DrawTextW(dc, L"Klávesnice", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    Log(std::wstring(L"started ") + GetCommandLineW());
    (void)commandLine;
    const DWORD user = ParentProcessId();
    // Started again while it runs: the keyboard that is there learns of its user and comes forward.
    if (HWND running = FindWindowW(kWindowClass, nullptr)) {
        COPYDATASTRUCT data = {kUserMessage, sizeof user, const_cast<DWORD*>(&user)};
        if (user) SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 2000, nullptr);
        ShowWindow(running, SW_SHOWNOACTIVATE);
        return 0;
    }
    AddUser(user);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = KeyboardProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass)) return 1;
    // It never takes the focus from the field being typed into.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = PanelHeight();
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kWindowClass, L"",
                                  WS_POPUP | WS_BORDER, 0, GetSystemMetrics(SM_CYSCREEN) - height, width, height,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    Place(window);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetTimer(window, kWatchTimer, kWatchMs, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
