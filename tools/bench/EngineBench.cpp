// The table engine over the large demo data set, beside SQLite on the same
// rows: opening every catalogue table, filters and sorts of the client, price
// row and order line tables as the lists run them (a view filled, then sorted).
//
// The data set is the one palvor_demo_data --large writes (into a scratch
// folder, or the folder named by PALVOR_LARGE_DATA). The three tables the
// queries read are copied whole (every column of every row) from the engine's
// tables into an SQLite database on the host. SQLite answers in a host program
// (engine_sqlite.c, built with the host's gcc, libsqlite3 and ICU) that stays
// running through every round, so that neither side pays for starting the
// other; it sorts texts under ICU's Czech collation, as the engine does.
// Rounds interleave: the engine's queries here, then SQLite's; a first round
// warms both and is not counted. Each query's row count and the order of its
// rows (the sort key of each row in turn, or the row of each in turn for a
// filter) must agree on both sides; medians are printed with their ratios.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/TableCatalogue.h"
#include "tests/support/TestFiles.h"
#include "tools/bench/BenchData.h"

namespace {

using benchkit::Median;
using benchkit::Now;
using benchkit::Sql;
using benchkit::Utf8;

constexpr int kRounds = 5;
constexpr int kOrderPcs = 15;
constexpr int kLineProduct = 9;

struct Timing {
    std::vector<double> engine, sqlite;
    long engineRows = -1, sqliteRows = -1;
    std::string engineOrder, sqliteOrder;
};

constexpr const wchar_t* kClientPattern = L"brno";
constexpr const wchar_t* kPricePattern = L"12";
constexpr double kQuantity = 200;

uint64_t HashText(uint64_t h, const std::string& text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h ^ '\n';
}

// A view of the table's rows that pass the criterion (none: all), sorted by the column when >= 0, timed
// from the criterion to the sorted view; then, untimed, the hash of its order as engine_sqlite.c makes it:
// the sort column's text of each row in turn, or each row's number (from 1) for an unsorted view.
long View(CDatabaseFile& table, int filterColumn, std::unique_ptr<CCriteria> criterion, int sortColumn,
          double* seconds, std::string* order) {
    const double start = Now();
    CRecordsetMaster m(&table);
    if (criterion) m.SetCriteria(filterColumn, std::move(criterion), 0, false);
    const int n = m.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    if (sortColumn >= 0) m.SortSlotByColumn(0, sortColumn, 0);
    *seconds = Now() - start;
    uint64_t hash = 1469598103934665603ull;
    for (bool on = m.MoveFirst(); on; on = m.MoveNext())
        hash = HashText(hash, sortColumn >= 0 ? Utf8(m.GetField(sortColumn).GetTextPtr())
                                              : std::to_string(m.RecordIndex() + 1));
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(hash));
    *order = text;
    return n;
}

}  // namespace

TEST(Bench, TableEngineBesideSQLiteOnTheLargeDataSet) {
    ScratchDir scratch;
    std::wstring folder;
    if (const char* given = std::getenv("PALVOR_LARGE_DATA")) {
        folder.assign(given, given + std::strlen(given));
    } else {
        folder = scratch.File(L"large");
        const double start = Now();
        ASSERT_TRUE(benchkit::Generate(folder));
        std::printf("large data set written in %.1f s\n", Now() - start);
    }
    const std::wstring data = folder + L"\\data\\";

    // The same rows for SQLite, read through the engine.
    ASSERT_TRUE(OpenAllTables(data.c_str()));
    std::string sql = "PRAGMA journal_mode=OFF;\nBEGIN;\n";
    benchkit::DumpTable(g_dbfClient, "client", sql);
    benchkit::DumpTable(g_dbfPriceListDetail, "price", sql);
    benchkit::DumpTable(g_dbfOrderDetail, "line", sql);
    sql += "COMMIT;\n";
    const int clients = g_dbfClient.FileRowCount(), prices = g_dbfPriceListDetail.FileRowCount(),
              lines = g_dbfOrderDetail.FileRowCount();
    ASSERT_TRUE(CloseAllTables());
    std::printf("rows: %d clients, %d price rows, %d order lines (every column in SQLite too)\n", clients, prices,
                lines);

    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::wstring load = scratch.File(L"load.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    sql.clear();
    sql.shrink_to_fit();
    const std::string db = UnixPathOf(scratch.File(L"engine.sqlite"));
    const std::string program = UnixPathOf(scratch.File(L"engine_sqlite"));
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/engine_sqlite.c' -lsqlite3 -licui18n -licuuc"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));

    // SQLite's program waits for each round's go file.
    const std::wstring rounds = scratch.File(L"rounds");
    ASSERT_TRUE(CreateDirectoryW(rounds.c_str(), nullptr));
    char quantity[32];
    std::snprintf(quantity, sizeof quantity, "%g", kQuantity);
    ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "' '" + UnixPathOf(rounds) + "' " +
                                std::to_string(kRounds + 1) + " '" + Utf8(kClientPattern) + "' '" +
                                Utf8(kPricePattern) + "' " + quantity + " " + std::to_string(CDbfClient::kName) +
                                " " + std::to_string(CDbfPriceListDetail::kIdProduct) + " " +
                                std::to_string(kLineProduct) + " " + std::to_string(kOrderPcs) + " > '" +
                                UnixPathOf(scratch.File(L"engine_sqlite.log")) + "' 2>&1 &"));

    const char* const names[] = {"open",       "client_filter", "client_sort", "price_filter",
                                 "price_sort", "line_sort",     "line_filter"};
    std::map<std::string, Timing> timings;
    const std::wstring clientPattern = std::wstring(L"*") + kClientPattern + L"*";
    const std::wstring pricePattern = std::wstring(L"*") + kPricePattern + L"*";
    for (int round = 0; round <= kRounds; ++round) {
        // The engine.
        const bool counted = round > 0;  // the first round warms both sides
        double start = Now();
        ASSERT_TRUE(OpenAllTables(data.c_str()));
        if (counted) timings["open"].engine.push_back(Now() - start);
        timings["open"].engineRows = 0;
        auto time = [&](const char* name, auto&& query) {
            double seconds = 0;
            std::string order;
            const long rows = query(&seconds, &order);
            Timing& t = timings[name];
            if (counted) t.engine.push_back(seconds);
            t.engineRows = rows;
            t.engineOrder = order;
        };
        time("client_filter", [&](double* s, std::string* o) {
            return View(g_dbfClient, CDbfClient::kName,
                        std::make_unique<CCriteriaString>(clientPattern.c_str(), CCriteria::kMatches), -1, s, o);
        });
        time("client_sort", [](double* s, std::string* o) { return View(g_dbfClient, -1, nullptr, CDbfClient::kName, s, o); });
        time("price_filter", [&](double* s, std::string* o) {
            return View(g_dbfPriceListDetail, CDbfPriceListDetail::kIdProduct,
                        std::make_unique<CCriteriaString>(pricePattern.c_str(), CCriteria::kMatches), -1, s, o);
        });
        time("price_sort", [](double* s, std::string* o) {
            return View(g_dbfPriceListDetail, -1, nullptr, CDbfPriceListDetail::kIdProduct, s, o);
        });
        time("line_sort", [](double* s, std::string* o) { return View(g_dbfOrderDetail, -1, nullptr, kLineProduct, s, o); });
        time("line_filter", [](double* s, std::string* o) {
            return View(g_dbfOrderDetail, kOrderPcs, std::make_unique<CCriteriaDouble>(kQuantity, CCriteria::kGreater),
                        -1, s, o);
        });
        ASSERT_TRUE(CloseAllTables());

        // SQLite, right after, on the same rows.
        const std::wstring go = rounds + L"\\go." + std::to_wstring(round);
        const std::wstring done = rounds + L"\\done." + std::to_wstring(round);
        ASSERT_TRUE(WriteFileBytes(go, "", 0));
        const double waitFrom = Now();
        while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES) {
            ASSERT_LT(Now() - waitFrom, 600.0) << "SQLite's round " << round << " did not end";
            Sleep(1);
        }
        std::vector<unsigned char> bytes = ReadFileBytes(done);
        std::string out(bytes.begin(), bytes.end());
        size_t at = 0;
        while (at < out.size()) {
            size_t end = out.find('\n', at);
            if (end == std::string::npos) end = out.size();
            char name[64], order[32];
            double seconds = 0;
            long rows = 0;
            if (std::sscanf(out.substr(at, end - at).c_str(), "%63s %lf %ld %31s", name, &seconds, &rows, order) == 4) {
                Timing& t = timings[name];
                if (counted) t.sqlite.push_back(seconds);
                t.sqliteRows = rows;
                t.sqliteOrder = order;
            }
            at = end + 1;
        }
    }

    std::printf("median of %d interleaved rounds after a warm-up round (SQLite 3 on the host, the same full rows, "
                "ICU \"cs\" collation; times from prepare to the last row)\n",
                kRounds);
    std::printf("%-46s %10s %11s %7s %6s\n", "", "engine ms", "SQLite ms", "ratio", "order");
    const std::string labels[] = {"open every catalogue table",
                                  "clients, name contains \"" + Utf8(kClientPattern) + "\"",
                                  "clients sorted by name",
                                  "price rows, product contains \"" + Utf8(kPricePattern) + "\"",
                                  "price rows sorted by product",
                                  "order lines sorted by product",
                                  "order lines with quantity > 200"};
    const int totals[] = {0, clients, clients, prices, prices, lines, lines};
    for (size_t i = 0; i < std::size(names); ++i) {
        Timing& t = timings[names[i]];
        const double engine = Median(t.engine), sqlite = Median(t.sqlite);
        const bool sameOrder = i == 0 || t.engineOrder == t.sqliteOrder;
        std::printf("%-46s %10.2f %11.3f %7.2f %6s", labels[i].c_str(), engine * 1000, sqlite * 1000,
                    sqlite > 0 ? engine / sqlite : 0, i == 0 ? "" : sameOrder ? "same" : "DIFF");
        if (i > 0) std::printf("   (%ld rows, %.1f%%)", t.engineRows, totals[i] ? 100.0 * t.engineRows / totals[i] : 0);
        std::printf("\n");
        if (i > 0) {
            EXPECT_EQ(t.sqliteRows, t.engineRows) << names[i];
            EXPECT_TRUE(sameOrder) << names[i];
        }
    }
}
