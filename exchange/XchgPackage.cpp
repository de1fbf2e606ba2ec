// The data package of an exchange: packing the upload, receiving and
// unpacking the server's package, and purging old packages.
#include "exchange/XchgPackage.h"

#include <string>

#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "exchange/FormDataXchg.h"
#include "exchange/TableExchange.h"
#include "foundation/AppName.h"
#include "foundation/FileUtil.h"
#include "foundation/Seams.h"
#include "framework/FrameworkState.h"
#include "resources/StringIds.h"
#include "tables/DbfConfig.h"

DEFINE_CLASS_RECORD(CXchgPackage, CCompoundFile);

namespace {

constexpr int kTablesNameColumn = 14;

std::wstring Setting(const wchar_t* key, int kind, const wchar_t* defaultText, int column) {
    CString value;
    GetSettingOrConfig(value, kXchgSettingsPath, key, kind, defaultText, column);
    return value.Text();
}

// Only trailing blanks go. A text of nothing but blanks becomes empty.
std::wstring Trimmed(const CString& text) {
    std::wstring s = text.Text();
    while (!s.empty() && s.back() == L' ') s.pop_back();
    return s;
}

void ShowInvalidFolder(HWND owner, const std::wstring& folder) {
    CString format;
    format.LoadResourceText(g_hInstance, IDS_FOLDER_NAME_INVALID);
    wchar_t text[1024];
    swprintf(text, 1024, format.Text(), folder.c_str());
    seams::ShowMessageBox(owner, text, GetApplicationName(), MB_OK | MB_ICONERROR);
}

// Works through FILETIME, which counts units of 100 nanoseconds, so month and year ends need no
// care: 2 January with -5 gives 28 December. The time of day is kept.
SYSTEMTIME AddDays(const SYSTEMTIME& date, int days) {
    FILETIME ft;
    SystemTimeToFileTime(&date, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    // The cast widens days before the multiplication, as one day is already 864,000,000,000 units.
    // A negative count wraps in the unsigned sum and so subtracts correctly.
    t.QuadPart += static_cast<int64_t>(days) * 24 * 3600 * 10000000LL;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME out;
    FileTimeToSystemTime(&ft, &out);
    return out;
}

}  // namespace

// Refuses roots, because the callers pack files from the work folder and delete them there;
// UnpackDownload empties it altogether. Trailing separators are stripped first, so "C:\" and "C:"
// are judged alike. Null counts as empty.
bool IsUsableWorkFolder(const wchar_t* folder) {
    std::wstring f = folder ? folder : L"";
    while (!f.empty() && (f.back() == L'\\' || f.back() == L'/')) f.pop_back();
    if (f.empty()) return false;                                  // "\" or nothing
    if (f.size() == 2 && f[1] == L':') return false;              // "C:\"
    if (f.rfind(L"\\\\", 0) == 0) {                               // "\\server\share\"
        // The search from index 2 finds the separator after the server, the next one the separator
        // after the share. "\\server\share" has no second one and is refused;
        // "\\server\share\work" passes.
        size_t server = f.find(L'\\', 2);
        if (server == std::wstring::npos || f.find(L'\\', server + 1) == std::wstring::npos) return false;
    }
    return true;
}

std::wstring CFormDataXchg::UploadFolder() { return Setting(L"UploadDir", kConfigUploadDir, L"", 1); }
// The default text here is a lone separator, which IsUsableWorkFolder refuses, so that default
// never leads to packing a root.
std::wstring CFormDataXchg::UploadWorkFolder() { return Setting(L"UploadDirWork", kConfigUploadDir, L"\\", 3); }
std::wstring CFormDataXchg::DownloadFolder() { return Setting(L"DownloadDir", kConfigDownloadDir, L"", 1); }
std::wstring CFormDataXchg::DownloadWorkFolder() { return Setting(L"DownloadDirWork", kConfigDownloadDir, L"\\", 3); }

// An empty result means the folder could not be made ready. Otherwise it ends with a separator, so
// a file name can be appended directly.
std::wstring CFormDataXchg::ReadyDownloadFolder() {
    std::wstring folder = DownloadFolder();
    if (!EnsureFolderExists(folder.c_str(), m_hWnd, 5)) return {};
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder;
}

// Writes the signature, one tagged section for each table's text file, a section for data.id and
// the end tag. On success the transport's command and file name the finished package; on failure
// the package is deleted and m_lastError is not zero.
bool CFormDataXchg::PackUpload() {
    const std::wstring folder = UploadFolder();
    if (!EnsureFolderExists(folder.c_str(), m_hWnd, 5)) return false;
    const std::wstring work = UploadWorkFolder();
    if (!IsUsableWorkFolder(work.c_str())) {
        // Packing a drive root would carry its files off.
        ShowInvalidFolder(m_hWnd, work);
        m_transport.m_lastError = ERROR_INVALID_NAME;
        return false;
    }
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    m_transport.m_header = CXchgTransport::MakeCommand(L'I', now, m_settings.deviceId);
    // The package is named after its command. PurgeHistory builds names the same way to find old
    // packages, so the two must stay in step.
    m_transport.m_localFile = folder + m_transport.m_header;

    CCryptFile& stream = m_package.Stream();
    m_package.SetProgress(this);
    if (!stream.Open(m_transport.m_localFile.c_str(), GENERIC_WRITE, CCryptFile::kModeCompressedEncrypted,
                     m_settings.password.c_str())) {
        m_transport.m_lastError = static_cast<int>(GetLastError());
        return false;
    }
    bool ok = m_package.WriteUInt32(CXchgPackage::kSignature);
    CRecordsetMaster& tables = replication::TablesRecordset();
    // The loop stops at the first failed write, while a skipped name still moves on to the next
    // record.
    for (bool on = ok && tables.MoveFirst(); ok && on; on = tables.MoveNext()) {
        // A name that is no plain file name had no file exported; it could name files elsewhere.
        const std::wstring name = Trimmed(tables.GetField(kTablesNameColumn).GetText());
        if (!IsPlainTableFileName(name.c_str())) continue;
        const std::wstring file = name + L".txt";
        ok = m_package.WriteUInt32(CXchgPackage::kSection) && m_package.AddFolder(work.c_str(), file.c_str());
        // The exported text goes once its section was tried, whether or not that worked. After a
        // failure the loop ends, so the files of later tables stay.
        DeleteFileW((work + file).c_str());
    }
    ok = ok && m_package.WriteUInt32(CXchgPackage::kSection) && m_package.AddFolder(work.c_str(), L"data.id");
    DeleteFileW((work + L"data.id").c_str());
    ok = ok && m_package.WriteUInt32(CXchgPackage::kEnd);
    if (!ok) m_transport.m_lastError = static_cast<int>(GetLastError());
    // A stream that could not be written whole counts as failed, and the incomplete package goes.
    if (!stream.Close() && ok) {
        ok = false;
        m_transport.m_lastError = static_cast<int>(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    }
    if (!ok) {
        // A failure that left no system error still needs a code, since zero would read as no
        // error.
        if (m_transport.m_lastError == 0) m_transport.m_lastError = ERROR_WRITE_FAULT;
        DeleteFileW(m_transport.m_localFile.c_str());
    }
    return ok;
}

// The command letter is F for a full download and E otherwise. PurgeHistory looks for these same
// two letters.
bool CFormDataXchg::DownloadData(bool full) {
    const std::wstring folder = DownloadFolder();
    if (!EnsureFolderExists(folder.c_str(), m_hWnd, 5)) return false;
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    m_transport.m_header = CXchgTransport::MakeCommand(full ? L'F' : L'E', now, m_settings.deviceId);
    m_transport.m_localFile = folder + m_transport.m_header;
    return m_transport.ReceiveFile(true, full);
}

// The files are extracted first and put in place only after the whole stream has been checked.
// m_unpackDamaged tells a bad package from a work folder that is unusable or cannot be made: only
// the former sets it.
bool CFormDataXchg::UnpackDownload() {
    m_unpackDamaged = false;
    const std::wstring work = DownloadWorkFolder();
    if (!IsUsableWorkFolder(work.c_str())) {
        ShowInvalidFolder(m_hWnd, work);
        return false;
    }
    if (!EnsureFolderExists(work.c_str(), m_hWnd, 5)) return false;
    CCryptFile& stream = m_package.Stream();
    m_package.SetProgress(this);
    if (!stream.Open(m_transport.m_localFile.c_str(), GENERIC_READ, CCryptFile::kModeCompressedEncrypted,
                     m_settings.password.c_str())) {
        m_transport.m_lastError = static_cast<int>(GetLastError() ? GetLastError() : ERROR_INVALID_DATA);
        m_unpackDamaged = true;
        return false;
    }
    uint32_t signature = 0;
    // This check comes before the work folder is emptied, so a file without the signature costs
    // none of the files there.
    if (stream.Read(&signature, 4) != 4 || signature != CXchgPackage::kSignature) {
        stream.Close();
        seams::ShowMessageBox(m_hWnd, L"Invalid Signature", L"Unpack download", MB_OK);
        m_transport.m_lastError = ERROR_INVALID_DATA;
        m_unpackDamaged = true;
        return false;
    }
    (void)DeleteFilesByMask((work + L"*.*").c_str());
    bool ok = true;
    for (;;) {
        uint32_t tag = 0;
        // A short read, a zero or the end tag all end the loop with ok unchanged. Whether the
        // stream was whole is decided after the loop.
        if (stream.Read(&tag, 4) != 4 || tag == 0 || tag == CXchgPackage::kEnd) break;
        // An unknown tag is passed over four bytes at a time until a known one turns up.
        if (tag != CXchgPackage::kSection) continue;
        ok = m_package.ExtractSection(work.c_str());
        if (!ok) break;
    }
    // A damaged or cut package is no complete package, even when its last
    // section ended whole: its files are put in place only once the whole
    // stream has been read and checked.
    if (ok && (stream.Failed() || !stream.ReadToEnd())) ok = false;
    if (ok) ok = m_package.CommitExtracted();
    if (!ok) m_package.DiscardExtracted();
    // A false result does not mean the earlier files are still there: the folder was emptied
    // above, and a failed close can follow a commit.
    if (!stream.Close()) ok = false;
    if (!ok) {
        m_transport.m_lastError = static_cast<int>(GetLastError() ? GetLastError() : ERROR_INVALID_DATA);
        m_unpackDamaged = true;
    }
    return ok;
}

// Old packages are found by building their names for each day, not by searching the folder, so
// other files are never touched and packages older than 100 days are not reached.
void CFormDataXchg::PurgeHistory(bool afterUpload) {
    const std::wstring folder = afterUpload ? UploadFolder() : DownloadFolder();
    const wchar_t* letters = afterUpload ? L"I" : L"EF";
    CDbfConfig* config = ExchangeConfiguration();
    const int keepDays = config ? config->GetInt(afterUpload ? kConfigUploadDir : kConfigDownloadDir, 5, 2) : 5;
    // A path of four characters or fewer, such as "C:\" or "C:\a", is refused.
    if (folder.size() <= 4) {
        seams::ShowMessageBox(m_hWnd, L"Err IO Dir Length", L"Purge History", MB_OK);
        return;
    }
    // Above 100 the loop below would have no days; exactly 100 still purges one.
    if (keepDays > 100) return;
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    // With 5 days kept, a run on 20 March covers the 100th day back up to 15 March, and packages
    // from 16 March on stay. That is 96 dates, each tried once for an upload and twice for a
    // download.
    for (int day = -100; day <= -keepDays; ++day) {
        const SYSTEMTIME date = AddDays(now, day);
        for (const wchar_t* letter = letters; *letter; ++letter)
            DeleteFileW((folder + CXchgTransport::MakeCommand(*letter, date, m_settings.deviceId)).c_str());
    }
}
