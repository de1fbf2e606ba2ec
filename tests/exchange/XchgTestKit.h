// What the exchange tests share: WinSock started, short timeouts, a view that
// records what the transport shows, and byte helpers.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/XchgTimeouts.h"
#include "platform/ScopedWin.h"
#include "tests/support/PrivateUserHive.h"
#include "exchange/XchgTransport.h"

class RecordingView : public IXchgView {
public:
    void ResetFileProgress(int maximum, const wchar_t* text) override {
        maximums.push_back(maximum);
        texts.push_back(text ? text : L"");
    }
    void SetFileProgress(int position) override { lastPosition = position; }
    void ShowServerText(const wchar_t* text) override { serverTexts.push_back(text); }
    void PumpMessages() override { ++pumps; }
    HWND OwnerWindow() override { return nullptr; }

    std::vector<int> maximums;
    std::vector<std::wstring> texts;
    std::vector<std::wstring> serverTexts;
    int lastPosition = -1;
    int pumps = 0;
};

// WinSock for the test's lifetime and timeouts short enough that a stall
// costs a fraction of a second; the defaults come back at the end.
class FastExchange {
public:
    FastExchange() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 0), &data);
        m_saved = ExchangeTimeouts();
        XchgTimeouts& t = ExchangeTimeouts();
        // Short, yet long enough for a server slowed by a loaded machine.
        t.connectWaitMs = 200;
        t.pieceWaitMs = 250;
        t.answerMs = 5000;
        t.closePauseMs = 0;
        t.logoutPauseMs = 0;
        t.busyRetryMs = 5;
        t.msPerSecond = 100;
    }
    ~FastExchange() {
        ExchangeTimeouts() = m_saved;
        WSACleanup();
    }

private:
    XchgTimeouts m_saved;
};

inline std::vector<unsigned char> PatternBytes(size_t n, unsigned seed = 7) {
    std::vector<unsigned char> out(n);
    uint32_t x = seed;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    return out;
}

inline void AppendU32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void AppendText(std::vector<unsigned char>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

inline uint32_t SumOf(const std::vector<unsigned char>& bytes) { return AddToChecksum(0, bytes.data(), bytes.size()); }

inline bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

