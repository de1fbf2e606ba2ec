// The login of the real Palvor.exe: a wrong password is refused without
// saying which part was wrong, the right one leads to the module pane (after
// the welcome on a device that never ran the program), closing the pane
// returns to the login and closing the login ends the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/Password.h"
#include "foundation/Context.h"
#include "foundation/Cp1250.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"
#include "tests/support/DemoSession.h"
#include "tests/support/PalvorProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

HWND ChildOfClass(HWND parent, const wchar_t* className) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (lstrcmpW(name, className) == 0) return child;
    }
    return nullptr;
}

void LogIn(HWND login, const wchar_t* name, const wchar_t* password) {
    SendMessageW(GetDlgItem(login, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    SendMessageW(GetDlgItem(login, 1000), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(password));
    PostMessageW(login, WM_COMMAND, IDOK, 0);
}

TEST(LoginEndToEnd, WrongThenRightPasswordThenOut) {
    ScratchDir dir;
    const std::wstring data = dir.Path() + L"\\data\\";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    ASSERT_EQ(S_OK, g_dbfUser.Open((data + L"user.dbf").c_str(), -1));
    ASSERT_TRUE(g_rsUser.AddNew());
    g_rsUser.GetField(CDbfUser::kName).SetText(L"Novák");
    g_rsUser.GetField(CDbfUser::kUserUid).SetText(L"OZ01");
    g_rsUser.GetField(CDbfUser::kLetters).SetText(L"S");
    g_rsUser.GetField(CDbfUser::kPassword).SetText(HashPassword(L"heslo").Text());
    g_rsUser.GetField(CDbfUser::kHasPda).SetText(L"1");
    ASSERT_TRUE(g_rsUser.Update());
    ASSERT_EQ(S_OK, g_dbfUser.Save());
    g_dbfUser.Close();
    const std::string config = cp1250::Narrow((L"AppName;Palvor;\r\nDataDir;" + data + L";\r\n").c_str());
    ASSERT_TRUE(WriteFileBytes(dir.File(L"PalvorCfg.txt"), config.data(), config.size()));
    // A device the program never ran on.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kProgramRegistryKey, L"Update");

    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(dir.File(L"PalvorCfg.txt"), dir.Path()));
    HWND frame = palvor.WaitForWindow(kMainWindowClass);
    ASSERT_TRUE(frame);
    HWND login = FindLoginDialog(frame);
    ASSERT_TRUE(login);
    // The only user offered is filled in.
    // Another process's combo box: its text comes by message, not from its window title.
    wchar_t name[64] = {};
    SendMessageW(GetDlgItem(login, 1002), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(name));
    EXPECT_STREQ(L"Novák", name);

    for (const wchar_t* user : {L"Novák", L"Nikdo"}) {
        LogIn(login, user, L"špatné");
        const PalvorProcess::Box refused = palvor.AnswerMessageBox();
        ASSERT_TRUE(refused.shown);
        EXPECT_EQ(L"Neplatné heslo.", refused.text);
        EXPECT_EQ(L"Palvor", refused.caption);
        EXPECT_TRUE(palvor.Settled(login)) << "the refused login was not finished";
        EXPECT_TRUE(IsWindowVisible(login));
    }

    LogIn(login, L"Novák", L"heslo");
    const PalvorProcess::Box welcome = palvor.AnswerMessageBox();
    ASSERT_TRUE(welcome.shown);
    EXPECT_EQ(L"Vítejte v Palvor", welcome.caption);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(login); })) << "the login stayed";
    HWND pane = ChildOfClass(frame, L"SysListView32");
    ASSERT_TRUE(pane);
    EXPECT_TRUE(IsWindowVisible(pane));

    // Closing the pane goes back to the login; closing the login ends the program.
    palvor.CloseMainWindow();
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(login) != FALSE; })) << "the login did not come back";
    palvor.CloseMainWindow();
    EXPECT_EQ(0, palvor.WaitForExit());
}

std::wstring TextOf(HWND window) {
    wchar_t text[64] = {};
    SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

bool WaitForText(HWND window, const std::wstring& text) {
    return WaitFor([&] { return TextOf(window) == text; }, 2000);
}

// A login from the keyboard alone: Down and Up in the name box step through the users offered, the
// password is typed and Enter logs in.
TEST(LoginEndToEnd, ArrowKeysInTheNameBoxStepThroughTheUsers) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.Start();
    ASSERT_TRUE(frame);
    PalvorProcess& palvor = demo.Program();
    HWND login = FindLoginDialog(frame);
    ASSERT_TRUE(login);
    HWND names = GetDlgItem(login, 1002);
    HWND nameEdit = ChildOfClass(names, L"Edit");
    ASSERT_TRUE(nameEdit);
    SendMessageW(names, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Admin"));
    const struct {
        WPARAM key;
        const wchar_t* shown;
    } steps[] = {{VK_DOWN, L"Novák"}, {VK_DOWN, L"Dvořák"}, {VK_DOWN, L"Dvořák"}, {VK_UP, L"Novák"}};
    for (const auto& step : steps) {
        PostMessageW(nameEdit, WM_KEYDOWN, step.key, 1);
        PostMessageW(nameEdit, WM_KEYUP, step.key, static_cast<LPARAM>(0xC0000001));
        const bool shown = WaitForText(names, step.shown);
        const std::wstring text = TextOf(names);
        EXPECT_TRUE(shown) << "shows " << std::string(text.begin(), text.end());
    }
    HWND password = GetDlgItem(login, 1000);
    SendMessageW(password, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"novak"));
    PostMessageW(password, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(WaitFor([&] {
        (void)palvor.AnswerMessageBox(IDOK, 100);
        return !IsWindowVisible(login);
    })) << "the keyboard login did not get in";
    EXPECT_EQ(0, palvor.CloseAnsweringYes());
}

}  // namespace
