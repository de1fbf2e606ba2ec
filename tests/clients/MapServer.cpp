/*
 * Runs a Python map image server in the background for as long as one test object lives.
 * Everything passes through files in the scratch directory: the mode file is written first, the
 * shell command then starts the server, and the constructor waits for a port number to appear
 * before it reads the process id. The requests are counted from the log on each call.
 * ClosedLoopbackPort needs no server.
 */
#include "tests/clients/MapServer.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/WindowDriver.h"

namespace {

std::string Text(const std::wstring& path) {
    auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

MapServer::MapServer() {
    const char* source = std::getenv("PALVOR_TEST_SOURCE");
    SetMode("gif");
    const std::wstring portFile = m_dir.File(L"port.txt");
    std::string command = std::string("/usr/bin/python3 '") + (source ? source : ".") +
                          "/tools/maps/map_server.py' --port 0 --max-seconds 300 --mode-file '" +
                          UnixPathOf(m_dir.File(L"mode.txt")) + "' --log '" + UnixPathOf(m_dir.File(L"requests.jsonl")) +
                          "' --port-file '" + UnixPathOf(portFile) + "' --pid-file '" + UnixPathOf(m_dir.File(L"pid.txt")) +
                          "' > '" + UnixPathOf(m_dir.File(L"server.log")) + "' 2>&1 &";
    if (RunHostCommand(command) != 0) return;
    // atoi gives 0 for an empty text, so the wait goes on until a number can be read or the time
    // runs out.
    WaitFor([&] { return (m_port = static_cast<uint16_t>(std::atoi(Text(portFile).c_str()))) != 0; }, 30000);
    m_pid = std::atoi(Text(m_dir.File(L"pid.txt")).c_str());
    if (!m_port) std::fprintf(stderr, "the map server did not start:\n%s\n", Text(m_dir.File(L"server.log")).c_str());
}

MapServer::~MapServer() {
    // A pid of 0 must not reach kill, which would signal its caller's whole process group.
    if (m_pid > 0) RunHostCommand("kill " + std::to_string(m_pid));
}

void MapServer::SetMode(const char* mode) { WriteFileBytes(m_dir.File(L"mode.txt"), mode, strlen(mode)); }

std::string MapServer::Log() const { return Text(m_dir.File(L"requests.jsonl")); }

int MapServer::Requests() const {
    int lines = 0;
    for (char c : Log()) lines += c == '\n';
    return lines;
}

uint16_t ClosedLoopbackPort() {
    // A port the system just gave out and took back: nobody listens there.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    uint16_t port = 0;
    // The zeroed address asks for port 0, so bind picks a free one and getsockname tells which.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    closesocket(s);
    return port;
}
