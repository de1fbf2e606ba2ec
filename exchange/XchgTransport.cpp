/*
 * Runs one command at a time over a blocking TCP socket. Connect opens it and sends the device ID;
 * SendFile or ReceiveFile then sends m_header and moves m_localFile with its length in front and a
 * byte sum behind. The caller fills in host, port, device ID, header and file name beforehand.
 * ReceiveFile can first sit in WaitForServer, which shows progress texts from a second socket
 * while it watches the main one. A failed transfer leaves its reason in m_lastError, which a later
 * success does not reset.
 */
#include "exchange/XchgTransport.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "exchange/XchgTimeouts.h"
#include "foundation/Cp1250.h"
#include "foundation/Seams.h"
#include "foundation/WaitCursor.h"
#include "platform/ScopedWin.h"

namespace {

// A receive that no wait precedes gives up after the answer timeout rather
// than hanging the program on a server that keeps the connection but says nothing.
void SetAnswerTimeout(SOCKET s) {
    // WinSock takes this option as a DWORD of milliseconds, not as a timeval. It acts on blocking
    // receives only, so it matters again each time a download has switched the socket back to
    // blocking.
    DWORD ms = ExchangeTimeouts().answerMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

bool SetBlocking(SOCKET s, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}

// Owns a second socket (the status channel) for the length of a wait.
struct StatusSocketTraits {
    // The result of socket() goes straight into this wrapper, so its failure value has to be the
    // empty one here, unlike SocketTraits, where 0 means none.
    static SOCKET Invalid() { return INVALID_SOCKET; }
    static bool Close(SOCKET s) { return closesocket(s) == 0; }
};
using ScopedSocket = ScopedWinHandle<SOCKET, StatusSocketTraits>;

// Lowest byte first: 0x00012345 goes out as 45 23 01 00.
void PutU32(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t GetU32(const uint8_t* in) {
    // Only the top byte needs the cast: the bytes are promoted to int, and 0x80 or more shifted by
    // 24 would run into the sign bit.
    return in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

}  // namespace

// The running sum goes in and comes out, so a transfer can be summed block by block with the same
// result as in one go. Unsigned arithmetic wraps: 0xFFFFFFFF plus a byte of 2 gives 1.
uint32_t AddToChecksum(uint32_t sum, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

CXchgTransport::~CXchgTransport() { CloseSocket(); }

std::wstring CXchgTransport::MakeCommand(wchar_t letter, const SYSTEMTIME& date, const std::wstring& deviceId) {
    wchar_t text[64];
    // The width 6 pads on the left but does not cut, so only an ID of at most six characters gives
    // the fixed length. Letter M, ID 123 and 5 March 2024 give "M   123240305": 1 + 6 + 6 = 13.
    swprintf(text, 64, L"%c%6ls%02d%02d%02d", letter, deviceId.c_str(), date.wYear % 100, date.wMonth, date.wDay);
    return text;
}

void CXchgTransport::Pump() {
    // The view is optional; each use of m_view in the transport is guarded like this one.
    if (m_view) m_view->PumpMessages();
}

void CXchgTransport::CloseSocket() { m_socket.Reset(); }

void CXchgTransport::Disconnect() {
    // 0 stands for no socket, so a second call returns without the pause.
    if (m_socket.Get()) {
        Sleep(ExchangeTimeouts().closePauseMs);
        CloseSocket();
    }
}

bool CXchgTransport::Resolve(const std::wstring& host, uint16_t port, sockaddr_in* address) {
    std::string narrow = cp1250::Narrow(host.c_str());
    *address = {};
    address->sin_family = AF_INET;
    address->sin_port = htons(port);
    address->sin_addr.s_addr = inet_addr(narrow.c_str());
    if (address->sin_addr.s_addr == INADDR_NONE) {
        hostent* entry = gethostbyname(narrow.c_str());
        if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) {
            // An entry that is not IPv4 can leave no WinSock error behind; the fallback code keeps
            // a failure from being reported as 0.
            m_lastError = WSAGetLastError();
            if (m_lastError == 0) m_lastError = WSAHOST_NOT_FOUND;
            return false;
        }
        // Only the first listed address is used. It is copied because the entry belongs to WinSock
        // and the next lookup on this thread may overwrite it.
        memcpy(&address->sin_addr, entry->h_addr_list[0], sizeof address->sin_addr);
    }
    return true;
}

bool CXchgTransport::OpenSocket(const std::wstring& host, uint16_t port) {
    CWaitCursor wait;
    const XchgTimeouts& t = ExchangeTimeouts();
    // Only a timeout leads to another attempt; any other error returns at once. With the defaults
    // an attempt lasts up to 9 x 2000 ms = 18 s, so three take about 54 s.
    for (int attempt = 0; attempt < t.connectAttempts; ++attempt) {
        sockaddr_in address;
        if (!Resolve(host, port, &address)) return false;  // a name that does not resolve is not retried
        CloseSocket();
        const SOCKET made = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (made == INVALID_SOCKET) {
            m_lastError = WSAGetLastError();
            return false;
        }
        m_socket.Reset(made);
        // Non-blocking for the length of the connect, so that the wait can be cut into steps with
        // the messages pumped in between.
        SetBlocking(m_socket.Get(), false);
        int error = 0;
        if (connect(m_socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) {
                // Assumed until select reports something: when all waits pass without an event,
                // this value stands and brings on the next attempt.
                error = WSAETIMEDOUT;
                for (int i = 0; i < t.connectWaits; ++i) {
                    Pump();
                    // select overwrites the sets it is given, so they are built anew for each
                    // wait.
                    fd_set writable, failed;
                    FD_ZERO(&writable);
                    FD_SET(m_socket.Get(), &writable);
                    FD_ZERO(&failed);
                    FD_SET(m_socket.Get(), &failed);
                    timeval tv = {static_cast<long>(t.connectWaitMs / 1000),
                                  static_cast<long>(t.connectWaitMs % 1000) * 1000};
                    int ready = select(0, nullptr, &writable, &failed, &tv);
                    if (ready == SOCKET_ERROR) {
                        error = WSAGetLastError();
                        break;
                    }
                    if (ready > 0) {
                        // A refused connection is reported as an exception, not as made.
                        if (FD_ISSET(m_socket.Get(), &failed)) {
                            int soError = 0;
                            int len = sizeof soError;
                            // The outcome of a pending connect is kept with the socket, not in
                            // WSAGetLastError. Should it read 0, the failure still needs a code,
                            // or it would pass below as a connection.
                            getsockopt(m_socket.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
                            error = soError ? soError : WSAECONNREFUSED;
                        } else {
                            error = 0;
                        }
                        break;
                    }
                }
            }
        }
        if (error == 0) {
            // The rest of the transport counts on a blocking socket: SendAll and ReceiveExact
            // treat a would-block result as a failure.
            SetBlocking(m_socket.Get(), true);
            SetAnswerTimeout(m_socket.Get());
            return true;
        }
        m_lastError = error;
        CloseSocket();
        if (error != WSAETIMEDOUT) return false;
    }
    return false;
}

bool CXchgTransport::Connect() {
    // Settled before anything is opened, because the send below takes exactly six bytes from the
    // narrowed ID.
    if (m_deviceId.size() != static_cast<size_t>(kDeviceIdLength)) {
        seams::ShowMessageBox(m_view ? m_view->OwnerWindow() : nullptr, m_deviceId.c_str(), L"Invalid UserID", MB_OK);
        return false;
    }
    if (!OpenSocket(m_host, m_port)) return false;
    std::string id = cp1250::Narrow(m_deviceId.c_str());
    // After a failed send the socket stays open until the caller, the next OpenSocket or the
    // destructor closes it.
    if (send(m_socket.Get(), id.data(), kDeviceIdLength, 0) <= 0) {
        m_lastError = WSAGetLastError();
        return false;
    }
    return true;
}

bool CXchgTransport::SendAll(const void* bytes, int count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        int sent = send(m_socket.Get(), p, count, 0);
        if (sent == SOCKET_ERROR) {
            int error = WSAGetLastError();
            if (error == WSAENOBUFS) {  // the stack is short of buffers: wait and give the same bytes again
                Pump();
                Sleep(ExchangeTimeouts().busyRetryMs);
                continue;
            }
            m_lastError = error;
            return false;
        }
        // send may accept only a part: of 65536 bytes with 40000 taken, the next round offers the
        // remaining 25536.
        p += sent;
        count -= sent;
    }
    return true;
}

int CXchgTransport::ReceiveExact(void* bytes, int count) {
    char* p = static_cast<char*>(bytes);
    int got = 0;
    while (got < count) {
        int n = recv(m_socket.Get(), p + got, count - got, 0);
        if (n == SOCKET_ERROR) {
            m_lastError = WSAGetLastError();
            break;
        }
        // A close by the server is no error: m_lastError keeps its old value, and callers
        // recognise it by the short count.
        if (n == 0) break;
        got += n;
    }
    return got;
}

bool CXchgTransport::SendHeader() {
    std::string header = cp1250::Narrow(m_header.c_str());
    // The header has a fixed length on the wire, so resize fills a short one with blanks and cuts
    // a long one.
    if (header.size() != static_cast<size_t>(kHeaderLength)) header.resize(kHeaderLength, ' ');
    return SendAll(header.data(), kHeaderLength);
}

bool CXchgTransport::SendFile(const wchar_t* progressText) {
    // Share mode 0 keeps others from opening the file during the upload, so the length announced
    // ahead of the bytes stays true.
    ScopedFile file(CreateFileW(m_localFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.IsValid()) {
        m_lastError = static_cast<int>(GetLastError());
        return false;
    }
    LARGE_INTEGER size = {};
    GetFileSizeEx(file.Get(), &size);
    uint32_t length = static_cast<uint32_t>(size.QuadPart);
    uint8_t word[4];
    PutU32(word, length);
    if (!SendHeader() || !SendAll(word, 4)) return false;
    if (m_view) m_view->ResetFileProgress(static_cast<int>(length / kPiece), progressText ? progressText : m_localFile.c_str());

    // The bytes go in large blocks: the stream is the same on the wire, and
    // each socket call costs far more than the bytes it carries.
    std::vector<uint8_t> block(kBlock);
    uint32_t sum = 0;
    uint64_t done = 0;
    for (;;) {
        if (m_view) m_view->SetFileProgress(static_cast<int>(done / kPiece));
        DWORD got = 0;
        if (!ReadFile(file.Get(), block.data(), kBlock, &got, nullptr)) {
            m_lastError = static_cast<int>(GetLastError());
            return false;
        }
        if (got > 0) {
            sum = AddToChecksum(sum, block.data(), got);
            if (!SendAll(block.data(), static_cast<int>(got))) return false;
            done += got;
        }
        // A block that is not full marks the end. A file of exactly 131072 bytes therefore takes
        // three rounds, the last one reading 0 bytes and sending nothing.
        if (got < kBlock) break;
    }
    PutU32(word, sum);
    if (!SendAll(word, 4)) return false;
    uint8_t answer[4];
    // The upload counts only once the server has answered with the same sum. A missing answer and
    // a different one both end as ERROR_CRC, which replaces any socket error from the receive.
    if (ReceiveExact(answer, 4) != 4 || GetU32(answer) != sum) {
        m_lastError = ERROR_CRC;
        return false;
    }
    return true;
}

bool CXchgTransport::ReceiveFile(bool wait, bool doubleWait) {
    if (!SendHeader()) return false;
    if (wait) {
        // Only the low 16 bits count as seconds: the default 420 stays 420, or becomes 840 when
        // doubled.
        int seconds = m_exportTimeout & 0xFFFF;
        if (doubleWait) seconds *= 2;
        int result = WaitForServer(seconds);
        if (result != 0) {
            m_lastError = result;
            return false;
        }
    }
    uint8_t word[4];
    if (ReceiveExact(word, 4) != 4) {
        if (m_lastError == 0) m_lastError = WSAECONNRESET;
        return false;
    }
    // Read as signed, so that a word with its top bit set shows up as a refusal: FFFFFFFF becomes
    // -1.
    int32_t length = static_cast<int32_t>(GetU32(word));
    if (length < 0) {  // refused before any file is made
        m_lastError = ERROR_INVALID_DATA;
        return false;
    }
    // CREATE_ALWAYS empties a file already there, so an earlier download is lost only after the
    // server has announced a valid length.
    ScopedFile file(CreateFileW(m_localFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file.IsValid()) {
        m_lastError = static_cast<int>(GetLastError());
        return false;
    }
    if (m_view) m_view->ResetFileProgress(length / kPiece, m_localFile.c_str());

    const XchgTimeouts& t = ExchangeTimeouts();
    std::vector<uint8_t> block(kBlock);
    uint32_t sum = 0;
    int32_t remaining = length;
    // Reads go straight on while bytes are waiting; only a read that would block waits (in
    // steps, pumping messages, up to the stall timeout). Under Wine every select is a server
    // round trip, so a wait before each block cost the download most of its speed.
    const bool nonBlocking = SetBlocking(m_socket.Get(), false);
    // Counts bytes, not rounds, since a receive may bring less than a block. In a steady stream of
    // full 64 KiB blocks the pump runs after every sixteenth.
    uint32_t sincePump = 0;
    do {  // once also for an empty file: its end is waited for like any piece
        if (m_view) m_view->SetFileProgress((length - remaining) / kPiece);
        if (!nonBlocking || sincePump >= kPumpEvery) {
            Pump();
            sincePump = 0;
        }
        int want = remaining < static_cast<int32_t>(kBlock) ? remaining : static_cast<int>(kBlock);
        // SOCKET_ERROR also stands for "wait first" when no receive was tried. The next condition
        // therefore tests want and nonBlocking before it asks WSAGetLastError, which means
        // something only after a real recv.
        int got = nonBlocking && want > 0 ? recv(m_socket.Get(), reinterpret_cast<char*>(block.data()), want, 0) : SOCKET_ERROR;
        if (got == SOCKET_ERROR && (want == 0 || !nonBlocking || WSAGetLastError() == WSAEWOULDBLOCK)) {
            bool readable = false;
            // With the defaults, 12 waits of 5000 ms let a server stay silent for a minute. The
            // count starts afresh for each wait, so a slow but living download is not cut off.
            for (int i = 0; i < t.pieceWaits && !readable; ++i) {
                Pump();
                fd_set set;
                FD_ZERO(&set);
                FD_SET(m_socket.Get(), &set);
                timeval tv = {static_cast<long>(t.pieceWaitMs / 1000), static_cast<long>(t.pieceWaitMs % 1000) * 1000};
                readable = select(0, &set, nullptr, nullptr, &tv) > 0;
            }
            sincePump = 0;
            if (!readable) {
                m_lastError = WSAETIMEDOUT;
                break;
            }
            // For an empty file this asks for 0 bytes and gets 0; the loop ends with nothing
            // remaining, which counts as complete.
            got = recv(m_socket.Get(), reinterpret_cast<char*>(block.data()), want, 0);
        }
        if (got <= 0) {
            if (got < 0) m_lastError = WSAGetLastError();
            break;
        }
        sum = AddToChecksum(sum, block.data(), static_cast<size_t>(got));
        DWORD written = 0;
        // A short write counts as a failure too: the sum already includes the whole block, so the
        // file would no longer match it.
        if (!WriteFile(file.Get(), block.data(), static_cast<DWORD>(got), &written, nullptr) ||
            written != static_cast<DWORD>(got)) {
            m_lastError = static_cast<int>(GetLastError());
            break;
        }
        remaining -= got;
        sincePump += static_cast<uint32_t>(got);
    } while (remaining > 0);
    // Must come before the checksum exchange, which goes through SendAll and ReceiveExact.
    if (nonBlocking) (void)SetBlocking(m_socket.Get(), true);
    // Closed before the checksum is settled: the handle shares nothing, so DeleteFileW below would
    // fail while it is open.
    file.Reset();
    if (remaining > 0) {
        // A server that closes early sets no error of its own, so the break gets a code here.
        if (m_lastError == 0) m_lastError = WSAECONNRESET;
        return false;  // what came stays
    }
    PutU32(word, sum);
    // A missing answer is a mismatch, also for a sum of 0 (where a word preset
    // to the negative of the sum would pass unnoticed).
    uint8_t answer[4];
    bool answered = SendAll(word, 4) && ReceiveExact(answer, 4) == 4;
    if (!answered || GetU32(answer) != sum) {
        m_lastError = ERROR_CRC;
        DeleteFileW(m_localFile.c_str());
        return false;
    }
    return true;
}

void CXchgTransport::ReceiveServerMessage() {
    memset(m_serverMessage, 0, sizeof m_serverMessage);
    // A single receive, taken as it comes. The buffer was cleared first, so a failure or a close
    // leaves an empty text.
    recv(m_socket.Get(), reinterpret_cast<char*>(m_serverMessage), sizeof m_serverMessage, 0);
    // A full 256 bytes would leave no terminator; the last unit is given up for it, which leaves
    // at most 127 characters.
    m_serverMessage[kServerMessageUnits - 1] = 0;
}

int CXchgTransport::WaitForServer(int seconds) {
    sockaddr_in address;
    if (!Resolve(m_host, m_port, &address)) return m_lastError;
    ScopedSocket status(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (status.Get() == INVALID_SOCKET ||
        connect(status.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return WSAEHOSTUNREACH;
    }
    std::string id = cp1250::Narrow(m_deviceId.c_str());
    // The server expects the same opening as on the main connection: the device ID, then a command
    // header, here M with today's date.
    send(status.Get(), id.data(), static_cast<int>(id.size()), 0);
    Sleep(10);
    SYSTEMTIME now;
    seams::GetLocalTimeNow(&now);
    std::string header = cp1250::Narrow(MakeCommand(L'M', now).c_str());
    send(status.Get(), header.data(), static_cast<int>(header.size()), 0);

    const XchgTimeouts& t = ExchangeTimeouts();
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * t.msPerSecond;
    bool statusOpen = true;
    while (GetTickCount64() < deadline) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_socket.Get(), &set);
        // A socket closed by the other side stays readable, so leaving it in the set would make
        // each select return at once and the loop spin until the deadline.
        if (statusOpen) FD_SET(status.Get(), &set);
        timeval tv = {0, static_cast<long>(t.statusPollMs) * 1000};
        if (select(0, &set, nullptr, nullptr, &tv) == SOCKET_ERROR) break;
        // Tested before the status socket, so data on the main socket ends the wait even if a text
        // is still pending.
        if (FD_ISSET(m_socket.Get(), &set)) break;
        if (statusOpen && FD_ISSET(status.Get(), &set)) {
            memset(m_serverMessage, 0, sizeof m_serverMessage);
            int got = recv(status.Get(), reinterpret_cast<char*>(m_serverMessage), sizeof m_serverMessage, 0);
            if (got < 0) break;
            if (got == 0) {
                // The server closed the channel: its texts end, the wait for the main socket goes on.
                statusOpen = false;
                continue;
            }
            m_serverMessage[kServerMessageUnits - 1] = 0;
            if (m_view) m_view->ShowServerText(m_serverMessage);
        }
    }
    // A break before the deadline gives 0 even after a socket error. The caller then reads the
    // main socket, and that read reports what is wrong with it.
    return GetTickCount64() >= deadline ? WSAETIMEDOUT : 0;
}
