// The loopback map image server (tools/maps/map_server.py) for a test: it
// logs every request and answers as the test's mode says.
#pragma once
#include <cstdint>
#include <string>

#include "tests/support/TestFiles.h"

class MapServer {
public:
    MapServer();
    ~MapServer();
    MapServer(const MapServer&) = delete;
    MapServer& operator=(const MapServer&) = delete;

    bool Started() const { return m_port != 0; }
    uint16_t Port() const { return m_port; }
    std::wstring BaseUrl() const { return L"http://127.0.0.1:" + std::to_wstring(m_port); }
    // gif, html, 404, cut
    void SetMode(const char* mode);
    // The request log: one JSON line per request.
    std::string Log() const;
    int Requests() const;

private:
    ScratchDir m_dir;
    uint16_t m_port = 0;
    int m_pid = 0;
};

// A loopback port nothing listens on.
uint16_t ClosedLoopbackPort();
