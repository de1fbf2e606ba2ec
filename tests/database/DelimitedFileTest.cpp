// Delimited text tables: lines, separators, quotes and escapes read as the
// independent reader splits them; new lines appended byte-exact; changes to
// existing lines refused; a failed save loses nothing and leaves no partial line.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>

#include "database/DatabaseFileDelimited.h"
#include "database/RecordsetMaster.h"
#include "tests/database/TestTables.h"
#include "tests/support/HexText.h"

using namespace testtables;

namespace {

// One type per column of ExchangeDefinition, in column order. The type decides the quoting of an
// appended line: the two FT_TEXT columns are written inside quotes, the integer and the GUID text
// bare, so four empty values become "",,"",, in the file.
const uint16_t kExchangeTypes[] = {FT_TEXT, FT_INTEGER, FT_TEXT, FT_GUID_TEXT};

TABLE_DEFINITION ConfigDefinition() {
    // The members are filled by position, so the order must follow the struct: five columns, the
    // disposition, no sort column (-1), the name, no column types, no quote character. The last 0
    // leaves escapes off.
    TABLE_DEFINITION d = {5, OPEN_EXISTING, -1, L"CFG", nullptr, 0, FT_ALIGN_RIGHT, nullptr, {}, 0};
    d.layout.separator = ';';
    return d;
}

TABLE_DEFINITION ExchangeDefinition() {
    // OPEN_ALWAYS lets Open create a missing file, which the append tests rely on. The final 1 is
    // the option bit that ReaderSplit turns into --escapes, so both readers treat the backslash
    // alike.
    TABLE_DEFINITION d = {4, OPEN_ALWAYS, -1, L"EXP", kExchangeTypes, '"', FT_ALIGN_LEFT, nullptr, {}, 1};
    d.layout.separator = ',';
    return d;
}

// Every column of every row as LocateField gives it, in the independent reader's notation.
std::string Split(CDatabaseFileDelimited& t) {
    std::string out;
    const int columns = t.Definition()->fieldCount;
    for (int row = 0; row < t.FileRowCount(); ++row) {
        const BYTE* line = t.GetRecordPtr(row, CDatabaseFile::kRowCurrent);
        for (int c = 0; c < columns; ++c) {
            const BYTE* data = nullptr;
            int length = 0;
            out += c ? "|" : "";
            // A column that the line lacks gives "!", while an empty column gives no digits at
            // all. The two must stay distinct, or a short line would compare equal to one with
            // empty columns.
            out += t.LocateField(c, line, &data, &length) ? Hex(data, length) : "!";
        }
        out += "\n";
    }
    return out;
}

// Runs the Python reader on the same file with the same settings, taken from the definition so
// that they cannot drift apart. The environment variable read here must hold the source root. The
// paths stand in single quotes for the shell.
std::string ReaderSplit(const std::wstring& path, const TABLE_DEFINITION& d) {
    char args[64];
    std::snprintf(args, sizeof args, " %d %02x", d.fieldCount, static_cast<unsigned>(d.layout.separator & 0xFF));
    std::string command = "python3 '" + std::string(std::getenv("PALVOR_TEST_SOURCE")) +
                          "/tests/database/delimited_format.py' split '" + UnixPathOf(path) + "'" + args;
    if (d.quote) {
        std::snprintf(args, sizeof args, " --quote %02x", d.quote);
        command += args;
    }
    if (d.option & 1) command += " --escapes";
    std::string out;
    // EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_EQ(0, RunHostCommand(command, &out)) << command;
    return out;
}

std::string Text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class DelimitedTest : public ::testing::Test {
protected:
    // Appends a row whose columns hold these texts, as the recordset writes them into the line.
    void AppendRow(CDatabaseFileDelimited& t, const std::vector<std::wstring>& texts) {
        // An ASSERT that fails here leaves AppendRow but not the test that called it, which then
        // goes on with an incomplete row.
        ASSERT_NE(nullptr, t.AppendRecord());
        std::vector<int> lengths;
        // The lengths are counted in wide characters but used as byte counts. That works because
        // Windows-1250 has one byte per character; the check on the region length below holds this
        // up for each column.
        for (const auto& s : texts) lengths.push_back(static_cast<int>(s.size()));
        std::vector<CDatabaseFileDelimited::Region> regions;
        // The table lays out the line from the lengths, quotes and separators included, and hands
        // back one region per column. The caller then fills in the bytes, so the lengths must be
        // known before any text is written.
        ASSERT_NE(nullptr, t.PrepareAppendedLine(t.LastAppendedIndex(), lengths, &regions));
        for (size_t c = 0; c < texts.size(); ++c) {
            std::string bytes = cp1250::Narrow(texts[c].c_str());
            ASSERT_EQ(static_cast<int>(bytes.size()), regions[c].length);
            std::memcpy(regions[c].data, bytes.data(), bytes.size());
        }
    }

    // gtest builds a new fixture for each test, so no test sees another's file. The directory must
    // be declared before the path, whose initializer uses it.
    ScratchDir dir;
    std::wstring path = dir.File(L"data.txt");
};

TEST_F(DelimitedTest, FixturesSplitAsTheIndependentReaderSplitsThem) {
    struct Case {
        const char* name;
        bool exchange;
        std::string bytes;
        // Counted by hand, so a mistake shared by both readers still shows.
        int rows;
    };
    // The CR decides what a row is: "a;b\rc;d\r" has two rows, "a;b\nc;d\n" none, and text after
    // the last CR is not counted. Neither an open quote nor a backslash carries a line past its
    // CR.
    const Case cases[] = {
        {"empty middle column", false, "a;b;;d;e\r\nx;y;z;w;v\r\n", 2},
        {"last line without CR is not a row", false, "a;b;c;d;e\r\nf;g;h;i;j", 1},
        {"CR alone ends a line", false, "a;b\rc;d\r", 2},
        {"short line lacks columns", false, "Name;1\r\n", 1},
        {"LF alone ends nothing", false, "a;b\nc;d\n", 0},
        {"empty file", false, "", 0},
        {"Windows-1250 text", false, "N\xe1zev;\x9e\x6c\x75\x9d\r\n", 1},
        {"quoted comma and escaped quote", true, "\"a,b\",12,\"x\\\"y\",\r\n", 1},
        {"doubled quote", true, "\"a\"\"b\",1,\"\",{0},\r\n", 1},
        {"escaped separator outside quotes", true, "a\\,b,2,c,\r\n", 1},
        {"unclosed quote ends at the CR", true, "\"abc,def\r\nnext,1,x,y,\r\n", 2},
        {"backslash before the CR", true, "ab\\\r\ncd,3,,,\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes.data(), c.bytes.size()));
        // The table gets the address of this definition, so the definition is declared first and
        // outlives it.
        TABLE_DEFINITION d = c.exchange ? ExchangeDefinition() : ConfigDefinition();
        CDatabaseFileDelimited t(&d);
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        EXPECT_EQ(c.rows, t.FileRowCount());
        EXPECT_EQ(c.rows, t.LiveRowCount());
        std::string reader = ReaderSplit(path, d);
        // The reader closes its output with a tail= line that Split does not produce, so the text
        // is cut there before the comparison.
        EXPECT_EQ(reader.substr(0, reader.rfind("tail=")), Split(t));
    }
}

TEST_F(DelimitedTest, ConfigurationLineColumns) {
    const std::string bytes = "a;b;;d\r\n";
    ASSERT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
    TABLE_DEFINITION d = ConfigDefinition();
    CDatabaseFileDelimited t(&d);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    // The third column lies between two adjacent separators and is found with length 0. The line
    // has three separators, hence four columns, and the fifth of the definition is missing.
    EXPECT_EQ("61|62||64|!\n", Split(t));
    // The next column follows from the previous one without rescanning the line.
    const BYTE* line = t.GetRecordPtr(0, CDatabaseFile::kRowAsInFile);
    const BYTE* data = nullptr;
    int length = 0;
    ASSERT_TRUE(t.LocateField(1, line, &data, &length));
    const BYTE* next = nullptr;
    // Starts at -1 so that the 0 expected below proves the call stored a length.
    int nextLength = -1;
    ASSERT_TRUE(t.LocateNextField(line, data, length, &next, &nextLength));
    EXPECT_EQ(0, nextLength);
    // The same variables give the previous column and receive the next one, so the method must
    // have taken its input before it writes the result.
    ASSERT_TRUE(t.LocateNextField(line, next, nextLength, &next, &nextLength));
    EXPECT_EQ("d", std::string(reinterpret_cast<const char*>(next), nextLength));
    EXPECT_FALSE(t.LocateNextField(line, next, nextLength, &next, &nextLength));
    // A column's length depends on the line it stands in, so the table reports -1 instead of a
    // fixed one.
    EXPECT_EQ(-1, t.GetFieldInfo(0, CDatabaseFile::kInfoLength));
}

TEST_F(DelimitedTest, MissingConfigurationFileFailsToOpen) {
    TABLE_DEFINITION d = ConfigDefinition();
    CDatabaseFileDelimited t(&d);
    // The definition's disposition holds even when another is asked for.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), t.Open(path.c_str(), OPEN_ALWAYS));
    // OPEN_ALWAYS would have created the file; its absence shows that OPEN_EXISTING was applied.
    EXPECT_FALSE(Exists(path));
}

TEST_F(DelimitedTest, AppendedLinesAreWrittenByteExact) {
    TABLE_DEFINITION d = ExchangeDefinition();
    CDatabaseFileDelimited t(&d);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));  // creates the empty exchange file
    // AppendRow copies text as it is, so the quote in the third column comes with its backslash
    // already. The comma in the first needs none, as it stands inside quotes.
    AppendRow(t, {L"Žluťoučký, kůň", L"12", L"x\\\"y", L"{00000000-0000-0000-0000-000000000001}"});
    AppendRow(t, {L"", L"", L"", L""});
    EXPECT_EQ(2, t.LiveRowCount());
    ASSERT_EQ(S_OK, t.Save());
    // A separator follows the last column too, before the CR LF.
    const std::string first = "\"\x8elu\x9dou\xe8k\xfd, k\xf9\xf2\",12,\"x\\\"y\",{00000000-0000-0000-0000-000000000001},\r\n";
    const std::string second = "\"\",,\"\",,\r\n";
    EXPECT_EQ(first + second, Text(Bytes(path)));
    // Saved rows count as file rows from here on, and the table no longer reports a change.
    EXPECT_EQ(2, t.FileRowCount());
    EXPECT_FALSE(t.IsChanged());

    std::string reader = ReaderSplit(path, d);
    EXPECT_EQ(Split(t) + "tail=0\n", reader);
    const BYTE* data = nullptr;
    int length = 0;
    ASSERT_TRUE(t.LocateField(0, t.GetRecordPtr(0, CDatabaseFile::kRowCurrent), &data, &length));
    // LocateField returns the column with its quotes; taking them off is left to the field layer.
    EXPECT_EQ("\"\x8elu\x9dou\xe8k\xfd, k\xf9\xf2\"", std::string(reinterpret_cast<const char*>(data), length));

    // A later save appends after the lines already there.
    AppendRow(t, {L"z", L"3", L"", L""});
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ(first + second + "\"z\",3,\"\",,\r\n", Text(Bytes(path)));
    EXPECT_EQ(3, t.FileRowCount());
}

TEST_F(DelimitedTest, LinesOfAnUntypedTableCarryNoQuotes) {
    const std::string bytes = "k;1;2;3;4\r\n";
    ASSERT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
    TABLE_DEFINITION d = ConfigDefinition();
    CDatabaseFileDelimited t(&d);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    AppendRow(t, {L"Host", L"server.example", L"", L"", L"8080"});
    // Before the save the new row reads from its own line.
    const BYTE* data = nullptr;
    int length = 0;
    // Index -1 reaches the first appended row, while rows of the file count up from 0.
    ASSERT_TRUE(t.LocateField(4, t.GetRecordPtr(-1, CDatabaseFile::kRowCurrent), &data, &length));
    EXPECT_EQ("8080", std::string(reinterpret_cast<const char*>(data), length));
    ASSERT_EQ(S_OK, t.Save());
    // The old line keeps its missing final separator, whereas the appended one gets it: existing
    // bytes are not normalized.
    EXPECT_EQ(bytes + "Host;server.example;;;8080;\r\n", Text(Bytes(path)));
}

TEST_F(DelimitedTest, ChangesToFileLinesAreRefused) {
    const std::string bytes = "\"a\",1,\"b\",,\r\n\"c\",2,\"d\",,\r\n";
    ASSERT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
    TABLE_DEFINITION d = ExchangeDefinition();
    CDatabaseFileDelimited t(&d);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    EXPECT_EQ(nullptr, t.GetRecordPtr(0, CDatabaseFile::kRowWritable));
    // Row 0 belongs to the file, so no line may be laid out for it.
    EXPECT_EQ(nullptr, t.PrepareAppendedLine(0, {1, 1, 1, 1}, nullptr));
    EXPECT_EQ(0, t.DeleteRecord(1));
    EXPECT_EQ(2, t.LiveRowCount());
    EXPECT_FALSE(t.IsChanged());
    EXPECT_EQ(E_FAIL, t.DiscardChanges());
    // With nothing to write, Save still succeeds and must leave the bytes alone.
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ(bytes, Text(Bytes(path)));
    EXPECT_NE(nullptr, t.GetRecordPtr(1, CDatabaseFile::kRowCurrent));
}

TEST_F(DelimitedTest, FailedSaveLeavesTheFileAndKeepsTheNewRows) {
    const std::string bytes = "\"a\",1,\"b\",,\r\n";
    ASSERT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
    TABLE_DEFINITION d = ExchangeDefinition();
    CDatabaseFileDelimited t(&d);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    AppendRow(t, {L"new", L"7", L"", L""});

    for (int failAt = 1; failAt <= 2; ++failAt) {  // the write, then the flush
        SCOPED_TRACE(failAt);
        // Lives for one pass of the loop, so the Save after the loop runs without injected
        // failures.
        FailingWrites failing(failAt);
        EXPECT_TRUE(FAILED(t.Save()));
        // When the flush fails the write has already gone through, so this also demands that the
        // added bytes are taken back.
        EXPECT_EQ(bytes, Text(Bytes(path)));
        EXPECT_TRUE(t.IsOpen());
        EXPECT_EQ(2, t.LiveRowCount());
        EXPECT_TRUE(t.IsChanged());
    }
    ASSERT_EQ(S_OK, t.Save());
    // The row appears once, although two saves were tried before this one.
    EXPECT_EQ(bytes + "\"new\",7,\"\",,\r\n", Text(Bytes(path)));
}

TEST_F(DelimitedTest, RecordsetsAppendLinesThatReadBackAsWritten) {
    // Text, integer, a kind-20 date text, a GUID text: the shape of an exchange file.
    const uint16_t types[] = {FT_TEXT, FT_INTEGER, FT_DATETIME_ISO, FT_GUID_TEXT};
    TABLE_DEFINITION d = {4, OPEN_ALWAYS, -1, L"EXP", types, '"', FT_ALIGN_LEFT, nullptr, {}, 1};
    d.layout.separator = ',';
    // Each text strains the escaping differently. A final backslash, for example, would swallow
    // the closing quote if it were not doubled, and a raw CR would end the line early.
    const wchar_t* texts[] = {L"a\\\"b", L"\\\\", L"x\\", L"\"", L"a,b", L"1\r\n2", L"Příliš žluťoučký kůň", L""};
    const int n = static_cast<int>(std::size(texts));

    // A date-time from a packed column, as a table row gives it.
    CField packed;
    packed.Bind(nullptr, 0, FT_DATETIME, 0);
    CDateTime when;
    when.SetKind(CDateTime::kPackedDateAndTime);
    // SYSTEMTIME has the day of the week in third place, so the 0 is not the day: this is 5 March
    // 2014, 07:05:09.
    when.Time() = {2014, 3, 0, 5, 7, 5, 9, 0};
    when.SetValid(true);
    packed.SetDateTime(when);
    {
        // The block destroys the recordset and then the table before the file is read back through
        // a new one.
        CDatabaseFileDelimited t(&d);
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        CRecordsetMaster lines(&t);
        for (int i = 0; i < n; ++i) {
            CField source;
            source.Bind(nullptr, 0, FT_TEXT, 0);
            source.SetText(texts[i]);
            ASSERT_TRUE(lines.AddNew()) << i;
            lines.GetField(0).AssignEscaped(source);
            lines.GetField(1).SetInt(i);
            lines.GetField(2).Assign(packed);
            ASSERT_TRUE(lines.Update()) << i;
        }
        // A row given no values is a line of empty columns.
        ASSERT_TRUE(lines.AddNew());
        // The last AddNew has no Update, yet its row must be saved: the file has n + 1 rows.
        ASSERT_EQ(S_OK, lines.SaveTable());
    }
    const std::string bytes = Text(Bytes(path));
    EXPECT_EQ(0u, bytes.find("\"a\\\\\\\"b\",0,2014-03-05 07:05:09,,\r\n")) << bytes;
    // The blank line is 8 bytes long: two quotes, four commas, CR and LF. Finding it at size - 8
    // proves that it comes last.
    EXPECT_EQ(bytes.size() - 8, bytes.rfind("\"\",,,,\r\n")) << bytes;

    CDatabaseFileDelimited t(&d);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    ASSERT_EQ(n + 1, t.FileRowCount());
    CRecordsetMaster lines(&t);
    int i = 0;
    // Stops after the n filled rows, before the blank one. The check after the loop catches a walk
    // that ended early.
    for (bool on = lines.MoveFirst(); on && i < n; on = lines.MoveNext(), ++i) {
        CField back;
        back.Bind(nullptr, 0, FT_TEXT, 0);
        back.AssignUnescaped(lines.GetField(0));
        EXPECT_EQ(std::wstring(texts[i]), std::wstring(back.GetText().Text())) << i;
        EXPECT_EQ(i, lines.GetField(1).GetInt());
        EXPECT_STREQ(L"2014-03-05 07:05:09", lines.GetField(2).GetText().Text());
    }
    EXPECT_EQ(n, i);
}

TEST_F(DelimitedTest, NeverOpenedTableKeepsItsRows) {
    TABLE_DEFINITION d = ExchangeDefinition();
    CDatabaseFileDelimited t(&d);
    AppendRow(t, {L"a", L"1", L"", L""});
    // Without an open file Save fails, and the appended row must survive that.
    EXPECT_EQ(-1, t.Save());
    EXPECT_EQ(1, t.LiveRowCount());
    EXPECT_NE(nullptr, t.GetRecordPtr(-1, CDatabaseFile::kRowCurrent));
}

TEST_F(DelimitedTest, OpenOrdersLinesBySortColumn) {
    const std::string bytes = "b;10\r\na;9\r\nc;10\r\nd;-1\r\n";
    ASSERT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
    const uint16_t types[] = {FT_TEXT, FT_INTEGER};
    TABLE_DEFINITION d = {2, OPEN_EXISTING, 1, nullptr, types, 0, FT_ALIGN_LEFT, nullptr, {}, 0};
    d.layout.separator = ';';
    CDatabaseFileDelimited byNumber(&d);
    ASSERT_EQ(S_OK, byNumber.Open(path.c_str(), -1));
    // Numerically, equal keys in file order.
    EXPECT_EQ("64|2d31\n61|39\n62|3130\n63|3130\n", Split(byNumber));

    d.sortColumn = 0;
    CDatabaseFileDelimited byText(&d);
    ASSERT_EQ(S_OK, byText.Open(path.c_str(), -1));
    EXPECT_EQ("61|39\n62|3130\n63|3130\n64|2d31\n", Split(byText));
}

}  // namespace
