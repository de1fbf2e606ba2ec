// The transport against the simulated server: exact bytes of both transfer
// directions, and how the device reacts to a server that misbehaves.
#include <gtest/gtest.h>

#include "tests/exchange/TestServer.h"
#include "tests/exchange/XchgTestKit.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

namespace {

// The third field is the weekday and the fourth the day, so 4, 5 reads Thursday the 5th and the
// header ends in 150305.
constexpr SYSTEMTIME kDate = {2015, 3, 4, 5, 10, 0, 0, 0};  // 5 March 2015

// The fixture keeps WinSock started and the timeouts short while a test body runs, and its view
// outlives the transports that are given its address, since those are locals of the body.
class TransportTest : public ::testing::Test {
protected:
    // The default id has four characters, which Connect refuses; a test that wants a connection
    // passes a six-character one such as DEV001.
    void Configure(CXchgTransport& t, const TestServer& server, const std::wstring& device = L"AB12") {
        t.SetView(&view);
        t.m_host = L"127.0.0.1";
        t.m_port = server.Port();
        t.m_deviceId = device;
    }
    FastExchange fast;
    RecordingView view;
};

TEST_F(TransportTest, UploadsAndDownloadsAreByteExactForEverySize) {
    // The sizes sit around the 512-byte piece: nothing at all, one byte, one short of a piece,
    // exactly one, one over, two whole pieces, and many with a remainder.
    const size_t sizes[] = {0, 1, 511, 512, 513, 1024, 100000};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        auto content = PatternBytes(size, static_cast<unsigned>(size) + 1);
        ScratchDir files;
        std::wstring served = files.File(L"served.bin");
        ASSERT_TRUE(WriteFileBytes(served, content.data(), content.size()));
        TestServer server("{\"commands\": {\"T\": {\"file\": " + JsonText(UnixPathOf(served)) + "}}}");
        ASSERT_TRUE(server.Started());

        // Upload ('S' takes a file and answers with its checksum only).
        CXchgTransport up;
        Configure(up, server, L"DEV001");
        up.m_localFile = files.File(L"up.bin");
        ASSERT_TRUE(WriteFileBytes(up.m_localFile, content.data(), content.size()));
        // The header is the command letter, the six-character id and the date as yymmdd, 13
        // characters in all.
        up.m_header = up.MakeCommand(L'S', kDate);
        EXPECT_EQ(up.m_header, L"SDEV001150305");
        ASSERT_TRUE(up.Connect());
        ASSERT_TRUE(up.SendFile(nullptr));
        up.Disconnect();

        // Download.
        CXchgTransport down;
        Configure(down, server, L"DEV001");
        down.m_localFile = files.File(L"down.bin");
        down.m_header = down.MakeCommand(L'T', kDate);
        ASSERT_TRUE(down.Connect());
        ASSERT_TRUE(down.ReceiveFile(false, false));
        down.Disconnect();
        EXPECT_EQ(ReadFileBytes(down.m_localFile), content);

        // The byte logs are compared after both connections have ended; they are numbered from 1
        // in the order of connecting, so 1 is the upload and 2 the download.
        ASSERT_TRUE(server.WaitDone(2));
        std::vector<unsigned char> upSent, upAnswer, downSent, downAnswer;
        // Connect sends the bare id, then the header repeats it. An upload goes on with length,
        // content and sum, and the server returns the sum it got; in a download the same three
        // come from the server and the device sends back the sum. Numbers go low byte first: 513
        // is 01 02 00 00.
        AppendText(upSent, "DEV001SDEV001150305");
        AppendU32(upSent, static_cast<uint32_t>(size));
        upSent.insert(upSent.end(), content.begin(), content.end());
        AppendU32(upSent, SumOf(content));
        AppendU32(upAnswer, SumOf(content));
        AppendText(downSent, "DEV001TDEV001150305");
        AppendU32(downSent, SumOf(content));
        AppendU32(downAnswer, static_cast<uint32_t>(size));
        downAnswer.insert(downAnswer.end(), content.begin(), content.end());
        AppendU32(downAnswer, SumOf(content));
        EXPECT_EQ(server.ClientBytes(1), upSent);
        EXPECT_EQ(server.ServerBytes(1), upAnswer);
        EXPECT_EQ(server.ClientBytes(2), downSent);
        EXPECT_EQ(server.ServerBytes(2), downAnswer);
        // The file progress counts 512-byte pieces.
        ASSERT_EQ(view.maximums.size(), 2u);
        // Integer division leaves out the last partial piece: 511 gives 0, 513 gives 1 and 100000
        // gives 195.
        EXPECT_EQ(view.maximums[0], static_cast<int>(size / 512));
        // With no text given to SendFile, the view is shown the path of the local file.
        EXPECT_EQ(view.texts[0], up.m_localFile);
        // The fixture's view lives through the whole loop, so it is emptied here; otherwise the
        // next size would find four maximums instead of two.
        view = RecordingView();
    }
}

TEST_F(TransportTest, HeaderPadsTheDeviceIdOnTheLeft) {
    SYSTEMTIME date = {2009, 12, 0, 31, 0, 0, 0, 0};
    // The two-character id is filled to six with four blanks in front, and the year keeps its last
    // two digits, 2009 becoming 09.
    EXPECT_EQ(CXchgTransport::MakeCommand(L'E', date, L"AB"), L"E    AB091231");
}

struct DownloadFault {
    const char* fault;
    // Zero stands for a failure whose exact code is left open; m_lastError must still be nonzero
    // then.
    int error;
    bool fileLeft;
};

TEST_F(TransportTest, DownloadFaultsFailAndKeepOnlyWhatTheyShould) {
    const DownloadFault cases[] = {
        {"bad_checksum", ERROR_CRC, false},          // a mismatch leaves no local file
        {"negative_length", ERROR_INVALID_DATA, false},  // refused before any file is made
        {"short_stall", WSAETIMEDOUT, true},         // what came stays
        {"close", 0, false},                         // closed instead of answering
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        auto content = PatternBytes(3000);
        ScratchDir files;
        std::wstring served = files.File(L"served.bin");
        ASSERT_TRUE(WriteFileBytes(served, content.data(), content.size()));
        TestServer server(std::string("{\"commands\": {\"T\": {\"fault\": \"") + c.fault +
                          "\", \"stall\": 10, \"file\": " + JsonText(UnixPathOf(served)) + "}}}");
        ASSERT_TRUE(server.Started());
        CXchgTransport t;
        Configure(t, server, L"DEV001");
        t.m_localFile = files.File(L"down.bin");
        t.m_header = t.MakeCommand(L'T', kDate);
        ASSERT_TRUE(t.Connect());
        EXPECT_FALSE(t.ReceiveFile(false, false));
        // The error is read after Disconnect, so closing must not overwrite what the transfer
        // reported.
        t.Disconnect();
        if (c.error) {
            EXPECT_EQ(t.m_lastError, c.error);
        }
        EXPECT_NE(t.m_lastError, 0);
        EXPECT_EQ(FileExists(t.m_localFile), c.fileLeft);
        if (c.fileLeft) {
            // The server stalls halfway, so 1500 of the 3000 bytes are on disk.
            EXPECT_EQ(ReadFileBytes(t.m_localFile).size(), content.size() / 2);
        }
    }
}

TEST_F(TransportTest, UploadFailsWhenTheServerSumDiffersOrNeverComes) {
    for (const char* fault : {"bad_checksum", "no_checksum"}) {
        SCOPED_TRACE(fault);
        // An all-zero file sums to 0: a missing answer must still fail.
        std::vector<unsigned char> content(700, 0);
        TestServer server(std::string("{\"commands\": {\"S\": {\"fault\": \"") + fault + "\"}}}");
        ASSERT_TRUE(server.Started());
        CXchgTransport t;
        Configure(t, server, L"DEV001");
        t.m_localFile = server.Dir().File(L"up.bin");
        ASSERT_TRUE(WriteFileBytes(t.m_localFile, content.data(), content.size()));
        t.m_header = t.MakeCommand(L'S', kDate);
        ASSERT_TRUE(t.Connect());
        EXPECT_FALSE(t.SendFile(L"Odesílám"));
        // A wrong sum and a missing one end in the same code.
        EXPECT_EQ(t.m_lastError, ERROR_CRC);
        t.Disconnect();
        EXPECT_EQ(view.texts.back(), L"Odesílám");
    }
}

TEST_F(TransportTest, WaitShowsStatusTextsCutTo127AndThenDownloads) {
    std::string longText(300, 'x');
    TestServer server("{\"commands\": {\"E\": {\"delay\": 0.6, \"data_text\": \"hotovo\", \"status\": [\"Import 1\", " +
                      JsonText(longText) + "]}}}");
    ASSERT_TRUE(server.Started());
    CXchgTransport t;
    Configure(t, server, L"DEV001");
    t.m_localFile = server.Dir().File(L"down.bin");
    t.m_header = t.MakeCommand(L'E', kDate);
    t.m_exportTimeout = 100;  // 10 s at the test's pace
    ASSERT_TRUE(t.Connect());
    ASSERT_TRUE(t.ReceiveFile(true, false));
    t.Disconnect();
    auto got = ReadFileBytes(t.m_localFile);
    EXPECT_EQ(std::string(got.begin(), got.end()), "hotovo");
    // More texts may follow, as the status can be asked for again while waiting; the first two are
    // fixed.
    ASSERT_GE(view.serverTexts.size(), 2u);
    EXPECT_EQ(view.serverTexts[0], L"Import 1");
    EXPECT_EQ(view.serverTexts[1], std::wstring(127, L'x'));
    // The status channel identifies itself and names itself 'M'.
    ASSERT_TRUE(server.WaitDone(2));
    auto status = server.ClientBytes(2);
    EXPECT_EQ(std::string(status.begin(), status.begin() + 7), "DEV001M");
}

TEST_F(TransportTest, WaitGivesUpWithTimeoutWhenTheServerTakesTooLong) {
    TestServer server("{\"commands\": {\"E\": {\"delay\": 3, \"data_text\": \"late\"}}}");
    ASSERT_TRUE(server.Started());
    CXchgTransport t;
    Configure(t, server, L"DEV001");
    t.m_localFile = server.Dir().File(L"down.bin");
    t.m_header = t.MakeCommand(L'E', kDate);
    t.m_exportTimeout = 3;  // 0.3 s at the test's pace
    ASSERT_TRUE(t.Connect());
    // The limit of three units of 100 ms runs out long before the server's delay ends, so no data
    // has come and no file is made.
    EXPECT_FALSE(t.ReceiveFile(true, false));
    EXPECT_EQ(t.m_lastError, WSAETIMEDOUT);
    EXPECT_FALSE(FileExists(t.m_localFile));
    t.CloseSocket();
}

TEST_F(TransportTest, NoConnectionForAnUnknownHostOrADeviceIdOfTheWrongLength) {
    TestServer server("{}");
    ASSERT_TRUE(server.Started());
    MessageBoxRecorder boxes;

    CXchgTransport shortId;
    Configure(shortId, server, L"AB12");
    // The id's length is checked before any contact with the server; the box shows the id itself
    // as its text.
    EXPECT_FALSE(shortId.Connect());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"AB12");
    EXPECT_EQ(boxes.Shown()[0].caption, L"Invalid UserID");

    CXchgTransport unknown;
    Configure(unknown, server, L"DEV001");
    // Names under .invalid are reserved and do not resolve, so the failure comes from the lookup.
    unknown.m_host = L"nosuchhost.invalid";
    EXPECT_FALSE(unknown.Connect());
    EXPECT_NE(unknown.m_lastError, 0);
    EXPECT_FALSE(unknown.HasSocket());

    CXchgTransport refused;
    Configure(refused, server, L"DEV001");
    refused.m_port = 1;  // nobody listens there
    EXPECT_FALSE(refused.Connect());
    EXPECT_FALSE(refused.HasSocket());

    // A device that does reach the server is its first connection: none of the above came through.
    CXchgTransport reached;
    Configure(reached, server, L"DEV001");
    ASSERT_TRUE(reached.Connect());
    reached.Disconnect();
    auto firstBytes = [&] { return server.ClientBytes(1); };
    // The log fills while the test looks, so it is polled; six bytes must be there before the
    // iterators below step over them.
    ASSERT_TRUE(WaitFor([&] { return firstBytes().size() >= 6; })) << "the server saw no connection";
    const std::vector<unsigned char> first = firstBytes();
    EXPECT_EQ(std::string(first.begin(), first.begin() + 6), "DEV001");
    EXPECT_EQ(server.Connections(), 1);
}

}  // namespace
