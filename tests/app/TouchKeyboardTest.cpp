// The touch keyboard follows the focus: started for each new typing field,
// closed for anything else while the program is in front, left alone with a
// hardware keyboard. First with the start recorded, then with the keyboard
// stand-in installed where the system keeps the real one.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "app/TouchKeyboard.h"
#include "foundation/Seams.h"
#include "tests/support/InstalledTouchKeyboard.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

TEST(NumberText, TwoDecimalsPointAndMinus) {
    const struct {
        double number;
        const wchar_t* text;
    } cases[] = {
        {3, L"3.00"}, {2.5, L"2.50"}, {1.2345, L"1.23"}, {-0.5, L"-0.50"}, {0, L"0.00"}, {1234567.891, L"1234567.89"},
        {-12.006, L"-12.01"},
    };
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    for (const auto& c : cases) {
        SetWindowTextToNumber(window, c.number);
        wchar_t text[64] = {};
        GetWindowTextW(window, text, 64);
        EXPECT_STREQ(c.text, text) << c.number;
    }
    DestroyWindow(window);
}

std::vector<std::wstring> g_started;
BOOL RecordStart(SHELLEXECUTEINFOW* info) {
    g_started.push_back(info->lpFile);
    EXPECT_EQ(SW_SHOWNORMAL, info->nShow);
    EXPECT_STREQ(L"open", info->lpVerb);
    info->hInstApp = reinterpret_cast<HINSTANCE>(42);
    return TRUE;
}

int g_closes = 0;
LRESULT CALLBACK FakeKeyboardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        ++g_closes;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A window with two edits, a read-only edit, a date picker and a button.
class TouchKeyboard : public ::testing::Test {
protected:
    enum { kEdit1 = 1, kEdit2, kReadOnly, kDate, kButton };
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_DATE_CLASSES};
        InitCommonControlsEx(&controls);
        form = CreateWindowExW(0, L"STATIC", L"Formulář", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, form);
        const struct {
            int id;
            const wchar_t* cls;
            DWORD style;
        } children[] = {{kEdit1, L"Edit", 0}, {kEdit2, L"Edit", 0}, {kReadOnly, L"Edit", ES_READONLY},
                        {kDate, DATETIMEPICK_CLASSW, 0}, {kButton, L"Button", BS_PUSHBUTTON}};
        int y = 5;
        for (const auto& c : children) {
            CreateWindowExW(0, c.cls, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, 5, y, 150, 22, form,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
            y += 30;
        }
        SetForegroundWindow(form);
        g_started.clear();
        g_closes = 0;
    }
    void TearDown() override {
        seams::Current().startProgram = seams::Win32().startProgram;
        // A stand-in left running would outlive the test.
        WaitFor([&] {
            HWND standIn = FindWindowW(kTouchKeyboardClass, nullptr);
            if (!standIn || standIn == keyboard) return true;
            PostMessageW(standIn, WM_SYSCOMMAND, SC_CLOSE, 0);
            return false;
        });
        if (keyboard) DestroyWindow(keyboard);
        if (form) DestroyWindow(form);
        PumpPendingMessages();
    }
    void ShowFakeKeyboard() {
        WNDCLASSW keyboardClass = {};
        keyboardClass.lpfnWndProc = FakeKeyboardProc;
        keyboardClass.hInstance = GetModuleHandleW(nullptr);
        keyboardClass.lpszClassName = kTouchKeyboardClass;
        RegisterClassW(&keyboardClass);
        keyboard = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kTouchKeyboardClass, L"", WS_POPUP | WS_VISIBLE,
                                   0, 400, 300, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, keyboard);
        SetForegroundWindow(form);
    }
    void FocusAndCheck(int id, bool hardware = false, int showSetting = 0) {
        SetFocus(GetDlgItem(form, id));
        ASSERT_EQ(GetDlgItem(form, id), GetFocus());
        UpdateTouchKeyboardFor(hardware, showSetting, lastFocus);
        PumpPendingMessages();
    }

    HWND form = nullptr;
    HWND keyboard = nullptr;
    HWND lastFocus = nullptr;
};

TEST_F(TouchKeyboard, StartedForEachTypingFieldClosedForOthers) {
    seams::Current().startProgram = RecordStart;
    ShowFakeKeyboard();
    const std::wstring program = TouchKeyboardProgram().Text();
    // Only ever by its full path, never by a bare name the search path resolves.
    EXPECT_EQ(L"C:\\Program Files\\Common Files\\microsoft shared\\ink\\tabtip.exe", program);

    FocusAndCheck(kEdit1);
    FocusAndCheck(kEdit1);  // no change of focus: nothing again
    FocusAndCheck(kEdit2);
    EXPECT_EQ((std::vector<std::wstring>{program, program}), g_started);
    EXPECT_EQ(0, g_closes);

    FocusAndCheck(kReadOnly);
    EXPECT_EQ(2u, g_started.size());
    EXPECT_EQ(1, g_closes);
    FocusAndCheck(kButton);
    EXPECT_EQ(2, g_closes);

    FocusAndCheck(kDate);
    EXPECT_EQ(3u, g_started.size());

    // Not closed when the keyboard is hidden.
    ShowWindow(keyboard, SW_HIDE);
    FocusAndCheck(kButton);
    EXPECT_EQ(2, g_closes);
}

TEST_F(TouchKeyboard, HardwareKeyboardLeavesItAloneUnlessAsked) {
    seams::Current().startProgram = RecordStart;
    ShowFakeKeyboard();
    FocusAndCheck(kEdit1, true, 0);
    FocusAndCheck(kReadOnly, true, 0);
    EXPECT_TRUE(g_started.empty());
    EXPECT_EQ(0, g_closes);
    // Asked for by the setting: as without a hardware keyboard.
    FocusAndCheck(kEdit1, true, 1);
    FocusAndCheck(kReadOnly, true, 1);
    EXPECT_EQ(1u, g_started.size());
    EXPECT_EQ(1, g_closes);
}

std::vector<std::string> LogLines(const std::wstring& path) {
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    std::vector<std::string> lines;
    std::string line;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    return lines;
}

// The stand-in, installed where the system keeps the keyboard, started and
// closed by the real start call; its log says what happened.
TEST_F(TouchKeyboard, StandInStartedOncePerFocusChangeAndClosed) {
    const InstalledTouchKeyboard keyboard;
    ASSERT_TRUE(keyboard.Installed()) << GetLastError();
    const std::wstring log = keyboard.Log();

    WindowDriver driver;
    FocusAndCheck(kEdit1);
    // The keyboard is another process: its window is found by class alone.
    HWND shown = nullptr;
    ASSERT_TRUE(driver.WaitUntil([&] { return (shown = FindWindowW(kTouchKeyboardClass, nullptr)) != nullptr; }));
    FocusAndCheck(kEdit2);
    ASSERT_TRUE(driver.WaitUntil([&] { return LogLines(log).size() >= 2; }));
    EXPECT_EQ(shown, FindWindowW(kTouchKeyboardClass, nullptr));  // the second start found the first

    SetForegroundWindow(form);
    FocusAndCheck(kReadOnly);
    EXPECT_TRUE(driver.WaitUntilGone(shown));

    const std::vector<std::string> lines = LogLines(log);
    ASSERT_EQ(3u, lines.size());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0u, lines[i].rfind("started ", 0)) << lines[i];
        EXPECT_NE(std::string::npos, lines[i].find("microsoft shared\\ink\\tabtip.exe")) << lines[i];
    }
    EXPECT_EQ("closed", lines[2]);
}

}  // namespace
