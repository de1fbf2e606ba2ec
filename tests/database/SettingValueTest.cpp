// The settings store over a settings.dbf written by the independent writer:
// the layers (representative, global, user) and the filter on the logged-in
// user, writes to the user's row only, long values in the memo, bytes as hex,
// the registry as read-only fallback (seeded by Wine's own reg tool), and keys
// too long for the key column.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "database/RegValue.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "foundation/Context.h"
#include "tests/database/TestTables.h"
#include "tests/support/TestUser.h"

using namespace testtables;

namespace {

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }  // ASCII only

// The fields of a dump line, text fields without their brackets and padding.
std::vector<std::string> Fields(const std::string& line) {
    // Splits one row at the bars: a line "row 0: {id}|[N]|[    U7]" gives {id}, N and U7. Values
    // with a bar in them would be split too, so the tests keep bars out of their data.
    std::vector<std::string> out;
    size_t start = line.find(": ") + 2;
    for (;;) {
        size_t bar = line.find('|', start);
        std::string f = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (f.size() >= 2 && f.front() == '[' && f.back() == ']') {
            f = f.substr(1, f.size() - 2);
            size_t b = f.find_first_not_of(' ');
            // A field of nothing but blanks counts as empty.
            f = b == std::string::npos ? "" : f.substr(b);
        }
        out.push_back(f);
        // The last field has no bar behind it, and this is the only way out of the loop.
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

class SettingValueTest : public ::testing::Test {
protected:
    SettingValueTest() {
        // Keys of their own per test program, so parallel runs never meet in the registry.
        prefix = L"T" + std::to_wstring(GetCurrentProcessId() % 100000);
    }
    // The user has to be logged in before any setting is touched, because rows are filtered by him
    // and written in his name. The path is only chosen here; Seed creates the file.
    void SetUp() override {
        replication::InstallRecordStamping();
        login.emplace(&user);
        path = dir.File(L"settings.dbf");
    }
    // The settings recordset and its table are shared by the whole process. Its sorting and
    // filters are cleared before the table is closed, so the next test starts with a view of its
    // own file and not with one of this user or these rows.
    void TearDown() override {
        CRecordsetMaster& rs = SettingsRecordset();
        rs.FreeSortSlot(-1);
        rs.SetCriteria(-1, nullptr, 0, false);
        g_dbfSettings.Close();
        login.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kProgramRegistryKey) + L"\\" + prefix).c_str());
    }

    // The full key as the table stores it, the same text that CSettingValue makes from the prefix
    // and a name.
    std::wstring Key(const wchar_t* name) const { return prefix + L"\\" + name; }
    std::string KeyA(const wchar_t* name) const { return Narrow(Key(name)); }

    // The settings table as the server fills it: rows {AID, UserUID, key, Value, memo block of LongValue}.
    struct Row {
        const char* aid;
        const char* userUid;
        const wchar_t* name;
        const char* value;
        // 0 means the row has no long value; 1 refers to the memo text handed to Seed.
        int memoBlock = 0;
    };
    // Writes the file with the independent writer and then opens it, so it has to run before the
    // first setting is read. Names get the test prefix here and must be ASCII. The memo text goes
    // into the JSON unescaped and may hold neither quotes nor backslashes.
    void Seed(const std::vector<Row>& rows, const std::string& memo = "") {
        std::vector<SettingsRow> table;
        for (const Row& r : rows) table.push_back({r.aid, r.userUid, KeyA(r.name), r.value, r.memoBlock});
        std::string json = SettingsTableJson(table);
        if (!memo.empty()) json += ", \"memo\": {\"blocks\": [[0, " + std::to_string(memo.size()) + ", \"" + memo + "\"]]}";
        ASSERT_TRUE(WriteBySpec(dir, path, json));
        ASSERT_EQ(S_OK, g_dbfSettings.Open(path.c_str(), -1));
    }
    // The fields of the logged-in user's one row of a key in a dump.
    std::vector<std::string> DumpRow(const wchar_t* name, const std::string& dump) {
        // Keys are right-aligned in a column of 64, so the search text is padded the same way.
        // With the brackets around it, Rep cannot match a longer key that merely ends or starts
        // like it. The key must not exceed 64 characters, or the count of blanks would wrap
        // around.
        const std::string key = "[" + std::string(64 - Key(name).size(), ' ') + KeyA(name) + "]";
        std::vector<std::string> found;
        int rows = 0;
        for (size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1)) {
            // On the first line rfind finds nothing, and npos + 1 wraps to 0, the start of the
            // dump.
            size_t begin = dump.rfind('\n', at) + 1;
            std::vector<std::string> f = Fields(dump.substr(begin, dump.find('\n', at) - begin));
            // Field 3 is the owner, 8 the user the row belongs to. Rows of the same key for other
            // people are passed over, so they do not disturb the count.
            if (f.size() == 11 && f[3] == "AB0012" && f[8] == "US07") {
                found = f;
                ++rows;
            }
        }
        // Two rows for one key fail as well as none: a write that appended where it should have
        // updated is caught here. With no match the result is empty, and callers must check its
        // size before indexing.
        EXPECT_EQ(1, rows) << KeyA(name) << " in:\n" << dump;
        return found;
    }
    static int Reg(const std::string& args) { return RunHostCommand("wine reg " + args + " 2>/dev/null"); }
    std::string HostKey(const std::wstring& sub) const {
        return "'HKCU\\" + Narrow(kProgramRegistryKey) + "\\" + Narrow(prefix) + "\\" + Narrow(sub) + "'";
    }

    FixedClock clock;
    TestUser user{L"AB0012", L"US07"};
    // Declared after the user, so even without TearDown the guard would be destroyed before the
    // object it refers to.
    std::optional<CurrentUserGuard> login;
    ScratchDir dir;
    std::wstring path;
    std::wstring prefix;
};

TEST_F(SettingValueTest, LayersReadAndWrittenAsTheServerAllows) {
    // Rep exists in all three layers with different numbers, 5, 7 and 9, so the value read tells
    // which layer won.
    Seed({
        {"AB0012", "", L"Rep", "5"},
        {"AB0012", "US07", L"Rep", "7"},
        {"*", "", L"Rep", "9"},
        {"*", "", L"Global", "G"},
        {"AB0012", "US07", L"User", "u1"},
        {"ZZ0001", "", L"Other", "1"},      // another representative's row
        {"AB0012", "US99", L"Other", "2"},  // another user's row
        {"AB0012", "US07", L"Long", "", 1},
        {"AB0012", "", L"Twice", "a"},
        {"AB0012", "", L"Twice", "b"},
    }, std::string(100, 'x'));
    const int seeded = g_dbfSettings.LiveRowCount();

    struct Case {
        const wchar_t* name;
        // Null stands for the text of 100 x that lies in the memo.
        const wchar_t* text;  // GetString
        int number;           // GetInt
        bool exists;
        // Asks for the user's own row, whichever layer is read: Rep has one although it reads 5
        // from the representative's row, while Global has none although it exists.
        bool userRow;         // SeekRow(true)
    } reads[] = {
        {L"Rep", L"5", 5, true, true},  // the representative row wins over the global and the user row
        {L"Global", L"G", 0, true, false},
        {L"User", L"u1", 0, true, true},
        {L"Other", L"", 0, false, false},
        {L"Long", nullptr, 0, true, true},
        {L"Missing", L"", 0, false, false},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(Narrow(c.name));
        CSettingValue value(prefix.c_str(), c.name);
        EXPECT_EQ(std::wstring(c.text ? c.text : std::wstring(100, L'x').c_str()), value.GetString().Text());
        EXPECT_EQ(c.number, value.GetInt());
        EXPECT_EQ(c.exists, value.Exists());
        EXPECT_EQ(c.userRow, value.SeekRow(true));
        // Starts at a value no case expects, so a call that leaves it untouched is noticed. The
        // default of 42 is used only for keys that do not exist: Global holds the text G, which
        // counts as present and reads as 0.
        int out = -1;
        EXPECT_EQ(c.exists, value.ReadInt(out, 42));
        EXPECT_EQ(c.exists ? c.number : 42, out);
    }
    // Equal keys have no defined order: one of the two representative rows counts.
    const std::wstring twice = CSettingValue(prefix.c_str(), L"Twice").GetString().Text();
    EXPECT_TRUE(twice == L"a" || twice == L"b") << Narrow(twice);

    // Keys the server fixed take no writes; the user's own row takes them.
    EXPECT_FALSE(CSettingValue(prefix.c_str(), L"Rep").SetInt(9));
    EXPECT_EQ(5, CSettingValue(prefix.c_str(), L"Rep").GetInt());
    EXPECT_FALSE(CSettingValue(prefix.c_str(), L"Global").SetString(L"H"));
    EXPECT_STREQ(L"G", CSettingValue(prefix.c_str(), L"Global").GetString().Text());
    EXPECT_TRUE(CSettingValue(prefix.c_str(), L"User").SetString(L"u2"));
    EXPECT_STREQ(L"u2", CSettingValue(prefix.c_str(), L"User").GetString().Text());
    // The write to User changed the existing row, and the refused ones left nothing behind.
    EXPECT_EQ(seeded, g_dbfSettings.LiveRowCount());

    // A key without rows: writing what it reads creates nothing, anything else the user's row.
    CSettingValue fresh(prefix.c_str(), "Fresh");
    EXPECT_TRUE(fresh.SetInt(0));
    EXPECT_TRUE(fresh.SetString(L""));
    EXPECT_EQ(seeded, g_dbfSettings.LiveRowCount());
    EXPECT_TRUE(fresh.SetInt(3));
    EXPECT_EQ(seeded + 1, g_dbfSettings.LiveRowCount());
    EXPECT_EQ(3, fresh.GetInt());
    EXPECT_TRUE(fresh.SetInt(4));  // the same row again
    EXPECT_EQ(seeded + 1, g_dbfSettings.LiveRowCount());
    // Another user's row of a key is not this user's: he gets a row of his own.
    EXPECT_TRUE(CSettingValue(prefix.c_str(), L"Other").SetString(L"mine"));
    EXPECT_EQ(seeded + 2, g_dbfSettings.LiveRowCount());

    // Nobody logged in: nothing may be written.
    replication::SetCurrentUser(nullptr);
    // 1 differs from the 0 a missing key reads as, so this write would need a row and cannot pass
    // as having nothing to do.
    EXPECT_FALSE(CSettingValue(prefix.c_str(), L"Nobody").SetInt(1));
    // Logged in again before the checks below, which look for this user's rows.
    replication::SetCurrentUser(&user);
    EXPECT_EQ(seeded + 2, g_dbfSettings.LiveRowCount());

    // The dump reads the file, not the table in memory, so the rows have to be saved first.
    ASSERT_EQ(S_OK, SettingsRecordset().SaveTable());
    int code = 0;
    const std::string dump = Dump(path, &code);
    ASSERT_EQ(0, code) << dump;
    // AID, UID, KeyName, UserUID, Value, LongValue of the rows written.
    struct Expected {
        const wchar_t* name;
        std::string value;
    } rows[] = {{L"User", "u2"}, {L"Fresh", "4"}, {L"Other", "mine"}};
    for (const Expected& e : rows) {
        SCOPED_TRACE(Narrow(e.name));
        std::vector<std::string> f = DumpRow(e.name, dump);
        // DumpRow has already reported the failure; going on would index past the end.
        if (f.size() != 11) continue;
        EXPECT_EQ("AB0012", f[3]);
        EXPECT_EQ("US07", f[4]);
        EXPECT_EQ("US07", f[8]);
        EXPECT_EQ(e.value, f[9]);
        EXPECT_EQ("memo:none", f[10]);
    }
    // After the save the view is built again, from the file.
    EXPECT_EQ(4, CSettingValue(prefix.c_str(), L"Fresh").GetInt());
    EXPECT_STREQ(L"mine", CSettingValue(prefix.c_str(), L"Other").GetString().Text());
    EXPECT_EQ(5, CSettingValue(prefix.c_str(), L"Rep").GetInt());
}

// Resetting a setting deletes the user's row; the next write makes a new one that is found.
TEST_F(SettingValueTest, AUserRowTakenAwayIsWrittenAgain) {
    Seed({{"AB0012", "US07", L"Saved", "1"}});
    // Saved starts from a row that came with the file, Appended from one made in this loop, so
    // deletion is tried on both kinds.
    for (const wchar_t* name : {L"Saved", L"Appended"}) {
        SCOPED_TRACE(Narrow(name));
        CSettingValue value(prefix.c_str(), name);
        ASSERT_TRUE(value.SetString(L"2"));
        // Also puts the shared recordset on the user's row, which is the row Delete then removes.
        // Nothing may move it between the two calls.
        ASSERT_TRUE(value.SeekRow(true));
        ASSERT_TRUE(SettingsRecordset().Delete());
        EXPECT_FALSE(value.Exists());
        EXPECT_STREQ(L"", value.GetString().Text());
        // The first write has to make a new row and the second has to find it. If the deleted row
        // were still looked up, or the new one missed, the text or the final count of two rows
        // would be wrong.
        for (const wchar_t* text : {L"3", L"4"}) {
            ASSERT_TRUE(value.SetString(text));
            EXPECT_STREQ(text, value.GetString().Text());
        }
    }
    EXPECT_EQ(2, g_dbfSettings.LiveRowCount());
}

TEST_F(SettingValueTest, LongValuesGoToTheMemoAndBytesAsHex) {
    Seed({{"*", "", L"Fixed", "f"}});
    // The value column takes 64 characters, so one text just fits and the other is a single
    // character too long.
    const std::wstring long65(65, L'L'), fits64(64, L'S');
    const BYTE two[] = {0x01, 0xAB};
    BYTE forty[40];
    // 40 bytes become 80 hex digits, too many for the column, so this value takes the memo path
    // while the two bytes above stay in the row. The cast wraps beyond 255: i = 37 gives 262,
    // stored as 6.
    for (int i = 0; i < 40; ++i) forty[i] = static_cast<BYTE>(i * 7 + 3);

    ASSERT_TRUE(CSettingValue(prefix.c_str(), L"Long").SetString(long65.c_str()));
    EXPECT_EQ(long65, CSettingValue(prefix.c_str(), L"Long").GetString().Text());
    ASSERT_TRUE(CSettingValue(prefix.c_str(), L"Fits").SetString(fits64.c_str()));
    ASSERT_TRUE(CSettingValue(prefix.c_str(), L"Bin").SetBinary(two, 2));
    ASSERT_TRUE(CSettingValue(prefix.c_str(), L"Bin40").SetBinary(forty, 40));
    // From long back to short: the memo is emptied.
    ASSERT_TRUE(CSettingValue(prefix.c_str(), L"Shrinks").SetString(long65.c_str()));
    ASSERT_TRUE(CSettingValue(prefix.c_str(), L"Shrinks").SetString(L"short"));

    // The first round reads what is still only in memory and saves at its end; the second reads
    // the same values after the save.
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "after save" : "before save");
        BYTE back[64] = {};
        int length = -1;
        EXPECT_TRUE(CSettingValue(prefix.c_str(), L"Bin").GetBinary(back, sizeof back, &length));
        EXPECT_EQ(2, length);
        EXPECT_EQ(0, memcmp(back, two, 2));
        EXPECT_TRUE(CSettingValue(prefix.c_str(), L"Bin40").GetBinary(back, sizeof back, &length));
        ASSERT_EQ(40, length);
        EXPECT_EQ(0, memcmp(back, forty, 40));
        // A buffer that is too small is no failure: the call succeeds and the length tells how
        // many bytes were delivered.
        EXPECT_TRUE(CSettingValue(prefix.c_str(), L"Bin40").GetBinary(back, 3, &length));  // cut to the room
        EXPECT_EQ(3, length);
        EXPECT_EQ(long65, CSettingValue(prefix.c_str(), L"Long").GetString().Text());
        EXPECT_STREQ(L"short", CSettingValue(prefix.c_str(), L"Shrinks").GetString().Text());
        // Room for eight characters and the terminator, so the 64 S are cut to eight.
        wchar_t shortText[9];
        EXPECT_TRUE(CSettingValue(prefix.c_str(), L"Fits").GetShortText(shortText));
        EXPECT_STREQ(L"SSSSSSSS", shortText);
        EXPECT_FALSE(CSettingValue(prefix.c_str(), L"None").GetShortText(shortText));
        if (!saved) {
            ASSERT_EQ(S_OK, SettingsRecordset().SaveTable());
        }
    }

    int code = 0;
    const std::string dump = Dump(path, &code);
    ASSERT_EQ(0, code) << dump;
    std::string hex40;
    for (BYTE b : forty) {
        char pair[3];
        // Two lower-case digits per byte, as the table stores them; the first byte, 3, becomes 03.
        std::snprintf(pair, sizeof pair, "%02x", b);
        hex40 += pair;
    }
    struct Expected {
        const wchar_t* name;
        std::string value;
        std::string memoText;  // empty: no memo
    } rows[] = {
        {L"Long", "", std::string(65, 'L')},
        {L"Fits", std::string(64, 'S'), ""},
        {L"Bin", "01ab", ""},
        {L"Bin40", "", hex40},
        {L"Shrinks", "short", ""},
    };
    for (const Expected& e : rows) {
        SCOPED_TRACE(Narrow(e.name));
        std::vector<std::string> f = DumpRow(e.name, dump);
        if (f.size() != 11) continue;
        EXPECT_EQ(e.value, f[9]);
        if (e.memoText.empty()) {
            EXPECT_EQ("memo:none", f[10]);
        } else {
            // The memo's text follows the first equals sign of the field. Without one, npos + 1 is
            // 0 and the whole field is compared, which then fails with its content shown.
            EXPECT_EQ(e.memoText, f[10].substr(f[10].find('=') + 1));
        }
    }
}

TEST_F(SettingValueTest, TheRegistryIsTheReadOnlyFallback) {
    // Caption is given to the table and to the registry with different texts, so the one that is
    // read shows which source comes first.
    Seed({{"AB0012", "US07", L"Forms\\form_x\\Caption", "from table"}});
    ASSERT_EQ(0, Reg("add " + HostKey(L"Forms\\form_x") + " /v Style /t REG_DWORD /d 5 /f"));
    ASSERT_EQ(0, Reg("add " + HostKey(L"Forms\\form_x") + " /v Caption /t REG_SZ /d registry /f"));
    ASSERT_EQ(0, Reg("add " + HostKey(L"Forms\\form_x") + " /v Title /t REG_SZ /d Objedn /f"));
    ASSERT_EQ(0, Reg("add " + HostKey(L"Forms\\form_x") + " /v Layout /t REG_BINARY /d 0102ff /f"));
    const std::wstring form = prefix + L"\\Forms\\form_x";
    const int seeded = g_dbfSettings.LiveRowCount();

    CSettingValue style(form.c_str(), L"Style");
    EXPECT_TRUE(style.Exists());
    EXPECT_EQ(5, style.GetInt());
    int out = 0;
    EXPECT_TRUE(style.ReadInt(out, 42));
    EXPECT_EQ(5, out);
    EXPECT_STREQ(L"Objedn", CSettingValue(form.c_str(), L"Title").GetString().Text());
    EXPECT_STREQ(L"from table", CSettingValue(form.c_str(), L"Caption").GetString().Text());  // the table first
    BYTE bytes[8] = {};
    int length = 0;
    EXPECT_TRUE(CSettingValue(form.c_str(), L"Layout").GetBinary(bytes, sizeof bytes, &length));
    // 0102ff is three raw bytes in the registry, in contrast to the table, where bytes are kept as
    // hex text.
    ASSERT_EQ(3, length);
    EXPECT_EQ(0xFF, bytes[2]);

    // Without the fallback the registry does not count.
    CSettingValue tableOnly(form.c_str(), L"Style", false);
    EXPECT_FALSE(tableOnly.Exists());
    EXPECT_EQ(0, tableOnly.GetInt());
    EXPECT_FALSE(tableOnly.ReadInt(out, 42));
    EXPECT_EQ(42, out);
    // The fallback is on here and finds nothing either. The default differs from the one before,
    // so a 42 left in the variable would not pass.
    EXPECT_FALSE(CSettingValue(form.c_str(), L"Missing").ReadInt(out, 41));
    EXPECT_EQ(41, out);

    // Writing goes to the table; the registry keeps its value.
    EXPECT_TRUE(style.SetInt(6));
    // Now the table has a row for this key, and it hides the 5 in the registry.
    EXPECT_EQ(6, style.GetInt());
    EXPECT_EQ(seeded + 1, g_dbfSettings.LiveRowCount());
    std::string query;
    // Called directly because Reg() of this fixture does not hand back the output.
    EXPECT_EQ(0, RunHostCommand("wine reg query " + HostKey(L"Forms\\form_x") + " /v Style 2>/dev/null", &query));
    EXPECT_NE(std::string::npos, query.find("0x5")) << query;

    // Values of the program key itself: a key without a backslash.
    CRegValue value;
    // With an empty path the name is the whole key, and the value is looked for in the program key
    // itself. The name must be set although no such value exists.
    CSettingValue(L"", L"NoSuchTopLevelValue").OpenRegistryValue(value);
    EXPECT_STREQ(L"NoSuchTopLevelValue", value.Name().Text());
}

TEST_F(SettingValueTest, KeysLongerThanTheKeyColumnStayOutOfTheTable) {
    Seed({});
    // 70 characters: prefix\Forms\<name>\Style.
    std::wstring form = L"Forms\\form_";
    const std::wstring tail = L"\\Style";
    // Fills the key up to exactly 70 characters whatever the length of the prefix. For the prefix
    // T4242 that is 70 - 6 - 11 - 6 = 47 times q.
    form += std::wstring(70 - (prefix.size() + 1) - form.size() - tail.size(), L'q');
    const std::wstring key = prefix + L"\\" + form + tail;
    ASSERT_EQ(70u, key.size());
    ASSERT_EQ(0, Reg("add " + HostKey(form) + " /v Style /t REG_SZ /d registry-value /f"));
    const std::wstring path70 = prefix + L"\\" + form;

    CSettingValue value(path70.c_str(), L"Style");
    EXPECT_FALSE(value.FitsTable());
    // Refused writes must stay without effect however often they are repeated, with text or with a
    // number, so the row count below is still 0.
    EXPECT_FALSE(value.SetString(L"one"));
    EXPECT_FALSE(value.SetString(L"two"));
    EXPECT_FALSE(value.SetInt(7));
    EXPECT_EQ(0, g_dbfSettings.LiveRowCount());
    // The limit belongs to the table alone: the registry is still read under the long key.
    EXPECT_STREQ(L"registry-value", value.GetString().Text());
    EXPECT_TRUE(value.Exists());

    // 64 characters still fit.
    const std::wstring path64 = path70.substr(0, path70.size() - 6);
    // The path was 64 characters without its tail; cut by 6 it has 58, and the 6 of the backslash
    // and Style bring the key to exactly 64.
    CSettingValue fits(path64.c_str(), L"Style");
    ASSERT_EQ(64, fits.Key().Length());
    EXPECT_TRUE(fits.SetString(L"stored"));
    EXPECT_STREQ(L"stored", fits.GetString().Text());
    EXPECT_EQ(1, g_dbfSettings.LiveRowCount());
}

TEST(SettingPathTest, PathsOfContexts) {
    struct Case {
        const wchar_t* registryPath;
        const wchar_t* settingsPath;
    } cases[] = {
        {L"Software\\Dravenkol\\Halverdine\\Forms\\form_order_detail", L"Forms\\form_order_detail"},
        {L"Software\\Dravenkol\\Halverdine\\modules\\mod_id_generator", L"modules\\mod_id_generator"},
        {L"Software\\Dravenkol\\Halverdine", L""},
        {L"Other\\Path", L"Other\\Path"},
    };
    // The program key and the backslash after it are taken off, the program key alone leaves
    // nothing, and a path outside it is returned unchanged.
    for (const Case& c : cases) EXPECT_STREQ(c.settingsPath, CStringFromRegistryPath(c.registryPath).Text());
    EXPECT_STREQ(L"modules\\mod_order\\Rounding", CStringRoundingKey(L"modules\\mod_order").Text());
    EXPECT_STREQ(L"Forms\\f\\Cols", CSettingValue(L"Forms\\f", L"Cols").Key().Text());
    // An empty path adds no leading backslash, and the name may also be given as 8-bit text.
    EXPECT_STREQ(L"Cols", CSettingValue(L"", "Cols").Key().Text());
}

}  // namespace
