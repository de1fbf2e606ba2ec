// The exchange transport: one TCP connection to the central server per
// command. Every connection starts with the 6-byte device identification and
// a 13-character command header (letter, device ID right-aligned in 6, date as
// yymmdd); a file then travels as a 32-bit length, the bytes, and an additive
// checksum that both sides compare. While the server works on an upload or
// prepares a download, a second "status" connection brings its progress texts.
// All integers on the wire are 32-bit little-endian; every byte is fixed by
// the server, which is an outside party.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/ScopedWin.h"

// The connection's socket: 0 means none (a failed socket() is never kept, and
// a closed one is forgotten at once, since a later socket may reuse its value).
struct SocketTraits {
    static SOCKET Invalid() { return 0; }
    static bool Close(SOCKET s) { return closesocket(s) == 0; }
};

// What the transport shows and keeps alive while it works: the file progress
// (a bar and a text), the server's status texts, the message pump.
class IXchgView {
public:
    virtual void ResetFileProgress(int maximum, const wchar_t* text) = 0;
    virtual void SetFileProgress(int position) = 0;
    virtual void ShowServerText(const wchar_t* text) = 0;
    virtual void PumpMessages() = 0;
    virtual HWND OwnerWindow() = 0;

protected:
    ~IXchgView() = default;
};

class CXchgTransport {
public:
    static constexpr int kHeaderLength = 13;
    static constexpr int kDeviceIdLength = 6;
    static constexpr int kPiece = 512;               // the unit of the file progress
    static constexpr DWORD kBlock = 64 * 1024;        // bytes per socket call of a transfer
    static constexpr uint32_t kPumpEvery = 1 << 20;   // a download pumps messages at least this often
    static constexpr int kServerMessageUnits = 128;  // 256 bytes; the last unit always 0

    CXchgTransport() = default;
    ~CXchgTransport();
    CXchgTransport(const CXchgTransport&) = delete;
    CXchgTransport& operator=(const CXchgTransport&) = delete;

    void SetView(IXchgView* view) { m_view = view; }

    // The 13-character header for a letter and a date: the device ID
    // right-aligned in 6 characters, the year modulo 100, month and day.
    static std::wstring MakeCommand(wchar_t letter, const SYSTEMTIME& date, const std::wstring& deviceId);
    // MakeCommand with this transport's device ID.
    std::wstring MakeCommand(wchar_t letter, const SYSTEMTIME& date) const {
        return MakeCommand(letter, date, m_deviceId);
    }

    // Resolves (a dotted address as it stands, else by name) and connects the
    // main socket, with three attempts of nine short waits each.
    [[nodiscard]] bool OpenSocket(const std::wstring& host, uint16_t port);
    // Checks the device ID (a wrong length shows it with "Invalid UserID" and
    // connects nowhere), connects and sends the identification.
    [[nodiscard]] bool Connect();
    // Pauses briefly and closes the main socket, when there is one.
    void Disconnect();
    // Closes the main socket at once; the socket value becomes 0.
    void CloseSocket();

    // Sends the current command header and uploads the local file.
    [[nodiscard]] bool SendFile(const wchar_t* progressText);
    // Sends the current command header and downloads into the local file;
    // with wait it first waits for the server (the export timeout in seconds,
    // doubled with doubleWait). A checksum mismatch deletes the file; an
    // interrupted download leaves what came.
    [[nodiscard]] bool ReceiveFile(bool wait, bool doubleWait);
    // Opens the status channel and shows the server's texts until the main
    // socket becomes readable; 0, or a WinSock error (WSAETIMEDOUT after the
    // given seconds, WSAEHOSTUNREACH when the channel cannot be opened).
    int WaitForServer(int seconds);

    // Sends all bytes on the main socket; false (last error set) on failure.
    [[nodiscard]] bool SendAll(const void* bytes, int count);
    // Receives up to count bytes, looping until all came, the server closed or
    // an error; the number received.
    int ReceiveExact(void* bytes, int count);
    // Sends the 13 bytes of the current command header.
    [[nodiscard]] bool SendHeader();
    // Clears the server message and receives it once (at most 256 bytes).
    void ReceiveServerMessage();

    SOCKET Socket() const { return m_socket.Get(); }
    bool HasSocket() const { return m_socket.IsValid(); }

    std::wstring m_host;
    uint16_t m_port = 0;
    std::wstring m_deviceId;
    std::wstring m_header;      // the current command header
    std::wstring m_localFile;   // the file the current command sends or receives
    int m_exportTimeout = 420;  // seconds the server may take to prepare a download
    int m_lastError = 0;
    wchar_t m_serverMessage[kServerMessageUnits] = {};

private:
    // The IPv4 address of a host text; false (last error set) when it cannot be resolved.
    bool Resolve(const std::wstring& host, uint16_t port, sockaddr_in* address);
    void Pump();

    ScopedWinHandle<SOCKET, SocketTraits> m_socket;
    IXchgView* m_view = nullptr;
};

// The additive checksum of the transfers: every byte as 0-255, summed modulo 2^32.
uint32_t AddToChecksum(uint32_t sum, const uint8_t* bytes, size_t count);
