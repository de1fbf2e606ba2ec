// Files for tests: a fresh scratch folder per test and the source tree's fixtures.
#pragma once
#include <string>
#include <vector>

class ScratchDir {
public:
    // A new empty folder under the build tree's temporary folder; removed with its contents at the end.
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::wstring& Path() const { return m_path; }     // ends without a separator
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

std::vector<unsigned char> ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const void* data, size_t size);
// A 24-bit bitmap file of one colour (0x00BBGGRR, as RGB() makes it); the picture loader reads it
// whatever extension its name has.
bool WriteSolidBitmap(const std::wstring& path, int width, int height, unsigned long colour);
// The Unix path of a Windows path in the Wine prefix (for checks run by outside tools).
std::string UnixPathOf(const std::wstring& windowsPath);
// Runs a Unix command line on the host (through Wine's start /unix); returns its exit code,
// its standard output in out when given.
int RunHostCommand(const std::string& commandLine, std::string* out = nullptr);
