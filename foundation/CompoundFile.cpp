/*
 * Packs folder trees and registry trees into a stream of length-prefixed records and unpacks them
 * again. Each level of a tree is a run of records closed by an end mark, and the readers take the
 * fields in exactly the order the writers put them. Unpacking has two stages: files go to
 * temporary names and registry keys to an image in memory, and the real targets change after the
 * data has been read. Pending files and folders are shared state: extraction adds to them, and
 * CommitExtracted or DiscardExtracted empties them.
 */
#include "foundation/CompoundFile.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/Seams.h"
#include "platform/ScopedWin.h"

DEFINE_CLASS_RECORD(CCompoundFile, CObject);

namespace {

// Size of the stack buffer through which file data is copied in both directions.
constexpr DWORD kPiece = 8192;
// The registry itself nests keys no deeper than this; a package that claims
// more is damaged, and following it would only exhaust the stack.
constexpr int kMaxKeyDepth = 512;

// Matches "." and ".." but not "..." or ".x".
bool IsDots(const wchar_t* name) { return name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2])); }

// The old file a commit moved aside while it puts the new one in place.
std::wstring Displaced(const std::wstring& temporary) { return temporary + L".old"; }

// True for folders as well as files; a path whose attributes cannot be read counts as absent.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring FullPathOf(const std::wstring& path) {
    // The first call returns the size with the terminator, the second the length without it, hence
    // the resize. An empty result means failure.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return full;
}

}  // namespace

// Scratch space shared by every level of a registry walk: a level is done
// with its name and class before it descends.
struct CCompoundFile::RegistryNames {
    // The extra elements leave room for a terminator after the longest name and class that the
    // walks accept.
    wchar_t name[kMaxName + 1];
    wchar_t keyClass[kMaxClass + 2];
};

// The tree as read from the stream, written to the registry only once the
// whole stream has proved intact.
struct CCompoundFile::RegistryImage {
    struct Value {
        std::wstring name;
        DWORD type;
        std::vector<uint8_t> data;
    };
    struct Subkey {
        std::wstring name;
        std::wstring keyClass;
        // Held by pointer because RegistryImage is still incomplete at this point; it also keeps a
        // child in place when the vector grows.
        std::unique_ptr<RegistryImage> key;
    };
    std::vector<Value> values;
    std::vector<Subkey> subkeys;
};

CCompoundFile::CCompoundFile() { StampClassRecord(); }

CCompoundFile::~CCompoundFile() {
    // Files that were extracted but not committed are deleted here; after a commit the list is
    // empty and nothing happens.
    DiscardExtracted();
    (void)m_stream.Close();
}

// A null format makes ShowProgressText do nothing.
const wchar_t* CCompoundFile::GetProgressFormat(int) { return nullptr; }

// Accepts a single path component, so that folder + name stays directly inside the folder. The
// colon is refused too, since it would introduce a drive or an alternate stream.
bool CCompoundFile::IsSafeEntryName(const std::wstring& name) {
    if (name.empty() || name.size() >= kMaxName || IsDots(name.c_str())) return false;
    // The test for characters below 0x20 also catches an embedded zero, which would cut the path
    // short once it is passed on as a C string.
    for (wchar_t c : name)
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c)) return false;
    return true;
}

bool CCompoundFile::WriteUInt32(uint32_t value) {
    // Least significant byte first: 0x0102 is stored as 02 01 00 00.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return WriteBytes(bytes, 4);
}

// On failure *value is left untouched, so callers have to check the result.
bool CCompoundFile::ReadU32(uint32_t* value) {
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4)) return false;
    *value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

// A failed read and a stored zero look the same here; code that must tell them apart uses ReadU32.
uint32_t CCompoundFile::ReadUInt32() {
    uint32_t value = 0;
    return ReadU32(&value) ? value : 0;
}

void CCompoundFile::ShowProgressText(int packing, const wchar_t* name) {
    const wchar_t* format = GetProgressFormat(packing);
    if (!format || !m_progress) return;
    // wsprintfW writes no more than 1024 characters, so the text fits whatever the name's length.
    wchar_t text[1025];
    wsprintfW(text, format, name);
    m_progress->SetText(text);
}

// The path must end in a backslash, because names are appended to it directly. The mask applies to
// folders too: one that does not match is left out with all it contains. Where nothing matches,
// the level consists of the end mark alone.
bool CCompoundFile::AddFolder(const wchar_t* path, const wchar_t* mask) {
    const std::wstring folder = path;
    WIN32_FIND_DATAW find;
    ScopedFind search(FindFirstFileW((folder + mask).c_str(), &find));
    if (search) {
        do {
            if (IsDots(find.cFileName)) continue;
            const std::wstring name = find.cFileName;
            // Counted in bytes, not characters, and written without a terminator: "ab" gives 4.
            // The registry records below count characters instead.
            const uint16_t nameBytes = uint16_t(name.size() * sizeof(wchar_t));
            if (!WriteUInt32(find.dwFileAttributes) || !WriteBytes(&nameBytes, 2) ||
                !WriteBytes(name.data(), nameBytes))
                return false;
            // A folder record has no size or time; its own level follows right after the name.
            if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (!AddFolder((folder + name + L"\\").c_str(), mask)) return false;
                continue;
            }
            // The size field has 32 bits: a larger file cannot be packed faithfully.
            if (find.nFileSizeHigh != 0) return false;
            // The size goes out before the data, which commits AddFileData to delivering exactly
            // that many bytes.
            if (!WriteUInt32(find.nFileSizeLow) || !WriteUInt32(find.ftLastWriteTime.dwLowDateTime) ||
                !WriteUInt32(find.ftLastWriteTime.dwHighDateTime))
                return false;
            ShowProgressText(1, name.c_str());
            if (m_progress) m_progress->SetRange(0, int(find.nFileSizeLow));
            if (!AddFileData((folder + name).c_str(), find)) return false;
        } while (FindNextFileW(search.Get(), &find));
    }
    // ExtractLevel meets this mark where it expects the attributes of a next entry.
    return WriteUInt32(kEndMark);
}

bool CCompoundFile::AddFileData(const wchar_t* path, const WIN32_FIND_DATAW& find) {
    ScopedFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    // Takes the size already written to the stream, not the current one. Bytes added to the file
    // since then are ignored, and a file that has become shorter fails at got == 0.
    const DWORD size = find.nFileSizeLow;
    uint8_t buffer[kPiece];
    for (DWORD done = 0; done < size;) {
        if (m_progress) m_progress->SetPos(int(done));
        // A file of 20000 bytes goes in pieces of 8192, 8192 and 3616.
        DWORD want = size - done < kPiece ? size - done : kPiece;
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, want, &got, nullptr) || got == 0) return false;
        if (!WriteBytes(buffer, got)) return false;
        done += got;
    }
    if (m_progress) m_progress->SetPos(int(size));
    return true;
}

bool CCompoundFile::ExtractFolder(const wchar_t* destination) {
    // The order is essential: the stream must be read to its end successfully before a file at the
    // destination is replaced. The destination needs its closing backslash, and it is passed twice
    // because the second copy stays the folder for temporary files at all depths.
    if (ExtractLevel(destination, destination) && m_stream.ReadToEnd() && CommitExtracted()) return true;
    DiscardExtracted();
    return false;
}

bool CCompoundFile::ExtractSection(const wchar_t* destination) {
    // Success leaves the files pending and the stream where the section ended, so the caller can
    // read on and must call CommitExtracted later. Failure also drops files pending from earlier
    // sections.
    if (ExtractLevel(destination, destination)) return true;
    DiscardExtracted();
    return false;
}

bool CCompoundFile::CommitExtracted() {
    constexpr DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    std::vector<std::wstring> madeFolders;
    bool ok = true;
    // Parents were queued before their children, so creating in list order works. A folder that
    // already exists is accepted but not remembered, which keeps the rollback from removing it.
    for (const std::wstring& folder : m_pendingFolders) {
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            madeFolders.push_back(folder);
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ok = false;
            break;
        }
    }
    // Each old file is moved aside before its new one takes its place, so that
    // a failure part way puts every file back as it was.
    size_t placed = 0;
    // Marks the files whose old version now waits under its displaced name; the rollback and the
    // cleanup both depend on it.
    std::vector<bool> displaced(m_pending.size(), false);
    for (; ok && placed < m_pending.size(); ++placed) {
        const PendingFile& file = m_pending[placed];
        if (Exists(file.final)) {
            // A read-only file of the same name is replaced like any other.
            SetFileAttributesW(file.final.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!seams::MoveFileTo(file.final.c_str(), Displaced(file.temporary).c_str(), kMove)) {
                ok = false;
                break;
            }
            displaced[placed] = true;
        }
        // If this move fails, displaced[placed] may already be set, so the rollback has to include
        // the failing file itself.
        if (!seams::MoveFileTo(file.temporary.c_str(), file.final.c_str(), kMove)) {
            ok = false;
            break;
        }
    }
    // If file 2 of 5 fails, i runs 2, 1, 0. If creating a folder failed, placed is 0 and nothing
    // is displaced, so the file loop changes nothing.
    if (!ok) {
        // placed names the file that failed (or the end): it and those before it go back.
        for (size_t i = placed < m_pending.size() ? placed + 1 : placed; i-- > 0;) {
            const PendingFile& file = m_pending[i];
            // The failing file is excluded: its new version never arrived, and the path may still
            // hold the old one.
            if (i < placed) DeleteFileW(file.final.c_str());
            if (displaced[i]) (void)seams::MoveFileTo(Displaced(file.temporary).c_str(), file.final.c_str(), kMove);
        }
        // Children go before parents, since RemoveDirectoryW takes only empty folders.
        for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder)
            RemoveDirectoryW(folder->c_str());
    }
    for (size_t i = 0; i < m_pending.size(); ++i) {
        // Old versions are deleted only after success; after a failure, one that could not be
        // moved back is still there under its displaced name. The temporary names still in use are
        // those of files that were not placed.
        if (ok && displaced[i]) DeleteFileW(Displaced(m_pending[i].temporary).c_str());
        DeleteFileW(m_pending[i].temporary.c_str());
    }
    m_pending.clear();
    m_pendingFolders.clear();
    return ok;
}

// Folders need no deletion, because before a commit they exist just as names in the list.
void CCompoundFile::DiscardExtracted() {
    for (const PendingFile& file : m_pending) DeleteFileW(file.temporary.c_str());
    m_pending.clear();
    m_pendingFolders.clear();
}

// Each pending file occupies three names: the temporary one, the final one and the displaced one.
// The comparison ignores case, as Windows file names do. It also makes a second entry for the same
// file fail.
bool CCompoundFile::IsPendingPath(const std::wstring& path) const {
    for (const PendingFile& file : m_pending)
        if (lstrcmpiW(file.temporary.c_str(), path.c_str()) == 0 || lstrcmpiW(file.final.c_str(), path.c_str()) == 0 ||
            lstrcmpiW(Displaced(file.temporary).c_str(), path.c_str()) == 0)
            return true;
    return false;
}

bool CCompoundFile::ExtractLevel(const wchar_t* destination, const std::wstring& temporaryFolder) {
    const std::wstring folder = destination;
    const std::wstring fullFolder = FullPathOf(folder);
    if (fullFolder.empty()) return false;
    for (;;) {
        uint32_t attributes;
        if (!ReadU32(&attributes)) return false;
        if (attributes == kEndMark) return true;
        uint16_t nameBytes;
        // An odd byte count cannot be UTF-16 text. The limit is checked before the string is
        // allocated.
        if (!ReadBytes(&nameBytes, 2) || nameBytes % 2 || nameBytes / 2 >= kMaxName) return false;
        std::wstring name(nameBytes / 2, L'\0');
        if (!ReadBytes(name.data(), nameBytes)) return false;
        // The length limit on this path also bounds the recursion, since each level adds at least
        // a character and a backslash.
        const std::wstring path = folder + name;
        // Refused before anything is created for it; the full-path check also
        // catches what the file system would make of the name (device names,
        // trailing dots and spaces).
        if (!IsSafeEntryName(name) || path.size() >= kMaxName || FullPathOf(path) != fullFolder + name)
            return false;
        // Just the directory bit of the attributes is used; files are created with normal
        // attributes.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Made only when the whole package is put in place; its files wait in the top folder.
            if (!Exists(path)) m_pendingFolders.push_back(path);
            if (!ExtractLevel((path + L"\\").c_str(), temporaryFolder)) return false;
            continue;
        }
        uint32_t size;
        FILETIME lastWrite;
        // FILETIME holds DWORDs, a type distinct from uint32_t but of the same size, hence the
        // casts.
        if (!ReadU32(&size) || !ReadU32(reinterpret_cast<uint32_t*>(&lastWrite.dwLowDateTime)) ||
            !ReadU32(reinterpret_cast<uint32_t*>(&lastWrite.dwHighDateTime)))
            return false;
        if (m_progress) m_progress->SetRange(0, int(size));
        ShowProgressText(0, name.c_str());
        if (!ExtractFileIn(path.c_str(), temporaryFolder, size, lastWrite)) return false;
    }
}

// The file stays pending until CommitExtracted. Its temporary is made in the target's own folder:
// "C:\dir\a.txt" gives "C:\dir", and a bare name gives the current folder.
bool CCompoundFile::ExtractFile(const wchar_t* path, uint32_t size, const FILETIME& lastWrite) {
    const std::wstring target = path;
    const size_t slash = target.find_last_of(L'\\');
    return ExtractFileIn(path, slash == std::wstring::npos ? L"." : target.substr(0, slash), size, lastWrite);
}

bool CCompoundFile::ExtractFileIn(const wchar_t* path, const std::wstring& folder, uint32_t size,
                                  const FILETIME& lastWrite) {
    // A file waiting for its rename must not be overwritten by another entry
    // whose name happens to be that temporary name.
    if (IsPendingPath(path)) return false;
    const std::wstring target = path;
    wchar_t temporary[MAX_PATH];
    for (;;) {
        // With 0 as the number, the call also creates the file it names, so another round gets a
        // different name.
        if (!GetTempFileNameW(folder.c_str(), L"pv", 0, temporary)) return false;
        if (!IsPendingPath(temporary)) break;
    }
    ScopedFile file(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    bool ok = file.IsValid();
    uint8_t buffer[kPiece];
    for (uint32_t done = 0; ok && done < size;) {
        if (m_progress) m_progress->SetPos(int(done));
        DWORD piece = size - done < kPiece ? size - done : kPiece;
        DWORD put = 0;
        // A write that stores fewer bytes than asked counts as a failure, as when the disk is
        // full.
        ok = ReadBytes(buffer, piece) && seams::WriteFileData(file.Get(), buffer, piece, &put) && put == piece;
        done += piece;
    }
    // Set after the last write, which would otherwise replace the time. Creation and access times
    // get the same value, as the stream holds just one.
    ok = ok && SetFileTime(file.Get(), &lastWrite, &lastWrite, &lastWrite);
    // The handle was opened without sharing, so it must be closed before the file can be deleted
    // or moved.
    file.Reset();
    if (!ok) {
        DeleteFileW(temporary);
        return false;
    }
    if (m_progress) m_progress->SetPos(int(size));
    // Only complete files reach the list; a partial one has been deleted above.
    m_pending.push_back({temporary, target});
    return true;
}

// The buffer must hold kMaxValueData bytes, the size AddRegistryKey announces for each value.
bool CCompoundFile::AddRegistryTree(HKEY key, uint8_t* buffer) {
    auto names = std::make_unique<RegistryNames>();
    return AddRegistryKey(key, buffer, *names);
}

bool CCompoundFile::AddRegistryKey(HKEY key, uint8_t* data, RegistryNames& names) {
    for (DWORD index = 0;; ++index) {
        // Both lengths are limits going in and actual lengths coming out, so they must be set
        // again for each value.
        DWORD nameLength = kMaxName, type = 0, size = kMaxValueData;
        LONG rc = RegEnumValueW(key, index, names.name, &nameLength, nullptr, &type, data, &size);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        // A name or data over the format's limits cannot be stored: the value
        // is left out rather than the whole package failing.
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) return false;
        if (!WriteUInt32(nameLength) || !WriteBytes(names.name, nameLength * 2) || !WriteUInt32(type) ||
            !WriteUInt32(size) || !WriteBytes(data, size))
            return false;
    }
    if (m_progress) m_progress->SetPos(-1);
    if (!WriteUInt32(kEndMark)) return false;
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = kMaxName, classLength = kMaxClass + 1;
        LONG rc = RegEnumKeyExW(key, index, names.name, &nameLength, nullptr, names.keyClass, &classLength, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) return false;
        ScopedRegKey subkey;
        // Opened before its record is written, while names.name still holds its name; the
        // recursion below overwrites names and data.
        if (RegOpenKeyExW(key, names.name, 0, KEY_ALL_ACCESS, subkey.Receive()) != ERROR_SUCCESS) return false;
        if (!WriteUInt32(nameLength) || !WriteBytes(names.name, nameLength * 2) || !WriteUInt32(classLength) ||
            !WriteBytes(names.keyClass, classLength * 2))
            return false;
        if (!AddRegistryKey(subkey.Get(), data, names)) return false;
    }
    return WriteUInt32(kEndMark);
}

bool CCompoundFile::ReadRegistryTree(HKEY key) {
    // A failed allocation gives null and so a false result instead of an exception.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kMaxValueData]());
    return buffer && ReadRegistryValues(key, buffer.get());
}

bool CCompoundFile::ReadRegistryValues(HKEY key, uint8_t* buffer) {
    auto names = std::make_unique<RegistryNames>();
    RegistryImage image;
    if (!ReadRegistryKey(image, buffer, *names, 0) || !m_stream.ReadToEnd()) return false;
    return ApplyRegistryKey(key, image);
}

// Does the reading half of ReadRegistryValues, so a caller can apply the tree later. An image from
// an earlier call is replaced only on success.
bool CCompoundFile::ReadRegistryImage() {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kMaxValueData]());
    auto names = std::make_unique<RegistryNames>();
    auto image = std::make_unique<RegistryImage>();
    if (!buffer || !ReadRegistryKey(*image, buffer.get(), *names, 0) || !m_stream.ReadToEnd()) return false;
    m_registryImage = std::move(image);
    return true;
}

// False when no image has been read. The image is kept, so it can be applied to another key as
// well.
bool CCompoundFile::ApplyRegistryImage(HKEY key) { return m_registryImage && ApplyRegistryKey(key, *m_registryImage); }

bool CCompoundFile::ReadName(uint32_t length, uint32_t limit, wchar_t* into) {
    // The length is checked first, so length * 2 cannot overflow and one element remains for the
    // terminator.
    if (length >= limit || !ReadBytes(into, length * 2)) return false;
    into[length] = L'\0';
    return true;
}

// Every length from the stream is checked against the format's limits before
// anything is read into a buffer.
bool CCompoundFile::ReadRegistryKey(RegistryImage& image, uint8_t* data, RegistryNames& names, int depth) {
    // The top key has depth 0, so depth 512 is still read and 513 is refused.
    if (depth > kMaxKeyDepth) return false;
    for (;;) {
        uint32_t nameLength, type, size;
        if (!ReadU32(&nameLength)) return false;
        // Must be tested before ReadName, which would reject the mark as an overlong name.
        if (nameLength == kEndMark) break;
        if (!ReadName(nameLength, kMaxName, names.name) || !ReadU32(&type) || !ReadU32(&size) ||
            size > kMaxValueData || !ReadBytes(data, size))
            return false;
        // The bytes are copied because the next value reuses the buffer.
        image.values.push_back({names.name, type, std::vector<uint8_t>(data, data + size)});
    }
    if (m_progress) m_progress->SetPos(-1);
    for (;;) {
        uint32_t nameLength, classLength;
        if (!ReadU32(&nameLength)) return false;
        if (nameLength == kEndMark) return true;
        if (!ReadName(nameLength, kMaxName, names.name) || !ReadU32(&classLength) ||
            !ReadName(classLength, kMaxClass + 1, names.keyClass))
            return false;
        // Name and class are copied into the entry before the recursion overwrites them; the child
        // then fills its own image.
        image.subkeys.push_back({names.name, names.keyClass, std::make_unique<RegistryImage>()});
        if (!ReadRegistryKey(*image.subkeys.back().key, data, names, depth + 1)) return false;
    }
}

// Merges into the key: values of the same name are replaced, and others already there stay. It
// stops at the first failure.
bool CCompoundFile::ApplyRegistryKey(HKEY key, const RegistryImage& image) {
    for (const auto& value : image.values)
        if (RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.empty() ? nullptr : value.data.data(),
                           DWORD(value.data.size())) != ERROR_SUCCESS)
            return false;
    for (const auto& subkey : image.subkeys) {
        ScopedRegKey opened;
        // Opens the subkey if it exists and creates it otherwise. The cast is needed because the
        // class parameter is declared non-const although it is input.
        if (RegCreateKeyExW(key, subkey.name.c_str(), 0, const_cast<wchar_t*>(subkey.keyClass.c_str()),
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, opened.Receive(), nullptr) != ERROR_SUCCESS)
            return false;
        if (!ApplyRegistryKey(opened.Get(), *subkey.key)) return false;
    }
    return true;
}
