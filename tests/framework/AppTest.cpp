#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "foundation/GarbageCollector.h"
#include "foundation/String.h"
#include "platform/ScopedWin.h"
#include "tests/framework/FrameworkTestIds.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/WindowDriver.h"

namespace {

class CFormPhoto : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormPhoto() { StampClassRecord(); }
};
// Derived forms of the photo form count as photo forms too.
class CFormPhotoCapture : public CFormPhoto {
    DECLARE_CLASS_RECORD()
public:
    CFormPhotoCapture() { StampClassRecord(); }
};
class CFormOrder : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    CFormOrder() { StampClassRecord(); }
};
DEFINE_CLASS_RECORD(CFormPhoto, CFormWnd);
DEFINE_CLASS_RECORD(CFormPhotoCapture, CFormPhoto);
DEFINE_CLASS_RECORD(CFormOrder, CFormWnd);

class AppLoop : public testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        DiscardPendingMessages();
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(window.CreateMainWindow(L"Palvor"));
    }
    void TearDown() override {
        if (window.m_hWnd) DestroyWindow(window.m_hWnd);
        DiscardPendingMessages();
        app.ExitInstance(0);
        ResetFrameworkState();
    }

    CTestApp app;
    CRecordingWindow window;
};

TEST_F(AppLoop, InitInstanceMeasuresTheDisplayAndRegistersTheClass) {
    // The test display runs at 96 DPI.
    EXPECT_EQ(96u, g_screenDpi);
    EXPECT_EQ(100u, g_dpiPercent);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExW(g_hInstance, kProgramWindowClass, &wc));
    EXPECT_EQ(static_cast<UINT>(CS_DBLCLKS), wc.style);
    EXPECT_EQ(static_cast<int>(sizeof(void*)), wc.cbWndExtra);
    EXPECT_EQ(0, wc.cbClsExtra);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(COLOR_MENU + 1), wc.hbrBackground);
    EXPECT_EQ(nullptr, wc.hIcon);
    EXPECT_EQ(nullptr, wc.hCursor);

    // A class that cannot be registered fails the start, and the loop is never entered.
    CTestApp second;
    PostQuitMessage(9);
    EXPECT_EQ(0, RunApplication(second, GetModuleHandleW(nullptr), L"", SW_SHOW));
    EXPECT_EQ(0, second.runs);
}

TEST(DpiPercent, FollowsTheScreen) {
    struct {
        unsigned dpi, percent;
    } cases[] = {{96, 100}, {120, 125}, {144, 150}, {130, 135}, {72, 75}};
    for (auto& c : cases) EXPECT_EQ(c.percent, DpiPercentFor(c.dpi)) << c.dpi;
}

TEST_F(AppLoop, WindowOfTheProgramClassCallsItsObject) {
    HWND hwnd = window.m_hWnd;
    EXPECT_EQ(&window, window.createParam);
    EXPECT_TRUE(IsProgramWindow(hwnd));

    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(61, 0), 0);
    NMHDR header = {hwnd, 5, static_cast<UINT>(-2)};  // a click
    EXPECT_EQ(42, SendMessageW(hwnd, WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header)));
    SendMessageW(hwnd, WM_INITMENUPOPUP, 0, MAKELPARAM(3, 0));
    SendMessageW(hwnd, WM_USER + 5, 0, 0);
    EXPECT_EQ(std::vector<WORD>{61}, window.commands);
    EXPECT_EQ(std::vector<UINT>{3}, window.menuPopups);
    EXPECT_TRUE(window.Saw(WM_USER + 5));
    EXPECT_FALSE(window.Saw(WM_COMMAND));  // the slot handler took it

    DestroyWindow(hwnd);
    EXPECT_TRUE(window.Saw(WM_DESTROY));
    EXPECT_EQ(nullptr, window.m_hWnd);
}

// How a WM_QUIT ends the loop: one found while draining the queue is ignored
// while a photo form is active; one returned by GetMessage always ends it.
TEST_F(AppLoop, QuitRules) {
    CFormPhotoCapture photo;
    CFormOrder order;
    struct Case {
        const char* what;
        CFormWnd* activeForm;
        bool messageFirst;  // a message before the quit, so the quit is drained
        int exitCode;
        int idlePasses;
    } cases[] = {
        {"no active form, drained quit ends", nullptr, true, 5, 1},
        {"ordinary form, drained quit ends", &order, true, 5, 1},
        {"photo form, drained quit ignored, later quit from GetMessage ends", &photo, true, 3, 1},
        {"photo form, quit from GetMessage ends", &photo, false, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopWatchdog watchdog;
        window.messages.clear();
        app.idlePasses = 0;
        // The idle pass after the drained quit posts the next one.
        app.onIdle = [](int) { PostQuitMessage(3); };
        g_activeForm = c.activeForm;
        if (c.messageFirst) PostMessageW(window.m_hWnd, WM_USER + 1, 0, 0);
        PostQuitMessage(5);
        EXPECT_EQ(c.exitCode, app.Run(nullptr));
        EXPECT_EQ(c.messageFirst, window.Saw(WM_USER + 1));
        EXPECT_EQ(c.idlePasses, app.idlePasses);
        DiscardPendingMessages();
    }
    app.onIdle = nullptr;
}

TEST_F(AppLoop, RunStopsWhenTheContinueFlagDrops) {
    LoopWatchdog watchdog;
    int keepRunning = 1;
    window.onMessage = [&](UINT m) {
        if (m == WM_USER + 1) keepRunning = 0;
    };
    PostMessageW(window.m_hWnd, WM_USER + 1, 0, 0);
    PostMessageW(window.m_hWnd, WM_USER + 2, 0, 0);
    EXPECT_EQ(0, app.Run(&keepRunning));
    // The burst is finished before the flag is looked at again.
    EXPECT_TRUE(window.Saw(WM_USER + 2));
}

TEST_F(AppLoop, QuitPostedWhilePumpingIsConsumed) {
    LoopWatchdog watchdog;
    bool quitLeft = true;
    window.onMessage = [&](UINT m) {
        if (m != WM_USER + 1) return;
        PostQuitMessage(4);
        app.PumpMessages();  // a long operation keeping the windows alive
        MSG msg;
        quitLeft = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
        PostMessageW(window.m_hWnd, WM_USER + 2, 0, 0);
    };
    PostMessageW(window.m_hWnd, WM_USER + 1, 0, 0);
    app.onIdle = [&](int) {
        if (window.Saw(WM_USER + 2)) PostQuitMessage(6);
    };
    EXPECT_EQ(6, app.Run(nullptr));
    EXPECT_FALSE(quitLeft);
    app.onIdle = nullptr;
}

TEST_F(AppLoop, IdlePassFreesAtMost2048TemporariesAndExitFreesAll) {
    LoopWatchdog watchdog;
    g_garbageCollector.Collect(-1);
    for (int i = 0; i < 2050; ++i) ASSERT_NE(nullptr, g_garbageCollector.New<CString>(L"dočasný"));
    PostMessageW(window.m_hWnd, WM_USER + 1, 0, 0);
    PostQuitMessage(0);
    EXPECT_EQ(0, app.Run(nullptr));
    EXPECT_EQ(1, app.idlePasses);
    EXPECT_EQ(2, g_garbageCollector.Count());
    EXPECT_EQ(11, app.ExitInstance(11));
    EXPECT_EQ(0, g_garbageCollector.Count());
}

TEST_F(AppLoop, WaitWithMessagesKeepsWindowsAlive) {
    // The other thread ends the wait only after the window has handled its
    // message: a wait that did not dispatch would time out.
    ScopedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ScopedHandle handled(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    window.onMessage = [&](UINT m) {
        if (m == WM_USER + 1) SetEvent(handled.Get());
    };
    HWND hwnd = window.m_hWnd;
    std::thread other([&] {
        PostMessageW(hwnd, WM_USER + 1, 0, 0);
        if (WaitForSingleObject(handled.Get(), 10000) == WAIT_OBJECT_0) SetEvent(done.Get());
    });
    EXPECT_EQ(WAIT_OBJECT_0, app.WaitWithMessages(done.Get(), 5000));
    other.join();
    window.onMessage = nullptr;
    EXPECT_TRUE(window.Saw(WM_USER + 1));

    ScopedHandle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), app.WaitWithMessages(never.Get(), 50));
}

// With an active dialog window, Tab moves between its controls; without one
// the key goes to the control like any other.
TEST_F(AppLoop, ActiveDialogGetsKeyboardNavigation) {
    CDialog dialog(IDD_TEST_ORDER);
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    ShowWindow(dialog.m_hWnd, SW_SHOW);
    SetForegroundWindow(dialog.m_hWnd);
    HWND quantity = GetDlgItem(dialog.m_hWnd, IDC_TEST_QUANTITY);
    HWND note = GetDlgItem(dialog.m_hWnd, IDC_TEST_NOTE);
    for (bool withActiveDialog : {true, false}) {
        SCOPED_TRACE(withActiveDialog ? "active dialog" : "no active dialog");
        LoopWatchdog watchdog;
        SetFocus(quantity);
        ASSERT_EQ(quantity, GetFocus());
        g_activeDialog = withActiveDialog ? dialog.m_hWnd : nullptr;
        PostMessageW(quantity, WM_KEYDOWN, VK_TAB, 1);
        PostQuitMessage(0);
        EXPECT_EQ(0, app.Run(nullptr));
        EXPECT_EQ(withActiveDialog ? note : quantity, GetFocus());
    }
    dialog.Destroy();
}

// The process itself: the entry function returns the code of the quit, and a
// failed start ends with 0 without running the loop.
TEST(Entry, ProcessExitCodes) {
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe, n);
    folder.resize(folder.find_last_of(L'\\'));
    struct {
        const wchar_t* mode;
        DWORD exitCode;
    } cases[] = {{L"quit7", 7}, {L"initfail", 0}};
    for (auto& c : cases) {
        std::wstring command = L"\"" + folder + L"\\framework_entry_probe.exe\" " + c.mode;
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        ScopedHandle process(pi.hProcess), thread(pi.hThread);
        if (WaitForSingleObject(process.Get(), 30000) != WAIT_OBJECT_0) {
            TerminateProcess(process.Get(), 1);
            ADD_FAILURE() << "the program did not end: " << c.exitCode;
            continue;
        }
        DWORD code = 0;
        GetExitCodeProcess(process.Get(), &code);
        EXPECT_EQ(c.exitCode, code);
    }
}

}  // namespace
