/* The order totals of the order-totals benchmark answered by SQLite: the
 * lines of one document summed per VAT class (the class of IDVAT n being
 * ((n - 1) mod 3) + 1, none for 0, negative or non-numeric IDs, whose bases
 * count in class 1 without their VAT), each class's base and VAT rounded to
 * cents with halves upward as the order module rounds them. Timed here (best
 * of the runs), printed for the benchmark.
 *
 *     orders_sqlite DB IDORDER RUNS */
#include "bench_sqlite.h"

/* floor(x * 100 + 0.5000001) / 100, in SQL. */
#define CENTS(x)                                                                                     \
    "(CASE WHEN (" x ")*100+0.5000001 >= 0 THEN CAST((" x ")*100+0.5000001 AS INTEGER) "             \
    "ELSE CAST((" x ")*100+0.5000001 AS INTEGER) - (CAST((" x ")*100+0.5000001 AS INTEGER) > (" x \
    ")*100+0.5000001) END) / 100.0"

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 2;
    const int runs = atoi(argv[3]);
    sqlite3_stmt* q = prepare(
        "SELECT c, " CENTS("b") ", " CENTS("v") ", d, a FROM ("
        " SELECT CASE WHEN idvat GLOB '[0-9]*' AND CAST(idvat AS INTEGER) > 0"
        "  THEN ((CAST(idvat AS INTEGER) - 1) % 3) + 1 ELSE 1 END AS c,"
        "  TOTAL(base) AS b, TOTAL(CASE WHEN idvat GLOB '[0-9]*' AND CAST(idvat AS INTEGER) > 0 THEN vat ELSE 0 END) AS v,"
        "  TOTAL(disc) AS d, TOTAL(act) AS a"
        " FROM ordd WHERE idorder = ?1 GROUP BY c)");
    double best = 1e9, sums[4] = {0}, vats[4] = {0};
    for (int r = 0; r < runs; ++r) {
        double b[4] = {0}, v[4] = {0};
        const double start = now();
        sqlite3_reset(q);
        text(q, 1, argv[2]);
        while (sqlite3_step(q) == SQLITE_ROW) {
            const int c = sqlite3_column_int(q, 0);
            b[c] += sqlite3_column_double(q, 1);
            v[c] += sqlite3_column_double(q, 2);
        }
        const double t = now() - start;
        if (t < best) best = t;
        for (int c = 1; c <= 3; ++c) {
            sums[c] = b[c];
            vats[c] = v[c];
        }
    }
    printf("totals %.6f base %.2f %.2f %.2f vat %.2f %.2f %.2f\n", best, sums[1], sums[2], sums[3], vats[1], vats[2],
           vats[3]);
    return 0;
}
