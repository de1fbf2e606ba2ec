// Row bookkeeping of the table file base: private copies, removal marks,
// appended rows, compaction on save, foreign keys and bookmarks.
#include <gtest/gtest.h>

#include <cstring>

#include "database/Bookmark.h"
#include "database/RowStream.h"
#include "tests/database/TestTables.h"

using namespace testtables;

namespace {

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.File(L"client.dbf"); }

    // A saved table whose rows carry their number in IDClient.
    void MakeRows(CDatabaseFileDBF& t, int n) {
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        for (int i = 0; i < n; ++i) PutText(t, *t.AppendRecord(), kIdClient, std::to_wstring(i).c_str());
        ASSERT_EQ(S_OK, t.Save());
    }
    std::string IdOf(CDatabaseFileDBF& t, int row) {
        std::string raw = GetRaw(t, t.GetRecordPtr(row, CDatabaseFile::kRowCurrent), kIdClient);
        return raw.substr(raw.find_first_not_of(' '));
    }

    FixedClock clock;
    ScratchDir dir;
    std::wstring path;
    TABLE_DEFINITION def = ClientDefinition();
};

TEST_F(TableTest, AppendedRowsLiveUnderNegativeIndexes) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, 2);
    BYTE** first = t.AppendRecord();
    BYTE** second = t.AppendRecord();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(-2, t.LastAppendedIndex());
    EXPECT_EQ(4, t.LiveRowCount());
    EXPECT_EQ(std::string(kRowLength, ' '), std::string(reinterpret_cast<char*>(*second), kRowLength));
    EXPECT_EQ(1, t.DeleteRecord(-1));
    EXPECT_EQ(3, t.LiveRowCount());
    EXPECT_EQ(nullptr, t.GetRecordPtr(-1, CDatabaseFile::kRowCurrent));
    EXPECT_EQ(*second, t.GetRecordPtr(-2, CDatabaseFile::kRowWritable));
    EXPECT_TRUE(t.IsChanged());
}

TEST_F(TableTest, PrivateCopiesAndRemovalMarks) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, 3);
    EXPECT_FALSE(t.IsChanged());
    BYTE* inFile = t.GetRecordPtr(1, CDatabaseFile::kRowAsInFile);
    EXPECT_EQ(inFile, t.GetRecordPtr(1, CDatabaseFile::kRowCurrent));

    BYTE* copy = t.GetRecordPtr(1, CDatabaseFile::kRowWritable);
    ASSERT_NE(inFile, copy);
    EXPECT_TRUE(t.IsChanged());
    PutText(t, copy, kName, L"Nový");
    EXPECT_EQ(copy, t.GetRecordPtr(1, CDatabaseFile::kRowCurrent));
    EXPECT_EQ(std::string(30, ' '), GetRaw(t, t.GetRecordPtr(1, CDatabaseFile::kRowAsInFile), kName));

    // Removing twice lowers the count once; a removed row is not brought back by a write.
    EXPECT_EQ(1, t.DeleteRecord(1));
    EXPECT_EQ(1, t.DeleteRecord(1));
    EXPECT_EQ(2, t.LiveRowCount());
    EXPECT_EQ(nullptr, t.GetRecordPtr(1, CDatabaseFile::kRowWritable));
    EXPECT_EQ(nullptr, t.GetRecordPtr(1, CDatabaseFile::kRowCurrent));
    EXPECT_EQ(2, t.LiveRowCount());
    EXPECT_EQ(0, t.DeleteRecord(7));  // no such row

    // Discarding brings back the file as it is.
    ASSERT_EQ(S_OK, t.DiscardChanges());
    EXPECT_FALSE(t.IsChanged());
    EXPECT_EQ(3, t.LiveRowCount());
    EXPECT_EQ(inFile, t.GetRecordPtr(1, CDatabaseFile::kRowCurrent));
}

TEST_F(TableTest, SaveCompactsRemovedRowsWithRowsFromTheEnd) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, 5);
    ASSERT_EQ(1, t.DeleteRecord(1));
    ASSERT_EQ(1, t.DeleteRecord(3));
    PutText(t, t.GetRecordPtr(2, CDatabaseFile::kRowWritable), kName, L"změněný");
    ASSERT_EQ(S_OK, t.Save());
    ASSERT_EQ(3, t.FileRowCount());
    EXPECT_EQ("0", IdOf(t, 0));
    EXPECT_EQ("4", IdOf(t, 1));
    EXPECT_EQ("2", IdOf(t, 2));
    EXPECT_EQ(cp1250::Narrow(L"                       změněný"), GetRaw(t, t.GetRecordPtr(2, 1), kName));

    PutText(t, *t.AppendRecord(), kIdClient, L"new");
    ASSERT_EQ(S_OK, t.Save());
    ASSERT_EQ(4, t.FileRowCount());
    EXPECT_EQ("new", IdOf(t, 3));
    auto bytes = Bytes(path);
    ASSERT_EQ(size_t(33 + 53 * kColumns + 4 * kRowLength), bytes.size());
    EXPECT_EQ(4u, bytes[4] | bytes[5] << 8);
}

// Small files are read whole at the open and larger ones mapped: on both
// sides of the limit, and for a save that carries a table across it, the
// rows are the file's bytes and a save over the open file reads back.
TEST_F(TableTest, FilesReadWholeOrMappedShowTheSameRows) {
    const uint64_t header = 33 + 53 * kColumns;
    const int fits = static_cast<int>((CDatabaseFile::kReadWholeLimit - header) / kRowLength);
    for (int rows : {1, fits, fits + 1}) {
        SCOPED_TRACE(rows);
        ASSERT_TRUE(::DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND);
        ::DeleteFileW(dir.File(L"client.dbt").c_str());
        {
            CDatabaseFileDBF t(&def);
            MakeRows(t, rows);
        }
        CDatabaseFileDBF t(&def);
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        const std::vector<unsigned char> bytes = Bytes(path);
        ASSERT_EQ(header + uint64_t(rows) * kRowLength, bytes.size());
        ASSERT_EQ(bytes.size(), t.FileSize());
        EXPECT_EQ(0, std::memcmp(bytes.data(), t.FileBytes(), bytes.size()));
        ASSERT_EQ(rows, t.FileRowCount());
        EXPECT_EQ(std::to_string(rows - 1), IdOf(t, rows - 1));

        // The last row changed and one appended: the file it replaces is open (read or mapped).
        PutText(t, t.GetRecordPtr(rows - 1, CDatabaseFile::kRowWritable), kIdClient, L"last");
        PutText(t, *t.AppendRecord(), kIdClient, L"added");
        ASSERT_EQ(S_OK, t.Save());
        ASSERT_EQ(rows + 1, t.FileRowCount());
        EXPECT_EQ("last", IdOf(t, rows - 1));
        EXPECT_EQ("added", IdOf(t, rows));
        EXPECT_EQ(Bytes(path).size(), t.FileSize());
        EXPECT_EQ(0, std::memcmp(Bytes(path).data(), t.FileBytes(), size_t(t.FileSize())));
    }
}

// A pass through a row stream must see each row exactly as the table shows it, whichever way the
// stream reads it: through its buffer (refilled more than once over a large file), in place where
// the mapped pages are already in use, from memory for changed, removed and appended rows, out
// of order, and in a second pass started inside the first.
TEST_F(TableTest, RowStreamsShowEveryRowAsTheTableDoes) {
    const int rows = static_cast<int>(3 * CRowStream::kBufferBytes / kRowLength);
    CDatabaseFileDBF t(&def);
    MakeRows(t, rows);
    ASSERT_TRUE(t.IsFileMapped());
    for (int row : {1, 7, rows / 2, rows - 1})
        PutText(t, t.GetRecordPtr(row, CDatabaseFile::kRowWritable), kName, L"změněný");
    for (int row : {0, 8, rows / 3, rows - 2}) ASSERT_EQ(1, t.DeleteRecord(row));
    PutText(t, *t.AppendRecord(), kIdClient, L"added");
    // The second buffer's worth of the file read in place: its pages are in use.
    BYTE sum = 0;
    for (size_t at = CRowStream::kBufferBytes; at < 2 * CRowStream::kBufferBytes; at += 4096)
        sum = static_cast<BYTE>(sum + static_cast<const volatile BYTE*>(t.FileBytes())[at]);
    (void)sum;

    auto same = [&](CRowStream& stream, int row) {
        const BYTE* expected = t.GetRecordPtr(row, CDatabaseFile::kRowCurrent);
        const BYTE* got = stream.Row(row);
        if (!expected || !got) return expected == got;
        return std::memcmp(expected, got, kRowLength) == 0;
    };
    CRowStream stream(t);
    int wrong = 0;
    for (int row = t.LastAppendedIndex(); row < t.FileRowCount(); ++row) {
        if (!same(stream, row)) ++wrong;
        if (row == rows / 2) {
            CRowStream inner(t);
            for (int r : {2, rows / 2 + 1, rows - 1})
                if (!same(inner, r)) ++wrong;
        }
    }
    EXPECT_EQ(0, wrong);
    for (int row : {5, rows - 3, 6, 0, rows}) EXPECT_TRUE(same(stream, row)) << row;
    EXPECT_EQ(nullptr, stream.Row(rows + 5));
}

TEST_F(TableTest, CompactionOrderTakesRowsFromTheEndInOrder) {
    struct Case {
        int rows;
        std::vector<int> removed;
        std::vector<int> order;
    } cases[] = {
        {5, {1, 3}, {0, 4, 2}},
        {5, {0}, {4, 1, 2, 3}},
        {5, {4}, {0, 1, 2, 3}},
        {6, {0, 1, 5}, {4, 3, 2}},
        {4, {0, 1, 2, 3}, {}},
        {3, {0, 2}, {1}},
    };
    for (const Case& c : cases) {
        CDatabaseFileDBF t(&def);
        MakeRows(t, c.rows);
        for (int r : c.removed) ASSERT_EQ(1, t.DeleteRecord(r));
        EXPECT_EQ(c.order, t.CompactionOrder()) << c.rows << " rows";
        ASSERT_EQ(S_OK, t.Save());
        ASSERT_EQ((int)c.order.size(), t.FileRowCount());
        for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(std::to_string(c.order[i]), IdOf(t, (int)i));
        t.Close();
        ASSERT_TRUE(::DeleteFileW(path.c_str()));
    }
}

TEST_F(TableTest, ForeignKeysFindReferencingRows) {
    CDatabaseFileDBF clients(&def);
    const FOREIGN_KEY_DEF keys[] = {{kIdClient, kIdClient, &clients}, {0, 0, nullptr}};
    TABLE_DEFINITION orderDef = ClientDefinition();
    orderDef.foreignKeys = keys;
    CDatabaseFileDBF orders(&orderDef);
    ASSERT_EQ(1u, clients.ForeignKeys().size());
    EXPECT_TRUE(orders.ForeignKeys().empty());

    ASSERT_EQ(S_OK, clients.Open(path.c_str(), -1));
    ASSERT_EQ(S_OK, orders.Open(dir.File(L"order.dbf").c_str(), -1));
    BYTE* referenced = *clients.AppendRecord();
    PutText(clients, referenced, kIdClient, L"C1");
    BYTE* lonely = *clients.AppendRecord();
    PutText(clients, lonely, kIdClient, L"C2");
    BYTE* empty = *clients.AppendRecord();
    // Same key, other padding: left-aligned in the referencing row.
    BYTE* order = *orders.AppendRecord();
    std::memcpy(Field(orders, order, kIdClient), "C1        ", 10);
    ASSERT_TRUE(orders.AppendRecord());  // a row with an empty key references nothing

    EXPECT_TRUE(clients.IsReferenced(referenced));
    EXPECT_FALSE(clients.IsReferenced(lonely));
    EXPECT_FALSE(clients.IsReferenced(empty));
    EXPECT_FALSE(orders.IsReferenced(order));  // nobody points at the order table
    ASSERT_EQ(S_OK, orders.Save());
    EXPECT_TRUE(clients.IsReferenced(referenced));  // also from a saved file row
    ASSERT_EQ(1, orders.DeleteRecord(0));
    EXPECT_FALSE(clients.IsReferenced(referenced));
    clients.BindDefinition(nullptr);
    EXPECT_TRUE(clients.ForeignKeys().empty());
}

TEST(Bookmark, EncodesViewAndPosition) {
    struct Case {
        int slot, position;
        uint32_t value;
    } cases[] = {
        {-1, 0, 0xF0000000u}, {-1, 5, 0xF0000005u}, {0, 5, 0x80000005u}, {3, 0x0FFFFFFF, 0xBFFFFFFFu},
        {2, 0x12345678, 0xA2345678u},  // the position keeps its low 28 bits
    };
    for (const Case& c : cases) {
        CBookmark b(c.slot, c.position);
        EXPECT_EQ(c.value, (uint32_t)b.Value());
        EXPECT_LT(b.Value(), 0);
        EXPECT_EQ(c.slot, b.SortSlot());
        EXPECT_EQ(c.position & 0x0FFFFFFF, b.Position());
    }
    EXPECT_TRUE(CBookmark().IsEmpty());
    EXPECT_TRUE(CBookmark(0).IsEmpty());
}

}  // namespace
