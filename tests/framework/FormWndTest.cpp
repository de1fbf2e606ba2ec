// The form window under Xvfb: its chrome, how commands travel between a
// hosted form and its owner, closing, help, the timed destruction of a
// window on demand, scrolling, modal runs, and the per-form settings.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "framework/FormSettings.h"
#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"
#include "tests/framework/FrameworkTestIds.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/TestUser.h"

namespace {

// Shared by the forms of a test, so the order of the entries is the route a command took. It has
// to be cleared before each route that is checked.
std::vector<std::string> g_commands;  // "form:id" as OnCommand saw them

// Keeps the low word alone, so a control notification is logged under its control's id and its
// notification code is dropped.
std::string Hop(const char* who, WPARAM wParam) { return std::string(who) + ":" + std::to_string(LOWORD(wParam)); }

// The main frame: a plain window; IDCANCEL from a hosted form steps back.
class CTestFrame : public CFormWnd {
public:
    // No dialog template, no style bits and no command bar.
    CTestFrame() : CFormWnd(0, 0, 0) {}
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        g_commands.push_back(Hop("main", wParam));
        // Compares the whole wParam, so a notification whose low word happens to be 2 does not
        // step back. The hop is logged first, because stepping back hides the form that sent the
        // command.
        if (wParam == IDCANCEL) return Navigate(kBack, 0, nullptr);
        return CFormWnd::OnCommand(wParam, lParam);
    }
};

class CTestDetail : public CFormWnd {
public:
    // The default style gives the chrome the first test measures; the on-demand test passes a
    // smaller set of bits.
    explicit CTestDetail(unsigned style = kStyleHosted | kStyleOwnToolbar | kStyleCommandBar | kStyleCloseButton |
                                          kStyleHelpButton | kStyleOkButton)
        : CFormWnd(IDD_TEST_FORM, style, IDM_TEST_BAR) {
        // The context name doubles as the help topic, so the F1 tests expect "#form_test_detail"
        // at the end of the viewer's parameters.
        m_contextName = "form_test_detail";
    }
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        g_commands.push_back(Hop("detail", wParam));
        return CFormWnd::OnCommand(wParam, lParam);
    }
};

// GetWindowRect answers in screen coordinates. A null source window means the screen, and the RECT
// is mapped as its two corner points. The result may be negative, as for a control scrolled out
// above the client area.
RECT ClientRectOf(HWND child, HWND parent) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// TB_GETBUTTONTEXTW takes a command id, not an index, and no buffer size, so the texts must fit in
// 64 characters with their terminator. The buffer starts zeroed, so an unknown id yields an empty
// string.
std::wstring ToolbarText(HWND toolbar, int command) {
    wchar_t text[64] = {};
    SendMessageW(toolbar, TB_GETBUTTONTEXTW, command, reinterpret_cast<LPARAM>(text));
    return text;
}

// Every start of a program, as the program-start seam saw it.
struct StartedProgram {
    std::wstring file, parameters;
    bool verb;
    int show;
};
std::vector<StartedProgram> g_started;
// Copies the strings because the pointers in the structure belong to the caller and may be gone
// when the test looks. Returning TRUE reports a successful start although no process was made.
BOOL RecordStart(SHELLEXECUTEINFOW* info) {
    g_started.push_back({info->lpFile ? info->lpFile : L"", info->lpParameters ? info->lpParameters : L"",
                         info->lpVerb != nullptr, info->nShow});
    return TRUE;
}

// Keeps the trailing backslash so that a file name can be appended directly: "C:\t\a.exe" gives
// "C:\t\". Without a backslash, npos + 1 wraps to 0 and the result is empty.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path);
    return s.substr(0, s.rfind(L'\\') + 1);
}

// Gives each test a running application and a visible main frame, with program starts recorded
// instead of made. The frame is declared last and so is destroyed first, while the application
// object still exists.
class FormWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameworkState();
        ClearFormHistory();
        g_commands.clear();
        g_started.clear();
        // Replaced before the first window exists, so no step of a test can start a real program
        // unless it puts the real function back.
        seams::Current().startProgram = RecordStart;
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_UPDOWN_CLASS | ICC_DATE_CLASSES};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – zkouška"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 420, SWP_NOZORDER | SWP_SHOWWINDOW);
        // The frame was created directly and not navigated to, so both globals are set by hand.
        // Command routing needs them: the main frame passes commands to the active form.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        seams::Current().startProgram = seams::Win32().startProgram;
        // Forms a test navigated to are locals of its body and are destroyed by now. The history
        // is emptied before the frame's window goes, so nothing handled during the destruction can
        // step back to one of them.
        ClearFormHistory();
        // TearDown also runs after a failed assertion in SetUp, when the frame may have no window.
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        PumpPendingMessages();
        // Whatever is still queued is dropped here, so that it does not reach the next test's
        // windows.
        DiscardPendingMessages();
        app.ExitInstance(0);
        ResetFrameworkState();
    }

    CTestApp app;
    WindowDriver driver;
    CTestFrame frame;
};

TEST_F(FormWindow, HostedFormShowsItsChromeForwardsCommandsAndClosesThroughItsOwner) {
    CTestDetail detail;
    // The first argument holds the new values and the second the bits they apply to, so this
    // clears the delete right and leaves the other bits alone. The disabled button 62 further down
    // depends on it.
    detail.SetModeFlags(0, CFormWnd::kModeDelete);
    ASSERT_EQ(1, frame.Navigate(&detail, 0, nullptr));
    PumpPendingMessages();
    ASSERT_TRUE(detail.m_hWnd);
    EXPECT_TRUE(IsWindowVisible(detail.m_hWnd));
    EXPECT_EQ(frame.m_hWnd, GetParent(detail.m_hWnd));
    EXPECT_EQ(&detail, g_activeForm);

    // Caption buttons close, help, OK from the right edge, 23 x 23, 29 apart.
    RECT client;
    GetClientRect(detail.m_hWnd, &client);
    // In order from the right edge: 2 is IDCANCEL, 9 is the help button and 20 the OK button,
    // which has an id of its own and is turned into IDOK when pressed.
    const int ids[] = {2, 9, 20};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(ids[i]);
        HWND button = GetDlgItem(detail.m_hWnd, ids[i]);
        ASSERT_TRUE(button);
        wchar_t className[16] = {};
        GetClassNameW(button, className, 16);
        EXPECT_STREQ(L"Button", className);
        // The button type is a number in the low bits and not a flag, so it has to be masked out
        // before comparing.
        EXPECT_EQ(BS_OWNERDRAW, GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK);
        RECT r = ClientRectOf(button, detail.m_hWnd);
        // In a client area 600 wide the left edges are 577, 548 and 519: 600 - 23, then 29 less
        // for each further button.
        EXPECT_EQ(client.right - 23 - 29 * i, r.left);
        EXPECT_EQ(0, r.top);
        EXPECT_EQ(23, r.right - r.left);
        EXPECT_EQ(23, r.bottom - r.top);
    }

    // The command bar lives in the first form up the chain that is not hosted.
    HWND toolbar = detail.CommandBar().m_hWnd;
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(frame.m_hWnd, GetParent(toolbar));
    EXPECT_EQ(3, SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
    EXPECT_EQ(L"Nový", ToolbarText(toolbar, 61));
    EXPECT_EQ(L"Smazat", ToolbarText(toolbar, 62));
    EXPECT_TRUE(IsWindowVisible(toolbar));
    // Sets the buttons' enabled state from the form's mode: 61 stays enabled, while 62 is disabled
    // because the delete bit was cleared above.
    detail.UpdateCommandBarButtons();
    EXPECT_TRUE(SendMessageW(toolbar, TB_ISBUTTONENABLED, 61, 0));
    EXPECT_FALSE(SendMessageW(toolbar, TB_ISBUTTONENABLED, 62, 0));  // no D in the mode

    Screenshot shot = driver.SaveScreenshot(frame.m_hWnd, L"form_hosted_detail.bmp");
    EXPECT_GT(shot.DarkPixelsIn(toolbar), 0u) << "the buttons' texts are not drawn";

    // A click on the toolbar reaches the main frame, which hands it to the
    // active hosted form; the form hands it up once and it stops there.
    RECT item;
    // TB_GETRECT looks the button up by command id, so the click does not depend on the button's
    // position in the bar.
    ASSERT_TRUE(SendMessageW(toolbar, TB_GETRECT, 61, reinterpret_cast<LPARAM>(&item)));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    // Posted so that the message pump delivers press and release in order, as with real input. The
    // toolbar sends its WM_COMMAND on the release.
    PostMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(toolbar, WM_LBUTTONUP, 0, at);
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::string>{"main:61", "detail:61"}), g_commands);

    struct Case {
        const char* what;
        HWND to;
        WPARAM command;
        // The complete route in order, so a second delivery or an extra hop fails just as a
        // missing one does.
        std::vector<std::string> seen;
    } cases[] = {
        {"scanned text stays with the main frame", frame.m_hWnd, CFormWnd::kCmdScannedText, {"main:4069"}},
        {"a command of the hosted form goes up to its owner", detail.m_hWnd, 75, {"detail:75", "main:75"}},
        {"a control notification stays", detail.m_hWnd, MAKEWPARAM(IDC_TEST_NOTE, EN_CHANGE), {"detail:30103"}},
        {"the OK caption button is IDOK", detail.m_hWnd, 20, {"detail:1", "main:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_commands.clear();
        // The high word decides in two of the cases: 75 has a zero high word and climbs to the
        // owner, while EN_CHANGE in the high word marks a notification, which stays. Scanned text
        // sent to the main frame is not handed down, unlike 61 from the toolbar.
        SendMessageW(c.to, WM_COMMAND, c.command, 0);
        EXPECT_EQ(c.seen, g_commands);
    }

    // Closing: the form with its own command bar hears IDCANCEL first and
    // hands it to its owner once, which steps back to the main frame.
    g_commands.clear();
    // WM_CLOSE becomes command 2 in the form, the owner receives it, and its OnCommand navigates
    // back, which hides both the form and its command bar.
    PostMessageW(detail.m_hWnd, WM_CLOSE, 0, 0);
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::string>{"detail:2", "main:2"}), g_commands);
    EXPECT_FALSE(IsWindowVisible(detail.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(toolbar));
    EXPECT_EQ(&frame, g_activeForm);
    // The form was the one history entry, so stepping back leaves no current entry, and the main
    // frame is active again.
    EXPECT_EQ(-1, FormHistory().Position());

    // Shown again it keeps its window; its close caption button closes it too.
    HWND window = detail.m_hWnd;
    ASSERT_EQ(1, frame.Navigate(&detail, 0, nullptr));
    PumpPendingMessages();
    // The same handle shows that closing had merely hidden the window. This form lacks
    // kStyleOnDemand, so its window is kept for the next showing.
    EXPECT_EQ(window, detail.m_hWnd);
    EXPECT_TRUE(IsWindowVisible(window));
    g_commands.clear();
    EXPECT_TRUE(driver.Click(detail.m_hWnd, 2));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::string>{"detail:2", "main:2"}), g_commands);
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(FormWindow, ControlsFollowTheChangeRight) {
    CTestDetail detail;
    ASSERT_EQ(1, frame.Navigate(&detail, 0, nullptr));
    PumpPendingMessages();
    HWND note = GetDlgItem(detail.m_hWnd, IDC_TEST_NOTE);
    HWND readOnly = GetDlgItem(detail.m_hWnd, IDC_TEST_QUANTITY);
    HWND label = GetDlgItem(detail.m_hWnd, IDC_TEST_LABEL);
    HWND urgent = GetDlgItem(detail.m_hWnd, IDC_TEST_URGENT);
    // Called directly first, to see which kinds of control it touches: the editable field and the
    // check box are disabled, the read-only edit and the label are not.
    detail.EnableControls(0);
    EXPECT_FALSE(IsWindowEnabled(note));
    EXPECT_FALSE(IsWindowEnabled(urgent));
    EXPECT_TRUE(IsWindowEnabled(readOnly));  // read-only edits are left as they are
    EXPECT_TRUE(IsWindowEnabled(label));
    // The form has to be left first, because the change right is applied to the controls when
    // navigation shows it.
    frame.Navigate(CFormWnd::kBack, 0, nullptr);
    detail.SetModeFlags(0, CFormWnd::kModeChange);
    // Undoes the earlier EnableControls(0) by hand. Otherwise the field would still be disabled
    // from then, and the last check would pass even if navigation did nothing.
    EnableWindow(note, TRUE);
    ASSERT_EQ(1, frame.Navigate(&detail, 0, nullptr));  // navigation enables by C
    EXPECT_FALSE(IsWindowEnabled(note));
}

TEST_F(FormWindow, F1StartsTheHelpViewerByFullPathWithTheTopic) {
    const std::wstring viewer = ProgramFolder() + L"peghelp.exe";
    // The viewer has to exist as a file next to the program before a start is attempted. Any file
    // will do here, because the recorder takes the start and nothing is run.
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"framework_form_tests.exe").c_str(), viewer.c_str(), FALSE));

    CTestDetail detail;
    ASSERT_EQ(1, frame.Navigate(&detail, 0, nullptr));
    PumpPendingMessages();
    HWND note = GetDlgItem(detail.m_hWnd, IDC_TEST_NOTE);
    SetFocus(note);
    // F1 from the keyboard: the focused control's default handling turns it
    // into WM_HELP, which climbs to the form.
    SetForegroundWindow(frame.m_hWnd);
    // Bringing the frame to the foreground can move the focus, so the field gets it again.
    // SendInput goes to whatever has the keyboard focus, not to a chosen window.
    SetFocus(note);
    PumpPendingMessages();
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    // Press and release go in one call, so no other input can come between them and the key is not
    // left down.
    keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    PumpPendingMessages();
    ASSERT_EQ(1u, g_started.size());
    EXPECT_EQ(viewer, g_started[0].file);
    EXPECT_EQ(L"file:Palvor.htm#form_test_detail", g_started[0].parameters);
    EXPECT_FALSE(g_started[0].verb);
    // 0 is SW_HIDE, and no verb was passed, so the shell uses the default action.
    EXPECT_EQ(0, g_started[0].show);

    // Forms without a name ask their owner; right under the main frame they
    // open the contents; a form without name and owner starts nothing.
    CFormWnd plain, underPlain, underDetail, orphan;
    // The owner links are set by hand, because these forms have no windows and were not navigated
    // to. The search for a topic follows m_pOwner alone.
    plain.m_pOwner = &frame;
    underPlain.m_pOwner = &plain;
    underDetail.m_pOwner = &detail;
    struct Case {
        const char* what;
        CFormWnd* form;
        const wchar_t* parameters;  // null: nothing started
    } cases[] = {
        {"under the main frame", &plain, L"file:Palvor.htm#main_contents"},
        {"climbs to the form under the main frame", &underPlain, L"file:Palvor.htm#main_contents"},
        {"climbs to the named owner", &underDetail, L"file:Palvor.htm#form_test_detail"},
        {"no name, no owner", &orphan, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_started.clear();
        // Called directly since there is no window to send to. The message counts as handled, with
        // result 1, even when nothing is started.
        EXPECT_EQ(1, c.form->WindowProc(WM_HELP, 0, 0));
        if (!c.parameters) {
            EXPECT_TRUE(g_started.empty());
            continue;
        }
        ASSERT_EQ(1u, g_started.size());
        EXPECT_EQ(c.parameters, g_started[0].parameters);
    }

    // A viewer only in the current folder is never started.
    ASSERT_TRUE(DeleteFileW(viewer.c_str()));
    ScratchDir scratch;
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(scratch.Path().c_str()));
    // The bare file name puts this copy into the current folder, which is now the scratch folder.
    ASSERT_TRUE(CopyFileW((ProgramFolder() + L"framework_form_tests.exe").c_str(), L"peghelp.exe", FALSE));
    g_started.clear();
    EXPECT_EQ(1, detail.WindowProc(WM_HELP, 0, 0));
    EXPECT_TRUE(g_started.empty());
    DeleteFileW(L"peghelp.exe");
    // Restored before the scratch folder object goes out of scope, since Windows does not remove a
    // directory that is a process's current one.
    SetCurrentDirectoryW(before);
}

// The real start through the shell: the stand-in viewer put into the
// program's folder logs the arguments and show command it was given.
TEST_F(FormWindow, HelpViewerStandInIsStarted) {
    const std::wstring folder = ProgramFolder();
    const std::wstring viewer = folder + L"peghelp.exe";
    const std::wstring log = folder + L"peghelp.log";
    ASSERT_TRUE(CopyFileW((folder + L"standin\\peghelp.exe").c_str(), viewer.c_str(), FALSE));
    // A log left from an earlier run would satisfy the wait below before the viewer had written
    // anything.
    DeleteFileW(log.c_str());
    // Takes out the recorder SetUp installed, so this test goes through the real start function.
    seams::Current().startProgram = seams::Win32().startProgram;

    CTestDetail detail;
    ASSERT_EQ(1, frame.Navigate(&detail, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ(1, detail.WindowProc(WM_HELP, 0, 0));
    std::string text;
    // The viewer is a separate process and writes in its own time. Waiting for the line end, and
    // not just for the file, avoids comparing a half-written line.
    EXPECT_TRUE(driver.WaitUntil([&] {
        std::vector<unsigned char> bytes = ReadFileBytes(log);
        text.assign(bytes.begin(), bytes.end());
        return text.find('\n') != std::string::npos;
    }));
    // The parameters, then the show command after the bar: the 0 the recorder saw in the test
    // above also arrives in the started process.
    EXPECT_EQ("file:Palvor.htm#form_test_detail|0\r\n", text);
    // The viewer may still be ending.
    EXPECT_TRUE(driver.WaitUntil([&] { return DeleteFileW(viewer.c_str()) != 0; }));
    DeleteFileW(log.c_str());
}

TEST_F(FormWindow, WindowOnDemandIsDestroyedOnlyWhenTheHistoryLetsIt) {
    CTestDetail form(CFormWnd::kStyleHosted | CFormWnd::kStyleOnDemand);
    ASSERT_EQ(1, frame.Navigate(&form, 0, nullptr));
    PumpPendingMessages();
    HWND window = form.m_hWnd;
    ASSERT_TRUE(window);

    // KillTimer succeeds only if the timer exists, so it serves as the probe here. While the
    // history names the form, its window may be needed again, and leaving it starts no countdown.
    EXPECT_EQ(1, form.Deactivate(&frame));  // still in the history: no timer
    EXPECT_FALSE(KillTimer(window, CFormWnd::kDestroyTimer));
    ASSERT_EQ(1, RemoveFromHistory(&form));
    EXPECT_EQ(1, form.Deactivate(&frame));
    EXPECT_TRUE(KillTimer(window, CFormWnd::kDestroyTimer));
    // The successful probe just above also removed the timer, so the form is left again to start a
    // new one, which Activate then has to cancel.
    form.Deactivate(&frame);
    EXPECT_EQ(1, form.Activate(&frame, 0));  // shown again within the delay: kept
    EXPECT_FALSE(KillTimer(window, CFormWnd::kDestroyTimer));
    PumpPendingMessages();
    EXPECT_TRUE(IsWindowVisible(window));

    form.Deactivate(&frame);
    // Sent directly, so the test need not wait out the real delay. The handler destroys the
    // window, and the form object stays usable with a null m_hWnd.
    SendMessageW(window, WM_TIMER, CFormWnd::kDestroyTimer, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, form.m_hWnd);
    ClearFormHistory();
    ASSERT_EQ(1, frame.Navigate(&form, 0, nullptr));  // a new window
    PumpPendingMessages();
    EXPECT_TRUE(form.m_hWnd && IsWindowVisible(form.m_hWnd));
}

TEST_F(FormWindow, VerticalScrollingMovesTheContents) {
    CFormWnd form(IDD_TEST_SCROLL, CFormWnd::kStyleVScrollMessages, 0);
    ASSERT_TRUE(form.CreateModeless(nullptr));
    HWND last = GetDlgItem(form.m_hWnd, IDC_TEST_LAST);
    RECT client;
    GetClientRect(form.m_hWnd, &client);
    const int page = client.bottom;
    const int contentBottom = ClientRectOf(last, form.m_hWnd).bottom;
    // The contents must be taller than the client area, or there would be no scroll range and the
    // cases below would test nothing.
    ASSERT_GT(contentBottom, page);
    SCROLLINFO info = {sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(form.m_hWnd, SB_VERT, &info));
    // The scroll range is inclusive, so contents 500 pixels high give a maximum of 499. With a
    // page of 200 the greatest position is 499 - 200 + 1 = 300, the "contentBottom - page" of the
    // cases.
    EXPECT_EQ(contentBottom - 1, info.nMax);
    EXPECT_EQ(static_cast<UINT>(page), info.nPage);

    // A zero lParam means the form's own scroll bar; the up-down check below passes a control's
    // handle instead.
    auto scroll = [&](std::initializer_list<int> codes) {
        for (int code : codes) SendMessageW(form.m_hWnd, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    };
    struct Case {
        const char* what;
        std::initializer_list<int> codes;
        // The absolute offset after the codes. The cases build on one another, as the form keeps
        // its position between them: paging down starts from one line, page / 15 in whole pixels,
        // and not from the top.
        int offset;
    } cases[] = {
        {"line up at the top stays", {SB_LINEUP}, 0},
        {"one line down", {SB_LINEDOWN}, page / 15},
        {"paging past the end stops at maximum - page", {SB_PAGEDOWN, SB_PAGEDOWN, SB_PAGEDOWN, SB_PAGEDOWN, SB_PAGEDOWN}, contentBottom - page},
        {"top", {SB_TOP}, 0},
        {"bottom keeps the last page in view", {SB_BOTTOM}, contentBottom - page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = ClientRectOf(last, form.m_hWnd).top;
        const int offsetBefore = form.ScrollOffsetY();
        scroll(c.codes);
        EXPECT_FALSE(IsWindowVisible(last));  // hidden while the gesture lasts
        // Ends the gesture: the control is shown again, already at its new place.
        scroll({SB_ENDSCROLL});
        EXPECT_TRUE(IsWindowVisible(last));
        EXPECT_EQ(c.offset, form.ScrollOffsetY());
        // The control moves against the offset: when that goes from 13 to 300, its top edge rises
        // by 287 pixels.
        EXPECT_EQ(before - (c.offset - offsetBefore), ClientRectOf(last, form.m_hWnd).top);
    }

    // The arrows of an up-down control do not scroll the form.
    HWND updown = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 120, 10, 16, 20, form.m_hWnd,
                                  nullptr, g_hInstance, nullptr);
    ASSERT_TRUE(updown);
    // The last case left the form at the bottom, so a line up would change the offset if the form
    // took it as its own. At the top the check could not fail.
    const int offset = form.ScrollOffsetY();
    SendMessageW(form.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(updown));
    SendMessageW(form.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(updown));
    EXPECT_EQ(offset, form.ScrollOffsetY());
    EXPECT_TRUE(IsWindowVisible(last));
    form.Destroy();
}

// A modal form with its own command bar: the main control fills the form
// below the bar, the on-screen keyboard is checked, OK ends it, and the
// active form and parameter come back afterwards.
class CTestPicker : public CFormWnd {
public:
    CTestPicker()
        : CFormWnd(IDD_TEST_MODAL,
                   kStyleOwnToolbar | kStyleCommandBar | kStyleBelowCommandBar | kStyleAnchors | kStyleOkButton,
                   IDM_TEST_BAR) {}
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override {
        // Set before the base handler runs, so the layout knows from the start which control has
        // to fill the area below the bar.
        m_mainControl = GetDlgItem(m_hWnd, IDC_TEST_LIST);
        return CFormWnd::OnInitDialog(wParam, creation);
    }
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (wParam == IDOK) {
            // The value given here becomes the result of DoModalForm. Returning without the base
            // call keeps IDOK in this form, whereas a hosted form would hand it to its owner.
            EndDialog(m_hWnd, IDOK);
            return 1;
        }
        return CFormWnd::OnCommand(wParam, lParam);
    }
};

int g_keyboardChecks = 0;

TEST_F(FormWindow, ModalFormLaysOutRunsAndRestoresTheActiveForm) {
    CTestPicker picker;
    int parameter = 3;
    // The address of a local serves as a recognisable value, so the last check can tell a restored
    // parameter from one that was merely cleared.
    g_formParameter = &parameter;
    g_keyboardChecks = 0;
    // A lambda without captures converts to a plain function pointer, which is why the counter it
    // raises is a global.
    g_pfnUpdateTouchKeyboard = [] { ++g_keyboardChecks; };
    INT_PTR result = 0;
    RECT list = {}, client = {};
    int barHeight = 0;
    bool modalDuring = false;
    // DoModalForm does not return until the form is closed, so the second function has to find the
    // window and operate it while the first is still running.
    DriveWhile([&] { result = picker.DoModalForm(&frame, nullptr); },
               [&] {
                   HWND window = driver.WaitForWindow(nullptr, L"Výběr zboží");
                   ASSERT_TRUE(window);
                   // Taken down while the form is running and checked afterwards, because the flag
                   // and the active form are put back when it ends. The rectangles are measured
                   // here too, as the window is gone by then.
                   modalDuring = picker.m_modal == 1 && g_activeForm == &picker;
                   GetClientRect(window, &client);
                   list = ClientRectOf(GetDlgItem(window, IDC_TEST_LIST), window);
                   barHeight = picker.CommandBar().Height();
                   // The keyboard check may come later than the window itself, so it is awaited
                   // before the click that ends the form.
                   EXPECT_TRUE(driver.WaitUntil([] { return g_keyboardChecks > 0; }));
                   EXPECT_TRUE(driver.Click(window, 20));
               });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(modalDuring);
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(0, list.left);
    EXPECT_EQ(barHeight, list.top);
    EXPECT_EQ(client.right, list.right);
    EXPECT_EQ(client.bottom, list.bottom);
    EXPECT_EQ(0, picker.m_modal);
    EXPECT_EQ(&frame, g_activeForm);
    EXPECT_EQ(&parameter, g_formParameter);
}

// Dependent objects: a form's own list of a kind, copied out and counted.
class CFormWithRecordsets : public CFormWnd {
public:
    // The table ends with a null entry, which is how its length is known. A null table means the
    // form has nothing of that kind.
    void* const* GetDependentTable(int kind) override { return kind == kRecordsets ? m_list : nullptr; }
    int a = 1, b = 2;
    void* m_list[3] = {&a, &b, nullptr};
};

TEST(FormDependents, EnumerationCopiesAndCounts) {
    CFormWithRecordsets form;
    IDependentObjects& dependents = form;
    void* out[2] = {};
    // Without an output array the call just counts, so a caller can learn how much room to
    // provide. The extra argument is kept in m_enumExtra even then.
    EXPECT_EQ(2, dependents.EnumDependents(IDependentObjects::kRecordsets, nullptr, 9));
    EXPECT_EQ(9, dependents.m_enumExtra);
    // The array has room for exactly the two entries; the closing null of the table is not part of
    // the count.
    EXPECT_EQ(2, dependents.EnumDependents(IDependentObjects::kRecordsets, out, 0));
    EXPECT_EQ(&form.a, out[0]);
    EXPECT_EQ(&form.b, out[1]);
    EXPECT_EQ(0, dependents.EnumDependents(IDependentObjects::kPropertyPages, out, 0));
    CFormWnd plain;
    EXPECT_EQ(0, static_cast<IDependentObjects&>(plain).EnumDependents(IDependentObjects::kRecordsets, out, 0));
}

// Settings of a form: texts and numbers under "Forms\<name>" in the settings
// store (settings.dbf of a scratch folder, the registry as fallback).
class FormSettingsTest : public ::testing::Test {
protected:
    class User : public replication::ICurrentUser {
    public:
        CString UserAID() const override { return CString(L"AB0012"); }
        CString UserUID() const override { return CString(L"US07"); }
    };

    void SetUp() override {
        // The process id keeps test programs running at the same time apart in the registry, which
        // they share.
        m_name = "form_test_settings_" + std::to_string(GetCurrentProcessId());
        form.SetContextName(m_name.c_str());
        m_key = std::wstring(L"Software\\Dravenkol\\Halverdine\\Forms\\") + CString::FromAnsi(m_name.c_str()).Text();
        // Clears what an interrupted run with the same process id may have left behind.
        RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str());
        // The user is logged in before the table is opened, since rows are stored for a user. The
        // guard sits in an optional so that TearDown can end the login at a chosen point, after
        // the table is closed.
        m_login.emplace(&m_user);
        ASSERT_EQ(S_OK, g_dbfSettings.Open(m_dir.File(L"settings.dbf").c_str(), -1));
    }
    void TearDown() override {
        // The settings recordset outlives the fixture, so its sort slot and criteria are put back
        // while the table is still open.
        SettingsRecordset().FreeSortSlot(-1);
        SettingsRecordset().SetCriteria(-1, nullptr, 0, false);
        g_dbfSettings.Close();
        m_login.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str());
    }
    void Put(const wchar_t* name, const wchar_t* text) {
        ASSERT_TRUE(FormSettings().WriteText(SettingsPath().c_str(), name, text));
    }
    // Takes the user's row of a setting away, as resetting a setting does.
    void Remove(const wchar_t* name) {
        // A setting without a row is left alone and is no failure, so a test may remove one it has
        // not written.
        if (CSettingValue(SettingsPath().c_str(), name).SeekRow(true)) {
            ASSERT_TRUE(SettingsRecordset().Delete());
        }
    }
    std::wstring SettingsPath() { return form.SettingsStorePath().Text(); }
    // Null means the setting is missing, an empty string that it exists without text. The pointer
    // leads into the returned CString and is not a copy, so callers compare it at once.
    const wchar_t* Read(const wchar_t* name) {
        CString* s = form.GetSettingText(name);
        return s ? s->Text() : nullptr;
    }

    std::string m_name;
    std::wstring m_key;
    User m_user;
    std::optional<CurrentUserGuard> m_login;
    ScratchDir m_dir;
    CFormWnd form;
};

TEST_F(FormSettingsTest, TextsNumbersAndTheProposalMark) {
    EXPECT_EQ(nullptr, Read(L"Missing"));
    EXPECT_EQ(0, form.GetSettingInt(L"Missing"));
    Put(L"Empty", L"");  // the empty text on a key without rows: nothing to store
    EXPECT_EQ(nullptr, Read(L"Empty"));
    Put(L"Empty", L"x");
    // Now a row exists, so the empty text is stored in it and reads back as empty, not as missing.
    Put(L"Empty", L"");
    ASSERT_NE(nullptr, Read(L"Empty"));
    EXPECT_STREQ(L"", Read(L"Empty"));
    Put(L"Options", L"ADC");
    // A null name stands for "Options".
    EXPECT_STREQ(L"ADC", Read(nullptr));
    Put(L"Count", L"42");
    EXPECT_EQ(42, form.GetSettingInt(L"Count"));
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_SET_VALUE, &key));
        DWORD seven = 7;
        RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), sizeof(seven));
        RegCloseKey(key);
    }
    // The table has no row called "Number", so the read falls through to the registry, where the
    // value is a DWORD and not a text.
    EXPECT_EQ(7, form.GetSettingInt(L"Number"));  // from the registry
    {
        // The settings went to settings.dbf; the registry got none of them.
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_QUERY_VALUE, &key));
        EXPECT_NE(ERROR_SUCCESS, RegQueryValueExW(key, L"Options", nullptr, nullptr, nullptr, nullptr));
        RegCloseKey(key);
        ASSERT_EQ(S_OK, SettingsRecordset().SaveTable());
        // "Missing" was only read, and "Number" lives in the registry, so neither has a row.
        EXPECT_EQ(3, g_dbfSettings.LiveRowCount());  // Empty, Options, Count
        EXPECT_STREQ(L"ADC", Read(nullptr));
    }
    CString* path = form.GetSettingsPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(m_key, path->Text());

    struct Case {
        const char* what;
        const wchar_t* before;  // null: missing
        int flag;
        // Flag 1 adds an "R" at the end unless there is one anywhere; flag 0 takes out the first
        // one only. So "ARBR" becomes "ABR" and keeps its last "R".
        const wchar_t* after;   // null: still missing
    } cases[] = {
        {"mark added to a missing value", nullptr, 1, L"R"},
        {"mark appended", L"AB", 1, L"ABR"},
        {"mark already there", L"ARB", 1, L"ARB"},
        {"first mark removed", L"ARBR", 0, L"ABR"},
        {"no mark to remove", L"AB", 0, L"AB"},
        {"nothing to remove from a missing value", nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a row, because the value the previous case left would otherwise
        // count as its starting text.
        Remove(L"ClrProposal");
        if (c.before) Put(L"ClrProposal", c.before);
        form.MarkClrProposal(c.flag);
        const wchar_t* now = Read(L"ClrProposal");
        if (!c.after) {
            EXPECT_EQ(nullptr, now);
        } else {
            ASSERT_NE(nullptr, now);
            EXPECT_STREQ(c.after, now);
        }
    }

    CFormWnd unnamed;
    EXPECT_EQ(nullptr, unnamed.GetSettingText(nullptr));
    unnamed.MarkClrProposal(1);  // no name, no settings: nothing written anywhere
}

// A registered settings store takes every read and write instead of the registry.
class CRecordingSettings : public IFormSettings {
public:
    std::vector<std::wstring> calls;
    bool ReadText(const wchar_t* path, const wchar_t* key, CString& out) override {
        calls.push_back(std::wstring(L"read ") + path + L"\\" + key);
        // Answers every text read with the proposal mark, so that removing the mark has something
        // to remove and leads to a write.
        out = L"R";
        return true;
    }
    bool WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) override {
        calls.push_back(std::wstring(L"write ") + path + L"\\" + key + L"=" + value);
        return true;
    }
    bool ReadInt(const wchar_t* path, const wchar_t* key, int& out) override {
        calls.push_back(std::wstring(L"int ") + path + L"\\" + key);
        out = 5;
        return true;
    }
};

TEST_F(FormSettingsTest, RegisteredStoreServesInsteadOfTheRegistry) {
    CRecordingSettings store;
    SetFormSettings(&store);
    const std::wstring path = SettingsPath();
    EXPECT_STREQ(L"R", Read(nullptr));
    EXPECT_EQ(5, form.GetSettingInt(L"ColCount"));
    // Reads "R" from the store, takes the mark out and writes back what is left, hence the last
    // expected call, which ends in "ClrProposal=" with nothing after it.
    form.MarkClrProposal(0);
    // Unregistered before the checks, as the store is a local and must not stay registered after
    // the test.
    SetFormSettings(nullptr);
    EXPECT_EQ((std::vector<std::wstring>{L"read " + path + L"\\Options", L"int " + path + L"\\ColCount",
                                         L"read " + path + L"\\ClrProposal", L"write " + path + L"\\ClrProposal="}),
              store.calls);
    HKEY key = nullptr;
    // SetUp deleted the key, so its absence shows that neither the reads nor the write went to the
    // registry.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_READ, &key));
}

}  // namespace
