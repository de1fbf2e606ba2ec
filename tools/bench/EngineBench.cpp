// The table engine over the large demo data set, beside SQLite on the same
// rows: opening every catalogue table, filters and sorts of the client, price
// row and order line tables as the lists run them (a view filled, then sorted).
//
// The data set is the one palvor_demo_data --large writes (into a scratch
// folder, or the folder named by PALVOR_LARGE_DATA). The rows the queries read
// are copied from the engine's tables into an SQLite database on the host; each
// round runs the engine's queries here, then SQLite's in a small host program
// (engine_sqlite.c, built with the host's gcc and libsqlite3) that times each
// query from prepare to its last row. Medians of interleaved rounds are
// printed with their ratios; the row counts of both sides must agree.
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

namespace {

constexpr int kRounds = 5;
constexpr int kOrderPcs = 15;
constexpr int kLineProduct = 9;

double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

std::string Utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string Sql(const wchar_t* text) {
    std::string out = "'";
    for (char c : Utf8(text)) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Writes the large data set with the demo data generator beside this program.
bool Generate(const std::wstring& folder) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring tools = self;
    tools = tools.substr(0, tools.rfind(L'\\'));  // ...\tools\bench
    tools = tools.substr(0, tools.rfind(L'\\'));
    std::wstring command = L"\"" + tools + L"\\demodata\\palvor_demo_data.exe\" \"" + folder + L"\" --large";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code == 0;
}

struct Timing {
    std::vector<double> engine, sqlite, sqliteCzech;
    long engineRows = -1, sqliteRows = -1;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A view of the table's rows that pass the criterion (none: all), sorted by the column when >= 0.
long View(CDatabaseFile& table, int filterColumn, std::unique_ptr<CCriteria> criterion, int sortColumn) {
    CRecordsetMaster m(&table);
    if (criterion) m.SetCriteria(filterColumn, std::move(criterion), 0, false);
    const int n = m.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    if (sortColumn >= 0) m.SortSlotByColumn(0, sortColumn, 0);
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
        ASSERT_TRUE(Generate(folder));
        std::printf("large data set written in %.1f s\n", Now() - start);
    }
    const std::wstring data = folder + L"\\data\\";

    // The same rows for SQLite, read through the engine.
    ASSERT_TRUE(OpenAllTables(data.c_str()));
    std::string sql = "PRAGMA journal_mode=OFF;\nBEGIN;\nCREATE TABLE client (name TEXT);\n"
                      "CREATE TABLE price (product TEXT);\nCREATE TABLE line (product TEXT, quantity REAL);\n";
    auto dump = [&](CDatabaseFile& table, const char* insert, int a, int b) {
        CRecordsetMaster m(&table);
        for (bool on = m.MoveFirst(); on; on = m.MoveNext()) {
            sql += insert + Sql(m.GetField(a).GetTextPtr());
            if (b >= 0) sql += "," + Utf8(m.GetField(b).GetTextPtr());
            sql += ");\n";
        }
    };
    dump(g_dbfClient, "INSERT INTO client VALUES (", CDbfClient::kName, -1);
    dump(g_dbfPriceListDetail, "INSERT INTO price VALUES (", CDbfPriceListDetail::kIdProduct, -1);
    dump(g_dbfOrderDetail, "INSERT INTO line VALUES (", kLineProduct, kOrderPcs);
    sql += "COMMIT;\n";
    const int clients = g_dbfClient.FileRowCount(), prices = g_dbfPriceListDetail.FileRowCount(),
              lines = g_dbfOrderDetail.FileRowCount();
    ASSERT_TRUE(CloseAllTables());
    std::printf("rows: %d clients, %d price rows, %d order lines\n", clients, prices, lines);

    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::wstring load = scratch.File(L"load.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    const std::string db = UnixPathOf(scratch.File(L"engine.sqlite"));
    const std::string program = UnixPathOf(scratch.File(L"engine_sqlite"));
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/engine_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));

    const char* const names[] = {"open",       "client_filter", "client_sort", "price_filter",
                                 "price_sort", "line_sort",     "line_filter"};
    std::map<std::string, Timing> timings;
    for (int round = 0; round < kRounds; ++round) {
        // The engine.
        double start = Now();
        ASSERT_TRUE(OpenAllTables(data.c_str()));
        timings["open"].engine.push_back(Now() - start);
        timings["open"].engineRows = 0;
        auto time = [&](const char* name, auto&& query) {
            const double begin = Now();
            const long rows = query();
            timings[name].engine.push_back(Now() - begin);
            timings[name].engineRows = rows;
        };
        time("client_filter", [] {
            return View(g_dbfClient, CDbfClient::kName, std::make_unique<CCriteriaString>(L"*brno*", CCriteria::kMatches), -1);
        });
        time("client_sort", [] { return View(g_dbfClient, -1, nullptr, CDbfClient::kName); });
        time("price_filter", [] {
            return View(g_dbfPriceListDetail, CDbfPriceListDetail::kIdProduct,
                        std::make_unique<CCriteriaString>(L"*0012*", CCriteria::kMatches), -1);
        });
        time("price_sort", [] { return View(g_dbfPriceListDetail, -1, nullptr, CDbfPriceListDetail::kIdProduct); });
        time("line_sort", [] { return View(g_dbfOrderDetail, -1, nullptr, kLineProduct); });
        time("line_filter", [] {
            return View(g_dbfOrderDetail, kOrderPcs, std::make_unique<CCriteriaDouble>(10, CCriteria::kGreater), -1);
        });
        ASSERT_TRUE(CloseAllTables());

        // SQLite, right after, on the same rows.
        std::string out;
        ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "'", &out));
        size_t at = 0;
        for (std::string line; at < out.size(); at = out.find('\n', at) + 1) {
            line = out.substr(at, out.find('\n', at) - at);
            char name[64];
            double seconds = 0;
            long rows = 0;
            long long sum = 0;
            if (std::sscanf(line.c_str(), "%63s %lf %ld %lld", name, &seconds, &rows, &sum) != 4) continue;
            std::string key = name;
            const bool czech = key == "client_sort_cs";
            if (czech) key = "client_sort";
            (czech ? timings[key].sqliteCzech : timings[key].sqlite).push_back(seconds);
            timings[key].sqliteRows = rows;
            if (out.find('\n', at) == std::string::npos) break;
        }
    }

    std::printf("median of %d interleaved rounds (SQLite 3 on the host, same rows; times from prepare to the last "
                "row)\n",
                kRounds);
    std::printf("%-46s %10s %10s %7s\n", "", "engine ms", "SQLite ms", "ratio");
    const char* const labels[] = {"open every catalogue table",     "clients, name contains \"brno\"",
                                  "clients sorted by name",         "price rows, product contains \"0012\"",
                                  "price rows sorted by product",   "order lines sorted by product",
                                  "order lines with quantity > 10"};
    for (size_t i = 0; i < std::size(names); ++i) {
        Timing& t = timings[names[i]];
        const double engine = Median(t.engine), sqlite = Median(t.sqlite);
        std::printf("%-46s %10.2f %10.2f %7.2f   (%ld rows)\n", labels[i], engine * 1000, sqlite * 1000,
                    sqlite > 0 ? engine / sqlite : 0, t.engineRows);
        if (!t.sqliteCzech.empty()) {
            const double czech = Median(t.sqliteCzech);
            std::printf("%-46s %10s %10.2f %7.2f   (SQLite with a cs_CZ strcoll collation)\n", "", "",
                        czech * 1000, engine / czech);
        }
        if (i > 0) {
            EXPECT_EQ(t.sqliteRows, t.engineRows) << names[i];
        }
    }
}
