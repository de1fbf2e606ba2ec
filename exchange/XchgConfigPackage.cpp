#include "exchange/XchgConfigPackage.h"

#include <vector>

#include "exchange/XchgProgramHooks.h"
#include "foundation/AppName.h"
#include "foundation/CompoundFile.h"
#include "foundation/Context.h"
#include "foundation/CryptFile.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "framework/FrameworkState.h"
#include "platform/ScopedWin.h"
#include "resources/ExchangeStepIds.h"

namespace {

constexpr int kConfigurationStep = 9;

void ShowText(HWND owner, UINT id) {
    CString text;
    text.LoadResourceText(g_hInstance, id);
    seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_OK);
}

// One folder level of the package: its files are written as prefix + their
// own names and put in place when the level ended whole. The names of every
// file put in place are added to extracted, so that the step can remove them.
bool ExtractSection(CCompoundFile& package, const std::wstring& prefix, std::vector<std::wstring>& extracted) {
    CCryptFile& stream = package.Stream();
    std::vector<std::wstring> names;
    for (;;) {
        uint32_t attributes = 0;
        if (stream.Read(&attributes, 4) != 4) break;
        if (attributes == CCompoundFile::kEndMark) {
            if (!package.CommitExtracted()) break;
            extracted.insert(extracted.end(), names.begin(), names.end());
            return true;
        }
        uint16_t nameBytes = 0;
        if (stream.Read(&nameBytes, 2) != 2 || nameBytes % 2 || nameBytes / 2 >= CCompoundFile::kMaxName) break;
        std::wstring name(nameBytes / 2, L'\0');
        if (nameBytes && stream.Read(name.data(), nameBytes) != nameBytes) break;
        // Settings come as files; a folder or a name that is a path has no place here.
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !CCompoundFile::IsSafeEntryName(name)) break;
        uint32_t size = 0;
        FILETIME lastWrite = {};
        if (stream.Read(&size, 4) != 4 || stream.Read(&lastWrite, sizeof lastWrite) != sizeof lastWrite) break;
        const std::wstring path = prefix + name;
        if (path.size() >= CCompoundFile::kMaxName || !package.ExtractFile(path.c_str(), size, lastWrite)) break;
        names.push_back(path);
    }
    package.DiscardExtracted();
    return false;
}

}  // namespace

bool ApplyConfigurationFile(const std::wstring& path, HWND owner) {
    CCompoundFile file;
    if (!file.Stream().Open(path.c_str(), GENERIC_READ, CCryptFile::kModePlain, nullptr)) {
        ShowText(owner, IDS_CONFIG_FILE_FAILED);
        return false;
    }
    if (file.ReadUInt32() != CXchgConfigPackage::kFileSignature) {
        ShowText(owner, IDS_CONFIG_FILE_SIGNATURE);
        return false;
    }
    ScopedRegKey key;
    bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.Receive(), nullptr) == ERROR_SUCCESS;
    // The whole tree is read and checked before its first value is written.
    ok = ok && file.ReadRegistryTree(key.Get());
    if (!ok) ShowText(owner, IDS_CONFIG_FILE_FAILED);
    return ok;
}

bool ReceiveConfiguration(CXchgTransport& transport, IXchgStepView& view) {
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    std::wstring received;
    const StepDownload download = ReceiveStepFile(transport, view, kConfigurationStep, L'C', now, &received);
    if (download != StepDownload::kArrived) {
        // Whatever came of a broken transfer goes; the registry stays as it was.
        if (download == StepDownload::kFailed) DeleteFileW(received.c_str());
        return false;
    }

    const HWND owner = view.OwnerWindow();
    const std::wstring prefix = received + L".";
    std::wstring globalFile, deviceFile;
    std::vector<std::wstring> extracted;
    {
        CCompoundFile package;
        CCryptFile& stream = package.Stream();
        const std::wstring password = view.ExchangePassword();
        if (!stream.Open(received.c_str(), GENERIC_READ, CCryptFile::kModeEncrypted, password.c_str())) {
            DeleteFileW(received.c_str());
            return false;
        }
        if (package.ReadUInt32() != CXchgConfigPackage::kSignature) {
            ShowText(owner, IDS_XCHG_CONFIG_DAMAGED);
            (void)stream.Close();
            DeleteFileW(received.c_str());
            return false;
        }
        for (;;) {
            uint32_t tag = 0;
            // A package cut short ends here; what was read whole still applies.
            if (stream.Read(&tag, 4) != 4 || tag == CXchgConfigPackage::kEnd) break;
            if (tag != CXchgConfigPackage::kGlobal && tag != CXchgConfigPackage::kDevice) continue;
            std::wstring& remembered = tag == CXchgConfigPackage::kGlobal ? globalFile : deviceFile;
            if (!ExtractSection(package, prefix, extracted)) {
                remembered.clear();
                ShowText(owner, IDS_XCHG_CONFIG_UNPACK_FAILED);
                break;
            }
            remembered = prefix + (tag == CXchgConfigPackage::kGlobal ? std::wstring(L"Global.cfg")
                                                                       : transport.m_deviceId + L".cfg");
        }
        (void)stream.Close();
    }
    DeleteFileW(received.c_str());

    // Global first, so that the device's own values win on the same name.
    for (const std::wstring* file : {&globalFile, &deviceFile}) {
        if (file->empty()) continue;
        (void)ApplyConfigurationFile(*file, owner);
        DeleteFileW(file->c_str());
    }
    for (const std::wstring& file : extracted) DeleteFileW(file.c_str());

    if (XchgProgramHooks& hooks = ExchangeProgramHooks(); hooks.settingsChanged) hooks.settingsChanged();
    return true;
}
