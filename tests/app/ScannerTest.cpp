// The scanner drivers over our stand-ins for the scanner library and the
// cordless kit, driven by their feed files: a frame window handles the
// drivers' messages as the main frame does, and a form receives the scans.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "app/FormScannerSettings.h"
#include "app/Scanner.h"
#include "app/SocketScanner.h"
#include "app/SocketScanner10.h"
#include "foundation/Cp1250.h"
#include "framework/App.h"
#include "resources/ScannerIds.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/HexText.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

// The main frame's side of the drivers' messages.
class CTestFrame : public CFormWnd {
public:
    // Counts restart requests, so the settings form test can tell whether OK asked for a new
    // driver.
    int restarts = 0;
    // When false, the scan stays with the driver and a test can collect it through GetData itself.
    bool takeData = true;  // WM_USER+3 hands the scan to the active form
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case kMsgScannerArrived:
                // lParam is passed on as it came, from whoever posted the message, so OpenDevice
                // has to judge whether it names a device. The null check covers messages handled
                // while no driver exists.
                if (g_scanner) g_scanner->OpenDevice(lParam);
                return 0;
            case kMsgScannerRemoved:
                if (g_scanner) g_scanner->CloseDevice();
                return 0;
            case kMsgScannerData:
                if (takeData) DeliverScannedText(wParam, lParam);
                return 0;
            case kMsgScannerRestart:
                ++restarts;
                // CreateScanner reads the type setting anew, so the choice must be stored before
                // this message is handled. With kScannerNone, g_scanner ends up null.
                CreateScanner(m_hWnd);
                return 0;
            default:
                return CFormWnd::WindowProc(message, wParam, lParam);
        }
    }
};

// The active form: keeps the texts of command 4069.
class CScanTarget : public CFormWnd {
public:
    std::vector<std::wstring> scans;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The text is copied during the call, so the caller's buffer need not outlive the command.
        if (LOWORD(wParam) == kCmdScannedText) scans.push_back(reinterpret_cast<const wchar_t*>(lParam));
        return 1;
    }
};

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        SetFormSettings(&settings);
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        g_mainFrameForm = &frame;
        // The target gets no window here; scans reach it as direct OnCommand calls.
        g_activeForm = &target;
        kitFeed = dir.File(L"kit.feed");
        libraryFeed = dir.File(L"library.feed");
        // The drivers look for their feeds through these variables, so both are set before a test
        // calls CreateScanner. The files need not exist yet: Feed creates them with the first
        // line.
        SetEnvironmentVariableW(scankit::kFeedVariable, kitFeed.c_str());
        SetEnvironmentVariableW(scanapi::kFeedVariable, libraryFeed.c_str());
    }
    void TearDown() override {
        // The driver goes first, while the frame window it reports to still exists; what it left
        // in the queue is pumped before the application ends. Tests that already destroyed the
        // scanner come through here a second time.
        DestroyScanner();
        // TearDown runs even when SetUp stopped at a failed assertion, so there may be no window.
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        PumpPendingMessages();
        app.ExitInstance(0);
        SetEnvironmentVariableW(scankit::kFeedVariable, nullptr);
        SetEnvironmentVariableW(scanapi::kFeedVariable, nullptr);
        // The settings object is a member of the fixture and dies with it, so the global pointer
        // to it must be cleared.
        SetFormSettings(nullptr);
        ResetFrameworkState();
    }

    void SetType(int type) { settings.values[CMemorySettings::Key(kScannerSettingsPath, kScannerTypeSetting)] = std::to_wstring(type); }
    static void Feed(const std::wstring& path, const std::string& line) {
        HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, 0, nullptr);
        // A failed assertion leaves this helper alone; the calling test runs on and then times out
        // in its next wait.
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        const std::string text = line + "\n";
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    static std::string Log(const std::wstring& feed) {
        // The log lies beside the feed, as in "kit.feed.log", and is read from the start each
        // time, so counts cover the whole test so far.
        const std::vector<unsigned char> bytes = ReadFileBytes(feed + L".log");
        return std::string(bytes.begin(), bytes.end());
    }
    static int Count(const std::string& text, const std::string& word) {
        int n = 0;
        // Moving on by one character finds matches that overlap. In "\nrelease\nrelease\n" the
        // first match of "\nrelease\n" is at 0 and the second at 8, on the newline that ends the
        // first; skipping the full 9 characters would miss it.
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    }
    bool WaitFor(const std::function<bool()>& condition) { return driver.WaitUntil(condition); }

    CMemorySettings settings;
    CApp app;
    CTestFrame frame;
    CScanTarget target;
    ScratchDir dir;
    std::wstring kitFeed, libraryFeed;
    WindowDriver driver{10000};
    MessageBoxRecorder boxes;
};

TEST_F(ScannerTest, NoTypeNoDriver) {
    EXPECT_FALSE(CreateScanner(frame.m_hWnd));  // absent
    EXPECT_EQ(nullptr, g_scanner);
    // 0 is what the settings form stores for kScannerNone; 3 shows that a number without a driver
    // behind it ends the same way.
    for (int type : {0, 3}) {
        SetType(type);
        EXPECT_FALSE(CreateScanner(frame.m_hWnd));
        EXPECT_EQ(nullptr, g_scanner);
    }
    // Without a feed there is no kit: the driver is dropped.
    SetEnvironmentVariableW(scankit::kFeedVariable, nullptr);
    SetType(kScannerSocketChs10);
    EXPECT_FALSE(CreateScanner(frame.m_hWnd));
    EXPECT_EQ(nullptr, g_scanner);
    // A missing kit is told by the return value alone, without a message box.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ScannerTest, LibraryScannerDeliversTrimmedText) {
    SetType(kScannerSocketChs);
    ASSERT_TRUE(CreateScanner(frame.m_hWnd));
    Feed(libraryFeed, "arrive");
    // The log line shows that the arrival went the whole way, from the feed through the driver's
    // message to the frame and back into OpenDevice. Data is fed after that, when a device is
    // open.
    ASSERT_TRUE(WaitFor([&] { return Count(Log(libraryFeed), "open device") == 1; }));
    // Three letters and three spaces: the text without the spaces, 6 bytes long.
    frame.takeData = false;
    Feed(libraryFeed, "data 0 " + Hex("ABC   "));
    wchar_t text[kScanTextCapacity] = {};
    // Goes in as the buffer's capacity in characters and comes back as the text's length in bytes:
    // 3 letters of 2 bytes each give 6.
    int length = kScanTextCapacity;
    ASSERT_TRUE(WaitFor([&] { return g_scanner->GetData(text, length, 0, 0); }));
    EXPECT_STREQ(L"ABC", text);
    EXPECT_EQ(6, length);
    // Through the frame to the form; Windows-1250 letters arrive as such.
    frame.takeData = true;
    Feed(libraryFeed, "data 0 " + Hex("ABC   "));
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // escape before it. Bytes 8A and E8 become U+0160 and U+010D.
    Feed(libraryFeed, "data 0 " + Hex("\x8a\xe8" "e"));
    ASSERT_TRUE(WaitFor([&] { return target.scans.size() == 2; }));
    EXPECT_EQ(L"ABC", target.scans[0]);
    EXPECT_EQ(L"\u0160\u010de", target.scans[1]);
    // 128 bytes or more are refused: the scan fed after them is the next one to arrive.
    Feed(libraryFeed, "data 0 " + Hex(std::string(128, 'X')));
    Feed(libraryFeed, "data 0 " + Hex("DEF"));
    // The wait also accepts more than three scans, so that an extra one fails the checks below
    // instead of running into the time limit.
    ASSERT_TRUE(WaitFor([&] { return target.scans.size() >= 3; }));
    EXPECT_EQ(3u, target.scans.size());
    EXPECT_EQ(L"DEF", target.scans[2]);
    // Trigger succeeds while the device is open and fails once the removal has closed it.
    EXPECT_TRUE(g_scanner->Trigger());
    Feed(libraryFeed, "remove");
    ASSERT_TRUE(WaitFor([&] { return Count(Log(libraryFeed), "close device") == 1; }));
    EXPECT_FALSE(g_scanner->Trigger());
    // The library is shut down with the driver, so the log is read after this call to include
    // "deinit".
    DestroyScanner();
    const std::string log = Log(libraryFeed);
    EXPECT_EQ(1, Count(log, "enable chs"));
    EXPECT_EQ(1, Count(log, "deinit"));
}

TEST_F(ScannerTest, KitScannerRewritesGs1AndPassesOtherCodes) {
    SetType(kScannerSocketChs10);
    ASSERT_TRUE(CreateScanner(frame.m_hWnd));
    Feed(kitFeed, "arrive gun1");
    ASSERT_TRUE(WaitFor([&] { return Count(Log(kitFeed), "open device gun1") == 1; }));
    Feed(kitFeed, "data 20 " + Hex("0108594001234567" "17251231"));
    // 01 takes 14 digits and 17 takes 6, so neither needs a separator. The lot after 10 has no
    // fixed length: it ends at the \x1d character, which is left out of the result. The last field
    // runs to the end of the scan.
    Feed(kitFeed, "data 20 " + Hex("0108594001234567" "17251231" "10LOT7\x1d" "21SN1"));
    Feed(kitFeed, "data 3 " + Hex("ABC   "));
    ASSERT_TRUE(WaitFor([&] { return target.scans.size() == 3; }));
    EXPECT_EQ(L"(01)08594001234567(17)251231", target.scans[0]);
    EXPECT_EQ(L"(01)08594001234567(17)251231(10)LOT7(21)SN1", target.scans[1]);
    // The trailing spaces stay, unlike with the library driver, which trims them.
    EXPECT_EQ(L"ABC   ", target.scans[2]);
    Feed(kitFeed, "remove");
    ASSERT_TRUE(WaitFor([&] { return Count(Log(kitFeed), "close device gun1") == 1; }));
    DestroyScanner();
    // Every event went back to the kit: arrival, three scans, removal.
    const std::string log = Log(kitFeed);
    // The newlines on both sides demand a whole line, so "unreleased" in the closing line is not
    // counted.
    EXPECT_EQ(5, Count(log, "\nrelease\n"));
    EXPECT_EQ(1, Count(log, "close kit, unreleased 0"));
}

// Messages posted by anybody else name no memory and no device the driver trusts.
TEST_F(ScannerTest, ForeignMessagesReachNothing) {
    SetType(kScannerSocketChs10);
    ASSERT_TRUE(CreateScanner(frame.m_hWnd));
    PostMessageW(frame.m_hWnd, kMsgScannerData, 0, 0x10);
    PostMessageW(frame.m_hWnd, kMsgScannerArrived, 0, 0x1234);
    // Posted messages wait in the queue until it is pumped, so checking earlier would prove
    // nothing.
    PumpPendingMessages();
    EXPECT_TRUE(target.scans.empty());
    Feed(kitFeed, "arrive gun1");
    ASSERT_TRUE(WaitFor([&] { return Count(Log(kitFeed), "open device gun1") == 1; }));
    PumpPendingMessages();
    PostMessageW(frame.m_hWnd, kMsgScannerArrived, 0, 0x1234);  // must not replace the open device
    PumpPendingMessages();
    Feed(kitFeed, "data 3 " + Hex("ABC"));
    ASSERT_TRUE(WaitFor([&] { return target.scans.size() == 1; }));
    // A genuine scan still comes through, so the foreign arrival did not disturb the open device.
    EXPECT_EQ(L"ABC", target.scans[0]);
    PostMessageW(frame.m_hWnd, kMsgScannerData, 0, 0x10);
    PumpPendingMessages();
    EXPECT_EQ(1u, target.scans.size());
    DestroyScanner();
    // No removal was fed: destroying the driver closes the device itself, and just once.
    EXPECT_EQ(1, Count(Log(kitFeed), "close device gun1"));
}

TEST_F(ScannerTest, SettingsFormRestartsTheDriverOnlyOnAChange) {
    SetType(kScannerSocketChs10);
    ASSERT_TRUE(CreateScanner(frame.m_hWnd));
    CFormScannerSettings& form = g_formScannerSettings;
    // Opens the form, checks that the stored type is preselected, picks another and presses OK.
    // The assertions return from the lambda, not from the test.
    auto choose = [&](int type) {
        ASSERT_TRUE(form.CreateModeless(&frame));
        form.Activate(nullptr, 0);
        HWND combo = GetDlgItem(form.m_hWnd, IDC_SCANNER_TYPE);
        ASSERT_EQ(3, SendMessageW(combo, CB_GETCOUNT, 0, 0));
        const int selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
        // Holds while kScannerSocketChs10 is the stored type, so the call that changes it has to
        // come last.
        EXPECT_EQ(kScannerSocketChs10, SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        // Entries are matched by their item data, so the test does not depend on their order in
        // the list.
        for (int i = 0; i < 3; ++i)
            if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == type) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        form.OnCommand(IDOK, 0);
        PumpPendingMessages();
        form.Destroy();
    };
    choose(kScannerSocketChs10);
    EXPECT_EQ(0, frame.restarts);
    choose(kScannerNone);
    EXPECT_EQ(1, frame.restarts);
    EXPECT_STREQ(L"0", settings.Find(kScannerSettingsPath, kScannerTypeSetting));
    EXPECT_EQ(nullptr, g_scanner);
    // This also matches the longer line "close kit, unreleased 0"; one match means that the old
    // driver was taken down once.
    EXPECT_EQ(1, Count(Log(kitFeed), "close kit"));
}

}  // namespace
