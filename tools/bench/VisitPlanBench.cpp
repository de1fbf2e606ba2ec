// Switching the month calendar of the visit plan to another month over the
// day-plan benchmarks' visit plan (2,000 routes, 40,000 route lines, 20,000
// calendar entries): the bold days of the four months the control shows and
// the rows of the whole month. Beside it SQLite answers the same over the same
// rows with a recursive query of the days, each route's rule as the recurrence
// engine reads it, timed in the same run; the bold days and the rows of both
// must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tools/bench/BenchKit.h"
#include "tools/bench/DayPlanBenchData.h"
#include "tools/bench/SqliteBeside.h"
#include "visits/VisitPlanCalendar.h"

namespace {

// Each row gives the same days twice, as numbers for the calendar code and as text for SQLite. The
// two must agree, or the sides are compared over different days.
struct Month {
    int year, month;
    // The first day the control shows (the end of the month before) and the last (two weeks into
    // the fourth month).
    int firstYear, firstMonth, firstDay;
    // from and to bound the days shown, for the bold days; monthFrom and monthTo bound the month
    // itself, for the rows. Both ends are included, and the zero-padded yyyy-mm-dd form lets
    // SQLite compare dates as text.
    const char *from, *to, *monthFrom, *monthTo;
};
// A month added here must also fit the test's month end, which takes 28 days for February and 31
// for the others.
const Month kMonths[] = {
    {2026, 12, 2026, 11, 30, "2026-11-30", "2027-02-14", "2026-12-01", "2026-12-31"},
    {2027, 1, 2026, 12, 28, "2026-12-28", "2027-03-14", "2027-01-01", "2027-01-31"},
    {2027, 2, 2027, 1, 25, "2027-01-25", "2027-04-14", "2027-02-01", "2027-02-28"},
};
constexpr int kRounds = 5;

// The days from .. to with their numbers, and a route r falling on day x, as the engine decides.
std::string Days(const char* from, const char* to) {
    // The recursion adds a day while d is before the last one, so the last day is included. In x,
    // s is the day's serial from 1 January 1970 (Julian day 2440587.5), w the weekday with 0 for
    // Sunday, and jan the serial of 1 January of the same year, the reference for routes without a
    // start.
    return std::string("WITH RECURSIVE days(d) AS (SELECT '") + from + "' UNION ALL SELECT date(d,'+1 day') FROM days "
           "WHERE d < '" + to + "'), x AS (SELECT d, CAST(julianday(d) - 2440587.5 AS INTEGER) AS s, "
           "CAST(strftime('%w',d) AS INTEGER) AS w, CAST(strftime('%m',d) AS INTEGER) AS m, "
           "CAST(strftime('%d',d) AS INTEGER) AS dm, CAST(strftime('%Y',d) AS INTEGER) AS y, "
           "CAST(julianday(strftime('%Y-01-01',d)) - 2440587.5 AS INTEGER) AS jan FROM days) ";
}
// Needs a route r and a day x in scope; a negative start means none. Kind 1 counts days from the
// start, kind 2 weeks, kind 3 months from January, kind 4 blocks of seven days from the first day
// of a period of months. For kind 2, (reference + 10) % 7 is the weekday with Monday as 0, so
// weeks turn on Mondays: with a Wednesday start, the next Monday is (5 + 2) / 7 = week 1. The
// casts to INTEGER keep the divisions whole.
const char kFalls[] =
    "((r.kind = 1 AND (r.start < 0 OR x.s >= r.start) AND "
    "(x.s - CASE WHEN r.start < 0 THEN x.jan ELSE r.start END) % r.interval = r.phase) OR "
    "(r.kind = 2 AND r.parts > 0 AND r.emptyset = 0 AND (r.start < 0 OR x.s >= r.start) AND "
    "((x.s - CASE WHEN r.start < 0 THEN x.jan ELSE r.start END + "
    "((CASE WHEN r.start < 0 THEN x.jan ELSE r.start END) + 10) % 7) / 7) % r.interval = r.phase AND "
    "(r.weekdays >> x.w) & 1) OR "
    "(r.kind = 3 AND r.parts > 0 AND r.emptyset = 0 AND (x.m - 1) % r.interval = r.phase AND "
    "(r.monthdays >> (x.dm - 1)) & 1) OR "
    "(r.kind = 4 AND r.parts > 0 AND r.emptyset = 0 AND r.period > 0 AND "
    "(x.s - CAST(julianday(printf('%04d-%02d-01', x.y, ((x.m - 1) / r.period) * r.period + 1)) - 2440587.5 "
    "AS INTEGER)) / 7 = r.phase AND (r.weekdays >> x.w) & 1))";
// Follows a user column in both queries. It must name the user the test data works as, or SQLite
// picks other entries and routes.
const char kUsers[] = "IN ('','U1')";

// EXISTS gives a day once, however many entries or routes fall on it. The ascending order matters,
// since the test compares this list with BoldDays without sorting.
std::string DayStatesQuery(const Month& m) {
    return Days(m.from, m.to) + "SELECT x.d FROM x WHERE EXISTS (SELECT 1 FROM vplc WHERE day = x.d AND user " +
           kUsers + ") OR EXISTS (SELECT 1 FROM vspl r WHERE r.user " + kUsers + " AND " + kFalls + ") ORDER BY x.d";
}

std::string RangeQuery(const Month& m) {
    // The first half gives one row for each calendar entry of the month, the second one for each
    // route that falls on some day of it but has no entry there. The user test on the joined route
    // stands in the ON clause, so an entry whose route is not the user's still gives a row. NOT IN
    // needs vplc.route to be free of NULLs, as a single one would leave the second half empty.
    const std::string range = std::string(" BETWEEN '") + m.monthFrom + "' AND '" + m.monthTo + "'";
    return Days(m.monthFrom, m.monthTo) +
           "SELECT COALESCE(r.name, c.id, ''), COALESCE(r.description, ''), COALESCE(c.name, ''), "
           "COALESCE(c.street, ''), COALESCE(c.city, ''), COALESCE(t.name, ''), e.comment FROM vplc e "
           "LEFT JOIN cli c ON c.id = e.client LEFT JOIN vspl r ON r.id = e.route AND r.user " + kUsers +
           " LEFT JOIN vsty t ON t.id = e.type WHERE e.day" + range + " AND e.user " + kUsers +
           " UNION ALL SELECT r.name, r.description, '', '', '', '', '' FROM vspl r WHERE r.user " + kUsers +
           " AND r.id NOT IN (SELECT route FROM vplc WHERE day" + range + " AND user " + kUsers +
           ") AND EXISTS (SELECT 1 FROM x WHERE " + kFalls + ")";
}

// The bold days of the masks as yyyy-mm-dd, ascending.
std::vector<std::string> BoldDays(const Month& m, const uint32_t* masks) {
    // Bit d - 1 of masks[k] stands for day d of the k-th month, counted from the month of the
    // first day shown, not from the month switched to.
    std::vector<std::string> days;
    int year = m.firstYear, month = m.firstMonth;
    for (int k = 0; k < visitplan::kRefreshMonths; ++k) {
        for (int d = 1; d <= 31; ++d)
            if (masks[k] & (1u << (d - 1))) {
                char text[16];
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, d);
                days.push_back(text);
            }
        // December gives 12 % 12 + 1 = 1, and reaching January moves the year on: from 11/2026 the
        // masks run through 12/2026, 1/2027 and 2/2027.
        month = month % 12 + 1;
        if (month == 1) ++year;
    }
    return days;
}

std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Dropping empty lines loses no row of the range query: its columns come separated by
        // bars, so even a row of empty texts is not an empty line.
        if (!line.empty()) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

TEST(VisitPlanBench, SwitchingTheMonth) {
    MessageBoxRecorder boxes;
    SalesData data;  // today is 17.12.2026, user U1 of R1
    // The returned text goes to RunSqlite further down, so SQLite works on the plan written here.
    const std::string load = dayplanbench::WritePlan();

    CRecordsetMaster entries(&g_dbfVisitPlanCalendar), routes(&g_dbfVisitPlan);
    std::vector<double> ours;
    std::vector<std::vector<std::string>> ourDays, ourRows;
    for (const Month& m : kMonths) {
        const CDateTime from = visitplan::DateOnly(m.year, m.month, 1);
        const CDateTime to = visitplan::DateOnly(m.year, m.month, m.month == 2 ? 28 : 31);
        uint32_t masks[visitplan::kRefreshMonths] = {};
        std::vector<visitplan::RangeRow> rows;
        // One round is the whole switch: the criteria are set first, then the bold days and the
        // rows are worked out. Rounds repeat the same month, so the masks and rows left by the
        // last one stand for all.
        ours.push_back(bench::BestOf(kRounds, [&] {
            visitplan::SetRangeCriteria(entries, routes, from, to);
            visitplan::ComputeDayStates(routes, m.firstYear, m.firstMonth, m.firstDay, visitplan::kRefreshMonths,
                                        masks);
            rows = visitplan::RangeRows(entries, routes, from, to);
        }));
        ourDays.push_back(BoldDays(m, masks));
        std::vector<std::string> shown;
        // The fields are joined in the column order of RangeQuery with the bar that the sqlite3
        // shell puts between columns, so whole lines can be compared. A change to either order
        // needs the other.
        for (const visitplan::RangeRow& r : rows)
            shown.push_back(bench::Narrow(std::wstring(r.id.Text()) + L"|" + r.route.Text() + L"|" + r.client.Text() +
                                          L"|" + r.street.Text() + L"|" + r.city.Text() + L"|" + r.visitType.Text() +
                                          L"|" + r.comment.Text()));
        // RangeQuery has no ORDER BY, so both sides are sorted before they are compared.
        std::sort(shown.begin(), shown.end());
        ourRows.push_back(shown);
    }

    ScratchDir dir;
    std::string queries;
    // Two queries a month, days before rows: month i has its timings at 2 * i and 2 * i + 1.
    for (const Month& m : kMonths) queries += DayStatesQuery(m) + "\n" + RangeQuery(m) + "\n";
    const benchkit::SqliteRun run = benchkit::RunSqlite(dir, L"visit_plan", load, queries, kRounds);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_EQ(2 * std::size(kMonths), run.queries.size());

    for (size_t i = 0; i < std::size(kMonths); ++i) {
        const Month& m = kMonths[i];
        std::string out;
        // The queries run once more, untimed, to get their output. The SQL stands in double quotes
        // for the shell because it is full of single quotes, so it must hold no double quote,
        // dollar sign or backtick.
        ASSERT_EQ(0, RunHostCommand("sqlite3 '" + run.database + "' \"" + DayStatesQuery(m) + "\"", &out));
        EXPECT_EQ(Lines(out), ourDays[i]) << "bold days of " << m.month << "/" << m.year;
        out.clear();
        ASSERT_EQ(0, RunHostCommand("sqlite3 '" + run.database + "' \"" + RangeQuery(m) + "\"", &out));
        std::vector<std::string> theirs = Lines(out);
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(theirs, ourRows[i]) << "rows of " << m.month << "/" << m.year;
        const double sqlite = run.queries[2 * i].median + run.queries[2 * i + 1].median;
        std::printf("month %d/%d: %zu bold days, %zu rows; ours %.1f ms, SQLite %.1f ms (days %.1f + rows %.1f), "
                    "ratio %.2f\n",
                    m.month, m.year, ourDays[i].size(), ourRows[i].size(), ours[i] * 1000, sqlite * 1000,
                    run.queries[2 * i].median * 1000, run.queries[2 * i + 1].median * 1000,
                    sqlite > 0 ? ours[i] / sqlite : 0.0);
    }
}

}  // namespace
