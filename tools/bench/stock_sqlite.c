/* The stock module's available quantities answered by SQLite with indexed
 * prepared statements over the rows the stock benchmark wrote: for every
 * product of the stock, its quantity (through its unit product when it has no
 * row of its own) less what is blocked plus what the client and its parent
 * have blocked, never below 0; then the same walk counting the products a
 * client may still take (services always). Timed here, printed for the
 * benchmark.
 *
 *     stock_sqlite DB PRODUCTS STOCK CLIENT PARENT */
#include <string.h>

#include "bench_sqlite.h"

static sqlite3_stmt *detail_q, *prod_q, *blocked_q;
static const char *stock, *client, *parent;

/* The product's unit product and factor; 0 when it has none. */
static int unit_of(const char* product, char* unit, size_t room, double* factor, int* service) {
    sqlite3_reset(prod_q);
    text(prod_q, 1, product);
    if (sqlite3_step(prod_q) != SQLITE_ROW) return 0;
    const char* flags = (const char*)sqlite3_column_text(prod_q, 2);
    if (service) *service = flags && strchr(flags, 'V') != NULL;
    const char* u = (const char*)sqlite3_column_text(prod_q, 0);
    if (!u || !*u || !strcmp(u, product)) return 0;
    snprintf(unit, room, "%s", u);
    const double f = sqlite3_column_double(prod_q, 1);
    *factor = f > 1 ? f : 1;
    return 1;
}

static double available(const char* product) {
    char id[64], unit[64];
    snprintf(id, sizeof id, "%s", product);
    double factor = 1;
    for (int step = 0; step <= 16; ++step) {
        sqlite3_reset(detail_q);
        text(detail_q, 1, stock);
        text(detail_q, 2, id);
        if (sqlite3_step(detail_q) == SQLITE_ROW) {
            double q = sqlite3_column_double(detail_q, 0) - sqlite3_column_double(detail_q, 1);
            sqlite3_reset(blocked_q);
            text(blocked_q, 1, stock);
            text(blocked_q, 2, id);
            text(blocked_q, 3, client);
            text(blocked_q, 4, parent);
            if (sqlite3_step(blocked_q) == SQLITE_ROW) q += sqlite3_column_double(blocked_q, 0);
            return (q < 0 ? 0 : q) / factor;
        }
        double f = 1;
        if (!unit_of(id, unit, sizeof unit, &f, NULL)) return 0;
        factor *= f;
        snprintf(id, sizeof id, "%s", unit);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 2;
    const int products = atoi(argv[2]);
    stock = argv[3];
    client = argv[4];
    parent = argv[5];
    detail_q = prepare("SELECT pcs, blocked FROM stde WHERE stock = ?1 AND product = ?2 LIMIT 1");
    prod_q = prepare("SELECT unit, pcsperunit, flags FROM prod WHERE id = ?1");
    blocked_q = prepare("SELECT TOTAL(pcs) FROM stbl WHERE stock = ?1 AND product = ?2 AND client IN (?3, ?4)");
    char product[16];
    double checksum = 0;
    int positive = 0;
    const double start = now();
    for (int i = 0; i < products; ++i) {
        snprintf(product, sizeof product, "P%06d", i);
        const double q = available(product);
        checksum += q;
        positive += q > 0;
    }
    const double quantities = now() - start;
    const double filterStart = now();
    int passing = 0;
    for (int i = 0; i < products; ++i) {
        snprintf(product, sizeof product, "P%06d", i);
        char unit[64];
        double f;
        int service = 0;
        unit_of(product, unit, sizeof unit, &f, &service);
        passing += service || available(product) > 0;
    }
    const double filter = now() - filterStart;
    printf("quantities %.6f filter %.6f checksum %.3f positive %d passing %d\n", quantities, filter, checksum, positive,
           passing);
    return 0;
}
