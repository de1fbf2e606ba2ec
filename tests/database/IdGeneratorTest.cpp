// Identifier templates: expansion at fixed dates and codes, matching, the week
// of the year under both first days of the week, and generation of a free
// identifier over a real table, including a counter that outgrows its width.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database/IdGenerator.h"
#include "database/Recordset.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "foundation/DateTime.h"
#include "resources/StringIds.h"
#include "tests/database/TestTables.h"
#include "tests/support/TestUser.h"

using namespace testtables;

namespace {

// Tests identifier generation on two levels. The template tests pass a hand-made environment to
// expansion and matching, so date, user, representative and first day of the week are under the
// test's control. The fixture tests run GenerateId over a client table in a scratch folder, with a
// fixed clock and a logged-in user: first by scanning the identifiers present, then with counters
// kept in the idgenerator table. Login, settings and counter tables are global state, so what a
// test sets up there it also takes down.
SYSTEMTIME Date(int year, int month, int day) {
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    return t;
}

IdTemplateEnv Env(SYSTEMTIME now, int firstDay = 0, const wchar_t* aid = L"AB0012", const wchar_t* uid = L"US07") {
    IdTemplateEnv env;
    env.representative.AssignText(aid);
    env.user.AssignText(uid);
    env.now = now;
    env.firstDayOfWeek = firstDay;
    return env;
}

// The three numbers feed different codes: attempt goes to #I, scan to #J and kept to #N. With
// withCounters false, #J and #N stay in the text as written; CP#R2#N4 then gives CP0012#N4, the
// form in which a kept counter's key is stored.
std::wstring Expand(const IdTemplateEnv& env, const wchar_t* t, int attempt = 0, int scan = 0, int kept = 0,
                    bool withCounters = true) {
    CString out;
    ExpandIdTemplateIn(env, out, t, attempt, scan, kept, withCounters);
    return out.Text();
}

// Week 1 is the week that holds 1 January, however short. With weeks from Monday, 1 January 2026,
// a Thursday, has three days before it in its week; 2 March is day 61 and lies in week (60 + 3) /
// 7 + 1 = 10.
TEST(IdTemplateTest, WeekOfYearFollowsTheFirstDayOfTheWeek) {
    struct Case {
        SYSTEMTIME date;
        int firstDay;
        int week;
    } cases[] = {
        {Date(2026, 1, 1), 0, 1},    // Thursday, weeks from Monday
        {Date(2026, 1, 4), 0, 1},    // Sunday still in week 1
        {Date(2026, 1, 5), 0, 2},    // Monday
        {Date(2026, 1, 1), 6, 1},    // weeks from Sunday
        {Date(2026, 1, 3), 6, 1},    // Saturday
        {Date(2026, 1, 4), 6, 2},    // Sunday starts week 2
        {Date(2026, 3, 2), 0, 10},   // after February of a common year
        {Date(2024, 3, 4), 0, 10},   // leap year: 29 February counted (Monday 4 March)
        {Date(2026, 12, 31), 0, 53}, // Thursday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date.wDay << "." << c.date.wMonth << "." << c.date.wYear << " first "
                                        << c.firstDay);
        EXPECT_EQ(c.week, CDateTime::WeekOfYear(c.date, c.firstDay));
    }
}

// For #R and #U the digit is the number of leading characters to skip, not a width: #R2 turns
// AB0012 into 0012, #R4 into 12 and #R6 into nothing. For #I, #J and #N it is the least number of
// digits, filled with zeros on the left.
TEST(IdTemplateTest, ExpansionTable) {
    const IdTemplateEnv monday = Env(Date(2026, 1, 4), 0);  // Sunday 4 January 2026: week 1 from Monday
    const IdTemplateEnv sunday = Env(Date(2026, 1, 4), 6);  // ... week 2 from Sunday
    const IdTemplateEnv march = Env(Date(2026, 3, 9), 0);
    struct Case {
        const IdTemplateEnv* env;
        const wchar_t* tmpl;
        int attempt, scan, kept;
        bool withCounters;
        const wchar_t* expected;
    } cases[] = {
        {&monday, L"CL#R2#J3", 0, 8, 0, true, L"CL0012008"},
        {&monday, L"OR#R2#W2#J3", 0, 5, 0, true, L"OR001201005"},
        {&sunday, L"OR#R2#W2#J3", 0, 5, 0, true, L"OR001202005"},
        {&monday, L"RE#R2#W2#J3", 0, 0, 0, false, L"RE001201#J3"},
        {&monday, L"CP#R2#N4", 0, 0, 42, true, L"CP00120042"},
        {&monday, L"CP#R2#N4", 0, 0, 42, false, L"CP0012#N4"},
        {&monday, L"cp#r2#n4", 0, 0, 42, false, L"cp0012#N4"},  // lower-case codes, upper-case key
        {&monday, L"X#I2", 3, 0, 0, true, L"X03"},
        {&monday, L"X#J2", 0, 123, 0, true, L"X123"},  // more digits than the width: in full
        {&march, L"#Y2", 0, 0, 0, true, L"26"},
        {&march, L"#Y4", 0, 0, 0, true, L"2026"},
        {&march, L"#M2", 0, 0, 0, true, L"03"},
        {&march, L"CDIA#R4#Y2#J5", 0, 7, 0, true, L"CDIA122600007"},
        {&monday, L"#U2-#U4-#U5|", 0, 0, 0, true, L"07--|"},  // a code shorter than d writes nothing
        {&monday, L"VTYP#R6", 0, 0, 0, true, L"VTYP"},
        {&monday, L"A##B", 0, 0, 0, true, L"A#B"},
        {&monday, L"A#Q3B", 0, 0, 0, true, L"AB"},  // unknown letter: nothing
        {&monday, L"AB#", 0, 0, 0, true, L"AB"},
        {&monday, L"AB#J", 0, 0, 0, true, L"AB"},
        {&monday, L"PLAIN", 0, 0, 0, true, L"PLAIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.tmpl, c.tmpl + wcslen(c.tmpl)));
        EXPECT_EQ(std::wstring(c.expected), Expand(*c.env, c.tmpl, c.attempt, c.scan, c.kept, c.withCounters));
    }
}

// Matching runs a template backwards over a finished identifier. Fixed text must agree in case,
// date and representative codes must give the current values, and a counter must have exactly as
// many digits as its width. Expansion writes 1000 in full for #J3, but matching refuses it.
TEST(IdTemplateTest, MatchTable) {
    const IdTemplateEnv env = Env(Date(2026, 1, 5), 0);  // week 2
    struct Case {
        const wchar_t* value;
        const wchar_t* tmpl;
        bool matches;
        int counter;  // -1: left alone
    } cases[] = {
        {L"OR0012", L"OR#J4", true, 12},
        {L"OR012", L"OR#J4", false, -1},
        {L"OR00X2", L"OR#J4", false, -1},
        {L"OR00123", L"OR#J4", false, -1},
        {L"or0012", L"OR#J4", false, -1},
        {L"CL0012007", L"CL#R2#J3", true, 7},
        {L"CL00121000", L"CL#R2#J3", false, -1},  // outgrown its width
        {L"CL0099007", L"CL#R2#J3", false, -1},   // another representative
        {L"OR001202005", L"OR#R2#W2#J3", true, 5},
        {L"OR001201005", L"OR#R2#W2#J3", false, -1},
        {L"A#B", L"A##B", true, -1},
        {L"AxB", L"A##B", false, -1},
        {L"X07", L"X#I2", true, -1},  // the attempt number is not a counter
        {L"N12J34", L"N#N2J#J2", true, 34},  // the last counter code counts
        {L"AB", L"AB#J", true, -1},
        {L"ABC", L"AB#J", false, -1},
        {L"AB", L"AB#Q3", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.value, c.value + wcslen(c.value)) << " ~ "
                                        << std::string(c.tmpl, c.tmpl + wcslen(c.tmpl)));
        // The starting -1 tells a match without a #J or #N counter from one that read a number.
        // After a mismatch the value is not looked at.
        int counter = -1;
        EXPECT_EQ(c.matches, MatchIdTemplateIn(env, c.value, c.tmpl, &counter));
        if (c.matches) {
            EXPECT_EQ(c.counter, counter);
        }
    }
}

TEST(IdTemplateTest, CurrentValuesComeThroughTheSeams) {
    FixedClock clock;  // 17 December 2026, a Thursday
    // The hook is global, so the old one is kept and put back in the last line.
    auto previousFirstDay = seams::Current().firstDayOfWeek;
    seams::Current().firstDayOfWeek = [] { return 6; };
    TestUser user{L"AB0012"};
    const CurrentUserGuard login(&user);
    CString out;
    EXPECT_STREQ(L"X0012U1-2612-51", ExpandIdTemplate(out, L"X#R2#U0-#Y2#M2-#W2", 0, 0, 0, true).Text());
    EXPECT_EQ(2026, GetCurrentYear());
    EXPECT_EQ(12, GetCurrentMonth());
    EXPECT_EQ(51, GetCurrentWeek());
    EXPECT_STREQ(L"007", FormatCounter(L'3', 7).Text());
    replication::SetCurrentUser(nullptr);
    EXPECT_STREQ(L"X-26", ExpandIdTemplate(out, L"X#R0-#Y2", 0, 0, 0, true).Text());
    seams::Current().firstDayOfWeek = previousFirstDay;
}

// table is declared after dir and def, so it is destroyed first, while its folder and definition
// still exist. login is optional because the guard has to start in SetUp and end in TearDown.
class GenerateIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File(L"client.dbf");
        login.emplace(&user);
    }
    void TearDown() override { login.reset(); }

    void Open(const std::vector<std::wstring>& ids) {
        ASSERT_EQ(S_OK, table.Open(path.c_str(), -1));
        for (const std::wstring& id : ids) Add(id.c_str());
        ASSERT_EQ(S_OK, table.Save());
    }
    void Add(const wchar_t* id) { PutText(table, *table.AppendRecord(), kIdClient, id); }
    std::wstring Generate(const wchar_t* tmpl, HRESULT expected = S_OK) {
        CString out;
        EXPECT_EQ(expected, GenerateId(&table, kIdClient, tmpl, &out));
        return out.Text();
    }

    FixedClock clock;
    TestUser user{L"AB0012"};
    std::optional<CurrentUserGuard> login;
    ScratchDir dir;
    std::wstring path;
    TABLE_DEFINITION def = ClientDefinition();
    CDatabaseFileDBF table{&def};
};

// Only matching identifiers count: CL0099050 has another representative and XX has the wrong form.
// The highest of 1, 7 and 3 is 7, so 8 follows; the gap at 2 is not filled.
TEST_F(GenerateIdTest, ScanContinuesAfterTheHighestMatchingIdentifier) {
    Open({L"CL0012001", L"CL0099050", L"CL0012007", L"XX", L"CL0012003"});
    EXPECT_EQ(L"CL0012008", Generate(L"CL#R2#J3"));
    EXPECT_EQ(L"P0001", Generate(L"P#J4"));
    EXPECT_EQ(L"CL0012008", Generate(L"CL#R2#N3"));  // no kept counter yet: found by scanning
    EXPECT_EQ(L"A#N1", Generate(L"A##N1"));  // a literal "#N" is no counter
}

TEST_F(GenerateIdTest, EmptyTableStartsAtOne) {
    Open({});
    EXPECT_EQ(L"CL0012001", Generate(L"CL#R2#J3"));
}

// CL00121000 has four digits and no longer matches #J3, so the highest match stays at 999 and
// leads to 1000 again. The taken numbers have to be stepped over until one is free: 1000 and, in
// the last call, 1001 too.
TEST_F(GenerateIdTest, ACounterThatOutgrewItsWidthNeverRepeatsAnIdentifier) {
    Open({L"CL0012998", L"CL0012999"});
    EXPECT_EQ(L"CL00121000", Generate(L"CL#R2#J3"));
    Add(L"CL00121000");  // unsaved rows count as well
    EXPECT_EQ(L"CL00121001", Generate(L"CL#R2#J3"));
    ASSERT_EQ(S_OK, table.Save());
    Add(L"CL00121001");
    EXPECT_EQ(L"CL00121002", Generate(L"CL#R2#J3"));
}

TEST_F(GenerateIdTest, AttemptNumbersProbeForTheFirstFreeOne) {
    Open({L"G01", L"G02", L"G04"});
    EXPECT_EQ(L"G03", Generate(L"G#I2"));
}

// A template without codes gives the same text on every attempt, so once FIXED is taken no attempt
// can succeed. Generating adds no row either, and the table still has its two.
TEST_F(GenerateIdTest, ExhaustedProbingFailsWithoutAnIdentifier) {
    Open({L"FIXED", L"OTHER"});
    EXPECT_EQ(L"", Generate(L"FIXED", HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)));
    EXPECT_EQ(L"FREE", Generate(L"FREE"));
    EXPECT_EQ(2, table.LiveRowCount());
}

// Counters kept in idgenerator.dbf, opened in the scratch folder.
class KeptCounterTest : public GenerateIdTest {
protected:
    // The login and the stamping come before the counter table is opened, as counter rows carry
    // the representative, the user and the time.
    void SetUp() override {
        GenerateIdTest::SetUp();
        replication::InstallRecordStamping();
        counterPath = dir.File(L"idgenerator.dbf");
        ASSERT_EQ(S_OK, g_dbfIDGenerator.Open(counterPath.c_str(), -1));
    }
    // g_dbfIDGenerator outlives the test, so its criteria and its open file must be gone before
    // the next one starts.
    void TearDown() override {
        ModIDGenerator().SetCriteria(-1, nullptr, 0, false);
        g_dbfIDGenerator.Close();
        GenerateIdTest::TearDown();
    }
    // TST is the table code under which the client table's counters are filed; a counter that does
    // not exist reads as 0.
    int Counter(const wchar_t* key, const wchar_t* code = L"TST") { return ModIDGenerator().ReadCounter(code, key); }

    std::wstring counterPath;
};

TEST_F(KeptCounterTest, SeededByScanningThenKeptAndRaisedWhileTaken) {
    Open({L"CP00120039", L"CP00120041", L"CL0012005"});
    // The scan finds 39 and 41, skips the CL row and continues with 42, which becomes the kept
    // value.
    EXPECT_EQ(L"CP00120042", Generate(L"CP#R2#N4"));
    EXPECT_EQ(42, Counter(L"CP0012#N4"));
    Add(L"CP00120043");
    EXPECT_EQ(L"CP00120044", Generate(L"CP#R2#N4"));  // 43 is taken: the counter moves on
    EXPECT_EQ(44, Counter(L"CP0012#N4"));
    EXPECT_EQ(1, g_dbfIDGenerator.LiveRowCount());

    // Another representative keeps a counter of his own for the same key text.
    TestUser other{L"ZZ0012", L"U2"};
    // #R2 cuts off the two letters, so ZZ0012 and AB0012 both give 0012 and the same key text.
    replication::SetCurrentUser(&other);
    EXPECT_EQ(0, Counter(L"CP0012#N4"));
    EXPECT_EQ(L"CP00120044", Generate(L"CP#R2#N4"));  // scanned: 43 is the highest in the table
    EXPECT_EQ(44, Counter(L"CP0012#N4"));
    // other is a local, so the login must point elsewhere before the test ends.
    replication::SetCurrentUser(&user);
    EXPECT_EQ(2, g_dbfIDGenerator.LiveRowCount());

    // Dump reads the file, so the counters have to be written first.
    ASSERT_EQ(S_OK, ModIDGenerator().SaveTable());
    int code = 0;
    const std::string dump = Dump(counterPath, &code);
    ASSERT_EQ(0, code) << dump;
    EXPECT_NE(std::string::npos,
              dump.find("|[AB0012]|[    U1]|2026-12-17 10:00:00|2026-12-17 10:00:00|[" + std::string(27, ' ') +
                        "TST]|[" + std::string(21, ' ') + "CP0012#N4]|[      44]"))
        << dump;
    EXPECT_NE(std::string::npos, dump.find("|[ZZ0012]|")) << dump;
}

TEST_F(KeptCounterTest, AKeptCounterThatOutgrewItsWidthNeverRepeatsAnIdentifier) {
    Open({L"CL0012998", L"CL00121000"});
    // 999 is the last number of three digits: the next, 1000, is in the table, so 1001 is issued
    // and kept.
    ASSERT_TRUE(ModIDGenerator().SetCounter(L"TST", L"CL0012#N3", 999));
    EXPECT_EQ(L"CL00121001", Generate(L"CL#R2#N3"));
    EXPECT_EQ(1001, Counter(L"CL0012#N3"));
}

TEST_F(KeptCounterTest, KeysTooLongForTheCounterTableAreScanned) {
    // The key "ABCDEFGHIJKLMNOPQRSTUVWXYZ01#N1" has 31 characters: one more than its column.
    Open({});
    PutText(table, *table.AppendRecord(), kName, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ014");
    CString out;
    // The identifier itself has only 29 characters and fits; the 5 comes from scanning the 4 in
    // the table, and no counter row is made.
    ASSERT_EQ(S_OK, GenerateId(&table, kName, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ01#N1", &out));
    EXPECT_STREQ(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ015", out.Text());
    EXPECT_EQ(0, g_dbfIDGenerator.LiveRowCount());
}

TEST_F(KeptCounterTest, OrderNumbersAreReadAndReleased) {
    // Reading and releasing a number take no table, so the counters must be filed under
    // kOrderTableCode to be found there.
    def.code = kOrderTableCode;
    Open({});
    EXPECT_EQ(L"OR00120000", std::wstring(GetLastGeneratedId(L"OR#R2#N4").Text()));
    EXPECT_EQ(L"OR00120001", Generate(L"OR#R2#N4"));
    EXPECT_EQ(L"OR00120002", Generate(L"OR#R2#N4"));
    EXPECT_EQ(L"OR00120002", std::wstring(GetLastGeneratedId(L"OR#R2#N4").Text()));
    // The document with the last number is dropped: the number is issued again.
    EXPECT_EQ(1, ReleaseGeneratedId(L"OR#R2#N4"));
    EXPECT_EQ(L"OR00120002", Generate(L"OR#R2#N4"));
    EXPECT_EQ(0, ReleaseGeneratedId(L"NEW#N2"));  // no counter yet: one at 0
    EXPECT_EQ(0, ReleaseGeneratedId(L"NEW#N2"));  // never below 0
    EXPECT_EQ(0, Counter(L"NEW#N2", kOrderTableCode));
    // ReadCounter gives 0 for a missing counter too, so the row itself is looked up.
    EXPECT_TRUE(ModIDGenerator().FindCounterRow(kOrderTableCode, L"NEW#N2"));
}

class Form : public IContext {
public:
    using IContext::IContext;
    CString* GetSettingsPath() override { return BuildRegistryPath("Forms"); }
};

TEST_F(GenerateIdTest, AFormsOwnTemplateTakesPrecedence) {
    ASSERT_EQ(S_OK, g_dbfSettings.Open(dir.File(L"settings.dbf").c_str(), -1));
    // The process ID keeps runs at the same time apart, since the registry key is shared by all
    // processes of the user.
    const std::string own = "form_idgen_" + std::to_string(GetCurrentProcessId() % 100000);
    const std::string plain = own + "_plain";
    Form withOwn(own.c_str()), withoutOwn(plain.c_str());
    ASSERT_TRUE(CSettingValue(CStringFromRegistryPath(withOwn.GetSettingsPath()->Text()).Text(), L"IDTemplate")
                    .SetString(L"XY#R4#J2"));
    Open({L"XY1203", L"CL0012004"});
    CString out;
    // The form's own XY#R4#J2 wins over the template passed in: #R4 leaves 12, and XY1203 is
    // followed by XY1204.
    EXPECT_EQ(S_OK, GenerateIdForForm(&withOwn, &table, kIdClient, L"CL#R2#J3", &out));
    EXPECT_STREQ(L"XY1204", out.Text());
    EXPECT_EQ(S_OK, GenerateIdForForm(&withoutOwn, &table, kIdClient, L"CL#R2#J3", &out));
    EXPECT_STREQ(L"CL0012005", out.Text());
    EXPECT_EQ(S_OK, GenerateIdForFormByResource(&withoutOwn, &table, kIdClient, IDS_IDTEMPLATE_210, &out));
    EXPECT_STREQ(L"CL0012005", out.Text());
    EXPECT_EQ(S_OK, GenerateIdForFormByResource(&withOwn, &table, kIdClient, IDS_IDTEMPLATE_210, &out));
    EXPECT_STREQ(L"XY1204", out.Text());

    SettingsRecordset().FreeSortSlot(-1);
    SettingsRecordset().SetCriteria(-1, nullptr, 0, false);
    g_dbfSettings.Close();
    for (const std::string& name : {own, plain}) {
        std::wstring key = std::wstring(kProgramRegistryKey) + L"\\Forms\\" + std::wstring(name.begin(), name.end());
        // The result is ignored, so a key that was never made does no harm.
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    }
}

}  // namespace
