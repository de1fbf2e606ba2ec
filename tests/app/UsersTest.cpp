// The users of the device: codes of users made on the device, the list each
// user sees, and the password change, through the real forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandBarButtons.h"
#include "app/CurrentUser.h"
#include "app/FormUserDetail.h"
#include "app/FormUserList.h"
#include "app/Password.h"
#include "app/ShellServices.h"
#include "framework/App.h"
#include "framework/FrameworkState.h"
#include "resources/ShellIds.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

// Runs the user table, the user list, the detail form and the password dialog against a three-row
// table in a scratch directory, and checks the command bar codes apart from them. The Users
// fixture fills and saves the table, then leaves nobody logged in, so a test calls LogIn before it
// adds rows or opens forms. UserForms puts the application and the main frame on top and steers
// the real windows. The table, the current user and the active form are globals shared by the
// tests, so tear-down has to undo what set-up did.
struct UserRow {
    const wchar_t* name;
    const wchar_t* uid;
    const wchar_t* letters;
    // Plain text here; SetUp stores only its hash, so the dialog test types "novak" and not what
    // the table holds.
    const wchar_t* password;
    // Kept as text: rows with "1" or an empty value appear in the list, a row with "0" does not.
    const wchar_t* hasPda;
};

class Users : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterShellServices();
        SetShellApplicationName(L"Palvor");
        // Rows are added under a current user because a new row takes its AID from whoever is
        // logged in; the Clear at the end drops this user again.
        g_currentUser.m_userAid = L"*";
        g_currentUser.m_userUid = L"ADM";
        ASSERT_EQ(S_OK, g_dbfUser.Open(dir.File(L"user.dbf").c_str(), -1));
        const UserRow rows[] = {
            {L"Admin", L"ADM", L"AS", L"admin", L"1"},
            {L"Novák", L"OZ01", L"S", L"novak", L""},
            {L"Dvořák", L"OZ02", L"S", L"dvorak", L"0"},  // not offered on any device
        };
        for (const UserRow& row : rows) {
            ASSERT_TRUE(g_rsUser.AddNew());
            g_rsUser.GetField(CDbfUser::kName).SetText(row.name);
            g_rsUser.GetField(CDbfUser::kUserUid).SetText(row.uid);
            g_rsUser.GetField(CDbfUser::kLetters).SetText(row.letters);
            g_rsUser.GetField(CDbfUser::kPassword).SetText(HashPassword(row.password).Text());
            g_rsUser.GetField(CDbfUser::kHasPda).SetText(row.hasPda);
            ASSERT_TRUE(g_rsUser.Update());
        }
        ASSERT_EQ(S_OK, g_dbfUser.Save());
        g_currentUser.Clear();
    }
    void TearDown() override {
        g_currentUser.Clear();
        // Closed here because dir is a member and is destroyed only after TearDown, when nothing
        // should hold its file open.
        g_dbfUser.Close();
    }

    // Logs a user of the table in, as the login does.
    void LogIn(const wchar_t* name, const wchar_t* uid, const wchar_t* letters) {
        g_currentUser.m_name = name;
        g_currentUser.m_userAid = uid;
        g_currentUser.m_userUid = uid;
        g_currentUser.m_letters = letters;
    }

    ScratchDir dir;
};

TEST_F(Users, UsersMadeOnTheDeviceGetCodesOfTheirOwn) {
    LogIn(L"Admin", L"ADM", L"AS");
    std::vector<std::wstring> codes;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(g_rsUser.AddNew());
        // Only the name is set; the code, the sync state and both AID fields read below are filled
        // in by the table itself.
        g_rsUser.GetField(CDbfUser::kName).SetText(i == 0 ? L"Nový" : L"Další");
        ASSERT_TRUE(g_rsUser.Update());
        codes.push_back(g_rsUser.GetField(CDbfUser::kUserUid).GetText().Text());
        EXPECT_STREQ(L"N", g_rsUser.GetField(1).GetText().Text());  // SYNCSTAT
        EXPECT_STREQ(L"ADM", g_rsUser.GetField(3).GetText().Text());  // AID: the creating user's representative
        EXPECT_STREQ(L"ADM", g_rsUser.GetField(CDbfUser::kUserAid).GetText().Text());
    }
    // Numbering starts at OZ0001 although OZ01 and OZ02 are taken: the four-digit codes differ
    // from the two-digit ones as text.
    EXPECT_EQ((std::vector<std::wstring>{L"OZ0001", L"OZ0002"}), codes);
}

class UserForms : public Users {
protected:
    void SetUp() override {
        Users::SetUp();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Both globals point at a member of the fixture, so TearDown must null them before the
        // frame is destroyed.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The table is closed last, so it is still open while the windows, the form history and
        // the application go away.
        Users::TearDown();
    }

    // Reads column 1 from the first row to the last, so comparing the result checks the order as
    // well as the names.
    std::vector<std::wstring> ListedNames() {
        std::vector<std::wstring> names;
        for (int r = 0; r < g_formUserList.GetRowCount(); ++r) names.push_back(g_formUserList.GetCellText(r, 1, 0)->Text());
        return names;
    }

    CApp app;
    CFormWnd frame;
    MessageBoxRecorder boxes;
    WindowDriver driver;
};

TEST_F(UserForms, EachUserSeesWhatHisLettersAllow) {
    LogIn(L"Admin", L"ADM", L"AS");
    ASSERT_EQ(1, frame.Navigate(&g_formUserList, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Admin", L"Novák"}), ListedNames());  // "0" is offered nowhere
    // Masking with both flags and comparing with both demands that each is set; the 0u check for
    // Novák demands that neither is.
    EXPECT_EQ(CFormWnd::kModeAdd | CFormWnd::kModeDelete, g_formUserList.Mode() & (CFormWnd::kModeAdd | CFormWnd::kModeDelete));
    // Going back first means the list is opened anew for the next user instead of staying as Admin
    // saw it.
    ASSERT_EQ(1, frame.Navigate(CFormWnd::kBack, 0, nullptr));

    LogIn(L"Novák", L"OZ01", L"S");
    ASSERT_EQ(1, frame.Navigate(&g_formUserList, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Novák"}), ListedNames());
    EXPECT_EQ(0u, g_formUserList.Mode() & (CFormWnd::kModeAdd | CFormWnd::kModeDelete));

    // His row opens read-only, but the password can still be changed.
    g_formUserList.OpenDetailForm(0);
    PumpPendingMessages();
    ASSERT_EQ(&g_formUserDetail, g_activeForm);
    EXPECT_EQ(0u, g_formUserDetail.Mode() & CFormWnd::kModeChange);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(g_formUserDetail.m_hWnd, IDC_USER_NAME)));

    // The first function opens the dialog and the second works it, finding it by the standard
    // dialog class and its title.
    DriveWhile([&] { g_formUserDetail.OnCommand(CFormUserDetail::kCmdChangePassword, 0); },
               [&] {
                   HWND w = driver.WaitForWindow(L"#32770", L"Změna hesla");
                   ASSERT_NE(nullptr, w);
                   EXPECT_TRUE(IsWindowVisible(driver.Child(w, IDC_PASSWORD_CURRENT)));
                   EXPECT_FALSE(IsWindowVisible(driver.Child(w, IDC_PASSWORD_HASH)));
                   // A wrong current password is refused.
                   driver.SetText(driver.Child(w, IDC_PASSWORD_CURRENT), L"jiné");
                   driver.SetText(driver.Child(w, IDC_PASSWORD_NEW), L"tajné");
                   driver.SetText(driver.Child(w, IDC_PASSWORD_CONFIRM), L"tajné");
                   EXPECT_TRUE(driver.Click(w, IDOK));
                   ASSERT_EQ(1u, boxes.Shown().size());
                   EXPECT_EQ(L"Zadali jste nesprávně původní heslo.", boxes.Shown()[0].text);

                   // The new password still holds "tajné" from the first attempt, so the
                   // confirmation "tajne" differs by one accent alone. The current password is now
                   // right, so the second box can only come from the confirmation.
                   driver.SetText(driver.Child(w, IDC_PASSWORD_CURRENT), L"novak");
                   driver.SetText(driver.Child(w, IDC_PASSWORD_CONFIRM), L"tajne");
                   EXPECT_TRUE(driver.Click(w, IDOK));
                   ASSERT_EQ(2u, boxes.Shown().size());
                   EXPECT_EQ(L"Ověření nového hesla se liší.", boxes.Shown()[1].text);

                   driver.SetText(driver.Child(w, IDC_PASSWORD_CONFIRM), L"tajné");
                   EXPECT_TRUE(driver.Click(w, IDOK));
                   EXPECT_TRUE(driver.WaitUntilGone(w));
               });
    // Stored and saved with the table.
    g_dbfUser.Close();
    ASSERT_EQ(S_OK, g_dbfUser.Open(dir.File(L"user.dbf").c_str(), -1));
    g_rsUser.SetCriteria(-1, nullptr, 0, false);
    ASSERT_TRUE(g_rsUser.Find(L"Novák", CDbfUser::kName));
    EXPECT_STREQ(HashPassword(L"tajné").Text(), g_rsUser.GetField(CDbfUser::kPassword).GetText().Text());
}

// Image bit n gives the code 0x400 + n, so 0x6 gives 0x401 and 0x402. Separator bit 2 puts 0x800
// right after 0x402. Bits of the extra mask add codes behind the image buttons, such as 0x10000
// for 0x410, and a 0x800 divides them from what stands before. A zero ends the list.
TEST(CommandBarButtons, CodesFromMasks) {
    const struct {
        unsigned images, separators, extra;
        std::vector<WORD> codes;
    } cases[] = {
        {0x6, 0, 0, {0x401, 0x402, 0}},
        {0x1E, 0x4, 0, {0x401, 0x402, 0x800, 0x403, 0x404, 0}},  // the third button is preceded by a separator
        {0x2, 0, 0x8000 | 0x2000, {0x401, 0x800, 0x401, 0x800, 0x40F, 0}},
        {0, 0, 0x4000, {0x101, 0}},                                // no separator at the start
        {0x2, 0, 0x10000 | 0x40000 | 0x40000000, {0x401, 0x800, 0x410, 0x412, 0x404, 0}},
        {0, 0, 0x20000, {0x411, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.codes, CommandBarCodes(c.images, c.separators, c.extra)) << std::hex << c.images << " " << c.extra;
}

}  // namespace
