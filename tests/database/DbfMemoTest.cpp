// Memo files: block chains, the free list, pending texts, and damaged files.
#include <gtest/gtest.h>

#include "tests/database/TestTables.h"

using namespace testtables;

namespace {

std::wstring Repeat(const wchar_t* piece, int times) {
    std::wstring s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

class MemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File(L"client.dbf");
        memo = dir.File(L"client.dbt");
    }
    // The memo field of a row and the memo summary line, as the independent reader sees them.
    std::string NoteOf(int row) {
        std::string dump = Dump(path);
        std::string key = "row " + std::to_string(row) + ": ";
        size_t at = dump.find(key);
        if (at == std::string::npos) return "no row in: " + dump;
        size_t end = dump.find('\n', at);
        std::string line = dump.substr(at, end - at);
        return line.substr(line.rfind('|') + 1);
    }
    std::string MemoLine() {
        std::string dump = Dump(path);
        size_t at = dump.find("memo blocks=");
        return at == std::string::npos ? dump : dump.substr(at, dump.find('\n', at) - at);
    }
    int64_t Store(CDatabaseFileDBF& t, int row, const std::wstring& text) {
        if (row >= 0) {
            EXPECT_TRUE(t.GetRecordPtr(row, CDatabaseFile::kRowWritable));
        }
        return t.Memo()->Store({row, kNote}, CString(text.c_str()), CDatabaseMemo::kStoreDeferred);
    }
    std::wstring Read(CDatabaseFileDBF& t, int row) {
        CString s;
        EXPECT_TRUE(t.ReadMemo(row, kNote, s));
        return s.Text();
    }

    FixedClock clock;
    ScratchDir dir;
    std::wstring path, memo;
    TABLE_DEFINITION def = ClientDefinition();
};

TEST_F(MemoTest, ChainsOf120BytesAndFreeListReuse) {
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    ASSERT_TRUE(t.AppendRecord());
    std::wstring long300 = Repeat(L"0123456789", 30);
    Store(t, -1, long300);
    EXPECT_EQ(long300, Read(t, -1));  // pending text before the save
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ("memo:1(120,120,60)=" + std::string(long300.begin(), long300.end()), NoteOf(0));
    EXPECT_EQ("memo blocks=4 free=", MemoLine());

    // Shortening to one block frees the other two.
    std::wstring short100 = Repeat(L"abcde", 20);
    EXPECT_EQ(1, Store(t, 0, short100));
    EXPECT_EQ(short100, Read(t, 0));
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ("memo:1(100)=" + std::string(short100.begin(), short100.end()), NoteOf(0));
    EXPECT_EQ("memo blocks=4 free=2,3", MemoLine());

    // The next new text takes the freed blocks before the file grows.
    ASSERT_TRUE(t.AppendRecord());
    std::wstring czech = Repeat(L"Žluťoučký kůň ", 14);  // 196 characters
    Store(t, -1, czech);
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ(czech, Read(t, 1));
    EXPECT_EQ("memo blocks=4 free=", MemoLine());
    EXPECT_EQ(0u, NoteOf(1).find("memo:2(120,76)="));

    // An empty text frees the whole chain.
    Store(t, 1, L"");
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ("memo:none", NoteOf(1));
    EXPECT_EQ("memo blocks=4 free=2,3", MemoLine());
}

TEST_F(MemoTest, DeletedRowsReleaseTheirChainsAndDropPendingTexts) {
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    ASSERT_TRUE(t.AppendRecord());
    ASSERT_TRUE(t.AppendRecord());
    Store(t, -1, Repeat(L"x", 300));
    Store(t, -2, L"stays");
    ASSERT_EQ(S_OK, t.Save());
    ASSERT_EQ("memo blocks=5 free=", MemoLine());

    // A changed memo of a row deleted before the save: the old chain is freed, nothing is written.
    Store(t, 0, Repeat(L"y", 500));
    ASSERT_EQ(1, t.DeleteRecord(0));
    // A row appended and deleted again leaves nothing behind.
    ASSERT_TRUE(t.AppendRecord());
    Store(t, -1, L"never");
    ASSERT_EQ(1, t.DeleteRecord(-1));
    EXPECT_EQ(1u, t.Memo()->PendingCount());  // the release of row 0's chain
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ("memo blocks=5 free=1,2,3", MemoLine());
    EXPECT_EQ(1, t.FileRowCount());
    EXPECT_EQ(L"stays", Read(t, 0));

    // Discarding drops pending texts without writing them.
    Store(t, 0, L"discarded");
    ASSERT_EQ(S_OK, t.DiscardChanges());
    EXPECT_EQ(0u, t.Memo()->PendingCount());
    EXPECT_EQ(L"stays", Read(t, 0));
}

TEST_F(MemoTest, ClosingWithoutSavingLeavesTheMemoFileAlone) {
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    ASSERT_TRUE(t.AppendRecord());
    ASSERT_TRUE(t.AppendRecord());
    Store(t, -1, L"první");
    Store(t, -2, L"druhý");
    ASSERT_EQ(S_OK, t.Save());
    auto before = Bytes(memo);
    // An unsaved new text and an unsaved deletion must not reach the texts the saved rows use.
    Store(t, 0, L"neuloženo");
    ASSERT_EQ(1, t.DeleteRecord(1));
    t.Close();
    EXPECT_EQ(before, Bytes(memo));
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    EXPECT_EQ(L"první", Read(t, 0));
    EXPECT_EQ(L"druhý", Read(t, 1));
}

TEST_F(MemoTest, DamagedChainsAreNeverFollowedFar) {
    struct Case {
        const char* what;
        std::string blocks;  // the writer's memo blocks, numbered from 1
        int first;
        bool readable;
        size_t length;
        std::wstring start;
    } cases[] = {
        {"block naming itself", "[[2, 5, \"hello\"], [2, 5, \"world\"]]", 1, true, 5, L"hello"},
        {"chain A-B-A", "[[2, 120, \"" + std::string(120, 'a') + "\"], [1, 120, \"" + std::string(120, 'b') + "\"]]",
         1, true, 360, L"aaa"},
        {"chain leaving the file", "[[9, 120, \"" + std::string(120, 'c') + "\"]]", 1, false, 0, L""},
        {"first block outside", "[[0, 3, \"abc\"]]", 40, false, 0, L""},
        {"used count too large", "[[0, 4000, \"abc\"]]", 1, true, 3, L"abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileW(path.c_str());
        ::DeleteFileW(memo.c_str());
        ASSERT_TRUE(WriteBySpec(dir, path, ClientFieldsJson() + ", " + RowsJson({{"R0", c.first}, {"R1", -1}}) +
                                               ", \"memo\": {\"blocks\": " + c.blocks + "}"));
        CDatabaseFileDBF t(&def);
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        CString text;
        EXPECT_EQ(c.readable, t.ReadMemo(0, kNote, text));
        if (c.readable) {
            EXPECT_EQ(c.length, (size_t)text.Length());
            EXPECT_EQ(0, std::wcsncmp(text.Text(), c.start.c_str(), c.start.size()));
        }
        // Freeing the chain ends, and the free list it makes has no loop.
        ASSERT_EQ(1, t.DeleteRecord(0));
        ASSERT_TRUE(t.AppendRecord());
        Store(t, -1, Repeat(L"n", 250));
        ASSERT_EQ(S_OK, t.Save());
        EXPECT_EQ(Repeat(L"n", 250), Read(t, 1));
        int code = -1;
        std::string dump = Dump(path, &code);
        EXPECT_EQ(0, code) << dump;
    }
}

TEST_F(MemoTest, LongChainsAreCutAt8000Bytes) {
    std::string blocks = "[";
    for (int i = 1; i <= 100; ++i)
        blocks += std::string(i > 1 ? ", " : "") + "[" + std::to_string(i < 100 ? i + 1 : 0) + ", 120, \"" +
                  std::string(120, static_cast<char>('a' + i % 26)) + "\"]";
    blocks += "]";
    ASSERT_TRUE(WriteBySpec(dir, path, ClientFieldsJson() + ", " + RowsJson({{"R0", 1}}) +
                                           ", \"memo\": {\"blocks\": " + blocks + "}"));
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    EXPECT_EQ(8000u, Read(t, 0).size());
}

TEST_F(MemoTest, OtherBlockSizesAndBadFreeListHeads) {
    // A block size the program does not use: the table does not open, both files stay.
    ASSERT_TRUE(WriteBySpec(dir, path, ClientFieldsJson() + ", " + RowsJson({{"R0", 1}}) +
                                           ", \"memo\": {\"block_size\": 256, \"blocks\": [[0, 3, \"abc\"]]}"));
    auto table = Bytes(path);
    auto memoBytes = Bytes(memo);
    {
        CDatabaseFileDBF t(&def);
        EXPECT_EQ(E_FAIL, t.Open(path.c_str(), -1));
        EXPECT_FALSE(t.IsOpen());
    }
    EXPECT_EQ(table, Bytes(path));
    EXPECT_EQ(memoBytes, Bytes(memo));

    // A free-list head outside the file is dropped, never followed.
    ASSERT_TRUE(WriteBySpec(dir, path, ClientFieldsJson() + ", " + RowsJson({{"R0", 1}}) +
                                           ", \"memo\": {\"free\": 77, \"blocks\": [[0, 3, \"abc\"]]}"));
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    ASSERT_TRUE(t.AppendRecord());
    Store(t, -1, L"new");
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ("memo:2(3)=new", NoteOf(1));
    EXPECT_EQ("memo blocks=3 free=", MemoLine());
}

TEST_F(MemoTest, FailedMemoWritesFailTheSaveAndLoseNothing) {
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    ASSERT_TRUE(t.AppendRecord());
    Store(t, -1, L"first");
    ASSERT_EQ(S_OK, t.Save());
    auto table = Bytes(path);

    Store(t, 0, Repeat(L"second ", 40));
    {
        FailingWrites diskFull(1, true);
        EXPECT_TRUE(FAILED(t.Save()));
    }
    EXPECT_EQ(table, Bytes(path));
    EXPECT_EQ(Repeat(L"second ", 40), Read(t, 0));
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ(Repeat(L"second ", 40), Read(t, 0));
}

// The save's copy cannot be made (a folder stands where it would go): the
// failed save and a discard leave the table and its memo texts as they were,
// even where the failed save would have reused a removed row's blocks.
TEST_F(MemoTest, AFailedSaveNeverChangesAnotherRowsText) {
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    for (const wchar_t* id : {L"A", L"B"}) {
        PutText(t, *t.AppendRecord(), kIdClient, id);
        Store(t, t.LastAppendedIndex(), std::wstring(L"text of ") + id);
    }
    ASSERT_EQ(S_OK, t.Save());
    auto table = Bytes(path), memoFile = Bytes(memo);
    ASSERT_TRUE(CreateDirectoryW((path + L".tmp").c_str(), nullptr));

    ASSERT_EQ(1, t.DeleteRecord(1));
    PutText(t, *t.AppendRecord(), kIdClient, L"C");
    Store(t, -1, L"text of C");
    EXPECT_TRUE(FAILED(t.Save()));
    ASSERT_EQ(S_OK, t.DiscardChanges());
    EXPECT_EQ(table, Bytes(path));
    EXPECT_EQ(memoFile, Bytes(memo));
    EXPECT_EQ(L"text of B", Read(t, 1));
    EXPECT_FALSE(Exists(memo + L".tmp"));

    RemoveDirectoryW((path + L".tmp").c_str());
    ASSERT_EQ(1, t.DeleteRecord(1));
    PutText(t, *t.AppendRecord(), kIdClient, L"C");
    Store(t, -1, L"text of C");
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ(L"text of A", Read(t, 0));
    EXPECT_EQ(L"text of C", Read(t, 1));
}

}  // namespace
