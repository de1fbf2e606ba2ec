// A representative changes his own password in the real Palvor.exe, as a new
// user would: he logs in, opens "Nastavení", then "Přehled uživatelů", opens
// his own row and changes the password there; after logging out, the old
// password is refused and the new one lets him in.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;       // a switch form's "show page n"
constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's deferred double click (row, position)
constexpr int kCmdChangePassword = 75;
constexpr int kUserNameEdit = 1451;  // the user detail's name
constexpr int kCurrentPassword = 1454, kNewPassword = 1455, kConfirmPassword = 1456;

// The form inside the frame that holds the control; null when none is shown.
HWND FormHolding(HWND frame, int controlId) {
    struct Search {
        int id;
        HWND found;
    } search = {controlId, nullptr};
    EnumChildWindows(
        frame,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            HWND control = GetDlgItem(child, s->id);
            if (control && IsWindowVisible(control)) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void SetText(HWND control, const wchar_t* text) {
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

TEST(UserPasswordEndToEnd, ARepresentativeChangesHisPasswordAndLogsInWithIt) {
    DemoSession demo(false);
    ASSERT_TRUE(demo.Ready());
    HWND frame = demo.Start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(demo.LogIn(L"Novák", L"novak")) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();

    // Nastavení -> Přehled uživatelů: a representative sees only his own row.
    ASSERT_TRUE(palvor.OpenModule(frame, L"Nastavení")) << "no Nastavení in the module pane";
    HWND settings = palvor.WaitForListHolding(frame, L"Přehled uživatelů");
    ASSERT_TRUE(settings) << "no Přehled uživatelů in the settings pane";
    PostMessageW(GetParent(settings), kMsgSelectPage, palvor.FindListItem(settings, L"Přehled uživatelů"), 0);
    HWND users = WaitUntilFound([&] { return FindVisibleList(frame, 1); });
    ASSERT_TRUE(users) << "the user list with the representative's own row did not appear";

    // His row opens his detail; its command changes the password.
    PostMessageW(GetParent(users), kMsgCellDoubleClick, 0, 0);
    HWND detail = WaitUntilFound([&] { return FormHolding(frame, kUserNameEdit); });
    ASSERT_TRUE(detail) << "the user detail did not open";
    wchar_t name[64] = {};
    SendMessageW(GetDlgItem(detail, kUserNameEdit), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(name));
    EXPECT_STREQ(L"Novák", name);
    PostMessageW(detail, WM_COMMAND, kCmdChangePassword, 0);
    HWND dialog = palvor.WaitForWindow(L"#32770");
    ASSERT_TRUE(dialog) << "no password dialog";
    // Its first focus clears the placeholder of the current password: typed before, it would go too.
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(GetDlgItem(dialog, kCurrentPassword), WM_GETTEXTLENGTH, 0, 0) == 0; }))
        << "the current password kept its placeholder";
    SetText(GetDlgItem(dialog, kCurrentPassword), L"novak");
    SetText(GetDlgItem(dialog, kNewPassword), L"Jaro2027");
    SetText(GetDlgItem(dialog, kConfirmPassword), L"Jaro2027");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); })) << "the password dialog stayed open";

    std::wstring boxes;
    // Out: closing steps back through the detail, the list and the panes to the login.
    HWND login = FindLoginDialog(frame);
    ASSERT_TRUE(login);
    for (int i = 0; i < 8 && !IsWindowVisible(login); ++i) {
        palvor.CloseMainWindow();
        const PalvorProcess::Box box = palvor.AnswerMessageBox(IDYES, 600);
        if (box.shown) boxes += box.caption + L": " + box.text + L"\n";
    }
    ASSERT_TRUE(IsWindowVisible(login)) << Narrow(boxes);
    EXPECT_TRUE(palvor.WaitForExit(0) < 0) << "the program ended instead of showing the login";

    // The old password no longer opens the program; the new one does.
    SetText(GetDlgItem(login, 1002), L"Novák");
    SetText(GetDlgItem(login, 1000), L"novak");
    PostMessageW(login, WM_COMMAND, IDOK, 0);
    const PalvorProcess::Box refused = palvor.AnswerMessageBox();
    ASSERT_TRUE(refused.shown);
    EXPECT_EQ(L"Neplatné heslo.", refused.text);
    EXPECT_TRUE(palvor.Settled(login)) << "the refused login was not finished";
    EXPECT_TRUE(IsWindowVisible(login));
    EXPECT_TRUE(demo.LogIn(L"Novák", L"Jaro2027")) << demo.Boxes();

    palvor.CloseMainWindow();
    for (int i = 0; i < 6 && palvor.WaitForExit(700) < 0; ++i) palvor.CloseMainWindow();
}

}  // namespace
