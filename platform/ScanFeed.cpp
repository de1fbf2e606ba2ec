/*
 * Turns text appended to a feed file into events and writes the log beside it. A Reader remembers
 * how far it has read; each Poll reads the bytes added since, cuts them at newlines and passes
 * each complete line to ParseLine, which drops what it cannot understand. An unfinished last line
 * is kept for the next Poll. A Reader has no lock, so one thread at a time may poll it.
 */
#include "platform/ScanFeed.h"

#include <cstdlib>
#include <sstream>

#include "platform/ScopedWin.h"

namespace scanfeed {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Words are split at white space, so a carriage return before the newline does no harm. "data 20
// 4A" gives symbology 20 and the byte 74 (4 * 16 + 10); an odd digit count or a non-hex character
// rejects the line. After false, out may be partly filled.
bool ParseLine(const std::string& text, Line& out) {
    std::istringstream in(text);
    std::string word;
    if (!(in >> word)) return false;
    out = Line();
    if (word == "arrive") {
        out.kind = Line::kArrive;
        in >> out.device;
        return true;
    }
    if (word == "remove") {
        out.kind = Line::kRemove;
        return true;
    }
    if (word != "data") return false;
    out.kind = Line::kData;
    std::string hex;
    if (!(in >> out.symbology)) return false;
    in >> hex;  // no bytes: an empty read
    if (hex.size() % 2) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.data.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

Reader::Reader(std::wstring path) : m_path(std::move(path)) {
    WIN32_FILE_ATTRIBUTE_DATA info;
    // If the file does not exist yet, the offset stays 0 and a file created later is read from its
    // beginning.
    if (GetFileAttributesExW(m_path.c_str(), GetFileExInfoStandard, &info))
        m_offset = (static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

std::vector<Line> Reader::Poll() {
    std::vector<Line> lines;
    ScopedFile file(CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return lines;
    LARGE_INTEGER at;
    at.QuadPart = m_offset;
    char buffer[4096];
    DWORD got = 0;
    if (SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN)) {
        while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
            m_offset += got;
            m_partial.append(buffer, got);
        }
    }
    file.Reset();
    size_t start = 0;
    for (size_t end = m_partial.find('\n'); end != std::string::npos; end = m_partial.find('\n', start)) {
        Line line;
        if (ParseLine(m_partial.substr(start, end - start), line)) lines.push_back(std::move(line));
        start = end + 1;
    }
    // Keeps the text after the last newline: "data 20 4" waits here until "A" and a newline
    // arrive.
    m_partial.erase(0, start);
    return lines;
}

std::wstring PathFromEnvironment(const wchar_t* variable) {
    wchar_t path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(variable, path, MAX_PATH);
    // When the buffer is too small, n is the size required, so a path that does not fit counts as
    // unset.
    return n > 0 && n < MAX_PATH ? std::wstring(path, n) : std::wstring();
}

void Log(const std::wstring& feedPath, const char* text) {
    if (feedPath.empty()) return;
    const ScopedFile file(CreateFileW((feedPath + L".log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, 0, nullptr));
    if (!file) return;
    std::string line = std::string(text) + "\n";
    DWORD written = 0;
    WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace scanfeed
