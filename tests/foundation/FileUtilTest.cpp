/*
 * Checks registry paths for settings, the file dialogs, and the helpers that make folders and
 * delete files by mask. The dialogs are replaced through the seams table, while the folder tests
 * work on real files in a ScratchDir and look at the disk as well as at the returned value. The
 * seams table and the current directory belong to the whole process, so the tests that change them
 * put them back at their end.
 */
#include <thread>
#include <gtest/gtest.h>

#include <string>

#include "foundation/AppName.h"
#include "foundation/Context.h"
#include "foundation/FileDialog.h"
#include "foundation/FileUtil.h"
#include "foundation/Seams.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"

namespace {

bool IsFolder(const std::wstring& path) {
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so without the first
    // check a missing path would pass for a folder.
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
bool IsFile(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
// An ASSERT may stand only in a function returning void, and it leaves just that function: when
// the write fails the test is marked as failed but runs on.
void Touch(const std::wstring& path) { ASSERT_TRUE(WriteFileBytes(path, "x", 1)) << std::string(path.begin(), path.end()); }

// A concrete context whose settings path is always of the kind "Forms"; the name comes from the
// inherited constructor.
class NamedContext : public IContext {
public:
    using IContext::IContext;
    CString* GetSettingsPath() override { return BuildRegistryPath("Forms"); }
};

TEST(Context, BuildsRegistryPathFromKindAndName) {
    struct Case {
        const char* kind;
        const char* name;
        const wchar_t* expected;
    };
    // An empty or null kind drops out together with its backslash, leaving the name right under
    // the common root. A kind that already ends in a backslash, as "Forms\\" does, gets no second
    // one.
    for (const Case& c : {
             Case{"Forms", "form_order_detail", L"Software\\Dravenkol\\Halverdine\\Forms\\form_order_detail"},
             {"modules", "mod_order", L"Software\\Dravenkol\\Halverdine\\modules\\mod_order"},
             {"Printing", "print_context_text", L"Software\\Dravenkol\\Halverdine\\Printing\\print_context_text"},
             {"TableEditor", "tbl", L"Software\\Dravenkol\\Halverdine\\TableEditor\\tbl"},
             {"", "data_xchg", L"Software\\Dravenkol\\Halverdine\\data_xchg"},
             {nullptr, "data_xchg", L"Software\\Dravenkol\\Halverdine\\data_xchg"},
             {"Forms\\", "x", L"Software\\Dravenkol\\Halverdine\\Forms\\x"},
         }) {
        NamedContext context(c.name);
        CString* path = context.BuildRegistryPath(c.kind);
        ASSERT_NE(nullptr, path);
        EXPECT_STREQ(c.expected, path->Text()) << (c.kind ? c.kind : "(null)");
    }
    NamedContext form("form_order_detail");
    EXPECT_STREQ(L"Software\\Dravenkol\\Halverdine\\Forms\\form_order_detail", form.GetSettingsPath()->Text());
}

// Stands in for the common dialogs: keeps what it was asked and answers from a script.
struct DialogDouble {
    // Static, because Answer goes into the seams table as a plain function and has no object to
    // keep these in.
    static inline OPENFILENAMEW asked;
    static inline std::wstring initial, filter, defExt;
    static inline const wchar_t* answer = nullptr;  // null: cancel
    static BOOL Answer(OPENFILENAMEW* ofn) {
        asked = *ofn;
        // The struct copy above holds pointers only, and the file buffer is about to be
        // overwritten by the answer, so its text has to be copied first.
        initial = ofn->lpstrFile;
        defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : L"(none)";
        if (!answer) return FALSE;
        wcsncpy(ofn->lpstrFile, answer, ofn->nMaxFile);
        return TRUE;
    }
};

TEST(FileDialog, FillsTheStringFromTheDialog) {
    // The checks in the loop are EXPECTs, so a failing case still reaches the restore at the end.
    // An ASSERT there would leave the double installed for later tests.
    seams::Table saved = seams::Current();
    seams::Current().openFileDialog = DialogDouble::Answer;
    seams::Current().saveFileDialog = DialogDouble::Answer;
    // Pairs of label and pattern, each ended by a zero; the zero the compiler adds to the literal
    // closes the list.
    const wchar_t kCsv[] = L"CSV (*.csv)\0*.csv\0Všechny soubory\0*.*\0";
    const wchar_t kAll[] = L"Všechny soubory\0*.*\0";
    struct Case {
        bool save;
        const wchar_t* filter;
        // Opening ignores the old text: the dialog starts empty, and a cancel leaves the string
        // empty. Saving offers the old text as the initial name, and a cancel keeps it.
        const wchar_t* before;
        const wchar_t* answer;
        bool result;
        const wchar_t* initial;  // what the dialog was given
        const wchar_t* after;
        // Agrees with the filter's first pattern: *.csv gives csv, while *.* gives no default
        // extension.
        const wchar_t* defExt;
        DWORD flags;
    };
    const DWORD kOpen = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    const DWORD kSave = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    for (const Case& c : {
             Case{false, kCsv, L"old", L"C:\\in\\a.csv", true, L"", L"C:\\in\\a.csv", L"csv", kOpen},
             {false, kCsv, L"old", nullptr, false, L"", L"", L"csv", kOpen},
             {true, kCsv, L"C:\\out\\export.csv", L"C:\\out\\b.csv", true, L"C:\\out\\export.csv", L"C:\\out\\b.csv", L"csv", kSave},
             {true, kAll, L"C:\\out\\keep.txt", nullptr, false, L"C:\\out\\keep.txt", L"C:\\out\\keep.txt", L"(none)", kSave},
         }) {
        DialogDouble::answer = c.answer;
        CString path(c.before);
        bool ok = c.save ? ChooseSaveFile(nullptr, path, c.filter) : ChooseOpenFile(nullptr, path, c.filter);
        EXPECT_EQ(c.result, ok);
        EXPECT_STREQ(c.after, path.Text());
        EXPECT_EQ(std::wstring(c.initial), DialogDouble::initial);
        EXPECT_EQ(std::wstring(c.defExt), DialogDouble::defExt);
        EXPECT_EQ(c.flags, DialogDouble::asked.Flags);
        EXPECT_EQ(1u, DialogDouble::asked.nFilterIndex);
        EXPECT_EQ(1024u, DialogDouble::asked.nMaxFile);
        // Compares the pointers, so the filter must be handed on as it is. Comparing text would
        // stop at the first zero, after the label.
        EXPECT_EQ(c.filter, DialogDouble::asked.lpstrFilter);
    }
    seams::Current() = saved;
}

TEST(Folders, CreateFolderPathMakesMissingParents) {
    ScratchDir dir;
    const std::wstring a = dir.File(L"A");
    ASSERT_TRUE(CreateDirectoryW(a.c_str(), nullptr));
    Touch(dir.File(L"file.txt"));
    struct Case {
        std::wstring path;
        bool result;
    };
    // The order matters: the first case makes B and C, and the second asks for them again, where
    // an existing folder must count as success.
    for (const Case& c : {Case{a + L"\\B\\C", true}, {a + L"\\B\\C", true}, {a, true}, {L"\\", true},
                          {dir.File(L"Nový\\Podsložka"), true},
                          {dir.File(L"file.txt"), false},           // a file is no folder
                          {dir.File(L"file.txt\\sub"), false},      // nor a parent
                          {L"bad<name>", false}, {L"", false}}) {
        EXPECT_EQ(c.result, CreateFolderPath(c.path.c_str())) << std::string(c.path.begin(), c.path.end());
        if (c.result) {
            EXPECT_TRUE(IsFolder(c.path));
        }
    }
}

TEST(Folders, EnsureFolderExistsTellsWhyItFails) {
    ScratchDir dir;
    SetApplicationName(L"Palvor");
    MessageBoxRecorder boxes;
    Touch(dir.File(L"file.txt"));
    // The parent is a file, so this folder cannot be made until that file is gone.
    const std::wstring blocked = dir.File(L"file.txt\\Data");
    struct Case {
        std::wstring path;
        bool result;
        std::wstring message;
    };
    // The message for the empty path has two spaces in a row, because the path is put between
    // them.
    for (const Case& c : {Case{L"\\", true, L""}, {dir.File(L"Data\\"), true, L""}, {dir.File(L"Data"), true, L""},
                          {dir.File(L"X\\Y\\Z"), true, L""}, {L"", false, L"Jméno složky  je neplatné."},
                          {blocked, false, L"Složku " + blocked + L" nelze vytvořit."}}) {
        boxes.Clear();
        // With 0 seconds to wait a failure is reported at once.
        EXPECT_EQ(c.result, EnsureFolderExists(c.path.c_str(), nullptr, 0));
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.Shown().empty());
            EXPECT_TRUE(IsFolder(c.path));
        } else {
            ASSERT_EQ(1u, boxes.Shown().size());
            EXPECT_EQ(c.message, boxes.Shown()[0].text);
            EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
            EXPECT_EQ(static_cast<UINT>(MB_OK), boxes.Shown()[0].type);
        }
    }
    // With seconds to wait it keeps trying: a folder that becomes possible meanwhile (a card that is
    // inserted, a file that goes away) is made and nobody is told.
    boxes.Clear();
    // The file goes away after about 100 ms, well within the 10 seconds the call below may wait.
    // The thread uses dir by reference, so it must be joined before dir is destroyed.
    std::thread unblock([&] {
        Sleep(100);
        DeleteFileW(dir.File(L"file.txt").c_str());
    });
    // An ASSERT would return past the join on failure, and destroying a thread that is still
    // joinable ends the whole process.
    EXPECT_TRUE(EnsureFolderExists(blocked.c_str(), nullptr, 10));
    unblock.join();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(IsFolder(blocked));
}

TEST(Folders, DeleteFilesByMaskDeletesOnlyFilesOfARealFolder) {
    ScratchDir dir;
    const std::wstring up = dir.File(L"up");
    ASSERT_TRUE(CreateFolderPath((up + L"\\sub").c_str()));
    Touch(up + L"\\a.txt");
    Touch(up + L"\\b.dat");
    Touch(up + L"\\sub\\c.txt");
    // No match and a missing folder both count as 0 deleted files; -1 is kept for refusals and
    // failures.
    EXPECT_EQ(0, DeleteFilesByMask((up + L"\\*.none").c_str()));
    EXPECT_EQ(0, DeleteFilesByMask(dir.File(L"missing\\*.*").c_str()));
    // Counts a.txt and b.dat. The subfolder matches *.* too, but is neither removed nor entered,
    // which leaves c.txt for the mask with forward slashes below.
    EXPECT_EQ(2, DeleteFilesByMask((up + L"\\*.*").c_str()));
    EXPECT_FALSE(IsFile(up + L"\\a.txt"));
    EXPECT_FALSE(IsFile(up + L"\\b.dat"));
    EXPECT_TRUE(IsFile(up + L"\\sub\\c.txt"));
    EXPECT_TRUE(IsFolder(up + L"\\sub"));
    EXPECT_EQ(1, DeleteFilesByMask((up + L"/sub/*.txt").c_str()));

    // A file that cannot be deleted stops the run with -1.
    Touch(up + L"\\locked.txt");
    // Windows does not delete a file marked read-only, which makes this one fail without a second
    // process holding it open.
    SetFileAttributesW((up + L"\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(-1, DeleteFilesByMask((up + L"\\*.*").c_str()));
    EXPECT_TRUE(IsFile(up + L"\\locked.txt"));
    SetFileAttributesW((up + L"\\locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Folders, DeleteFilesByMaskRefusesEmptyRelativeAndRootFolders) {
    // Canaries in the drive root and in the current folder, which these masks would empty.
    ScratchDir dir;
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // Relative masks are resolved against the current directory, so it is moved to where a canary
    // would be lost.
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    Touch(dir.File(L"canary.txt"));
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"data").c_str(), nullptr));
    Touch(dir.File(L"data\\canary.txt"));
    // The process id keeps test runs at the same time from sharing a canary.
    const std::wstring rootCanary = L"C:\\palvor-canary-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    Touch(rootCanary);
    // When this is C: both canaries are the same file, and the second delete at the end finds
    // nothing to do.
    const std::wstring drive = dir.Path().substr(0, 2);  // the current drive, for "\*.*"
    const std::wstring driveCanary = drive + L"\\palvor-canary-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    Touch(driveCanary);

    // Relative masks are refused even where the folder exists, as data does. So are forms that
    // reach a root by a detour: "C:*.*" depends on the drive's current folder, the long row of
    // ".." climbs to the root and stays there, and the last name is longer than MAX_PATH.
    for (const std::wstring& mask :
         {std::wstring(L"*.*"), std::wstring(L"canary.txt"), std::wstring(L"\\*.*"), std::wstring(L"C:\\*.*"),
          std::wstring(L"C:/*.*"), std::wstring(L"C:*.*"), std::wstring(L"data\\*.*"), std::wstring(L".\\*.*"),
          std::wstring(L"C:data\\*.*"), dir.File(L"data\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\*.*"),
          std::wstring(L"\\\\server\\share\\*.*"), std::wstring(L"\\\\?\\C:\\*.*"), std::wstring(L"\\\\.\\C:\\*.*"),
          dir.File(std::wstring(260, L'x') + L"\\*.*")}) {
        // Only -1 will do, since 0 would mean the folder had been searched. An EXPECT lets the
        // canary checks and the cleanup run after a failure.
        EXPECT_EQ(-1, DeleteFilesByMask(mask.c_str())) << std::string(mask.begin(), mask.end());
    }
    EXPECT_EQ(-1, DeleteFilesByMask(nullptr));
    EXPECT_TRUE(IsFile(dir.File(L"canary.txt")));
    EXPECT_TRUE(IsFile(dir.File(L"data\\canary.txt")));
    EXPECT_TRUE(IsFile(rootCanary));
    EXPECT_TRUE(IsFile(driveCanary));

    // Windows does not remove a directory that is the current one, so this must come before
    // ScratchDir cleans up.
    SetCurrentDirectoryW(previous);
    DeleteFileW(rootCanary.c_str());
    DeleteFileW(driveCanary.c_str());
}

}  // namespace
