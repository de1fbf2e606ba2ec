/* The sums of the reports benchmark answered by SQLite: the turnover of the
 * closed orders' lines per client and product group (the first level), and
 * the closed orders' amounts per order type with the cash documents' sum
 * (issues negative). Timed here (best of the runs), printed for the
 * benchmark with the grand totals to compare.
 *
 *     reports_sqlite DB RUNS */
#include "bench_sqlite.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 2;
    const int runs = atoi(argv[2]);
    sqlite3_stmt* turnover = prepare(
        "SELECT d.idclient, p.g1, TOTAL(d.base) FROM ordd d JOIN ordr o ON o.idorder = d.idorder"
        " LEFT JOIN prod p ON p.id = d.idproduct WHERE o.state = 'B' GROUP BY d.idclient, p.g1");
    sqlite3_stmt* types = prepare(
        "SELECT type, TOTAL(b1 + b2 + b3), TOTAL(b1 + b2 + b3 + v1 + v2 + v3 + rnd) FROM ordr WHERE state = 'B'"
        " GROUP BY type");
    sqlite3_stmt* cash = prepare("SELECT TOTAL(CASE io WHEN 'O' THEN -amount ELSE amount END), COUNT(*) FROM cshd");
    double bestTurnover = 1e9, bestDocuments = 1e9, total = 0, documents = 0, cashSum = 0;
    int cells = 0;
    for (int r = 0; r < runs; ++r) {
        double start = now(), sum = 0;
        int n = 0;
        sqlite3_reset(turnover);
        while (sqlite3_step(turnover) == SQLITE_ROW) {
            sum += sqlite3_column_double(turnover, 2);
            ++n;
        }
        double t = now() - start;
        if (t < bestTurnover) bestTurnover = t;
        total = sum;
        cells = n;

        start = now();
        sum = 0;
        sqlite3_reset(types);
        while (sqlite3_step(types) == SQLITE_ROW) sum += sqlite3_column_double(types, 2);
        sqlite3_reset(cash);
        if (sqlite3_step(cash) == SQLITE_ROW) cashSum = sqlite3_column_double(cash, 0);
        t = now() - start;
        if (t < bestDocuments) bestDocuments = t;
        documents = sum;
    }
    printf("turnover %.6f cells %d total %.2f documents %.6f total %.2f cash %.2f\n", bestTurnover, cells, total,
           bestDocuments, documents, cashSum);
    return 0;
}
