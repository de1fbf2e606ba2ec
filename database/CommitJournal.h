// Several files changed as one: some replaced whole, some written in place.
// Each new file is written and flushed beside the one it replaces
// ("<file>.tmp"). Then the journal is written and flushed in the folder of the
// first file: it names every replaced file, and for every file written in
// place it holds the file's old length and the old bytes of every range the
// set will overwrite or cut off. Only then is any file touched: the bytes
// written in place and flushed, each replaced file moved aside ("<file>.bak")
// and the new one renamed into its place. Removing the journal is the moment
// the new set counts as complete.
//
// Whoever finds a journal (the next open of a table in that folder, or a
// commit whose steps failed) puts every file it names back as it was: old
// bytes written back, lengths cut back, old files renamed back. A set is
// always wholly old or wholly new.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/String.h"

struct ReplacedFile {
    CString temporary;  // the complete new file
    CString final;      // the file it replaces
};

namespace commitjournal {

// Bytes to be written at an offset of a file.
struct FileRange {
    uint64_t offset = 0;
    std::vector<BYTE> bytes;
};

// A file changed in place: the ranges written over it (not overlapping) and
// the length it ends at.
struct PatchedFile {
    CString path;
    uint64_t newLength = 0;
    std::vector<FileRange> writes;
    // The file already open for reading and writing, kept open by its owner; null: opened for the set.
    HANDLE handle = nullptr;
};

// The journal's path for a folder (ending without a separator).
CString JournalPathOf(const CString& folder);
// The folder part of a file path ("." when it has none).
CString FolderOf(const CString& path);

// Puts the files in place as one set. On failure every file is as it was (or,
// when even that failed, the journal stays for the next open to finish) and
// the temporary files are gone; the result is the first error met.
[[nodiscard]] HRESULT ReplaceAll(const std::vector<ReplacedFile>& files);
// The same for a set that also writes files in place. On failure every file
// is as it was (or the journal stays for the next open to finish).
[[nodiscard]] HRESULT CommitAll(const std::vector<ReplacedFile>& replaced, const std::vector<PatchedFile>& patched);

// Rolls back an interrupted set in this folder, if any; S_OK when there was
// nothing to do or every file is back, else the error (the journal stays).
[[nodiscard]] HRESULT Recover(const CString& folder);

// While one lives on this thread, a folder that Recover found without an
// interrupted set is not looked at again, so opening every table of a folder
// checks it once; a set replaced meanwhile makes it look again.
class RecoverOnce {
public:
    RecoverOnce();
    ~RecoverOnce();
    RecoverOnce(const RecoverOnce&) = delete;
    RecoverOnce& operator=(const RecoverOnce&) = delete;

private:
    friend HRESULT Recover(const CString& folder);
    friend HRESULT CommitAll(const std::vector<ReplacedFile>& replaced, const std::vector<PatchedFile>& patched);
    RecoverOnce* m_outer;
    std::vector<std::wstring> m_clean;
};

}  // namespace commitjournal
