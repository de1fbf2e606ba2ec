/* The sums of the reports benchmark answered by SQLite: the turnover of the
 * closed orders' lines per client and product group (the first level), the
 * closed orders' amounts per order type with the cash documents' sum (issues
 * negative) and the daily documents' listing (each type's closed orders, then
 * the cash documents, by date, written to a table as the report writes its
 * work table), the lines' pieces and amounts per product category and code
 * prefix, and every client's closed orders with their lines in order (with
 * the client's and the product's names). Timed here (best of the runs),
 * printed for the benchmark with the totals to compare.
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
    if (sqlite3_exec(db, "CREATE TEMP TABLE report(type TEXT, doc TEXT, client TEXT, issue TEXT, amount REAL, vat REAL)",
                     NULL, NULL, NULL) != SQLITE_OK)
        return 2;
    sqlite3_stmt* clear = prepare("DELETE FROM temp.report");
    sqlite3_stmt* listOrders = prepare(
        "INSERT INTO temp.report SELECT type, idorder, idclient, issue, b1 + b2 + b3, b1 + b2 + b3 + v1 + v2 + v3 + rnd"
        " FROM ordr WHERE state = 'B' ORDER BY type, issue, rowid");
    sqlite3_stmt* listCash = prepare(
        "INSERT INTO temp.report SELECT 'cash', iddoc, '', date, CASE io WHEN 'O' THEN -amount ELSE amount END,"
        " CASE io WHEN 'O' THEN -amount ELSE amount END FROM cshd ORDER BY date, rowid");
    sqlite3_stmt* listed = prepare("SELECT doc FROM temp.report ORDER BY rowid");
    sqlite3_stmt* categories = prepare(
        "SELECT p.unit, substr(p.code, 1, 13), TOTAL(d.pcs), TOTAL(d.dlv), TOTAL(d.base), TOTAL(d.vat),"
        " TOTAL(d.base + d.vat) FROM ordd d JOIN ordr o ON o.idorder = d.idorder JOIN prod p ON p.id = d.idproduct"
        " WHERE o.state = 'B' AND p.unit <> '' GROUP BY p.unit, substr(p.code, 1, 13) ORDER BY 1, 2");
    sqlite3_stmt* detail = prepare(
        "SELECT c.id, c.name, o.idorder, o.issue, o.b1 + o.b2 + o.b3 + o.v1 + o.v2 + o.v3 + o.rnd, d.idproduct, p.name,"
        " d.pcs, d.base + d.vat FROM client c JOIN ordr o ON o.idclient = c.id JOIN ordd d ON d.idorder = o.idorder"
        " JOIN prod p ON p.id = d.idproduct WHERE o.state = 'B' ORDER BY c.id, o.issue, o.rowid, d.rowid");
    double bestTurnover = 1e9, bestDocuments = 1e9, bestCategories = 1e9, bestDetail = 1e9, total = 0, documents = 0,
           cashSum = 0, categoriesTotal = 0, detailTotal = 0;
    int cells = 0, categoryRows = 0, detailRows = 0;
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
        sqlite3_stmt* listing[] = {clear, listOrders, listCash};
        for (int i = 0; i < 3; ++i) {
            sqlite3_reset(listing[i]);
            if (sqlite3_step(listing[i]) != SQLITE_DONE) return 2;
        }
        sqlite3_reset(types);
        while (sqlite3_step(types) == SQLITE_ROW) sum += sqlite3_column_double(types, 2);
        sqlite3_reset(cash);
        if (sqlite3_step(cash) == SQLITE_ROW) cashSum = sqlite3_column_double(cash, 0);
        t = now() - start;
        if (t < bestDocuments) bestDocuments = t;
        documents = sum;

        start = now();
        sum = 0;
        n = 0;
        sqlite3_reset(categories);
        while (sqlite3_step(categories) == SQLITE_ROW) {
            sum += sqlite3_column_double(categories, 6);
            ++n;
        }
        t = now() - start;
        if (t < bestCategories) bestCategories = t;
        categoriesTotal = sum;
        categoryRows = n;

        start = now();
        sum = 0;
        n = 0;
        sqlite3_reset(detail);
        while (sqlite3_step(detail) == SQLITE_ROW) {
            sum += sqlite3_column_double(detail, 8);
            ++n;
        }
        t = now() - start;
        if (t < bestDetail) bestDetail = t;
        detailTotal = sum;
        detailRows = n;
    }
    /* The listed documents' numbers in order, hashed (FNV-1a over lines) as the benchmark hashes the report's. */
    unsigned long long order = 14695981039346656037ull;
    int listedRows = 0;
    while (sqlite3_step(listed) == SQLITE_ROW) {
        for (const unsigned char* c = sqlite3_column_text(listed, 0); c && *c; ++c) order = (order ^ *c) * 1099511628211ull;
        order = (order ^ '\n') * 1099511628211ull;
        ++listedRows;
    }
    printf("turnover %.6f cells %d total %.2f documents %.6f total %.2f cash %.2f categories %.6f rows %d total %.2f"
           " detail %.6f rows %d total %.2f listed %d order %llu\n",
           bestTurnover, cells, total, bestDocuments, documents, cashSum, bestCategories, categoryRows, categoriesTotal,
           bestDetail, detailRows, detailTotal, listedRows, order);
    return 0;
}
