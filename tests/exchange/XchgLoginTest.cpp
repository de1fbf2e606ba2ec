// The login, the logout and the data package against the simulated server.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "exchange/FormDataXchg.h"
#include "foundation/Seams.h"
#include "foundation/Uuid.h"
#include "tables/DbfConfig.h"
#include "tests/exchange/TestServer.h"
#include "tests/exchange/XchgTestKit.h"
#include "tests/support/HexText.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

// SYSTEMTIME puts the day of the week third, so this is Thursday 5 March 2015, 9:30. Commands and
// package names built from it end in 150305. It is not const because the purge test moves it to
// June and puts it back at its end.
SYSTEMTIME g_now = {2015, 3, 4, 5, 9, 30, 0, 0};
// Reads g_now at the time of the call, so a test that assigns g_now changes the date without
// installing the clock again.
void FixedClock(SYSTEMTIME* out) { *out = g_now; }

// One folder level of the package layout, written here from the description.
struct PackedFile {
    std::wstring name;
    // Ignored when folder is set, because AppendLevel writes no size or contents for a folder.
    std::string data;
    bool folder = false;
};
// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12.
void AppendU16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
// Writes each entry as attributes, name length, name, size, two zero fields and contents, then
// closes the level. With a 4-byte AppendU32, the file "a.txt" holding "a" takes 4 + 2 + 10 + 4 + 4
// + 4 + 1 = 29 bytes, and the end mark adds 4.
void AppendLevel(std::vector<unsigned char>& out, const std::vector<PackedFile>& files) {
    for (const PackedFile& f : files) {
        AppendU32(out, f.folder ? 0x10 : 0x20);
        // The length counts bytes, not characters, and no terminating zero is written: "a.txt"
        // gives 10.
        AppendU16(out, static_cast<uint16_t>(f.name.size() * 2));
        for (wchar_t c : f.name) AppendU16(out, static_cast<uint16_t>(c));
        if (f.folder) {
            AppendU32(out, 0xFFFFFFFF);  // an empty folder level
            continue;
        }
        AppendU32(out, static_cast<uint32_t>(f.data.size()));
        AppendU32(out, 0);
        AppendU32(out, 0);
        out.insert(out.end(), f.data.begin(), f.data.end());
    }
    // The end mark stands where the next entry's attributes would be. It is written outside the
    // loop, so an empty list still gives a valid empty level, which is how the sections written as
    // {} below are made.
    AppendU32(out, 0xFFFFFFFF);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Returns bare names, subfolders included, in whatever order the file system gives them, so a
// caller comparing several names must sort them first. A folder that cannot be opened also gives
// an empty list.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW find;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &find);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (wcscmp(find.cFileName, L".") && wcscmp(find.cFileName, L"..")) names.push_back(find.cFileName);
    } while (FindNextFileW(h, &find));
    FindClose(h);
    return names;
}

// Gives each test its own scratch folders, a configuration file naming them, and a form set up for
// device DEV001. A test still has to start a TestServer and pass it to Use before it connects.
class XchgLogin : public ::testing::Test {
protected:
    void SetUp() override {
        seams::Current().localTime = FixedClock;
        // No test writes to "outside" on purpose. The unpack test checks that it stays empty.
        for (const wchar_t* name : {L"up", L"upwork", L"down", L"downwork", L"outside"})
            CreateDirectoryW(m_dir.File(name).c_str(), nullptr);
        WriteConfig(5);
        form.m_settings.deviceId = L"DEV001";
        form.m_settings.password = L"heslo";
        form.m_settings.host = L"127.0.0.1";
        form.m_settings.useRas = L'0';
    }
    void TearDown() override {
        // The global configuration pointer refers to a member of this fixture, so it is cleared
        // before that member is closed and destroyed.
        SetExchangeConfiguration(nullptr);
        m_config.Close();
        seams::Current().localTime = seams::Win32().localTime;
    }
    // May be called again in the middle of a test to change the settings. The configuration is
    // closed first, then the file is rewritten and opened again, and only then is it handed to the
    // exchange.
    void WriteConfig(int keepDays, const std::wstring& downloadFolder = L"") {
        m_config.Close();
        std::wstring down = downloadFolder.empty() ? Folder(L"down") : downloadFolder;
        std::wstring text = L"DeviceID;DEV001;\r\nUploadDir;" + Folder(L"up") + L";5;" + Folder(L"upwork") +
                            L";\r\nDownloadDir;" + down + L";" + std::to_wstring(keepDays) + L";" +
                            Folder(L"downwork") + L";\r\n";
        // Each wide character is cut to one byte, so the folder paths must be plain ASCII here.
        std::string bytes(text.begin(), text.end());
        std::wstring path = m_dir.File(L"PalvorCfg.txt");
        ASSERT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
        ASSERT_EQ(S_OK, m_config.Open(path.c_str(), -1));
        SetExchangeConfiguration(&m_config);
    }
    std::wstring Folder(const wchar_t* name) { return m_dir.File(name) + L"\\"; }
    // The host is fixed in SetUp but the port belongs to the server object, so this is needed
    // again for every new TestServer.
    void Use(const TestServer& server) { form.m_settings.port = server.Port(); }

    FastExchange fast;
    // Declared before m_config and form, so it is destroyed after them and the folder outlives the
    // objects that work in it.
    ScratchDir m_dir;
    CDbfConfig m_config;
    CFormDataXchg form;
    MessageBoxRecorder boxes;
};

// Login accepts just the exact state "success" in a login element. The upper-case state is a
// refusal (99999), another root element gives 99996, text that is not well-formed XML 99995, and a
// login element without a state 99997. Of these, the refusal alone shows a box from Login itself.
TEST_F(XchgLogin, RepliesDecideAndNoLoginFileIsLeft) {
    struct Case {
        const char* login;  // the scenario's "login"
        bool passes;
        // Compared only when the login is expected to fail.
        int error;
        bool refusedBox;
    } cases[] = {
        {R"({"state": "success"})", true, 0, false},
        {R"({"reply": "<login state=\"SUCCESS\"/>"})", false, 99999, true},
        {R"({"reply": "<?xml version=\"1.0\"?><other state=\"success\"/>"})", false, 99996, false},
        {R"({"reply": "no XML at all"})", false, 99995, false},
        {R"({"reply": "<login state=\"success\">"})", false, 99995, false},
        {R"({"reply": "<login/>"})", false, 99997, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        boxes.Clear();
        // The scenario is JSON put together from pieces. "watch" names the upload folder, whose
        // contents the server then reports as "watched" in its events.
        TestServer server(std::string(R"({"password": "heslo", "watch": )") + JsonText(UnixPathOf(m_dir.File(L"up"))) +
                          R"(, "login": )" + c.login + "}");
        ASSERT_TRUE(server.Started());
        Use(server);
        // Cleared so that a code left by the previous case cannot satisfy this one: two
        // neighbouring cases both expect 99995.
        form.m_transport.m_lastError = 0;
        EXPECT_EQ(c.passes, form.Login());
        if (!c.passes) {
            EXPECT_EQ(c.error, form.m_transport.m_lastError);
        }
        // An ASSERT, because the lines below index the recorded boxes.
        ASSERT_EQ(c.refusedBox ? 1u : 0u, boxes.Shown().size());
        if (c.refusedBox) {
            EXPECT_EQ(L"Nepodařilo se přihlásit k serveru - přihlášení bylo serverem zamítnuto.", boxes.Shown()[0].text);
            // What the run shows next: the connection-failure message with the code and the server.
            form.ShowConnectionFailure();
            ASSERT_EQ(2u, boxes.Shown().size());
            EXPECT_EQ(L"Pokus o připojení k serveru skončil s chybou 99999. IP : 127.0.0.1:" +
                          std::to_wstring(server.Port()) + L".",
                      boxes.Shown()[1].text);
        }
        // The request file is gone after every outcome, refused logins included.
        EXPECT_TRUE(FilesIn(m_dir.File(L"up")).empty());
        ASSERT_TRUE(server.WaitDone(1));
        std::string events = server.Events();
        // While the request travelled only its enciphered file existed, without the password in clear.
        EXPECT_TRUE(Contains(events, R"("watched": ["XDEV001150305.CRYPT"], "password_in": [])")) << events;
        EXPECT_TRUE(Contains(events, R"("password_ok": true)")) << events;
    }
}

TEST_F(XchgLogin, RequestCarriesTheDateThePasswordAndTheDeviceAsTheServerReadsThem) {
    // Holds the characters that XML has to escape, so the comparison below fails if the request is
    // written without escaping them or escapes them twice.
    form.m_settings.password = L"a&<\"b'>";
    // In the raw string \" is a JSON escape, so the server's password is the same seven characters
    // as the form's.
    TestServer server(R"({"password": "a&<\"b'>", "login": {"state": "success"}})");
    ASSERT_TRUE(server.Started());
    Use(server);
    ASSERT_TRUE(form.Login());
    ASSERT_TRUE(server.WaitDone(1));
    std::string events = server.Events();
    // The date inside the request has no leading zeros and a full year, unlike the 150305 of the
    // header.
    EXPECT_TRUE(Contains(events, R"("date": "5.3.2015")")) << events;
    EXPECT_TRUE(Contains(events, R"("password": "a&<\"b'>")")) << events;
    EXPECT_TRUE(Contains(events, R"("device_id": "DEV001")")) << events;
    EXPECT_TRUE(Contains(events, R"("children": ["application", "device", "password"])")) << events;
    EXPECT_TRUE(Contains(events, R"("app_version": "ver 9.8.56 Win32", "app_date": "Dec 22 2014")")) << events;
    EXPECT_TRUE(Contains(events, R"("device_type": "Win32 )")) << events;
    // The login header, sent twice on one connection: the request up, the reply down.
    auto sent = server.ClientBytes(1);
    // 19 characters are the device (6), the command letter (1), the device again (6) and the date
    // (6). What follows them is not compared here.
    std::string start(sent.begin(), sent.begin() + 19);
    EXPECT_EQ("DEV001XDEV001150305", start);
}

// Logout sends nothing but its 19-character header, which is why the whole stream is compared and
// not just its start. The server's farewell ends up in m_serverMessage, not in a box raised by the
// test.
TEST_F(XchgLogin, LogoutKeepsTheFarewellAndAFailedConnectionReportsFalse) {
    TestServer server(R"({"farewell": "Na shledanou"})");
    ASSERT_TRUE(server.Started());
    Use(server);
    EXPECT_TRUE(form.Logout(false));
    EXPECT_STREQ(L"Na shledanou", form.m_transport.m_serverMessage);
    ASSERT_TRUE(server.WaitDone(1));
    auto sent = server.ClientBytes(1);
    EXPECT_EQ("DEV001ODEV001150305", std::string(sent.begin(), sent.end()));

    form.m_settings.port = 1;  // nobody listens
    EXPECT_FALSE(form.Logout(false));
}

// Adds the tables table to the login fixture, since its rows decide which files an upload takes
// and in what order.
class XchgPackageTest : public XchgLogin {
protected:
    void SetUp() override {
        XchgLogin::SetUp();
        ASSERT_EQ(S_OK, g_dbfTables.Open(m_dir.File(L"tables.dbf").c_str(), -1));
    }
    void TearDown() override {
        // Closed before the base class takes down the configuration, the reverse of the order in
        // SetUp.
        g_dbfTables.Close();
        XchgLogin::TearDown();
    }
    // A row of the tables table; ROWIDs rise with the rows, and the table is saved, so that the
    // table's own order is the order the rows were added in.
    void AddTable(const wchar_t* name) {
        CRecordsetMaster& tables = replication::TablesRecordset();
        ASSERT_TRUE(tables.AddNew());
        GUID id = {};
        // Counted up before use, so the first row gets 1 and no row has an all-zero ROWID.
        id.Data1 = static_cast<unsigned long>(++m_rows);
        tables.GetField(0).SetGuid(CUuid(id));
        // Field 14 is the base of the work file's name: "tblA" stands for tblA.txt.
        tables.GetField(14).SetText(name);
        ASSERT_TRUE(tables.Update());
        ASSERT_EQ(S_OK, tables.SaveTable());
    }
    int m_rows = 0;
    // Serves the decoded package bytes (gzipped and enciphered by the server) on 'E'.
    std::string ServePackage(const std::vector<unsigned char>& decoded) {
        return R"({"password": "heslo", "commands": {"E": {"delay": 0, "package_hex": ")" + Hex(decoded) + "\"}}}";
    }
    // Fetches the package on a connection of its own, without a login, and leaves it in the
    // download folder for UnpackDownload. It returns false if either the connection or the
    // transfer fails, and it disconnects after a failed transfer too.
    bool Download(const TestServer& server) {
        Use(server);
        form.PrepareTransport();
        form.m_transport.m_exportTimeout = 20;
        if (!form.m_transport.Connect()) return false;
        bool ok = form.DownloadData(false);
        form.m_transport.Disconnect();
        return ok;
    }
};

// Sections follow the table rows, not the files found: tblA, an empty section for tblEmpty, which
// has no file, then tblB, and data.id last. other.txt belongs to no row, so it is neither packed
// nor removed.
TEST_F(XchgPackageTest, UploadHoldsASectionPerTableRowTheDataIdAndTheEndAndTheServerReadsIt) {
    for (const wchar_t* name : {L"tblA", L"tblEmpty", L"tblB"}) AddTable(name);
    // 70000 bytes do not fit in a 16-bit size, and the first text carries quotes and non-ASCII
    // letters that must survive the round trip.
    const std::string a = "\"{A}\",\"Nováková\",\r\n", b(70000, 'b');
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"upwork\\tblA.txt"), a.data(), a.size()));
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"upwork\\tblB.txt"), b.data(), b.size()));
    // The length is given as 16 (12 digits and 4 bytes) because the data contains zero bytes that
    // would end a C string early.
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"upwork\\data.id"), "0123456789ab\1\0\0\0", 16));
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"upwork\\other.txt"), "x", 1));

    ASSERT_TRUE(form.PackUpload());
    EXPECT_EQ(form.m_transport.m_header, L"IDEV001150305");
    EXPECT_EQ(form.m_transport.m_localFile, Folder(L"up") + L"IDEV001150305");
    // What was packed left the work folder; the rest stays.
    EXPECT_EQ(std::vector<std::wstring>{L"other.txt"}, FilesIn(m_dir.File(L"upwork")));

    TestServer server(R"({"password": "heslo", "commands": {"I": {"delay": 0, "result": 0}}})");
    ASSERT_TRUE(server.Started());
    Use(server);
    form.PrepareTransport();
    ASSERT_TRUE(form.m_transport.Connect());
    ASSERT_TRUE(form.m_transport.SendFile(nullptr));
    form.m_transport.Disconnect();
    ASSERT_TRUE(server.WaitDone(1));
    std::string events = server.Events();
    EXPECT_TRUE(Contains(events, R"("kind": "package", "sections": [[{"name": "tblA.txt", "size": )" +
                                     std::to_string(a.size()) + R"(}], [], [{"name": "tblB.txt", "size": 70000}], )" +
                                     R"([{"name": "data.id", "size": 16}]], "closed": true)"))
        << events;
    // The server stores each section in a numbered folder, and 000 is the section of the first
    // table row.
    auto roundTrip = ReadFileBytes(server.UploadsDir() + L"\\IDEV001150305\\000\\tblA.txt");
    EXPECT_EQ(a, std::string(roundTrip.begin(), roundTrip.end()));
}

// One table row and no work files: the two empty sections are those of tblA and of data.id.
TEST_F(XchgPackageTest, AnEmptyUploadStillHasItsSections) {
    AddTable(L"tblA");
    ASSERT_TRUE(form.PackUpload());
    TestServer server(R"({"password": "heslo", "commands": {"I": {"delay": 0}}})");
    ASSERT_TRUE(server.Started());
    Use(server);
    form.PrepareTransport();
    ASSERT_TRUE(form.m_transport.Connect());
    ASSERT_TRUE(form.m_transport.SendFile(nullptr));
    form.m_transport.Disconnect();
    ASSERT_TRUE(server.WaitDone(1));
    EXPECT_TRUE(Contains(server.Events(), R"("sections": [[], []], "closed": true)")) << server.Events();
}

// Each case downloads a package and unpacks it over a work folder that already holds keep.txt.
// That file survives only the bad signature, so the signature is checked before the work folder is
// emptied. A refused name comes after the emptying and leaves the folder bare.
TEST_F(XchgPackageTest, DownloadUnpacksIntoTheWorkFolderAndRefusesWhatIsNotAPackageOrLeavesIt) {
    struct Case {
        const char* what;
        std::vector<unsigned char> decoded;
        bool unpacks;
        bool signatureBox;
        std::vector<std::wstring> workFiles;  // sorted
    };
    // Builds the decoded package: the signature, then "ELIF" and one level for each section, then
    // the end mark, whose leading space belongs to it.
    auto package = [](const char* magic, std::vector<std::vector<PackedFile>> sections, bool end) {
        std::vector<unsigned char> out;
        AppendText(out, magic);
        for (const auto& s : sections) {
            AppendText(out, "ELIF");
            AppendLevel(out, s);
        }
        if (end) AppendText(out, " DNE");
        return out;
    };
    std::vector<Case> cases = {
        {"whole", package("FCAC", {{{L"tblTables.txt", "\"{T}\",\r\n"}}, {}, {{L"data.id", "0123456789ab\0\0\0\0"}}}, true),
         true, false, {L"data.id", L"tblTables.txt"}},
        {"without its end mark", package("FCAC", {{{L"a.txt", "a"}}}, false), true, false, {L"a.txt"}},
        {"bad signature", package("XCAC", {{{L"a.txt", "a"}}}, true), false, true, {L"keep.txt"}},
        {"climbing out", package("FCAC", {{{L"..\\evil.txt", "x"}}}, true), false, false, {}},
        {"absolute name", package("FCAC", {{{L"C:evil.txt", "x"}}}, true), false, false, {}},
        {"parent folder", package("FCAC", {{{L"..", "", true}}}, true), false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        ASSERT_TRUE(WriteFileBytes(m_dir.File(L"downwork\\keep.txt"), "k", 1));
        TestServer server(ServePackage(c.decoded));
        ASSERT_TRUE(server.Started());
        // The transfer succeeds for the malformed packages too. Judging the contents is left to
        // UnpackDownload.
        ASSERT_TRUE(Download(server));
        EXPECT_EQ(form.m_transport.m_localFile, Folder(L"down") + L"EDEV001150305");
        EXPECT_EQ(c.unpacks, form.UnpackDownload());
        auto files = FilesIn(m_dir.File(L"downwork"));
        std::sort(files.begin(), files.end());
        EXPECT_EQ(c.workFiles, files);
        EXPECT_EQ(c.signatureBox ? 1u : 0u, boxes.Shown().size());
        if (c.signatureBox) {
            EXPECT_EQ(L"Invalid Signature", boxes.Shown()[0].text);
            EXPECT_EQ(L"Unpack download", boxes.Shown()[0].caption);
        }
        EXPECT_TRUE(FilesIn(m_dir.File(L"outside")).empty());
        // "..\evil.txt" taken from the work folder would land exactly here, beside the folders.
        EXPECT_FALSE(FileExists(m_dir.File(L"evil.txt")));
        // Every case downloads to the same name, since device and date do not change, so the
        // package and the unpacked files are removed before the next one.
        DeleteFileW(form.m_transport.m_localFile.c_str());
        for (const auto& f : FilesIn(m_dir.File(L"downwork"))) DeleteFileW((Folder(L"downwork") + f).c_str());
    }
}

// No package is downloaded here: the work folder's name alone must cause the refusal. The C++
// escape puts a single backslash into the configuration.
TEST_F(XchgPackageTest, UnpackRefusesADriveRootWorkFolder) {
    m_config.Close();
    std::string text = "DownloadDir;" + Narrow(Folder(L"down")) + ";5;\\;\r\n";
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"PalvorCfg.txt"), text.data(), text.size()));
    ASSERT_EQ(S_OK, m_config.Open(m_dir.File(L"PalvorCfg.txt").c_str(), -1));
    EXPECT_FALSE(form.UnpackDownload());
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Jméno složky \\ je neplatné.", boxes.Shown()[0].text);
}

TEST_F(XchgPackageTest, PurgeKeepsTheLastDaysOfPackages) {
    // Packages of every day from 1 March to 10 June 2015, both letters of a download.
    const SYSTEMTIME june10 = {2015, 6, 3, 10, 12, 0, 0, 0};
    // SYSTEMTIME has no arithmetic, so the date goes through FILETIME, which counts 100 ns units:
    // one day is 864,000,000,000. The cast makes the product 64-bit before it can overflow an int.
    // 101 days back from 10 June is 1 March.
    auto dayOffset = [&](int back) {
        FILETIME ft;
        SystemTimeToFileTime(&june10, &ft);
        ULARGE_INTEGER t = {{ft.dwLowDateTime, ft.dwHighDateTime}};
        t.QuadPart -= static_cast<uint64_t>(back) * 24 * 3600 * 10000000ULL;
        ft = {t.LowPart, t.HighPart};
        SYSTEMTIME s;
        FileTimeToSystemTime(&ft, &s);
        return s;
    };
    struct Case {
        int keepDays;
        // With 5 days the packages 0 to 4 days back stay (10 to 6 June) and those 5 to 100 days
        // back go. With 0 even today's go, hence -1. Day 101 lies beyond the purge's reach.
        int firstKeptBack;  // packages this many days back or fewer stay (and 101 back always)
    } cases[] = {{5, 4}, {101, 101}, {0, -1}};
    // The purge must count from the same day that dayOffset does.
    g_now = june10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepDays);
        WriteConfig(c.keepDays);
        // All 204 files are written again for each case, because the purge before it removed some
        // of them.
        for (int back = 0; back <= 101; ++back)
            for (wchar_t letter : {L'E', L'F'})
                WriteFileBytes(Folder(L"down") + CXchgTransport::MakeCommand(letter, dayOffset(back), L"DEV001"), "p", 1);
        form.PurgeHistory(false);
        for (int back = 0; back <= 101; ++back) {
            bool kept = back <= c.firstKeptBack || back == 101;
            for (wchar_t letter : {L'E', L'F'})
                EXPECT_EQ(kept, FileExists(Folder(L"down") + CXchgTransport::MakeCommand(letter, dayOffset(back), L"DEV001")))
                    << back << " days back";
        }
    }
    EXPECT_TRUE(FileExists(Folder(L"down") + L"FDEV001150301"));  // 1 March is 101 days back
    EXPECT_TRUE(boxes.Shown().empty());

    // A folder text of 4 characters or fewer is refused.
    WriteConfig(5, L"C:\\x");
    // The folder now configured, C:\x, has exactly 4 characters, the longest length still refused.
    form.PurgeHistory(false);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Err IO Dir Length", boxes.Shown()[0].text);
    EXPECT_EQ(L"Purge History", boxes.Shown()[0].caption);
    // g_now outlives the test, and the other tests expect 150305 in their names.
    g_now = {2015, 3, 4, 5, 9, 30, 0, 0};
}

}  // namespace
