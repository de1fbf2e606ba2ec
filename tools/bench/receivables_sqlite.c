/* The receivables list of the receivables benchmark answered by SQLite:
 * for every combination of the four status boxes and the three
 * acknowledgement radios, the count of the rows listed with the sums of Total
 * and NotPaid; then one client's page with its parent and every branch of
 * that parent. The status is worked out per row from the stored columns as
 * the list does it (unpaid and due before today or without a due date:
 * overdue; unpaid: unpaid; paid on a later day than due: paid late; else paid
 * on time). Each answer is timed here (best of the runs) and printed, one a
 * line, for the benchmark to compare.
 *
 *     receivables_sqlite DB TODAY RUNS CLIENT PARENT */
#include "bench_sqlite.h"

#include <string.h>

#define STATUS                                                                    \
    "(CASE WHEN notpaid > 0 THEN (CASE WHEN due = '' OR due < ?1 THEN 3 ELSE 2 END)" \
    " WHEN paid <> '' AND due <> '' AND substr(paid, 1, 10) > due THEN 1 ELSE 0 END)"

static void answer(const char* label, sqlite3_stmt* q, int runs) {
    double best = 1e9, total = 0, notPaid = 0;
    long rows = 0;
    for (int r = 0; r < runs; ++r) {
        const double start = now();
        sqlite3_reset(q);
        rows = 0;
        total = notPaid = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            rows = sqlite3_column_int64(q, 0);
            total = sqlite3_column_double(q, 1);
            notPaid = sqlite3_column_double(q, 2);
        }
        const double t = now() - start;
        if (t < best) best = t;
    }
    printf("%s %.6f %ld %.2f %.2f\n", label, best, rows, total, notPaid);
}

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 2;
    const int runs = atoi(argv[3]);
    for (int mask = 0; mask < 16; ++mask) {
        for (int ack = 0; ack < 3; ++ack) {
            char sql[1024], in[32] = "";
            int ticked = 0;
            for (int s = 0; s < 4; ++s)
                if (mask & (1 << s)) {
                    char one[4];
                    snprintf(one, sizeof one, "%s%d", ticked++ ? "," : "", s);
                    strcat(in, one);
                }
            snprintf(sql, sizeof sql, "SELECT COUNT(*), TOTAL(total), TOTAL(notpaid) FROM recv WHERE 1 %s%s%s %s",
                     ticked > 0 && ticked < 4 ? "AND " STATUS " IN (" : "", ticked > 0 && ticked < 4 ? in : "",
                     ticked > 0 && ticked < 4 ? ")" : "",
                     ack == 1 ? "AND notacked = 0" : ack == 2 ? "AND notacked = 1" : "");
            sqlite3_stmt* q = prepare(sql);
            text(q, 1, argv[2]);
            char label[32];
            snprintf(label, sizeof label, "combo %d %d", mask, ack);
            answer(label, q, runs);
            sqlite3_finalize(q);
        }
    }
    sqlite3_stmt* page = prepare(
        "SELECT COUNT(*), TOTAL(total), TOTAL(notpaid) FROM recv WHERE idclient IN"
        " (SELECT idclient FROM cli WHERE idparent = ?2 UNION SELECT ?1 UNION SELECT ?2)");
    text(page, 1, argv[4]);
    text(page, 2, argv[5]);
    answer("page", page, runs);
    sqlite3_finalize(page);
    sqlite3_close(db);
    return 0;
}
