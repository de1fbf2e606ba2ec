// Backup and restore of the device: every file of the data folder and the
// program's registry tree in one enciphered archive. A restore is staged: the
// archive is unpacked beside the data folder and read to its end first, so
// that a damaged backup or one made with another password changes nothing.
#include <memory>
#include <string>
#include <vector>

#include "database/CommitJournal.h"
#include "exchange/FormDataXchg.h"
#include "exchange/XchgBackup.h"
#include "exchange/XchgProgramHooks.h"
#include "foundation/AppName.h"
#include "foundation/CompoundFile.h"
#include "foundation/Context.h"
#include "foundation/FileDialog.h"
#include "foundation/FileUtil.h"
#include "foundation/Seams.h"
#include "foundation/TryAllocate.h"
#include "foundation/WaitCursor.h"
#include "framework/FrameworkState.h"
#include "platform/ScopedWin.h"
#include "resources/ExchangeStepIds.h"
#include "tables/DbfConfig.h"
#include "tables/TableCatalogue.h"

namespace {

constexpr DWORD kRegistryBuffer = 8192;

void ShowText(HWND owner, UINT id, UINT icon) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_OK | icon);
}

bool IsDots(const wchar_t* name) { return !wcscmp(name, L".") || !wcscmp(name, L".."); }

// Removes a folder with everything in it; read-only files too.
void RemoveFolderTree(const std::wstring& folder) {
    WIN32_FIND_DATAW find;
    {
        ScopedFind search(FindFirstFileW((folder + L"*").c_str(), &find));
        if (search) {
            do {
                if (IsDots(find.cFileName)) continue;
                const std::wstring path = folder + find.cFileName;
                if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveFolderTree(path + L"\\");
                } else {
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(search.Get(), &find));
        }
    }
    RemoveDirectoryW(folder.substr(0, folder.size() - 1).c_str());
}

// The staged files with their places in the data folder, a folder's own files
// before those of its subfolders. Both folders end with a separator.
void ListStagedFiles(const std::wstring& staging, const std::wstring& target, std::vector<ReplacedFile>& files,
                     std::vector<std::wstring>& folders) {
    std::vector<std::wstring> subfolders;
    WIN32_FIND_DATAW find;
    {
        ScopedFind search(FindFirstFileW((staging + L"*").c_str(), &find));
        if (!search) return;
        do {
            if (IsDots(find.cFileName)) continue;
            if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                subfolders.push_back(find.cFileName);
            else
                files.push_back({CString((staging + find.cFileName).c_str()), CString((target + find.cFileName).c_str())});
        } while (FindNextFileW(search.Get(), &find));
    }
    for (const std::wstring& sub : subfolders) {
        folders.push_back(target + sub);
        ListStagedFiles(staging + sub + L"\\", target + sub + L"\\", files, folders);
    }
}

// Puts every staged file over its counterpart in the data folder as one set
// through the data folder's commit journal: a failure, or a kill that the
// next open of a table rolls back, leaves the old files whole. Files the
// backup does not hold stay. Both folders end with a separator.
bool MoveStagedFiles(const std::wstring& staging, const std::wstring& target) {
    const std::wstring root = target.substr(0, target.size() - 1);
    if (!CreateDirectoryW(root.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    std::vector<ReplacedFile> files;
    std::vector<std::wstring> folders;
    ListStagedFiles(staging, target, files, folders);
    if (files.empty()) return true;
    // Folders the backup brings are made first; those made here go again when the set fails.
    std::vector<std::wstring> made;
    bool ok = true;
    for (const std::wstring& folder : folders) {
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            made.push_back(folder);
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // A read-only file of the data folder is replaced like any other.
        for (const ReplacedFile& file : files) {
            const DWORD attributes = GetFileAttributesW(file.final.Text());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
                SetFileAttributesW(file.final.Text(), FILE_ATTRIBUTE_NORMAL);
        }
        ok = SUCCEEDED(commitjournal::ReplaceAll(files));
    }
    if (!ok)
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) RemoveDirectoryW(folder->c_str());
    return ok;
}

// Unpacks the backup into staging, checks it to its end and only then puts
// the files and the registry values in place.
bool RestoreFrom(const std::wstring& path, const std::wstring& password, const std::wstring& dataFolder) {
    // The staging folder sits beside the data folder, so that the files move
    // over by renaming; a data folder that is a drive's root has no such place.
    if (!IsEmptiableFolder(dataFolder.c_str())) return false;
    std::wstring folder = dataFolder;
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    const std::wstring staging = folder + L".restore\\";
    const std::wstring target = folder + L"\\";
    RemoveFolderTree(staging);  // what an interrupted restore left
    if (!CreateFolderPath(folder.append(L".restore").c_str())) return false;

    CCompoundFile backup;
    CCryptFile& stream = backup.Stream();
    bool ok = stream.Open(path.c_str(), GENERIC_READ, CCryptFile::kModeCompressedEncrypted, password.c_str()) &&
              backup.ReadUInt32() == kBackupSignature && backup.ExtractSection(staging.c_str()) &&
              backup.ReadRegistryImage() && backup.CommitExtracted();
    backup.DiscardExtracted();
    (void)stream.Close();
    if (ok) {
        ok = MoveStagedFiles(staging, target);
        ScopedRegKey key;
        ok = ok && RegCreateKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                   key.Receive(), nullptr) == ERROR_SUCCESS;
        ok = ok && backup.ApplyRegistryImage(key.Get());
    }
    RemoveFolderTree(staging);
    return ok;
}

}  // namespace

bool RestoreBackupFile(const wchar_t* path, const wchar_t* password, const wchar_t* dataFolder) {
    return RestoreFrom(path ? path : L"", password ? password : L"", dataFolder ? dataFolder : L"");
}

std::wstring CFormDataXchg::DataFolder() {
    ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kXchgRegistryKey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) key.Reset();
    return RegQueryStringOrConfig(key.Get(), L"DataDir", kConfigDataDir).Text();
}

bool CFormDataXchg::BackupData(const wchar_t* path) {
    CWaitCursor wait;
    m_settings.Load();
    const std::wstring dataFolder = DataFolder();
    bool ok = false;
    // Without a data folder the mask would name the current folder.
    if (!dataFolder.empty()) {
        CCompoundFile backup;
        CCryptFile& stream = backup.Stream();
        if (stream.Open(path, GENERIC_WRITE, CCryptFile::kModeCompressedEncrypted, m_settings.password.c_str())) {
            ok = backup.WriteUInt32(kBackupSignature) && backup.AddFolder(dataFolder.c_str(), L"*.*");
            ScopedRegKey key;
            ok = ok && RegOpenKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, KEY_READ, key.Receive()) ==
                           ERROR_SUCCESS;
            const std::unique_ptr<uint8_t[]> buffer = TryAllocateArray<uint8_t>(kRegistryBuffer);
            ok = ok && buffer && backup.AddRegistryTree(key.Get(), buffer.get());
            // A stream that could not be finished whole is no backup: it goes.
            if (!stream.Close()) ok = false;
            if (!ok) DeleteFileW(path);
        }
    }
    wait.Restore();
    ShowText(m_hWnd, ok ? IDS_BACKUP_DONE : IDS_BACKUP_FAILED, ok ? MB_ICONINFORMATION : MB_ICONERROR);
    return ok;
}

void CFormDataXchg::ChooseAndBackup() {
    CString path(L"Palvor.bkp");
    if (!ChooseSaveFile(m_hWnd, path, kBackupFileFilter)) return;
    (void)BackupData(path.Text());
}

bool CFormDataXchg::RestoreData() {
    CString path(L"Palvor.bkp");
    if (!ChooseOpenFile(m_hWnd, path, kBackupFileFilter)) return false;
    bool ok;
    {
        CWaitCursor wait;
        (void)CloseAllTables();
        m_settings.Load();
        ok = RestoreFrom(path.Text(), m_settings.password, DataFolder());
        DeleteFileW((std::wstring(path.Text()) + L".$$1").c_str());
    }
    ShowText(m_hWnd, ok ? IDS_RESTORE_DONE : IDS_RESTORE_FAILED, ok ? MB_ICONINFORMATION : MB_ICONERROR);
    // The program starts again from the restored files and values, whatever came of it.
    if (XchgProgramHooks& hooks = ExchangeProgramHooks(); hooks.closeProgram) hooks.closeProgram();
    seams::PostQuit(0);
    return ok;
}
