// The file synchronisation against the simulated server: which file is
// fetched, sent or left alone, the bytes of the requests and the modes of the
// contents, markers, mirror folders, per-device folders, the purge of old
// files, and listings that try to reach outside the sync folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/FileSync.h"
#include "exchange/FormDataXchg.h"
#include "foundation/Seams.h"
#include "tables/DbfConfig.h"
#include "tests/exchange/TestServer.h"
#include "tests/exchange/XchgTestKit.h"
#include "tests/support/HexText.h"
#include "tests/support/MessageBoxRecorder.h"

namespace {

// The third number is the day of the week and the fourth the day of the month, so this is Thursday
// 5 March 2015, 09:30. The date shows up again in the connect header that a later test expects, as
// 150305 after the device id.
SYSTEMTIME g_now = {2015, 3, 4, 5, 9, 30, 0, 0};
void FixedClock(SYSTEMTIME* out) { *out = g_now; }

// FILETIME counts in steps of 100 ns, so a minute is 60 * 10,000,000 = 600,000,000 steps. Both
// constants are unsigned 64-bit, because a day is already 864,000,000,000 steps and would overflow
// 32 bits.
constexpr uint64_t kMinute = 600000000ULL;
constexpr uint64_t kDay = 24 * 60 * kMinute;

// The high half is widened before the shift, since shifting a 32-bit DWORD by 32 is undefined.
// FromTicks is the inverse: its casts keep the low 32 bits of each part.
uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
FILETIME FromTicks(uint64_t v) { return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

// 5 March 2015, 09:30:00 UTC: a whole minute, so minute arithmetic is exact.
uint64_t BaseTicks() {
    // SystemTimeToFileTime ignores the day of the week and takes the fields as UTC. The fields
    // repeat those of g_now; change both together, or the file ages in the purge test no longer
    // fit the clock.
    SYSTEMTIME t = {2015, 3, 4, 5, 9, 30, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&t, &ft);
    return Ticks(ft);
}

// A text as it stands inside a JSON string (the server's events and scenarios).
std::string J(const std::string& s) {
    // Only the backslash and the quote are escaped, so a path with a control character would give
    // broken JSON. S\r0.txt becomes S\\r0.txt, which is also how the recorded events spell it, so
    // the same function serves for building and for searching.
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The search moves on by one character after a hit, so overlapping occurrences count too. The
// tests compare with an exact number, which catches a request sent twice as well as one left out.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The fragment ends with the closing quote of the path and not with the brace of the event. The
// quote keeps a folder's name from matching the files below it, and the open end lets a test
// append further fields such as request_hex.
std::string GetEvent(const std::string& server) { return "\"kind\": \"get\", \"path\": \"" + J(server) + "\""; }
std::string PutEvent(const std::string& local, const std::string& server) {
    return "\"kind\": \"put\", \"record\": {\"local\": \"" + J(local) + "\", \"server\": \"" + J(server) + "\"";
}
std::string DeleteEvent(const std::string& server) { return "\"kind\": \"delete\", \"path\": \"" + J(server) + "\""; }

// One entry of the simulated listing. The time is in FILETIME steps, and the defaults let a test
// name just the leading fields of a plain file. What flag does depends on the kind of entry: on a
// file it stops local changes from being sent and makes the fetched copy read-only, on a folder it
// makes a mirror.
struct Record {
    std::string local, server;
    uint64_t time = 0;
    uint32_t size = 0;
    bool folder = false;
    uint32_t flag = 0;
};

std::string ListingJson(const std::vector<Record>& records) {
    std::string out = "[";
    for (const Record& r : records) {
        // The text starts as a lone bracket of length 1, so a greater length means that a record
        // is already there and a comma is due. An empty list gives [].
        if (out.size() > 1) out += ", ";
        out += "{\"local\": \"" + J(r.local) + "\", \"server\": \"" + J(r.server) +
               "\", \"filetime\": " + std::to_string(r.time) + ", \"size\": " + std::to_string(r.size) +
               ", \"is_folder\": " + (r.folder ? "true" : "false") + ", \"flag\": " + std::to_string(r.flag) + "}";
    }
    return out + "]";
}

// Each test fills the sync folder with Put, describes the server in a scenario and calls Run,
// which synchronises once and returns the server's event log. Assertions then compare that log
// with the files on disk. The configuration and the clock are global state, so TearDown has to
// undo what SetUp installed.
class FileSync : public ::testing::Test {
protected:
    void SetUp() override {
        seams::Current().localTime = FixedClock;
        // The folder outside is a sibling of sync, one level up from it, so a listing path that
        // climbs out would find something there to damage.
        for (const wchar_t* name : {L"down", L"sync", L"outside"}) CreateDirectoryW(m_dir.File(name).c_str(), nullptr);
        std::wstring text = L"DeviceID;DEV001;\r\nDownloadDir;" + m_dir.File(L"down") + L"\\;5;" +
                            m_dir.File(L"downwork") + L"\\;\r\nSyncDir;" + m_dir.File(L"sync") + L"\\;\r\n";
        // Each wide character is cut to one byte, which is right only while the scratch path is
        // plain ASCII. The file has to be complete on disk before the configuration is opened from
        // it.
        std::string bytes(text.begin(), text.end());
        std::wstring path = m_dir.File(L"PalvorCfg.txt");
        ASSERT_TRUE(WriteFileBytes(path, bytes.data(), bytes.size()));
        ASSERT_EQ(S_OK, m_config.Open(path.c_str(), -1));
        SetExchangeConfiguration(&m_config);
        form.m_settings.deviceId = L"DEV001";
        form.m_settings.password = L"heslo";
        form.m_settings.host = L"127.0.0.1";
        form.m_settings.useRas = L'0';
    }
    void TearDown() override {
        // The global pointer is withdrawn before the configuration it points to is closed, so that
        // nothing can reach a closed object through it.
        SetExchangeConfiguration(nullptr);
        m_config.Close();
        seams::Current().localTime = seams::Win32().localTime;
    }

    // A server with a listing, the files it serves and faults per command.
    std::string Scenario(const std::vector<Record>& listing, const std::string& files = "{}",
                         const std::string& commands = "{}") {
        // The files and commands texts go into the scenario unchecked, so callers must pass
        // complete JSON objects. A commands entry is keyed by the letter of the command it
        // disturbs, such as G or P.
        return R"({"password": "heslo", "listing": )" + ListingJson(listing) + R"(, "sync_files": )" + files +
               R"(, "commands": )" + commands + "}";
    }
    // The port is set here because each run starts a server of its own. The result is expected to
    // be true even when the scenario refuses single puts or fetches: those failures show in the
    // events and the files, not in the return value.
    std::string Run(const std::string& scenario, bool expected = true) {
        TestServer server(scenario);
        EXPECT_TRUE(server.Started());
        form.m_settings.port = server.Port();
        EXPECT_EQ(expected, form.SynchronizeFiles());
        // The connections are counted once the client has returned and can open no more. The
        // server is then waited for with that number before its log is read, otherwise the last
        // events might be missing.
        const int connections = server.Connections();
        EXPECT_TRUE(server.WaitDone(connections));
        return server.Events();
    }

    std::wstring Sync(const std::wstring& local) { return m_dir.File(L"sync\\" + local); }
    void Put(const std::wstring& local, const std::string& content, uint64_t time) {
        const std::wstring path = Sync(local);
        const size_t cut = path.rfind(L'\\');
        // CreateDirectoryW makes one level only, and its failure on an existing folder is ignored.
        // A test must therefore put a file into the parent first: k\listed.txt comes before
        // k\sub\old.txt.
        CreateDirectoryW(path.substr(0, cut).c_str(), nullptr);
        // A fetch may have left a read-only file at this path, and Windows refuses to open such a
        // file for writing. The time is set last, because writing the content would change it
        // again.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(WriteFileBytes(path, content.data(), content.size()));
        SetTime(path, time);
    }
    static void SetTime(const std::wstring& path, uint64_t time) {
        // The right to write attributes is all that SetFileTime needs. The null arguments leave
        // the creation and access times as they are, and the share mode of 0 requires that nobody
        // else has the file open.
        HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        const FILETIME ft = FromTicks(time);
        SetFileTime(h, nullptr, nullptr, &ft);
        CloseHandle(h);
    }
    static std::string Content(const std::wstring& path) {
        auto b = ReadFileBytes(path);
        return std::string(b.begin(), b.end());
    }
    static uint64_t TimeOf(const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA d;
        // A missing file gives 0, which equals none of the times the tests use, so a comparison
        // fails instead of passing by chance.
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d)) return 0;
        return Ticks(d.ftLastWriteTime);
    }
    static bool ReadOnly(const std::wstring& path) {
        return (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0;
    }

    FastExchange fast;
    ScratchDir m_dir;
    CDbfConfig m_config;
    CFormDataXchg form;
    MessageBoxRecorder boxes;
};

// The table pins the decision at its edges. An older server copy lets the local one travel up; up
// to 180 minutes ahead with the same size counts as unchanged; from 181 minutes the server wins.
// With flag 1 a file is never sent. Case 10 is 180 minutes ahead with another size and flag 0: its
// local copy has 13 bytes, the listing says 14, and it is sent.
TEST_F(FileSync, TimesSizesAndOwnershipDecideWhatTravels) {
    enum Action { kNothing, kGet, kPut };
    struct Case {
        int serverMinusLocal;  // minutes
        bool sameSize;
        uint32_t flag;
        Action action;
    } cases[] = {
        {-1, true, 0, kPut},     {-1, true, 1, kGet},     {-1, false, 0, kPut},    {-1, false, 1, kGet},
        {0, true, 0, kNothing},  {0, true, 1, kNothing},  {0, false, 0, kGet},     {0, false, 1, kGet},
        {180, true, 0, kNothing}, {180, true, 1, kNothing}, {180, false, 0, kPut},  {180, false, 1, kGet},
        {181, true, 0, kGet},    {181, true, 1, kGet},    {181, false, 0, kGet},   {181, false, 1, kGet},
    };
    const uint64_t base = BaseTicks();
    std::vector<Record> listing;
    std::string files = "{";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string local = "r" + std::to_string(i) + ".txt";
        const std::string content = "local copy " + std::to_string(i);
        // All local files get the same time, so the difference in a case comes from the listing
        // alone.
        Put(std::wstring(local.begin(), local.end()), content, base);
        // A negative difference wraps round in unsigned arithmetic and the addition wraps it back:
        // -1 minute gives exactly base - 600,000,000.
        listing.push_back({local, "S\\" + local, base + static_cast<int64_t>(c.serverMinusLocal) * kMinute,
                           static_cast<uint32_t>(content.size() + (c.sameSize ? 0 : 1)), false, c.flag});
        // Every path is served, even those that must not be fetched, so a wrong fetch would show
        // in the content. In case 1 the listing says 12 bytes while 'server copy 1' has 13, so a
        // fetch is not measured against the listed size.
        files += std::string(i ? ", " : "") + "\"" + J("S\\" + local) + "\": \"server copy " + std::to_string(i) + "\"";
    }
    files += "}";
    const std::string events = Run(Scenario(listing, files));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("server " + std::to_string(c.serverMinusLocal) + " min, same size " +
                     std::to_string(c.sameSize) + ", flag " + std::to_string(c.flag));
        const std::string local = "r" + std::to_string(i) + ".txt";
        const std::wstring path = Sync(std::wstring(local.begin(), local.end()));
        EXPECT_EQ(c.action == kGet ? 1 : 0, Count(events, GetEvent("S\\" + local)));
        EXPECT_EQ(c.action == kPut ? 1 : 0, Count(events, PutEvent(local, "S\\" + local)));
        if (c.action == kGet) {
            EXPECT_EQ("server copy " + std::to_string(i), Content(path));
            // The fetched file takes the time of its record and not that of the download. The next
            // run then finds a difference of 0 and leaves it alone.
            EXPECT_EQ(listing[i].time, TimeOf(path));
            EXPECT_EQ(c.flag == 1, ReadOnly(path));
        } else {
            // Sending must not touch the local file either, so puts and idle cases are checked
            // alike.
            EXPECT_EQ("local copy " + std::to_string(i), Content(path));
            EXPECT_EQ(base, TimeOf(path));
        }
        if (c.action == kPut) {
            EXPECT_TRUE(Contains(events, "\"server\": \"" + J("S\\" + local) + "\", \"mode\": 511, \"hex\": \"" +
                                             Hex("local copy " + std::to_string(i)) + "\""))
                << events;
        }
    }
    // The listing and every request are gone from the download folder.
    EXPECT_EQ(INVALID_HANDLE_VALUE, [&] {
        WIN32_FIND_DATAW f;
        HANDLE h = FindFirstFileW(m_dir.File(L"down\\*.*").c_str(), &f);
        // Only the entries . and .. may be left. When the search runs out after them the lambda
        // reports the invalid handle, which means empty; any other name ends the loop, and its
        // handle, closed by then, makes the comparison fail.
        while (h != INVALID_HANDLE_VALUE && f.cFileName[0] == L'.') {
            if (!FindNextFileW(h, &f)) {
                FindClose(h);
                return INVALID_HANDLE_VALUE;
            }
        }
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        return h;
    }());
}

TEST_F(FileSync, RequestsCarryBarePathsAndPicturesTravelEncipheredOnly) {
    const uint64_t base = BaseTicks();
    // Fetched: the server encodes by the same rule, so a wrong mode would garble the content.
    std::vector<Record> listing = {
        {"p.jpg", "p.jpg", base, 5}, {"q.JPG", "q.JPG", base, 5}, {"d.png", "d.png", base, 5},
        {"x.txt", "x.txt", base, 5}, {"up", "UP", base, 0, true},
    };
    // None of these files exists locally, so all four are fetched. Upper and lower case extensions
    // both occur, because the encoding is chosen by the name.
    const std::string files = R"({"p.jpg": "jpeg!", "q.JPG": "JPEG!", "d.png": "png!!", "x.txt": "text!"})";
    // Sent: the local pictures of a new-file folder.
    Put(L"up\\a.gif", "gif bytes", base);
    Put(L"up\\b.Gif", "Gif bytes", base);
    const std::string events = Run(Scenario(listing, files));
    EXPECT_EQ("jpeg!", Content(Sync(L"p.jpg")));
    EXPECT_EQ("JPEG!", Content(Sync(L"q.JPG")));
    EXPECT_EQ("png!!", Content(Sync(L"d.png")));
    EXPECT_EQ("text!", Content(Sync(L"x.txt")));
    // The get request is the server path in UTF-16 without a terminator.
    EXPECT_TRUE(Contains(events, GetEvent("q.JPG") + ", \"request_hex\": \"71002e004a0050004700\"")) << events;
    // Two names differ in the case of one letter and travel in different modes: .gif gets 256,
    // .Gif gets 511. The choice on sending thus depends on the exact spelling of the extension.
    EXPECT_TRUE(Contains(events, "\"server\": \"" + J("UP\\a.gif") + "\", \"mode\": 256, \"hex\": \"" + Hex("gif bytes")))
        << events;
    EXPECT_TRUE(Contains(events, "\"server\": \"" + J("UP\\b.Gif") + "\", \"mode\": 511, \"hex\": \"" + Hex("Gif bytes")))
        << events;
}

TEST_F(FileSync, MarkersMirrorsAndDeviceFolders) {
    const uint64_t base = BaseTicks();
    // Server names are in upper case and local ones in lower case, so an event shows which of the
    // two paths was used where. Folder m sends what is new in it, while r has flag 1 and is a
    // mirror.
    std::vector<Record> listing = {
        {"m", "M", base, 0, true, 0},
        {"m\\a.txt", "M\\a.txt", base, 3, false, 0},
        {"r", "R", base, 0, true, 1},
        {"r\\keep.txt", "R\\keep.txt", base, 4, false, 0},
    };
    // Time and size equal the record (3 bytes), so a.txt itself has no reason to travel, and
    // whatever happens to it on the server comes from its marker.
    Put(L"m\\a.txt", "aaa", base);
    Put(L"m\\a.txt.del", "", base);   // live: a.txt is listed
    Put(L"m\\b.txt.del", "", base);   // dead: b.txt is not
    Put(L"m\\fotky.DEVID\\f.txt", "photo", base);
    Put(L"r\\keep.txt", "keep", base);
    Put(L"r\\extra.txt", "extra", base);
    // The read-only attribute makes the mirror's work harder: Windows will not delete such a file
    // until the attribute is cleared. The empty folder checks that directories go as well as
    // files.
    SetFileAttributesW(Sync(L"r\\extra.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryW(Sync(L"r\\empty").c_str(), nullptr);
    const std::string events = Run(Scenario(listing));

    // A marker for a listed file becomes a delete request and is then removed. A marker for an
    // unlisted file stays and is sent like any other file.
    EXPECT_EQ(1, Count(events, DeleteEvent("M\\a.txt"))) << events;
    EXPECT_FALSE(FileExists(Sync(L"m\\a.txt.del")));
    EXPECT_EQ(1, Count(events, PutEvent("m\\b.txt.del", "M\\b.txt.del"))) << events;
    EXPECT_TRUE(FileExists(Sync(L"m\\b.txt.del")));
    // The folder is announced under its own name, its files go under this device's.
    EXPECT_EQ(1, Count(events, PutEvent("m\\fotky.DEVID", "M\\fotky.DEVID"))) << events;
    EXPECT_EQ(1, Count(events, PutEvent("m\\fotky.DEVID\\f.txt", "M\\fotky.DEVID.DEV001\\f.txt"))) << events;
    // The mirror drops what the server does not list and sends nothing.
    EXPECT_FALSE(FileExists(Sync(L"r\\extra.txt")));
    EXPECT_FALSE(FileExists(Sync(L"r\\empty")));
    EXPECT_TRUE(FileExists(Sync(L"r\\keep.txt")));
    // The pattern has no closing quote, so it would match any local path that begins with r\extra.
    EXPECT_EQ(0, Count(events, "\"local\": \"r\\\\extra")) << events;
    EXPECT_EQ(0, Count(events, "\"kind\": \"get\"")) << events;
}

// The 30 in the folder record lies between the two ages used, 40 and 5 days. An unlisted old file
// is first sent and then removed in the same run; if the server closes the connection on the put,
// the file has to survive.
TEST_F(FileSync, OldFilesGoOnlyOnceTheServerHasThem) {
    const uint64_t now = BaseTicks();  // the clock the program sees
    const uint64_t old = now - 40 * kDay;
    const uint64_t recent = now - 5 * kDay;
    std::vector<Record> listing = {
        {"k", "K", BaseTicks(), 30, true, 0},
        {"k\\listed.txt", "K\\listed.txt", old, 6, false, 0},
    };
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the server refuses the puts" : "the server takes the puts");
        Put(L"k\\listed.txt", "listed", old);
        Put(L"k\\sub\\old.txt", "old", old);
        Put(L"k\\new.txt", "new", recent);
        const std::string events =
            Run(Scenario(listing, "{}", refused ? R"({"P": {"fault": "close"}})" : "{}"));
        // Photos taken while synchronisation was off stay until they reached the server.
        EXPECT_EQ(!refused, !FileExists(Sync(L"k\\sub\\old.txt"))) << events;
        EXPECT_TRUE(FileExists(Sync(L"k\\new.txt")));
        // A listed old file is purged before its own record is looked at, so the record fetches it again.
        EXPECT_EQ(1, Count(events, GetEvent("K\\listed.txt"))) << events;
        if (!refused) {
            EXPECT_EQ(1, Count(events, PutEvent("k\\sub\\old.txt", "K\\sub\\old.txt"))) << events;
        }
        // The second round runs in the same scratch folder, so the file that outlived the purge is
        // removed to give both rounds the same start.
        DeleteFileW(Sync(L"k\\new.txt").c_str());
    }
}

// The reply to command D is replaced by bytes that lack the mark of a listing. The run still
// reports success, but it must end after that one connection and leave the local file with its
// content and time.
TEST_F(FileSync, ListingsWithoutTheMarkChangeNothing) {
    Put(L"a.txt", "a", BaseTicks());
    TestServer server(R"({"password": "heslo", "commands": {"D": {"package_hex": "4e4f5420412044495220494e464f"}}})");
    ASSERT_TRUE(server.Started());
    form.m_settings.port = server.Port();
    EXPECT_TRUE(form.SynchronizeFiles());
    ASSERT_TRUE(server.WaitDone(1));
    EXPECT_EQ(1, server.Connections());
    EXPECT_EQ("a", Content(Sync(L"a.txt")));
    EXPECT_EQ(BaseTicks(), TimeOf(Sync(L"a.txt")));
}

TEST_F(FileSync, ListingPathsCannotLeaveTheSyncFolder) {
    const uint64_t base = BaseTicks();
    const std::string victim = Narrow(m_dir.File(L"outside\\victim.txt"));
    ASSERT_TRUE(WriteFileBytes(m_dir.File(L"outside\\victim.txt"), "victim", 6));
    // At 400 days the victim is old enough for the purge and it is unlisted for the mirror, so
    // following the first record would remove it on either ground.
    SetTime(m_dir.File(L"outside\\victim.txt"), base - 400 * kDay);
    std::vector<Record> listing = {
        {"..\\outside", "O", base, 1, true, 1},  // a mirror with purge, one level up
        {"..\\x.txt", "X1", base, 1}, {"C:\\x.txt", "X2", base, 1}, {victim, "X3", base, 1},
        {"\\\\srv\\s\\x.txt", "X4", base, 1}, {"a\\..\\..\\x.txt", "X5", base, 1}, {"a/../../x.txt", "X6", base, 1},
        {"CON", "X7", base, 1}, {"sub\\nul.txt", "X8", base, 1}, {"x.txt:stream", "X9", base, 1},
        {"", "X10", base, 1}, {"ok.txt", "OK", base, 2},
    };
    // Several of the bad paths have content ready on the server, so a path let through would
    // really write a file. One get, for OK, proves that the good record after the bad ones is
    // still handled.
    const std::string events = Run(Scenario(listing, R"({"OK": "ok", "X1": "!", "X2": "!", "X3": "!", "X5": "!"})"));
    EXPECT_EQ(1, Count(events, "\"kind\": \"get\"")) << events;
    EXPECT_EQ(1, Count(events, GetEvent("OK"))) << events;
    EXPECT_EQ("ok", Content(Sync(L"ok.txt")));
    EXPECT_EQ(0, Count(events, "\"kind\": \"put\"")) << events;
    EXPECT_EQ("victim", Content(m_dir.File(L"outside\\victim.txt")));
    EXPECT_FALSE(FileExists(m_dir.File(L"x.txt")));
    EXPECT_FALSE(FileExists(L"C:\\x.txt"));
}

TEST_F(FileSync, AFetchThatFailsLeavesTheLocalFileAsItWas) {
    const uint64_t base = BaseTicks();
    struct Case {
        const char* name;
        const char* commands;
        const char* rawFiles;  // served as raw bytes instead of an encoded copy
    } cases[] = {
        {"refused request", R"({"G": {"fault": "close"}})", "{}"},
        {"content that does not decode", "{}", R"({"S\\f.txt": "1f8b0800deadbeef"})"},
        {"transfer stalling midway", R"({"G": {"fault": "short_stall", "stall": 1}})", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(L"f.txt", "good old content", base);
        SetFileAttributesW(Sync(L"f.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        // The server copy is 600 minutes ahead, well past the 180 of tolerance, so the fetch is
        // attempted for certain.
        std::vector<Record> listing = {{"f.txt", "S\\f.txt", base + 600 * kMinute, 3, false, 0}};
        // Raw bytes are served only for a path the encoded copies do not name.
        const bool raw = std::string(c.rawFiles) != "{}";
        const std::string scenario = R"({"password": "heslo", "listing": )" + ListingJson(listing) +
                                     R"(, "sync_files": )" + (raw ? "{}" : R"({"S\\f.txt": "new"})") +
                                     R"(, "files": )" + c.rawFiles + R"(, "commands": )" + c.commands + "}";
        for (int run = 0; run < 2; ++run) {
            // Each run asks again: nothing was stamped as fetched.
            const std::string events = Run(scenario);
            // The header is G, the device id DEV001 and the date of the fixed clock, 150305. Old
            // content, time and attribute must all survive, and no temporary file may stay behind.
            EXPECT_EQ(1, Count(events, R"("kind": "connect", "header": "GDEV001150305")")) << events;
            EXPECT_EQ("good old content", Content(Sync(L"f.txt")));
            EXPECT_EQ(base, TimeOf(Sync(L"f.txt")));
            EXPECT_TRUE(ReadOnly(Sync(L"f.txt")));
            EXPECT_FALSE(FileExists(Sync(L"f.txt.tmp")));
        }
        SetFileAttributesW(Sync(L"f.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A path is judged part by part. Parts made only of dots, empty parts and device names are
// refused, the latter in any case and with an extension too, while dots inside a name are fine.
// Note that a\..\b is refused although it would stay below the folder.
TEST(SyncPaths, OnlyPathsBelowTheSyncFolderAreSafe) {
    const std::wstring sync = L"C:\\data\\sync\\";
    struct Case {
        const wchar_t* local;
        bool safe;
    } cases[] = {
        {L"a.txt", true}, {L"fotky\\2015\\a.jpg", true}, {L"a..b.txt", true},
        {L"", false}, {L"..", false}, {L"..\\a", false}, {L"a\\..\\..\\b", false}, {L"a\\..\\b", false},
        {L"\\a", false}, {L"C:\\a", false}, {L"C:a", false}, {L"\\\\srv\\share\\a", false}, {L"a/b", false},
        {L"a\\\\b", false}, {L"nul", false}, {L"COM1.txt", false}, {L"x\\Lpt9", false}, {L"a:b", false},
        {L"...\\x", false}, {L"a\\.\\x", false}, {L"a\\....", false}, {L".a\\b.", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.safe, IsSafeSyncPath(sync, c.local)) << Narrow(c.local);
}

// Mutated listings (fixed seed): parsing never reads past the bytes, and
// every path the rules let through stays below the sync folder.
TEST(SyncPaths, MutatedListingsNeverNameAPlaceOutsideTheSyncFolder) {
    const std::wstring sync = L"C:\\data\\sync\\";
    std::vector<uint8_t> listing;
    // The mark is eight UTF-16 characters, 16 bytes, and the records follow it. The offsets used
    // for the mutations below count on that 16.
    for (const char c : std::string("DIR_INFO")) listing.insert(listing.end(), {static_cast<uint8_t>(c), 0});
    for (const wchar_t* local : {L"fotky", L"fotky\\a.jpg", L"doc\\b.pdf", L"c.txt"}) {
        SyncRecord record;
        record.local = local;
        record.server = std::wstring(L"S\\") + local;
        record.folder = std::wstring(local).find(L'.') == std::wstring::npos;
        const std::vector<uint8_t> bytes = WriteSyncRecord(record);
        listing.insert(listing.end(), bytes.begin(), bytes.end());
    }
    const wchar_t pieces[] = L".\\/:?*a\x01 ";
    uint32_t rng = 0x5F1C;
    // The generator wraps modulo 2^32, which is well defined for unsigned numbers, so a failing
    // round comes back on the next run.
    auto next = [&rng] { return rng = rng * 1664525u + 1013904223u; };
    int safe = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = listing;
        for (uint32_t edits = 1 + next() % 8; edits > 0; --edits) {
            // Mostly within the first characters of a record's local path, where a change tells.
            const size_t at = next() % 8 ? 16 + (next() % 4) * SyncRecord::kSize + next() % 40 : next() % bytes.size();
            // An earlier edit may have cut the listing short, so the chosen place can lie beyond
            // its end.
            if (at >= bytes.size()) continue;
            switch (next() % 4) {
                case 0: bytes[at] = static_cast<uint8_t>(next()); break;
                case 1: bytes.resize(at); break;
                default: {
                    // A path character of the record's text (UTF-16, little-endian).
                    const size_t even = at & ~size_t(1);
                    const wchar_t c = pieces[next() % (sizeof pieces / sizeof pieces[0] - 1)];
                    // After a cut to an odd length the second byte of the character may be gone,
                    // so both are checked before writing.
                    if (even + 1 < bytes.size()) {
                        bytes[even] = static_cast<uint8_t>(c);
                        bytes[even + 1] = static_cast<uint8_t>(c >> 8);
                    }
                }
            }
            // With nothing left, the next edit could divide by a size of 0 when it picks its
            // place.
            if (bytes.empty()) break;
        }
        std::vector<SyncRecord> records;
        if (!ParseSyncListing(bytes, &records)) continue;
        for (const SyncRecord& r : records) {
            if (!IsSafeSyncPath(sync, r.local)) continue;
            ++safe;
            wchar_t full[MAX_PATH * 2];
            // Windows itself resolves the path here, as an independent judge of what
            // IsSafeSyncPath let through. A result of 0 would mean failure, and it fails the
            // length check as well.
            const DWORD n = GetFullPathNameW((sync + r.local).c_str(), MAX_PATH * 2, full, nullptr);
            ASSERT_GT(n, sync.size()) << Narrow(r.local);
            // The folder ends in a backslash, so a sibling such as C:\data\sync2 does not pass as
            // a prefix. Case is ignored as the file system does.
            EXPECT_EQ(0, _wcsnicmp(full, sync.c_str(), sync.size())) << Narrow(r.local);
        }
    }
    EXPECT_GT(safe, 0);
}

}  // namespace
