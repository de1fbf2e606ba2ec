// A test's own current-user hive, so that what it writes to or deletes from the
// program's registry key never meets the other test programs sharing the prefix.
#pragma once
#include <windows.h>

#include <string>

#include "platform/ScopedWin.h"

// The current user's hive of this test alone: redirected to a key of this
// process, so that parallel tests reading the program's values (the update
// flag, the exchange settings) never see what this one writes.
class PrivateUserHive {
public:
    PrivateUserHive() {
        m_path = L"Software\\PalvorTests\\hive-" + std::to_wstring(GetCurrentProcessId());
        RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, m_root.Receive(),
                        nullptr);
        m_overridden = RegOverridePredefKey(HKEY_CURRENT_USER, m_root.Get()) == ERROR_SUCCESS;
    }
    ~PrivateUserHive() {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        m_root.Reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
    }
    bool Overridden() const { return m_overridden; }

private:
    std::wstring m_path;
    ScopedRegKey m_root;
    bool m_overridden = false;
};
