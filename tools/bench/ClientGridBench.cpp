// The client list's computed columns over 20,000 clients, 100,000 receivables
// and 200,000 visits: one page of 30 rows drawn with "Pohledávky", "Poslední
// návštěva" and "Příští návštěva" visible (the first page builds the look-ups,
// the next one uses them), and the multiple chooser's selection loaded for
// every client. Beside them SQLite computes the same per-client sums and last
// visit dates with indexed prepared statements over the same rows (a small C
// program on the host, tools/bench/client_sqlite.c), timed in the same run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "clients/ClientGrid.h"
#include "clients/FormClientList.h"
#include "clients/FormClientSelect.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

constexpr int kClients = 20000;
constexpr int kReceivables = 100000;
constexpr int kVisits = 200000;
constexpr int kPage = 30;

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

std::wstring Id(int n) {
    wchar_t text[16];
    swprintf(text, 16, L"K%05d", n);
    return text;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

void Write(CRecordsetMaster& rs, std::initializer_list<std::pair<int, std::wstring>> values) {
    ASSERT_TRUE(rs.AddNew());
    for (const auto& [column, text] : values) rs.GetField(column).SetText(text.c_str());
    ASSERT_TRUE(rs.Update());
}

TEST(ClientGridBench, PageOfComputedColumnsAndTheSelection) {
    MessageBoxRecorder boxes;
    SalesData data;  // today is 17.12.2026
    std::string sql = "BEGIN;\nCREATE TABLE cli(id TEXT PRIMARY KEY);\n"
                      "CREATE TABLE recv(client TEXT, due TEXT, notpaid REAL);\n"
                      "CREATE TABLE vist(client TEXT, start TEXT, comment TEXT);\n";
    {
        CRecordsetMaster clients(&g_dbfClient), receivables(&g_dbfReceivable), visits(&g_dbfVisit);
        char line[160];
        for (int i = 0; i < kClients; ++i) {
            Write(clients, {{7, Id(i)}, {9, L"D"}, {20, L"Klient " + std::to_wstring(i)}});
            sql += "INSERT INTO cli VALUES('" + Narrow(Id(i)) + "');\n";
        }
        for (int i = 0; i < kReceivables; ++i) {
            const int client = static_cast<int>((static_cast<long long>(i) * 7919) % kClients);
            const int day = 1 + i % 28, month = 1 + i % 12;
            const double notPaid = (i % 50) * 1.25;
            wchar_t due[32];
            swprintf(due, 32, L"%d.%d.2026 00:00:00", day, month);
            Write(receivables, {{8, Id(client)}, {12, due}, {14, std::to_wstring(notPaid)}});
            std::snprintf(line, sizeof line, "INSERT INTO recv VALUES('%s','2026-%02d-%02d',%.2f);\n",
                          Narrow(Id(client)).c_str(), month, day, notPaid);
            sql += line;
        }
        for (int i = 0; i < kVisits; ++i) {
            const int client = static_cast<int>((static_cast<long long>(i) * 104729) % kClients);
            const int day = 1 + (i / 7) % 28, month = 1 + (i / 3) % 12, hour = 8 + i % 9;
            wchar_t start[32];
            swprintf(start, 32, L"%d.%d.2025 %02d:00:00", day, month, hour);
            Write(visits, {{8, Id(client)}, {11, start}});
            std::snprintf(line, sizeof line, "INSERT INTO vist VALUES('%s','2025-%02d-%02d %02d:00:00','');\n",
                          Narrow(Id(client)).c_str(), month, day, hour);
            sql += line;
        }
        EXPECT_EQ(S_OK, clients.SaveTable());
        EXPECT_EQ(S_OK, receivables.SaveTable());
        EXPECT_EQ(S_OK, visits.SaveTable());
    }
    sql += "CREATE INDEX recv_client ON recv(client);\nCREATE INDEX vist_client ON vist(client, start);\nCOMMIT;\n";

    // Ours: the list with the three computed columns visible.
    CFormClientList& list = g_formClientList;
    list.m_columns.DropPrivateOrder();
    list.m_columns.InsertColumnAt(2, clientgrid::kReceivables);
    list.m_columns.InsertColumnAt(3, clientgrid::kLastVisit);
    list.m_columns.InsertColumnAt(4, clientgrid::kNextVisit);
    ASSERT_EQ(kClients, list.ApplyColumnFilters(false));
    double checksum = 0;
    auto drawPage = [&](int first) {
        const double start = Now();
        for (int row = first; row < first + kPage; ++row)
            for (int position = 0; position < list.m_columns.m_count; ++position) {
                CString* text = list.GetCellText(row, position, 1);
                if (position == 2 && text) checksum += _wtof(text->Text());
            }
        return Now() - start;
    };
    const double firstPage = drawPage(0);
    const double nextPage = drawPage(kPage);

    CRecordsetMaster target(&g_dbfContract);
    double selection = 0;
    {
        CFormClientSelect chooser(0, 0);
        const double start = Now();
        chooser.LoadSelection(target, 7);
        selection = Now() - start;
    }

    // SQLite over the same rows, for the same 60 clients.
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::wstring load = data.File(L"clients.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    const std::string db = UnixPathOf(data.File(L"clients.sqlite"));
    const std::string program = UnixPathOf(data.File(L"client_sqlite"));
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/client_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));
    std::vector<std::string> ids;
    for (int row = 0; row < 2 * kPage; ++row) ids.push_back(Narrow(list.GetCellText(row, 0, 1)->Text()));
    std::string command = "'" + program + "' '" + db + "' 2026-12-17";
    for (const std::string& id : ids) command += " " + id;
    std::string out;
    ASSERT_EQ(0, RunHostCommand(command, &out));
    double sqliteFirst = 0, sqliteNext = 0, sqliteChecksum = 0;
    ASSERT_EQ(3, std::sscanf(out.c_str(), "first %lf next %lf checksum %lf", &sqliteFirst, &sqliteNext, &sqliteChecksum))
        << out;

    std::printf("page of %d rows, receivables, last and next visit (%d clients, %d receivables, %d visits):\n", kPage,
                kClients, kReceivables, kVisits);
    std::printf("  first page %8.2f ms   SQLite %8.2f ms\n", firstPage * 1000, sqliteFirst * 1000);
    std::printf("  next page  %8.2f ms   SQLite %8.2f ms\n", nextPage * 1000, sqliteNext * 1000);
    std::printf("  multiple chooser's selection of %d clients: %8.2f ms\n", kClients, selection * 1000);
    std::printf("  receivables of both pages: list %.2f   SQLite %.2f\n", checksum, sqliteChecksum);
    EXPECT_NEAR(sqliteChecksum, checksum, 0.01);
    list.m_columns.DropPrivateOrder();
    list.m_cells.Reset();
    ClientListCursor.SetCriteria(-1, nullptr, 0, true);
    ClientListCursor.FreeSortSlot(-1);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
