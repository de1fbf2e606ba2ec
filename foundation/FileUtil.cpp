/*
 * Creates folders with their missing parents and deletes files by mask, with checks that keep a
 * deletion away from roots and devices. EnsureFolderExists repeats CreateFolderPath until it
 * succeeds or the time is up, and is the one that talks to the user. DeleteFilesByMask and
 * IsEmptiableFolder share one test, IsDeletableFolder, which makes the path full before
 * IsRootOrDevice judges it.
 */
#include "foundation/FileUtil.h"

#include <string>

#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "platform/ScopedWin.h"
#include "resources/StringIds.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsFolder(const wchar_t* path) {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolder(const wchar_t* path) {
    // Someone else may have made it meanwhile; a file of that name is no folder.
    return CreateDirectoryW(path, nullptr) || IsFolder(path);
}

void ShowFolderMessage(HWND owner, UINT textId, const wchar_t* path) {
    CString format;
    format.LoadResourceText(GetModuleHandleW(nullptr), textId);
    CString text;
    text.Format(format.Text(), path);
    seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_OK);
}

// "X:", "\\server\share" and the device namespaces, after the full path was
// made and its final separators removed.
bool IsRootOrDevice(std::wstring full) {
    while (!full.empty() && IsSeparator(full.back())) full.pop_back();
    if (full.rfind(L"\\\\.\\", 0) == 0) return true;
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        // «\\?\UNC\server\share» becomes «\\server\share», so that the count of parts below covers
        // both spellings.
        full = L"\\\\" + full.substr(8);
    } else if (full.rfind(L"\\\\?\\", 0) == 0) {
        full = full.substr(4);
    }
    if (full.empty()) return true;
    if (full.size() == 2 && full[1] == L':') return true;
    if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) {
        // Server and share are the root of a share: at least one folder must follow.
        int parts = 0;
        bool inPart = false;
        for (size_t i = 2; i < full.size(); ++i) {
            if (IsSeparator(full[i])) {
                inPart = false;
            } else if (!inPart) {
                inPart = true;
                ++parts;
            }
        }
        // «\\server\share» has two parts and counts as a root; «\\server\share\data» has three and
        // does not. Repeated separators add no part.
        return parts <= 2;
    }
    return false;
}

// The folder part of a mask is something we may empty: absolute (or rooted
// on the current drive), below the path limit and no root.
bool IsDeletableFolder(const std::wstring& folder) {
    if (folder.empty() || folder.size() >= MAX_PATH) return false;
    bool rooted = IsSeparator(folder[0]);
    bool drive = folder.size() >= 3 && folder[1] == L':' && IsSeparator(folder[2]);
    if (!rooted && !drive) return false;  // "data\", ".\", "C:data\": relative to a current folder
    wchar_t full[MAX_PATH * 2];
    // Dots are resolved before the root test: «C:\Data\..\» becomes «C:\» and is refused.
    DWORD n = GetFullPathNameW(folder.c_str(), MAX_PATH * 2, full, nullptr);
    if (n == 0 || n >= MAX_PATH * 2) return false;
    return !IsRootOrDevice(full);
}

}  // namespace

bool IsEmptiableFolder(const wchar_t* folder) { return folder && IsDeletableFolder(folder); }

// Tries the folder itself first and goes up only when that fails: for «C:\Data\Upload» with no
// Data, the first attempt fails, the call for «C:\Data» makes the parent, and MakeFolder then
// makes Upload. A name without a backslash has no parent to make, so its failure is final.
bool CreateFolderPath(const wchar_t* path) {
    if (!path || !*path) return false;
    std::wstring text = path;
    if (text == L"\\" || IsFolder(path)) return true;
    if (CreateDirectoryW(path, nullptr)) return true;
    size_t last = text.find_last_of(L'\\');
    if (last == std::wstring::npos) return false;
    std::wstring parent = last == 0 ? std::wstring(L"\\") : text.substr(0, last);
    if (!CreateFolderPath(parent.c_str())) return false;
    return MakeFolder(path);
}

bool EnsureFolderExists(const wchar_t* path, HWND owner, int seconds) {
    std::wstring folder = path ? path : L"";
    if (folder == L"\\") return true;
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (folder.empty()) {
        ShowFolderMessage(owner, IDS_FOLDER_NAME_INVALID, path ? path : L"");
        return false;
    }
    if (IsFolder(folder.c_str())) return true;
    // The loop tries ten times a second and once more: 2 seconds give 21 tries with 20 waits of
    // 100 ms; a zero or negative time gives one try without a wait.
    int tries = 10 * (seconds > 0 ? seconds : 0) + 1;
    for (int i = 0; i < tries; ++i) {
        if (CreateFolderPath(folder.c_str())) return true;
        if (i + 1 < tries) Sleep(100);
    }
    if (CreateFolderPath(folder.c_str())) return true;
    ShowFolderMessage(owner, IDS_FOLDER_CREATE_FAILED, path);
    return false;
}

int DeleteFilesByMask(const wchar_t* mask) {
    if (!mask) return -1;
    std::wstring text = mask;
    size_t last = text.find_last_of(L"\\/");
    // The final separator stays, so a found name can be appended directly.
    std::wstring folder = last == std::wstring::npos ? std::wstring() : text.substr(0, last + 1);
    if (!IsDeletableFolder(folder)) return -1;
    WIN32_FIND_DATAW found;
    ScopedFind search(FindFirstFileW(mask, &found));
    // A failed search counts as no match, also when the folder itself does not exist.
    if (!search) return 0;
    int deleted = 0;
    do {
        // continue goes to the loop's condition, so the search still moves on past a folder.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!DeleteFileW((folder + found.cFileName).c_str())) return -1;
        ++deleted;
    } while (FindNextFileW(search.Get(), &found));
    return deleted;
}
