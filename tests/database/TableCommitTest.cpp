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

namespace {

// A file's last write time set far back, so that any rewrite of it shows.
const FILETIME kLongAgo = {0x12345678, 0x01C00000};

void SetLongAgo(const std::wstring& path) {
    ScopedFile f(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(f.IsValid());
    ASSERT_TRUE(SetFileTime(f.Get(), nullptr, nullptr, &kLongAgo));
}

bool WrittenSinceLongAgo(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return true;
    return CompareFileTime(&data.ftLastWriteTime, &kLongAgo) != 0;
}

}  // namespace

// A table with nothing pending keeps its files untouched, bytes and time, whether it is saved
// alone, committed in a set beside a changed one or closed: nothing is written or flushed.
TEST(TableSetCommit, AnUnchangedTableIsNotWritten) {
    FixedClock clock;
    ScratchDir dir;
    Set set(dir.Path());
    Prepare(set);
    ASSERT_EQ(S_OK, set.Commit());
    std::vector<std::wstring> paths;
    for (const wchar_t* name : kNames) {
        paths.push_back(dir.File(name));
        paths.push_back(CDatabaseMemo::MemoPathOf(dir.File(name).c_str()).Text());
    }
    for (const std::wstring& p : paths) SetLongAgo(p);
    auto before = Files(dir.Path());

    {
        FailingWrites counting(0);  // counts every write, flush, truncation and rename
        for (auto& t : set.tables) ASSERT_EQ(S_OK, t->Save());
        ASSERT_EQ(S_OK, set.Commit());
        // A row handed out for writing but left as it was is no change either.
        ASSERT_NE(nullptr, set.tables[0]->GetRecordPtr(0, CDatabaseFile::kRowWritable));
        ASSERT_EQ(S_OK, set.tables[0]->Save());
        EXPECT_FALSE(set.tables[0]->IsChanged());
        // Nor is closing a table that was only read.
        for (auto& t : set.tables) t->Close();
        EXPECT_EQ(0, FailingWrites::Count());
    }
    for (auto& t : set.tables) ASSERT_EQ(S_OK, t->Open(nullptr, -1));
    EXPECT_EQ(before, Files(dir.Path()));
    for (const std::wstring& p : paths) EXPECT_FALSE(WrittenSinceLongAgo(p)) << std::string(p.begin(), p.end());

    // One table of the set changed: only its files are written.
    EditGeneration(*set.tables[1], 5);
    ASSERT_EQ(S_OK, set.Commit());
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(i / 2 == 1, WrittenSinceLongAgo(paths[i])) << std::string(paths[i].begin(), paths[i].end());
    EXPECT_EQ(before[0], ReadFileBytes(paths[0]));
    EXPECT_EQ(before[4], ReadFileBytes(paths[4]));
    EXPECT_EQ(6, FileCount(dir.Path()));
}

namespace {

// An engine limit set for one test: the floor under which a table's changes are written in place, or
// the size up to which files are read whole rather than mapped.
class ScopedLimit {
public:
    ScopedLimit(uint64_t& limit, uint64_t value) : m_limit(limit), m_saved(limit) { limit = value; }
    ~ScopedLimit() { m_limit = m_saved; }
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

private:
    uint64_t& m_limit;
    uint64_t m_saved;
};

void Rename(CDatabaseFileDBF& t, int generation) {
    PutText(t, t.GetRecordPtr(0, CDatabaseFile::kRowWritable), kName, (L"gen " + std::to_wstring(generation)).c_str());
    Remember(t, 0, generation, 0);
}

// Commits of generation 4 that take the in-place way for some tables or all.
struct InPlaceCase {
    const char* name;
    uint64_t floor;
    uint64_t readWhole;  // files up to this size are read whole, larger ones mapped
    void (*edit)(Set& set);
    size_t replaced, patched;  // files the commit replaces whole and writes in place
};

void EditAndShrink(Set& set) {
    for (auto& t : set.tables) {
        EditGeneration(*t, 4);
        ASSERT_EQ(1, t->DeleteRecord(1));
        ASSERT_EQ(1, t->DeleteRecord(2));
    }
}

constexpr uint64_t kMapped = 0;

const InPlaceCase kInPlaceCases[] = {
    // Rows changed, appended and removed with their memos: every file written in place, the tables shrink.
    {"in place", CDatabaseFileFixedBase::s_inPlaceFloor, CDatabaseFile::kReadWholeLimit, EditAndShrink, 0, 6},
    // The same over mapped files, whose views cannot stay while the files are cut shorter.
    {"in place, mapped", CDatabaseFileFixedBase::s_inPlaceFloor, kMapped, EditAndShrink, 0, 6},
    // Mapped files that grow: the rows appended lie past the views.
    {"in place, mapped, grown", CDatabaseFileFixedBase::s_inPlaceFloor, kMapped, [](Set& set) { set.Edit(4); }, 0,
     6},
    // With a low floor a table changed in large part is replaced whole, the others written in place.
    {"mixed", 0, CDatabaseFile::kReadWholeLimit,
     [](Set& set) {
         Rename(*set.tables[0], 4);
         Rename(*set.tables[1], 4);
         ASSERT_EQ(1, set.tables[1]->DeleteRecord(1));
         ASSERT_EQ(1, set.tables[1]->DeleteRecord(2));
         EditGeneration(*set.tables[2], 4);
     },
     2, 4},
};

// What the tables show: every live row's bytes and memo text.
std::vector<std::string> Shown(Set& set) {
    std::vector<std::string> rows;
    for (auto& t : set.tables) {
        for (int i : t->LiveRowIndexes()) {
            const BYTE* row = t->GetRecordPtr(i, CDatabaseFile::kRowCurrent);
            CString memo;
            EXPECT_TRUE(t->ReadMemo(i, kNote, memo));
            const std::wstring text = memo.Text();
            rows.push_back(std::string(reinterpret_cast<const char*>(row), t->RecordLength()) + "|" +
                           std::string(text.begin(), text.end()));
        }
        rows.push_back("--");
    }
    return rows;
}

void PrepareCase(Set& set, const InPlaceCase& c) {
    for (int g = 1; g <= 3; ++g) {
        set.Edit(g);
        ASSERT_EQ(S_OK, set.Commit());
    }
    c.edit(set);
}

}  // namespace

// The engine picks per table, and whichever write, flush, truncation or rename fails, the set stays wholly
// old with every change pending; a retry, or a discard and new edits, then makes it wholly new.
TEST(TableSetCommit, EveryFailedStepOfAnInPlaceCommitLeavesTheSetWhollyOld) {
    FixedClock clock;
    for (const InPlaceCase& c : kInPlaceCases) {
        SCOPED_TRACE(c.name);
        ScopedLimit floor(CDatabaseFileFixedBase::s_inPlaceFloor, c.floor);
        ScopedLimit readWhole(CDatabaseFile::s_readWholeLimit, c.readWhole);
        std::vector<std::vector<unsigned char>> reference;
        std::vector<std::string> shown;  // what the tables show once opened again after the commit
        int steps = 0;
        {
            ScratchDir dir;
            Set set(dir.Path());
            PrepareCase(set, c);
            CommitWork work;
            for (auto& t : set.tables) ASSERT_EQ(S_OK, t->PlanCommit(work));
            EXPECT_EQ(c.replaced, work.replaced.size());
            EXPECT_EQ(c.patched, work.patched.size());
            for (auto& t : set.tables) t->AbortCommit();
            FailingWrites counting(0);
            ASSERT_EQ(S_OK, set.Commit());
            steps = FailingWrites::Count();
            reference = Files(dir.Path());
            int generation = -1;
            ASSERT_EQ("", CheckSet(dir.Path(), &generation));
            ASSERT_EQ(4, generation);
            for (auto& t : set.tables) ASSERT_EQ(S_OK, t->Open(nullptr, -1));
            shown = Shown(set);
        }
        ASSERT_GT(steps, 12);
        for (bool discard : {false, true}) {
            for (int n = 1; n <= steps; ++n) {
                SCOPED_TRACE((discard ? "discard, failing step " : "retry, failing step ") + std::to_string(n));
                ScratchDir dir;
                Set set(dir.Path());
                PrepareCase(set, c);
                auto before = Files(dir.Path());
                HRESULT hr;
                {
                    FailingWrites failing(n);
                    hr = set.Commit();
                    ASSERT_GE(FailingWrites::Count(), n);
                }
                ASSERT_TRUE(FAILED(hr));
                EXPECT_EQ(before, Files(dir.Path()));
                EXPECT_EQ(6, FileCount(dir.Path()));
                for (auto& t : set.tables) {
                    EXPECT_TRUE(t->IsOpen());
                    EXPECT_TRUE(t->IsChanged());
                }
                if (discard) {
                    for (auto& t : set.tables) ASSERT_EQ(S_OK, t->DiscardChanges());
                    c.edit(set);
                }
                ASSERT_EQ(S_OK, set.Commit());
                EXPECT_EQ(reference, Files(dir.Path()));
                EXPECT_EQ(6, FileCount(dir.Path()));
                // The tables, kept open, show what their files hold and commit on from there.
                EXPECT_EQ(shown, Shown(set));
                set.Edit(5);
                ASSERT_EQ(S_OK, set.Commit());
                int generation = -1;
                EXPECT_EQ("", CheckSet(dir.Path(), &generation));
                EXPECT_EQ(5, generation);
            }
        }
    }
}

// A commit cut off after its journal, with every step from the Nth on failing (its own roll-back too,
// as when the program dies): the journal stays, and the next open of the folder puts the set back.
TEST(TableSetCommit, AnInPlaceCommitCutOffIsRolledBackByTheNextOpen) {
    FixedClock clock;
    for (const InPlaceCase& c : {kInPlaceCases[0], kInPlaceCases[1]}) {
        SCOPED_TRACE(c.name);
        ScopedLimit readWhole(CDatabaseFile::s_readWholeLimit, c.readWhole);
        int steps = 0;
        {
            ScratchDir dir;
            Set set(dir.Path());
            PrepareCase(set, c);
            FailingWrites counting(0);
            ASSERT_EQ(S_OK, set.Commit());
            steps = FailingWrites::Count();
        }
        const std::wstring journalName = L"commit.journal";
        for (int n = 1; n <= steps; ++n) {
            SCOPED_TRACE("failing from step " + std::to_string(n));
            ScratchDir dir;
            std::vector<std::vector<unsigned char>> before;
            {
                Set set(dir.Path());
                PrepareCase(set, c);
                before = Files(dir.Path());
                FailingWrites failing(n, true);
                EXPECT_TRUE(FAILED(set.Commit()));
            }
            Set reopened(dir.Path());
            EXPECT_FALSE(Exists(dir.File(journalName.c_str())));
            EXPECT_EQ(before, Files(dir.Path()));
            int generation = -1;
            EXPECT_EQ("", CheckSet(dir.Path(), &generation));
            EXPECT_EQ(3, generation);
        }
    }
}
