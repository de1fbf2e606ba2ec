// The progress window under Xvfb: what its bar and lines show for the calls
// of a long operation (packing a folder tree), the step-by-one cycle, and a
// Cancel that the operation sees.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "foundation/CompoundFile.h"
#include "framework/ProgressWnd.h"
#include "resources/FrameworkIds.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

// The bar's own position is the percentage, whatever range the operation counts in; that range is
// kept by the window, not by the control.
int BarPercent(const CProgressWnd& window) {
    return static_cast<int>(SendDlgItemMessageW(window.m_hWnd, CProgressWnd::kIdBar, PBM_GETPOS, 0, 0));
}

class ProgressWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        // The progress bar's window class must be registered before the dialog is created, or the
        // template's bar control cannot be made. The size in the first field is how Windows
        // recognises the structure.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
    }
    void TearDown() override {
        // Messages still queued would otherwise be delivered to the windows or the application of
        // a later test.
        DiscardPendingMessages();
        app.ExitInstance(0);
        ResetFrameworkState();
    }
    CTestApp app;
    WindowDriver driver;
};

TEST_F(ProgressWindow, BarShowsThePositionAsAPercentageOfTheRange) {
    CProgressWnd window(IDD_PROGRESS);
    // The null second argument means that there is no cancel flag, so the Cancel button stays
    // hidden.
    ASSERT_EQ(1, window.Open(nullptr, nullptr));
    ASSERT_TRUE(IsWindowVisible(window.m_hWnd));
    EXPECT_EQ(L"ver 9.8.56 Win32, Dec 22 2014", driver.Text(window.m_hWnd, CProgressWnd::kIdVersion));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window.m_hWnd, CProgressWnd::kIdCancel)));  // nobody polls

    struct Step {
        const char* what;
        int minimum, maximum;  // a range to set first, or maximum < minimum for none
        // -2 leaves SetPos out, while -1 is passed on and asks for a step by one.
        int position;
        // A percent of -1 means that the bar must stay where it was.
        int stored, percent;
    } steps[] = {
        {"half of 0..250", 0, 250, 125, 125, 50},
        {"the range alone keeps the position", 0, 1000, -2, 125, -1},
        {"integer percentage", 0, 3, 2, 2, 66},
        {"from the minimum", 100, 200, 150, 150, 50},
        {"a step in an empty range changes nothing", 7, 7, -1, 150, -1},
    };
    // The steps share one window and build on each other, so their order matters: the second
    // expects the 125 stored by the first. The percentage is cut, not rounded, so 2 of 0..3 gives
    // 66, and it counts from the minimum, so 150 in 100..200 gives 50.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = BarPercent(window);
        if (s.maximum >= s.minimum) window.SetRange(s.minimum, s.maximum);
        if (s.position != -2) window.SetPos(s.position);
        EXPECT_EQ(s.stored, window.Position());
        EXPECT_EQ(s.percent < 0 ? before : s.percent, BarPercent(window));
    }

    // Steps of one run round the range: 0, 1, 2, 3, 0 for 0..4.
    window.SetRange(0, 4);
    window.SetPos(0);
    std::vector<int> seen;
    // Stepping never lands on the maximum: after 3 the position returns to 0, so the fifth step
    // gives 1.
    for (int i = 0; i < 5; ++i) {
        window.SetPos(-1);
        seen.push_back(window.Position());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 1}), seen);

    window.SetCaption(L"Tisk dokladu");
    window.SetText(L"Připravuji tiskárnu…");
    EXPECT_EQ(L"Tisk dokladu", driver.Text(window.m_hWnd));
    EXPECT_EQ(L"Připravuji tiskárnu…", driver.Text(window.m_hWnd, CProgressWnd::kIdText));
    // Opened again while shown: the same window, now with its Cancel button.
    HWND shown = window.m_hWnd;
    // The window writes to this variable through its address, so it has to live as long as the
    // window may use it.
    int cancel = 0;
    ASSERT_EQ(1, window.Open(nullptr, &cancel));
    EXPECT_EQ(shown, window.m_hWnd);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window.m_hWnd, CProgressWnd::kIdCancel)));
    window.Close();
    EXPECT_EQ(nullptr, window.m_hWnd);
    window.SetPos(3);  // without a window: nothing to show, nothing breaks
    EXPECT_EQ(3, window.Position());

    CProgressWnd missing(29990);  // no such template
    // 0 reports that no window was made. The calls after it check that a caller who ignores this
    // can go on.
    EXPECT_EQ(0, missing.Open(nullptr, nullptr));
    missing.SetText(L"nic");
    missing.Close();
}

// Forwards to the window and notes what a person would see after each call.
struct Watcher : CProgressSink {
    // Not owned, and it must be set before the first report, since each method goes through it
    // unchecked.
    CProgressWnd* window;
    std::vector<int> percents;
    std::vector<std::wstring> texts;
    void SetPos(int position) override {
        // The window is told first and the bar read after it, so the list holds what is displayed
        // and not what was passed in.
        window->SetPos(position);
        percents.push_back(BarPercent(*window));
    }
    void SetRange(int low, int high) override { window->SetRange(low, high); }
    void SetText(const wchar_t* text) override {
        window->SetText(text);
        // Read back from the control, which holds the finished line; text beyond 127 characters
        // would be cut.
        wchar_t shown[128] = {};
        GetDlgItemTextW(window->m_hWnd, CProgressWnd::kIdText, shown, 128);
        texts.push_back(shown);
    }
};

class NamedPackage : public CCompoundFile {
public:
    const wchar_t* GetProgressFormat(int packing) override { return packing ? L"Balím %s" : L"Rozbaluji %s"; }
};

TEST_F(ProgressWindow, ReportsTheProgressOfPackingAFolder) {
    ScratchDir dir;
    CreateDirectoryW(dir.File(L"data").c_str(), nullptr);
    std::vector<char> bytes(100000, 'x');
    ASSERT_TRUE(WriteFileBytes(dir.File(L"data\\objednavky.dbf"), bytes.data(), bytes.size()));

    CProgressWnd window(IDD_PROGRESS);
    ASSERT_EQ(1, window.Open(nullptr, nullptr));
    window.SetCaption(L"Záloha dat");
    Watcher watcher;
    watcher.window = &window;
    // Declared after the window and the watcher, so it is destroyed before them and never holds a
    // pointer to a watcher that is gone.
    NamedPackage package;
    package.SetProgress(&watcher);
    // The stream must be open before a folder is added, and closed after it.
    ASSERT_TRUE(package.Stream().Open(dir.File(L"zaloha.pkg").c_str(), GENERIC_WRITE, CCryptFile::kModeCompressedEncrypted,
                                      L"Heslo-123"));
    ASSERT_TRUE(package.AddFolder((dir.File(L"data") + L"\\").c_str(), L"*.*"));
    EXPECT_EQ(1, package.Stream().Close());

    ASSERT_EQ((std::vector<std::wstring>{L"Balím objednavky.dbf"}), watcher.texts);
    // 100000 bytes in pieces of 8192: the bar climbs step by step to 100 %.
    ASSERT_EQ(14u, watcher.percents.size());
    EXPECT_EQ(0, watcher.percents.front());
    // 100000 bytes make 12 full pieces and one of 1696, so 13 reports follow the opening 0 and
    // give 14 in all. The first piece is 8192 of 100000, cut to 8 %.
    EXPECT_EQ(8, watcher.percents[1]);
    EXPECT_EQ(100, watcher.percents.back());
    for (size_t i = 1; i < watcher.percents.size(); ++i) EXPECT_LE(watcher.percents[i - 1], watcher.percents[i]);
    Screenshot shot = driver.SaveScreenshot(window.m_hWnd, L"progress_packed.bmp");
    EXPECT_GT(shot.DarkPixelsIn(GetDlgItem(window.m_hWnd, CProgressWnd::kIdText)), 0u) << "the line is not drawn";
    EXPECT_GT(shot.DistinctColoursIn(GetDlgItem(window.m_hWnd, CProgressWnd::kIdBar)), 1u) << "the bar is not drawn";
}

TEST_F(ProgressWindow, CancelReachesTheOperationThatPollsForIt) {
    CProgressWnd window(IDD_PROGRESS);
    int cancel = 0;
    int steps = 0;
    std::wstring version;
    // The two blocks have to run side by side: the first is the operation with its window, the
    // second plays the user who waits for that window and clicks.
    DriveWhile(
        [&] {
            ASSERT_EQ(1, window.Open(nullptr, &cancel));
            window.SetCaption(L"Tisk dokladu");
            window.SetRange(0, 50);
            // The long operation: a step, the queue, a look at the flag.
            while (!cancel && steps < 1000) {
                window.SetPos(-1);
                window.SetText((L"Řádek " + std::to_wstring(++steps)).c_str());
                // The click is handled only when the queue is pumped. Without this call the flag
                // would stay 0 however often the button was pressed.
                app.PumpMessages();
                Sleep(5);  // the step's own work
            }
            window.Close();
        },
        [&] {
            WindowDriver script;
            HWND w = script.WaitForWindow(nullptr, L"Tisk dokladu");
            ASSERT_TRUE(w);
            HWND button = script.Child(w, CProgressWnd::kIdCancel);
            ASSERT_TRUE(button);
            EXPECT_TRUE(IsWindowVisible(button));
            EXPECT_EQ(L"Storno", script.Text(button));
            // The window can be found as soon as it has its caption, which is before the first
            // line of text is set, so the script waits for that line.
            EXPECT_TRUE(script.WaitUntil([&] { return script.Text(w, CProgressWnd::kIdText) != L""; }));
            script.SaveScreenshot(w, L"progress_cancel.bmp");
            EXPECT_TRUE(script.Click(button));
        },
        20000);
    EXPECT_EQ(1, cancel);
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(nullptr, window.m_hWnd);
}

}  // namespace
