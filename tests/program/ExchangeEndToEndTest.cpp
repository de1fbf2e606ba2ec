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
#include "tests/support/PalvorProcess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr int kStartButton = 4400;  // "Spustit komunikaci"

HWND ChildWithControl(HWND parent, int id) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, id)) return child;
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
    return WaitFor(
        [&] {
            const std::string events = server.Events();
            int seen = 0;
            for (size_t at = events.find("\"kind\": \"logout\""); at != std::string::npos;
                 at = events.find("\"kind\": \"logout\"", at + 1))
                ++seen;
            return seen >= n;
        },
        static_cast<DWORD>(seconds) * 1000);
}

class ExchangeEndToEnd : public ::testing::Test {
protected:
    // Starts Palvor, logs in as the administrator and presses "Spustit komunikaci"; false when a window is missing.
    bool RunOnce(const TestServer& server, int logouts) {
        PalvorProcess palvor;
        if (!palvor.Start(m_config, m_dir.Path())) return false;
        HWND frame = palvor.WaitForWindow(kMainWindowClass);
        std::wstring boxes;
        if (!frame || !palvor.LogIn(frame, L"Admin", L"admin", &boxes)) return false;
        const bool opened = palvor.OpenModule(frame, L"Komunikace");
        EXPECT_TRUE(opened) << "no Komunikace in the module pane";
        if (!opened) return false;
        HWND form = WaitUntilFound([&] {
            HWND holder = ChildWithControl(frame, kStartButton);
            return holder && IsWindowVisible(holder) ? holder : nullptr;
        });
        if (!form) return false;
        PostMessageW(form, WM_COMMAND, kStartButton, 0);
        const bool done = WaitForLogouts(server, logouts, 90);
        EXPECT_TRUE(done) << server.Events();
        // The form stays disabled from the download through the import's last save.
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(form) || IsWindowEnabled(form); }, 60000)) << "the import did not end";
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
    std::wstring command = L"\"" + DemoDataToolPath() + L"\" \"" + demo + L"\"";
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
