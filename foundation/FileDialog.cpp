/*
 * Runs the common Open and Save dialogs through one routine, RunDialog, which fills an
 * OPENFILENAMEW, calls the matching seam and copies the chosen path back. The path is written only
 * after OK, so a cancelled Save keeps the old one, while Open has emptied it beforehand.
 */
#include "foundation/FileDialog.h"

#include <commdlg.h>

#include <cwchar>
#include <string>

#include "foundation/Seams.h"

namespace {

constexpr int kPathUnits = 1024;  // 1023 characters of path and the terminator

// The text after "*." of the first pattern, up to a ';' of a pattern list;
// none for "*.*" or a pattern without an extension.
std::wstring DefaultExtension(const wchar_t* filter) {
    if (!filter || !*filter) return {};
    // The first pattern starts after the description's zero: a filter of «Texts», zero,
    // «*.txt;*.log» gives the extension «txt».
    const wchar_t* pattern = filter + std::wcslen(filter) + 1;
    const wchar_t* dot = std::wcsstr(pattern, L"*.");
    if (!dot) return {};
    std::wstring ext(dot + 2);
    ext = ext.substr(0, ext.find(L';'));
    if (ext.empty() || ext.find_first_of(L"*?") != std::wstring::npos) return {};
    return ext;
}

bool RunDialog(bool save, HWND owner, CString& path, const wchar_t* filter) {
    wchar_t buffer[kPathUnits] = {};
    if (save) {
        // The copy stops at 1023 characters, and the zero-filled buffer supplies the terminator.
        std::wcsncpy(buffer, path.Text(), kPathUnits - 1);
    }
    std::wstring ext = DefaultExtension(filter);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = kPathUnits;
    // lpstrDefExt points into ext, which must live until the dialog returns.
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR
                     : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!(save ? seams::SaveFileDialog(&ofn) : seams::OpenFileDialog(&ofn))) return false;
    buffer[kPathUnits - 1] = L'\0';
    path = buffer;
    return true;
}

}  // namespace

bool ChooseOpenFile(HWND owner, CString& path, const wchar_t* filter) {
    path.Empty();
    return RunDialog(false, owner, path, filter);
}

bool ChooseSaveFile(HWND owner, CString& path, const wchar_t* filter) {
    return RunDialog(true, owner, path, filter);
}
