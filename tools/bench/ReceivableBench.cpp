// The receivables list over 100,000 receivables of 20,000 clients (groups of
// ten: an organisation and its nine branches): for every combination of the
// four status boxes and the three acknowledgement radios the list's filter is
// applied, its rows gathered and its totals summed, as a refill of the list
// does; then one client's page with its parent's and every branch's rows.
// Beside it SQLite answers the same filters and sums over the same rows in
// the same run (tools/bench/receivables_sqlite.c, built with the host's gcc
// and libsqlite3). Prints both times and their ratio (aim: at most 1.5 for
// each refill); the counts and totals must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "documents/ReceivableRules.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tools/bench/BenchData.h"
#include "tools/bench/BenchKit.h"

namespace {

using namespace bench;
using receivables::Filter;

constexpr int kClients = 20000;
constexpr int kGroup = 10;
constexpr int kRows = 100000;
constexpr int kRuns = 3;

// A day counted from today (17.12.2026 in the fixture), as the table takes it and as SQLite keeps it.
struct Day {
    std::wstring dbf;  // "d.m.yyyy hh:mm:ss"
    std::string iso;   // "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"
};
Day DayFromToday(int offset, int hour) {
    SYSTEMTIME t = {};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 17;
    FILETIME file = {};
    SystemTimeToFileTime(&t, &file);
    ULARGE_INTEGER at;
    at.LowPart = file.dwLowDateTime;
    at.HighPart = file.dwHighDateTime;
    at.QuadPart += static_cast<long long>(offset) * 864000000000LL + static_cast<long long>(hour) * 36000000000LL;
    file.dwLowDateTime = at.LowPart;
    file.dwHighDateTime = at.HighPart;
    FileTimeToSystemTime(&file, &t);
    wchar_t dbf[32];
    char iso[32];
    swprintf(dbf, 32, L"%d.%d.%d %02d:00:00", t.wDay, t.wMonth, t.wYear, t.wHour);
    if (hour)
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:00:00", t.wYear, t.wMonth, t.wDay, t.wHour);
    else
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
    return {dbf, iso};
}

std::wstring Money(double value) {
    wchar_t text[32];
    swprintf(text, 32, L"%.2f", value);
    return text;
}

struct Answer {
    double seconds = 0;
    long rows = 0;
    double total = 0, notPaid = 0;
};

// One refill of the list: the filter applied, the rows it leaves gathered, their totals summed.
Answer Refill(const Filter& filter) {
    Answer best;
    best.seconds = 1e9;
    for (int r = 0; r < kRuns; ++r) {
        const double start = Now();
        // As the list does: a client's rows come from a slot of their own, found by client.
        const int source = receivables::ClientRowsSlot(g_rsReceivable, filter, 1);
        const int rows = g_rsReceivable.BuildSortSlot(0, source);
        const receivables::Totals totals = receivables::SumView(g_rsReceivable);
        const double took = Now() - start;
        g_rsReceivable.SetCriteria(-1, nullptr, 0, true);
        g_rsReceivable.FreeSortSlot(-1);
        if (took < best.seconds) best = {took, rows, totals.total, totals.notPaid};
        EXPECT_EQ(rows, totals.rows);
    }
    return best;
}

TEST(ReceivableBench, EveryBoxAndRadioCombinationAndOneClientsPage) {
    MessageBoxRecorder boxes;
    SalesData data;
    std::string sql = "BEGIN;\nCREATE TABLE cli(idclient TEXT PRIMARY KEY, idparent TEXT);\n"
                      "CREATE TABLE recv(idclient TEXT, total REAL, notpaid REAL, due TEXT, paid TEXT, notacked INT);\n";
    {
        benchkit::RowWriter clients(g_dbfClient), rows(g_dbfReceivable);
        for (int c = 0; c < kClients; ++c) {
            const std::wstring id = Id(L"C%05d", c), parent = c % kGroup ? Id(L"C%05d", c - c % kGroup) : L"";
            clients.Row({{CDbfClient::kIdClient, id}, {CDbfClient::kIdParent, parent}});
            sql += "INSERT INTO cli VALUES(" + Quoted(id) + "," + Quoted(parent) + ");\n";
        }
        for (int r = 0; r < kRows; ++r) {
            using Col = CDbfReceivable::Column;
            const std::wstring client = Id(L"C%05d", r % kClients);
            const double total = 10 + (r % 997) * 1.37;
            // Due within a month either side of today, a few without a due date; a third paid, some late,
            // some early; of the unpaid ones every other one partly paid.
            const bool noDue = r % 50 == 7;
            const Day due = DayFromToday((r * 37) % 61 - 30, 0);
            const bool paid = r % 3 == 0;
            const Day paidOn = DayFromToday((r * 37) % 61 - 30 + (r % 5) - 2, 15);
            const double notPaid = paid ? 0 : (r % 2 ? total : total / 2);
            const int notAcked = r % 4 == 0 ? 1 : 0;
            rows.Row({{Col::kIdClient, client}, {Col::kTotal, Money(total)}, {Col::kNotPaid, Money(notPaid)},
                      {Col::kDateDue, noDue ? L"" : due.dbf}, {Col::kDatePaid, paid ? paidOn.dbf : L""},
                      {Col::kNotAcked, std::to_wstring(notAcked)}});
            char row[256];
            std::snprintf(row, sizeof row, "INSERT INTO recv VALUES('%s',%s,%s,'%s','%s',%d);\n",
                          Narrow(client).c_str(), Narrow(Money(total)).c_str(), Narrow(Money(notPaid)).c_str(),
                          noDue ? "" : due.iso.c_str(), paid ? paidOn.iso.c_str() : "", notAcked);
            sql += row;
        }
        ASSERT_EQ(0, clients.failed);
        ASSERT_EQ(0, rows.failed);
    }
    sql += "CREATE INDEX recv_client ON recv(idclient);\nCREATE INDEX cli_parent ON cli(idparent);\nCOMMIT;\n";
    data.Touch(g_dbfClient);
    data.Touch(g_dbfReceivable);
    data.Commit();

    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::string db = UnixPathOf(data.File(L"receivables.sqlite"));
    const std::wstring load = data.File(L"receivables.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    const std::string program = UnixPathOf(data.File(L"receivables_sqlite"));
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/receivables_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));
    // A branch in the middle: its page lists the organisation's rows and its nine branches'.
    const std::wstring client = Id(L"C%05d", 12345), parent = Id(L"C%05d", 12340);
    std::string out;
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' 2026-12-17 " + std::to_string(kRuns) + " " +
                                    Narrow(client) + " " + Narrow(parent),
                                &out));
    std::map<std::string, Answer> sqlite;
    {
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            // "combo MASK ACK seconds rows total notpaid" or "page seconds rows total notpaid"
            std::istringstream fields(line);
            std::string key, part;
            fields >> key;
            if (key == "combo") for (int i = 0; i < 2 && fields >> part; ++i) key += " " + part;
            Answer a;
            ASSERT_TRUE(fields >> a.seconds >> a.rows >> a.total >> a.notPaid) << line;
            sqlite[key] = a;
        }
    }

    const char* const statusNames[] = {"on time", "late", "unpaid", "overdue"};
    const char* const ackNames[] = {"all", "acked", "not acked"};
    std::printf("%-44s %6s %10s %10s %7s\n", "refill (boxes / radio)", "rows", "list ms", "SQLite ms", "ratio");
    double worst = 0;
    for (int mask = 0; mask < 16; ++mask) {
        for (int ack = 0; ack < 3; ++ack) {
            Filter filter;
            std::string boxesText;
            for (int s = 0; s < receivables::kStatusCount; ++s) {
                filter.status[s] = (mask & (1 << s)) != 0;
                if (filter.status[s]) boxesText += std::string(boxesText.empty() ? "" : ",") + statusNames[s];
            }
            filter.ack = static_cast<receivables::Acknowledgement>(ack);
            const Answer list = Refill(filter);
            const std::string key = "combo " + std::to_string(mask) + " " + std::to_string(ack);
            ASSERT_TRUE(sqlite.count(key)) << key << "\n" << out;
            const Answer& theirs = sqlite[key];
            const std::string label = (boxesText.empty() ? "none" : boxesText) + " / " + ackNames[ack];
            EXPECT_EQ(theirs.rows, list.rows) << label;
            EXPECT_NEAR(theirs.total, list.total, 0.005) << label;
            EXPECT_NEAR(theirs.notPaid, list.notPaid, 0.005) << label;
            const double ratio = list.seconds / theirs.seconds;
            worst = std::max(worst, ratio);
            std::printf("%-44s %6ld %10.2f %10.2f %7.2f\n", label.c_str(), list.rows, list.seconds * 1000,
                        theirs.seconds * 1000, ratio);
        }
    }
    Filter page;
    page.clientKey = client.c_str();
    page.parentKey = parent.c_str();
    page.includeBranches = true;
    const Answer list = Refill(page);
    const Answer& theirs = sqlite["page"];
    EXPECT_EQ(theirs.rows, list.rows) << "one client's page";
    EXPECT_EQ(kGroup * kRows / kClients, list.rows) << "the organisation's and its branches' rows";
    EXPECT_NEAR(theirs.total, list.total, 0.005);
    EXPECT_NEAR(theirs.notPaid, list.notPaid, 0.005);
    std::printf("%-44s %6ld %10.2f %10.2f %7.2f\n", "one client's page with its branches", list.rows, list.seconds * 1000,
                theirs.seconds * 1000, list.seconds / theirs.seconds);
    std::printf("worst refill ratio list/SQLite: %.2f (aim: at most 1.5)\n", worst);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
