// The client list's computed columns over 20,000 clients, 100,000 receivables,
// 200,000 visits and a visit plan of 2,000 routes with 40,000 route lines and
// 20,000 calendar entries: one page of 30 rows drawn with "Pohledávky",
// "Poslední návštěva" and "Příští návštěva" visible (the first page builds the
// look-ups, the next one uses them), and the multiple chooser's selection loaded
// for every client. Beside them SQLite computes the same per-client sums, last
// visit dates and next planned visits with indexed prepared statements over the
// same rows, the recurrence of the routes worked out in C (a small C program on
// the host, tools/bench/client_sqlite.c), timed in the same run; the next
// visits of both must be the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clients/ClientGrid.h"
#include "clients/ClientLinks.h"
#include "clients/FormClientList.h"
#include "clients/FormClientSelect.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "visits/VisitPlanIndex.h"

namespace {

// Every client turns up in the other tables equally often: 100,000 receivables make 5 per client
// and 200,000 visits make 10. The even spread rests on the multipliers in the loops below sharing
// no factor with this count, so check them when changing it.
constexpr int kClients = 20000;
constexpr int kReceivables = 100000;
constexpr int kVisits = 200000;
// Two pages are drawn and compared, so rows 0 to 59 of the list must exist.
constexpr int kPage = 30;
constexpr int kRoutes = 2000;
constexpr int kRouteLines = 40000;
constexpr int kEntries = 20000;

// Seconds from the performance counter. Its zero point is arbitrary, so only the difference of two
// calls means anything.
double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// Zero padding keeps the ids the same length, so their text order is their number order: 7 gives
// K00007, which sorts before K00010. This holds up to 99999.
std::wstring Id(int n) {
    wchar_t text[16];
    swprintf(text, 16, L"K%05d", n);
    return text;
}

// Cuts each wide character to one byte, so it suits ASCII text only. The ids, rules and dates
// passed to it here are ASCII; a client name with Czech letters would not survive.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// A route's recurrence: every kind of rule, with and without a start.
struct RouteRule {
    std::wstring pattern, options, start;  // start as d.m.yyyy, or empty
};
// The pattern follows i % 5 and the start i % 2; as 5 and 2 share no factor, ten routes in a row
// give each pattern once with a start and once without. Route 10 gets pattern W, options "2;0;14;"
// and start 11.11.2026; route 5 gets W with no start.
RouteRule RuleOfRoute(int i) {
    wchar_t options[32];
    const wchar_t* pattern = L"W";
    switch (i % 5) {
    case 0: swprintf(options, 32, L"2;%d;%d%d;", i % 2, 1 + i % 5, 3 + i % 3); break;
    case 1:
        pattern = L"M";
        // The string holds 31 characters, so i % 31 stays inside it. Route 11 picks index 11, the
        // letter B, and gets "3;0;B;".
        swprintf(options, 32, L"%d;0;%c;", 1 + i % 3, L"0123456789ABCDEFGHIJKLMNOPQRSTU"[i % 31]);
        break;
    case 2:
        pattern = L"D";
        swprintf(options, 32, L"%d;%d;;", 3 + i % 11, i % 3);
        break;
    case 3:
        pattern = L"O";
        swprintf(options, 32, L"1;%d;%d;", i % 4, i % 7);
        break;
    default:
        pattern = L"4";
        swprintf(options, 32, L"0;%d;", 1 + i % 6);
        break;
    }
    RouteRule rule{pattern, options, L""};
    // The day stops at 28, so it exists in every month.
    if (i % 2 == 0) rule.start = std::to_wstring(1 + i % 28) + L"." + std::to_wstring(1 + i % 12) + L".2026";
    return rule;
}

// Adds one row with the given columns. A failed ASSERT_TRUE records the failure and leaves this
// function alone; the calling test runs on.
void Write(CRecordsetMaster& rs, std::initializer_list<std::pair<int, std::wstring>> values) {
    ASSERT_TRUE(rs.AddNew());
    for (const auto& [column, text] : values) rs.GetField(column).SetText(text.c_str());
    ASSERT_TRUE(rs.Update());
}

TEST(ClientGridBench, PageOfComputedColumnsAndTheSelection) {
    MessageBoxRecorder boxes;
    SalesData data;  // today is 17.12.2026
    // The same rows are gathered as one SQL script while the tables are filled, so both sides work
    // on equal data. Dates go in as year-month-day text, whose text order is their order in time,
    // and the single transaction spares a commit per row.
    std::string sql = "BEGIN;\nCREATE TABLE cli(id TEXT PRIMARY KEY);\n"
                      "CREATE TABLE recv(client TEXT, due TEXT, notpaid REAL);\n"
                      "CREATE TABLE vist(client TEXT, start TEXT, comment TEXT);\n"
                      "CREATE TABLE vspl(id TEXT PRIMARY KEY, pattern TEXT, options TEXT, start TEXT, user TEXT);\n"
                      "CREATE TABLE vpld(route TEXT, client TEXT, user TEXT);\n"
                      "CREATE TABLE vplc(day TEXT, route TEXT, client TEXT, user TEXT);\n";
    {
        CRecordsetMaster clients(&g_dbfClient), receivables(&g_dbfReceivable), visits(&g_dbfVisit);
        char line[160];
        for (int i = 0; i < kClients; ++i) {
            Write(clients, {{7, Id(i)}, {9, L"D"}, {20, L"Klient " + std::to_wstring(i)}});
            sql += "INSERT INTO cli VALUES('" + Narrow(Id(i)) + "');\n";
        }
        for (int i = 0; i < kReceivables; ++i) {
            // 7919 and 20,000 share no factor, so each run of 20,000 receivables meets every
            // client once. Receivable 3 goes to client 23757 % 20000 = 3757.
            const int client = static_cast<int>((static_cast<long long>(i) * 7919) % kClients);
            const int day = 1 + i % 28, month = 1 + i % 12;
            // Amounts run from 0 to 61.25 in steps of 1.25. Such quarters are exact in binary and
            // in two decimals, so neither the text nor the sums lose anything to rounding.
            const double notPaid = (i % 50) * 1.25;
            wchar_t due[32];
            swprintf(due, 32, L"%d.%d.2026 00:00:00", day, month);
            Write(receivables, {{8, Id(client)}, {12, due}, {14, std::to_wstring(notPaid)}});
            std::snprintf(line, sizeof line, "INSERT INTO recv VALUES('%s','2026-%02d-%02d',%.2f);\n",
                          Narrow(Id(client)).c_str(), month, day, notPaid);
            sql += line;
        }
        for (int i = 0; i < kVisits; ++i) {
            // The 64-bit product is needed: from i = 20506 on, i * 104729 no longer fits a 32-bit
            // int.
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

        // The visit plan: every tenth route and every twentieth line or entry of another user.
        CRecordsetMaster routes(&g_dbfVisitPlan), lines(&g_dbfVisitPlanDetail), entries(&g_dbfVisitPlanCalendar);
        std::vector<std::wstring> routeIds;
        for (int i = 0; i < kRoutes; ++i) {
            const RouteRule rule = RuleOfRoute(i);
            // An i ending in 9 is odd and leaves 4 when divided by 5, so the routes of U2 all have
            // pattern 4 and no start.
            const std::wstring user = i % 10 == 9 ? L"U2" : L"";
            Write(routes, {{CDbfVisitPlan::kRPattern, rule.pattern}, {CDbfVisitPlan::kROption, rule.options},
                           {CDbfVisitPlan::kStart, rule.start.empty() ? L"" : rule.start + L" 00:00:00"},
                           {CDbfVisitPlan::kUserUid, user}});
            // Column 0 is not among the values written, so the route's id is read back from the
            // recordset after the update. Lines, entries and the SQL rows all refer to the route
            // by this text.
            routeIds.push_back(routes.GetField(0).GetText().Text());
            std::string start;
            if (!rule.start.empty()) {
                // Repeats the day and month formulas of RuleOfRoute in SQLite's form, so the two
                // must change together. Route 10 has 11.11.2026 there and 2026-11-11 here.
                std::snprintf(line, sizeof line, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
                start = line;
            }
            sql += "INSERT INTO vspl VALUES('" + Narrow(routeIds.back()) + "','" + Narrow(rule.pattern) + "','" +
                   Narrow(rule.options) + "','" + start + "','" + Narrow(user) + "');\n";
        }
        for (int i = 0; i < kRouteLines; ++i) {
            // Lines i and i + 20000 name the same client and also the same route, as 20,000 is a
            // multiple of 2,000. Each client is thus on one route twice, with order numbers ten
            // apart.
            const std::wstring& route = routeIds[static_cast<size_t>(i % kRoutes)];
            const int client = static_cast<int>((static_cast<long long>(i) * 7919) % kClients);
            const std::wstring user = i % 20 == 19 ? L"U2" : L"";
            Write(lines, {{CDbfVisitPlanDetail::kIdVisitPlan, route}, {CDbfVisitPlanDetail::kIdClient, Id(client)},
                          {CDbfVisitPlanDetail::kOrder, std::to_wstring(1 + i / kRoutes)},
                          {CDbfVisitPlanDetail::kUserUid, user}});
            sql += "INSERT INTO vpld VALUES('" + Narrow(route) + "','" + Narrow(Id(client)) + "','" + Narrow(user) +
                   "');\n";
        }
        for (int i = 0; i < kEntries; ++i) {
            // Days from 1.12.2026 to 29.1.2027 around today (17.12.2026); half plan a route, half a client.
            const int offset = (i * 37) % 60;
            const int day = offset < 31 ? offset + 1 : offset - 30, month = offset < 31 ? 12 : 1;
            const int year = offset < 31 ? 2026 : 2027;
            const std::wstring route = i % 2 ? routeIds[static_cast<size_t>((i * 13) % kRoutes)] : L"";
            const std::wstring client = i % 2 ? L"" : Id(static_cast<int>((static_cast<long long>(i) * 104729) % kClients));
            const std::wstring user = i % 20 == 18 ? L"U2" : L"";
            wchar_t date[32];
            swprintf(date, 32, L"%d.%d.%d 00:00:00", day, month, year);
            Write(entries, {{CDbfVisitPlanCalendar::kDate, date}, {CDbfVisitPlanCalendar::kIdVisitPlan, route},
                            {CDbfVisitPlanCalendar::kIdClient, client}, {CDbfVisitPlanCalendar::kUserUid, user}});
            std::snprintf(line, sizeof line, "INSERT INTO vplc VALUES('%04d-%02d-%02d','%s','%s','%s');\n", year, month,
                          day, Narrow(route).c_str(), Narrow(client).c_str(), Narrow(user).c_str());
            sql += line;
        }
        EXPECT_EQ(S_OK, routes.SaveTable());
        EXPECT_EQ(S_OK, lines.SaveTable());
        EXPECT_EQ(S_OK, entries.SaveTable());
    }
    // Indexes are built once the rows are in, which is cheaper than updating them on each insert.
    // With the date as second column, the latest visit or the next entry of a client can be found
    // inside the index.
    sql += "CREATE INDEX recv_client ON recv(client);\nCREATE INDEX vist_client ON vist(client, start);\n"
           "CREATE INDEX vpld_client ON vpld(client);\nCREATE INDEX vplc_route ON vplc(route, day);\n"
           "CREATE INDEX vplc_client ON vplc(client, day);\nCOMMIT;\n";
    RegisterVisitPlanQueries();

    // Ours: the list with the three computed columns visible.
    CFormClientList& list = g_formClientList;
    list.m_columns.DropPrivateOrder();
    // Inserted from left to right, so no later insert moves an earlier one. The positions matter
    // below: 2 is summed into the checksum, 4 is compared with SQLite, and 0 must stay the
    // client's id.
    list.m_columns.InsertColumnAt(2, clientgrid::kReceivables);
    list.m_columns.InsertColumnAt(3, clientgrid::kLastVisit);
    list.m_columns.InsertColumnAt(4, clientgrid::kNextVisit);
    // Every client must be listed, or the two sides would not cover the same rows.
    ASSERT_EQ(kClients, list.ApplyColumnFilters(false));
    double checksum = 0;
    // Asks for the text of each visible cell of a page, as drawing would, and returns the seconds
    // taken. The receivables of both pages add up in one checksum, for SQLite's total covers both
    // as well.
    auto drawPage = [&](int first) {
        const double start = Now();
        for (int row = first; row < first + kPage; ++row)
            for (int position = 0; position < list.m_columns.m_count; ++position) {
                CString* text = list.GetCellText(row, position, 1);
                if (position == 2 && text) checksum += _wtof(text->Text());
            }
        return Now() - start;
    };
    // No cell may be asked for before this call, or part of the building would escape the first
    // page's time.
    const double firstPage = drawPage(0);
    const double nextPage = drawPage(kPage);

    CRecordsetMaster target(&g_dbfContract);
    double selection = 0;
    {
        // The chooser is constructed before the clock starts, so the time is that of LoadSelection
        // alone.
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
    // The ids come from the list itself, in its own order, so SQLite gets the same clients split
    // into the same two pages.
    for (int row = 0; row < 2 * kPage; ++row) ids.push_back(Narrow(list.GetCellText(row, 0, 1)->Text()));
    // The date must stay the day SalesData sets as today, or the next visits of the two sides
    // would differ.
    std::string command = "'" + program + "' '" + db + "' 2026-12-17 U1";
    for (const std::string& id : ids) command += " " + id;
    std::string out;
    ASSERT_EQ(0, RunHostCommand(command, &out));
    double sqliteFirst = 0, sqliteNext = 0, sqliteChecksum = 0;
    ASSERT_EQ(3, std::sscanf(out.c_str(), "first %lf next %lf checksum %lf", &sqliteFirst, &sqliteNext, &sqliteChecksum))
        << out;
    // The next planned visits of both pages, as the list shows them and as SQLite found them.
    int planned = 0;
    for (int row = 0; row < 2 * kPage; ++row) {
        const std::string shown = Narrow(list.GetCellText(row, 4, 1)->Text());
        // The id and the closing space keep this from matching the timing that also follows the
        // word "next" in the output.
        const std::string expected = "next " + ids[static_cast<size_t>(row)] + " ";
        const size_t at = out.find(expected);
        ASSERT_NE(std::string::npos, at) << ids[static_cast<size_t>(row)];
        // The rest of the line is compared as text, so the C program has to print dates, and N/A
        // for no visit, just as the list shows them.
        EXPECT_EQ(out.substr(at + expected.size(), out.find('\n', at) - at - expected.size()), shown)
            << ids[static_cast<size_t>(row)];
        if (shown != "N/A") ++planned;
    }

    // What the first page spends on the plan: reading the three plan tables into look-ups.
    VisitPlanIndex().Reset();
    // Timed apart, after both pages are measured and compared, so the reset cannot disturb their
    // results. Any client would do, since the answer is dropped.
    const double indexStart = Now();
    (void)VisitPlanIndex().NextPlannedVisit(Id(0).c_str());
    const double indexBuild = Now() - indexStart;

    std::printf("page of %d rows, receivables, last and next visit (%d clients, %d receivables, %d visits, %d routes,"
                " %d route lines, %d calendar entries):\n",
                kPage, kClients, kReceivables, kVisits, kRoutes, kRouteLines, kEntries);
    std::printf("  first page %8.2f ms   SQLite %8.2f ms\n", firstPage * 1000, sqliteFirst * 1000);
    std::printf("  next page  %8.2f ms   SQLite %8.2f ms\n", nextPage * 1000, sqliteNext * 1000);
    std::printf("  multiple chooser's selection of %d clients: %8.2f ms\n", kClients, selection * 1000);
    std::printf("  receivables of both pages: list %.2f   SQLite %.2f\n", checksum, sqliteChecksum);
    std::printf("  clients of both pages with a next planned visit: %d of %d\n", planned, 2 * kPage);
    std::printf("  of the first page, reading the visit plan into look-ups: %8.2f ms\n", indexBuild * 1000);
    // The smallest amount above zero is 1.25, so a single one counted on one side only exceeds
    // this tolerance.
    EXPECT_NEAR(sqliteChecksum, checksum, 0.01);
    // Two lists full of N/A would agree as well; more than half of the 60 clients must have a
    // visit for the comparison to mean something.
    EXPECT_GT(planned, kPage);
    // A page drawn from built look-ups.
    EXPECT_LT(nextPage, 0.050);
    // Measured against SQLite in the same run, so the limit moves with the speed of the machine.
    // The first page is printed but has no limit.
    EXPECT_LT(nextPage, 1.5 * sqliteNext);
    // The list and its cursor are globals that outlive this test, so the columns, cells, criteria
    // and sort slot set up here are cleared for whatever runs next.
    list.m_columns.DropPrivateOrder();
    list.m_cells.Reset();
    ClientListCursor.SetCriteria(-1, nullptr, 0, true);
    ClientListCursor.FreeSortSlot(-1);
    RegisterClientVisitQueries(nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
