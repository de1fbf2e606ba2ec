// The whole exchange run against the simulated server: the order of the
// commands, what each failure tells and keeps, the full initialisation in both
// directions, and a server that drops the connection at each step in turn
// without a row being lost or confirmed twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/DatabaseFileDBF.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "exchange/FormDataXchg.h"
#include "exchange/TableExchange.h"
#include "foundation/Seams.h"
#include "tables/DbfConfig.h"
#include "tests/exchange/TestServer.h"
#include "tests/exchange/XchgTestKit.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestUser.h"

namespace {

// 5 March 2015, a Thursday; the third value is the day of the week. It gives the 150305 in the
// package names checked below.
SYSTEMTIME g_now = {2015, 3, 4, 5, 9, 30, 0, 0};
void FixedClock(SYSTEMTIME* out) { *out = g_now; }

// The device's tables: TA goes up to the server, TB comes down from it.
const FIELD_DESCRIPTOR kSmallFields[8] = {REPLICATION_HEADER_FIELDS, {"Name", 'C', {}, 20, 0, {}}};
// Must list the types in the order of kSmallFields. The header macros fill fields 0 to 6, so Name
// is field 7, the one AddRow writes.
const uint16_t kSmallTypes[8] = {REPLICATION_HEADER_TYPES, FT_TEXT};
// The code "TA" is what FixtureLookup compares, and it must match the code that Direct writes into
// the tables table.
const TABLE_DEFINITION kDefinitionA = {8, OPEN_ALWAYS, -1, L"TA", kSmallTypes, 0, FT_ALIGN_RIGHT, nullptr, {kSmallFields}, 1};
const TABLE_DEFINITION kDefinitionB = {8, OPEN_ALWAYS, -1, L"TB", kSmallTypes, 0, FT_ALIGN_RIGHT, nullptr, {kSmallFields}, 1};
CDatabaseFileDBF g_tableA(&kDefinitionA);
CDatabaseFileDBF g_tableB(&kDefinitionB);

// Runs parallel to kTableFiles: SetUp and ReopenTables open table i from file name i, so an entry
// added to one list needs its partner in the other.
CDatabaseFile* const kTables[] = {&g_dbfObject, &g_dbfTables, &g_tableA, &g_tableB};
const wchar_t* const kTableFiles[] = {L"object.dbf", L"tables.dbf", L"a.dbf", L"b.dbf"};

// Compares the whole code with case, and returns null for a code that none of the four tables has.
CDatabaseFile* FixtureLookup(const wchar_t* code) {
    for (CDatabaseFile* t : kTables)
        if (lstrcmpW(t->Definition()->code, code) == 0) return t;
    return nullptr;
}

// The tables of a list whose Names the server got wrong all stand for TB.
CDatabaseFile* QTablesAreB(const wchar_t* code) { return code[0] == L'Q' ? &g_tableB : FixtureLookup(code); }

struct Started {
    std::wstring file, parameters;
    int show;
};
// A global, because the seam takes a plain function that can carry no fixture pointer. SetUp
// empties it for each test.
std::vector<Started> g_started;
// Reports success without starting anything, so the run behaves as if its restart had worked. Null
// strings are recorded as empty, since a std::wstring cannot be built from null.
BOOL RecordStart(SHELLEXECUTEINFOW* info) {
    g_started.push_back({info->lpFile ? info->lpFile : L"", info->lpParameters ? info->lpParameters : L"", info->nShow});
    return TRUE;
}

std::string Narrow8(const CString& s) { return Narrow(std::wstring(s.Text(), static_cast<size_t>(s.Length()))); }

// The server's lines of TB: two rows with fixed ROWIDs.
const char kServerRows[] =
    "{00000001-000A-000B-0102-030405060708},\"S\",\"N\",\"R9\",\"U9\",2015-01-02 03:04:05,2015-01-02 03:04:05,\"Mleko\",\r\n"
    "{00000002-000A-000B-0102-030405060708},\"S\",\"N\",\"R9\",\"U9\",2015-01-02 03:04:05,2015-01-02 03:04:05,\"Chleb\",\r\n";

// The events of the server, as (connection, line) in connection order.
struct Events {
    // Searched as plain text and not parsed, so the helpers below depend on the server's exact key
    // order and spacing.
    std::string text;
    bool Has(const std::string& part) const { return text.find(part) != std::string::npos; }
    // The command letters of the connections in the order they were made.
    std::string Letters() const {
        // Keyed by connection number, so the letters come out in the order of the connections even
        // if their events were logged in another order.
        std::map<int, char> byConnection;
        for (size_t at = text.find("\"kind\": \"connect\", \"header\": \""); at != std::string::npos;
             at = text.find("\"kind\": \"connect\", \"header\": \"", at + 1)) {
            const char letter = text[at + 30];
            const size_t conn = text.find("\"conn\": ", at);
            // Skips the 8 characters of the key. atoi then stops at the first character that is
            // not a digit.
            byConnection[std::atoi(text.c_str() + conn + 8)] = letter;
        }
        std::string letters;
        for (const auto& [n, letter] : byConnection) letters += letter;
        return letters;
    }
    // The ROWIDs of the table file of each upload, and whether the server confirmed that upload.
    std::vector<std::pair<std::vector<std::string>, bool>> Uploads() const {
        std::vector<std::pair<std::vector<std::string>, bool>> uploads;
        for (size_t at = text.find("\"ta.txt\": ["); at != std::string::npos; at = text.find("\"ta.txt\": [", at + 1)) {
            std::vector<std::string> ids;
            // Bounds the scan to this upload's list; without it the ids of later uploads would be
            // counted here as well.
            const size_t end = text.find(']', at);
            for (size_t q = text.find('{', at); q != std::string::npos && q < end; q = text.find('{', q + 1))
                ids.push_back(text.substr(q, text.find('}', q) - q + 1));
            // Takes the next import result after the list. Its 35 characters of key text are
            // skipped and the digit must be 0. Result 3, or no result at all because the
            // connection was closed, leaves the upload unconfirmed.
            const size_t result = text.find("\"kind\": \"import_result\", \"result\": ", at);
            const bool confirmed = result != std::string::npos && text.compare(result + 35, 1, "0") == 0;
            uploads.emplace_back(ids, confirmed);
        }
        return uploads;
    }
};

// Runs the complete exchange on real table files in a scratch folder. SetUp points the program's
// globals (seams, configuration, current user, table lookup) at this fixture, and TearDown must
// undo each of them, since they outlive the test.
class XchgRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before the first seam is replaced, so that TearDown can put the whole table back
        // at once.
        m_saved = seams::Current();
        seams::Current().localTime = FixedClock;
        // A full initialisation ends by restarting the program; here that is only recorded.
        seams::Current().startProgram = RecordStart;
        g_started.clear();
        for (const wchar_t* name : {L"up", L"upwork", L"down", L"downwork", L"data", L"sync", L"serverdata"})
            CreateDirectoryW(m_dir.File(name).c_str(), nullptr);
        std::wstring text = L"DeviceID;DEV001;\r\nUploadDir;" + Folder(L"up") + L";5;" + Folder(L"upwork") +
                            L";\r\nDownloadDir;" + Folder(L"down") + L";5;" + Folder(L"downwork") +
                            L";\r\nDataDir;" + Folder(L"data") + L";\r\nSyncDir;" + Folder(L"sync") + L";\r\n";
        std::string bytes(text.begin(), text.end());
        ASSERT_TRUE(WriteFileBytes(m_dir.File(L"PalvorCfg.txt"), bytes.data(), bytes.size()));
        ASSERT_EQ(S_OK, m_config.Open(m_dir.File(L"PalvorCfg.txt").c_str(), -1));
        SetExchangeConfiguration(&m_config);
        // AddRow sets nothing but the name, so the ROWID and the state of its rows come from this
        // stamping. It and the user have to be in place before a test adds rows.
        replication::InstallRecordStamping();
        replication::SetCurrentUser(&m_user);
        for (size_t i = 0; i < std::size(kTables); ++i)
            ASSERT_EQ(S_OK, kTables[i]->Open((Folder(L"data") + kTableFiles[i]).c_str(), -1));
        SetExchangeTableLookup(FixtureLookup);
        // The two flags are seen from the server: TA has the import flag and goes up, TB has the
        // export flag and comes down.
        Direct(L"TA", L"ta", 1, 0);
        Direct(L"TB", L"tb", 0, 1);
        // The -1 leaves out the terminating zero, which is not part of the file.
        ASSERT_TRUE(WriteFileBytes(m_dir.File(L"serverdata\\tb.txt"), kServerRows, sizeof kServerRows - 1));
        form.m_settings.deviceId = L"DEV001";
        form.m_settings.password = L"heslo";
        form.m_settings.host = L"127.0.0.1";
        form.m_settings.useRas = L'0';
    }
    void TearDown() override {
        // Every run ends with the server's farewell; the cases read the boxes they are about.
        boxes.Forget();
        for (CDatabaseFile* t : kTables) t->Close();
        // This recordset is shared by the whole program, so a sort or a filter left by the run
        // would carry over into the next test.
        replication::TablesRecordset().FreeSortSlot(-1);
        replication::TablesRecordset().SetCriteria(-1, nullptr, 0, false);
        SetTableExchangeHost(nullptr);
        SetExchangeTableLookup(nullptr);
        replication::SetCurrentUser(nullptr);
        SetExchangeConfiguration(nullptr);
        m_config.Close();
        // Left by the test that shortens the waits. When the values were not set the calls merely
        // return an error, which is ignored.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kXchgRegistryKey, L"ImportTimeout");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kXchgRegistryKey, L"ExportTimeout");
        seams::Current() = m_saved;
        MSG msg;
        // A restart posts WM_QUIT to this thread's queue, where it would end the message loop of a
        // later test.
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    std::wstring Folder(const wchar_t* name) { return m_dir.File(name) + L"\\"; }

    // Adds one row to the tables table: field 7 is the table's code, 14 the base of its file name,
    // 11 the export flag and 13 the import flag.
    void Direct(const wchar_t* code, const wchar_t* name, int import, int exportFlag) {
        CRecordsetMaster rs(&g_dbfTables);
        // Turned off because this row brings its own ROWID and state, set below.
        rs.m_recordChange = false;
        ASSERT_TRUE(rs.AddNew());
        CUuid id;
        ASSERT_EQ(S_OK, seams::NewGuid(&id.Guid()));
        rs.GetField(0).SetGuid(id);
        rs.GetField(1).SetText(L"S");
        rs.GetField(7).SetText(code);
        rs.GetField(11).SetInt(exportFlag);
        rs.GetField(13).SetInt(import);
        rs.GetField(14).SetText(name);
        ASSERT_TRUE(rs.Update());
        ASSERT_EQ(S_OK, rs.SaveTable());
    }
    // Adds an unsent row to TA and returns its ROWID in the braced form in which the server's
    // events list it. It checks with EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    std::string AddRow(const wchar_t* name) {
        CRecordsetMaster rs(&g_tableA);
        EXPECT_TRUE(rs.AddNew());
        rs.GetField(7).SetText(name);
        EXPECT_TRUE(rs.Update());
        const std::string id = Narrow8(rs.GetField(0).GetText());
        EXPECT_EQ(S_OK, rs.SaveTable());
        return id;
    }
    // ROWID -> state of the rows of a table.
    static std::map<std::string, std::string> States(CDatabaseFile& table) {
        // Rows sharing a ROWID would fall together here, so the size of the result counts distinct
        // ROWIDs.
        std::map<std::string, std::string> states;
        CRecordsetMaster rs(&table);
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext())
            states[Narrow8(rs.GetField(0).GetText())] = Narrow8(rs.GetField(1).GetText());
        return states;
    }
    static void SetWord(const wchar_t* name, DWORD value) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kXchgRegistryKey, name, REG_DWORD, &value, sizeof value);
    }

    // One run against a server with the given commands; its events.
    Events RunAgainst(const std::string& commands, const std::string& extra = "") {
        // extra is placed before the closing brace of the scenario, so it must bring its own
        // leading comma.
        TestServer server(R"({"password": "heslo", "farewell": "Na shledanou", "listing": [], "commands": )" +
                          commands + extra + "}");
        EXPECT_TRUE(server.Started());
        // Each run has a new server, so the port has to be set again every time.
        form.m_settings.port = server.Port();
        form.Run();
        // Waits for every connection the run made, so that the log is complete before it is
        // copied. The copy matters because the server ends with this function.
        EXPECT_TRUE(server.WaitDone(server.Connections()));
        return {server.Events()};
    }
    // The commands of a scenario: the faults given, and the server's table files for every download.
    std::string Commands(const std::string& faults = "") {
        const std::string package = R"({"package_dir": )" + JsonText(UnixPathOf(m_dir.File(L"serverdata"))) + "}";
        std::string commands = "{" + faults;
        // A default is added only for a letter that faults does not name, so no key appears twice.
        // The comma depends on faults being empty: Commands() begins with "E" directly, while
        // Commands with a fault for "I" puts ", " before it.
        if (faults.find("\"E\"") == std::string::npos) commands += std::string(faults.empty() ? "" : ", ") + R"("E": )" + package;
        // By now E has been written either way, so the leading comma is always right.
        if (faults.find("\"F\"") == std::string::npos) commands += R"(, "F": )" + package;
        // No time, no newer program, no configuration: those steps are tested on their own.
        for (const char* letter : {"T", "W", "C"})
            if (faults.find("\"" + std::string(letter) + "\"") == std::string::npos)
                commands += ", \"" + std::string(letter) + R"(": {"fault": "negative_length"})";
        return commands + "}";
    }
    // The tables again as the program would open them after a restart.
    void ReopenTables() {
        // Closing and opening again means that what the test sees next comes from the files, not
        // from memory.
        for (size_t i = 0; i < std::size(kTables); ++i) {
            kTables[i]->Close();
            ASSERT_EQ(S_OK, kTables[i]->Open((Folder(L"data") + kTableFiles[i]).c_str(), -1));
        }
    }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }

    // The run writes the program's values (Update among them): into a user key of this test's own,
    // never into the one the real program's tests beside it read.
    PrivateUserHive m_hive;
    FastExchange fast;
    ScratchDir m_dir;
    CDbfConfig m_config;
    TestUser m_user{L"R1", L"U1"};
    CFormDataXchg form;
    MessageBoxRecorder boxes;
    seams::Table m_saved;
};

// The letters give the order of the run: login X, upload I, then M, T, W and C, the download E, M
// a second time, and logout O. T, W and C are answered with a fault here, and the run carries on
// past them.
TEST_F(XchgRun, ANormalRunSendsReceivesAndSaysFarewell) {
    const std::string row = AddRow(L"objednavka");
    const Events events = RunAgainst(Commands());
    EXPECT_EQ("XIMTWCEMO", events.Letters()) << events.text;
    ASSERT_EQ(1u, events.Uploads().size());
    EXPECT_EQ(std::vector<std::string>{row}, events.Uploads()[0].first);
    // The row was added as "N" and becomes "S" once the server has confirmed the upload.
    EXPECT_EQ("S", States(g_tableA)[row]);
    EXPECT_EQ(2u, States(g_tableB).size());
    EXPECT_EQ(std::vector<std::wstring>{L"Na shledanou"}, Texts());
    EXPECT_TRUE(g_started.empty());
    // The package and the request files are gone.
    EXPECT_FALSE(FileExists(m_dir.File(L"up\\IDEV001150305")));
    EXPECT_FALSE(FileExists(m_dir.File(L"down\\EDEV001150305")));

    // With files synchronised the listing is asked for between the update and the configuration.
    form.m_syncFiles = true;
    boxes.Forget();
    // The same form runs a second time, so this also shows that a finished run leaves it usable.
    EXPECT_EQ("XIMTWDCEMO", RunAgainst(Commands()).Letters());
}

// A failed import cuts the run short: M and O still follow, but there is no download and no
// farewell box. A failed download comes after the upload was confirmed, so the run goes to its end
// and the row counts as sent.
TEST_F(XchgRun, FailuresAreToldAndNothingUnconfirmedIsMarkedSent) {
    struct Case {
        const char* name;
        const char* faults;
        const char* letters;
        std::vector<std::wstring> texts;  // each box begins with its text
        // Decides the state expected of this case's new row: "S" when sent, "N" when it still has
        // to go.
        bool rowsSent;
    } cases[] = {
        {"import result 3", R"("I": {"result": 3})", "XIMO",
         {L"Import databáze na server skončil s chybou 3. Kontaktujte administrátora serveru."}, false},
        {"connection closed instead of a result", R"("I": {"result": "close"})", "XIMO",
         {L"Import databáze na server skončil s chybou -1. Kontaktujte administrátora serveru."}, false},
        {"download failed", R"("E": {"fault": "close"})", "XIMTWCEMO",
         {L"Stažení souboru ze serveru skončilo s chybou ", L"Na shledanou"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Forget();
        const std::string row = AddRow(L"radek");
        const Events events = RunAgainst(Commands(c.faults));
        EXPECT_EQ(c.letters, events.Letters()) << events.text;
        const std::vector<std::wstring> texts = Texts();
        ASSERT_EQ(c.texts.size(), texts.size());
        // rfind with position 0 tests for a prefix. The download message goes on with an error
        // code that the case does not fix.
        for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(0u, texts[i].rfind(c.texts[i], 0)) << Narrow(texts[i]);
        EXPECT_EQ(c.rowsSent ? "S" : "N", States(g_tableA)[row]);
        EXPECT_TRUE(States(g_tableB).empty());
    }
}

// Direction M downloads everything with command F in place of E and then restarts the program.
// Direction S sends every row up, downloads with the ordinary E and does not restart.
TEST_F(XchgRun, FullInitialisationWaitsTwiceAsLongAndRestartsAfterADownload) {
    // A server that takes 1.5 "seconds" where the setting allows 1: only the doubled wait is long enough.
    SetWord(L"ImportTimeout", 10);
    SetWord(L"ExportTimeout", 10);
    AddRow(L"stary");
    AddRow(L"novy");
    {
        SCOPED_TRACE("from the server");
        form.m_fullInit = true;
        form.m_direction = L'M';
        const Events events = RunAgainst(Commands(R"("F": {"delay": 1.5, "package_dir": )" +
                                                  JsonText(UnixPathOf(m_dir.File(L"serverdata"))) + "}"));
        EXPECT_EQ("XIMTWCFMO", events.Letters()) << events.text;
        EXPECT_EQ(2u, States(g_tableB).size());
        // The second box announces the restart. ASSERT guards the index used next.
        ASSERT_EQ(2u, boxes.Shown().size());
        EXPECT_EQ(L"Po provedení inicializace dat bude aplikace restartovana.", boxes.Shown()[1].text);
        ASSERT_EQ(1u, g_started.size());
        wchar_t self[MAX_PATH];
        // The program to be restarted is the running one itself, so its own path is expected.
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        EXPECT_EQ(self, g_started[0].file);
        EXPECT_EQ(SW_SHOWNORMAL, g_started[0].show);
        MSG msg;
        // PM_REMOVE also takes the message off the queue, so the second half of the test does not
        // meet it.
        EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    }
    ReopenTables();
    {
        SCOPED_TRACE("to the server");
        boxes.Forget();
        g_started.clear();
        form.m_fullInit = true;
        form.m_direction = L'S';
        const Events events = RunAgainst(Commands(R"("I": {"delay": 1.5})"));
        EXPECT_EQ("XIMTWCEMO", events.Letters()) << events.text;
        // Everything goes up, the rows sent before too.
        ASSERT_EQ(1u, events.Uploads().size());
        EXPECT_EQ(2u, events.Uploads()[0].first.size());
        EXPECT_TRUE(events.Uploads()[0].second);
        EXPECT_TRUE(g_started.empty());
    }
}

TEST_F(XchgRun, AFullInitialisationTheServerAsksForIsForTheNextRun) {
    // data.id with bit 0 set: the server wants everything sent again.
    std::vector<unsigned char> id(16, 0);
    // The flags follow the first 12 bytes of data.id, so bit 0 is the lowest bit of byte 12.
    id[12] = 1;
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"serverdata\\data.id"), id.data(), id.size()));
    (void)RunAgainst(Commands());
    // The flag stays on the form for its next run. This run went on as an ordinary one and
    // imported its rows.
    EXPECT_TRUE(form.m_fullInit);
    EXPECT_TRUE(g_started.empty());  // this run was no full initialisation: no restart
    EXPECT_EQ(std::vector<std::wstring>{L"Na shledanou"}, Texts());
    EXPECT_EQ(2u, States(g_tableB).size());
}

// For each fault one new row is added, then a faulty run and a clean one follow on the same
// tables. A row may be uploaded more than once, but exactly one of those uploads may be confirmed.
// After the third fault, three rows must each have a count of 1.
TEST_F(XchgRun, AServerDroppingEveryStepInTurnLosesAndDoublesNothing) {
    const char* const faults[] = {
        R"("X": {"fault": "close"})", R"("I": {"fault": "close"})", R"("I": {"result": "close"})",
        R"("M": {"fault": "close"})", R"("T": {"fault": "close"})", R"("W": {"fault": "close"})",
        R"("C": {"fault": "close"})", R"("E": {"fault": "close"})", R"("O": {"fault": "close"})",
    };
    std::set<std::string> added;
    std::map<std::string, int> confirmed;  // ROWID -> uploads the server confirmed holding it
    std::set<std::string> unconfirmed;     // sent in an upload the server did not confirm
    int n = 0;
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        // The running number gives each row its own name. The rows pile up over the faults, so
        // earlier ones are checked again after every later fault.
        added.insert(AddRow((L"r" + std::to_wstring(++n)).c_str()));
        for (const std::string& commands : {Commands(fault), Commands()}) {
            boxes.Forget();
            const Events events = RunAgainst(commands);
            for (const auto& [ids, ok] : events.Uploads()) {
                for (const std::string& id : ids) {
                    if (ok) {
                        ++confirmed[id];
                        // A row the faulty run left open is settled when the clean run's upload is
                        // confirmed.
                        unconfirmed.erase(id);
                    } else {
                        unconfirmed.insert(id);
                    }
                }
            }
        }
        // After the clean run every row is on the server exactly once and marked sent here.
        EXPECT_TRUE(unconfirmed.empty());
        for (const std::string& id : added) {
            EXPECT_EQ(1, confirmed[id]) << id;
            EXPECT_EQ("S", States(g_tableA)[id]) << id;
        }
        // Catches a confirmed ROWID that this test never added.
        EXPECT_EQ(added.size(), confirmed.size());
        EXPECT_EQ(2u, States(g_tableB).size());
    }
}

// Two different kinds of damage to the same package must end alike: one message, no rows in TB,
// and a run that reaches the farewell but reports failure in its last step text.
TEST_F(XchgRun, ADamagedDownloadIsToldImportsNothingAndEndsFailed) {
    const std::string package = R"("package_dir": )" + JsonText(UnixPathOf(m_dir.File(L"serverdata")));
    const char* const damage[] = {R"("cut": 9)", R"("flip": -20)"};
    for (const char* fault : damage) {
        SCOPED_TRACE(fault);
        boxes.Forget();
        (void)RunAgainst(Commands(R"("E": {)" + package + ", " + fault + "}"));
        const std::vector<std::wstring> texts = Texts();
        ASSERT_EQ(2u, texts.size());
        EXPECT_EQ(0u, texts[0].rfind(L"Přijatá data jsou poškozená, nebyla načtena.", 0)) << Narrow(texts[0]);
        EXPECT_EQ(L"Na shledanou", texts[1]);
        EXPECT_TRUE(States(g_tableB).empty());
        EXPECT_EQ(L"Přenos dat ukončen s chybou", form.m_stepText);
    }
    // The same form then gets an undamaged package, which shows that the failed state is not
    // carried over.
    boxes.Forget();
    (void)RunAgainst(Commands());
    EXPECT_EQ(std::vector<std::wstring>{L"Na shledanou"}, Texts());
    EXPECT_EQ(2u, States(g_tableB).size());
    EXPECT_EQ(L"Přenos dat úspěšně ukončen", form.m_stepText);
}

// Five tables, Q1 to Q5, get names that would lead out of the work folder or to a device. Each
// must be told once per run and skipped, while TA and TB are exchanged as usual.
TEST_F(XchgRun, TableNamesThatAreNoPlainFileNamesAreSkippedAndLaterCorrected) {
    SetExchangeTableLookup(QTablesAreB);
    CreateDirectoryW(m_dir.File(L"reports").c_str(), nullptr);
    // From the work folder, "..\reports\canary" with .txt added leads exactly to this file, so
    // reading, writing or deleting through the name would show up here.
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"reports\\canary.txt"), "canary", 6));
    // The second name leads to the configuration file in the same way, so its bytes are kept for
    // comparison.
    const std::vector<unsigned char> config = ReadFileBytes(m_dir.File(L"PalvorCfg.txt"));
    const wchar_t* const names[] = {L"..\\reports\\canary", L"..\\PalvorCfg", L"C:x", L"NUL", L"a/b"};
    std::vector<std::wstring> told;
    for (int i = 0; i < 5; ++i) {
        const std::wstring code = L"Q" + std::to_wstring(i + 1);
        // Both flags are set, so each name matters for the upload and for the download, yet one
        // message per table is expected.
        Direct(code.c_str(), names[i], 1, 1);
        told.push_back(L"Tabulka '" + code + L"' má neplatný název souboru.");
    }
    told.push_back(L"Na shledanou");
    // Repeated to show that a refused table is neither forgotten nor changed by a run: the same
    // five messages come each time.
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        boxes.Forget();
        EXPECT_EQ("XIMTWCEMO", RunAgainst(Commands()).Letters());
        EXPECT_EQ(told, Texts());
        EXPECT_EQ(2u, States(g_tableB).size());
        const std::vector<unsigned char> canary = ReadFileBytes(m_dir.File(L"reports\\canary.txt"));
        EXPECT_EQ("canary", std::string(canary.begin(), canary.end()));
        EXPECT_EQ(config, ReadFileBytes(m_dir.File(L"PalvorCfg.txt")));
        EXPECT_FALSE(FileExists(L"C:x.txt"));
        // "a/b" must not create a folder "a" either.
        EXPECT_FALSE(FileExists(Folder(L"downwork") + L"a"));
    }

    // The next list names the files plainly: the table takes its file.
    {
        CRecordsetMaster rs(&g_dbfTables);
        rs.m_recordChange = false;
        for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) {
            const std::wstring code = rs.GetField(7).GetText().Text();
            // Leaves the rows of TA and TB alone. An empty code is harmless too, as index 0 of an
            // empty wstring reads a zero character.
            if (code[0] != L'Q') continue;
            // Q1 becomes q1, so the server's q1.txt now belongs to this table.
            rs.GetField(14).SetText((L"q" + code.substr(1)).c_str());
            ASSERT_TRUE(rs.Update());
        }
        ASSERT_EQ(S_OK, rs.SaveTable());
    }
    const char row[] = "{00000003-000A-000B-0102-030405060708},\"S\",\"N\",\"R9\",\"U9\",2015-01-02 03:04:05,"
                       "2015-01-02 03:04:05,\"Maslo\",\r\n";
    // Only q1.txt is supplied. The other four tables have no file in the package, which is no
    // error and shows no box.
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"serverdata\\q1.txt"), row, sizeof row - 1));
    boxes.Forget();
    EXPECT_EQ("XIMTWCEMO", RunAgainst(Commands()).Letters());
    EXPECT_EQ(std::vector<std::wstring>{L"Na shledanou"}, Texts());
    // The two rows from tb.txt and the one from q1.txt, which the lookup also directs into TB.
    EXPECT_EQ(3u, States(g_tableB).size());
}

}  // namespace
