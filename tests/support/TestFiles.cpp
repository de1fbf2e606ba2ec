#include "tests/support/TestFiles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Cp1250.h"
#include "tests/support/WindowDriver.h"

namespace {

void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = path + L"\\" + name;
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
            else DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

ScratchDir::ScratchDir() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static unsigned serial = 0;
    for (;;) {
        wchar_t name[MAX_PATH];
        swprintf(name, MAX_PATH, L"%lspalvor-test-%lu-%u", temp, GetCurrentProcessId(), ++serial);
        if (CreateDirectoryW(name, nullptr)) {
            m_path = name;
            break;
        }
    }
}

ScratchDir::~ScratchDir() { RemoveTree(m_path); }

std::vector<unsigned char> ReadFileBytes(const std::wstring& path) {
    std::vector<unsigned char> data;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return data;
    LARGE_INTEGER size;
    GetFileSizeEx(h, &size);
    data.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!data.empty()) ReadFile(h, data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
    data.resize(got);
    CloseHandle(h);
    return data;
}

bool WriteFileBytes(const std::wstring& path, const void* bytes, size_t size) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    BOOL ok = size == 0 || WriteFile(h, bytes, static_cast<DWORD>(size), &put, nullptr);
    CloseHandle(h);
    return ok && put == size;
}

std::string UnixPathOf(const std::wstring& windowsPath) {
    using Fn = char*(CDECL*)(const wchar_t*);
    static Fn toUnix = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    char* unix = toUnix(windowsPath.c_str());
    if (!unix) return {};
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

namespace {

int RunHostCommandOnce(const std::string& commandLine, std::string* out) {
    // Wine starts a Unix program named by its Unix path, but neither waits for
    // it nor passes its exit code on reliably: the shell writes the output and
    // then, as its last act, a file with the exit code, which we wait for.
    ScratchDir dir;
    std::string outFile = UnixPathOf(dir.File(L"out.txt"));
    std::string codeFile = UnixPathOf(dir.File(L"code.txt"));
    std::string script = "(" + commandLine + ") > '" + outFile + "'; echo $? > '" + codeFile + ".tmp'; mv '" +
                         codeFile + ".tmp' '" + codeFile + "'";
    // Wine's start.exe runs the Unix program: a Unix program started straight
    // from this process makes Wine close a handle of ours (a registry key, an
    // event) that happens to have a certain value. The command line is split
    // by the Windows rules, no shell in between: only quotes and the
    // backslashes right before a quote (or the closing quote) are escaped;
    // every other character reaches sh as it is.
    std::wstring cmd = L"start.exe /b /unix /bin/sh -c \"";
    size_t backslashes = 0;
    for (char c : script) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') cmd.append(backslashes + 1, L'\\');
            backslashes = 0;
        }
        cmd += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    cmd.append(backslashes, L'\\');
    cmd += L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    std::vector<unsigned char> code;
    if (!WaitFor([&] { return !(code = ReadFileBytes(dir.File(L"code.txt"))).empty(); }, 120000)) return -1;
    if (out) {
        auto bytes = ReadFileBytes(dir.File(L"out.txt"));
        out->assign(bytes.begin(), bytes.end());
    }
    return std::atoi(std::string(code.begin(), code.end()).c_str());
}

}  // namespace

int RunHostCommand(const std::string& commandLine, std::string* out) {
    // On a loaded machine a host tool now and then fails at its start and says nothing
    // (seen with python3 and reg); a command that failed without a word is tried again.
    // Failing commands that tests expect are only slower for it.
    int code = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string text;
        code = RunHostCommandOnce(commandLine, &text);
        if (out) *out = text;
        if (code == 0 || !text.empty()) break;
    }
    return code;
}

bool WriteSolidBitmap(const std::wstring& path, int width, int height, unsigned long colour) {
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
    std::vector<unsigned char> bytes(file.bfSize);
    std::memcpy(bytes.data(), &file, sizeof(file));
    std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &bytes[file.bfOffBits + static_cast<size_t>(y * stride + x * 3)];
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    return WriteFileBytes(path, bytes.data(), bytes.size());
}
