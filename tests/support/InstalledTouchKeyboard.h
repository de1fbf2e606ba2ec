// The touch keyboard stand-in (tabtip.exe, put beside the test program by the build) installed
// where the program looks for the keyboard while the object lives. It goes again with its log
// however the test ends: the real program's tests in the same prefix would start it at every
// focus change, and a keyboard left open holds their output.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "app/TouchKeyboard.h"
#include "tests/support/WindowDriver.h"

class InstalledTouchKeyboard {
public:
    InstalledTouchKeyboard() : m_program(TouchKeyboardProgram().Text()) {
        SHCreateDirectoryExW(nullptr, Folder().c_str(), nullptr);
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring standIn = self;
        standIn = standIn.substr(0, standIn.find_last_of(L'\\')) + L"\\tabtip.exe";
        DeleteFileW(Log().c_str());
        m_installed = CopyFileW(standIn.c_str(), m_program.c_str(), FALSE) != 0;
    }
    ~InstalledTouchKeyboard() {
        if (HWND keyboard = FindWindowW(kTouchKeyboardClass, nullptr)) PostMessageW(keyboard, WM_CLOSE, 0, 0);
        // The stand-in's file can go once its process has ended.
        WaitFor([&] {
            return DeleteFileW(m_program.c_str()) || GetFileAttributesW(m_program.c_str()) == INVALID_FILE_ATTRIBUTES;
        });
        DeleteFileW(Log().c_str());
    }
    InstalledTouchKeyboard(const InstalledTouchKeyboard&) = delete;
    InstalledTouchKeyboard& operator=(const InstalledTouchKeyboard&) = delete;

    bool Installed() const { return m_installed; }
    const std::wstring& Program() const { return m_program; }
    // Where the stand-in writes a line for every start and close.
    std::wstring Log() const { return Folder() + L"\\tabtip.log"; }

private:
    std::wstring Folder() const { return m_program.substr(0, m_program.find_last_of(L'\\')); }

    std::wstring m_program;
    bool m_installed = false;
};
