/*
 * Starts a host Python script in the background that serves the given COM ports, then talks to it
 * only through files in a scratch directory. The constructor polls the pid file to learn that the
 * script runs, Send appends to the feed and polls an acknowledged byte count, and the destructor
 * kills the pid.
 */
#include "tests/clients/NmeaPort.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/WindowDriver.h"

namespace {

std::string Text(const std::wstring& path) {
    auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

NmeaPort::NmeaPort(std::vector<int> ports) {
    const char* prefix = std::getenv("WINEPREFIX");
    const char* source = std::getenv("PALVOR_TEST_SOURCE");
    if (!prefix || !source) return;
    m_feed = m_dir.File(L"feed.nmea");
    // Created empty up front, because Send opens the feed with OPEN_EXISTING.
    WriteFileBytes(m_feed, "", 0);
    std::string command = std::string("/usr/bin/python3 '") + source + "/tools/gps/nmea_port.py' --max-seconds 300";
    for (int n : ports) command += std::string(" --link '") + prefix + "/dosdevices/com" + std::to_string(n) + "'";
    const std::wstring pidFile = m_dir.File(L"pid.txt");
    command += " --feed '" + UnixPathOf(m_feed) + "' --pid-file '" + UnixPathOf(pidFile) + "' > '" +
               UnixPathOf(m_dir.File(L"port.log")) + "' 2>&1 &";
    if (RunHostCommand(command) != 0) return;
    WaitFor([&] { return (m_pid = std::atoi(Text(pidFile).c_str())) != 0; }, 30000);
    if (!m_pid) std::fprintf(stderr, "the NMEA port did not start:\n%s\n", Text(m_dir.File(L"port.log")).c_str());
}

NmeaPort::~NmeaPort() {
    if (m_pid > 0) RunHostCommand("kill " + std::to_string(m_pid) + "; sleep 0.2");
}

bool NmeaPort::Send(const std::string& bytes) {
    HANDLE file = CreateFileW(m_feed.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes.size()) return false;
    // The ack is compared with the total of all sends, not the last one: after 10 and then 5 bytes
    // Send waits for 15.
    m_sent += bytes.size();
    return WaitFor([&] { return static_cast<size_t>(std::atoll(Text(m_feed + L".ack").c_str())) >= m_sent; });
}
