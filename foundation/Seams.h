// The few places where the program touches the outside world in ways a test
// must control: prompts, the clock, new GUIDs, the week's first day, file
// dialogs, starting programs, the settings the registry keeps. Business code calls these, never Win32 directly;
// the program binds them to Win32, tests bind them to scripted doubles.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

namespace seams {

using MessageBoxFn = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
using LocalTimeFn = void (*)(SYSTEMTIME* out);
using NewGuidFn = HRESULT (*)(GUID* out);
using FirstDayOfWeekFn = int (*)();  // 0 Monday ... 6 Sunday, as LOCALE_IFIRSTDAYOFWEEK
using WriteFileFn = BOOL (*)(HANDLE file, const void* data, DWORD size, DWORD* written);

inline BOOL Win32WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written) {
    return ::WriteFile(file, data, size, written, nullptr);
}
// Flushes and the replacing rename of stored data, so that a test can fail any
// step of a save and prove that the old file or the new one is whole.
using FlushFileFn = BOOL (*)(HANDLE file);
using MoveFileFn = BOOL (*)(const wchar_t* from, const wchar_t* to, DWORD flags);

using SetEndOfFileFn = BOOL (*)(HANDLE file);  // cuts or extends the file at its file pointer

inline BOOL Win32FlushFile(HANDLE file) { return ::FlushFileBuffers(file); }
inline BOOL Win32SetEndOfFile(HANDLE file) { return ::SetEndOfFile(file); }
inline BOOL Win32MoveFile(const wchar_t* from, const wchar_t* to, DWORD flags) { return ::MoveFileExW(from, to, flags); }

using FileDialogFn = BOOL (*)(OPENFILENAMEW* ofn);  // as GetOpenFileNameW / GetSaveFileNameW

inline BOOL Win32OpenFileDialog(OPENFILENAMEW* ofn) { return ::GetOpenFileNameW(ofn); }
inline BOOL Win32SaveFileDialog(OPENFILENAMEW* ofn) { return ::GetSaveFileNameW(ofn); }
// Starts another program (the help viewer, the on-screen keyboard); FALSE when it could not be started.
using StartProgramFn = BOOL (*)(SHELLEXECUTEINFOW* info);

inline BOOL Win32StartProgram(SHELLEXECUTEINFOW* info) { return ::ShellExecuteExW(info); }
// Shows a popup menu and returns the chosen command (TPM_RETURNCMD), 0 when none.
using TrackPopupMenuFn = int (*)(HMENU menu, UINT flags, int x, int y, HWND owner);

inline int Win32TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    return static_cast<int>(::TrackPopupMenu(menu, flags | TPM_RETURNCMD, x, y, 0, owner, nullptr));
}

// Ends the process at once with the exit code; the normal shut-down does not run.
using QuitProcessFn = void (*)(UINT exitCode);

inline void Win32QuitProcess(UINT exitCode) { ::ExitProcess(exitCode); }
// Sets the device clock to a local time (Wine refuses SetLocalTime, and tests
// must not move the machine's clock); FALSE when refused.
using SetLocalTimeFn = BOOL (*)(const SYSTEMTIME* time);

inline BOOL Win32SetLocalTime(const SYSTEMTIME* time) { return ::SetLocalTime(time); }
// Whether a file carries a valid Authenticode signature Windows trusts
// (WinVerifyTrust, no user interface): 0 (ERROR_SUCCESS) when it does, else
// the trust error.
using VerifyTrustFn = LONG (*)(const wchar_t* path);

LONG Win32VerifyTrust(const wchar_t* path);
// Writes a registry value (as RegSetValueExW), so that a test can make the registry refuse a setting.
using SetRegistryValueFn = LONG (*)(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size);

inline LONG Win32SetRegistryValue(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size) {
    return ::RegSetValueExW(key, name, 0, type, data, size);
}
// Ends the program: posts the quit message to the user-interface thread.
using PostQuitFn = void (*)(int exitCode);

inline void Win32PostQuit(int exitCode) { ::PostQuitMessage(exitCode); }

struct Table {
    MessageBoxFn messageBox;
    LocalTimeFn localTime;
    NewGuidFn newGuid;
    FirstDayOfWeekFn firstDayOfWeek;
    // Archive writes go through here, so that a test can make the disk fail.
    WriteFileFn writeFile = Win32WriteFile;
    FlushFileFn flushFile = Win32FlushFile;
    MoveFileFn moveFile = Win32MoveFile;
    SetEndOfFileFn setEndOfFile = Win32SetEndOfFile;
    FileDialogFn openFileDialog = Win32OpenFileDialog;
    FileDialogFn saveFileDialog = Win32SaveFileDialog;
    StartProgramFn startProgram = Win32StartProgram;
    TrackPopupMenuFn trackPopupMenu = Win32TrackPopupMenu;
    QuitProcessFn quitProcess = Win32QuitProcess;
    SetLocalTimeFn setLocalTime = Win32SetLocalTime;
    VerifyTrustFn verifyTrust = Win32VerifyTrust;
    PostQuitFn postQuit = Win32PostQuit;
    SetRegistryValueFn setRegistryValue = Win32SetRegistryValue;
};

// The bindings in force; tests swap single entries and put them back.
Table& Current();
// The Win32 bindings the program runs with.
const Table& Win32();

inline int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    return Current().messageBox(owner, text, caption, type);
}
inline void GetLocalTimeNow(SYSTEMTIME* out) { Current().localTime(out); }
inline HRESULT NewGuid(GUID* out) { return Current().newGuid(out); }
inline int FirstDayOfWeek() { return Current().firstDayOfWeek(); }
inline BOOL WriteFileData(HANDLE file, const void* data, DWORD size, DWORD* written) {
    return Current().writeFile(file, data, size, written);
}
inline BOOL FlushFile(HANDLE file) { return Current().flushFile(file); }
inline BOOL SetFileEnd(HANDLE file) { return Current().setEndOfFile(file); }
inline BOOL MoveFileTo(const wchar_t* from, const wchar_t* to, DWORD flags) {
    return Current().moveFile(from, to, flags);
}
inline BOOL OpenFileDialog(OPENFILENAMEW* ofn) { return Current().openFileDialog(ofn); }
inline BOOL SaveFileDialog(OPENFILENAMEW* ofn) { return Current().saveFileDialog(ofn); }
inline BOOL StartProgram(SHELLEXECUTEINFOW* info) { return Current().startProgram(info); }
inline int TrackPopup(HMENU menu, UINT flags, int x, int y, HWND owner) {
    return Current().trackPopupMenu(menu, flags, x, y, owner);
}

inline void QuitProcess(UINT exitCode) { Current().quitProcess(exitCode); }
inline BOOL SetLocalClock(const SYSTEMTIME* time) { return Current().setLocalTime(time); }
inline LONG VerifyTrust(const wchar_t* path) { return Current().verifyTrust(path); }
inline void PostQuit(int exitCode) { Current().postQuit(exitCode); }
inline LONG SetRegistryValue(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size) {
    return Current().setRegistryValue(key, name, type, data, size);
}

}  // namespace seams
