// Window objects and an application object that record what reaches them,
// shared by the framework tests.
#pragma once
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/App.h"
#include "framework/Dialog.h"
#include "framework/FormSettings.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"

// A plain window of the program's class: records every message and call.
class CRecordingWindow : public CDialog {
public:
    void* createParam = nullptr;
    std::vector<UINT> messages;       // as WindowProc saw them
    std::vector<WORD> commands;       // OnCommand ids
    std::vector<UINT_PTR> timers;     // OnTimer ids
    std::vector<UINT> menuPopups;     // OnInitMenuPopup indexes
    std::function<void(UINT)> onMessage;  // runs inside WindowProc

    LRESULT OnCreate(CREATESTRUCTW* create) override {
        createParam = create->lpCreateParams;
        return 0;
    }
    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    LRESULT OnNotify(WPARAM, NMHDR*) override { return 42; }
    LRESULT OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        return 0;
    }
    void OnInitMenuPopup(HMENU, UINT index) override { menuPopups.push_back(index); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(message);
        if (onMessage) onMessage(message);
        return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
    bool Saw(UINT message) const {
        for (UINT m : messages)
            if (m == message) return true;
        return false;
    }
};

// An application object that counts its idle passes and can act in them.
class CTestApp : public CApp {
public:
    int idlePasses = 0;
    int runs = 0;
    std::function<void(int)> onIdle;

    int OnIdle(int count) override {
        ++idlePasses;
        if (onIdle) onIdle(count);
        return CApp::OnIdle(count);
    }
    int Run(const int* flag) override {
        ++runs;
        return CApp::Run(flag);
    }
};

// Every test starts from a clean framework state with the window class registered.
inline void ResetFrameworkState() {
    g_activeDialog = g_lastActiveDialog = nullptr;
    g_activeForm = g_previousForm = g_mainFrameForm = nullptr;
    g_formParameter = nullptr;
    g_pfnUpdateTouchKeyboard = nullptr;
    g_pfnCheckFormActivation = nullptr;
    g_dpiPercent = 100;
    g_screenDpi = 96;
}

// Form settings kept in memory, for tests that read back what a form stored
// without a settings table: values by "path\key".
class CMemorySettings : public IFormSettings {
public:
    std::map<std::wstring, std::wstring> values;

    static std::wstring Key(const wchar_t* path, const wchar_t* key) {
        return std::wstring(path ? path : L"") + L"\\" + (key ? key : L"");
    }
    bool ReadText(const wchar_t* path, const wchar_t* key, CString& out) override {
        const wchar_t* text = Find(path, key);
        if (!text) return false;
        out = text;
        return true;
    }
    bool WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) override {
        values[Key(path, key)] = value ? value : L"";
        return true;
    }
    bool ReadInt(const wchar_t* path, const wchar_t* key, int& out) override {
        const wchar_t* text = Find(path, key);
        if (!text) return false;
        out = _wtoi(text);
        return true;
    }
    bool Delete(const wchar_t* path, const wchar_t* key) override { return values.erase(Key(path, key)) > 0; }
    // The stored text, null when there is none.
    const wchar_t* Find(const wchar_t* path, const wchar_t* key) const {
        auto it = values.find(Key(path, key));
        return it == values.end() ? nullptr : it->second.c_str();
    }
};
