// The simulated central server (tools/server) for a test: started on the host
// on a free loopback port with a scenario, stopped again when the test ends,
// also when it fails; it keeps a byte transcript of every connection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

class TestServer {
public:
    // scenarioJson: the scenario (see tools/server/palvor_server.py).
    explicit TestServer(const std::string& scenarioJson);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool Started() const { return m_port != 0; }
    uint16_t Port() const { return m_port; }
    // The bytes the device sent and received on the n-th connection (from 1).
    std::vector<unsigned char> ClientBytes(int connection) const;
    std::vector<unsigned char> ServerBytes(int connection) const;
    // The server's event log, one JSON object per line, once the connections ended.
    std::string Events(int atLeastLines = 0) const;
    int Connections() const;
    // Waits (a few seconds at most) until n connections have ended and their transcripts are written.
    bool WaitDone(int n) const;
    // A folder for the test's own files, which the server can read by UnixPathOf.
    const ScratchDir& Dir() const { return m_dir; }
    // Where the server keeps received uploads.
    std::wstring UploadsDir() const { return m_dir.File(L"uploads"); }

private:
    ScratchDir m_dir;
    uint16_t m_port = 0;
    int m_pid = 0;
};

// A scenario text with the quotes of a JSON string escaped.
std::string JsonText(const std::string& text);
