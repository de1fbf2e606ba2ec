// A new user's first exchange, through the real Palvor.exe: the demo device
// logs in, opens "Komunikace" and presses "Spustit komunikaci" against the
// simulated server serving the demo server's files; the clients, products and
// price lists arrive, and an order written on the device reaches the server
// on the next run.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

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

    // The demo as the run command writes it, and a server answering as the demo server does;
    // the demo's configuration points at this server's port.
    void StartDemo() {
        m_demo = m_dir.File(L"demo");
        const std::wstring& demo = m_demo;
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
        m_server = std::make_unique<TestServer>(R"({"password": "demo", "commands": {"E": {"package_dir": )" +
                                                serverFolder + R"(}, "F": {"package_dir": )" + serverFolder +
                                                R"(}, "T": {"fault": "negative_length"}, "W": {"fault": "negative_length"})" +
                                                R"(, "C": {"fault": "negative_length"}}})");
        ASSERT_TRUE(m_server->Started());
        // The demo's configuration, pointed at this server's port.
        m_config = demo + L"\\PalvorCfg.txt";
        std::vector<unsigned char> bytes = ReadFileBytes(m_config);
        std::string text(bytes.begin(), bytes.end());
        const size_t host = text.find("Host;127.0.0.1;");
        ASSERT_NE(std::string::npos, host);
        text.replace(host, text.find("\r\n", host) - host, "Host;127.0.0.1;" + std::to_string(m_server->Port()) + ";");
        ASSERT_TRUE(WriteFileBytes(m_config, text.data(), text.size()));
        // A device that was set up before (no first-run start) and has no exchange settings of its own.
        RegDeleteTreeW(HKEY_CURRENT_USER, kXchgRegistryKey);
        DWORD zero = 0;
        RegSetKeyValueW(HKEY_CURRENT_USER, kProgramRegistryKey, L"Update", REG_DWORD, &zero, sizeof zero);
    }

    ScratchDir m_dir;
    std::wstring m_config;
    std::wstring m_demo;
    std::unique_ptr<TestServer> m_server;
};

TEST_F(ExchangeEndToEnd, TheDemoDeviceReceivesTheServersDataAndSendsItsOrders) {
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    TestServer& server = *m_server;
    const std::wstring data = m_demo + L"\\data\\";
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

// The shown form of the main window that holds the control.
HWND ShownFormWith(HWND frame, int id, DWORD limitMs = 10000) {
    for (DWORD waited = 0; waited < limitMs; waited += 50, Sleep(50))
        for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child) && GetDlgItem(child, id)) return child;
    return nullptr;
}

std::wstring ControlText(HWND window) {
    wchar_t text[64] = {};
    SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

// A new user's journey book: after the first exchange he writes two journeys of a new car in
// "Kniha jízd", the second taking the car's reading from the first; the list shows the
// kilometres, and the next exchange sends both journeys to the server.
TEST_F(ExchangeEndToEnd, JourneysWrittenOnTheDemoDeviceGoUpWithTheNextExchange) {
    constexpr int kListView = 1053, kPlate = 3803, kOdoBefore = 3807, kOdoAfter = 3808;
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(m_config, m_dir.Path()));
    HWND frame = palvor.WaitForWindow(kMainWindowClass);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(palvor.LogIn(frame, L"Admin", L"admin"));
    auto exchange = [&](int logouts) {
        ASSERT_TRUE(palvor.OpenModule(frame, L"Komunikace"));
        HWND form = ShownFormWith(frame, 4400);
        ASSERT_TRUE(form);
        PostMessageW(form, WM_COMMAND, 4400, 0);
        ASSERT_TRUE(WaitForLogouts(*m_server, logouts, 90)) << m_server->Events();
        Sleep(1000);  // the import's last saves and the refresh
    };
    ASSERT_NO_FATAL_FAILURE(exchange(1));

    ASSERT_TRUE(palvor.OpenModule(frame, L"Kniha jízd"));
    HWND list = ShownFormWith(frame, kListView);
    ASSERT_TRUE(list);
    HWND rows = GetDlgItem(list, kListView);
    EXPECT_EQ(0, SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0));
    // The first journey of a new car, with both readings.
    PostMessageW(list, WM_COMMAND, 61, 0);
    HWND detail = ShownFormWith(frame, kPlate);
    ASSERT_TRUE(detail);
    SendMessageW(GetDlgItem(detail, kPlate), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1BM 2024"));
    SendMessageW(GetDlgItem(detail, kOdoBefore), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"15200"));
    SendMessageW(GetDlgItem(detail, kOdoAfter), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"15342"));
    PostMessageW(detail, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(ShownFormWith(frame, kListView) == list);
    // The second: the car chosen from the list brings the first one's arrival reading.
    PostMessageW(list, WM_COMMAND, 61, 0);
    for (int i = 0; i < 200 && !IsWindowVisible(detail); ++i) Sleep(50);
    ASSERT_TRUE(IsWindowVisible(detail));
    HWND plate = GetDlgItem(detail, kPlate);
    ASSERT_EQ(1, SendMessageW(plate, CB_GETCOUNT, 0, 0));
    SendMessageW(plate, CB_SETCURSEL, 0, 0);
    SendMessageW(detail, WM_COMMAND, MAKEWPARAM(kPlate, CBN_SELENDOK), reinterpret_cast<LPARAM>(plate));
    EXPECT_EQ(L"15342", ControlText(GetDlgItem(detail, kOdoBefore)));
    SendMessageW(GetDlgItem(detail, kOdoAfter), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"15400"));
    PostMessageW(detail, WM_COMMAND, IDOK, 0);
    // The new row is listed from the moment it is added: the list shows the journey once the
    // detail has saved it and closed.
    ASSERT_TRUE(ShownFormWith(frame, kListView) == list);
    for (int i = 0; i < 200 && palvor.ListItemText(rows, 1, 4) != L"58.00"; ++i) Sleep(50);
    ASSERT_EQ(2, SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(L"1BM 2024", palvor.ListItemText(rows, 1, 0));
    EXPECT_EQ(L"142.00", palvor.ListItemText(rows, 0, 4));
    EXPECT_EQ(L"58.00", palvor.ListItemText(rows, 1, 4));

    ASSERT_NO_FATAL_FAILURE(exchange(2));
    EXPECT_EQ(0, palvor.CloseAnsweringYes());
    const std::string events = m_server->Events();
    const size_t sent = events.find("\"jrny.txt\": [");
    ASSERT_NE(std::string::npos, sent) << events;
    ASSERT_TRUE(OpenAllTables((m_demo + L"\\data\\").c_str()));
    CRecordsetMaster journeys(FindTableByName(L"JRNY"));
    int written = 0;
    for (bool on = journeys.MoveFirst(); on; on = journeys.MoveNext(), ++written)
        EXPECT_NE(std::string::npos, events.find(cp1250::Narrow(journeys.GetField(0).GetText().Text()), sent)) << events;
    EXPECT_EQ(2, written);
    ASSERT_TRUE(CloseAllTables());
}

// A new user's first order: after the first exchange he opens "Doklady", starts a document for a
// demo client and finishes it with OK, answering Yes to close it; the list shows it closed (green),
// and the next exchange sends it to the server.
TEST_F(ExchangeEndToEnd, AnOrderClosedInDokladyIsListedClosedAndGoesUpWithTheNextExchange) {
    constexpr int kOrderNumber = 1604, kTabs = 1052, kCmdNew = 61;
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    PalvorProcess palvor;
    ASSERT_TRUE(palvor.Start(m_config, m_dir.Path()));
    HWND frame = palvor.WaitForWindow(kMainWindowClass);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(palvor.LogIn(frame, L"Admin", L"admin"));
    auto exchange = [&](int logouts) {
        ASSERT_TRUE(palvor.OpenModule(frame, L"Komunikace"));
        HWND form = ShownFormWith(frame, kStartButton);
        ASSERT_TRUE(form);
        PostMessageW(form, WM_COMMAND, kStartButton, 0);
        ASSERT_TRUE(WaitForLogouts(*m_server, logouts, 90)) << m_server->Events();
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(form) || IsWindowEnabled(form); }, 60000)) << "the import did not end";
    };
    ASSERT_NO_FATAL_FAILURE(exchange(1));

    ASSERT_TRUE(palvor.OpenModule(frame, L"Doklady"));
    auto orderList = [&] {
        return WaitUntilFound([&] {
            HWND view = FindVisibleControl(frame, L"SysListView32", -1);
            return view && palvor.ListColumnText(view, 1) == L"Doklad" ? view : nullptr;
        });
    };
    HWND list = orderList();
    ASSERT_TRUE(list) << "the order list did not open";
    PostMessageW(GetParent(list), WM_COMMAND, kCmdNew, 0);
    HWND chooser = WaitUntilFound([] { return FindWindowW(nullptr, L"Výběr zákazníka"); });
    ASSERT_TRUE(chooser) << "new did not ask for the client";
    HWND clients = WaitUntilFound([&] { return FindVisibleControl(chooser, L"SysListView32", -1); });
    ASSERT_TRUE(clients);
    ASSERT_TRUE(palvor.SelectListItem(clients, 0));
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
    HWND number = WaitUntilFound([&] { return FindVisibleControl(frame, L"Edit", kOrderNumber); });
    ASSERT_TRUE(number) << "the new document did not open on its header";
    ASSERT_TRUE(WaitFor([&] { return !ControlText(number).empty(); }));
    const std::wstring idOrder = ControlText(number);
    HWND tabs = FindVisibleControl(frame, L"SysTabControl32", kTabs);
    ASSERT_TRUE(tabs);

    // OK asks whether to close the open document, and the close asks once more: Yes to both.
    PostMessageW(GetParent(tabs), WM_COMMAND, IDOK, 0);
    // A box just answered may still be found while it goes: the questions are told apart by their text.
    std::vector<std::wstring> asked;
    for (int i = 0; i < 8 && asked.size() < 2; ++i) {
        const PalvorProcess::Box box = palvor.AnswerMessageBox(IDYES);
        if (!box.shown) break;
        if (asked.empty() || asked.back() != box.text) asked.push_back(box.text);
    }
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(L"Doklad není uzavřen, přejete si jej uzavřít nyní?", asked[0]);
    EXPECT_NE(std::wstring::npos, asked[1].find(L"Po uzavření již nelze doklad měnit.")) << asked[1];
    ASSERT_TRUE(palvor.Settled(frame));

    list = orderList();
    ASSERT_TRUE(list) << "OK did not go back to the order list";
    int row = -1;
    // "Doklad" is the list's second column.
    ASSERT_TRUE(WaitFor([&] {
        const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (row = 0; row < rows; ++row)
            if (palvor.ListItemText(list, row, 1) == idOrder) return true;
        return false;
    })) << "the list lacks the document";
    RECT item = {LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(palvor.Ask(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), &item, sizeof item));
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&item), 2);
    WindowDriver driver;
    const Screenshot shot = driver.SaveScreenshot(frame, L"order_closed_e2e.bmp");
    // A closed document's row is written in green.
    int green = 0;
    for (LONG y = item.top; y < item.bottom; ++y)
        for (LONG x = item.left; x < item.right; ++x) {
            const uint32_t c = shot.At({x, y});
            if (c != 0xFFFFFFFF && ((c >> 8) & 0xFF) >= 0x80 && (c >> 16) < 0x40 && (c & 0xFF) < 0x40) ++green;
        }
    EXPECT_GT(green, 10) << "the closed document's row is not green";

    ASSERT_NO_FATAL_FAILURE(exchange(2));
    EXPECT_EQ(0, palvor.CloseAnsweringYes());
    const std::string events = m_server->Events();
    const size_t sent = events.rfind("\"ordr.txt\": [");
    ASSERT_NE(std::string::npos, sent) << events;
    ASSERT_TRUE(OpenAllTables((m_demo + L"\\data\\").c_str()));
    CRecordsetMaster orders(FindTableByName(L"ORDR"));
    bool found = false;
    for (bool on = orders.MoveFirst(); on && !found; on = orders.MoveNext()) {
        if (orders.GetField(9).GetText().Text() != idOrder) continue;
        found = true;
        EXPECT_STREQ(L"B", orders.GetField(2).GetText().Text()) << "the document is closed";
        EXPECT_NE(std::string::npos, events.find(cp1250::Narrow(orders.GetField(0).GetText().Text()), sent)) << events;
    }
    EXPECT_TRUE(found);
    ASSERT_TRUE(CloseAllTables());
}

}  // namespace
