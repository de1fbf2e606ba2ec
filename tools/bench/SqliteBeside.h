// SQLite beside the table engine: the benchmark's rows loaded into a database
// file, then each line of a query text run a number of rounds through the C API
// (sqlite_queries.c, built on the host with ICU's collations).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace benchkit {

struct SqliteQuery {
    int rows = 0;
    double median = 0, worst = 0;  // seconds
};

struct SqliteRun {
    std::string database;              // the database file's Unix path, for further queries
    std::vector<SqliteQuery> queries;  // one per line of the query text
    std::string failure;               // the step that failed; empty when all ran
};

// folder: anything with File(name) giving a Windows path in a scratch folder; stem names the files written there.
template <typename Folder>
SqliteRun RunSqlite(const Folder& folder, const std::wstring& stem, const std::string& loadSql,
                    const std::string& querySql, int rounds) {
    SqliteRun run;
    const std::wstring load = folder.File((stem + L".sql").c_str()),
                       query = folder.File((stem + L"_queries.sql").c_str());
    if (!WriteFileBytes(load, loadSql.data(), loadSql.size()) ||
        !WriteFileBytes(query, querySql.data(), querySql.size())) {
        run.failure = "writing the SQL files";
        return run;
    }
    run.database = UnixPathOf(folder.File((stem + L".sqlite").c_str()));
    if (RunHostCommand("sqlite3 '" + run.database + "' < '" + UnixPathOf(load) + "'") != 0) {
        run.failure = "loading the rows into sqlite3";
        return run;
    }
    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::string program = UnixPathOf(folder.File(L"sqlite_queries"));
    if (RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                       "/tools/bench/sqlite_queries.c' -lsqlite3 -licui18n -licuuc") != 0) {
        run.failure = "building sqlite_queries.c";
        return run;
    }
    std::string out;
    if (RunHostCommand("'" + program + "' '" + run.database + "' " + std::to_string(rounds) + " '" +
                           UnixPathOf(query) + "'",
                       &out) != 0) {
        run.failure = "running the queries";
        return run;
    }
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        SqliteQuery q;
        if (std::sscanf(out.substr(at, end - at).c_str(), "%d %lf %lf", &q.rows, &q.median, &q.worst) == 3)
            run.queries.push_back(q);
        at = end + 1;
    }
    return run;
}

}  // namespace benchkit
