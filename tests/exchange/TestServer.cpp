/*
 * Runs a Python server as a background process on the host and lets a test inspect what it
 * recorded. The constructor writes the scenario, launches the server and waits for its port; the
 * destructor kills it by pid. Everything in between passes through files in the scratch folder,
 * which the accessors read afresh on each call, so results can grow while connections are open.
 */
#include "tests/exchange/TestServer.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/WindowDriver.h"

namespace {

std::string SourceDir() {
    const char* dir = std::getenv("PALVOR_TEST_SOURCE");
    return dir ? dir : ".";
}

std::string ReadText(const std::wstring& path) {
    auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Adds the surrounding quotes too: a"b becomes "a\"b". Control characters such as newlines pass
// through unescaped.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

TestServer::TestServer(const std::string& scenarioJson) {
    std::wstring scenario = m_dir.File(L"scenario.json");
    WriteFileBytes(scenario, scenarioJson.data(), scenarioJson.size());
    CreateDirectoryW(m_dir.File(L"transcript").c_str(), nullptr);
    std::string portFile = UnixPathOf(m_dir.File(L"port.txt"));
    std::string pidFile = UnixPathOf(m_dir.File(L"pid.txt"));
    // Debian's Python: its python3-cryptography carries CAST-128. The server
    // ends by itself after two minutes should this test die without stopping it.
    std::string command = "/usr/bin/python3 '" + SourceDir() + "/tools/server/palvor_server.py' --port 0 --max-seconds 120" +
                          " --scenario '" + UnixPathOf(scenario) + "' --transcript '" +
                          UnixPathOf(m_dir.File(L"transcript")) + "' --uploads '" + UnixPathOf(UploadsDir()) +
                          "' --port-file '" + portFile + "' --pid-file '" + pidFile + "' > '" +
                          UnixPathOf(m_dir.File(L"server.log")) + "' 2>&1 &";
    // The trailing & puts the server in the background, so zero doesn't prove that it runs; the
    // port file does. Returning here leaves port and pid at 0, so Started() is false and the
    // destructor kills nothing.
    if (RunHostCommand(command) != 0) {
        std::fprintf(stderr, "the simulated server could not be started\n");
        return;
    }
    // Python with its cipher library starts slowly on a loaded machine.
    std::string port;
    // With --port 0 the number is known only once the server reports it. The condition also stores
    // the text it read.
    if (WaitFor([&] { return !(port = ReadText(m_dir.File(L"port.txt"))).empty(); }, 60000))
        m_port = static_cast<uint16_t>(std::atoi(port.c_str()));
    // Read even when no port arrived, so that a server that is running but late is still killed.
    m_pid = std::atoi(ReadText(m_dir.File(L"pid.txt")).c_str());
    if (m_port == 0) std::fprintf(stderr, "the simulated server did not start:\n%s\n", ReadText(m_dir.File(L"server.log")).c_str());
}

TestServer::~TestServer() {
    // A pid of 0 must not get through: kill 0 signals the caller's whole process group.
    if (m_pid > 0) RunHostCommand("kill " + std::to_string(m_pid));
}

std::vector<unsigned char> TestServer::ClientBytes(int connection) const {
    wchar_t name[64];
    swprintf(name, 64, L"transcript\\conn-%03d-c2s.bin", connection);
    return ReadFileBytes(m_dir.File(name));
}

std::vector<unsigned char> TestServer::ServerBytes(int connection) const {
    wchar_t name[64];
    swprintf(name, 64, L"transcript\\conn-%03d-s2c.bin", connection);
    return ReadFileBytes(m_dir.File(name));
}

int TestServer::Connections() const {
    int n = 0;
    for (;;) {
        wchar_t name[64];
        swprintf(name, 64, L"transcript\\conn-%03d-c2s.bin", n + 1);
        // Numbering must have no gaps: with files 001, 002 and 004 the result is 2.
        if (GetFileAttributesW(m_dir.File(name).c_str()) == INVALID_FILE_ATTRIBUTES) return n;
        ++n;
    }
}

std::string TestServer::Events(int atLeastLines) const {
    // The server writes an event as a connection ends; give it a moment.
    std::string text;
    WaitFor(
        [&] {
            text = ReadText(m_dir.File(L"transcript\\events.jsonl"));
            int lines = 0;
            // Counts newlines, so a half-written last line is not included.
            for (char c : text) lines += c == '\n';
            return lines >= atLeastLines;
        },
        5000);
    // After a timeout this is the last text read, possibly with fewer lines than asked for.
    return text;
}

bool TestServer::WaitDone(int n) const {
    return WaitFor([&] {
        const std::string text = ReadText(m_dir.File(L"transcript\\events.jsonl"));
        int done = 0;
        for (size_t at = text.find("\"done\""); at != std::string::npos; at = text.find("\"done\"", at + 1)) ++done;
        return done >= n;
    });
}
