// The steps after an accepted upload against the simulated server: the
// server's settings, its time and a newer program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/XchgConfigPackage.h"
#include "exchange/XchgProgramHooks.h"
#include "exchange/XchgTime.h"
#include "exchange/XchgUpdate.h"
#include "foundation/Context.h"
#include "foundation/Seams.h"
#include "platform/ScopedWin.h"
#include "tests/exchange/TestServer.h"
#include "tests/exchange/XchgTestKit.h"
#include "tests/support/HexText.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

// SYSTEMTIME puts the day of the week third, so this reads as Wednesday (3) 4 March 2015, 09:30.
// The date part is what the tests expect at the end of a sent command, as 150304.
SYSTEMTIME g_now = {2015, 3, 3, 4, 9, 30, 0, 0};
void FixedClock(SYSTEMTIME* out) { *out = g_now; }

// The pattern is glued straight onto the folder, so the folder must end in a backslash. Subfolders
// are listed as well as files, and a folder that cannot be searched gives an empty list.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW find;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &find);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        // wcscmp returns 0 on a match, so both results must be nonzero to keep a name. Without
        // this, an empty folder would still list its two dot entries and the checks for leftovers
        // would fail.
        if (wcscmp(find.cFileName, L".") && wcscmp(find.cFileName, L"..")) names.push_back(find.cFileName);
    } while (FindNextFileW(h, &find));
    FindClose(h);
    return names;
}

// The form as the steps see it: what they show and ask is recorded.
class StepView : public IXchgStepView {
public:
    void ResetFileProgress(int, const wchar_t*) override {}
    void SetFileProgress(int) override {}
    void ShowServerText(const wchar_t*) override {}
    void PumpMessages() override {}
    HWND OwnerWindow() override { return nullptr; }
    void SetStep(int n) override { steps.push_back(n); }
    void ShowConnectionFailure() override { ++connectionFailures; }
    // Handed out as SetUp stored it, with its closing backslash.
    std::wstring ReadyDownloadFolder() override { return folder; }
    // The same word that the scenarios carrying a package give the server as its password.
    std::wstring ExchangePassword() override { return L"heslo"; }
    bool Logout(bool showSteps) override {
        // Keeps the argument, not just a count, so a test can check both that a logout happened
        // and how it was asked for. It reports success each time.
        logouts.push_back(showSteps);
        return true;
    }

    std::wstring folder;
    // Grows for as long as the fixture lives. A test that loops over cases either clears it after
    // each one or compares the whole run at the end.
    std::vector<int> steps;
    int connectionFailures = 0;
    std::vector<bool> logouts;
};

// What the steps leave to the program: counted here.
int g_settingsChanged = 0;
int g_programClosed = 0;

// The clock, the trust check, the start of the installer and the quit, all recorded.
std::vector<SYSTEMTIME> g_clockSet;
BOOL RecordClock(const SYSTEMTIME* time) {
    // Copies the time and reports success, so the clock of the machine running the tests is not
    // touched.
    g_clockSet.push_back(*time);
    return TRUE;
}
// 0 is the answer for a trusted file, as with WinVerifyTrust; a case sets TRUST_E_NOSIGNATURE to
// have the file refused.
LONG g_trustAnswer = 0;
int g_trustChecks = 0;
LONG AnswerTrust(const wchar_t*) {
    ++g_trustChecks;
    return g_trustAnswer;
}
// A snapshot taken at the moment of the start. The file and the registry flag can both change once
// the start returns, so reading them afterwards would prove nothing about what the installer saw.
struct StartedFile {
    std::wstring path;
    DWORD attributes;
    std::vector<unsigned char> bytes;
    DWORD updateFlag;
};
std::vector<StartedFile> g_started;
BOOL g_startResult = TRUE;
// Declared ahead because RecordStart has to read the flag during the start, while the body needs
// ReadProgramValue from further down.
DWORD ReadUpdateFlag();
BOOL RecordStart(SHELLEXECUTEINFOW* info) {
    g_started.push_back({info->lpFile, GetFileAttributesW(info->lpFile), ReadFileBytes(info->lpFile), ReadUpdateFlag()});
    // ERROR_FILE_NOT_FOUND is 2, which is the number expected in the "Error(2)open file" box.
    if (!g_startResult) SetLastError(ERROR_FILE_NOT_FOUND);
    return g_startResult;
}
std::vector<int> g_quits;
// Only notes the exit code, so no quit message reaches the test's own thread.
void RecordQuit(int code) { g_quits.push_back(code); }

// Asks for the size first, then reads the data into a buffer of that size. A missing key and a
// missing value both give false; the type is handed back for the caller to check.
bool ReadProgramValue(const wchar_t* name, DWORD* type, std::vector<BYTE>* data) {
    ScopedRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
    data->resize(size);
    return RegQueryValueExW(key.Get(), name, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
}

std::wstring ProgramText(const wchar_t* name) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadProgramValue(name, &type, &data) || type != REG_SZ) return L"<none>";
    return std::wstring(reinterpret_cast<const wchar_t*>(data.data()));
}

// "Update", or 99 when it is missing.
DWORD ReadUpdateFlag() {
    DWORD type = 0;
    std::vector<BYTE> data;
    // A wrong type or size also counts as missing. 99 differs from both 0 and 1, so a flag that
    // was never written cannot pass for one that was cleared.
    if (!ReadProgramValue(L"Update", &type, &data) || type != REG_DWORD || data.size() != 4) return 99;
    return *reinterpret_cast<const DWORD*>(data.data());
}

// Runs the real steps and transport against a local server, with the clock, trust check, program
// start and quit replaced by the recorders above. SetUp runs once per test, not once per table
// row, so the looping tests reset shared state themselves.
class XchgSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked before anything else because the tests delete the program's whole registry key.
        // If the override failed, this fatal assertion keeps the test body from running on the
        // real user's key.
        ASSERT_TRUE(hive.Overridden());
        seams::Current().localTime = FixedClock;
        seams::Current().setLocalTime = RecordClock;
        seams::Current().verifyTrust = AnswerTrust;
        seams::Current().startProgram = RecordStart;
        seams::Current().postQuit = RecordQuit;
        ExchangeProgramHooks().settingsChanged = [] { ++g_settingsChanged; };
        ExchangeProgramHooks().closeProgram = [] { ++g_programClosed; };
        // The recorders write to globals, which outlive the fixture, so counts from an earlier
        // test would otherwise carry over.
        g_settingsChanged = g_programClosed = g_trustChecks = 0;
        g_trustAnswer = 0;
        g_startResult = TRUE;
        g_clockSet.clear();
        g_started.clear();
        g_quits.clear();
        // The closing backslash matters: FilesIn and the expected installer path append a name
        // directly to this folder.
        view.folder = m_dir.File(L"down") + L"\\";
        CreateDirectoryW(m_dir.File(L"down").c_str(), nullptr);
        transport.SetView(&view);
        transport.m_host = L"127.0.0.1";
        transport.m_deviceId = L"DEV001";
    }
    void TearDown() override {
        // The seams and hooks are shared beyond this fixture, so both go back to their defaults
        // before another test runs.
        seams::Current() = seams::Win32();
        ExchangeProgramHooks() = XchgProgramHooks();
    }
    // The looping tests create a new server for each case, so the transport has to be pointed at
    // it again, after Started() has been checked.
    void Use(const TestServer& server) { transport.m_port = server.Port(); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    PrivateUserHive hive;
    FastExchange fast;
    ScratchDir m_dir;
    StepView view;
    CXchgTransport transport;
    MessageBoxRecorder boxes;
};

// --- the server's settings ---------------------------------------------------

std::string Section(const char* tag, const std::string& name, const std::string& values) {
    // The name and values are spliced in as raw JSON, so the caller supplies quotes and escapes. A
    // backslash in a name must therefore reach this point doubled.
    return std::string(R"({"tag": ")") + tag + R"(", "name": ")" + name + R"(", "values": {)" + values + "}}";
}

// Takes sections already joined by commas; an empty text gives a package with an empty list. With
// end set to false the package carries no end mark.
std::string ConfigScenario(const std::string& sections, bool end = true) {
    return R"({"password": "heslo", "commands": {"C": {"config": {"sections": [)" + sections + R"(], "end": )" +
           (end ? "true" : "false") + "}}}}";
}

// Both sections set "Shared", so its final value shows which was applied last: "device" must win
// in either package order. "GlobalOnly" and "DeviceOnly" show that each section was really read.
TEST_F(XchgSteps, ConfigurationAppliesGlobalBeforeDeviceAndLeavesNoFileBehind) {
    struct Case {
        const char* what;
        std::string scenario;
        bool read;
        std::vector<std::wstring> boxTexts;
        std::wstring shared, global, device;
    };
    const std::string device = Section("LCOL", "DEV001.cfg", R"("Shared": "device", "DeviceOnly": "d")");
    const std::string global = Section("BOLG", "Global.cfg", R"("Shared": "global", "GlobalOnly": "g")");
    // Same tag and name as the good global section, but with raw bytes for content, so only the
    // content can be the reason for refusal.
    const std::string notCfg = R"({"tag": "BOLG", "name": "Global.cfg", "cfg_hex": "4d4346470000"})";
    const std::wstring wrongSignature =
        L"Neplatná signatura konfiguračního souboru.\rPravděpodobně se pokoušíte načíst soubor jiného typu, "
        L"který nebyl vytvořen touto aplikací.";
    // A package with no sections still counts as read, while no package or a damaged one does not.
    // A file with a wrong signature costs one box and its own values only: the device section
    // after it still applies.
    const std::vector<Case> cases = {
        {"device section first", ConfigScenario(device + ", " + global), true, {}, L"device", L"g", L"d"},
        {"global section first", ConfigScenario(global + ", " + device), true, {}, L"device", L"g", L"d"},
        {"device section alone", ConfigScenario(device), true, {}, L"device", L"<none>", L"d"},
        {"unknown tag passed over, no end mark",
         ConfigScenario(R"({"tag": "XXXX"}, )" + global, false), true, {}, L"global",
         L"g", L"<none>"},
        {"a file that is no configuration", ConfigScenario(notCfg + ", " + device), true, {wrongSignature},
         L"device", L"<none>", L"d"},
        {"nothing but the start and end", ConfigScenario(""), true, {}, L"<none>", L"<none>", L"<none>"},
        {"no package from the server", R"({"commands": {"C": {"fault": "negative_length"}}})", false, {}, L"<none>",
         L"<none>", L"<none>"},
        {"a package that is none",
         R"({"password": "heslo", "commands": {"C": {"archive_hex": "434f4e4600", "mode": 256}}})", false,
         {L"Aktualizace nastavní se nepodařila. archiv s konfiguračním souborem je poškozen."}, L"<none>", L"<none>",
         L"<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        g_settingsChanged = 0;
        RegDeleteTreeW(HKEY_CURRENT_USER, kProgramRegistryKey);
        TestServer server(c.scenario);
        ASSERT_TRUE(server.Started());
        Use(server);
        EXPECT_EQ(c.read, ReceiveConfiguration(transport, view));
        EXPECT_EQ(c.shared, ProgramText(L"Shared"));
        EXPECT_EQ(c.global, ProgramText(L"GlobalOnly"));
        EXPECT_EQ(c.device, ProgramText(L"DeviceOnly"));
        std::vector<std::wstring> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        EXPECT_EQ(c.boxTexts, texts);
        // The forms are rebuilt whenever a package was read, also one that changed nothing.
        EXPECT_EQ(c.read ? 1 : 0, g_settingsChanged);
        // The step is shown exactly once, also when no package arrives.
        EXPECT_EQ(std::vector<int>{9}, view.steps);
        view.steps.clear();
        // Neither the package nor a file unpacked from it stays.
        EXPECT_EQ(std::vector<std::wstring>{}, FilesIn(view.folder));
        // Waiting comes before reading the client's bytes, so that they are looked at once the
        // server has finished.
        ASSERT_TRUE(server.WaitDone(1));
        auto sent = server.ClientBytes(1);
        // 19 characters: the device id DEV001, then the command made of C, DEV001 again and the
        // date 150304.
        EXPECT_EQ("DEV001CDEV001150304", std::string(sent.begin(), sent.begin() + 19));
    }
}

TEST_F(XchgSteps, ConfigurationRefusesSectionFilesNamedAsPaths) {
    // A section whose file would land outside the download folder unpacks nothing.
    TestServer server(ConfigScenario(Section("BOLG", "..\\\\Global.cfg", R"("Shared": "evil")") + ", " +
                                     Section("LCOL", "DEV001.cfg", R"("DeviceOnly": "d")")));
    ASSERT_TRUE(server.Started());
    Use(server);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgramRegistryKey);
    // Still true, because the package itself was read; the failed section is reported by the box
    // alone.
    EXPECT_TRUE(ReceiveConfiguration(transport, view));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Nepodařilo se vybalit soubory s konfigurací z archivu", boxes.Shown()[0].text);
    // The loop ends at the failed section: the device section after it is not read.
    EXPECT_EQ(L"<none>", ProgramText(L"Shared"));
    EXPECT_EQ(L"<none>", ProgramText(L"DeviceOnly"));
    // Lists the parent of the download folder, where "..\Global.cfg" would have landed beside
    // "down".
    EXPECT_EQ(std::vector<std::wstring>{L"down"}, FilesIn(m_dir.Path() + L"\\"));
    EXPECT_EQ(std::vector<std::wstring>{}, FilesIn(view.folder));
}

// With no connection, the form is told once and the settings hook stays silent, since nothing was
// read.
TEST_F(XchgSteps, ConfigurationWithoutAServerShowsTheConnectionFailure) {
    transport.m_port = 1;  // nobody listens
    EXPECT_FALSE(ReceiveConfiguration(transport, view));
    EXPECT_EQ(1, view.connectionFailures);
    EXPECT_EQ(0, g_settingsChanged);
}

// --- the server's time -------------------------------------------------------

TEST_F(XchgSteps, TheClockIsSetFromExactlySixteenBytes) {
    // 2016-02-29 (Monday) 23:59:58.999, each field little-endian.
    const std::string time = "e007" "0200" "0100" "1d00" "1700" "3b00" "3a00" "e703";
    // Two hex digits make a byte, so cutting the 32 digits to 30 leaves 15 bytes, one short of a
    // SYSTEMTIME.
    for (const std::string& data : {time, time.substr(0, 30)}) {
        const bool whole = data.size() == 32;
        SCOPED_TRACE(whole ? "16 bytes" : "15 bytes");
        g_clockSet.clear();
        TestServer server(R"({"commands": {"T": {"data_hex": ")" + data + R"("}}})");
        ASSERT_TRUE(server.Started());
        Use(server);
        EXPECT_EQ(whole, SynchronizeTime(transport, view));
        if (whole) {
            ASSERT_EQ(1u, g_clockSet.size());
            const SYSTEMTIME& t = g_clockSet[0];
            // In SYSTEMTIME order, so the third value is the weekday, 1 for Monday, and the 29th
            // follows it.
            const WORD expected[8] = {2016, 2, 1, 29, 23, 59, 58, 999};
            const WORD got[8] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
            EXPECT_EQ(0, memcmp(expected, got, sizeof got));
        } else {
            EXPECT_TRUE(g_clockSet.empty());
        }
        EXPECT_EQ(std::vector<std::wstring>{}, FilesIn(view.folder));
        ASSERT_TRUE(server.WaitDone(1));
        auto sent = server.ClientBytes(1);
        EXPECT_EQ("DEV001TDEV001150304", std::string(sent.begin(), sent.begin() + 19));
    }
    // One step 6 for each of the two cases. This is checked before the call without a server, so
    // that call does not count here.
    EXPECT_EQ((std::vector<int>{6, 6}), view.steps);

    transport.m_port = 1;
    EXPECT_FALSE(SynchronizeTime(transport, view));
    EXPECT_EQ(1, view.connectionFailures);
    // The 15-byte case ran last and left the list empty, so an entry here could only come from the
    // failed connection.
    EXPECT_TRUE(g_clockSet.empty());
}

// --- a newer program -----------------------------------------------------------

TEST_F(XchgSteps, TheUpdateQueryCarriesTheProgramFilesStoredDate) {
    const std::wstring program = m_dir.File(L"Palvor.exe");
    ASSERT_TRUE(WriteFileBytes(program, "MZ", 2));
    {
        // The inner scope closes this unshared handle before the date is read. The right to write
        // attributes is all that SetFileTime needs.
        ScopedFile file(CreateFileW(program.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // 22 December 2014 23:30 as stored: a local-time conversion east of UTC would make it the 23rd.
        SYSTEMTIME stored = {2014, 12, 1, 22, 23, 30, 0, 0};
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&stored, &ft));
        // Only the last-write time is set; the two null arguments leave the creation and access
        // times alone.
        ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &ft));
    }
    EXPECT_EQ(L"WDEV001141222", CXchgTransport::MakeCommand(L'W', ProgramFileDate(program.c_str()), L"DEV001"));
    // A missing file does not fail the query: it sends the fixed date 800101.
    EXPECT_EQ(L"WDEV001800101",
              CXchgTransport::MakeCommand(L'W', ProgramFileDate(m_dir.File(L"missing.exe").c_str()), L"DEV001"));
}

// Each case sets the server's reply, the trust answer and the shell's result, then checks the
// boxes, flag, logout, quit and files that follow. Both conditions count: the cut and empty files
// are refused although the trust answer is 0, and the whole file is refused when the answer is
// not.
TEST_F(XchgSteps, OnlyAWholeTrustedInstallerIsStartedAndTheProgramQuitsForIt) {
    const std::vector<unsigned char> installer = PatternBytes(70000);
    const std::string payload = Hex(installer);
    struct Case {
        const char* what;
        std::string behaviour;
        LONG trust;
        BOOL starts;
        bool quits;
        // The "Update" flag after the call. It stays 1 after a successful start and is back at 0
        // when the shell fails, though the program quits in both cases.
        DWORD update;
        std::vector<std::wstring> boxTexts;
    };
    const std::wstring install =
        L"Nová verze aplikace bude nainstalována. Po ukončení instalace proveďte inicializaci všech dat ze serveru.";
    const std::vector<Case> cases = {
        {"no newer program", R"({"fault": "negative_length"})", 0, TRUE, false, 0, {}},
        {"no newer program again", R"({"fault": "negative_length"})", 0, TRUE, false, 0, {}},
        {"cut short", R"({"archive_hex": ")" + payload + R"(", "cut": 40})", 0, TRUE, false, 0,
         {L"Invalid Signature"}},
        {"not signed", R"({"archive_hex": ")" + payload + R"("})", TRUST_E_NOSIGNATURE, TRUE, false, 0,
         {L"Invalid Signature"}},
        {"empty", R"({"archive_hex": ""})", 0, TRUE, false, 0, {L"Invalid Signature"}},
        {"trusted", R"({"archive_hex": ")" + payload + R"("})", 0, TRUE, true, 1, {install}},
        {"trusted, but the shell cannot start it", R"({"archive_hex": ")" + payload + R"("})", 0, FALSE, true, 0,
         {install, L"Error(2)open file '" + view.folder + L"Palvor.msi'"}},
    };
    const std::wstring msi = view.folder + L"Palvor.msi";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        g_started.clear();
        g_quits.clear();
        g_programClosed = 0;
        view.logouts.clear();
        g_trustAnswer = c.trust;
        g_startResult = c.starts;
        // An installer of an earlier update, read-only as it was left.
        ASSERT_TRUE(WriteFileBytes(msi, "old", 3));
        // Windows refuses to delete or overwrite a read-only file, so the update has to deal with
        // the attribute before the new installer can take this name.
        ASSERT_TRUE(SetFileAttributesW(msi.c_str(), FILE_ATTRIBUTE_READONLY));
        TestServer server(R"({"password": "heslo", "commands": {"W": )" + c.behaviour + "}}");
        ASSERT_TRUE(server.Started());
        Use(server);

        // True whenever the server sends a file, even an empty or cut one. The expected logout and
        // the fate of the old installer depend on this, not on whether the new file is accepted.
        const bool arrived = c.behaviour.find("negative_length") == std::string::npos;
        EXPECT_EQ(c.quits, UpdateProgram(transport, view));
        // Even the first case expects 0 rather than 99, so the flag must exist when there was no
        // newer program.
        EXPECT_EQ(c.update, ReadUpdateFlag());
        std::vector<std::wstring> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        EXPECT_EQ(c.boxTexts, texts);
        // A refused installer has already cost the logout; without a file there is none.
        EXPECT_EQ(arrived ? std::vector<bool>{true} : std::vector<bool>{}, view.logouts);
        EXPECT_EQ(c.quits ? std::vector<int>{0} : std::vector<int>{}, g_quits);
        EXPECT_EQ(c.quits ? 1 : 0, g_programClosed);
        if (c.quits) {
            // The new installer, whole and read-only, replaced the old one, and the flag was up while it started.
            ASSERT_EQ(1u, g_started.size());
            EXPECT_EQ(msi, g_started[0].path);
            EXPECT_EQ(installer, g_started[0].bytes);
            EXPECT_TRUE(g_started[0].attributes & FILE_ATTRIBUTE_READONLY);
            // Read inside RecordStart, so this also holds for the failed start, where the flag has
            // dropped to 0 by now.
            EXPECT_EQ(1u, g_started[0].updateFlag);
            EXPECT_EQ(std::vector<std::wstring>{L"Palvor.msi"}, FilesIn(view.folder));
        } else {
            EXPECT_TRUE(g_started.empty());
            // Only an installer that was never replaced stays; a refused one is gone.
            EXPECT_EQ(arrived ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"Palvor.msi"},
                      FilesIn(view.folder));
        }
        // The read-only attribute must go first or the delete fails. After a refusal the file is
        // already gone and both calls do nothing.
        SetFileAttributesW(msi.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(msi.c_str());
        ASSERT_TRUE(server.WaitDone(1));
        auto sent = server.ClientBytes(1);
        ASSERT_GE(sent.size(), 19u);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        // The expected date comes from the running test executable, because it changes with each
        // build. The id and the command again make 19 characters: 6 + 1 + 6 + 6.
        EXPECT_EQ("DEV001" + Narrow(CXchgTransport::MakeCommand(L'W', ProgramFileDate(self), L"DEV001")),
                  std::string(sent.begin(), sent.begin() + 19));
    }
    // The view is not cleared between cases, so this expects one step 7 for each case, whatever
    // its outcome.
    EXPECT_EQ(std::vector<int>(cases.size(), 7), view.steps);

    transport.m_port = 1;
    EXPECT_FALSE(UpdateProgram(transport, view));
    // The count covers the whole test, so 1 also proves that the "no newer program" replies were
    // not shown as connection failures.
    EXPECT_EQ(1, view.connectionFailures);
}

}  // namespace
