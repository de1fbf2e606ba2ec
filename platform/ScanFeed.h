// The scripted side of our scanner stand-ins: a text file that a test (or a
// person trying the program) appends lines to, read by the stand-in's own
// thread as a scanner's hardware would report. One event per line:
//   arrive [device]            a scanner connected (device: its identifier)
//   remove                     it went away
//   data <symbology> <hex>     it decoded a code (bytes as hexadecimal digits)
// Each stand-in also appends what the program did with it to a log file
// (the feed's path with ".log" added), so a test can check, for example,
// that every event it was handed was given back.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace scanfeed {

struct Line {
    enum Kind { kArrive, kRemove, kData } kind = kArrive;
    std::string device;               // kArrive
    int symbology = 0;                // kData
    std::vector<unsigned char> data;  // kData
};

// Parses one line; false for a blank or unknown line (it is skipped).
bool ParseLine(const std::string& text, Line& out);

// Follows a feed file from its current end: every complete line appended after
// the reader was made is returned once. A missing file counts as empty.
class Reader {
public:
    explicit Reader(std::wstring path);
    // The lines completed since the last call.
    std::vector<Line> Poll();
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    long long m_offset = 0;
    std::string m_partial;
};

// The feed path in the environment variable; empty when it is not set.
std::wstring PathFromEnvironment(const wchar_t* variable);
// Appends one line (a newline is added) to the log beside the feed.
void Log(const std::wstring& feedPath, const char* text);

}  // namespace scanfeed
