// The table text exchange: golden export files byte for byte, golden imports,
// the directory's flags and "data.id" as one table of cases, what is marked
// sent and when, damaged server files, failures at every table in turn, and a
// fixed-seed fuzz of import files.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/DatabaseFileDBF.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "exchange/TableExchange.h"
#include "foundation/Cp1250.h"
#include "foundation/Seams.h"
#include "platform/ScopedWin.h"
#include "resources/StringIds.h"
#include "tests/database/TestTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestUser.h"

namespace {

using testtables::Bytes;
using testtables::Exists;

// A table with the replication header and one column of every other internal type.
enum GoldColumn {
    // The replication header takes fields 0 to 6, so the first own column is 7 and the count comes
    // to 22. The order must match both the field list and the type list below, which are joined to
    // it by position alone.
    kName = 7, kQty, kRate, kPrice, kActive, kLink, kTotal, kVisits,
    kDay, kTime, kMoment, kCompact, kStamp, kShort, kNote, kGoldColumns
};
// A missing entry would not stop the build, since the array is sized by the enum and the rest is
// filled with zeros. Add a column to the enum, here and in the types together.
const FIELD_DESCRIPTOR kGoldFields[kGoldColumns] = {
    REPLICATION_HEADER_FIELDS,
    {"Name", 'C', {}, 40, 0, {}},    {"Qty", 'N', {}, 6, 0, {}},      {"Rate", 'N', {}, 10, 3, {}},
    {"Price", 'N', {}, 12, 4, {}},   {"Active", 'N', {}, 1, 0, {}},   {"Link", 'C', {}, 38, 0, {}},
    {"Total", 'B', {}, 8, 0, {}},    {"Visits", 'B', {}, 4, 0, {}},   {"Day", 'C', {}, 10, 0, {}},
    {"Time", 'C', {}, 8, 0, {}},     {"Moment", 'C', {}, 19, 0, {}},  {"Compact", 'C', {}, 8, 0, {}},
    {"Stamp", 'C', {}, 19, 0, {}},   {"Short", 'C', {}, 6, 0, {}},    {"Note", 'M', {}, 4, 0, {}},
};
// The type decides how a value is written, the field how it is stored: Total and Visits are both
// stored as B, with 8 and 4 bytes, and are told apart here as 64-bit and 32-bit integers.
const uint16_t kGoldTypes[kGoldColumns] = {
    REPLICATION_HEADER_TYPES, FT_TEXT, FT_INTEGER, FT_DECIMAL, FT_MONEY, FT_FLAG, FT_GUID_TEXT, FT_INT64, FT_INT32,
    FT_DATE_TEXT, FT_TIME_TEXT, FT_DATETIME_TEXT_18, FT_DATE_YYYYMMDD, FT_DATETIME_ISO, FT_DATE_YYMMDD, FT_MEMO};
const TABLE_DEFINITION kGoldDefinition = {kGoldColumns, OPEN_ALWAYS, -1,  L"TST", kGoldTypes, 0, FT_ALIGN_RIGHT,
                                          nullptr,      {kGoldFields}, 1};

// Small business tables: the header and a name.
const FIELD_DESCRIPTOR kSmallFields[8] = {REPLICATION_HEADER_FIELDS, {"Name", 'C', {}, 20, 0, {}}};
// Seven header columns and the name make eight, so the name is field 7 here just as in the gold
// table. RowsOf relies on that to read either kind.
const uint16_t kSmallTypes[8] = {REPLICATION_HEADER_TYPES, FT_TEXT};
const TABLE_DEFINITION kDefinitionA = {8, OPEN_ALWAYS, -1, L"TA", kSmallTypes, 0, FT_ALIGN_RIGHT, nullptr, {kSmallFields}, 1};
const TABLE_DEFINITION kDefinitionB = {8, OPEN_ALWAYS, -1, L"TB", kSmallTypes, 0, FT_ALIGN_RIGHT, nullptr, {kSmallFields}, 1};
const TABLE_DEFINITION kDefinitionC = {8, OPEN_ALWAYS, -1, L"TC", kSmallTypes, 0, FT_ALIGN_RIGHT, nullptr, {kSmallFields}, 1};

// The table objects live for the whole program and are shared by all tests. The fixture opens them
// on files of its own scratch folder and closes them again, so no rows pass from one test to the
// next.
CDatabaseFileDBF g_gold(&kGoldDefinition);
CDatabaseFileDBF g_tableA(&kDefinitionA);
CDatabaseFileDBF g_tableB(&kDefinitionB);
CDatabaseFileDBF g_tableC(&kDefinitionC);

struct FixtureTable {
    CDatabaseFile* table;
    const wchar_t* file;
};
// SetUp opens every table in this list and TearDown closes it, and the lookup searches the same
// list. A new table needs an entry here for all three.
const FixtureTable kFixtureTables[] = {
    {&g_dbfObject, L"object.dbf"}, {&g_dbfTables, L"tables.dbf"}, {&g_gold, L"gold.dbf"},
    {&g_tableA, L"a.dbf"},         {&g_tableB, L"b.dbf"},         {&g_tableC, L"c.dbf"},
};

// Writes, flushes and renames fail while a table of this code is being exported or imported:
// the exchange's lookup of the table arms it, the lookup of any other disarms it.
std::wstring g_failCode;
bool g_failing = false;

CDatabaseFile* FixtureLookup(const wchar_t* code) {
    // The failure is switched before the search, so even an unknown code disarms it. It then stays
    // as set until the next lookup, which covers all writing done for the table found. An empty
    // g_failCode arms nothing.
    g_failing = !g_failCode.empty() && code && g_failCode == code;
    for (const FixtureTable& t : kFixtureTables)
        if (lstrcmpW(t.table->Definition()->code, code) == 0) return t.table;
    return nullptr;
}

BOOL FailingWrite(HANDLE f, const void* d, DWORD n, DWORD* w) {
    // The error code is set before FALSE is returned, because callers of a Windows function read
    // the reason from GetLastError.
    if (g_failing) return SetLastError(ERROR_DISK_FULL), FALSE;
    return WriteFile(f, d, n, w, nullptr);
}
BOOL FailingFlush(HANDLE f) {
    if (g_failing) return SetLastError(ERROR_DISK_FULL), FALSE;
    return FlushFileBuffers(f);
}
BOOL FailingMove(const wchar_t* from, const wchar_t* to, DWORD flags) {
    if (g_failing) return SetLastError(ERROR_ACCESS_DENIED), FALSE;
    return MoveFileExW(from, to, flags);
}

// Counting makes every ROWID predictable: the first is {00000001-000A-000B-0102-030405060708}.
// Directory rows draw from the same counter, so the order in which a test creates things decides
// the numbers it must expect.
int g_guidCounter = 0;
HRESULT CountedGuid(GUID* out) {
    *out = GUID{static_cast<unsigned long>(++g_guidCounter), 0xA, 0xB, {1, 2, 3, 4, 5, 6, 7, 8}};
    return S_OK;
}

// The exchange asks for its folders through this host. The strings are read anew on each call, so
// a test can change a folder after SetUp. Requests for a full initialisation are only counted.
class TestHost : public ITableExchangeHost {
public:
    CString UploadWorkFolder() override { return CString(upload.c_str()); }
    CString DownloadWorkFolder() override { return CString(download.c_str()); }
    CString DataFolder() override { return CString(data.c_str()); }
    void RequestFullInitialisation() override { ++fullRequests; }

    std::wstring upload, download, data;
    int fullRequests = 0;
};

std::string Text(const std::wstring& path) {
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::wstring& path, const std::string& text) {
    ASSERT_TRUE(WriteFileBytes(path, text.data(), text.size()));
}

std::string Narrow(const std::wstring& text) { return cp1250::Narrow(text.c_str()); }

// The length is passed along, so a text with a zero character inside is not cut there.
std::wstring Wide(const CString& s) { return std::wstring(s.Text(), static_cast<size_t>(s.Length())); }

struct Row {
    std::wstring rowId, state, name;
    bool operator==(const Row&) const = default;
};
void PrintTo(const Row& r, std::ostream* os) {
    *os << testing::PrintToString(r.rowId) << '/' << testing::PrintToString(r.state) << '/'
        << testing::PrintToString(r.name);
}

// The rows of a table, as a fresh recordset sees them.
std::vector<Row> RowsOf(CDatabaseFile& table) {
    std::vector<Row> rows;
    // A recordset of its own starts with no filter or sort order from elsewhere and leaves the
    // position of other recordsets alone. Fields 0, 1 and 7 are the ROWID, the state and the name.
    CRecordsetMaster rs(&table);
    for (bool on = rs.MoveFirst(); on; on = rs.MoveNext())
        rows.push_back({Wide(rs.GetField(0).GetText()), Wide(rs.GetField(1).GetText()), Wide(rs.GetField(7).GetText())});
    return rows;
}

std::vector<std::wstring> StatesOf(CDatabaseFile& table) {
    std::vector<std::wstring> states;
    for (const Row& r : RowsOf(table)) states.push_back(r.state);
    return states;
}

// Line breaks inside a value are exported as the letters \r\n, so each real line feed ends a row
// and the count is the number of rows.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// SetUp replaces the clock, the GUID source and the file functions by predictable ones, then opens
// the tables and installs the host and the lookup. Tests set up the directory with Direct and rows
// with AddRow, then export, mark or import. One test calls TearDown and SetUp itself for every
// case, so both must work repeatedly.
class TableExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.upload = dir.File(L"up\\");
        host.download = dir.File(L"down\\");
        host.data = dir.File(L"data\\");
        // The folders may already exist when SetUp runs a second time within one test, and that is
        // accepted.
        for (const std::wstring* folder : {&host.upload, &host.download, &host.data})
            ASSERT_TRUE(CreateDirectoryW(folder->c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        // The whole table of seams is saved before the first change, so TearDown can put back
        // every function at once.
        m_savedSeams = seams::Current();
        seams::Current().localTime = testtables::FixedTime;
        seams::Current().newGuid = CountedGuid;
        seams::Current().writeFile = FailingWrite;
        seams::Current().flushFile = FailingFlush;
        seams::Current().moveFile = FailingMove;
        g_guidCounter = 0;
        // A failure left armed by an earlier test has to be cleared before the tables are opened,
        // since creating their files may write through the functions replaced above.
        g_failCode.clear();
        g_failing = false;
        replication::InstallRecordStamping();
        replication::SetCurrentUser(&user);
        for (const FixtureTable& t : kFixtureTables)
            ASSERT_EQ(S_OK, t.table->Open((host.data + t.file).c_str(), -1)) << t.file;
        SetTableExchangeHost(&host);
        SetExchangeTableLookup(FixtureLookup);
    }

    void TearDown() override {
        for (const FixtureTable& t : kFixtureTables) t.table->Close();
        // The directory recordset is shared by the whole program. A sort order or filter that a
        // test put on it would otherwise hide directory rows from the tests that follow.
        replication::TablesRecordset().FreeSortSlot(-1);
        replication::TablesRecordset().SetCriteria(-1, nullptr, 0, false);
        SetTableExchangeHost(nullptr);
        SetExchangeTableLookup(nullptr);
        replication::SetCurrentUser(nullptr);
        // The seams go back last, after the tables are closed, so that closing still runs with the
        // functions the tables were opened with.
        seams::Current() = m_savedSeams;
    }

    // A directory row: what the server wants of a table.
    void Direct(const wchar_t* code, const wchar_t* name, int import, int clear, int exportFlag, int replace) {
        CRecordsetMaster rs(&g_dbfTables);
        // With this switch off the row is not stamped like a user's edit, so the ROWID and the
        // state are filled in by hand below. The ROWID uses up one number of the counter: after
        // one Direct the first business row gets 2.
        rs.m_recordChange = false;
        ASSERT_TRUE(rs.AddNew());
        CUuid id;
        ASSERT_EQ(S_OK, seams::NewGuid(&id.Guid()));
        rs.GetField(0).SetGuid(id);
        rs.GetField(1).SetText(L"S");
        rs.GetField(7).SetText(code);
        // The flags are stored in the reverse order of the parameters: replace in field 10, export
        // in 11, clear in 12 and import in 13.
        rs.GetField(10).SetInt(replace);
        rs.GetField(11).SetInt(exportFlag);
        rs.GetField(12).SetInt(clear);
        rs.GetField(13).SetInt(import);
        rs.GetField(14).SetText(name);
        ASSERT_TRUE(rs.Update());
        ASSERT_EQ(S_OK, rs.SaveTable());
    }

    // A row added as the program adds it (stamped "N"), then put in the given state; its ROWID.
    std::wstring AddRow(CDatabaseFile& table, const wchar_t* name, const wchar_t* state = L"N") {
        // Stamping stays on for the first Update, which supplies the ROWID, the user and the state
        // N. Another state takes a second Update with stamping off, because a stamped one would
        // set the state itself.
        CRecordsetMaster rs(&table);
        EXPECT_TRUE(rs.AddNew());
        rs.GetField(7).SetText(name);
        EXPECT_TRUE(rs.Update());
        if (lstrcmpW(state, L"N") != 0) {
            rs.m_recordChange = false;
            rs.GetField(1).SetText(state);
            EXPECT_TRUE(rs.Update());
        }
        const std::wstring id = Wide(rs.GetField(0).GetText());
        EXPECT_EQ(S_OK, rs.SaveTable());
        return id;
    }

    // Deletes a row the way a form does: stamped, leaving a deletion record when the server knows it.
    void DeleteRow(CDatabaseFile& table, const std::wstring& rowId) {
        // Stamping is left on here, and it is what turns the deletion of a sent row into a
        // deletion record for the server.
        CRecordsetMaster rs(&table);
        ASSERT_TRUE(rs.Find(rowId.c_str(), 0));
        ASSERT_TRUE(rs.Delete());
        ASSERT_EQ(S_OK, rs.SaveTable());
    }

    std::vector<std::wstring> DeletionRecordCodes() {
        std::vector<std::wstring> codes;
        CRecordsetMaster rs(&g_dbfObject);
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) codes.push_back(Wide(rs.GetField(5).GetText()));
        // Sorted, so tests need not know the order of the records. Duplicates stay in, so a record
        // left twice would be noticed.
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    std::wstring Up(const wchar_t* name) const { return host.upload + name; }
    std::wstring Down(const wchar_t* name) const { return host.download + name; }

    ScratchDir dir;
    TestHost host;
    TestUser user{L"R1", L"U1"};
    MessageBoxRecorder boxes;
    seams::Table m_savedSeams;
};

// The server's line for a small table.
std::string SmallLine(const std::string& rowId, const std::string& state, const std::string& name) {
    // Texts are quoted, the ROWID and the times are not, and a comma follows the last column too.
    // The name goes in as it is: the caller has to escape it and convert it to Windows-1250. User
    // U9 and the January times differ from anything stamped locally.
    return rowId + ",\"" + state + "\",\"N\",\"R9\",\"U9\",2026-01-02 03:04:05,2026-01-02 03:04:05,\"" + name + "\",\r\n";
}
std::string Id(int n) {
    char text[64];
    // The same form that CountedGuid produces, with the number in hexadecimal: Id(900) starts with
    // {00000384. Tests that need a new row choose numbers well above those the counter reaches.
    std::snprintf(text, sizeof text, "{%08X-000A-000B-0102-030405060708}", n);
    return text;
}
std::wstring WideId(int n) {
    const std::string id = Id(n);
    return std::wstring(id.begin(), id.end());
}

// The directory row takes GUID 1, the full row 2, the sent row 3 and the deleted one 4, hence the
// 2 and the 4 in the expected text. The same file is then imported again to prove that writing and
// reading agree.
TEST_F(TableExchangeTest, ExportWritesTheGoldenFileAndItReadsBackEqual) {
    Direct(L"TST", L"gold", 1, 0, 0, 0);
    // The text gathers what the format has to escape: a comma, quotes, backslashes, a backslash
    // before a quote and a line break. Of its last three letters only the first exists in
    // Windows-1250; the other two are exported as question marks.
    const std::wstring name = L"a,b \"q\" c:\\x\\\"y\r\nŘ\u013B\u0122";
    const std::wstring note = L"Poznámka\r\nřádek 2 \\n";
    {
        CRecordsetMaster rs(&g_gold);
        ASSERT_TRUE(rs.AddNew());
        rs.GetField(kName).SetText(name.c_str());
        rs.GetField(kQty).SetInt(42);
        // Three decimals are stored but two are exported: 1.234 goes out as 1.23 and comes back as
        // 1.230. The price 12.5 goes out as 12.50.
        rs.GetField(kRate).SetDouble(1.234);
        rs.GetField(kPrice).SetDouble(12.5);
        rs.GetField(kActive).SetInt(1);
        rs.GetField(kLink).SetText(L"{0000000A-0001-0002-0304-050607080900}");
        rs.GetField(kTotal).SetInt64(123456789012);
        rs.GetField(kVisits).SetInt(-7);
        rs.GetField(kDay).SetText(L"17.12.2026");
        rs.GetField(kTime).SetText(L"10:05:00");
        rs.GetField(kMoment).SetText(L"17.12.2026 10:05:00");
        rs.GetField(kCompact).SetText(L"20261217");
        rs.GetField(kStamp).SetText(L"2026-12-17 10:05:00");
        rs.GetField(kShort).SetText(L"261217");
        rs.GetField(kNote).SetText(note.c_str());
        ASSERT_TRUE(rs.Update());
        ASSERT_EQ(S_OK, rs.SaveTable());
    }
    // This row was already sent, so the normal export must pass over it. It counts again in the
    // full export further down.
    AddRow(g_gold, L"odeslaný", L"S");
    // The server knows this row, so its deletion has to be reported: it appears as a line with
    // state D, the ROWID and the user. Its other values are empty, though the text, memo and
    // 32-bit and 64-bit integer columns keep their quotes.
    const std::wstring deleted = AddRow(g_gold, L"smazaný", L"S");
    DeleteRow(g_gold, deleted);
    const std::wstring unsentDeleted = AddRow(g_gold, L"nikdy neodeslaný");
    DeleteRow(g_gold, unsentDeleted);  // never sent: leaves nothing

    ASSERT_EQ(S_OK, ExportTables(nullptr, false));
    const std::string first =
        "{00000002-000A-000B-0102-030405060708},\"N\",\"N\",\"R1\",\"U1\",2026-12-17 10:00:00,2026-12-17 10:00:00,"
        "\"a,b \\\"q\\\" c:\\\\x\\\\\\\"y\\r\\n\xd8??\",42,1.23,12.50,1,{0000000A-0001-0002-0304-050607080900},"
        "\"123456789012\",\"-7\",17.12.2026,10:05:00,17.12.2026 10:05:00,20261217,2026-12-17 10:05:00,261217,"
        "\"Pozn\xe1mka\\r\\n\xf8\xe1" "dek 2 \\\\n\",\r\n";
    const std::string deletion =
        "{00000004-000A-000B-0102-030405060708},\"D\",\"N\",\"R1\",\"U1\",,,\"\",,,,,,\"\",\"\",,,,,,,\"\",\r\n";
    EXPECT_EQ(first + deletion, Text(Up(L"gold.txt")));

    // A full initialisation takes the sent rows too.
    ASSERT_EQ(S_OK, ExportTable(L"TST", Up(L"full.txt").c_str(), true));
    // Three lines: the full row, the row already sent and the deletion.
    EXPECT_EQ(3, CountLines(Text(Up(L"full.txt"))));

    // Read back through the import: every value as it was (a character outside Windows-1250 as '?').
    ASSERT_EQ(S_OK, ImportTable(L"TST", Up(L"gold.txt").c_str(), true));
    // The file is removed once its import succeeded. The last argument empties the table first,
    // which is why the sent row is gone and a single row is left at the end.
    EXPECT_FALSE(Exists(Up(L"gold.txt")));
    CRecordsetMaster rs(&g_gold);
    ASSERT_TRUE(rs.MoveFirst());
    EXPECT_EQ(L"a,b \"q\" c:\\x\\\"y\r\nŘ??", Wide(rs.GetField(kName).GetText()));
    EXPECT_EQ(note, Wide(rs.GetField(kNote).GetText()));
    // The line says N, but a row that came in through an import is known to the other side and is
    // therefore stored as S.
    EXPECT_EQ(L"S", Wide(rs.GetField(1).GetText()));
    EXPECT_EQ(L"1.230", Wide(rs.GetField(kRate).GetText()));
    EXPECT_EQ(L"12.50", Wide(rs.GetField(kPrice).GetText()));
    EXPECT_EQ(123456789012, rs.GetField(kTotal).GetInt64());
    EXPECT_EQ(-7, rs.GetField(kVisits).GetInt());
    EXPECT_EQ(L"17.12.2026 10:00:00", Wide(rs.GetField(5).GetText()));
    EXPECT_EQ(L"2026-12-17 10:05:00", Wide(rs.GetField(kStamp).GetText()));
    EXPECT_FALSE(rs.MoveNext());
}

TEST_F(TableExchangeTest, ImportOverwritesInsertsAndDeletesByRowId) {
    Direct(L"TA", L"ta", 0, 0, 1, 0);
    // This row has a local change that was never sent. The server's line still overwrites it, so
    // in an import the server wins.
    const std::wstring changed = AddRow(g_tableA, L"změněný", L"C");
    const std::wstring doomed = AddRow(g_tableA, L"mazaný", L"S");
    const std::wstring kept = AddRow(g_tableA, L"zůstává", L"S");
    // One line for each path through the import: overwrite a known row, pass over state O, delete,
    // insert a new row and overwrite that same row by a later line. Id(901) must end up once, with
    // the name from its second line.
    WriteText(Down(L"ta.txt"), SmallLine(Narrow(changed), "N", Narrow(L"ze serveru")) +
                                   SmallLine(Id(900), "O", "nic") + SmallLine(Narrow(doomed), "D", "") +
                                   SmallLine(Id(901), "N", Narrow(L"nový")) +
                                   SmallLine(Id(901), "C", Narrow(L"nový podruhé")));
    ASSERT_EQ(S_OK, ImportTables(nullptr, false));
    EXPECT_TRUE(boxes.Shown().empty());
    const std::vector<Row> expected = {
        {changed, L"S", L"ze serveru"}, {kept, L"S", L"zůstává"}, {WideId(901), L"S", L"nový podruhé"}};
    EXPECT_EQ(expected, RowsOf(g_tableA));
    EXPECT_TRUE(DeletionRecordCodes().empty());  // the server's deletions leave no deletion records
    EXPECT_FALSE(Exists(Down(L"ta.txt")));
    CRecordsetMaster rs(&g_tableA);
    ASSERT_TRUE(rs.MoveFirst());
    // The user and the time come from the file. Local stamping would have left U1 and the time of
    // the test clock.
    EXPECT_EQ(L"U9", Wide(rs.GetField(4).GetText()));
    EXPECT_EQ(L"2.1.2026 03:04:05", Wide(rs.GetField(5).GetText()));
}

// The flags are named from the server's side: import and clear send a table up, export and replace
// bring one down. Each case starts with one unsent and one sent row and runs a complete exchange:
// export, mark, import.
TEST_F(TableExchangeTest, DirectoryFlagsAndDataIdDecideWhatHappens) {
    struct Case {
        const char* name;
        int import, clear, exportFlag, replace;
        bool fullUpload, fullDownload;
        int dataId;  // -1: none came
        // what happened
        int linesExported;           // -1: no file
        std::vector<std::wstring> afterMark;  // states of the local rows after the server took the upload
        bool imported;               // the server's row arrived
        bool emptiedFirst;           // the local rows went before it
        int fullRequests;
    };
    // In the cases with a data.id, 1 and 3 ask for a full initialisation and 2 does not, while a
    // full download under way suppresses the request. The last case imports nothing, so its
    // emptiedFirst is not looked at.
    const Case cases[] = {
        {"import: unsent rows go and become sent", 1, 0, 0, 0, false, false, -1, 1, {L"S", L"S"}, false, false, 0},
        {"import, full upload: every row goes", 1, 0, 0, 0, true, false, -1, 2, {L"S", L"S"}, false, false, 0},
        {"clear: exported, emptied after success", 0, 1, 0, 0, false, false, -1, 1, {}, false, false, 0},
        {"import and clear", 1, 1, 0, 0, false, false, -1, 1, {}, false, false, 0},
        {"export: merged into the rows", 0, 0, 1, 0, false, false, -1, -1, {L"N", L"S"}, true, false, 0},
        {"replace: emptied first", 0, 0, 0, 1, false, false, -1, -1, {L"N", L"S"}, true, true, 0},
        {"data.id 1: emptied, full initialisation asked", 0, 0, 1, 0, false, false, 1, -1, {L"N", L"S"}, true, true, 1},
        {"data.id 2: emptied, nothing asked", 0, 0, 1, 0, false, false, 2, -1, {L"N", L"S"}, true, true, 0},
        {"full download: emptied", 0, 0, 1, 0, false, true, -1, -1, {L"N", L"S"}, true, true, 0},
        {"full download with data.id 1: asks nothing more", 0, 0, 1, 0, false, true, 1, -1, {L"N", L"S"}, true, true, 0},
        {"nothing asked: nothing happens", 0, 0, 0, 0, false, false, 3, -1, {L"N", L"S"}, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables must be closed before their files can be deleted, and SetUp then creates them
        // empty. The framework's own SetUp before the loop and TearDown after it keep the calls in
        // pairs.
        TearDown();
        DeleteFolderFiles(host.upload.c_str());
        DeleteFolderFiles(host.download.c_str());
        DeleteFolderFiles(host.data.c_str());
        // The counter belongs to the host, which outlives SetUp, so it is reset by hand.
        host.fullRequests = 0;
        SetUp();
        Direct(L"TA", L"ta", c.import, c.clear, c.exportFlag, c.replace);
        AddRow(g_tableA, L"nový");
        AddRow(g_tableA, L"odeslaný", L"S");
        // The file is 16 bytes long and the request sits in byte 12. The string gets its length
        // explicitly, since the zeros have to be written too.
        std::string dataId(16, '\0');
        if (c.dataId >= 0) {
            dataId[12] = static_cast<char>(c.dataId);
            WriteText(Down(L"data.id"), dataId);
        }
        // The server's file is there in every case, so a table that must not be imported proves it
        // by ignoring the file.
        WriteText(Down(L"ta.txt"), SmallLine(Id(700), "N", "server"));

        ASSERT_EQ(S_OK, ExportTables(nullptr, c.fullUpload));
        EXPECT_EQ(c.linesExported, Exists(Up(L"ta.txt")) ? CountLines(Text(Up(L"ta.txt"))) : -1);
        EXPECT_EQ(2u, RowsOf(g_tableA).size());  // nothing is emptied before the server has the rows
        EXPECT_EQ(S_OK, MarkRowsSent());
        // For a table with clear the list is empty: its rows are removed at this point, when the
        // server has confirmed them, and not during the export.
        EXPECT_EQ(c.afterMark, StatesOf(g_tableA));

        ASSERT_EQ(S_OK, ImportTables(nullptr, c.fullDownload));
        const std::vector<Row> rows = RowsOf(g_tableA);
        const bool arrived = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.name == L"server"; });
        EXPECT_EQ(c.imported, arrived);
        if (c.imported) {
            // If the table was emptied only the server's row remains. Otherwise it joins the local
            // ones: 2 + 1 = 3 rows.
            EXPECT_EQ(c.emptiedFirst ? 1u : c.afterMark.size() + 1, rows.size());
        }
        EXPECT_EQ(c.fullRequests, host.fullRequests);
        // The request that came is kept in the data folder, and travels with the next upload.
        EXPECT_EQ(c.dataId >= 0, Exists(host.data + L"data.id"));
        EXPECT_FALSE(Exists(Down(L"data.id")));
        if (c.dataId >= 0) {
            ASSERT_EQ(S_OK, ExportTables(nullptr, false));
            EXPECT_EQ(dataId, Text(Up(L"data.id")));
        }
        EXPECT_TRUE(boxes.Shown().empty()) << testing::PrintToString(boxes.Shown().size());
    }
}

TEST_F(TableExchangeTest, OnlyWhatWentOutIsMarkedSentAndOnlyAfterSuccess) {
    Direct(L"TA", L"ta", 1, 0, 0, 0);
    Direct(L"TB", L"tb", 1, 0, 0, 0);
    Direct(L"TC", L"tc", 1, 0, 0, 0);
    for (CDatabaseFile* table : {&g_tableA, &g_tableB, &g_tableC}) {
        AddRow(*table, L"nový");
        // Each table gets one unsent row and one deletion record, so rows and deletion records can
        // be followed separately.
        DeleteRow(*table, AddRow(*table, L"smazaný", L"S"));
    }
    // B's file cannot be created; a form's filter hides C's directory row.
    ASSERT_TRUE(CreateDirectoryW(Up(L"tb.txt").c_str(), nullptr));
    // The filter is put on the recordset the program shares, as an open form would do it. The
    // export must not lose table TC because of it.
    replication::TablesRecordset().SetCriteria(7, std::make_unique<CCriteriaString>(L"TC", CCriteria::kNotEqual), 0, false);

    ASSERT_EQ(S_OK, ExportTables(nullptr, false));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Open Err", boxes.Shown()[0].caption);
    EXPECT_EQ(Up(L"tb.txt"), boxes.Shown()[0].text);
    EXPECT_TRUE(Exists(Up(L"tc.txt")));  // the whole directory is walked, whatever a form filtered

    // Until the server reports success nothing changes: a second export sends the same.
    EXPECT_EQ((std::vector<std::wstring>{L"N"}), StatesOf(g_tableA));
    ASSERT_EQ(S_OK, MarkRowsSent());
    EXPECT_EQ((std::vector<std::wstring>{L"S"}), StatesOf(g_tableA));
    // Nothing of B went out, so its row stays N and its deletion record stays too. Both travel
    // with the next successful export.
    EXPECT_EQ((std::vector<std::wstring>{L"N"}), StatesOf(g_tableB));
    EXPECT_EQ((std::vector<std::wstring>{L"S"}), StatesOf(g_tableC));
    EXPECT_EQ((std::vector<std::wstring>{L"TB"}), DeletionRecordCodes());
    // The deletion records and the marks are on disk.
    g_dbfObject.Close();
    g_tableA.Close();
    // Opening with a null path takes the file the table had before. What is read now comes from
    // the disk, so the marks were really saved.
    ASSERT_EQ(S_OK, g_dbfObject.Open(nullptr, -1));
    ASSERT_EQ(S_OK, g_tableA.Open(nullptr, -1));
    EXPECT_EQ((std::vector<std::wstring>{L"TB"}), DeletionRecordCodes());
    EXPECT_EQ((std::vector<std::wstring>{L"S"}), StatesOf(g_tableA));

    // A second MarkRowsSent without a new export marks nothing.
    AddRow(g_tableA, L"po exportu");
    // The list of what went out is used up by the first call. A row added since then was not in
    // any file and must keep its N.
    ASSERT_EQ(S_OK, MarkRowsSent());
    EXPECT_EQ((std::vector<std::wstring>{L"S", L"N"}), StatesOf(g_tableA));
}

TEST_F(TableExchangeTest, AFailedExportAsksAndMarksNothingOfThatTable) {
    Direct(L"TA", L"ta", 1, 0, 0, 0);
    Direct(L"TB", L"tb", 1, 1, 0, 0);
    AddRow(g_tableA, L"a");
    AddRow(g_tableB, L"b");
    // The lookup of TA arms the failing functions and the lookup of TB disarms them, so just the
    // first table fails. The scripted Yes answers the question whether to go on.
    g_failCode = L"TA";
    boxes.Script({IDYES});
    EXPECT_TRUE(SUCCEEDED(ExportTables(nullptr, false)));  // the last table's result
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Chyba", boxes.Shown()[0].caption);
    EXPECT_EQ(L"Selhal export z tabulky 'TA' do souboru '" + Up(L"ta.txt") + L"'.", boxes.Shown()[0].text);
    // Disarmed before marking, since marking writes tables as well and would otherwise fail for a
    // reason this test is not about.
    g_failCode.clear();
    ASSERT_EQ(S_OK, MarkRowsSent());
    EXPECT_EQ((std::vector<std::wstring>{L"N"}), StatesOf(g_tableA));
    EXPECT_TRUE(RowsOf(g_tableB).empty());  // Clear: emptied once the server had it

    // Answered No, the walk stops with the failure.
    boxes.Clear();
    g_failCode = L"TA";
    boxes.Script({IDNO});
    // With No the failure itself is returned. After Yes it was replaced by the result of the table
    // that came last.
    EXPECT_TRUE(FAILED(ExportTables(nullptr, false)));
    EXPECT_EQ(1u, boxes.Shown().size());
}

TEST_F(TableExchangeTest, DamagedServerFilesAreReportedAndNeverWritten) {
    Direct(L"TA", L"ta", 0, 0, 1, 0);
    const std::wstring local = AddRow(g_tableA, L"místní", L"S");
    struct Case {
        const char* name;
        std::string line;
    };
    // Each line breaks one rule of the format. The line without a line end must stay last, because
    // anything appended after it would become part of it.
    const Case bad[] = {
        {"unparsable ROWID", SmallLine("{bad}", "N", "x")},
        {"empty ROWID", SmallLine("", "N", "x")},
        {"zero ROWID", SmallLine("{00000000-0000-0000-0000-000000000000}", "N", "x")},
        {"a column missing", Id(1) + ",\"N\",\"N\",\"R9\",\"U9\",,\r\n"},
        {"a column too many", Id(2) + ",\"N\",\"N\",\"R9\",\"U9\",,,\"x\",\"y\",\r\n"},
        {"unterminated quote", Id(3) + ",\"N\",\"N\",\"R9\",\"U9\",,,\"x,\r\n"},
        {"no line end", Id(5) + ",\"N\",\"N\",\"R9\",\"U9\",,,\"x\","},
    };
    std::string file = SmallLine(Narrow(local), "N", "opraveno") + SmallLine(Id(77), "N", Narrow(L"dobrý"));
    for (const Case& c : bad) file += c.line;
    WriteText(Down(L"ta.txt"), file);
    boxes.Script({IDYES});
    // A damaged file gives one question for the whole file, not one per line. The result is E_FAIL
    // although the good lines were stored.
    EXPECT_EQ(E_FAIL, ImportTables(nullptr, false));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Selhal import ze souboru '" + Down(L"ta.txt") + L"' do tabulky 'TA'.\rPokračovat?",
              boxes.Shown()[0].text);
    // The good lines are in, the damaged ones nowhere: no row without a ROWID, none twice.
    const std::vector<Row> expected = {{local, L"S", L"opraveno"},
                                       {WideId(77), L"S", L"dobrý"}};
    EXPECT_EQ(expected, RowsOf(g_tableA));

    // An unknown table, and a file that cannot be opened: the table keeps its rows and the file stays.
    boxes.Clear();
    EXPECT_EQ(E_INVALIDARG, ImportTable(L"XX", Down(L"xx.txt").c_str(), true));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Table not found", boxes.Shown()[0].caption);
    boxes.Clear();
    WriteText(Down(L"ta.txt"), SmallLine(Id(78), "N", "x"));
    {
        // The share mode of 0 keeps everyone else from opening the file while the handle is held.
        // The import was told to empty the table first, so the unchanged rows prove that it opens
        // the file before it removes anything.
        ScopedFile lock(CreateFileW(Down(L"ta.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock.IsValid());
        EXPECT_TRUE(FAILED(ImportTable(L"TA", Down(L"ta.txt").c_str(), true)));
    }
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Open Err", boxes.Shown()[0].caption);
    EXPECT_EQ(expected, RowsOf(g_tableA));
    EXPECT_TRUE(Exists(Down(L"ta.txt")));
}

TEST_F(TableExchangeTest, AnImportFailingAtAnyTableLeavesEveryTableWholeOrUntouched) {
    CDatabaseFile* const tables[] = {&g_tableA, &g_tableB, &g_tableC};
    const wchar_t* const codes[] = {L"TA", L"TB", L"TC"};
    const wchar_t* const files[] = {L"ta", L"tb", L"tc"};
    // Table B is replaced by its import and the other two are merged, so a failure is tried on
    // both kinds. The directory order is A, B, C, which puts the failure at the start, in the
    // middle and at the end.
    for (int i = 0; i < 3; ++i) Direct(codes[i], files[i], 0, 0, 1, i == 1 ? 1 : 0);
    for (int kind = 0; kind < 2; ++kind) {
        for (int failing = 0; failing < 3; ++failing) {
            SCOPED_TRACE(std::string(kind ? "failed save of " : "damaged file of ") + char('A' + failing));
            std::vector<std::vector<Row>> before;
            for (CDatabaseFile* t : tables) {
                // The tables are kept across the rounds and gain one local row in each, so the
                // state to compare with is recorded anew every time.
                AddRow(*t, L"místní");
                before.push_back(RowsOf(*t));
            }
            for (int i = 0; i < 3; ++i) {
                // The number differs for every round and table, so the server's row is always a
                // new one: a failed save at C gives table A the number 100 + 20 + 0 + 1 = 121.
                std::string text = SmallLine(Id(100 * kind + 10 * failing + i + 1), "N", "server");
                // The broken line has a quote that is never closed. It must end at its own line
                // end and not swallow the good line after it.
                if (i == failing && kind == 0) text = "\"broken\r\n" + text;  // the good line is still taken
                WriteText(Down((std::wstring(files[i]) + L".txt").c_str()), text);
            }
            g_failCode = kind ? codes[failing] : L"";
            boxes.Clear();
            boxes.Script({IDYES});
            (void)ImportTables(nullptr, false);
            // Disarmed before the tables are closed and opened again, so the check itself does not
            // run into the failing functions.
            g_failCode.clear();
            EXPECT_EQ(1u, boxes.Shown().size());
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(i);
                // On disk, as a fresh open reads it, and the same in memory: a failed import keeps
                // nothing a later save would write.
                const std::vector<Row> inMemory = RowsOf(*tables[i]);
                tables[i]->Close();
                ASSERT_EQ(S_OK, tables[i]->Open(nullptr, -1));
                const std::vector<Row> rows = RowsOf(*tables[i]);
                EXPECT_EQ(inMemory, rows);
                const std::wstring file = Down((std::wstring(files[i]) + L".txt").c_str());
                if (i == failing && kind == 1) {
                    // A save that failed must leave no trace: the rows are those from before the
                    // import, in memory too, even for B, whose rows were to be replaced.
                    EXPECT_EQ(before[i], rows);  // untouched, the file kept for the next try
                    EXPECT_TRUE(Exists(file));
                    ::DeleteFileW(file.c_str());
                } else {
                    // Fully imported: B replaces its rows, the others gain the server's row.
                    EXPECT_EQ(i == 1 ? 1u : before[i].size() + 1, rows.size());
                    EXPECT_EQ(L"server", rows.back().name);
                    EXPECT_FALSE(Exists(file));
                }
                // Nothing was exported, so nothing local became sent.
                for (const Row& r : rows) EXPECT_TRUE(r.name == L"server" || r.state == L"N") << r.state;
            }
        }
    }
}

TEST_F(TableExchangeTest, MutatedImportFilesNeverCrashAndLeaveSoundTables) {
    // These five rows get the ROWIDs 1 to 5, and the seed file uses 1 to 6. Unmutated, its lines
    // overwrite four rows, delete the fifth and insert a sixth, so mutations start from all three
    // actions.
    for (int i = 0; i < 5; ++i) AddRow(g_tableA, L"místní", L"S");
    std::string seed;
    for (int i = 0; i < 6; ++i)
        seed += SmallLine(Id(i + 1), i == 4 ? "D" : "N", "a,\\\"b\\\\\\r\\n" + std::to_string(i));
    const std::string alphabet = ",\"\\\r\n{}-0123456789ABCDEFNDOS x\xe8";
    // The output of this generator is fixed by the C++ standard, and taking remainders directly
    // avoids the distributions, whose results differ between libraries.
    std::mt19937 random(20261217);
    const std::wstring path = Down(L"fuzz.txt");
    for (int round = 0; round < 2000; ++round) {
        std::string text = seed;
        const int edits = 1 + static_cast<int>(random() % 6);
        // An edit can leave nothing behind, and a remainder by a length of 0 is undefined, so the
        // round then ends early.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = random() % text.size();
            switch (random() % 5) {
            case 0: text[at] = alphabet[random() % alphabet.size()]; break;
            case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            case 2: text.erase(at, 1 + random() % 8); break;
            case 3: text.resize(at); break;
            default: text.insert(at, text.substr(at, random() % 120)); break;
            }
        }
        WriteText(path, text);
        // About one round in four empties the table first. In the others the rows left by earlier
        // rounds stay, so damage would build up and show at the end.
        const HRESULT hr = ImportTable(L"TA", path.c_str(), random() % 4 == 0);
        ASSERT_TRUE(hr == S_OK || hr == E_FAIL) << round << ": " << std::hex << hr;
        boxes.Clear();
    }
    // Every row has its own ROWID, and the table opens afresh without a question.
    std::set<std::wstring> ids;
    for (const Row& r : RowsOf(g_tableA)) {
        EXPECT_FALSE(r.rowId.empty());
        // Inserting into the set fails for a ROWID seen before, so a damaged line that stored a
        // row twice is caught here.
        EXPECT_TRUE(ids.insert(r.rowId).second) << testing::PrintToString(r.rowId);
    }
    g_tableA.Close();
    ASSERT_EQ(S_OK, g_tableA.Open(nullptr, -1));
    EXPECT_TRUE(boxes.Shown().empty());
    int code = 0;
    // The dump reads the file on disk independently of the table object, and its code must be 0.
    const std::string dump = testtables::Dump(host.data + L"a.dbf", &code);
    EXPECT_EQ(0, code) << dump;
}

TEST_F(TableExchangeTest, WorkFoldersThatCouldEmptyADriveAreRefused) {
    Direct(L"TA", L"ta", 1, 0, 0, 0);
    AddRow(g_tableA, L"a");
    // An empty name, the root of a drive, the root of the current drive and a relative path.
    // Export clears its work folder, so it has to refuse these before it touches a file.
    for (const wchar_t* folder : {L"", L"C:\\", L"\\", L"relative\\"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(folder)));
        host.upload = folder;
        boxes.Clear();
        EXPECT_EQ(E_FAIL, ExportTables(nullptr, false));
        ASSERT_EQ(1u, boxes.Shown().size());
        EXPECT_EQ(L"Jméno složky " + std::wstring(folder) + L" je neplatné.", boxes.Shown()[0].text);
        // The refused export put nothing on the list of what went out, so marking succeeds without
        // changing a row.
        EXPECT_EQ(S_OK, MarkRowsSent());
        EXPECT_EQ((std::vector<std::wstring>{L"N"}), StatesOf(g_tableA));
    }
}

}  // namespace
