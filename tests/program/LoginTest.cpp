// Who the login lets in, and the order of the module pane it leads to.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Configuration.h"
#include "app/CurrentUser.h"
#include "app/Password.h"
#include "app/ShellServices.h"
#include "foundation/Cp1250.h"
#include "framework/SwitchPageOrder.h"
#include "program/FormLogin.h"
#include "program/PalvorFrame.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserTables.h"
#include "tests/support/TestFiles.h"

namespace {

// Checks the login against two sources of accounts, then the order of the module pane. The fixture
// fills the global user table with three users and opens a configuration that holds two fallback
// rows, one of them for a name the table also has. CheckPassword takes no arguments: it reads the
// name and password set on the main frame's login form, and its outcome is judged by the return
// value and by what is left in g_currentUser. All of this is global state, so the table and the
// configuration must be open before a check and closed again after the test. The pane test needs
// none of it and works from the page table alone.
class Login : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterShellServices();
        ASSERT_EQ(S_OK, g_dbfUser.Open(dir.File(L"user.dbf").c_str(), -1));
        const struct {
            const wchar_t* name;
            const wchar_t* uid;
            const wchar_t* letters;
            const wchar_t* password;
        } rows[] = {{L"Novák", L"OZ01", L"S", L"heslo"}, {L"Bez hesla", L"OZ03", L"S", L""}, {L"Admin", L"ADM", L"AS", L"jiné"}};
        for (const auto& row : rows) {
            ASSERT_TRUE(g_rsUser.AddNew());
            g_rsUser.GetField(CDbfUser::kName).SetText(row.name);
            g_rsUser.GetField(CDbfUser::kUserAid).SetText(row.uid);
            g_rsUser.GetField(CDbfUser::kUserUid).SetText(row.uid);
            g_rsUser.GetField(CDbfUser::kLetters).SetText(row.letters);
            // The table holds the hash, not the typed text, so a stored password has to go through
            // the same HashPassword as the login's.
            g_rsUser.GetField(CDbfUser::kPassword).SetText(HashPassword(row.password).Text());
            g_rsUser.GetField(CDbfUser::kCostCentre).SetText(L"ST1");
            ASSERT_TRUE(g_rsUser.Update());
        }
        // The administrator's fallback accounts.
        const std::wstring config = L"USR_Admin;*;ADM2;AS;" + std::wstring(HashPassword(L"servis").Text()) +
                                    L";\r\nUSR_Host;H1;HST;S;;\r\n";
        // Text beyond ASCII has to be in code page 1250 in the file, and the file must be complete
        // before OpenConfiguration reads it.
        const std::string bytes = cp1250::Narrow(config.c_str());
        ASSERT_TRUE(WriteFileBytes(dir.File(L"PalvorCfg.txt"), bytes.data(), bytes.size()));
        ASSERT_TRUE(OpenConfiguration(dir.File(L"PalvorCfg.txt").c_str(), L""));
    }
    // Runs even when an ASSERT in SetUp failed, so it may meet a half-prepared state. The files
    // are closed here while dir still exists, as members are destroyed only after TearDown.
    void TearDown() override {
        g_currentUser.Clear();
        CloseConfiguration();
        g_dbfUser.Close();
    }
    ScratchDir dir;
};

TEST_F(Login, WhoGetsIn) {
    // The uid tells which source let the user in: Admin with "jiné" matches the table and becomes
    // ADM with ST1, while "servis" matches only the USR_Admin row and becomes ADM2, which has no
    // cost centre.
    const struct {
        const wchar_t* name;
        const wchar_t* password;
        int result;
        const wchar_t* uid;      // the current user afterwards
        const wchar_t* letters;
        const wchar_t* costCentre;
    } cases[] = {
        {L"Novák", L"heslo", 1, L"OZ01", L"S", L"ST1"},
        {L"Novák", L"Heslo", 0, L"", L"", L""},
        {L"Novák", L"", 0, L"", L"", L""},
        {L"Bez hesla", L"", 1, L"OZ03", L"S", L"ST1"},   // no password stored: none typed
        {L"Bez hesla", L"x", 0, L"", L"", L""},
        {L"Admin", L"servis", 1, L"ADM2", L"AS", L""},    // a wrong password falls back to the configuration's row
        {L"Admin", L"jiné", 1, L"ADM", L"AS", L"ST1"},
        {L"Host", L"", 1, L"HST", L"S", L""},             // only in the configuration, without a password
        {L"Host", L"x", 0, L"", L"", L""},
        {L"Nikdo", L"", 0, L"", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name) + L"/" + c.password));
        // Somebody else was logged in before: a failure leaves nobody.
        g_currentUser.m_userUid = L"OLD";
        // The cost centre is not preset, so it carries over from the case before: Host follows a
        // login that left ST1 and must still end with none. Reordering the cases can lose this
        // check.
        g_currentUser.m_letters = L"AS";
        MainFrame().m_login.m_name = c.name;
        MainFrame().m_login.m_password = c.password;
        EXPECT_EQ(c.result, MainFrame().m_login.CheckPassword());
        EXPECT_STREQ(c.uid, g_currentUser.m_userUid.Text());
        EXPECT_STREQ(c.letters, g_currentUser.m_letters.Text());
        EXPECT_STREQ(c.costCentre, g_currentUser.m_costCentre.Text());
    }
}

// The modules in the pane: equal orders come out in the reverse of the table's order.
TEST(ModulePane, OrderForAdministratorAndOthers) {
    const SwitchPageTable& table = ModulePaneTable();
    std::vector<int> orders;
    // One empty entry for each page: no page has a setting that overrides the table's order.
    std::vector<std::optional<int>> settings(static_cast<size_t>(table.pageCount));
    for (int i = 0; i < table.pageCount; ++i) orders.push_back(table.pages[i].order);
    auto captions = [&](bool administrator) {
        // A fresh copy for each call, so changes made while arranging cannot reach the second
        // call.
        std::vector<int> working = orders;
        std::vector<std::wstring> out;
        for (int index : switchpages::ArrangeSwitchPages(working, settings, administrator, true)) {
            std::wstring text = LoadTempString(static_cast<UINT>(table.pages[index].captionId))->Text();
            // The caption is the part before the first semicolon; without one, find gives npos and
            // the whole text is kept.
            out.push_back(text.substr(0, text.find(L';')));
        }
        return out;
    };
    const std::vector<std::wstring> administrator = {
        L"Zákazníci", L"Sklady", L"Produkty", L"Ceníky", L"Doklady", L"Pokladna", L"Plán návštěv", L"Návštěvy",
        L"Kniha jízd", L"Marketing", L"Komunikace", L"Reporty", L"Nastavení", L"Zálohování", L"Mapy"};
    EXPECT_EQ(administrator, captions(true));
    // Others see the same sequence with two modules left out, 13 of 15, so a new module has to be
    // added to the administrator's list and erased here if it is not for everyone.
    std::vector<std::wstring> others = administrator;
    std::erase(others, L"Marketing");
    std::erase(others, L"Zálohování");
    EXPECT_EQ(others, captions(false));
}

}  // namespace
