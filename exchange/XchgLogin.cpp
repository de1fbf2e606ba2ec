// The login before an upload and the logout at the end of an exchange.
#include <string>
#include <vector>

#include "exchange/FormDataXchg.h"
#include "exchange/LoginXml.h"
#include "exchange/XchgTimeouts.h"
#include "foundation/AppName.h"
#include "foundation/CryptFile.h"
#include "foundation/FileUtil.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "resources/ExchangeIds.h"

namespace {

constexpr const wchar_t kRequestSuffix[] = L".CRYPT";

// Every file of a login goes, whatever the outcome.
class LoginFiles {
public:
    // Takes a path, not an open file. The file need not exist yet, since deleting a missing one in
    // the destructor does no harm.
    explicit LoginFiles(std::wstring enciphered) : m_enciphered(std::move(enciphered)) {}
    ~LoginFiles() { DeleteFileW(m_enciphered.c_str()); }
    const std::wstring& Enciphered() const { return m_enciphered; }

private:
    std::wstring m_enciphered;
};

// Restores the transport's command and file after the login used them.
class KeptCommand {
public:
    // The constructor copies the command and file, so the guard must be made before either is
    // overwritten. It holds a reference, so the transport must outlive it.
    explicit KeptCommand(CXchgTransport& t) : m_t(t), m_header(t.m_header), m_file(t.m_localFile) {}
    ~KeptCommand() {
        m_t.m_header = m_header;
        m_t.m_localFile = m_file;
    }

private:
    CXchgTransport& m_t;
    std::wstring m_header;
    std::wstring m_file;
};

}  // namespace

// True means the upload may go on: the server answered "success", or it did not take the request
// at all. Any other result returns false, in the later stages with a reason in m_lastError.
bool CFormDataXchg::Login() {
    const std::wstring folder = UploadFolder();
    if (!EnsureFolderExists(folder.c_str(), m_hWnd, 5)) return false;
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    const std::wstring header = CXchgTransport::MakeCommand(L'X', now, m_settings.deviceId);

    // The request carries the password: it is written only enciphered.
    LoginRequest request;
    // Day and month are written without padding, so 5 March 2024 becomes "5.3.2024".
    wchar_t date[32];
    swprintf(date, 32, L"%i.%i.%i", now.wDay, now.wMonth, now.wYear);
    request.date = date;
    request.appName = GetApplicationName();
    request.appVersion = L"ver 9.8.56 Win32";
    request.appDate = L"Dec 22 2014";
    request.deviceId = m_settings.deviceId;
    request.deviceType = GetOsVersionText();
    request.password = m_settings.password;
    std::string xml = WriteLoginRequest(request);
    // The guard is made before the file is opened, so each return below removes it. The reply is
    // received at this same path, so one guard covers both files.
    LoginFiles files(folder + header + kRequestSuffix);
    {
        CCryptFile out;
        if (!out.Open(files.Enciphered().c_str(), GENERIC_WRITE, CCryptFile::kModeEncrypted, m_settings.password.c_str()))
            return false;
        bool written = out.Write(xml.data(), static_cast<DWORD>(xml.size())) == xml.size();
        // The plain text is wiped before the write's result is acted on, so a short write does not
        // skip this.
        SecureZeroMemory(xml.data(), xml.size());
        // Close stands first in the condition, so the stream is finished even after a short write.
        if (!out.Close() || !written) return false;
    }

    SetStep(2);
    CheckDialUp();
    PrepareTransport();
    if (!m_transport.Connect()) return false;

    SetStep(3);
    // PackUpload leaves its command and file in the transport. From here on every return puts back
    // whatever was there, so the login does not redirect the upload.
    KeptCommand kept(m_transport);
    m_transport.m_header = CXchgTransport::MakeCommand(L'X', now, m_settings.deviceId);
    m_transport.m_localFile = files.Enciphered();
    if (!m_transport.SendFile(nullptr)) {
        // A server that takes no login request lets the upload decide.
        m_transport.Disconnect();
        return true;
    }
    // The request goes before the reply arrives under its name, so the file opened below cannot be
    // the request read back.
    DeleteFileW(files.Enciphered().c_str());
    bool received = m_transport.ReceiveFile(false, false);
    std::string reply;
    if (received) {
        CCryptFile in;
        if (in.Open(files.Enciphered().c_str(), GENERIC_READ, CCryptFile::kModeEncrypted, m_settings.password.c_str())) {
            char piece[1024];
            // A read of zero bytes ends the loop. Appending by count keeps a partly filled last
            // piece exact.
            for (DWORD got; (got = in.Read(piece, sizeof piece)) > 0;) reply.append(piece, got);
            in.Close();
        } else {
            received = false;
        }
    }
    m_transport.Disconnect();
    if (!received) return false;

    std::wstring state;
    // Each kind of unusable reply gets its own error code; only a reply with a state reaches the
    // comparison below.
    switch (ReadLoginReply(reply, &state)) {
        case LoginReplyKind::kNotXml:
            m_transport.m_lastError = kLoginNotXml;
            return false;
        case LoginReplyKind::kOtherDocument:
            m_transport.m_lastError = kLoginOtherDocument;
            return false;
        case LoginReplyKind::kNoState:
            m_transport.m_lastError = kLoginNoState;
            return false;
        case LoginReplyKind::kState:
            break;
    }
    // The comparison is exact and minds case: "Success" would count as a refusal.
    if (state == L"success") return true;
    CString text;
    text.LoadResourceText(g_hInstance, IDS_XCHG_LOGIN_REFUSED);
    seams::ShowMessageBox(m_hWnd, text.Text(), GetApplicationName(), MB_OK | MB_ICONERROR);
    m_transport.m_lastError = kLoginRefused;
    return false;
}

// False only when the connection fails. Once connected the result is true, even if the command was
// not sent or the server gave no answer.
bool CFormDataXchg::Logout(bool showSteps) {
    if (showSteps) SetStep(12);
    PrepareTransport();
    if (!m_transport.Connect()) return false;
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    KeptCommand kept(m_transport);
    m_transport.m_header = CXchgTransport::MakeCommand(L'O', now, m_settings.deviceId);
    // An answer is awaited only after the command went out.
    if (m_transport.SendHeader()) m_transport.ReceiveServerMessage();
    m_transport.Disconnect();
    if (showSteps) SetStep(13);
    Sleep(ExchangeTimeouts().logoutPauseMs);
    return true;
}
