/* One round of the table engine benchmark's queries answered by SQLite on the
 * host, over the rows the benchmark loaded from the engine's own tables: the
 * database is opened and its schema read, then each query is prepared and
 * stepped through every result row (as the engine fills a view). Prints one
 * line per query: name, seconds, rows.
 *
 *     engine_sqlite DB
 *
 * Sorts by name run twice: with SQLite's own byte order, and with a collation
 * from the C library under cs_CZ.UTF-8 (the same kind of work as the engine's
 * locale sort; both times are printed). */
#include <locale.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static int czech(void* unused, int na, const void* a, int nb, const void* b) {
    (void)unused;
    char x[512], y[512];
    if (na > 511) na = 511;
    if (nb > 511) nb = 511;
    memcpy(x, a, (size_t)na);
    x[na] = 0;
    memcpy(y, b, (size_t)nb);
    y[nb] = 0;
    return strcoll(x, y);
}

static void run(sqlite3* db, const char* name, const char* sql) {
    sqlite3_stmt* s = NULL;
    const double start = now();
    if (sqlite3_prepare_v2(db, sql, -1, &s, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        exit(2);
    }
    long rows = 0;
    long long sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        sum += sqlite3_column_int64(s, 0);
        ++rows;
    }
    sqlite3_finalize(s);
    printf("%s %.6f %ld %lld\n", name, now() - start, rows, sum);
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (!setlocale(LC_COLLATE, "cs_CZ.UTF-8")) {
        fprintf(stderr, "no cs_CZ.UTF-8 locale\n");
        return 2;
    }
    sqlite3* db = NULL;
    double start = now();
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) return 2;
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", NULL, NULL, NULL) != SQLITE_OK) return 2;
    printf("open %.6f 0 0\n", now() - start);
    sqlite3_create_collation(db, "CZECH", SQLITE_UTF8, NULL, czech);
    run(db, "client_filter", "SELECT rowid FROM client WHERE name LIKE '%brno%'");
    run(db, "client_sort", "SELECT rowid FROM client ORDER BY name");
    run(db, "client_sort_cs", "SELECT rowid FROM client ORDER BY name COLLATE CZECH");
    run(db, "price_filter", "SELECT rowid FROM price WHERE product LIKE '%0012%'");
    run(db, "price_sort", "SELECT rowid FROM price ORDER BY product");
    run(db, "line_sort", "SELECT rowid FROM line ORDER BY product");
    run(db, "line_filter", "SELECT rowid FROM line WHERE quantity > 10");
    sqlite3_close(db);
    return 0;
}
