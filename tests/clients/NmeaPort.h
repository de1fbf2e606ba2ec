// A GPS receiver on serial ports of the test's Wine prefix: tools/gps/nmea_port.py
// links COMn to a pseudo-terminal and forwards what the test feeds it.
#pragma once
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

class NmeaPort {
public:
    explicit NmeaPort(std::vector<int> ports);
    ~NmeaPort();
    NmeaPort(const NmeaPort&) = delete;
    NmeaPort& operator=(const NmeaPort&) = delete;

    bool Started() const { return m_pid > 0; }
    // Writes bytes into the receiver's end; returns once they wait at the port.
    bool Send(const std::string& bytes);

private:
    ScratchDir m_dir;
    std::wstring m_feed;
    size_t m_sent = 0;
    int m_pid = 0;
};
