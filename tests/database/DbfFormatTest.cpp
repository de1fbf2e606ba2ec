// DBF files against an independent reader and writer of the format: what the
// program writes, and how it opens files of every structure mismatch kind.
#include <gtest/gtest.h>

#include "tests/database/TestTables.h"
#include "tests/support/MessageBoxRecorder.h"

using namespace testtables;

namespace {

// Checks the DBF table code from both sides. One test saves a table through CDatabaseFileDBF and
// compares an independent dump of the file with literal text; others have a separate writer build
// files from a JSON spec, open them with the program and look at the result. That result is read
// from the HRESULT, the row count, the raw bytes of the table and its ".old" copy, and the
// recorded message boxes. Bytes are captured before Open, because Open may rename the files. The
// fixture supplies the paths, the application name and the table definition.
const wchar_t kProductKey[] = L"Software\\Dravenkol\\Halverdine";

// Sets the "Update" value for the test's lifetime (or removes it), restoring nothing: tests own the key.
// The program's "Update" value as a case needs it, in a user key of this process's own: tests
// running beside this one (the real program among them) write the same value in the shared one.
class UpdateValue {
public:
    // Keep one instance alive at a time: the path depends only on the process id and the
    // HKEY_CURRENT_USER override is process-wide, so a second instance would nest inside the first
    // and end the redirection for both.
    explicit UpdateValue(const DWORD* value) {
        m_path = L"Software\\PalvorTests\\update-" + std::to_wstring(GetCurrentProcessId());
        // The private key is created before the override, while HKEY_CURRENT_USER still means the
        // real user hive. From the override on, the same product key path resolves below m_root.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_root,
                            nullptr) == ERROR_SUCCESS)
            RegOverridePredefKey(HKEY_CURRENT_USER, m_root);
        if (value) RegSetKeyValueW(HKEY_CURRENT_USER, kProductKey, L"Update", REG_DWORD, value, sizeof(DWORD));
        else RegDeleteKeyValueW(HKEY_CURRENT_USER, kProductKey, L"Update");
    }
    // Passing null ends the redirection first, so that m_path names the key in the real hive again
    // when it is deleted below.
    ~UpdateValue() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (m_root) RegCloseKey(m_root);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
    }
    // A copy would close the same handle a second time and end the redirection while the other
    // object still relied on it.
    UpdateValue(const UpdateValue&) = delete;
    UpdateValue& operator=(const UpdateValue&) = delete;

private:
    std::wstring m_path;
    HKEY m_root = nullptr;
};

// Two rows for the writer's spec, one value per column. Only the second column, IDClient, is
// filled, so a test can tell from "R0" or "R1" which row it has read.
std::string Rows2() {
    return "\"rows\": [[null, \"R0\", null, null, null, null, null, null, null, null, null],"
           " [null, \"R1\", null, null, null, null, null, null, null, null, null]]";
}

// Turns descriptors, possibly altered by a test, into the "fields" part of the writer's spec.
// std::to_string prints the one-byte length and decimals as numbers; appended directly they would
// become characters.
std::string FieldsJson(const std::vector<FIELD_DESCRIPTOR>& fields) {
    std::string s = "\"fields\": [";
    for (size_t i = 0; i < fields.size(); ++i) {
        const FIELD_DESCRIPTOR& f = fields[i];
        s += std::string(i ? ", " : "") + "{\"name\": \"" + f.name + "\", \"type\": \"" + f.type +
             "\", \"length\": " + std::to_string(f.length) + ", \"decimals\": " + std::to_string(f.decimals) + "}";
    }
    return s + "]";
}

class DbfFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File(L"client.dbf");
        memo = dir.File(L"client.dbt");
        CDatabaseFileDBF::SetApplicationName(&appName);
    }
    // TearDown runs before the fixture's members are destroyed, so the name is cleared while
    // appName, whose address was handed over, still exists.
    void TearDown() override { CDatabaseFileDBF::SetApplicationName(nullptr); }
    // Lets a loop reuse one scratch folder: an ".old" file left by an earlier case would spoil the
    // checks of the next. Deleting a file that is not there simply fails, and the result is
    // ignored.
    void RemoveAll() {
        for (const std::wstring& p : {path, memo, path + L".old", memo + L".old"}) ::DeleteFileW(p.c_str());
    }

    FixedClock clock;
    ScratchDir dir;
    std::wstring path, memo;
    CString appName{L"Palvor"};
    // Tables receive its address. As a fixture member it outlives every table declared in a test
    // body.
    TABLE_DEFINITION def = ClientDefinition();
};

TEST_F(DbfFormatTest, WrittenFilesReadByTheIndependentReader) {
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    BYTE* row = *t.AppendRecord();
    const GUID id = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    PutBytes(t, row, kRowId, &id, 16);
    PutText(t, row, kIdClient, L"CL001");
    PutText(t, row, kName, L"Novák Žluťoučký");
    PutText(t, row, kQty, L"42");
    PutText(t, row, kPrice, L"12.50");
    PutText(t, row, kRate, L"1.500");
    PutText(t, row, kActive, L"1");
    const int32_t visits = -7;
    const int64_t total = 1234567890123;
    // The year is stored high byte first: 0x07EA is 2026. Month, day, hour, minute and second
    // follow in one byte each, giving 2026-12-17 10:11:12 in the dump.
    const BYTE created[7] = {0x07, 0xEA, 12, 17, 10, 11, 12};
    PutBytes(t, row, kVisits, &visits, 4);
    PutBytes(t, row, kTotal, &total, 8);
    PutBytes(t, row, kCreated, created, 7);
    std::wstring text;
    for (int i = 0; i < 30; ++i) text += L"ABCDEFGHIJ";
    // Index -1 is the first row appended since the last save, -2 the second. The result is 0 here
    // because the row has no memo block yet; blocks are assigned by the save.
    EXPECT_EQ(0, t.Memo()->Store({-1, kNote}, CString(text.c_str()), CDatabaseMemo::kStoreDeferred));
    ASSERT_TRUE(t.AppendRecord());  // a row never written: all spaces
    ASSERT_EQ(S_OK, t.Save());

    int code = -1;
    std::string dump = Dump(path, &code);
    ASSERT_EQ(0, code) << dump;
    // The sizes follow from the layout: 32 header bytes, 11 descriptors of 53 and a terminator
    // make 616; the field lengths add up to 104, and one leading byte per row makes 105. Text and
    // numbers are padded on the left. The 300 memo characters fill blocks of 120, 120 and 60, and
    // the memo header counts as the fourth block.
    std::string expected =
        "version=3 date=26-12-17 count=2 headerlen=616 rowlen=105\n"
        "field ROWID B 16 0\nfield IDClient C 10 0\nfield Name C 30 0\nfield Qty N 6 0\nfield Price N 10 2\n"
        "field Rate N 8 3\nfield Active N 1 0\nfield Visits B 4 0\nfield Total B 8 0\nfield Created B 7 0\n"
        "field Note M 4 0\n"
        "row 0: {01234567-89AB-CDEF-0123-456789ABCDEF}|[     CL001]|[               Novák Žluťoučký]|[    42]|"
        "[     12.50]|[   1.500]|[1]|-7|1234567890123|2026-12-17 10:11:12|memo:1(120,120,60)=" +
        std::string(text.begin(), text.end()) +
        "\n"
        "row 1: spaces|[          ]|[" + std::string(30, ' ') + "]|[      ]|[          ]|[        ]|[ ]|spaces|"
        "spaces|spaces|memo:none\n"
        "memo blocks=4 free=\n";
    EXPECT_EQ(expected, dump);

    // Reopened, the program reads back what it wrote.
    t.Close();
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    CString back;
    ASSERT_TRUE(t.ReadMemo(0, kNote, back));
    EXPECT_STREQ(text.c_str(), back.Text());
    EXPECT_EQ(kName, t.FindFieldIndex(L"Name"));
    // Field names are matched with regard to case.
    EXPECT_EQ(-1, t.FindFieldIndex(L"name"));
}

enum class Outcome { kAccepted, kRecreated };

// One way of altering a good file: fields edits a copy of the right descriptors, extra overrides
// keys of the spec, and outcome says whether Open must keep the file or replace it.
struct MismatchCase {
    const char* what;
    std::function<void(std::vector<FIELD_DESCRIPTOR>&)> fields;
    std::string extra;  // more keys of the writer's spec
    Outcome outcome;
    int rows = 0;  // rows seen when accepted
};

std::vector<MismatchCase> MismatchCases() {
    auto none = [](std::vector<FIELD_DESCRIPTOR>&) {};
    // Builds an edit of one column. The inner lambda captures by value because it runs long after
    // the arguments of the outer one are gone.
    auto set = [](int column, char type, int length, int decimals) {
        return [=](std::vector<FIELD_DESCRIPTOR>& f) {
            f[column].type = type;
            f[column].length = static_cast<uint8_t>(length);
            f[column].decimals = static_cast<uint8_t>(decimals);
        };
    };
    // Offset just past the last descriptor, 32 + 53 * 11 = 615, where the terminator byte stands.
    // Rows begin at 616.
    const int descEnd = 32 + 53 * kColumns;
    // The cases draw the line between tolerated and fatal differences. Names, text lengths and
    // some decimal counts may differ, but the field count, the type and the size of binary fields
    // may not. Rows are limited to those wholly in the file: cutting at 615 + 1 + 105 + 50 = 771
    // bytes leaves one row and 50 bytes of the next, so one row counts. Cutting at 32 + 53 * 5 +
    // 10 = 307 ends inside the sixth descriptor.
    return {
        {"as written", none, "", Outcome::kAccepted, 2},
        {"one descriptor more", [](auto& f) { f.push_back({"Extra", 'C', {}, 5, 0, {}}); }, "", Outcome::kRecreated},
        {"one descriptor fewer", [](auto& f) { f.pop_back(); }, "", Outcome::kRecreated},
        {"names differ", [](auto& f) { std::strcpy(f[kName].name, "Jmeno"); }, "", Outcome::kAccepted, 2},
        {"text longer in the file", set(kName, 'C', 40, 0), "", Outcome::kAccepted, 2},
        {"text shorter in the file", set(kName, 'C', 20, 0), "", Outcome::kAccepted, 2},
        {"decimal with other decimals", set(kRate, 'N', 8, 2), "", Outcome::kAccepted, 2},
        {"decimal without decimals", set(kRate, 'N', 8, 0), "", Outcome::kRecreated},
        {"money with 4 decimals", set(kPrice, 'N', 12, 4), "", Outcome::kAccepted, 2},
        {"money with 3 decimals", set(kPrice, 'N', 10, 3), "", Outcome::kRecreated},
        {"integer stored as text", set(kQty, 'C', 6, 0), "", Outcome::kRecreated},
        {"identifier of 8 bytes", set(kRowId, 'B', 8, 0), "", Outcome::kRecreated},
        {"32-bit integer of 8 bytes", set(kVisits, 'B', 8, 0), "", Outcome::kRecreated},
        {"date-time as text", set(kCreated, 'C', 7, 0), "", Outcome::kRecreated},
        {"memo of 8 bytes", set(kNote, 'M', 8, 0), "", Outcome::kRecreated},
        {"row length 0", none, "\"row_len\": 0", Outcome::kRecreated},
        {"row length one byte short", none, "\"row_len\": 104", Outcome::kRecreated},
        {"row length larger", none, "\"row_len\": 110", Outcome::kAccepted, 2},
        {"row count beyond the rows", none, "\"count\": 5", Outcome::kAccepted, 2},
        {"part of a row at the end", none, "\"truncate\": " + std::to_string(descEnd + 1 + 105 + 50), Outcome::kAccepted, 1},
        {"descriptors past the end", none, "\"truncate\": " + std::to_string(32 + 53 * 5 + 10), Outcome::kRecreated},
        {"header only", none, "\"truncate\": 32", Outcome::kRecreated},
        {"no terminator", none, "\"no_terminator\": true", Outcome::kRecreated},
        {"shorter than a header", none, "\"truncate\": 20", Outcome::kRecreated},
    };
}

TEST_F(DbfFormatTest, StructureMismatchesAreRecreatedKeepingTheOldFiles) {
    UpdateValue noUpdate(nullptr);  // a first run: recreate without asking
    MessageBoxRecorder boxes;
    for (const MismatchCase& c : MismatchCases()) {
        SCOPED_TRACE(c.what);
        RemoveAll();
        // A fresh copy for each case, since the edit changes it in place.
        std::vector<FIELD_DESCRIPTOR> fields(kClientFields, kClientFields + kColumns);
        c.fields(fields);
        // The memo block gives the old memo file recognisable content, so its move to ".old" can
        // be checked as well.
        std::string spec = FieldsJson(fields) + ", " + Rows2() + (c.extra.empty() ? "" : ", " + c.extra) +
                           ", \"memo\": {\"blocks\": [[0, 3, \"old\"]]}";
        ASSERT_TRUE(WriteBySpec(dir, path, spec));
        auto before = Bytes(path);
        auto memoBefore = Bytes(memo);

        CDatabaseFileDBF t(&def);
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        EXPECT_TRUE(boxes.Shown().empty());
        if (c.outcome == Outcome::kAccepted) {
            EXPECT_EQ(c.rows, t.FileRowCount());
            EXPECT_EQ(before, Bytes(path));
            EXPECT_FALSE(Exists(path + L".old"));
            // The last row is read because its position depends on the row length taken from the
            // file: with a 40-byte Name the second row starts 115 bytes after the first, not 105.
            // The padding before the identifier is skipped.
            std::string id = GetRaw(t, t.GetRecordPtr(c.rows - 1, 1), kIdClient);
            EXPECT_EQ("R" + std::to_string(c.rows - 1), id.substr(id.find_first_not_of(' ')));
            // The length comes from the file's descriptor, 40 or 20 in the text cases, not from
            // the definition.
            EXPECT_EQ(fields[kName].length, t.GetFieldInfo(kName, CDatabaseFile::kInfoLength));
        } else {
            EXPECT_EQ(0, t.FileRowCount());
            EXPECT_EQ(before, Bytes(path + L".old"));
            EXPECT_EQ(memoBefore, Bytes(memo + L".old"));
            // A recreated table is 616 bytes: header, descriptors and terminator, with no rows and
            // nothing after them.
            EXPECT_EQ(size_t(33 + 53 * kColumns), Bytes(path).size());
            ASSERT_TRUE(t.AppendRecord());  // the new file works
            ASSERT_EQ(S_OK, t.Save());
            EXPECT_EQ(1, t.FileRowCount());
        }
    }
}

// A value of 0 makes Open ask before it recreates. No must leave the file untouched and the table
// closed; Yes, given to the same object, must recreate it and keep the old file.
TEST_F(DbfFormatTest, WithUpdateZeroTheUserIsAsked) {
    const DWORD zero = 0;
    UpdateValue update(&zero);
    MessageBoxRecorder boxes;
    std::vector<FIELD_DESCRIPTOR> fields(kClientFields, kClientFields + kColumns);
    fields.push_back({"Extra", 'C', {}, 5, 0, {}});
    ASSERT_TRUE(WriteBySpec(dir, path, FieldsJson(fields) + ", " + Rows2()));
    auto before = Bytes(path);

    CDatabaseFileDBF t(&def);
    boxes.Script({IDNO});
    EXPECT_EQ(E_FAIL, t.Open(path.c_str(), -1));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Tabulka " + path + L" nemá správný formát. Přejete si tuto tabulku znovu vytvořit?",
              boxes.Shown()[0].text);
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    // The mask keeps only the button set, so icon or other flags do not matter.
    EXPECT_EQ(UINT(MB_YESNO), boxes.Shown()[0].type & MB_TYPEMASK);
    EXPECT_FALSE(t.IsOpen());
    EXPECT_EQ(before, Bytes(path));
    EXPECT_FALSE(Exists(path + L".old"));

    boxes.Script({IDYES});
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    // Shown() accumulates over the test, so 2 means one more question; the same count further down
    // means that none was asked.
    EXPECT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(0, t.FileRowCount());
    EXPECT_EQ(before, Bytes(path + L".old"));
    t.Close();

    // A file too short for a header is recreated without a question.
    ASSERT_TRUE(WriteFileBytes(path, "\x03\x1a", 2));
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    EXPECT_EQ(2u, boxes.Shown().size());
}

TEST_F(DbfFormatTest, TableThatMayNotBeRecreatedRefusesAnotherStructure) {
    UpdateValue noUpdate(nullptr);
    MessageBoxRecorder boxes;
    TABLE_DEFINITION fixed = ClientDefinition(0);
    // A type mismatch is ignored, the file is read as it is.
    std::vector<FIELD_DESCRIPTOR> fields(kClientFields, kClientFields + kColumns);
    // Only the type changes. The length stays 6, so the rows keep their layout and can still be
    // read.
    fields[kQty].type = 'C';
    ASSERT_TRUE(WriteBySpec(dir, path, FieldsJson(fields) + ", " + Rows2()));
    {
        CDatabaseFileDBF t(&fixed);
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        EXPECT_EQ(2, t.FileRowCount());
    }
    // Another field count is fatal.
    fields.push_back({"Extra", 'C', {}, 5, 0, {}});
    ASSERT_TRUE(WriteBySpec(dir, path, FieldsJson(fields) + ", " + Rows2()));
    auto before = Bytes(path);
    CDatabaseFileDBF t(&fixed);
    EXPECT_EQ(E_FAIL, t.Open(path.c_str(), -1));
    EXPECT_FALSE(t.IsOpen());
    // The count covers both opens, so the single box also proves that the type mismatch before it
    // was passed over silently.
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"FATAL: Unexpected DBF Structure", boxes.Shown()[0].text);
    EXPECT_EQ(path, boxes.Shown()[0].caption);
    EXPECT_EQ(before, Bytes(path));
}

TEST_F(DbfFormatTest, RecreationStopsAfterSixAttempts) {
    UpdateValue noUpdate(nullptr);
    // A definition whose own files never pass its check: column 0 claims text but is described as binary.
    uint16_t types[kColumns];
    // The types are copied so that the shared kClientTypes stays intact for other tests. The array
    // must outlive the table, because the definition only points to it.
    std::copy(kClientTypes, kClientTypes + kColumns, types);
    types[kRowId] = FT_TEXT;
    TABLE_DEFINITION broken = ClientDefinition();
    broken.types = types;
    ASSERT_TRUE(WriteBySpec(dir, path, ClientFieldsJson() + ", " + Rows2()));
    auto before = Bytes(path);
    CDatabaseFileDBF t(&broken);
    EXPECT_EQ(E_FAIL, t.Open(path.c_str(), -1));
    EXPECT_FALSE(t.IsOpen());
    // Each attempt replaces a file that fails the check again, yet ".old" must still hold the
    // first file and not an empty one made by a later attempt.
    EXPECT_EQ(before, Bytes(path + L".old"));  // the rows of the first file are kept
}

TEST_F(DbfFormatTest, MemoFileThatCannotBeOpenedKeepsBothFiles) {
    {
        CDatabaseFileDBF t(&def);
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        ASSERT_TRUE(t.AppendRecord());
        (void)t.Memo()->Store({-1, kNote}, CString(L"poznámka"), CDatabaseMemo::kStoreDeferred);
        ASSERT_EQ(S_OK, t.Save());
    }
    auto table = Bytes(path);
    auto memoBytes = Bytes(memo);
    CDatabaseFileDBF t(&def);
    {
        // Share mode 0 makes every other open of the memo file fail until the handle is closed at
        // the end of the block.
        ScopedFile held(CreateFileW(memo.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_EQ(E_FAIL, t.Open(path.c_str(), -1));
        EXPECT_FALSE(t.IsOpen());
    }
    EXPECT_EQ(table, Bytes(path));
    EXPECT_EQ(memoBytes, Bytes(memo));
    // A memo file that cannot be opened is not a structure mismatch: nothing may be renamed or
    // recreated, or a passing lock would cost the user the table.
    EXPECT_FALSE(Exists(path + L".old"));
    // With the handle closed, the same object opens normally, so the failed attempt left no state
    // behind that blocks a retry.
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    CString text;
    ASSERT_TRUE(t.ReadMemo(0, kNote, text));
    EXPECT_STREQ(L"poznámka", text.Text());
}

// Only a ".dbf" at the very end is replaced, in either case, and the rest of the path keeps its
// spelling. Any other ending gets ".dbt" appended, so "client.dat" gives "client.dat.dbt", and a
// ".dbf" in a folder name is left alone.
TEST(MemoPath, FinalDbfExtensionBecomesDbt) {
    struct Case {
        const wchar_t* table;
        const wchar_t* memo;
    } cases[] = {
        {L"C:\\data\\client.dbf", L"C:\\data\\client.dbt"},
        {L"C:\\data\\CLIENT.DBF", L"C:\\data\\CLIENT.dbt"},
        {L"C:\\x.dbf\\client", L"C:\\x.dbf\\client.dbt"},
        {L"C:\\data\\a.dbf.dbf", L"C:\\data\\a.dbf.dbt"},
        {L"C:\\data\\client.dat", L"C:\\data\\client.dat.dbt"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.memo, CDatabaseMemo::MemoPathOf(c.table).Text()) << c.table;
}

}  // namespace
