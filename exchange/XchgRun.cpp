// The exchange run behind "Spustit komunikaci": the local changes go up and
// are marked sent only once the server has imported them; then the time, the
// program update, the external files, the configuration, and the server's
// data come down. A failed upload ends the run with every row still unsent;
// a later step's failure is told and the steps after it still run.
#include <winsock2.h>

#include <string>

#include "app/AccessRights.h"
#include "exchange/FormDataXchg.h"
#include "exchange/TableExchange.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "platform/ScopedWin.h"
#include "resources/ExchangeIds.h"
#include "resources/ExchangeRunIds.h"
#include "tables/DbfConfig.h"
#include "tables/TableCatalogue.h"

namespace {

RefreshAllFormsFn g_refreshAllForms = nullptr;

// The form is disabled while a phase works and enabled on every way out.
class DisabledWhile {
public:
    explicit DisabledWhile(HWND window) : m_window(window) {
        if (m_window) EnableWindow(m_window, FALSE);
    }
    ~DisabledWhile() {
        if (m_window) EnableWindow(m_window, TRUE);
    }

private:
    HWND m_window;
};

std::wstring Formatted(UINT id, int value) {
    CString format;
    format.LoadResourceText(g_hInstance, id);
    wchar_t text[1024];
    swprintf(text, 1024, format.Text(), value);
    return text;
}

// The arguments this program was started with (its own name left out).
std::wstring OwnArguments() {
    const wchar_t* line = GetCommandLineW();
    if (!line) return L"";
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

}  // namespace

void SetRefreshAllForms(RefreshAllFormsFn refresh) { g_refreshAllForms = refresh; }

CString CFormDataXchg::TableHost::UploadWorkFolder() { return CString(m_form.UploadWorkFolder().c_str()); }
CString CFormDataXchg::TableHost::DownloadWorkFolder() { return CString(m_form.DownloadWorkFolder().c_str()); }
CString CFormDataXchg::TableHost::DataFolder() {
    ScopedRegKey key;
    CString folder;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kXchgRegistryKey, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS) {
        folder = RegQueryStringOrConfig(key.Get(), L"DataDir", kConfigDataDir);
    } else {
        folder = CString(ConfigValue(kConfigDataDir, L"", 1).c_str());
    }
    return folder;
}
void CFormDataXchg::TableHost::RequestFullInitialisation() {
    // Only the next run is a full initialisation: this run keeps the flags it started with.
    m_form.m_fullInit = true;
    if (m_form.m_hWnd) CheckDlgButton(m_form.m_hWnd, IDC_XCHG_FULL_INIT, BST_CHECKED);
}

void CFormDataXchg::Run() {
    if (!CheckMemoryLoad(m_hWnd)) return;
    ZeroMemory(m_transport.m_serverMessage, sizeof m_transport.m_serverMessage);
    ExchangeData(1);
    WSADATA data;
    const bool winsock = WSAStartup(MAKEWORD(2, 0), &data) == 0;
    SetTableExchangeHost(&m_tableHost);
    ForgetRefusedTableNames();
    // The flags hold for the whole run, whatever the download asks for the next one.
    const bool fullUpload = m_fullInit && m_direction == L'S';
    const bool fullDownload = m_fullInit && m_direction == L'M';
    if (winsock && CheckSettings(true) && SendData(fullUpload)) {
        (void)SynchronizeTime();
        if (!UpdateProgram()) {
            if (m_syncFiles) (void)SynchronizeFiles();
            (void)ReceiveConfiguration();
            const bool received = ReceiveData(fullDownload);
            if (m_transport.m_serverMessage[0])
                seams::ShowMessageBox(m_hWnd, m_transport.m_serverMessage, GetApplicationName(),
                                      MB_OK | MB_ICONINFORMATION);
            SetStep(17);
            // Data that did not arrive or could not be read must not look current.
            if (!received) {
                CString failed;
                failed.LoadResourceText(g_hInstance, IDS_XCHG_RUN_FAILED);
                m_stepText = failed.Text();
                m_overall.SetText(m_stepText.c_str());
            }
            if (fullDownload) RestartProgram();
        }
    }
    if (winsock) WSACleanup();
}

bool CFormDataXchg::SendData(bool fullUpload) {
    DisabledWhile disabled(m_hWnd);
    SetStep(0);
    const HRESULT exported = ExportTables(this, fullUpload);
    m_transport.m_lastError = static_cast<int>(exported);
    if (FAILED(exported)) return false;
    SetStep(1);
    if (!PackUpload()) return false;
    const std::wstring package = m_transport.m_localFile;
    const std::wstring header = m_transport.m_header;
    if (!Login()) {
        // The package stays in the upload folder; the purge of old packages removes it.
        ShowConnectionFailure();
        return false;
    }

    PrepareTransport();
    bool sent = false;
    if (m_transport.Connect()) {
        SetStep(4);
        m_transport.m_header = header;
        m_transport.m_localFile = package;
        sent = m_transport.SendFile(nullptr);
    }
    if (sent) {
        SetStep(5);
        int seconds = GetSettingWord(kXchgSettingsPath, L"ImportTimeout", 180) & 0xFFFF;
        if (fullUpload) seconds *= 2;
        int result = m_transport.WaitForServer(seconds);
        if (result == 0) {
            int32_t word = 0;
            result = m_transport.ReceiveExact(&word, 4) == 4 ? word : -1;
        }
        if (result != 0) {
            // The server did not confirm its import: nothing is marked sent, the next run sends it all again.
            const std::wstring text = Formatted(IDS_XCHG_SERVER_IMPORT_FAILED, result);
            seams::ShowMessageBox(m_hWnd, text.c_str(), GetApplicationName(), MB_OK);
            m_transport.Disconnect();
            DeleteFileW(package.c_str());
            (void)Logout(false);
            return false;
        }
        (void)MarkRowsSent();
        PurgeHistory(true);
    }
    m_transport.Disconnect();
    DeleteFileW(package.c_str());
    if (sent) return true;
    const std::wstring text = Formatted(IDS_XCHG_SEND_FAILED, m_transport.m_lastError);
    seams::ShowMessageBox(m_hWnd, text.c_str(), GetApplicationName(), MB_OK);
    (void)Logout(false);
    return false;
}

bool CFormDataXchg::ReceiveData(bool fullDownload) {
    PrepareTransport();
    if (!m_transport.Connect()) {
        ShowConnectionFailure();
        return false;
    }
    SetStep(10);
    bool ok = false;
    {
        DisabledWhile disabled(m_hWnd);
        ok = DownloadData(fullDownload);
        const std::wstring package = m_transport.m_localFile;
        m_transport.Disconnect();
        if (!ok) {
            const std::wstring text = Formatted(IDS_XCHG_RECEIVE_FAILED, m_transport.m_lastError);
            seams::ShowMessageBox(m_hWnd, text.c_str(), GetApplicationName(), MB_OK);
        }
        (void)Logout(true);
        if (ok) {
            SetStep(11);
            ok = UnpackDownload();
            if (!ok && m_unpackDamaged) {
                // Nothing of it is imported, and the user hears that the data is not current.
                const std::wstring text = Formatted(IDS_XCHG_DOWNLOAD_DAMAGED, m_transport.m_lastError);
                seams::ShowMessageBox(m_hWnd, text.c_str(), GetApplicationName(), MB_OK | MB_ICONERROR);
            }
        }
        DeleteFileW(package.c_str());
        if (ok) {
            SetStep(14);
            if (!FAILED(ImportTables(this, fullDownload))) PurgeHistory(false);
        }
    }
    if (ok && !fullDownload) {
        SetStep(15);
        if (g_refreshAllForms) (void)g_refreshAllForms();
    }
    return ok;
}

void CFormDataXchg::RestartProgram() {
    CString text;
    text.LoadResourceText(g_hInstance, IDS_XCHG_RESTART_AFTER_INIT);
    seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK);
    (void)CloseAllTables();
    if (g_mainFrameForm && g_mainFrameForm->m_hWnd) DestroyWindow(g_mainFrameForm->m_hWnd);
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        // Started with the same configuration file as this run.
        const std::wstring arguments = OwnArguments();
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof info;
        info.lpFile = self;
        info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
        info.nShow = SW_SHOWNORMAL;
        (void)seams::StartProgram(&info);
    }
    seams::PostQuit(0);
}
