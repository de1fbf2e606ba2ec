// Window objects and an application object that record what reaches them,
// shared by the framework tests.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "framework/App.h"
#include "framework/Dialog.h"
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
