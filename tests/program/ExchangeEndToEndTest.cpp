// A new user's first exchange, through the real Palvor.exe: the demo device
// logs in, opens "Komunikace" and presses "Spustit komunikaci" against the
// simulated server serving the demo server's files; the clients, products and
// price lists arrive, and an order written on the device reaches the server
// on the next run.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "database/RecordsetMaster.h"
#include "exchange/XchgSettings.h"
#include "foundation/Context.h"
#include "foundation/Cp1250.h"
#include "tables/TableCatalogue.h"
#include "tests/exchange/TestServer.h"
#include "tests/program/PalvorProcess.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;  // a switch form's "show page n"

HWND ChildWithControl(HWND parent, int id) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, id)) return child;
    return nullptr;
}

HWND ChildOfClass(HWND parent, const wchar_t* className) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (lstrcmpW(name, className) == 0) return child;
    }
    return nullptr;
}

int CountRows(const wchar_t* code) {
    CRecordsetMaster rs(FindTableByName(code));
    int n = 0;
    for (bool on = rs.MoveFirst(); on; on = rs.MoveNext()) ++n;
    return n;
}

// Waits until the server has seen the n-th logout.
bool WaitForLogouts(const TestServer& server, int n, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        const std::string events = server.Events();
        int seen = 0;
        for (size_t at = events.find("\"kind\": \"logout\""); at != std::string::npos;
             at = events.find("\"kind\": \"logout\"", at + 1))
            ++seen;
        if (seen >= n) return true;
        Sleep(100);
    }
    return false;
}

std::wstring DemoDataExe() {
    std::wstring path = L"Z:";
    for (const char* p = PALVOR_DEMO_DATA; *p; ++p) path.push_back(*p == '/' ? L'\\' : static_cast<wchar_t>(*p));
    return path;
}

class ExchangeEndToEnd : public ::testing::Test {
protected:
    // Starts Palvor, logs in as the administrator and presses "Spustit komunikaci"; false when a window is missing.
    bool RunOnce(const TestServer& server, int logouts) {
        PalvorProcess palvor;
        if (!palvor.Start(m_config, m_dir.Path())) return false;
        HWND frame = palvor.WaitForWindow(kMainWindowClass);
        HWND login = frame ? ChildWithControl(frame, 1002) : nullptr;
        if (!login) return false;
        SendMessageW(GetDlgItem(login, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Admin"));
        SendMessageW(GetDlgItem(login, 1000), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"admin"));
        PostMessageW(login, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 100 && IsWindowVisible(login); ++i) Sleep(50);
        HWND pane = ChildOfClass(frame, L"SysListView32");
        if (!pane) return false;
        const int exchange = palvor.FindListItem(pane, L"Komunikace");
        EXPECT_GE(exchange, 0) << "no Komunikace in the module pane";
        if (exchange < 0) return false;
        PostMessageW(frame, kMsgSelectPage, exchange, 0);
        HWND form = nullptr;
        for (int i = 0; i < 100 && !(form && IsWindowVisible(form)); ++i, Sleep(50)) form = ChildWithControl(frame, 4400);
        if (!form) return false;
        PostMessageW(form, WM_COMMAND, 4400, 0);
        const bool done = WaitForLogouts(server, logouts, 90);
        EXPECT_TRUE(done) << server.Events();
        Sleep(1000);  // the import's last saves and the refresh
        for (int i = 0; i < 6 && palvor.WaitForExit(2000) == -1; ++i) palvor.CloseMainWindow();
        return done;
    }

    ScratchDir m_dir;
    std::wstring m_config;
};

TEST_F(ExchangeEndToEnd, TheDemoDeviceReceivesTheServersDataAndSendsItsOrders) {
    // The demo, as the run command writes it.
    const std::wstring demo = m_dir.File(L"demo");
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::wstring command = L"\"" + DemoDataExe() + L"\" \"" + demo + L"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(0u, code);

    const std::string serverFolder = JsonText(UnixPathOf(demo + L"\\server"));
    // As the demo server answers: no clock, no newer program, no settings.
    TestServer server(R"({"password": "demo", "commands": {"E": {"package_dir": )" + serverFolder +
                      R"(}, "F": {"package_dir": )" + serverFolder +
                      R"(}, "T": {"fault": "negative_length"}, "W": {"fault": "negative_length"})" +
                      R"(, "C": {"fault": "negative_length"}}})");
    ASSERT_TRUE(server.Started());
    // The demo's configuration, pointed at this server's port.
    m_config = demo + L"\\PalvorCfg.txt";
    std::vector<unsigned char> bytes = ReadFileBytes(m_config);
    std::string text(bytes.begin(), bytes.end());
    const size_t host = text.find("Host;127.0.0.1;");
    ASSERT_NE(std::string::npos, host);
    text.replace(host, text.find("\r\n", host) - host, "Host;127.0.0.1;" + std::to_string(server.Port()) + ";");
    ASSERT_TRUE(WriteFileBytes(m_config, text.data(), text.size()));
    // A device that was set up before (no first-run start) and has no exchange settings of its own.
    RegDeleteTreeW(HKEY_CURRENT_USER, kXchgRegistryKey);
    DWORD zero = 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, kProgramRegistryKey, L"Update", REG_DWORD, &zero, sizeof zero);

    const std::wstring data = demo + L"\\data\\";
    ASSERT_TRUE(OpenAllTables(data.c_str()));
    EXPECT_EQ(0, CountRows(L"CLI"));
    EXPECT_EQ(0, CountRows(L"PROD"));
    const int orders = CountRows(L"ORDR");
    ASSERT_TRUE(CloseAllTables());

    ASSERT_TRUE(RunOnce(server, 1));
    ASSERT_TRUE(OpenAllTables(data.c_str()));
    EXPECT_EQ(24, CountRows(L"CLI"));
    EXPECT_EQ(24, CountRows(L"PROD"));
    EXPECT_EQ(4, CountRows(L"PRLI"));
    EXPECT_EQ(40, CountRows(L"PRLD"));
    // An order written on the device (as the table editor writes a row).
    std::string rowId;
    {
        CRecordsetMaster rs(FindTableByName(L"ORDR"));
        ASSERT_TRUE(rs.AddNew());
        rs.GetField(7).SetText(L"OBJ-NOVA");
        ASSERT_TRUE(rs.Update());
        rowId = cp1250::Narrow(rs.GetField(0).GetText().Text());
        ASSERT_EQ(S_OK, rs.SaveTable());
    }
    ASSERT_TRUE(CloseAllTables());

    ASSERT_TRUE(RunOnce(server, 2));
    const std::string events = server.Events();
    const size_t sent = events.find("\"ordr.txt\": [");
    ASSERT_NE(std::string::npos, sent) << events;
    EXPECT_NE(std::string::npos, events.find(rowId, sent)) << events;
    ASSERT_TRUE(OpenAllTables(data.c_str()));
    EXPECT_EQ(24, CountRows(L"CLI"));  // the second download overwrote, it did not add
    EXPECT_EQ(orders + 1, CountRows(L"ORDR"));
    ASSERT_TRUE(CloseAllTables());
}

}  // namespace
