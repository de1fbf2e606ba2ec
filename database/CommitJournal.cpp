#include "database/CommitJournal.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "database/FileIo.h"
#include "foundation/Seams.h"
#include "platform/ScopedWin.h"

namespace commitjournal {

namespace {

constexpr uint32_t kMagic = 0x314A5650;  // "PVJ1"
constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
// Marks a name whose file did not exist before the set: rolling back removes it.
constexpr uint32_t kNewFile = 0x80000000u;

struct JournalEntry {
    std::wstring final;
    bool isNew;
};

uint32_t Checksum(const std::vector<BYTE>& bytes) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (BYTE b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

void Put32(std::vector<BYTE>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(BYTE(v >> (8 * i)));
}

thread_local RecoverOnce* g_recoverOnce = nullptr;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring Backup(const std::wstring& path) { return path + L".bak"; }
std::wstring Temporary(const std::wstring& path) { return path + L".tmp"; }

// The final paths the journal names; false when it is torn or not a journal
// (then no file of its set was touched: the journal is flushed first).
bool ReadJournal(const std::wstring& path, std::vector<JournalEntry>& finals) {
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    uint64_t size = 0;
    if (!file || !fileio::GetSize(file.Get(), &size) || size < 12 || size > (1u << 24)) return false;
    std::vector<BYTE> bytes(size);
    if (!fileio::ReadAt(file.Get(), 0, bytes.data(), DWORD(size))) return false;
    uint32_t stored, magic, count;
    std::memcpy(&stored, bytes.data() + size - 4, 4);
    bytes.resize(size - 4);
    if (Checksum(bytes) != stored) return false;
    std::memcpy(&magic, bytes.data(), 4);
    std::memcpy(&count, bytes.data() + 4, 4);
    if (magic != kMagic) return false;
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t chars;
        if (at + 4 > bytes.size()) return false;
        std::memcpy(&chars, bytes.data() + at, 4);
        at += 4;
        const bool isNew = (chars & kNewFile) != 0;
        chars &= ~kNewFile;
        if (chars == 0 || chars >= 32768 || at + size_t(chars) * 2 > bytes.size()) return false;
        std::wstring name(chars, L'\0');
        std::memcpy(name.data(), bytes.data() + at, size_t(chars) * 2);
        at += size_t(chars) * 2;
        finals.push_back({std::move(name), isNew});
    }
    return at == bytes.size();
}

HRESULT WriteJournal(const std::wstring& path, const std::vector<ReplacedFile>& files) {
    std::vector<BYTE> bytes;
    Put32(bytes, kMagic);
    Put32(bytes, uint32_t(files.size()));
    for (const ReplacedFile& f : files) {
        Put32(bytes, uint32_t(f.final.Length()) | (Exists(f.final.Text()) ? 0u : kNewFile));
        const BYTE* p = reinterpret_cast<const BYTE*>(f.final.Text());
        bytes.insert(bytes.end(), p, p + size_t(f.final.Length()) * 2);
    }
    Put32(bytes, Checksum(bytes));
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return fileio::LastErrorResult();
    if (!fileio::WriteAll(file.Get(), bytes.data(), bytes.size()) || !seams::FlushFile(file.Get())) {
        HRESULT hr = fileio::LastErrorResult();
        file.Reset();
        ::DeleteFileW(path.c_str());
        return hr;
    }
    return S_OK;
}

// Every named file back from its ".bak"; the new files that did not get in
// are removed. The journal goes last, only when all is back.
HRESULT RollBack(const std::wstring& journal, const std::vector<JournalEntry>& finals) {
    HRESULT result = S_OK;
    for (const JournalEntry& entry : finals) {
        const std::wstring& final = entry.final;
        if (Exists(Backup(final)) && !seams::MoveFileTo(Backup(final).c_str(), final.c_str(), kReplace)) {
            if (SUCCEEDED(result)) result = fileio::LastErrorResult();
            continue;
        }
        // A file the set brought where there was none goes again.
        if (entry.isNew && !::DeleteFileW(final.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
            SUCCEEDED(result))
            result = fileio::LastErrorResult();
        ::DeleteFileW(Temporary(final).c_str());
    }
    if (SUCCEEDED(result) && !::DeleteFileW(journal.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        result = fileio::LastErrorResult();
    return result;
}

// The new files of saves cut off before their journal was written (or of a
// single-file save) are of no use to anyone: the next look removes them, so
// that they are neither left to grow nor packed into backups.
void RemoveStaleTemporaries(const std::wstring& folder) {
    for (const wchar_t* mask : {L"\\*.dbf.tmp", L"\\*.dbt.tmp"}) {
        WIN32_FIND_DATAW find;
        ScopedFind search(FindFirstFileW((folder + mask).c_str(), &find));
        if (!search) continue;
        do {
            if (!(find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ::DeleteFileW((folder + L"\\" + find.cFileName).c_str());
        } while (FindNextFileW(search.Get(), &find));
    }
}

}  // namespace

CString FolderOf(const CString& path) {
    std::wstring p = path.Text();
    size_t slash = p.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return CString(L".");
    return CString(p.substr(0, slash).c_str());
}

CString JournalPathOf(const CString& folder) { return CString::ConcatText(folder, L"\\commit.journal"); }

RecoverOnce::RecoverOnce() : m_outer(g_recoverOnce) { g_recoverOnce = this; }

RecoverOnce::~RecoverOnce() { g_recoverOnce = m_outer; }

HRESULT Recover(const CString& folder) {
    RecoverOnce* once = g_recoverOnce;
    if (once) {
        for (const std::wstring& clean : once->m_clean)
            if (clean == folder.Text()) return S_OK;
    }
    const std::wstring journal = JournalPathOf(folder).Text();
    if (!Exists(journal)) {
        RemoveStaleTemporaries(folder.Text());
        if (once) once->m_clean.emplace_back(folder.Text());
        return S_OK;
    }
    std::vector<JournalEntry> finals;
    HRESULT hr;
    if (!ReadJournal(journal, finals)) {
        // Torn while being written: nothing had been renamed yet.
        hr = ::DeleteFileW(journal.c_str()) ? S_OK : fileio::LastErrorResult();
    } else {
        hr = RollBack(journal, finals);
    }
    if (SUCCEEDED(hr)) RemoveStaleTemporaries(folder.Text());
    return hr;
}

HRESULT ReplaceAll(const std::vector<ReplacedFile>& files) {
    auto dropTemporaries = [&] {
        for (const ReplacedFile& f : files) ::DeleteFileW(f.temporary.Text());
    };
    if (files.empty()) return S_OK;
    if (files.size() == 1) {
        // One file needs no journal: its rename is all or nothing by itself.
        if (seams::MoveFileTo(files[0].temporary.Text(), files[0].final.Text(), kReplace)) return S_OK;
        HRESULT hr = fileio::LastErrorResult();
        dropTemporaries();
        return hr;
    }
    std::vector<JournalEntry> finals;
    for (const ReplacedFile& f : files) finals.push_back({f.final.Text(), !Exists(f.final.Text())});
    const std::wstring journal = JournalPathOf(FolderOf(files[0].final)).Text();

    // A ".bak" left by an earlier, finished set must not be taken for this
    // set's old file should this one be interrupted.
    for (const JournalEntry& entry : finals) {
        const std::wstring& final = entry.final;
        if (Exists(Backup(final)) && !::DeleteFileW(Backup(final).c_str())) {
            HRESULT hr = fileio::LastErrorResult();
            dropTemporaries();
            return hr;
        }
    }
    for (RecoverOnce* once = g_recoverOnce; once; once = once->m_outer) once->m_clean.clear();
    HRESULT hr = WriteJournal(journal, files);
    if (FAILED(hr)) {
        dropTemporaries();
        return hr;
    }
    for (const ReplacedFile& f : files) {
        const std::wstring final = f.final.Text();
        if ((Exists(final) && !seams::MoveFileTo(final.c_str(), Backup(final).c_str(), kReplace)) ||
            !seams::MoveFileTo(f.temporary.Text(), final.c_str(), kReplace)) {
            hr = fileio::LastErrorResult();
            break;
        }
    }
    if (SUCCEEDED(hr) && !::DeleteFileW(journal.c_str())) hr = fileio::LastErrorResult();
    if (FAILED(hr)) {
        (void)RollBack(journal, finals);
        return hr;
    }
    for (const JournalEntry& entry : finals) ::DeleteFileW(Backup(entry.final).c_str());
    return S_OK;
}

}  // namespace commitjournal
