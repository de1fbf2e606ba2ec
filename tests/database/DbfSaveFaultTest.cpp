// A save that fails at any write, flush or rename leaves the table file as it
// was and keeps every pending change, so that the next save writes it all.
#include <gtest/gtest.h>

#include "tests/database/TestTables.h"

using namespace testtables;

namespace {

std::wstring Repeat(const wchar_t* piece, int times) {
    std::wstring s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// Memo block numbers depend on which blocks a failed attempt left allocated; the texts do not.
std::string WithoutBlockNumbers(const std::string& dump) {
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t at = dump.find("memo:", pos);
        if (at == std::string::npos) break;
        size_t eq = dump.find(")=", at);
        size_t bar = dump.find_first_of("|\n", at);
        out += dump.substr(pos, at - pos) + "memo=";
        pos = (eq != std::string::npos && eq < bar) ? eq + 2 : at + 5;
    }
    out += dump.substr(pos);
    size_t summary = out.find("memo blocks=");
    return summary == std::string::npos ? out : out.substr(0, summary);
}

class SaveFaultTest : public ::testing::Test {
protected:
    // A saved table of five rows (memo texts in rows 0 and 2), then unsaved
    // changes of every kind: a changed row, a longer memo, a removal, two appends.
    void Prepare(CDatabaseFileDBF& t, const std::wstring& path) {
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        for (int i = 0; i < 5; ++i) {
            PutText(t, *t.AppendRecord(), kIdClient, std::to_wstring(i).c_str());
            if (i % 2 == 0) (void)t.Memo()->Store({t.LastAppendedIndex(), kNote}, CString(L"memo"), 0);
        }
        ASSERT_EQ(S_OK, t.Save());
        PutText(t, t.GetRecordPtr(1, CDatabaseFile::kRowWritable), kName, L"změněno");
        (void)t.Memo()->Store({2, kNote}, CString(Repeat(L"delší text ", 30).c_str()), 0);
        ASSERT_EQ(1, t.DeleteRecord(3));
        PutText(t, *t.AppendRecord(), kIdClient, L"A");
        (void)t.Memo()->Store({-1, kNote}, CString(L"nová poznámka"), 0);
        PutText(t, *t.AppendRecord(), kIdClient, L"B");
    }
    void ExpectPendingChanges(CDatabaseFileDBF& t) {
        EXPECT_TRUE(t.IsChanged());
        EXPECT_EQ(6, t.LiveRowCount());
        EXPECT_EQ(nullptr, t.GetRecordPtr(3, CDatabaseFile::kRowCurrent));
        EXPECT_EQ(cp1250::Narrow(L"                       změněno"), GetRaw(t, t.GetRecordPtr(1, 1), kName));
        EXPECT_EQ("         A", GetRaw(t, t.GetRecordPtr(-1, 1), kIdClient));
        EXPECT_EQ("         B", GetRaw(t, t.GetRecordPtr(-2, 1), kIdClient));
        CString text;
        EXPECT_TRUE(t.ReadMemo(2, kNote, text));
        EXPECT_EQ(Repeat(L"delší text ", 30), text.Text());
        EXPECT_TRUE(t.ReadMemo(-1, kNote, text));
        EXPECT_STREQ(L"nová poznámka", text.Text());
    }

    FixedClock clock;
    TABLE_DEFINITION def{};
};

TEST_F(SaveFaultTest, EveryFailedWriteLeavesTheOldFileAndKeepsTheChanges) {
    def = ClientDefinition();
    ScratchDir refDir;
    std::wstring refPath = refDir.File(L"client.dbf");
    int writes = 0;
    {
        CDatabaseFileDBF t(&def);
        Prepare(t, refPath);
        FailingWrites counting(0);
        ASSERT_EQ(S_OK, t.Save());
        writes = FailingWrites::Count();
    }
    std::string expected = Dump(refPath);
    ASSERT_NE(std::string::npos, expected.find("row 4: ")) << expected;
    ASSERT_GT(writes, 5);

    for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE("failing write " + std::to_string(n));
        ScratchDir dir;
        std::wstring path = dir.File(L"client.dbf");
        CDatabaseFileDBF t(&def);
        Prepare(t, path);
        auto before = Bytes(path);
        auto memoBefore = Bytes(dir.File(L"client.dbt"));
        HRESULT hr;
        {
            FailingWrites failing(n);
            hr = t.Save();
            ASSERT_GE(FailingWrites::Count(), n);  // the fault was reached...
        }
        ASSERT_TRUE(FAILED(hr));  // ...and made the save fail
        EXPECT_EQ(before, Bytes(path));  // the old files, whole
        EXPECT_EQ(memoBefore, Bytes(dir.File(L"client.dbt")));
        EXPECT_FALSE(Exists(path + L".tmp"));
        EXPECT_FALSE(Exists(dir.File(L"client.dbt.tmp")));
        EXPECT_TRUE(t.IsOpen());
        ExpectPendingChanges(t);
        ASSERT_EQ(S_OK, t.Save());  // nothing was lost: the next save writes it all
        EXPECT_FALSE(t.IsChanged());
        EXPECT_EQ(WithoutBlockNumbers(expected), WithoutBlockNumbers(Dump(path)));
    }
}

TEST_F(SaveFaultTest, FailedCreationLeavesNoHalfWrittenTable) {
    def = ClientDefinition();
    ScratchDir dir;
    std::wstring path = dir.File(L"client.dbf");
    CDatabaseFileDBF t(&def);
    for (int n = 1; n <= 3; ++n) {  // the header, its flush, the rename
        FailingWrites failing(n);
        EXPECT_TRUE(FAILED(t.Open(path.c_str(), -1)));
        EXPECT_FALSE(Exists(path));
        EXPECT_FALSE(Exists(path + L".tmp"));
    }
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    EXPECT_EQ(size_t(33 + 53 * kColumns), Bytes(path).size());
}

}  // namespace
