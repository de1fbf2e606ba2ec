/* The SQLite side of the commit benchmark, one round on the host: opens the
 * database (rollback journal, synchronous FULL), then runs each SQL file as
 * one transaction, timed from the first statement to the commit's return,
 * and times closing the database with nothing pending. Prints one line per
 * file ("name seconds", the name without its folder and ".sql") and
 * "close_unchanged seconds".
 *
 *     commit_sqlite DB FILE.sql...  */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_bench.h"

static char* slurp(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return NULL;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    char* text = malloc((size_t)n + 1);
    if (text && fread(text, 1, (size_t)n, f) != (size_t)n) n = 0;
    if (text) text[n] = 0;
    fclose(f);
    return text;
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    sqlite3* db = NULL;
    char* error = NULL;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 2;
    if (sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_schema",
                     NULL, NULL, &error) != SQLITE_OK) {
        fprintf(stderr, "%s\n", error);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        char* sql = slurp(argv[i]);
        if (!sql) return 3;
        const double start = now();
        if (sqlite3_exec(db, sql, NULL, NULL, &error) != SQLITE_OK) {
            fprintf(stderr, "%s: %s\n", argv[i], error);
            return 4;
        }
        const double seconds = now() - start;
        free(sql);
        const char* name = strrchr(argv[i], '/');
        name = name ? name + 1 : argv[i];
        printf("%.*s %.6f\n", (int)(strlen(name) > 4 ? strlen(name) - 4 : strlen(name)), name, seconds);
    }
    const double start = now();
    if (sqlite3_close(db) != SQLITE_OK) return 5;
    printf("close_unchanged %.6f\n", now() - start);
    return 0;
}
