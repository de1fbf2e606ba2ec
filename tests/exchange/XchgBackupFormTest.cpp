// The backup form under Xvfb: the module instance backs up the moment it is
// activated, and asks for the file first when none is stored.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "exchange/FormBackup.h"
#include "exchange/XchgSettings.h"
#include "foundation/Seams.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "resources/ExchangeStepIds.h"
#include "tables/DbfConfig.h"
#include "tests/exchange/XchgTestKit.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

class CFrame : public CFormWnd {
public:
    CFrame() : CFormWnd(0, 0, 0) {}
};

std::vector<std::wstring> g_proposed;  // what each save dialog started from
std::wstring g_answer;
// Stands in for the save dialog. It records the proposed name first, because the answer goes into
// the same buffer, and an empty g_answer returns FALSE as a cancelled dialog does.
BOOL AnswerSaveDialog(OPENFILENAMEW* ofn) {
    g_proposed.push_back(ofn->lpstrFile);
    if (g_answer.empty()) return FALSE;
    // For an answer shorter than the limit wcsncpy fills the rest with zeros, so nothing of a
    // longer proposed name stays behind.
    wcsncpy(ofn->lpstrFile, g_answer.c_str(), ofn->nMaxFile - 1);
    return TRUE;
}

// Gives each test a private registry hive, a scratch data folder with a configuration pointing at
// it, and a running frame window. Module and page are navigated from that frame, so a form that
// goes back makes the frame active again.
class BackupForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hive.Overridden());
        SetFormSettings(&registrySettings);
        seams::Current().saveFileDialog = AnswerSaveDialog;
        // The list is global and would otherwise carry over the dialogs of an earlier test.
        g_proposed.clear();
        CreateDirectoryW(m_dir.File(L"data").c_str(), nullptr);
        ASSERT_TRUE(WriteFileBytes(m_dir.File(L"data\\clients.dbf"), "dbf", 3));
        const std::wstring text = L"DeviceID;DEV042;\r\nDataOption;M;tajne;\r\nDataDir;" + m_dir.File(L"data") + L"\\;\r\n";
        // Each wide character is cut to one byte, which keeps the text only while the scratch path
        // is plain ASCII.
        const std::string bytes(text.begin(), text.end());
        ASSERT_TRUE(WriteFileBytes(m_dir.File(L"PalvorCfg.txt"), bytes.data(), bytes.size()));
        ASSERT_EQ(S_OK, m_config.Open(m_dir.File(L"PalvorCfg.txt").c_str(), -1));
        SetExchangeConfiguration(&m_config);

        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor – záloha"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_SHOWWINDOW);
        // The frame is entered as main and active form, the place the later checks on g_activeForm
        // expect to come back to.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        ClearFormHistory();
        // The two backup forms are not members of the fixture, so their windows are ended here,
        // before the frame's window.
        for (CFormWnd* f : {static_cast<CFormWnd*>(&FormBackupModule()), static_cast<CFormWnd*>(&FormBackupPage())})
            if (f->m_hWnd) f->Destroy();
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        PumpPendingMessages();
        DiscardPendingMessages();
        app.ExitInstance(0);
        // These globals may still point at the frame, which dies with the fixture.
        g_activeDialog = g_lastActiveDialog = nullptr;
        g_activeForm = g_previousForm = g_mainFrameForm = nullptr;
        SetExchangeConfiguration(nullptr);
        m_config.Close();
        SetFormSettings(nullptr);
        seams::Current() = seams::Win32();
    }

    // Declared first and so destroyed last: the private hive outlasts the members that follow it.
    PrivateUserHive hive;
    CRegistryFormSettings registrySettings;
    ScratchDir m_dir;
    CDbfConfig m_config;
    CApp app;
    CFrame frame;
    MessageBoxRecorder boxes;
};

// Activates the module, then the page, then the module again. Only the stored file name differs
// between the two module runs, so it alone decides between asking and backing up.
TEST_F(BackupForm, TheModuleAsksForTheFileFirstAndThenBacksUpAtOnce) {
    const std::wstring target = m_dir.File(L"zaloha.qarc");
    g_answer = target;
    // No file stored yet: the dialog proposes "Palvor.bkp", nothing is written, the form goes back.
    ASSERT_EQ(1, frame.Navigate(&FormBackupModule(), 0, nullptr));
    PumpPendingMessages(10);
    EXPECT_EQ(std::vector<std::wstring>{L"Palvor.bkp"}, g_proposed);
    EXPECT_FALSE(FileExists(target));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(static_cast<CFormWnd*>(&frame), g_activeForm);

    // The page instance shows the file the module stored (they share the setting).
    ASSERT_EQ(1, frame.Navigate(&FormBackupPage(), 0, nullptr));
    PumpPendingMessages();
    wchar_t shown[MAX_PATH] = {};
    GetDlgItemTextW(FormBackupPage().m_hWnd, IDC_BACKUP_FILE, shown, MAX_PATH);
    EXPECT_EQ(target, std::wstring(shown));
    EXPECT_FALSE(FileExists(target));
    frame.Navigate(CFormWnd::kBack, 0, nullptr);
    PumpPendingMessages();

    // The next activation backs up at once, without a dialog, and returns.
    ASSERT_EQ(1, frame.Navigate(&FormBackupModule(), 0, nullptr));
    PumpPendingMessages(10);
    // Still the one entry from the first activation, so no second dialog came up.
    EXPECT_EQ(1u, g_proposed.size());
    EXPECT_TRUE(FileExists(target));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Záloha dat a registrů proběhla v pořádku.", boxes.Shown()[0].text);
    EXPECT_EQ(static_cast<CFormWnd*>(&frame), g_activeForm);
}

}  // namespace
