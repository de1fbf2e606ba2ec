// One day of the day plan over a representative's data: 500 weekly routes
// with 10,000 route lines, 20,000 calendar entries over two years, 100,000
// visits and 50,000 receivables of 20,000 clients. It times filling today's
// plan (the recurring routes without an entry, the entries with their lines,
// the day's other visits) with every column of every row: the client's texts,
// overdue receivables, last visit and next planned visit. Beside it SQLite
// computes the same rows and values over the same rows in the same run
// (tools/bench/sqlite_queries.c); the per-row values of both must agree. Aim:
// under 300 ms a day and within 1.5 times SQLite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/VisitTables.h"
#include "tables/WorkTableObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/SqliteBeside.h"
#include "visits/DayPlan.h"
#include "visits/DayPlanValues.h"
#include "visits/VisitPlanIndex.h"

namespace {

using namespace bench;

// Client() reduces its argument modulo this count. The factors 7919 and 104729 used below share no
// divisor with 20,000, so 20,000 consecutive rows reach every client once: each gets five visits
// and two or three receivables.
constexpr int kClients = 20000;
constexpr int kRoutes = 500;
constexpr int kLines = 10000;
constexpr int kEntries = 20000;
constexpr int kVisits = 100000;
constexpr int kReceivables = 50000;
constexpr int kRounds = 5;
// Moves only the generated rows. DayQuery() holds the same day as the text 2026-12-17 and as
// weekday 4, so a change here needs both changed there.
constexpr int kToday = 350;  // days after 1.1.2026: Thursday 17.12.2026, the sales data's today

// A day counted from 1.1.2026, as the table takes it and as SQLite keeps it.
struct Day {
    std::wstring dbf;  // "d.m.yyyy hh:mm:ss"
    std::string iso;   // "yyyy-mm-dd"
};
// The date goes through a count of 100 ns ticks, 864,000,000,000 a day, so the system works out
// month lengths and leap years. A negative offset works too: the unsigned product wraps and the
// sum wraps back, so -379 gives 18.12.2024, the oldest visit. The hour enters only the table's
// text, and a caller that needs it in SQL appends it.
Day DayOf(int offset, int hour) {
    SYSTEMTIME t = {};
    t.wYear = 2026;
    t.wMonth = 1;
    t.wDay = 1;
    FILETIME file = {};
    SystemTimeToFileTime(&t, &file);
    ULARGE_INTEGER at;
    at.LowPart = file.dwLowDateTime;
    at.HighPart = file.dwHighDateTime;
    at.QuadPart += static_cast<unsigned long long>(offset) * 864000000000ULL;
    file.dwLowDateTime = at.LowPart;
    file.dwHighDateTime = at.HighPart;
    FileTimeToSystemTime(&file, &t);
    wchar_t dbf[32];
    char iso[16];
    swprintf(dbf, 32, L"%d.%d.%d %02d:00:00", t.wDay, t.wMonth, t.wYear, hour);
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
    return {dbf, iso};
}

// The argument is long long because the callers' products outgrow 32 bits: visit 99,999 times
// 104,729 is about 10.5 billion. It must not be negative, as the remainder would be negative too.
std::wstring Client(long long n) { return Id(L"K%05d", static_cast<int>(n % kClients)); }

// SQLite's date (a column of the query) as the list shows it (d.m.yyyy); "N/A" for none.
std::string ShownDate(const std::string& column) {
    return "CASE WHEN " + column + " IS NULL THEN 'N/A' ELSE CAST(strftime('%d'," + column + ") AS INT)||'.'||CAST(strftime('%m'," +
           column + ") AS INT)||'.'||strftime('%Y'," + column + ") END";
}

// The day's rows with the client's name, overdue sum, last visit and next planned visit.
std::string DayQuery() {
    // UNION ALL keeps duplicates: a client met on a route and by a visit gives two rows. total()
    // yields 0.0 where sum() would yield NULL, so a client without debts shows 0.00. The next
    // visit is the least of three minimums, and min() skips NULL, so it is NULL only when all
    // three are missing. The weekday step starts from tomorrow: a Thursday route gives 24.12. and
    // not today, a Friday route 18.12.
    return "WITH e AS (SELECT route, client FROM vplc WHERE day='2026-12-17'), rows_ AS ("
           "SELECT l.client FROM vspl s JOIN vpld l ON l.route=s.id WHERE s.wd=4 AND s.id NOT IN "
           "(SELECT route FROM e WHERE route<>'') "
           "UNION ALL SELECT client FROM e WHERE client<>'' "
           "UNION ALL SELECT l.client FROM e JOIN vpld l ON l.route=e.route WHERE e.client='' AND e.route<>'' "
           "UNION ALL SELECT client FROM vist WHERE substr(start,1,10)='2026-12-17'), "
           "v AS (SELECT r.client, ifnull(c.name,'') name, "
           "(SELECT total(notpaid) FROM recv WHERE client=r.client AND notpaid>0 AND (due='' OR due<'2026-12-17')) "
           "overdue, (SELECT max(start) FROM vist WHERE client=r.client) last, "
           "(SELECT min(d) FROM (SELECT min(day) d FROM vplc WHERE client=r.client AND day>'2026-12-17' "
           "UNION ALL SELECT min(p.day) FROM vpld l JOIN vplc p ON p.route=l.route WHERE l.client=r.client AND "
           "p.day>'2026-12-17' UNION ALL SELECT min(date('2026-12-17','+1 day','weekday '||s.wd)) FROM vpld l "
           "JOIN vspl s ON s.id=l.route WHERE l.client=r.client)) next FROM rows_ r LEFT JOIN cli c ON c.id=r.client) "
           "SELECT client||'|'||name||'|'||printf('%.2f',overdue)||'|'||" +
           ShownDate("last") + "||'|'||" + ShownDate("next") + " FROM v";
}

TEST(DayPlanBench, OneDayWithEveryColumnBesideSqlite) {
    MessageBoxRecorder boxes;
    SalesData data;  // today is 17.12.2026
    std::ostringstream sql;
    // Each loop below writes a row to the table and the same row to this text, so the two must be
    // changed together. One transaction spans all 200,500 inserts, which saves SQLite a commit per
    // row.
    sql << "BEGIN;\nCREATE TABLE cli(id TEXT PRIMARY KEY, name TEXT);\n"
           "CREATE TABLE recv(client TEXT, due TEXT, notpaid REAL);\n"
           "CREATE TABLE vist(client TEXT, start TEXT);\n"
           "CREATE TABLE vspl(id TEXT PRIMARY KEY, wd INT);\n"
           "CREATE TABLE vpld(route TEXT, client TEXT);\n"
           "CREATE TABLE vplc(day TEXT, route TEXT, client TEXT);\n";
    {
        // The block ends the writers' lives before the plan is filled. They are saved and checked
        // at its end, after the last row.
        benchkit::RowWriter clients(g_dbfClient), receivables(g_dbfReceivable), visits(g_dbfVisit),
            routes(g_dbfVisitPlan), lines(g_dbfVisitPlanDetail), entries(g_dbfVisitPlanCalendar);
        for (int i = 0; i < kClients; ++i) {
            const std::wstring id = Client(i), name = L"Klient " + std::to_wstring(i);
            clients.Row({{CDbfClient::kIdClient, id}, {CDbfClient::kName, name}});
            sql << "INSERT INTO cli VALUES(" << Quoted(id) << "," << Quoted(name) << ");\n";
        }
        for (int i = 0; i < kReceivables; ++i) {
            // Due days run from 60 days before today to 30 days after, so remainders 0 to 59 are
            // overdue and 60, due today, is not.
            const Day due = DayOf(kToday - 60 + i % 91, 0);
            // Amounts run from 0 to 61.25 in steps of 1.25. Such quarters are exact in binary, so
            // sums agree to the last digit whatever order they are added in. Every fiftieth amount
            // is zero and must not count as overdue.
            const double notPaid = (i % 50) * 1.25;
            wchar_t money[32];
            swprintf(money, 32, L"%.2f", notPaid);
            receivables.Row({{CDbfReceivable::kIdClient, Client(i * 7919LL)}, {CDbfReceivable::kDateDue, due.dbf},
                             {CDbfReceivable::kNotPaid, money}});
            sql << "INSERT INTO recv VALUES(" << Quoted(Client(i * 7919LL)) << ",'" << due.iso << "',"
                << Narrow(money) << ");\n";
        }
        for (int i = 0; i < kVisits; ++i) {
            // Over the last two years up to today, a few a day.
            const Day start = DayOf(kToday - (i % 730), 8 + i % 9);
            visits.Row({{CDbfVisit::kIdClient, Client(i * 104729LL)}, {CDbfVisit::kDateStart, start.dbf}});
            char hour[8];
            // Two digits keep the text order equal to the time order, which max(start) in the
            // query relies on: 08 sorts before 16.
            std::snprintf(hour, sizeof hour, " %02d", 8 + i % 9);
            sql << "INSERT INTO vist VALUES(" << Quoted(Client(i * 104729LL)) << ",'" << start.iso << hour
                << ":00:00');\n";
        }
        std::vector<std::wstring> routeIds;
        for (int i = 0; i < kRoutes; ++i) {
            // Monday to Friday in turn, so 100 of the 500 routes fall on a Thursday. The same
            // number goes into the rule's text and into wd, which the query compares.
            const int weekday = 1 + i % 5;
            routes.Row({{CDbfVisitPlan::kRPattern, L"W"}, {CDbfVisitPlan::kROption, L"1;0;" + std::to_wstring(weekday) + L";"}});
            // No id is passed in for the route; it is read back from field 0 of the row just
            // written. The lines, the entries and the SQL all refer to it, so this must come
            // before the next route.
            routeIds.push_back(routes.rs.GetField(0).GetText().Text());
            sql << "INSERT INTO vspl VALUES(" << Quoted(routeIds.back()) << "," << weekday << ");\n";
        }
        for (int i = 0; i < kLines; ++i) {
            const std::wstring& route = routeIds[static_cast<size_t>(i % kRoutes)];
            lines.Row({{CDbfVisitPlanDetail::kIdVisitPlan, route}, {CDbfVisitPlanDetail::kIdClient, Client(i * 7919LL)},
                       {CDbfVisitPlanDetail::kOrder, std::to_wstring(1 + i / kRoutes)}});
            sql << "INSERT INTO vpld VALUES(" << Quoted(route) << "," << Quoted(Client(i * 7919LL)) << ");\n";
        }
        for (int i = 0; i < kEntries; ++i) {
            // Two years from 1.1.2026; half plan a route, half a client.
            const Day day = DayOf((i * 37) % 730, 0);
            // Exactly one of route and client is filled, and the query tells the two kinds of
            // entry apart by the empty text. Entry 3 plans route 39 on 22.4.2026; entry 2 plans
            // client 9475 on 16.3.2026.
            const std::wstring route = i % 2 ? routeIds[static_cast<size_t>((i * 13) % kRoutes)] : L"";
            const std::wstring client = i % 2 ? L"" : Client(i * 104729LL + 17);
            entries.Row({{CDbfVisitPlanCalendar::kDate, day.dbf}, {CDbfVisitPlanCalendar::kIdVisitPlan, route},
                         {CDbfVisitPlanCalendar::kIdClient, client}});
            sql << "INSERT INTO vplc VALUES('" << day.iso << "'," << Quoted(route) << "," << Quoted(client) << ");\n";
        }
        // A row missing from a table would later show up as a difference from SQLite, so a failed
        // write stops the test here, where the cause is plain.
        for (auto* w : {&clients, &receivables, &visits, &routes, &lines, &entries}) {
            ASSERT_EQ(0, w->failed);
            EXPECT_EQ(S_OK, w->rs.SaveTable());
        }
    }
    // The indexes come after the inserts, so each is built once over the full table. vist_start
    // indexes the expression substr(start,1,10); SQLite can use it only while the query writes the
    // same expression.
    sql << "CREATE INDEX recv_client ON recv(client);\nCREATE INDEX vist_client ON vist(client, start);\n"
           "CREATE INDEX vist_start ON vist(substr(start,1,10));\nCREATE INDEX vpld_client ON vpld(client);\n"
           "CREATE INDEX vpld_route ON vpld(route);\nCREATE INDEX vplc_route ON vplc(route, day);\n"
           "CREATE INDEX vplc_client ON vplc(client, day);\nCREATE INDEX vplc_day ON vplc(day);\nCOMMIT;\n";
    // Called before the rounds, so its cost is in none of the times.
    RegisterVisitPlanQueries();

    // Ours: the fill, the values read once, and every cell of every row.
    CRecordsetMaster work(&g_dbfVisitToday);
    CDayPlanValues values;
    const CDateTime today = CDateTime::Now();
    std::vector<std::string> ours;
    std::vector<double> times, fills, prepares;
    for (int round = 0; round < kRounds; ++round) {
        // Cleared before the clock starts, so that only the last round's rows remain for the
        // comparison.
        ours.clear();
        const double start = Now();
        FillDayPlan(work, today);
        fills.push_back(Now() - start);
        values.Prepare(work, today);
        // The fill's time has to be stored first, since it is subtracted here. Each round's total
        // also holds the reading of the cells, so it exceeds the two parts.
        prepares.push_back(Now() - start - fills.back());
        CRecordset row(&work);
        for (bool on = row.MoveFirst(); on; on = row.MoveNext()) {
            CString cells[dayplan::kPositionCount];
            // All positions are read so that every column's cost is in the time, though only five
            // of them enter the compared text.
            for (int p = 0; p < dayplan::kPositionCount; ++p) cells[p] = values.Text(row, p);
            ours.push_back(Narrow(cells[dayplan::kShowId].Text()) + "|" + Narrow(cells[dayplan::kShowName].Text()) +
                           "|" + Narrow(cells[dayplan::kShowReceivables].Text()) + "|" +
                           Narrow(cells[dayplan::kShowLastVisit].Text()) + "|" +
                           Narrow(cells[dayplan::kShowNextVisit].Text()));
        }
        times.push_back(Now() - start);
    }
    (void)g_dbfVisitToday.DiscardChanges();

    const benchkit::SqliteRun sqlite = benchkit::RunSqlite(data, L"dayplan", sql.str(), DayQuery() + ";\n", kRounds);
    ASSERT_TRUE(sqlite.failure.empty()) << sqlite.failure;
    ASSERT_EQ(1u, sqlite.queries.size());
    std::string out;
    // A second, untimed run on the same database fetches the rows themselves. The query stands in
    // double quotes for the shell, so it must hold no double quote, dollar sign or backtick.
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + sqlite.database + "' \"" + DayQuery() + ";\"", &out));
    std::vector<std::string> theirs;
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        // Blank lines are skipped, and a last line without a line break still counts.
        if (end > at) theirs.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    // The query has no ORDER BY, so both lists are sorted first. Duplicates stay, which makes the
    // comparison check how often a row occurs as well.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    // Guards against two nearly empty lists agreeing. The query finds 2,164 rows here: 20 lines on
    // each of 100 Thursday routes, 27 entries and 137 visits.
    EXPECT_GT(ours.size(), 1000u);
    EXPECT_EQ(static_cast<int>(ours.size()), sqlite.queries[0].rows);
    EXPECT_EQ(theirs, ours);

    const double mine = benchkit::Median(times), theirsTime = sqlite.queries[0].median;
    // The aims are only printed; a slow run does not fail the test. A SQLite time of zero prints
    // as ratio 0.
    std::printf("day plan of %zu rows, every column: %.1f ms (worst %.1f), sqlite3 %.1f ms, ratio %.2f (aim: under "
                "300 ms and 1.5)\n",
                ours.size(), mine * 1000, benchkit::Worst(times) * 1000, theirsTime * 1000,
                theirsTime > 0 ? mine / theirsTime : 0.0);
    std::printf("of which the rows %.1f ms, the values read once %.1f ms\n", benchkit::Median(fills) * 1000,
                benchkit::Median(prepares) * 1000);
}

}  // namespace
