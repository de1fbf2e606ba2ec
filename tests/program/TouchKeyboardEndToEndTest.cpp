// The touch keyboard as the real Palvor.exe meets it under Wine, whose keyboard is not of the kind
// the start-up scan looks for: the stand-in is a compact panel that leaves the field being typed into
// in sight, and it is gone once the program has ended, whether it quit or was killed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/TouchKeyboard.h"
#include "tests/support/DemoSession.h"
#include "tests/support/InstalledTouchKeyboard.h"
#include "tests/support/PalvorProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr int kLoginPassword = 1000;

TEST(TouchKeyboardEndToEnd, ACompactPanelClearOfTheFieldThatEndsWithTheProgram) {
    const InstalledTouchKeyboard keyboard;
    ASSERT_TRUE(keyboard.Installed());
    WindowDriver driver(10000);
    enum class End { Quit, Killed };
    for (End end : {End::Quit, End::Killed}) {
        SCOPED_TRACE(end == End::Quit ? "quit at the login" : "killed");
        DemoSession demo;
        ASSERT_TRUE(demo.Ready());
        HWND frame = demo.Start();
        ASSERT_TRUE(frame);
        PalvorProcess& palvor = demo.Program();
        HWND login = FindLoginDialog(frame);
        ASSERT_TRUE(login);
        // The password field has the focus at the start: the keyboard comes for it.
        HWND panel = nullptr;
        ASSERT_TRUE(driver.WaitUntil([&] {
            panel = FindWindowW(kTouchKeyboardClass, nullptr);
            return panel && IsWindowVisible(panel);
        }));
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        RECT shown = {}, field = {}, overlap = {};
        ASSERT_TRUE(GetWindowRect(GetDlgItem(login, kLoginPassword), &field));
        // Placed by its own timer: waited for until it lies along an edge, clear of the field.
        EXPECT_TRUE(driver.WaitUntil([&] {
            GetWindowRect(panel, &shown);
            return (shown.top == 0 || shown.bottom == screenHeight) && !IntersectRect(&overlap, &shown, &field);
        })) << shown.left << "," << shown.top << " " << shown.right << "," << shown.bottom;
        EXPECT_LE(shown.bottom - shown.top, screenHeight / 4);
        if (end == End::Killed) {
            EXPECT_TRUE(driver.SaveScreenshot(GetDesktopWindow(), L"touch_keyboard_panel.bmp").DistinctColours() > 2u);
            TerminateProcess(palvor.Handle(), 3);
            EXPECT_EQ(3, palvor.WaitForExit());
        } else {
            PostMessageW(login, WM_COMMAND, IDCANCEL, 0);
            EXPECT_EQ(0, palvor.WaitForExit());
        }
        EXPECT_TRUE(driver.WaitUntil([] { return FindWindowW(kTouchKeyboardClass, nullptr) == nullptr; }))
            << "the keyboard outlived the program";
    }
}

}  // namespace
