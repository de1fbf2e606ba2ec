// The exchange transfer on loopback: a 50 MB file uploaded and downloaded
// through the transport, each beside a plain socket copy of the same bytes
// (the same wire bytes sent in large blocks, or read as fast as they come)
// against the same simulated server. Aim: at least half the plain copy's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tests/exchange/TestServer.h"
#include "tests/exchange/XchgTestKit.h"

namespace {

constexpr size_t kSize = 50u * 1024 * 1024;
constexpr SYSTEMTIME kDate = {2015, 3, 4, 5, 10, 0, 0, 0};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* what, double ours, double plain) {
    const double mb = kSize / 1048576.0;
    std::printf("%s: transport %.2f s (%.1f MB/s), plain copy %.2f s (%.1f MB/s), ratio %.2f\n", what, ours, mb / ours,
                plain, mb / plain, plain / ours);
}

TEST(TransferBench, FiftyMegabytesEachWay) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 0), &wsa);
    ScratchDir dir;
    auto content = PatternBytes(kSize);
    std::wstring file = dir.File(L"big.bin");
    ASSERT_TRUE(WriteFileBytes(file, content.data(), content.size()));
    TestServer server("{\"io_timeout\": 120, \"commands\": {\"T\": {\"file\": " + JsonText(UnixPathOf(file)) + "}}}");
    ASSERT_TRUE(server.Started());
    RecordingView view;
    CXchgTransport t;
    t.SetView(&view);
    t.m_host = L"127.0.0.1";
    t.m_port = server.Port();
    t.m_deviceId = L"BENCH1";

    // Upload through the transport, then the same wire bytes in 64 KB blocks.
    t.m_localFile = file;
    t.m_header = t.MakeCommand(L'S', kDate);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(t.Connect());
    ASSERT_TRUE(t.SendFile(nullptr));
    double ours = Seconds(start);
    t.CloseSocket();

    std::vector<unsigned char> wire;
    AppendText(wire, "SBENCH1150305");
    AppendU32(wire, static_cast<uint32_t>(kSize));
    wire.insert(wire.end(), content.begin(), content.end());
    AppendU32(wire, SumOf(content));
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(t.Connect());
    for (size_t at = 0; at < wire.size(); at += 65536) {
        int n = static_cast<int>(std::min<size_t>(65536, wire.size() - at));
        ASSERT_TRUE(t.SendAll(wire.data() + at, n));
    }
    unsigned char answer[4];
    ASSERT_EQ(4, t.ReceiveExact(answer, 4));
    double plain = Seconds(start);
    t.CloseSocket();
    Report("upload", ours, plain);

    // Download through the transport and read as fast as it comes, in alternating rounds: the
    // first transfers of a run warm the server and the caches, and medians leave that out.
    auto transport = [&]() -> double {
        t.m_localFile = dir.File(L"down.bin");
        t.m_header = t.MakeCommand(L'T', kDate);
        const auto begin = std::chrono::steady_clock::now();
        if (!t.Connect() || !t.ReceiveFile(false, false)) return -1;
        const double took = Seconds(begin);
        t.CloseSocket();
        return took;
    };
    auto plainCopy = [&]() -> double {
        const auto begin = std::chrono::steady_clock::now();
        if (!t.Connect() || !t.SendHeader()) return -1;
        std::vector<unsigned char> block(65536);
        uint32_t length = 0;
        if (t.ReceiveExact(&length, 4) != 4) return -1;
        HANDLE out = CreateFileW(dir.File(L"plain.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        uint32_t sum = 0;
        for (uint32_t left = length; left > 0;) {
            int n = recv(t.Socket(), reinterpret_cast<char*>(block.data()),
                         static_cast<int>(std::min<uint32_t>(left, 65536)), 0);
            if (n <= 0) break;
            sum = AddToChecksum(sum, block.data(), static_cast<size_t>(n));
            DWORD written = 0;
            WriteFile(out, block.data(), static_cast<DWORD>(n), &written, nullptr);
            left -= static_cast<uint32_t>(n);
        }
        CloseHandle(out);
        unsigned char answer[4];
        if (!t.SendAll(&sum, 4) || t.ReceiveExact(answer, 4) != 4) return -1;
        const double took = Seconds(begin);
        t.CloseSocket();
        return took;
    };
    std::vector<double> oursRounds, plainRounds;
    for (int round = 0; round < 3; ++round) {
        oursRounds.push_back(transport());
        plainRounds.push_back(plainCopy());
        ASSERT_GT(oursRounds.back(), 0);
        ASSERT_GT(plainRounds.back(), 0);
        std::printf("  download round %d: transport %.2f s, plain copy %.2f s\n", round + 1, oursRounds.back(),
                    plainRounds.back());
    }
    std::sort(oursRounds.begin(), oursRounds.end());
    std::sort(plainRounds.begin(), plainRounds.end());
    ours = oursRounds[1];
    plain = plainRounds[1];
    Report("download (medians)", ours, plain);
    WSACleanup();
}

}  // namespace
