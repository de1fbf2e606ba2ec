/* The client list's computed columns answered by SQLite over the rows the
 * client grid benchmark wrote: for each client named, the sum of its unpaid
 * receivables due before the day, and its last visit by start. The first half
 * of the clients is one page, the second half the next one.
 *
 *     client_sqlite DB TODAY CLIENT... */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    sqlite3* db = NULL;
    if (argc < 3 || sqlite3_open(argv[1], &db) != SQLITE_OK) return 2;
    const double open = now();
    sqlite3_stmt *sum = NULL, *last = NULL;
    if (sqlite3_prepare_v2(db, "SELECT TOTAL(notpaid) FROM recv WHERE client = ?1 AND notpaid > 0 AND due < ?2", -1,
                           &sum, NULL) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT start, comment FROM vist WHERE client = ?1 ORDER BY start DESC LIMIT 1", -1,
                           &last, NULL) != SQLITE_OK)
        return 2;
    const int clients = argc - 3;
    double checksum = 0, times[2] = {0, 0};
    double start = open;
    for (int i = 0; i < clients; ++i) {
        if (i == clients / 2) {
            times[0] = now() - start;
            start = now();
        }
        sqlite3_bind_text(sum, 1, argv[3 + i], -1, SQLITE_STATIC);
        sqlite3_bind_text(sum, 2, argv[2], -1, SQLITE_STATIC);
        if (sqlite3_step(sum) == SQLITE_ROW) checksum += sqlite3_column_double(sum, 0);
        sqlite3_reset(sum);
        sqlite3_bind_text(last, 1, argv[3 + i], -1, SQLITE_STATIC);
        if (sqlite3_step(last) == SQLITE_ROW) (void)sqlite3_column_text(last, 0);
        sqlite3_reset(last);
    }
    times[1] = now() - start;
    printf("first %f next %f checksum %f\n", times[0], times[1], checksum);
    sqlite3_finalize(sum);
    sqlite3_finalize(last);
    sqlite3_close(db);
    return 0;
}
