#include "database/CommitJournal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "database/FileIo.h"
#include "foundation/Seams.h"
#include "platform/ScopedWin.h"

namespace commitjournal {

namespace {

constexpr uint32_t kMagic = 0x314A5650;        // "PVJ1": replaced files only
constexpr uint32_t kMagicPatched = 0x324A5650; // "PVJ2": replaced files, then files written in place
constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
constexpr uint64_t kJournalLimit = uint64_t(1) << 31;
// Marks a replaced file's name whose file did not exist before the set: rolling back removes it.
constexpr uint32_t kNewFile = 0x80000000u;

uint32_t Checksum(const BYTE* bytes, size_t size) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

void Put32(std::vector<BYTE>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(BYTE(v >> (8 * i)));
}
void Put64(std::vector<BYTE>& out, uint64_t v) {
    Put32(out, uint32_t(v));
    Put32(out, uint32_t(v >> 32));
}
void PutName(std::vector<BYTE>& out, const std::wstring& name, bool isNew = false) {
    Put32(out, uint32_t(name.size()) | (isNew ? kNewFile : 0u));
    const BYTE* p = reinterpret_cast<const BYTE*>(name.data());
    out.insert(out.end(), p, p + name.size() * 2);
}

// Reads the journal's fields in order; any read past its end makes it invalid.
class Reader {
public:
    Reader(const std::vector<BYTE>& bytes, size_t end) : m_bytes(bytes), m_end(end) {}
    bool Get32(uint32_t& v) { return Take(&v, 4); }
    bool Get64(uint64_t& v) { return Take(&v, 8); }
    bool GetName(std::wstring& name, bool* isNew = nullptr) {
        uint32_t chars;
        if (!Get32(chars)) return false;
        if (isNew) *isNew = (chars & kNewFile) != 0;
        chars &= ~kNewFile;
        if (chars == 0 || chars >= 32768) return false;
        name.assign(chars, L'\0');
        return Take(name.data(), size_t(chars) * 2);
    }
    bool GetBytes(std::vector<BYTE>& out, uint32_t size) {
        if (size > m_end - m_at) return false;
        out.assign(m_bytes.begin() + ptrdiff_t(m_at), m_bytes.begin() + ptrdiff_t(m_at + size));
        m_at += size;
        return true;
    }
    bool AtEnd() const { return m_at == m_end; }

private:
    bool Take(void* out, size_t size) {
        if (size > m_end - m_at) return false;
        std::memcpy(out, m_bytes.data() + m_at, size);
        m_at += size;
        return true;
    }
    const std::vector<BYTE>& m_bytes;
    size_t m_end;
    size_t m_at = 0;
};

// A file written in place as it was before: its length and the old bytes of
// every range the set overwrites or cuts off.
struct SavedFile {
    std::wstring path;
    uint64_t oldLength = 0;
    std::vector<FileRange> old;
};

// A replaced file, and whether the set brings it where there was none.
struct JournalEntry {
    std::wstring final;
    bool isNew = false;
};

struct Journal {
    std::vector<JournalEntry> finals;  // the replaced files
    std::vector<SavedFile> patched;
};

thread_local RecoverOnce* g_recoverOnce = nullptr;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring Backup(const std::wstring& path) { return path + L".bak"; }
std::wstring Temporary(const std::wstring& path) { return path + L".tmp"; }

// What the journal holds; false when it is torn or not a journal (then no
// file of its set was touched: the journal is flushed first).
bool ReadJournal(const std::wstring& path, Journal& journal) {
    ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    uint64_t size = 0;
    if (!file || !fileio::GetSize(file.Get(), &size) || size < 12 || size > kJournalLimit) return false;
    std::vector<BYTE> bytes(size);
    if (!fileio::ReadAt(file.Get(), 0, bytes.data(), DWORD(size))) return false;
    uint32_t stored;
    std::memcpy(&stored, bytes.data() + size - 4, 4);
    if (Checksum(bytes.data(), size - 4) != stored) return false;
    Reader in(bytes, size - 4);
    uint32_t magic, count;
    if (!in.Get32(magic) || (magic != kMagic && magic != kMagicPatched) || !in.Get32(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        JournalEntry entry;
        if (!in.GetName(entry.final, &entry.isNew)) return false;
        journal.finals.push_back(std::move(entry));
    }
    if (magic == kMagicPatched) {
        if (!in.Get32(count)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            SavedFile f;
            uint32_t ranges;
            if (!in.GetName(f.path) || !in.Get64(f.oldLength) || !in.Get32(ranges)) return false;
            for (uint32_t r = 0; r < ranges; ++r) {
                FileRange range;
                uint32_t length;
                if (!in.Get64(range.offset) || !in.Get32(length) || !in.GetBytes(range.bytes, length)) return false;
                f.old.push_back(std::move(range));
            }
            journal.patched.push_back(std::move(f));
        }
    }
    return in.AtEnd();
}

HRESULT WriteJournal(const std::wstring& path, const Journal& journal) {
    std::vector<BYTE> bytes;
    Put32(bytes, journal.patched.empty() ? kMagic : kMagicPatched);
    Put32(bytes, uint32_t(journal.finals.size()));
    for (const JournalEntry& entry : journal.finals) PutName(bytes, entry.final, entry.isNew);
    if (!journal.patched.empty()) {
        Put32(bytes, uint32_t(journal.patched.size()));
        for (const SavedFile& f : journal.patched) {
            PutName(bytes, f.path);
            Put64(bytes, f.oldLength);
            Put32(bytes, uint32_t(f.old.size()));
            for (const FileRange& r : f.old) {
                Put64(bytes, r.offset);
                Put32(bytes, uint32_t(r.bytes.size()));
                bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
            }
        }
    }
    Put32(bytes, Checksum(bytes.data(), bytes.size()));
    if (bytes.size() > kJournalLimit) return E_OUTOFMEMORY;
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

bool SetLength(HANDLE file, uint64_t length) {
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(length);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && seams::SetFileEnd(file);
}

HANDLE OpenForWriting(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file written in place back to its old length and bytes, flushed.
HRESULT Restore(const SavedFile& f, HANDLE open) {
    ScopedFile own;
    if (!open) {
        own.Reset(OpenForWriting(f.path));
        if (!own) return fileio::LastErrorResult();
        open = own.Get();
    }
    if (!SetLength(open, f.oldLength)) return fileio::LastErrorResult();
    for (const FileRange& r : f.old)
        if (!fileio::WriteAt(open, r.offset, r.bytes.data(), r.bytes.size())) return fileio::LastErrorResult();
    return seams::FlushFile(open) ? S_OK : fileio::LastErrorResult();
}

// Every file written in place gets its old bytes back, every replaced file
// comes back from its ".bak"; the new files that did not get in are removed.
// The journal goes last, only when all is back.
HRESULT RollBack(const std::wstring& journalPath, const Journal& journal, const std::vector<HANDLE>& open = {}) {
    HRESULT result = S_OK;
    for (size_t i = 0; i < journal.patched.size(); ++i) {
        HRESULT hr = Restore(journal.patched[i], i < open.size() ? open[i] : nullptr);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    for (const JournalEntry& entry : journal.finals) {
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
    if (SUCCEEDED(result) && !::DeleteFileW(journalPath.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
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

// The old bytes a file written in place needs back should the set not complete.
bool SaveOld(HANDLE file, const PatchedFile& patch, SavedFile& saved) {
    saved.path = patch.path.Text();
    if (!fileio::GetSize(file, &saved.oldLength)) return false;
    auto keep = [&](uint64_t offset, uint64_t end) {
        end = std::min(end, saved.oldLength);
        if (offset >= end) return true;
        if (end - offset > 0x7FFFFFFF) return false;
        FileRange r;
        r.offset = offset;
        r.bytes.resize(size_t(end - offset));
        if (!fileio::ReadAt(file, offset, r.bytes.data(), DWORD(r.bytes.size()))) return false;
        saved.old.push_back(std::move(r));
        return true;
    };
    for (const FileRange& w : patch.writes)
        if (!keep(w.offset, w.offset + w.bytes.size())) return false;
    return keep(patch.newLength, saved.oldLength);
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
    Journal found;
    HRESULT hr;
    if (!ReadJournal(journal, found)) {
        // Torn while being written: no file had been touched yet.
        hr = ::DeleteFileW(journal.c_str()) ? S_OK : fileio::LastErrorResult();
    } else {
        hr = RollBack(journal, found);
    }
    if (SUCCEEDED(hr)) RemoveStaleTemporaries(folder.Text());
    return hr;
}

HRESULT ReplaceAll(const std::vector<ReplacedFile>& files) { return CommitAll(files, {}); }

HRESULT CommitAll(const std::vector<ReplacedFile>& files, const std::vector<PatchedFile>& patched) {
    auto dropTemporaries = [&] {
        for (const ReplacedFile& f : files) ::DeleteFileW(f.temporary.Text());
    };
    if (files.empty() && patched.empty()) return S_OK;
    if (files.size() == 1 && patched.empty()) {
        // One file needs no journal: its rename is all or nothing by itself.
        if (seams::MoveFileTo(files[0].temporary.Text(), files[0].final.Text(), kReplace)) return S_OK;
        HRESULT hr = fileio::LastErrorResult();
        dropTemporaries();
        return hr;
    }
    Journal journal;
    for (const ReplacedFile& f : files) journal.finals.push_back({f.final.Text(), !Exists(f.final.Text())});
    const CString& first = files.empty() ? patched[0].path : files[0].final;
    const std::wstring journalPath = JournalPathOf(FolderOf(first)).Text();

    // A ".bak" left by an earlier, finished set must not be taken for this
    // set's old file should this one be interrupted.
    for (const JournalEntry& entry : journal.finals) {
        const std::wstring& final = entry.final;
        if (Exists(Backup(final)) && !::DeleteFileW(Backup(final).c_str())) {
            HRESULT hr = fileio::LastErrorResult();
            dropTemporaries();
            return hr;
        }
    }
    // The files written in place stay open from reading their old bytes to their flush.
    std::vector<ScopedFile> open;
    std::vector<HANDLE> handles;
    for (const PatchedFile& p : patched) {
        open.emplace_back(p.handle ? INVALID_HANDLE_VALUE : OpenForWriting(p.path.Text()));
        const HANDLE file = p.handle ? p.handle : open.back().Get();
        SavedFile saved;
        if ((!p.handle && !open.back()) || !SaveOld(file, p, saved)) {
            HRESULT hr = fileio::LastErrorResult();
            dropTemporaries();
            return hr;
        }
        handles.push_back(file);
        journal.patched.push_back(std::move(saved));
    }
    for (RecoverOnce* once = g_recoverOnce; once; once = once->m_outer) once->m_clean.clear();
    HRESULT hr = WriteJournal(journalPath, journal);
    if (FAILED(hr)) {
        dropTemporaries();
        return hr;
    }
    // Every file is written before any is flushed: a flush then finds the others' changes of the file
    // system already on their way to the disk and costs less.
    for (size_t i = 0; i < patched.size() && SUCCEEDED(hr); ++i) {
        HANDLE file = handles[i];
        bool ok = true;
        for (const FileRange& w : patched[i].writes)
            if (ok) ok = fileio::WriteAt(file, w.offset, w.bytes.data(), w.bytes.size());
        if (ok && patched[i].newLength != journal.patched[i].oldLength) ok = SetLength(file, patched[i].newLength);
        if (!ok) hr = fileio::LastErrorResult();
    }
    for (size_t i = 0; i < patched.size() && SUCCEEDED(hr); ++i)
        if (!seams::FlushFile(handles[i])) hr = fileio::LastErrorResult();
    for (size_t i = 0; i < files.size() && SUCCEEDED(hr); ++i) {
        const std::wstring final = files[i].final.Text();
        if ((Exists(final) && !seams::MoveFileTo(final.c_str(), Backup(final).c_str(), kReplace)) ||
            !seams::MoveFileTo(files[i].temporary.Text(), final.c_str(), kReplace))
            hr = fileio::LastErrorResult();
    }
    if (SUCCEEDED(hr) && !::DeleteFileW(journalPath.c_str())) hr = fileio::LastErrorResult();
    if (FAILED(hr)) {
        (void)RollBack(journalPath, journal, handles);
        return hr;
    }
    for (const JournalEntry& entry : journal.finals) ::DeleteFileW(Backup(entry.final).c_str());
    return S_OK;
}

}  // namespace commitjournal
