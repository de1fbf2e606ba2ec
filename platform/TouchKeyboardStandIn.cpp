// tabtip.exe for machines without the system's touch keyboard (Wine): a
// small window of the keyboard's class, so that the program can start it,
// find it and close it as it does the real one. Every start and the close
// are appended to "tabtip.log" beside the program, one line each, so a test
// or a curious user can see how and when the keyboard was asked for.
#include <windows.h>

#include <string>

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

LRESULT CALLBACK KeyboardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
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
    // Started again while it runs: the keyboard that is there comes forward.
    if (HWND running = FindWindowW(kWindowClass, nullptr)) {
        ShowWindow(running, SW_SHOWNOACTIVATE);
        return 0;
    }
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = KeyboardProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!RegisterClassW(&windowClass)) return 1;
    // It never takes the focus from the field being typed into.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN) / 3;
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kWindowClass, L"",
                                  WS_POPUP | WS_BORDER, 0, GetSystemMetrics(SM_CYSCREEN) - height, width, height,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
