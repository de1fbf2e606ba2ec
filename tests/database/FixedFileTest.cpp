// Fixed-record tables: row layout with terminators, the work tables'
// definitions, and saving and reopening rows without a header.
#include <gtest/gtest.h>

#include <numeric>

#include "database/WorkTables.h"
#include "tests/database/TestTables.h"

using namespace testtables;

namespace {

// Checks fixed-record tables in three tests that share no state. A small two-column definition
// with 46 data bytes serves the layout test and the save test, while the work table classes bring
// definitions of their own. Expected rows are spelled out as strings and compared byte for byte,
// with the row in memory or with the file on disk, so padding and line ends count as much as the
// text.
const uint16_t kWidths[] = {16, 30};
const uint16_t kTypes[] = {FT_GUID, FT_TEXT};

// The widths are set after the initializer, which leaves layout empty. Both arrays are file-level
// constants, so the pointers in the returned copy stay valid once the function has ended.
TABLE_DEFINITION TwoColumns(uint32_t terminator) {
    TABLE_DEFINITION d = {2, 0, -1, nullptr, kTypes, 0, FT_ALIGN_LEFT, nullptr, {}, terminator};
    d.layout.widths = kWidths;
    return d;
}

// Takes the length from the caller and does not stop at a zero byte, so blanks and line ends stay
// in the comparison.
std::string Row(const BYTE* row, size_t length) { return std::string(reinterpret_cast<const char*>(row), length); }

TEST(FixedFileTest, RowLayoutAndTerminators) {
    struct Case {
        uint32_t terminator;
        size_t rowLength;
        const char* end;
    };
    // Rows take 16 + 30 = 46 data bytes plus a terminator of 0, 1 or 2 bytes, hence 46, 47 and 48.
    const Case cases[] = {{0, 46, ""}, {1, 47, "\r"}, {2, 48, "\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminator);
        TABLE_DEFINITION d = TwoColumns(c.terminator);
        CDatabaseFileFixed t(&d);
        EXPECT_EQ(static_cast<int>(std::strlen(c.end)), t.TerminatorLength());
        EXPECT_EQ(c.rowLength, t.RecordLength());
        BYTE** slot = t.AppendRecord();
        ASSERT_TRUE(slot && *slot);
        // A new row is blank in all 46 data bytes, the GUID column included, and has its
        // terminator before any save.
        EXPECT_EQ(std::string(46, ' ') + c.end, Row(*slot, c.rowLength));
        int length = 0;
        BYTE* name = Field(t, *slot, 1, &length);
        EXPECT_EQ(*slot + 16, name);
        EXPECT_EQ(30, length);
        EXPECT_EQ(30, t.GetFieldInfo(1, CDatabaseFile::kInfoLength));
        EXPECT_EQ(30, t.GetFieldInfo(1, CDatabaseFile::kInfoDisplayWidth));
        EXPECT_EQ(FT_GUID, t.GetFieldInfo(0, CDatabaseFile::kInfoType));
        EXPECT_EQ(nullptr, Field(t, *slot, 2));
    }
    // Binding no definition clears the layout.
    TABLE_DEFINITION d = TwoColumns(2);
    CDatabaseFileFixed t(&d);
    EXPECT_EQ(0, t.BindDefinition(nullptr));
    EXPECT_EQ(0u, t.RecordLength());
    EXPECT_EQ(nullptr, t.AppendRecord());
}

// None of the tables is opened: layout, class record and flags are known from construction alone.
// The base class pointer lets one loop check them all.
TEST(FixedFileTest, WorkTableDefinitions) {
    struct Case {
        const char* name;
        CDatabaseFileFixed* table;
        int columns;
        size_t rowLength;
    };
    CDbfSelect select;
    CDbfReportTransfer transfer;
    CDbfReportOrderDetail orderDetail;
    CDbfReportCategoryCount categoryCount;
    CDbfReportDocuments documents;
    CDbfStockItemList stockItems;
    CDbfVisitToday visitToday;
    const Case cases[] = {
        {"CDbfSelect", &select, 12, 152},
        {"CDbfReportTransfer", &transfer, 5, 75},
        {"CDbfReportOrderDetail", &orderDetail, 6, 95},
        {"CDbfReportCategoryCount", &categoryCount, 7, 126},
        {"CDbfReportDocuments", &documents, 9, 167},
        {"CDbfStockItemList", &stockItems, 6, 76},
        {"CDbfVisitToday", &visitToday, 9, 1143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TABLE_DEFINITION* d = c.table->Definition();
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(c.columns, d->fieldCount);
        EXPECT_EQ(c.rowLength, c.table->RecordLength());
        EXPECT_EQ(0, d->creationDisposition);
        EXPECT_EQ(nullptr, d->code);
        EXPECT_EQ(FT_ALIGN_LEFT, d->defaultAlignment);
        // Without a terminator the record length is the plain sum of the column widths.
        EXPECT_EQ(0, c.table->TerminatorLength());
        EXPECT_STREQ(c.name, c.table->GetClassRecord()->name);
        // No work table has a replication header to stamp.
        EXPECT_EQ(0u, c.table->Flags() & CDatabaseFile::kFlagStampRows);
    }
    EXPECT_EQ(FT_FLAG, select.GetFieldInfo(kSelectMarkColumn, CDatabaseFile::kInfoType));
    EXPECT_EQ(FT_DATETIME, select.GetFieldInfo(11, CDatabaseFile::kInfoType));
    EXPECT_EQ(2, select.GetFieldInfo(4, CDatabaseFile::kInfoDecimals));
    EXPECT_EQ(FT_DATE_TEXT, documents.GetFieldInfo(3, CDatabaseFile::kInfoType));
    // Client IDs whole, quantities with their fractions, sums of a hundred thousand and more.
    EXPECT_EQ(30, documents.GetFieldInfo(2, CDatabaseFile::kInfoLength));
    EXPECT_EQ(3, orderDetail.GetFieldInfo(3, CDatabaseFile::kInfoDecimals));
    EXPECT_EQ(3, categoryCount.GetFieldInfo(2, CDatabaseFile::kInfoDecimals));
    EXPECT_EQ(2, categoryCount.GetFieldInfo(6, CDatabaseFile::kInfoDecimals));
    EXPECT_EQ(14, categoryCount.GetFieldInfo(6, CDatabaseFile::kInfoLength));
    EXPECT_EQ(1024, visitToday.GetFieldInfo(8, CDatabaseFile::kInfoLength));
}

// The steps build on one another, so their order matters: each save starts from the rows left by
// the step before.
TEST(FixedFileTest, SavedRowsReopenWithoutHeader) {
    ScratchDir dir;
    const std::wstring path = dir.File(L"work.dat");
    TABLE_DEFINITION d = TwoColumns(2);
    CDatabaseFileFixed t(&d);
    // Never opened: the rows stay in memory and the save is refused.
    PutBytes(t, *t.AppendRecord(), 1, "kept", 4);
    EXPECT_EQ(-1, t.Save());
    EXPECT_EQ(1, t.LiveRowCount());
    EXPECT_EQ(S_OK, t.DiscardChanges());
    EXPECT_EQ(0, t.LiveRowCount());

    // Work tables are never created: the file must be there.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), t.Open(path.c_str(), OPEN_ALWAYS));
    // No header is expected, so a file of 0 bytes opens as a table of 0 rows.
    ASSERT_TRUE(WriteFileBytes(path, "", 0));
    ASSERT_EQ(S_OK, t.Open(path.c_str(), OPEN_ALWAYS));
    EXPECT_EQ(0, t.FileRowCount());
    for (const char* name : {"one", "two", "three"}) PutBytes(t, *t.AppendRecord(), 1, name, std::strlen(name));
    ASSERT_EQ(S_OK, t.Save());
    // The name goes in at offset 16, behind the blank GUID column: "one" gives 16 blanks, 3
    // letters, 27 blanks and the line end, 48 bytes.
    auto row = [](const char* name) {
        std::string r(46, ' ');
        r.replace(16, std::strlen(name), name);
        return r + "\r\n";
    };
    std::vector<unsigned char> bytes = Bytes(path);
    EXPECT_EQ(row("one") + row("two") + row("three"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(3, t.FileRowCount());

    // Removing the first row moves the last into its place on save.
    EXPECT_EQ(1, t.DeleteRecord(0));
    ASSERT_EQ(S_OK, t.Save());
    bytes = Bytes(path);
    // Row positions do not survive a delete: one, two, three became three, two.
    EXPECT_EQ(row("three") + row("two"), std::string(bytes.begin(), bytes.end()));

    // A cut last row is not a row.
    t.Close();
    // 48 + 7 = 55 bytes hold one whole row of 48; the 7 bytes left over are not counted.
    std::string cut = row("a") + "partial";
    ASSERT_TRUE(WriteFileBytes(path, cut.data(), cut.size()));
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    EXPECT_EQ(1, t.FileRowCount());
    EXPECT_EQ(row("a"), Row(t.GetRecordPtr(0, CDatabaseFile::kRowCurrent), 48));
}

}  // namespace
