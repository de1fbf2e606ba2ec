/* The stock documents benchmark's SQL side over the same stock rows: a new
 * stock-out and a new inventory filled with every stock row above 0
 * (INSERT ... SELECT), then the inventory's close in one transaction: the
 * counted quantities become the stock, the lines keep the difference, the
 * document is closed. Prints the times, the line counts and the stock sum.
 *
 *     stock_document_sqlite DB STOCK */
#include "bench_sqlite.h"

static void exec(const char* sql) {
    char* error = NULL;
    if (sqlite3_exec(db, sql, NULL, NULL, &error) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql, error ? error : "");
        exit(2);
    }
}

static double scalar(const char* sql) {
    sqlite3_stmt* s = prepare(sql);
    const double v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_double(s, 0) : -1;
    sqlite3_finalize(s);
    return v;
}

int main(int argc, char** argv) {
    if (argc < 3 || sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
    (void)argv[2];
    const double fillStart = now();
    exec("BEGIN;"
         "INSERT INTO stio VALUES('ST01','SO001','O','P');"
         "INSERT INTO side(stock, doc, product, pcs, req, old) "
         "  SELECT stock, 'SO001', product, 0, pcs, pcs FROM stde WHERE stock = 'ST01' AND pcs > 0;"
         "COMMIT;");
    const double outFill = now() - fillStart;
    const double inventoryStart = now();
    exec("BEGIN;"
         "INSERT INTO stio VALUES('ST01','SV001','V','P');"
         "INSERT INTO side(stock, doc, product, pcs, req, old) "
         "  SELECT stock, 'SV001', product, 0, pcs, pcs FROM stde WHERE stock = 'ST01' AND pcs > 0;"
         "COMMIT;");
    const double inventoryFill = now() - inventoryStart;
    /* Counted: every line takes its requirement, less one piece on every tenth line. */
    exec("UPDATE side SET pcs = CASE WHEN rowid % 10 = 0 THEN req - 1 ELSE req END WHERE doc = 'SV001';");
    const double closeStart = now();
    exec("BEGIN;"
         "UPDATE stde SET pcs = (SELECT side.pcs FROM side WHERE side.stock = stde.stock AND side.doc = 'SV001' "
         "  AND side.product = stde.product) "
         "  WHERE stock = 'ST01' AND product IN (SELECT product FROM side WHERE doc = 'SV001');"
         "UPDATE side SET req = pcs, pcs = pcs - old WHERE doc = 'SV001';"
         "UPDATE stio SET state = 'C' WHERE doc = 'SV001';"
         "COMMIT;");
    const double close = now() - closeStart;
    printf("outfill %.6f inventoryfill %.6f close %.6f outlines %.0f inventorylines %.0f stocksum %.3f\n", outFill,
           inventoryFill, close, scalar("SELECT COUNT(*) FROM side WHERE doc = 'SO001'"),
           scalar("SELECT COUNT(*) FROM side WHERE doc = 'SV001'"), scalar("SELECT TOTAL(pcs) FROM stde"));
    return 0;
}
