// The synchronisation of external files (photos, documents) between the
// device's sync folder and the server's tree. The server lists its tree ('D');
// the device fetches what the server has newer ('G'), sends what it has new or
// newer ('P'), and asks the server to delete what the user deleted here ('S',
// through ".del" marker files). Nothing the listing names may reach outside
// the sync folder, a file is replaced only by a copy that came whole, and a
// folder's old files are dropped only once the server has them.
#include "exchange/FileSync.h"

#include <set>

#include "database/SettingValue.h"
#include "exchange/FormDataXchg.h"
#include "foundation/CryptFile.h"
#include "foundation/FileUtil.h"
#include "foundation/Seams.h"
#include "platform/ScopedWin.h"
#include "tables/DbfConfig.h"

namespace {

// FILETIME counts steps of 100 nanoseconds, so a second has 10,000,000 of them and a minute
// 600,000,000.
constexpr uint64_t kTicksPerMinute = 600000000ULL;
constexpr uint64_t kTicksPerDay = 24ULL * 3600 * 10000000ULL;
constexpr int64_t kServerNewerWindow = 180;  // minutes of clock and time-zone skew tolerated

uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
FILETIME FromTicks(uint64_t v) { return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

// Reads little-endian whatever the alignment. The top byte is widened to unsigned before the
// shift, so a set high bit does not land in the sign of an int.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Stops at the first zero unit or at the end of the field, so a field without a terminator is not
// read past.
std::wstring ReadPathField(const uint8_t* p) {
    std::wstring out;
    for (size_t i = 0; i + 1 < SyncRecord::kPathBytes; i += 2) {
        wchar_t c = static_cast<wchar_t>(p[i] | (p[i + 1] << 8));
        if (c == 0) break;
        out += c;
    }
    return out;
}

// Cuts the text one unit short of the field and writes no terminator; the buffer must come in
// zeroed, as WriteSyncRecord provides it.
void PutPathField(uint8_t* p, const std::wstring& text) {
    const size_t units = std::min<size_t>(text.size(), SyncRecord::kPathBytes / 2 - 1);
    for (size_t i = 0; i < units; ++i) {
        p[2 * i] = static_cast<uint8_t>(text[i]);
        p[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

// Makes the keys of the listed and sent sets, since Windows matches file names without regard to
// case.
std::wstring Upper(std::wstring s) {
    if (!s.empty()) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Windows takes a reserved name for the device even with an extension or trailing blanks, so both
// are stripped first: "nul .txt" is tested as NUL.
bool IsDeviceName(std::wstring segment) {
    size_t dot = segment.find(L'.');
    if (dot != std::wstring::npos) segment.resize(dot);
    while (!segment.empty() && segment.back() == L' ') segment.pop_back();
    segment = Upper(segment);
    static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$", L"CLOCK$"};
    for (const wchar_t* name : kNames)
        if (segment == name) return true;
    // Matches COM1 to COM9 and LPT1 to LPT9 only; COM0 and COM10 are ordinary names.
    return segment.size() == 4 && (segment.rfind(L"COM", 0) == 0 || segment.rfind(L"LPT", 0) == 0) &&
           segment[3] >= L'1' && segment[3] <= L'9';
}

// Empty when the path cannot be resolved or does not fit the buffer; IsSafeSyncPath then answers
// false.
std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 2];
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, buffer, nullptr);
    if (n == 0 || n >= MAX_PATH * 2) return L"";
    return buffer;
}

bool Exists(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA* data) {
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, data) != 0;
}

// The time is stamped and the handle closed before the read-only attribute goes on. Null for the
// creation and access times leaves those as they are.
void SetTimeAndReadOnly(const std::wstring& path, const FILETIME& time, bool readOnly) {
    (void)SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ScopedFile h(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
    if (h) {
        (void)SetFileTime(h.Get(), nullptr, nullptr, &time);
        h.Reset();
    }
    if (readOnly) (void)SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

// FAT volumes keep file times in local time, which matters when they are compared with the
// server's. The root is the part up to the first backslash, "C:\" for a path on C:, and a volume
// that gives no answer counts as not FAT.
bool VolumeIsFat(const std::wstring& path) {
    size_t cut = path.find(L'\\');
    if (cut == std::wstring::npos) return false;
    std::wstring root = path.substr(0, cut + 1);
    wchar_t fs[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fs, MAX_PATH + 1)) return false;
    return wcsncmp(fs, L"FAT", 3) == 0;
}

// A short write deletes the file again, so no half request is left to be sent.
bool WriteWholeFile(const std::wstring& path, const void* bytes, DWORD count) {
    ScopedFile h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return false;
    DWORD written = 0;
    const bool ok = WriteFile(h.Get(), bytes, count, &written, nullptr) && written == count;
    h.Reset();
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

// The entries of a local folder a synchronisation looks at (names beginning with '.' are private).
struct LocalEntry {
    std::wstring name;
    bool folder = false;
    FILETIME time = {};
};

// Gathers all names before returning, so callers may delete and upload while they go through the
// result. A folder that is missing gives an empty list.
std::vector<LocalEntry> ListFolder(const std::wstring& folder) {
    std::vector<LocalEntry> entries;
    WIN32_FIND_DATAW find;
    const ScopedFind h(FindFirstFileW((folder + L"\\*").c_str(), &find));
    if (!h) return entries;
    do {
        // Also drops the "." and ".." entries, without which PutDirectory and PurgeOldFiles would
        // recurse without end.
        if (find.cFileName[0] == L'.') continue;
        entries.push_back({find.cFileName, (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, find.ftLastWriteTime});
    } while (FindNextFileW(h.Get(), &find));
    return entries;
}

bool EndsWith(const std::wstring& s, const wchar_t* suffix) {
    const size_t n = wcslen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

// --- the listing -------------------------------------------------------------

bool ParseSyncListing(const std::vector<uint8_t>& bytes, std::vector<SyncRecord>* records) {
    // Cleared before the mark is tested, so a false result leaves no records of an earlier listing
    // behind.
    records->clear();
    static const char kMark[] = "DIR_INFO";
    if (bytes.size() < 16) return false;
    // The mark is eight UTF-16 characters, 16 bytes: the letter in each low byte and zero in each
    // high one.
    for (int i = 0; i < 8; ++i)
        if (bytes[2 * i] != static_cast<uint8_t>(kMark[i]) || bytes[2 * i + 1] != 0) return false;
    // Takes whole records only; a cut-off tail is ignored.
    for (size_t at = 16; at + SyncRecord::kSize <= bytes.size(); at += SyncRecord::kSize) {
        const uint8_t* p = bytes.data() + at;
        SyncRecord r;
        r.local = ReadPathField(p);
        r.server = ReadPathField(p + SyncRecord::kPathBytes);
        // The low half of the time comes first, both in the record and in FILETIME.
        // WriteSyncRecord puts the numbers at the same offsets, so the two must change together.
        r.time = {ReadU32(p + 1040), ReadU32(p + 1044)};
        r.size = ReadU32(p + 1048);
        r.folder = ReadU32(p + 1052) == 1;
        r.flag = ReadU32(p + 1056);
        records->push_back(std::move(r));
    }
    return true;
}

// The buffer starts zeroed, which ends both path fields. The safe mark is not sent: it is this
// device's own judgement, made in SynchronizeFiles.
std::vector<uint8_t> WriteSyncRecord(const SyncRecord& record) {
    std::vector<uint8_t> out(SyncRecord::kSize, 0);
    PutPathField(out.data(), record.local);
    PutPathField(out.data() + SyncRecord::kPathBytes, record.server);
    PutU32(out.data() + 1040, record.time.dwLowDateTime);
    PutU32(out.data() + 1044, record.time.dwHighDateTime);
    PutU32(out.data() + 1048, record.size);
    PutU32(out.data() + 1052, record.folder ? 1 : 0);
    PutU32(out.data() + 1056, record.flag);
    return out;
}

// Judges twice: first the text, segment by segment, then the path as Windows resolves it. Either
// one failing rejects the name.
bool IsSafeSyncPath(const std::wstring& syncDir, const std::wstring& local) {
    // Refuses rooted paths, forward slashes, which would slip past the split at backslashes, and
    // colons, which introduce a drive or an alternate stream.
    if (local.empty() || local[0] == L'\\' || local.find(L'/') != std::wstring::npos ||
        local.find(L':') != std::wstring::npos)
        return false;
    size_t start = 0;
    for (;;) {
        // A doubled or trailing backslash yields an empty segment, which the dots test below
        // rejects as well.
        size_t end = local.find(L'\\', start);
        std::wstring segment = local.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // A segment of dots alone ("." "..", "...") names no file of its own.
        if (segment.find_first_not_of(L'.') == std::wstring::npos || IsDeviceName(segment)) return false;
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    std::wstring root = FullPath(syncDir);
    if (root.empty()) return false;
    // The closing backslash belongs to the comparison: without it "C:\Sync2\a" would pass as lying
    // within "C:\Sync".
    if (root.back() != L'\\') root += L'\\';
    const std::wstring full = FullPath(root + local);
    // The resolved path must go on beyond the root and begin with it, case ignored. An empty path
    // from a failed resolution is too short and fails here.
    return full.size() > root.size() &&
           CompareStringOrdinal(full.c_str(), static_cast<int>(root.size()), root.c_str(),
                                static_cast<int>(root.size()), TRUE) == CSTR_EQUAL;
}

// Checks the name, not whether the file exists. The path may be null when only the answer is
// wanted, and is untouched on false.
bool SyncedFilePath(const std::wstring& syncDir, const wchar_t* name, std::wstring* path) {
    if (!name || !*name || syncDir.empty() || !IsSafeSyncPath(syncDir, name)) return false;
    std::wstring root = syncDir;
    if (root.back() != L'\\') root += L'\\';
    if (path) *path = root + name;
    return true;
}

// These image formats are compressed already, so they are only encrypted. PutFile and GetFile both
// choose by the local path, so a file is decoded in the mode it was encoded in. The endings are
// matched with case: ".JPG" falls to the compressed mode.
DWORD SyncFileMode(const std::wstring& localPath) {
    return EndsWith(localPath, L".jpg") || EndsWith(localPath, L".gif") || EndsWith(localPath, L".png")
               ? CCryptFile::kModeEncrypted
               : CCryptFile::kModeCompressedEncrypted;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The backslash right after the folder's name keeps "docs2\a" from counting as below "docs", and
// the length test rejects "docs\" with nothing behind it.
bool IsBelowFolder(const std::wstring& path, const std::wstring& folder) {
    return path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

// --- the step ------------------------------------------------------------------

// What one synchronisation knows: the files the listing holds and the files it sent.
struct FileSyncRun {
    // Both sets are keyed through Upper, so a lookup has to convert its path the same way.
    std::set<std::wstring> listed;  // upper-cased local paths of file records
    std::set<std::wstring> sent;    // upper-cased local paths whose request and content went out
};

namespace {

// The run's pointer to its state, cleared on every way out.
class SyncRunScope {
public:
    // The run lives on the stack of SynchronizeFiles. Declared after it, this scope is destroyed
    // first, and the member never points at a run that is gone.
    SyncRunScope(FileSyncRun*& slot, FileSyncRun* run) : m_slot(slot) { m_slot = run; }
    ~SyncRunScope() { m_slot = nullptr; }

private:
    FileSyncRun*& m_slot;
};

}  // namespace

// May be empty, and may lack the closing backslash; callers add that themselves before joining a
// path.
std::wstring CFormDataXchg::GetSyncDir() {
    CString value;
    GetSettingOrConfig(value, kXchgSettingsPath, L"SyncDir", kConfigSyncDir, L"", 1);
    return value.Text();
}

// Fetches the listing over one connection, closes it, then works through the records in order,
// each transfer on a connection of its own. A single file that fails does not stop the run; false
// means that the listing could not be fetched or opened, or that a folder could not be created.
bool CFormDataXchg::SynchronizeFiles() {
    SetStep(8);
    PrepareTransport();
    if (!m_transport.Connect()) {
        ShowConnectionFailure();
        return false;
    }
    const std::wstring down = DownloadFolder();
    if (!EnsureFolderExists(down.c_str(), m_hWnd, 5)) {
        m_transport.CloseSocket();
        return false;
    }
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    // The command's text serves twice: as the header sent to the server and as the file name of
    // the answer in the download folder.
    m_transport.m_header = m_transport.MakeCommand(L'D', now);
    m_transport.m_localFile = down + m_transport.m_header;
    const std::wstring received = m_transport.m_localFile;
    const bool got = m_transport.ReceiveFile(false, false);
    m_transport.Disconnect();
    if (!got) {
        DeleteFileW(received.c_str());
        return false;
    }

    // The listing is decoded in memory; it never lies about on disk in clear.
    std::vector<uint8_t> listing;
    {
        CCryptFile in;
        if (!in.Open(received.c_str(), GENERIC_READ, CCryptFile::kModeCompressedEncrypted,
                     m_settings.password.c_str())) {
            DeleteFileW(received.c_str());
            return false;
        }
        uint8_t piece[16384];
        for (DWORD n; (n = in.Read(piece, sizeof piece)) > 0;) listing.insert(listing.end(), piece, piece + n);
        (void)in.Close();
    }
    DeleteFileW(received.c_str());

    std::wstring sync = GetSyncDir();
    if (!sync.empty() && sync.back() != L'\\') sync += L'\\';
    const bool fat = VolumeIsFat(down);
    std::vector<SyncRecord> records;
    // An answer without the mark means there is nothing to synchronise, which is not a failure.
    if (!ParseSyncListing(listing, &records)) return true;

    FileSyncRun run;
    SyncRunScope scope(m_syncRun, &run);
    // A pass of its own before any transfer: PurgeOldFiles asks the listed set while later records
    // still wait their turn, so the set must be complete by then.
    for (SyncRecord& r : records) {
        r.safe = !sync.empty() && IsSafeSyncPath(sync, r.local);
        if (r.safe && !r.folder) run.listed.insert(Upper(r.local));
    }

    for (size_t i = 0; i < records.size(); ++i) {
        const SyncRecord& record = records[i];
        if (!record.safe) continue;
        const std::wstring local = sync + record.local;
        // In a folder record the size is not a byte count but the age in days after which
        // PurgeOldFiles removes files; 0 means no purge.
        if (record.folder) {
            if (!CreateFolderPath(local.c_str())) return false;
            // Looks from the local side at what the listing lacks. The files the server does list
            // get their turn when the outer loop reaches their own records.
            for (const LocalEntry& entry : ListFolder(local)) {
                const std::wstring name = record.local + L"\\" + entry.name;
                const bool marker = !entry.folder && EndsWith(name, L".del");
                // The marker "a.jpg.del" stands for the file "a.jpg" beside it.
                const std::wstring target = marker ? name.substr(0, name.size() - 4) : std::wstring();
                bool listed = false;
                bool live = false;
                // Relies on the records below a folder following it directly in the listing: the
                // scan ends at the first one that lies elsewhere.
                for (size_t j = i + 1; j < records.size() && IsBelowFolder(records[j].local, record.local); ++j) {
                    // The kind must match too, so a local file does not count as listed because of
                    // a server folder with the same name.
                    if (SamePath(records[j].local, name) && records[j].folder == entry.folder) {
                        listed = true;
                        break;
                    }
                    if (marker && SamePath(records[j].local, target)) {
                        live = true;
                        break;
                    }
                }
                const std::wstring full = sync + name;
                // The server still lists the file whose marker lies here, so it is asked to delete
                // it. The marker's attributes are reset first because Windows does not delete a
                // read-only file.
                if (live) {
                    (void)DeleteServerFile(record.server + L"\\" + entry.name.substr(0, entry.name.size() - 4));
                    (void)SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(full.c_str());
                } else if (listed) {
                    // Its own record handles it.
                } else if (record.flag == 1) {
                    // With flag 1 the server's listing rules, and what it lacks is removed here.
                    // RemoveDirectoryW takes only an empty folder, so one with content stays.
                    if (entry.folder) {
                        RemoveDirectoryW(full.c_str());
                    } else {
                        (void)SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                        DeleteFileW(full.c_str());
                    }
                } else {
                    // Anything else the listing lacks is new on this device and is sent.
                    std::wstring serverName = record.server + L"\\" + entry.name;
                    (void)PutFile(name, serverName, entry.folder, entry.time);
                    // PutFile only announces a folder; its content follows through PutDirectory.
                    if (entry.folder) {
                        // A folder named for every device gets a server folder of this device's own.
                        const size_t devid = serverName.find(L".DEVID");
                        // For device A1 the content of "docs.DEVID" goes to "docs.DEVID.A1"; a
                        // path that already holds the device's id stays as it is.
                        if (devid != std::wstring::npos && devid > 0 &&
                            serverName.find(m_settings.deviceId) == std::wstring::npos)
                            serverName += L"." + m_settings.deviceId;
                        (void)PutDirectory(name, serverName);
                    }
                }
            }
            // Old files go only once the server holds them: the purge follows the uploads.
            if (record.size != 0) PurgeOldFiles(record.local, static_cast<int>(record.size));
            continue;
        }

        WIN32_FILE_ATTRIBUTE_DATA data;
        FILETIME serverTime = record.time;
        // Local times on such a volume are compared with the server's time turned into local time,
        // and a fetched file is stamped with that same value. If the conversion fails, the time
        // stays as it was sent.
        if (fat) {
            FILETIME converted;
            if (FileTimeToLocalFileTime(&record.time, &converted)) serverTime = converted;
        }
        bool get = false;
        if (!Exists(local, &data)) {
            get = true;
        } else {
            // Compares whole minutes, since file systems store times with different precision:
            // 10:00:05 and 10:00:50 count as equal.
            const int64_t s = static_cast<int64_t>(Ticks(serverTime) / kTicksPerMinute);
            const int64_t l = static_cast<int64_t>(Ticks(data.ftLastWriteTime) / kTicksPerMinute);
            // The record carries 32 bits of size, so only the low half of the local size is
            // compared.
            const bool sameSize = record.size == data.nFileSizeLow;
            // The server must be more than 180 minutes ahead to win by time: 12:01 against 09:00
            // is fetched, 12:00 is not. In the same minute a different size is enough. A server
            // copy ahead within the window with equal size is left alone; with a different size it
            // falls to the next branch.
            if (s > l + kServerNewerWindow || (s == l && !sameSize)) {
                get = true;
            } else if (s < l || !sameSize) {
                // With flag 1 the server's copy wins even over a newer local file; otherwise the
                // local one is sent.
                if (record.flag == 1) {
                    (void)SetFileAttributesW(local.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
                    get = true;
                } else {
                    (void)PutFile(record.local, record.server, false, data.ftLastWriteTime);
                }
            }
        }
        // Stamped only after a successful fetch, and with the server's time, so that the next run
        // finds the same minute and size and transfers nothing.
        if (get && GetFile(record.local, record.server)) SetTimeAndReadOnly(local, serverTime, record.flag == 1);
    }
    return true;
}

// Writes the request into a file, sends it and deletes it. After kNotSent no exchange is open;
// after kSent and kRefused the connection still is, and the caller has to disconnect. The path
// comes back because GetFile and PutFile use it again for the content.
CFormDataXchg::SyncRequest CFormDataXchg::SendSyncRequest(wchar_t command, const void* bytes, DWORD size,
                                                           std::wstring* request) {
    const std::wstring down = DownloadFolder();
    if (!EnsureFolderExists(down.c_str(), m_hWnd, 5)) return SyncRequest::kNotSent;
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    m_transport.m_header = m_transport.MakeCommand(command, now);
    *request = down + m_transport.m_header;
    if (!WriteWholeFile(*request, bytes, size)) return SyncRequest::kNotSent;
    if (!m_transport.Connect()) {
        DeleteFileW(request->c_str());
        return SyncRequest::kNotSent;
    }
    // Set only now, so that the transport sends the request file just written.
    m_transport.m_localFile = *request;
    const bool sent = m_transport.SendFile(nullptr);
    DeleteFileW(request->c_str());
    return sent ? SyncRequest::kSent : SyncRequest::kRefused;
}

bool CFormDataXchg::GetFile(const std::wstring& localPath, const std::wstring& serverPath) {
    std::wstring sync = GetSyncDir();
    if (!sync.empty() && sync.back() != L'\\') sync += L'\\';
    // Tested here as well, because the path is about to be written to and this method does not
    // rely on its caller's check.
    if (sync.empty() || !IsSafeSyncPath(sync, localPath)) return false;

    std::wstring request;
    const SyncRequest asked = SendSyncRequest(
        L'G', serverPath.data(), static_cast<DWORD>(serverPath.size() * sizeof(wchar_t)), &request);
    if (asked == SyncRequest::kNotSent) return false;
    if (asked == SyncRequest::kRefused) {
        // Not fetched: nothing is stamped, the next run asks again.
        m_transport.Disconnect();
        return false;
    }
    // The content comes into the download folder and replaces the local file
    // only once it arrived whole and decoded whole.
    const std::wstring received = request;
    // The request file was deleted after sending, so its path is free to take the content.
    m_transport.m_localFile = received;
    const bool got = m_transport.ReceiveFile(false, false);
    m_transport.Disconnect();
    const std::wstring local = sync + localPath;
    // The decoded copy lies in the target's own folder, hence on the same volume, so that the
    // final move is a rename and not a second copy.
    const std::wstring decoded = local + L".tmp";
    bool ok = false;
    if (got) {
        CCryptFile in;
        if (in.Open(received.c_str(), GENERIC_READ, SyncFileMode(localPath), m_settings.password.c_str())) {
            const size_t cut = local.rfind(L'\\');
            if (cut != std::wstring::npos) (void)CreateFolderPath(local.substr(0, cut).c_str());
            ok = in.CopyToFile(decoded.c_str());
            // A close that reports 0 spoils the result even if every byte was copied, and the old
            // file then stays.
            if (in.Close() == 0) ok = false;
        }
    }
    DeleteFileW(received.c_str());
    if (ok) {
        (void)SetFileAttributesW(local.c_str(), FILE_ATTRIBUTE_NORMAL);
        // A read-only target would refuse to be replaced, hence the attribute reset just before.
        ok = MoveFileExW(decoded.c_str(), local.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    }
    if (!ok) DeleteFileW(decoded.c_str());
    return ok;
}

// Sends a record that announces the entry and then, for a file, its content over the same
// connection. True means handled, not necessarily transferred: a folder and a refused request
// return it too.
bool CFormDataXchg::PutFile(const std::wstring& localPath, const std::wstring& serverPath, bool isFolder,
                            const FILETIME& time) {
    SyncRecord record;
    record.local = localPath;
    record.server = serverPath;
    record.time = time;
    record.folder = isFolder;
    // A volume that keeps local times sends them as UTC, as the server keeps them.
    wchar_t fs[MAX_PATH + 1] = {};
    // Judged by the file system of drive C: anything but NTFS is treated as keeping local times.
    // If the conversion fails, the time goes out as it was given.
    if (GetVolumeInformationW(L"C:\\", nullptr, 0, nullptr, nullptr, nullptr, fs, MAX_PATH + 1) &&
        wcscmp(fs, L"NTFS") != 0) {
        FILETIME utc;
        if (LocalFileTimeToFileTime(&time, &utc)) record.time = utc;
    }
    const std::vector<uint8_t> bytes = WriteSyncRecord(record);
    std::wstring request;
    const SyncRequest announced = SendSyncRequest(L'P', bytes.data(), static_cast<DWORD>(bytes.size()), &request);
    if (announced == SyncRequest::kNotSent) return false;
    if (announced == SyncRequest::kRefused || isFolder) {
        // A refused request counts as handled; the server asks again through its listing.
        m_transport.Disconnect();
        return true;
    }

    std::wstring sync = GetSyncDir();
    if (!sync.empty() && sync.back() != L'\\') sync += L'\\';
    bool encoded = false;
    {
        CCryptFile out;
        // Shares reading only, so a file another program holds open for writing cannot be opened
        // and is not sent.
        ScopedFile source(CreateFileW((sync + localPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (source.IsValid() &&
            out.Open(request.c_str(), GENERIC_WRITE, SyncFileMode(localPath), m_settings.password.c_str())) {
            // True only once both files are open; a short write or a failed close takes it back,
            // and the content is then not sent.
            encoded = true;
            char piece[1024];
            for (DWORD n = 0; ReadFile(source.Get(), piece, sizeof piece, &n, nullptr) && n > 0;)
                if (out.Write(piece, n) != n) encoded = false;
            if (out.Close() == 0) encoded = false;
        }
    }
    bool sent = false;
    if (encoded) sent = m_transport.SendFile(localPath.c_str());
    DeleteFileW(request.c_str());
    m_transport.Disconnect();
    // The return value could not stand in for this entry, since it is also true after a refusal.
    // PurgeOldFiles deletes on the strength of this set, so only files whose content went out may
    // enter it.
    if (sent && m_syncRun) m_syncRun->sent.insert(Upper(localPath));
    return sent;
}

// Announces each subfolder before its content, so the server hears of a folder before the files in
// it. A failed entry does not hold up the rest, and the result is true in each case.
bool CFormDataXchg::PutDirectory(const std::wstring& localPath, const std::wstring& serverPath) {
    std::wstring sync = GetSyncDir();
    if (!sync.empty() && sync.back() != L'\\') sync += L'\\';
    for (const LocalEntry& entry : ListFolder(sync + localPath)) {
        const std::wstring local = localPath + L"\\" + entry.name;
        const std::wstring server = serverPath + L"\\" + entry.name;
        (void)PutFile(local, server, entry.folder, entry.time);
        if (entry.folder) (void)PutDirectory(local, server);
    }
    return true;
}

bool CFormDataXchg::DeleteServerFile(const std::wstring& serverPath) {
    std::wstring request;
    const SyncRequest sent = SendSyncRequest(
        L'S', serverPath.data(), static_cast<DWORD>(serverPath.size() * sizeof(wchar_t)), &request);
    // Nothing is open after kNotSent; a refused request still has a connection to close before
    // false is returned.
    if (sent == SyncRequest::kNotSent) return false;
    m_transport.Disconnect();
    return sent == SyncRequest::kSent;
}

// Goes down through the subfolders with the same age limit and removes files only; folders stay
// even when emptied.
void CFormDataXchg::PurgeOldFiles(const std::wstring& localFolder, int days) {
    if (!m_syncRun) return;  // only a synchronisation knows what the server holds
    std::wstring sync = GetSyncDir();
    if (!sync.empty() && sync.back() != L'\\') sync += L'\\';
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    FILETIME nowTime;
    SystemTimeToFileTime(&now, &nowTime);
    const uint64_t back = static_cast<uint64_t>(days) * kTicksPerDay;
    // Stops at zero, because the unsigned subtraction would otherwise wrap to a time far in the
    // future and every file would look old.
    const FILETIME cutTime = FromTicks(Ticks(nowTime) > back ? Ticks(nowTime) - back : 0);
    SYSTEMTIME cut;
    FileTimeToSystemTime(&cutTime, &cut);
    // Turns a date into one number that sorts by day: 5 March 2024 is 20240305. With 30 days on 31
    // March the cut is 1 March: a file from that day stays, one from the last of February may go.
    const unsigned cutDate = cut.wYear * 10000u + cut.wMonth * 100u + cut.wDay;
    for (const LocalEntry& entry : ListFolder(sync + localFolder)) {
        const std::wstring local = localFolder + L"\\" + entry.name;
        if (entry.folder) {
            PurgeOldFiles(local, days);
            continue;
        }
        SYSTEMTIME written;
        // A file whose time cannot be read is kept.
        if (!FileTimeToSystemTime(&entry.time, &written)) continue;
        if (written.wYear * 10000u + written.wMonth * 100u + written.wDay >= cutDate) continue;
        const std::wstring key = Upper(local);
        if (!m_syncRun->listed.count(key) && !m_syncRun->sent.count(key)) continue;  // the server has no copy yet
        const std::wstring full = sync + local;
        (void)SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
    }
}
