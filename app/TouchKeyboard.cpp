/*
 * Starts the touch keyboard when the focus reaches a typing field and closes it when the focus
 * goes elsewhere. UpdateTouchKeyboardFor is meant to be called repeatedly, with the caller keeping
 * lastFocus between calls; it asks IsTypingField about the new window and starts the path from
 * TouchKeyboardProgram, or the default path if that fails.
 */
#include "app/TouchKeyboard.h"

#include <shlobj.h>

#include "foundation/Seams.h"
#include "platform/ScopedWin.h"

namespace {

// A path the shell allocated for the caller.
struct TaskMemoryTraits {
    static PWSTR Invalid() { return nullptr; }
    static void Close(PWSTR p) { CoTaskMemFree(p); }
};
using ScopedTaskMemory = ScopedWinHandle<PWSTR, TaskMemoryTraits>;

constexpr wchar_t kInkProgram[] = L"\\microsoft shared\\ink\\tabtip.exe";
// Where the common program files folder is when the system cannot say.
constexpr wchar_t kDefaultProgram[] = L"C:\\Program Files\\Common Files\\microsoft shared\\ink\\tabtip.exe";
// The buffer in IsTypingField has one more place, for the closing zero.
constexpr int kClassNameChars = 260;

bool StartKeyboard(const wchar_t* program) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No shell error box: a tablet without the keyboard simply goes on without it.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = program;
    info.nShow = SW_SHOWNORMAL;
    // The shell reports success through hInstApp with a value above 32, so both results must
    // agree.
    return seams::StartProgram(&info) && reinterpret_cast<INT_PTR>(info.hInstApp) > 32;
}

}  // namespace

CString TouchKeyboardProgram() {
    CString program;
    ScopedTaskMemory folder;
    // The folder text is freed by ScopedTaskMemory on either branch. An empty folder counts as a
    // failure, since the program would otherwise be looked for at the root of the current drive.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFilesCommon, 0, nullptr, folder.Receive())) && folder &&
        *folder.Get()) {
        program = folder.Get();
        program.AppendText(kInkProgram);
    } else {
        program = kDefaultProgram;
    }
    return program;
}

bool IsTypingField(HWND window) {
    wchar_t className[kClassNameChars + 1] = {};
    if (!GetClassNameW(window, className, kClassNameChars + 1)) return false;
    // The comparison is exact and case-sensitive, so an edit control registered under another
    // class name does not count.
    if (lstrcmpW(className, L"Edit") == 0) return (GetWindowLongW(window, GWL_STYLE) & ES_READONLY) == 0;
    return lstrcmpW(className, L"SysDateTimePick32") == 0;
}

void UpdateTouchKeyboardFor(bool hardwareKeyboard, int showOnscreenKeyboard, HWND& lastFocus) {
    if (hardwareKeyboard && showOnscreenKeyboard == 0) return;
    HWND focus = GetFocus();
    if (focus == lastFocus) return;
    HWND keyboard = FindWindowW(kTouchKeyboardClass, nullptr);
    if (focus) {
        // A null focus leaves lastFocus alone, so coming back to the same window afterwards counts
        // as no move.
        lastFocus = focus;
        if (IsTypingField(focus)) {
            const CString program = TouchKeyboardProgram();
            // A second attempt makes sense only with a different path; the comparison ignores
            // case, as file names do.
            if (!StartKeyboard(program.Text()) && lstrcmpiW(program.Text(), kDefaultProgram) != 0)
                (void)StartKeyboard(kDefaultProgram);
            return;
        }
    }
    if (!keyboard || !IsWindowVisible(keyboard)) return;
    DWORD foregroundProcess = 0;
    HWND foreground = GetForegroundWindow();
    if (!foreground) return;
    GetWindowThreadProcessId(foreground, &foregroundProcess);
    // The keyboard is closed only while a window of this process is in front, so one in use by
    // another program stays. Posting does not wait for the keyboard's process.
    if (foregroundProcess == GetCurrentProcessId()) PostMessageW(keyboard, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void SetWindowTextToNumber(HWND window, double number) {
    CString text;
    FormatQuantity(0, 0, number, text);
    SetWindowTextW(window, text.Text());
}
