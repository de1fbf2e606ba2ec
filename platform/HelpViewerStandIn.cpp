// Stand-in for the help viewer "peghelp.exe" on systems without one: it shows
// nothing and notes how it was started. Every start appends one line, its
// arguments and show command in UTF-8, to "peghelp.log" beside the program.
#include <windows.h>

#include <string>

#include "platform/ScopedWin.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t* arguments, int showCommand) {
    wchar_t path[MAX_PATH + 16] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return 1;
    lstrcpyW(slash + 1, L"peghelp.log");

    std::wstring line = arguments ? arguments : L"";
    line += L"|" + std::to_wstring(showCommand) + L"\r\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), bytes, nullptr, nullptr);

    const ScopedFile log(CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log) return 1;
    DWORD written = 0;
    const BOOL ok = WriteFile(log.Get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    return ok && written == utf8.size() ? 0 : 1;
}
