// Several files replaced as one. Each new file is written and flushed beside
// the one it replaces ("<file>.tmp"); then the journal, naming every file of
// the set, is written and flushed in the folder of the first one; each old
// file is moved aside ("<file>.bak") and the new one renamed into its place;
// removing the journal is the moment the new set counts as complete.
//
// Whoever finds a journal (the next open of a table in that folder, or a
// commit whose renames failed) puts every file it names back as it was:
// a set is always wholly old or wholly new.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/String.h"

struct ReplacedFile {
    CString temporary;  // the complete new file
    CString final;      // the file it replaces
};

namespace commitjournal {

// The journal's path for a folder (ending without a separator).
CString JournalPathOf(const CString& folder);
// The folder part of a file path ("." when it has none).
CString FolderOf(const CString& path);

// Puts the files in place as one set. On failure every file is as it was (or,
// when even that failed, the journal stays for the next open to finish) and
// the temporary files are gone; the result is the first error met.
[[nodiscard]] HRESULT ReplaceAll(const std::vector<ReplacedFile>& files);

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
    friend HRESULT ReplaceAll(const std::vector<ReplacedFile>& files);
    RecoverOnce* m_outer;
    std::vector<std::wstring> m_clean;
};

}  // namespace commitjournal
