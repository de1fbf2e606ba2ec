// Three tables with memo files saved as one set: whichever write, flush or
// rename fails, every file stays wholly old and every change stays pending,
// and the next commit (after a discard and new edits, or as a plain retry)
// makes the set wholly new.
#include <gtest/gtest.h>

#include <memory>

#include "tests/database/TableSet.h"

using namespace tableset;

namespace {

struct Set {
    TABLE_DEFINITION def = ClientDefinition();
    std::unique_ptr<CDatabaseFileDBF> tables[3];
    CDatabaseFile* list[3];

    explicit Set(const std::wstring& folder) {
        for (int i = 0; i < 3; ++i) {
            tables[i] = std::make_unique<CDatabaseFileDBF>(&def);
            list[i] = tables[i].get();
            EXPECT_EQ(S_OK, tables[i]->Open((folder + L"\\" + kNames[i]).c_str(), -1));
        }
    }
    void Edit(int generation) {
        for (auto& t : tables) EditGeneration(*t, generation);
    }
    HRESULT Commit() { return CommitTables(list, 3); }
};

// The bytes of every table and memo file of the set.
std::vector<std::vector<unsigned char>> Files(const std::wstring& folder) {
    std::vector<std::vector<unsigned char>> files;
    for (const wchar_t* name : kNames) {
        std::wstring path = folder + L"\\" + name;
        files.push_back(ReadFileBytes(path));
        files.push_back(ReadFileBytes(CDatabaseMemo::MemoPathOf(path.c_str()).Text()));
    }
    return files;
}

// Only the six files of the set stand in the folder: no journal, copy or backup left.
int FileCount(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    ScopedFind search(FindFirstFileW((folder + L"\\*").c_str(), &fd));
    int n = 0;
    do n += !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileW(search.Get(), &fd));
    return n;
}

// A set committed at generations 1 to 3, then edited for generation 4.
void Prepare(Set& set) {
    for (int g = 1; g <= 3; ++g) {
        set.Edit(g);
        ASSERT_EQ(S_OK, set.Commit());
    }
    set.Edit(4);
}

}  // namespace

TEST(TableSetCommit, EveryFailedStepLeavesTheSetWhollyOld) {
    FixedClock clock;
    std::vector<std::vector<unsigned char>> reference;
    int steps = 0;
    {
        ScratchDir dir;
        Set set(dir.Path());
        Prepare(set);
        FailingWrites counting(0);
        ASSERT_EQ(S_OK, set.Commit());
        steps = FailingWrites::Count();
        reference = Files(dir.Path());
        int generation = -1;
        ASSERT_EQ("", CheckSet(dir.Path(), &generation));
        ASSERT_EQ(4, generation);
    }
    ASSERT_GT(steps, 12);  // writes of three tables and three memo copies, flushes, journal, six renames

    for (bool discard : {false, true}) {
        for (int n = 1; n <= steps; ++n) {
            SCOPED_TRACE((discard ? "discard, failing step " : "retry, failing step ") + std::to_string(n));
            ScratchDir dir;
            Set set(dir.Path());
            Prepare(set);
            auto before = Files(dir.Path());
            HRESULT hr;
            {
                FailingWrites failing(n);
                hr = set.Commit();
                ASSERT_GE(FailingWrites::Count(), n);  // the fault was reached...
            }
            ASSERT_TRUE(FAILED(hr));  // ...and the commit says so
            EXPECT_EQ(before, Files(dir.Path()));
            EXPECT_EQ(6, FileCount(dir.Path()));
            int generation = -1;
            EXPECT_EQ("", CheckSet(dir.Path(), &generation));
            EXPECT_EQ(3, generation);
            for (auto& t : set.tables) {
                EXPECT_TRUE(t->IsOpen());
                EXPECT_TRUE(t->IsChanged());
            }
            if (discard) {
                for (auto& t : set.tables) ASSERT_EQ(S_OK, t->DiscardChanges());
                EXPECT_EQ(before, Files(dir.Path()));
                set.Edit(4);
            }
            ASSERT_EQ(S_OK, set.Commit());
            EXPECT_EQ(reference, Files(dir.Path()));
            EXPECT_EQ(6, FileCount(dir.Path()));
        }
    }
}

// Cuts the set's commit off between its renames, as a crash would, with even
// its own roll-back failing: half of the set is new on disk and the journal stays.
void CutOffCommit(Set& set, const std::wstring& folder, const std::vector<unsigned char>& oldFirst) {
    static int renames = 0;
    renames = 0;
    seams::Table saved = seams::Current();
    // The first table's two files get in, then no rename succeeds any more.
    seams::Current().moveFile = [](const wchar_t* from, const wchar_t* to, DWORD flags) -> BOOL {
        if (++renames > 4) return SetLastError(ERROR_ACCESS_DENIED), FALSE;
        return MoveFileExW(from, to, flags);
    };
    std::vector<ReplacedFile> files;
    for (auto& t : set.tables) ASSERT_EQ(S_OK, t->PrepareCommit(files));
    for (auto& t : set.tables) t->ReleaseForCommit();
    HRESULT hr = commitjournal::ReplaceAll(files);
    seams::Current() = saved;
    EXPECT_TRUE(FAILED(hr));
    EXPECT_NE(oldFirst, ReadFileBytes(folder + L"\\a.dbf"));
    EXPECT_TRUE(GetFileAttributesW(commitjournal::JournalPathOf(CString(folder.c_str())).Text()) !=
                INVALID_FILE_ATTRIBUTES);
}

// The next open of a table of a cut-off set puts every file back.
TEST(TableSetCommit, AnInterruptedSetIsRolledBackWhenOpened) {
    FixedClock clock;
    ScratchDir dir;
    Set set(dir.Path());
    Prepare(set);
    auto before = Files(dir.Path());
    CutOffCommit(set, dir.Path(), before[0]);

    for (auto& t : set.tables) EXPECT_EQ(S_OK, t->CompleteCommit(false));
    EXPECT_EQ(before, Files(dir.Path()));
    EXPECT_EQ(6, FileCount(dir.Path()));
    for (auto& t : set.tables) EXPECT_TRUE(t->IsChanged());
    ASSERT_EQ(S_OK, set.Commit());
    int generation = -1;
    EXPECT_EQ("", CheckSet(dir.Path(), &generation));
    EXPECT_EQ(4, generation);
}

// Opening every table of a folder looks for a cut-off set once: the first open
// still rolls one back, and a set cut off meanwhile is found by the next open.
TEST(TableSetCommit, OneLookForAnInterruptedSetServesAFolderUntilTheNextCommit) {
    FixedClock clock;
    ScratchDir dir;
    Set set(dir.Path());
    Prepare(set);
    auto before = Files(dir.Path());
    commitjournal::RecoverOnce once;
    for (int cut = 0; cut < 2; ++cut) {
        SCOPED_TRACE(cut);
        CutOffCommit(set, dir.Path(), before[0]);
        for (auto& t : set.tables) EXPECT_EQ(S_OK, t->CompleteCommit(false));
        EXPECT_EQ(before, Files(dir.Path()));
        EXPECT_EQ(6, FileCount(dir.Path()));
    }
}

// A save cut off before its journal leaves its new files behind: the next
// look for an interrupted set removes them, and no other file of the folder.
TEST(TableSetCommit, TheLookForAnInterruptedSetRemovesLeftNewFiles) {
    FixedClock clock;
    ScratchDir dir;
    {
        Set set(dir.Path());
        Prepare(set);
    }
    for (const wchar_t* name : {L"a.dbf.tmp", L"a.dbt.tmp", L"notes.tmp", L"b.dbf.bak.txt"})
        ASSERT_TRUE(WriteFileBytes(dir.File(name), "x", 1));
    Set reopened(dir.Path());
    EXPECT_FALSE(Exists(dir.File(L"a.dbf.tmp")));
    EXPECT_FALSE(Exists(dir.File(L"a.dbt.tmp")));
    EXPECT_TRUE(Exists(dir.File(L"notes.tmp")));
    EXPECT_TRUE(Exists(dir.File(L"b.dbf.bak.txt")));
}
