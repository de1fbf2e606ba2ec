/* Times queries in SQLite on the host through the C API, for the list
 * benchmarks: each line of QUERIES is one query, run ROUNDS times, each time
 * prepared and stepped through every result row. Texts may sort under ICU's
 * Czech collation ("COLLATE cs"), as the engine sorts them. Prints one line
 * per query: rows, median seconds, worst seconds.
 *
 *     sqlite_queries DB ROUNDS QUERIES */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_bench.h"

static int byValue(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("cs", &status);
    if (U_FAILURE(status)) return 2;
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) return 2;
    sqlite3_create_collation(db, "cs", SQLITE_UTF8, collator, czech);
    const int rounds = atoi(argv[2]);
    if (rounds < 1 || rounds > 1000) return 2;
    FILE* in = fopen(argv[3], "r");
    if (!in) return 3;
    static char sql[65536];
    double times[1000];
    while (fgets(sql, sizeof sql, in)) {
        sql[strcspn(sql, "\n")] = 0;
        if (!sql[0]) continue;
        long rows = 0;
        for (int r = 0; r < rounds; ++r) {
            sqlite3_stmt* s = NULL;
            const double start = now();
            if (sqlite3_prepare_v2(db, sql, -1, &s, NULL) != SQLITE_OK) {
                fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
                return 4;
            }
            rows = 0;
            while (sqlite3_step(s) == SQLITE_ROW) ++rows;
            sqlite3_finalize(s);
            times[r] = now() - start;
        }
        qsort(times, (size_t)rounds, sizeof times[0], byValue);
        printf("%ld %.6f %.6f\n", rows, times[rounds / 2], times[rounds - 1]);
    }
    fclose(in);
    sqlite3_close(db);
    ucol_close(collator);
    return 0;
}
