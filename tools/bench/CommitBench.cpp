// Commits on the large demo data set, beside SQLite doing the same changes on
// the same rows, each in one transaction (rollback journal, synchronous FULL):
// one changed row of the order lines, 100 order lines appended with memo
// texts, a set of five large tables with three changed rows each, and a
// close of every table with nothing changed (which must write no file).
//
// The five tables (the order lines and the four largest others) are copied
// whole, every column of every row, into an SQLite database on the host.
// Each round runs the engine's commits in a process of their own
// (bench_commit_engine, whose peak working set is that of the commits), then
// SQLite's (commit_sqlite.c, built with the host's gcc and libsqlite3); a
// first round warms both and is not counted. Medians and worst of the rounds
// are printed with their ratios.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "database/DatabaseFileDBF.h"
#include "database/RecordsetMaster.h"
#include "tables/OrderTables.h"
#include "tables/TableCatalogue.h"
#include "tests/support/TestFiles.h"
#include "tools/bench/BenchData.h"

namespace {

using benchkit::Median;
using benchkit::Sql;
using benchkit::Worst;

constexpr int kRounds = 5;

struct Target {
    CDatabaseFileDBF* table;
    std::string code;
    int column = -1;  // the text column the rounds change
    int rows = 0;
    int columns = 0;
};

std::string Name(const Target& t) { return "\"" + t.code + "\""; }

int Pick(int round, int salt, int rows) { return int((uint64_t(round) * 7919 + uint64_t(salt) * 104729 + 13) % rows); }

// The first text column long enough for the rounds' marks.
int TextColumn(CDatabaseFile& t) {
    for (int c = 0; c < t.Definition()->fieldCount; ++c) {
        auto* d = reinterpret_cast<const FIELD_DESCRIPTOR*>(t.GetFieldInfo(c, CDatabaseFile::kInfoDescriptor));
        if (d->type == 'C' && d->length >= 8) return c;
    }
    return -1;
}

int MemoColumn(CDatabaseFile& t) {
    for (int c = 0; c < t.Definition()->fieldCount; ++c)
        if (FieldTypeCode(t.InternalType(c)) == FT_MEMO) return c;
    return -1;
}

std::string Mark(const std::string& text) { return "'" + text + "'"; }

// The round's changes for SQLite, one file per transaction.
std::map<std::string, std::string> SqliteRound(const std::vector<Target>& targets, int round, int memoColumn) {
    const std::string tag = std::to_string(round);
    const Target& lines = targets[0];
    auto update = [&](const Target& t, int salt, const std::string& mark) {
        return "UPDATE " + Name(t) + " SET c" + std::to_string(t.column) + " = " + Mark(mark) +
               " WHERE rowid = " + std::to_string(Pick(round, salt, t.rows) + 1) + ";\n";
    };
    std::map<std::string, std::string> files;
    files["one_row"] = "BEGIN;\n" + update(lines, 0, "O" + tag) + "COMMIT;\n";
    std::string append = "BEGIN;\n";
    for (int i = 0; i < 100; ++i) {
        append += "INSERT INTO " + Name(lines) + " SELECT ";
        for (int c = 0; c < lines.columns; ++c) {
            if (c) append += ", ";
            if (c == lines.column)
                append += Mark("A" + tag + "-" + std::to_string(i));
            else if (c == memoColumn)
                append += Sql((L"Poznámka k řádku " + std::to_wstring(i) + L" kola " + std::to_wstring(round)).c_str());
            else
                append += "c" + std::to_string(c);
        }
        append += " FROM " + Name(lines) + " WHERE rowid = 1;\n";
    }
    files["append_100"] = append + "COMMIT;\n";
    std::string five = "BEGIN;\n";
    for (const Target& t : targets)
        for (int k = 0; k < 3; ++k) five += update(t, k + 1, "F" + tag + "-" + std::to_string(k));
    files["five_tables"] = five + "COMMIT;\n";
    return files;
}

// "name value" lines.
std::map<std::string, double> Parse(const std::string& text) {
    std::map<std::string, double> values;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        char name[64];
        double value = 0;
        if (std::sscanf(text.substr(at, end - at).c_str(), "%63s %lf", name, &value) == 2) values[name] = value;
        at = end + 1;
    }
    return values;
}

}  // namespace

TEST(Bench, CommitsBesideSQLiteOnTheLargeDataSet) {
    ScratchDir scratch;
    const std::wstring folder = scratch.File(L"large");
    ASSERT_TRUE(benchkit::Generate(folder));
    const std::wstring data = folder + L"\\data\\";

    ASSERT_TRUE(OpenAllTables(data.c_str()));
    std::vector<Target> targets;
    std::vector<CDatabaseFileDBF*> others;
    for (const CatalogueEntry& e : g_tableCatalogue) {
        auto* dbf = static_cast<CDatabaseFileDBF*>(e.table);
        if (e.table != &g_dbfOrderDetail && e.table->IsKindOf("CDatabaseFileDBF") && e.table->IsOpen() &&
            e.table->Definition()->code && TextColumn(*e.table) >= 0)
            others.push_back(dbf);
    }
    std::sort(others.begin(), others.end(),
              [](CDatabaseFileDBF* a, CDatabaseFileDBF* b) { return a->FileRowCount() > b->FileRowCount(); });
    others.insert(others.begin(), &g_dbfOrderDetail);
    others.resize(5);
    for (CDatabaseFileDBF* t : others) {
        Target target{t, benchkit::Utf8(t->Definition()->code), TextColumn(*t), t->FileRowCount(),
                      t->Definition()->fieldCount};
        ASSERT_GT(target.rows, 0) << target.code;
        targets.push_back(target);
    }
    const int memoColumn = MemoColumn(g_dbfOrderDetail);
    ASSERT_GE(memoColumn, 0);
    std::string sql = "PRAGMA journal_mode=OFF;\nBEGIN;\n";
    for (Target& t : targets) benchkit::DumpTable(*t.table, t.code, sql);
    sql += "COMMIT;\n";
    ASSERT_TRUE(CloseAllTables());

    const char* src = std::getenv("PALVOR_TEST_SOURCE");
    const std::wstring load = scratch.File(L"load.sql");
    ASSERT_TRUE(WriteFileBytes(load, sql.data(), sql.size()));
    sql.clear();
    sql.shrink_to_fit();
    const std::string db = UnixPathOf(scratch.File(L"commit.sqlite"));
    const std::string program = UnixPathOf(scratch.File(L"commit_sqlite"));
    ASSERT_EQ(0, RunHostCommand("gcc -O2 -o '" + program + "' '" + std::string(src ? src : ".") +
                                "/tools/bench/commit_sqlite.c' -lsqlite3"));
    ASSERT_EQ(0, RunHostCommand("sqlite3 '" + db + "' < '" + UnixPathOf(load) + "'"));

    const char* const names[] = {"one_row", "append_100", "five_tables", "close_unchanged"};
    std::map<std::string, std::vector<double>> engine, sqlite;
    bool filesKept = true;
    double before = 0, peak = 0;
    for (int round = 0; round <= kRounds; ++round) {
        std::wstring command = L"\"" + benchkit::ToolsFolder() + L"\\bench\\bench_commit_engine.exe\" \"" + folder +
                               L"\\data\" \"" + scratch.File(L"engine.txt") + L"\" " + std::to_wstring(round) + L" " +
                               std::to_wstring(memoColumn);
        for (const Target& t : targets)
            command += L" " + std::wstring(t.code.begin(), t.code.end()) + L":" + std::to_wstring(t.column) + L":" +
                       std::to_wstring(t.rows);
        ASSERT_EQ(0, benchkit::RunProgram(command)) << "round " << round << ": " << benchkit::Utf8(command.c_str());
        std::vector<unsigned char> bytes = ReadFileBytes(scratch.File(L"engine.txt"));
        std::map<std::string, double> e = Parse(std::string(bytes.begin(), bytes.end()));

        std::string files;
        for (const auto& [name, text] : SqliteRound(targets, round, memoColumn)) {
            const std::wstring file = scratch.File(std::wstring(name.begin(), name.end()) + L".sql");
            ASSERT_TRUE(WriteFileBytes(file, text.data(), text.size()));
            files += " '" + UnixPathOf(file) + "'";
        }
        std::string out;
        ASSERT_EQ(0, RunHostCommand("'" + program + "' '" + db + "'" + files, &out)) << out;
        std::map<std::string, double> s = Parse(out);
        if (round == 0) continue;  // the warm-up
        for (const char* name : names) {
            ASSERT_TRUE(e.count(name) && s.count(name)) << name;
            engine[name].push_back(e[name]);
            sqlite[name].push_back(s[name]);
        }
        filesKept = filesKept && e["files_kept"] == 1;
        before = std::max(before, e["working_set_before"]);
        peak = std::max(peak, e["working_set_peak"] - e["working_set_before"]);
    }

    std::printf("tables: ");
    for (const Target& t : targets) std::printf("%s (%d rows) ", t.code.c_str(), t.rows);
    std::printf("\nmedian and worst of %d rounds after a warm-up; SQLite 3 on the host, one transaction each, "
                "journal_mode=DELETE, synchronous=FULL\n",
                kRounds);
    std::printf("%-44s %10s %10s %12s %7s\n", "", "engine ms", "worst ms", "SQLite ms", "ratio");
    const char* const labels[] = {"one changed order line", "100 order lines appended with memos",
                                  "five tables, three changed rows each", "close with nothing changed"};
    for (size_t i = 0; i < std::size(names); ++i) {
        const double en = Median(engine[names[i]]), sq = Median(sqlite[names[i]]);
        std::printf("%-44s %10.2f %10.2f %12.3f %7.2f\n", labels[i], en * 1000, Worst(engine[names[i]]) * 1000,
                    sq * 1000, sq > 0 ? en / sq : 0);
    }
    std::printf("close with nothing changed kept every file's bytes and time: %s\n", filesKept ? "yes" : "no");
    std::printf("working set before the first commit %.1f MB, peak during the commits %.1f MB above it\n",
                before / 1048576, peak / 1048576);
    EXPECT_TRUE(filesKept);
}
