#include "exchange/XchgUpdate.h"

#include <cwchar>

#include "exchange/XchgProgramHooks.h"
#include "foundation/AppName.h"
#include "foundation/Context.h"
#include "foundation/CryptFile.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "framework/FrameworkState.h"
#include "platform/ScopedWin.h"
#include "resources/ExchangeStepIds.h"

namespace {

constexpr int kUpdateStep = 7;
constexpr wchar_t kInstallerName[] = L"Palvor.msi";

void RemoveFile(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

// Decodes the received file into the installer. Only a stream read to its
// proper end makes an installer; a cut or wrongly keyed one leaves none.
bool DecodeInstaller(const std::wstring& received, const std::wstring& installer, const std::wstring& password) {
    CCryptFile stream;
    if (!stream.Open(received.c_str(), GENERIC_READ, CCryptFile::kModeCompressedEncrypted, password.c_str()))
        return false;
    const bool ok = stream.CopyToFile(installer.c_str());
    (void)stream.Close();
    return ok;
}

bool IsNonEmptyFile(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.nFileSizeLow || data.nFileSizeHigh);
}

}  // namespace

SYSTEMTIME ProgramFileDate(const wchar_t* programPath) {
    SYSTEMTIME date = {1980, 1, 2, 1, 0, 0, 0, 0};
    WIN32_FILE_ATTRIBUTE_DATA data;
    SYSTEMTIME stored;
    if (programPath && GetFileAttributesExW(programPath, GetFileExInfoStandard, &data) &&
        FileTimeToSystemTime(&data.ftLastWriteTime, &stored))
        date = stored;
    return date;
}

void WriteUpdateFlag(bool updating) {
    ScopedRegKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = updating ? 1 : 0;
    // Only a mark for the next start that an installer ran; without it that start is a normal one.
    (void)RegSetValueExW(key.Get(), L"Update", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool UpdateProgram(CXchgTransport& transport, IXchgStepView& view) {
    wchar_t program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    const SYSTEMTIME date = ProgramFileDate(length && length < MAX_PATH ? program : nullptr);
    std::wstring received;
    // A server without a newer program makes the transfer fail (a negative length).
    const StepDownload download = ReceiveStepFile(transport, view, kUpdateStep, L'W', date, &received);
    if (download == StepDownload::kNoConnection) return false;
    if (download != StepDownload::kArrived) {
        if (download == StepDownload::kFailed) DeleteFileW(received.c_str());
        WriteUpdateFlag(false);
        return false;
    }
    const std::wstring folder = received.substr(0, received.size() - transport.m_header.size());

    (void)view.Logout(true);
    const std::wstring installer = folder + kInstallerName;
    RemoveFile(installer);
    bool valid = DecodeInstaller(received, installer, view.ExchangePassword()) && IsNonEmptyFile(installer);
    if (valid) SetFileAttributesW(installer.c_str(), FILE_ATTRIBUTE_READONLY);
    DeleteFileW(received.c_str());
    // Whoever could speak for the server would otherwise run any program on
    // the device: only an installer signed by a publisher Windows trusts runs.
    valid = valid && seams::VerifyTrust(installer.c_str()) == ERROR_SUCCESS;
    const HWND owner = view.OwnerWindow();
    if (!valid) {
        RemoveFile(installer);
        seams::ShowMessageBox(owner, L"Invalid Signature", GetApplicationName(), MB_OK);
        WriteUpdateFlag(false);
        return false;
    }

    CString text;
    text.LoadResourceText(g_hInstance, IDS_XCHG_UPDATE_INSTALL);
    seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_OK);
    if (XchgProgramHooks& hooks = ExchangeProgramHooks(); hooks.closeProgram) hooks.closeProgram();

    // The next start recommends a full initialisation once the flag is set.
    WriteUpdateFlag(true);
    SHELLEXECUTEINFOW start = {};
    start.cbSize = sizeof start;
    start.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    start.lpFile = installer.c_str();
    start.nShow = SW_SHOWNORMAL;
    if (!seams::StartProgram(&start)) {
        wchar_t message[MAX_PATH + 64];
        swprintf(message, MAX_PATH + 64, L"Error(%x)open file '%ls'", static_cast<unsigned>(GetLastError()),
                 installer.c_str());
        seams::ShowMessageBox(nullptr, message, GetApplicationName(), MB_OK | MB_ICONERROR);
        WriteUpdateFlag(false);
    }
    seams::PostQuit(0);
    return true;
}
