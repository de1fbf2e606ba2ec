// The ItemIOFlags of every stock document kind's item grid, kept in memory
// for the test's lifetime (none until a test sets them).
#pragma once
#include <string>

#include "foundation/String.h"
#include "framework/FormSettings.h"

struct ItemIOOptions : IFormSettings {
    CString flags;
    bool ReadText(const wchar_t*, const wchar_t* key, CString& out) override {
        if (std::wstring(key) != L"ItemIOFlags") return false;
        out = flags;
        return true;
    }
    bool WriteText(const wchar_t*, const wchar_t*, const wchar_t*) override { return false; }
    bool ReadInt(const wchar_t*, const wchar_t*, int&) override { return false; }
    ItemIOOptions() { SetFormSettings(this); }
    ~ItemIOOptions() { SetFormSettings(nullptr); }
};
