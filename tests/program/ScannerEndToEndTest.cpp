// The barcode scanner in the running Palvor.exe, through our stand-ins for
// the scanner library and the cordless kit: the start-up's delayed message
// builds the driver the settings choose, the device is opened when it
// arrives, each scan is taken by the main window's data step (the step that
// hands the text to the active form as the scanned-text command), every kit
// event is given back, and closing the program closes device and driver.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Context.h"
#include "foundation/Cp1250.h"
#include "platform/ScanApi.h"
#include "platform/ScanKit.h"
#include "tests/support/HexText.h"
#include "tests/support/PalvorProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

std::string Log(const std::wstring& feed) {
    const std::vector<unsigned char> bytes = ReadFileBytes(feed + L".log");
    return std::string(bytes.begin(), bytes.end());
}
int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}
bool WaitForLog(const std::wstring& feed, const std::string& word, int count) {
    return WaitFor([&] { return Count(Log(feed), word) >= count; }, 20000);
}
void Feed(const std::wstring& feed, const std::string& line) {
    HANDLE file = CreateFileW(feed.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The scanner type as an administrator leaves it, under the program's key.
class ScannerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring text = L"DeviceID;TEST01;\r\nAppName;Palvor;\r\nDataDir;" + dir.Path() + L"\\data\\;\r\n";
        const std::string bytes = cp1250::Narrow(text.c_str());
        ASSERT_TRUE(WriteFileBytes(config, bytes.data(), bytes.size()));
    }
    void TearDown() override {
        SetEnvironmentVariableW(scankit::kFeedVariable, nullptr);
        SetEnvironmentVariableW(scanapi::kFeedVariable, nullptr);
        RegDeleteTreeW(HKEY_CURRENT_USER, settings.c_str());
    }
    void ChooseScanner(DWORD type) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, settings.c_str(), 0, nullptr, 0, KEY_WRITE,
                                                 nullptr, &key, nullptr));
        RegSetValueExW(key, L"ScannerType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof type);
        RegCloseKey(key);
    }

    ScratchDir dir;
    const std::wstring config = dir.File(L"PalvorCfg.txt");
    const std::wstring feed = dir.File(L"scanner.feed");
    const std::wstring settings = std::wstring(kProgramRegistryKey) + L"\\Forms\\scanner_settings";
};

TEST_F(ScannerEndToEnd, TheCordlessKitScansIntoTheRunningProgram) {
    ChooseScanner(9);
    SetEnvironmentVariableW(scankit::kFeedVariable, feed.c_str());
    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(config, dir.Path()));
    ASSERT_TRUE(palvor.WaitForWindow(kMainWindowClass));
    ASSERT_TRUE(WaitForLog(feed, "open kit", 1)) << "the delayed start built no driver";
    Feed(feed, "arrive gun1");
    EXPECT_TRUE(WaitForLog(feed, "open device gun1", 1));
    Feed(feed, "data 20 " + Hex("0108594001234567" "17251231"));
    Feed(feed, "data 3 " + Hex("ABC"));
    EXPECT_TRUE(WaitForLog(feed, "\nrelease\n", 3));
    Feed(feed, "remove");
    EXPECT_TRUE(WaitForLog(feed, "close device gun1", 1));
    palvor.CloseMainWindow();
    EXPECT_EQ(0, palvor.WaitForExit());
    const std::string log = Log(feed);
    EXPECT_EQ(1, Count(log, "open kit"));
    EXPECT_EQ(1, Count(log, "close kit, unreleased 0")) << log;
}

// The scanner library's scans are read by the main window when their message
// comes: the library logs each read, the step right before the active form gets the text.
TEST_F(ScannerEndToEnd, TheScannerLibrarysScansAreReadByTheMainWindow) {
    ChooseScanner(7);
    SetEnvironmentVariableW(scanapi::kFeedVariable, feed.c_str());
    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(config, dir.Path()));
    ASSERT_TRUE(palvor.WaitForWindow(kMainWindowClass));
    ASSERT_TRUE(WaitForLog(feed, "init", 1)) << "the delayed start built no driver";
    Feed(feed, "arrive");
    ASSERT_TRUE(WaitForLog(feed, "open device", 1));
    Feed(feed, "data 3 " + Hex("8594001234567"));
    Feed(feed, "data 3 " + Hex("ABC   "));
    EXPECT_TRUE(WaitForLog(feed, "read 13 bytes", 1)) << Log(feed);
    EXPECT_TRUE(WaitForLog(feed, "read 6 bytes", 1)) << Log(feed);
    palvor.CloseMainWindow();
    EXPECT_EQ(0, palvor.WaitForExit());
    EXPECT_EQ(1, Count(Log(feed), "deinit")) << "the library is shut down with the program";
}

}  // namespace
