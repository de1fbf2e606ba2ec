/* The table engine benchmark's queries answered by SQLite on the host, over
 * the full rows the benchmark copied from the engine's own tables. It stays
 * running for every round, so that neither side pays for starting the other:
 * round R starts when the file DIR/go.R appears and ends with DIR/done.R,
 * which holds one line per query: name, seconds, rows, and a hash of the
 * result's order (the sort key's text of each row in turn for sorts, the
 * rowid of each row in turn for filters), to be compared with the engine's.
 *
 *     engine_sqlite DB DIR ROUNDS CLIENT_PATTERN PRICE_PATTERN QUANTITY
 *                   NAME PRODUCT LINE_PRODUCT LINE_QUANTITY
 *
 * The last four are the numbers of the columns (c0, c1, ... in the tables
 * client, price and line) that the queries filter and sort by.
 *
 * Each round opens the database and reads its schema ("open"), prepares each
 * query and steps through every result row (as the engine fills a view).
 * Texts sort under ICU's Czech collation ("cs"), as the engine sorts them. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "host_bench.h"

static unsigned long long hashBytes(unsigned long long h, const void* data, size_t n) {
    const unsigned char* p = (const unsigned char*)data;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h ^ '\n';
}

/* Runs a query; column 0 is the rowid, column 1 (when there) the sort key. */
static void run(FILE* out, sqlite3* db, const char* name, const char* sql, int sorted) {
    sqlite3_stmt* s = NULL;
    double elapsed = 0;
    const double start = now();
    if (sqlite3_prepare_v2(db, sql, -1, &s, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        exit(2);
    }
    long rows = 0;
    unsigned long long hash = 1469598103934665603ull;
    char id[32];
    while (sqlite3_step(s) == SQLITE_ROW) {
        /* The order is hashed outside the timing. */
        const double pause = now();
        if (sorted) {
            hash = hashBytes(hash, sqlite3_column_text(s, 1), (size_t)sqlite3_column_bytes(s, 1));
        } else {
            int n = snprintf(id, sizeof id, "%lld", (long long)sqlite3_column_int64(s, 0));
            hash = hashBytes(hash, id, (size_t)n);
        }
        elapsed -= now() - pause;
        ++rows;
    }
    sqlite3_finalize(s);
    elapsed += now() - start;
    fprintf(out, "%s %.6f %ld %llx\n", name, elapsed, rows, hash);
}

int main(int argc, char** argv) {
    if (argc < 11) return 2;
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("cs", &status);
    if (U_FAILURE(status)) {
        fprintf(stderr, "no ICU collation for cs\n");
        return 2;
    }
    const int rounds = atoi(argv[3]);
    char sql[512], path[4096], ready[4096];
    for (int round = 0; round < rounds; ++round) {
        snprintf(path, sizeof path, "%s/go.%d", argv[2], round);
        for (int waited = 0; access(path, F_OK) != 0; ++waited) {
            if (waited > 6000000) return 3; /* ten minutes */
            usleep(100);
        }
        snprintf(path, sizeof path, "%s/done.%d.tmp", argv[2], round);
        FILE* out = fopen(path, "w");
        if (!out) return 4;
        sqlite3* db = NULL;
        double start = now();
        if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) return 2;
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", NULL, NULL, NULL) != SQLITE_OK) return 2;
        sqlite3_create_collation(db, "cs", SQLITE_UTF8, collator, czech);
        fprintf(out, "open %.6f 0 0\n", now() - start);
        const char *name = argv[7], *product = argv[8], *lineProduct = argv[9], *quantity = argv[10];
        snprintf(sql, sizeof sql, "SELECT rowid FROM client WHERE c%s LIKE '%%%s%%'", name, argv[4]);
        run(out, db, "client_filter", sql, 0);
        snprintf(sql, sizeof sql, "SELECT rowid, c%s FROM client ORDER BY c%s COLLATE cs", name, name);
        run(out, db, "client_sort", sql, 1);
        snprintf(sql, sizeof sql, "SELECT rowid FROM price WHERE c%s LIKE '%%%s%%'", product, argv[5]);
        run(out, db, "price_filter", sql, 0);
        snprintf(sql, sizeof sql, "SELECT rowid, c%s FROM price ORDER BY c%s COLLATE cs", product, product);
        run(out, db, "price_sort", sql, 1);
        snprintf(sql, sizeof sql, "SELECT rowid, c%s FROM line ORDER BY c%s COLLATE cs", lineProduct, lineProduct);
        run(out, db, "line_sort", sql, 1);
        snprintf(sql, sizeof sql, "SELECT rowid FROM line WHERE c%s > %s", quantity, argv[6]);
        run(out, db, "line_filter", sql, 0);
        sqlite3_close(db);
        fclose(out);
        snprintf(ready, sizeof ready, "%s/done.%d", argv[2], round);
        if (rename(path, ready) != 0) return 5;
    }
    ucol_close(collator);
    return 0;
}
