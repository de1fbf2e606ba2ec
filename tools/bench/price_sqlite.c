/* The price engine's look-ups answered by SQLite with indexed prepared
 * statements, over the rows the price benchmark wrote: the same order lines,
 * the same rules (own row, unit product, base lists, tiers, sets, discount
 * list, plain action rows), timed here and printed for the benchmark.
 *
 *     price_sqlite DB DOCUMENTS LINES PRODUCTS */
#include <string.h>

#include "bench_sqlite.h"

/* The statements are prepared once in main and shared by the look-ups below. Each use resets the
   statement before binding, because SQLite refuses to bind to one that is still mid-step.
   base_price and breaks call themselves on these same statements, so a row's columns must be
   copied to locals before the recursive call resets it. */
static sqlite3_stmt *row_q, *list_q, *tier_q, *prod_q, *comp_q, *disc_q, *action_q, *based_q;

/* Tries the product's own row, then its unit product, then the list's base list; the first hit
   wins. Returns 1 with *price set, or 0 with *price untouched. */
static int base_price(const char* product, const char* list, int use_unit, int use_base, double* price, int depth) {
    /* Ends the search if units or base lists refer to each other in a circle. */
    if (depth > 16) return 0;
    sqlite3_reset(row_q);
    text(row_q, 1, list);
    text(row_q, 2, product);
    if (sqlite3_step(row_q) == SQLITE_ROW) {
        *price = sqlite3_column_double(row_q, 0);
        return 1;
    }
    if (use_unit) {
        sqlite3_reset(prod_q);
        text(prod_q, 1, product);
        if (sqlite3_step(prod_q) == SQLITE_ROW && sqlite3_column_bytes(prod_q, 0) > 0) {
            char unit[64];
            snprintf(unit, sizeof unit, "%s", (const char*)sqlite3_column_text(prod_q, 0));
            double factor = sqlite3_column_double(prod_q, 1);
            /* A zero piece count is taken as 1, so the unit's price carries over unchanged. */
            if (factor == 0) factor = 1;
            double p;
            /* The unit is sought in this same list only (use_base is 0), so a unit price here
               beats the product's own row in a base list. A unit at 2.50 with a factor of 12 gives
               30. */
            if (strcmp(unit, product) && base_price(unit, list, 1, 0, &p, depth + 1)) {
                *price = p * factor;
                return 1;
            }
        }
    }
    if (use_base) {
        sqlite3_reset(list_q);
        text(list_q, 1, list);
        if (sqlite3_step(list_q) == SQLITE_ROW && sqlite3_column_bytes(list_q, 0) > 0) {
            char base[64];
            snprintf(base, sizeof base, "%s", (const char*)sqlite3_column_text(list_q, 0));
            double coefficient = sqlite3_column_double(list_q, 1), offset = sqlite3_column_double(list_q, 2);
            double p;
            /* The coefficient is a percentage taken off the base list's price, then the offset is
               subtracted: 200 with coefficient 10 and offset 5 becomes 90 / 100 * 200 - 5 = 175. */
            if (strcmp(base, list) && base_price(product, base, use_unit, use_base, &p, depth + 1)) {
                *price = (100 - coefficient) / 100 * p - offset;
                return 1;
            }
        }
    }
    return 0;
}

/* Applies one tier of the current row of s, whose columns come in threes: pieces, price,
   coefficient. *price must already hold the product's price, since a tier without a fixed price
   takes its percentage off that. */
static int tiers(sqlite3_stmt* s, double* price, double quantity, double factor) {
    /* Runs from the last tier to the first, so the highest-numbered one reached wins. The 0.0005
       tolerance lets a quantity of 9.9996 reach a tier of 10. */
    for (int k = 8; k >= 0; --k) {
        double pcs = sqlite3_column_double(s, 3 * k);
        if (pcs <= 0 || quantity <= pcs - 0.0005) continue;
        /* A fixed price is per unit and needs the factor; the percentage branch doesn't, as *price
           is already per product. */
        if (sqlite3_column_type(s, 3 * k + 1) != SQLITE_NULL) *price = sqlite3_column_double(s, 3 * k + 1) * factor;
        else *price = (100 - sqlite3_column_double(s, 3 * k + 2)) * *price / 100;
        return 1;
    }
    return 0;
}

/* Looks for quantity tiers in the order base_price looks for prices and adjusts *price in place.
   Returns 0 with *price unchanged when no tier applies. */
static int breaks(const char* product, const char* list, int use_unit, int use_base, double* price, double q,
                  double factor, int depth) {
    if (depth > 16) return 0;
    sqlite3_reset(tier_q);
    text(tier_q, 1, list);
    text(tier_q, 2, product);
    /* A tier row found here settles the matter even if the quantity reaches none of its tiers; the
       unit and base list are then not consulted. */
    if (sqlite3_step(tier_q) == SQLITE_ROW) return tiers(tier_q, price, q, factor);
    char base[64] = "";
    sqlite3_reset(list_q);
    text(list_q, 1, list);
    int listed = sqlite3_step(list_q) == SQLITE_ROW;
    if (listed) snprintf(base, sizeof base, "%s", (const char*)sqlite3_column_text(list_q, 0));
    if (use_unit && listed && strcmp(base, list)) {
        sqlite3_reset(prod_q);
        text(prod_q, 1, product);
        if (sqlite3_step(prod_q) == SQLITE_ROW && sqlite3_column_bytes(prod_q, 0) > 0) {
            char unit[64];
            snprintf(unit, sizeof unit, "%s", (const char*)sqlite3_column_text(prod_q, 0));
            double f = sqlite3_column_double(prod_q, 1);
            if (f == 0) f = 1;
            /* The quantity is converted to units and the factor carried along: 5 packs of 12 are
               tested as 60 pieces, and a tier price of 2 becomes 24 per pack. */
            if (strcmp(unit, product) && breaks(unit, list, 1, 0, price, q * f, factor * f, depth + 1)) return 1;
        }
    }
    if (use_base && listed && base[0] && strcmp(base, list))
        return breaks(product, base, use_unit, use_base, price, q, factor, depth + 1);
    return 0;
}

static int get_price(const char* product, const char* list, double q, double* price) {
    if (!base_price(product, list, 1, 1, price, 0)) return 0;
    /* The result is ignored because having no tier simply leaves the base price standing. */
    breaks(product, list, 1, 1, price, q, 1, 0);
    return 1;
}

/* A price of the product's own beats the sum of its components. *price is zeroed first, so a
   failed look-up leaves 0 for the caller's discount sum. */
static int set_price(const char* product, const char* list, double q, double* price) {
    *price = 0;
    if (get_price(product, list, q, price)) return 1;
    sqlite3_reset(prod_q);
    text(prod_q, 1, product);
    if (sqlite3_step(prod_q) != SQLITE_ROW || !strchr((const char*)sqlite3_column_text(prod_q, 2), 'T')) return 0;
    double sum = 0;
    int priced = 0;
    sqlite3_reset(comp_q);
    text(comp_q, 1, product);
    char comps[8][64];
    double pcs[8];
    int n = 0;
    /* Takes at most eight components, in rowid order; further rows are ignored. */
    while (n < 8 && sqlite3_step(comp_q) == SQLITE_ROW) {
        snprintf(comps[n], sizeof comps[n], "%s", (const char*)sqlite3_column_text(comp_q, 0));
        pcs[n++] = sqlite3_column_double(comp_q, 1);
    }
    /* Components without a price add nothing, and the set counts as priced if at least one has a
       price. Tiers are tested on the whole quantity, but the sum is for one set: 2 pieces in each
       of 5 sets are tested as 10 and added as 2 * p. */
    for (int i = 0; i < n; ++i) {
        double p = 0;
        if (!base_price(comps[i], list, 1, 1, &p, 0)) continue;
        breaks(comps[i], list, 1, 1, &p, pcs[i] * q, 1, 0);
        sum += pcs[i] * p;
        priced = 1;
    }
    *price = sum;
    return priced;
}

int main(int argc, char** argv) {
    if (argc != 5 || sqlite3_open(argv[1], &db) != SQLITE_OK) return 2;
    const int documents = atoi(argv[2]), lines = atoi(argv[3]), products = atoi(argv[4]);
    row_q = prepare("SELECT price FROM prld WHERE list = ?1 AND product = ?2 AND pkg = '' LIMIT 1");
    list_q = prepare("SELECT base, coef, off FROM prli WHERE id = ?1 AND type = 'P'");
    tier_q = prepare("SELECT pcs1, price1, coef1, pcs2, price2, coef2, pcs3, price3, coef3, pcs4, price4, coef4, "
                     "pcs5, price5, coef5, pcs6, price6, coef6, pcs7, price7, coef7, pcs8, price8, coef8, "
                     "pcs9, price9, coef9 FROM prdi WHERE list = ?1 AND product = ?2 AND pkg = '' LIMIT 1");
    prod_q = prepare("SELECT unit, pcsperunit, flags FROM prod WHERE id = ?1");
    comp_q = prepare("SELECT product, pcs FROM prst WHERE setid = ?1 ORDER BY rowid");
    disc_q = prepare("SELECT coef, off FROM prli WHERE id = ?1 AND type = 'D'");
    action_q = prepare("SELECT d.price FROM prld d JOIN prli a ON a.id = d.list WHERE d.product = ?1 AND d.pkg = '' "
                       "AND a.type = 'A' AND a.start <= ?2 AND a.end >= ?2 AND (a.base = '' OR a.base = ?3) "
                       "ORDER BY d.rowid LIMIT 1");
    /* ?1 is the base sought and ?3 the order's list. */
    based_q = prepare("SELECT coef, off FROM prli WHERE type = 'A' AND start <= ?2 AND end >= ?2 AND base = ?1 "
                      "AND (?1 = ?3 OR ?1 = '') ORDER BY id LIMIT 1");
    double checksum = 0;
    const double start = now();
    for (int d = 0; d < documents; ++d) {
        char list[16];
        /* Documents cycle through 40 lists, L00 to L19 and then V20 to V39. */
        if (d % 40 < 20) snprintf(list, sizeof list, "L%02d", d % 40);
        else snprintf(list, sizeof list, "V%02d", d % 40);
        for (int l = 0; l < lines; ++l) {
            char product[16];
            snprintf(product, sizeof product, "P%05d", (int)(((long)(d * lines + l) * 7919) % products));
            const double q = 1 + l % 20;
            double price = 0;
            if (set_price(product, list, q, &price)) checksum += price;
            /* The discount's amount, not the reduced price, goes into the checksum: price 200 with
               coefficient 10 and offset 5 adds 25. */
            sqlite3_reset(disc_q);
            text(disc_q, 1, "D0");
            if (sqlite3_step(disc_q) == SQLITE_ROW)
                checksum += sqlite3_column_double(disc_q, 0) / 100 * price + sqlite3_column_double(disc_q, 1);
            sqlite3_reset(action_q);
            text(action_q, 1, product);
            /* A fixed day, compared as text with start and end, keeps the result independent of
               when the benchmark runs. */
            text(action_q, 2, "20270615");
            text(action_q, 3, list);
            if (sqlite3_step(action_q) == SQLITE_ROW) {
                checksum += sqlite3_column_double(action_q, 0);
                continue;
            }
            /* A based action: the first valid one based on the list, else the first without a base. */
            int based = 0;
            /* A hit on the list ends the search even when its coefficient and offset are both
               zero, in which case nothing is added. */
            for (int pass = 0; pass < 2 && !based; ++pass) {
                sqlite3_reset(based_q);
                text(based_q, 1, pass ? "" : list);
                text(based_q, 2, "20270615");
                text(based_q, 3, list);
                if (sqlite3_step(based_q) != SQLITE_ROW) continue;
                based = 1;
                const double coefficient = sqlite3_column_double(based_q, 0), offset = sqlite3_column_double(based_q, 1);
                if (coefficient != 0 || offset != 0) checksum += (100 - coefficient) * price / 100 - offset;
            }
        }
    }
    const double linesTime = now() - start;
    const double filterStart = now();
    int passing = 0;
    /* Counts the products that have a base price in one list, without tiers or sets, as a
       separately timed pass. */
    for (int i = 0; i < products; ++i) {
        char product[16];
        double price;
        snprintf(product, sizeof product, "P%05d", i);
        passing += base_price(product, "V25", 1, 1, &price, 0);
    }
    const double filterTime = now() - filterStart;
    printf("lines %.6f filter %.6f checksum %.2f passing %d\n", linesTime, filterTime, checksum, passing);
    return 0;
}
