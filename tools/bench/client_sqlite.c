/* The client list's computed columns answered by SQLite over the rows the
 * client grid benchmark wrote: for each client named, the sum of its unpaid
 * receivables due before the day, its last visit by start, and its next
 * planned visit after the day (its routes' recurrences, worked out here in C,
 * and the calendar entries of its routes and of itself). The first half of the
 * clients is one page, the second half the next one. The next visits are
 * printed as d.m.yyyy ("N/A" for none), one line per client.
 *
 *     client_sqlite DB TODAY USER CLIENT...   (TODAY as yyyy-mm-dd) */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <limits.h>
#include <string.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

/* Days from 1 January 1970 of a Gregorian date. */
static long serial_of(long y, int m, int d) {
    /* The year is taken to begin in March, which puts the leap day at its end. For 1 January 1970,
       y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0. */
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

/* The inverse of serial_of, through the same March-based years and eras of 400 years (146097
   days). Serial 0 gives doy 306 and mp 10, which is January, so the year goes up by one to 1970. */
static void date_of(long z, int* y, int* m, int* d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    *d = (int)(doy - (153 * mp + 2) / 5 + 1);
    *m = (int)(mp < 10 ? mp + 3 : mp - 9);
    *y = (int)(yoe + era * 400 + (*m <= 2));
}

static int weekday(long z) { /* 0 Sunday */
    /* Serial 0 was a Thursday, hence the 4. The remainder is negative for days far enough before
       1970 and is moved back into 0 to 6. */
    long w = (z + 4) % 7;
    return (int)(w < 0 ? w + 7 : w);
}

/* A route's rule: letter, then interval;phase;set; as the plan form writes it. */
struct rule {
    char kind; /* D W M O, 0 never */
    /* interval is at least 1 when it is left out or zero, and phase is kept below it. period, in
       months, is set for kind O alone. */
    int parts, interval, phase, period;
    /* Bit 0 of weekdays is Sunday, bit 0 of monthdays the 1st. Both are filled from the same set,
       and the kind decides which one is read. */
    unsigned weekdays, monthdays;
    int empty_set;
};

/* Splits the options at semicolons and reads the last part as the set. With three parts the first
   is the interval and the second the phase: "2;1;135;" under W is every second week, phase 1, on
   Monday, Wednesday and Friday. With fewer parts the interval is the pattern's preset, or 1. An
   unknown pattern leaves kind 0. */
static void parse(const char* pattern, const char* options, struct rule* r) {
    char parts[8][32];
    int count = 0, preset = 0;
    memset(r, 0, sizeof *r);
    switch (pattern[0]) {
    case 'D': case 'W': case 'M': case 'O': r->kind = pattern[0]; break;
    case '4': r->kind = 'W'; preset = 2; break;
    default: return;
    }
    if (*options) {
        const char* p = options;
        for (;;) {
            int n = 0;
            while (*p && *p != ';') {
                /* A # makes the next character plain text, so "#;" does not end a part. */
                if (*p == '#' && p[1]) ++p;
                /* Characters past the 31st of a part, and parts past the eighth, are read over but
                   not stored. */
                if (n < 31 && count < 8) parts[count][n++] = *p;
                ++p;
            }
            if (count < 8) parts[count][n] = 0;
            ++count;
            if (!*p || !p[1] || p[1] == '\r') break; /* a closing ";" starts no part */
            ++p;
        }
    }
    if (count > 8) count = 8;
    r->parts = count;
    long n = preset;
    int phase_part = 0;
    if (count == 3) {
        n = atoi(parts[0]);
        phase_part = 1;
    }
    /* The interval is a divisor in falls_on, so it must not be zero. */
    if (n == 0) n = 1;
    if (r->kind == 'O') {
        /* One month gives (43 + 9) / 10 = 5 weeks and two give 9; the next line turns them back
           into 1 and 2 months. The number of weeks then serves as the interval, which here only
           bounds the phase. */
        const long weeks = (n * 43 + 9) / 10; /* n x 4.3 rounded up (n > 0 here) */
        r->period = (int)(weeks * 10 / 43);
        n = weeks;
    }
    r->interval = (int)n;
    r->phase = phase_part < count ? atoi(parts[phase_part]) : 0;
    if (r->phase < 0 || r->phase >= r->interval) r->phase = 0;
    const char* set = count > 0 ? parts[count - 1] : "";
    r->empty_set = !*set;
    /* One character is one day: for months '0' is the 1st, '9' the 10th, 'A' the 11th and 'U' the
       31st; for weeks '0' is Sunday and '6' Saturday. */
    for (const char* c = set; *c; ++c) {
        if (*c >= '0' && *c <= '6') r->weekdays |= 1u << (*c - '0');
        if (*c >= '0' && *c <= '9') r->monthdays |= 1u << (*c - '0');
        if (*c >= 'A' && *c <= 'U') r->monthdays |= 1u << (10 + *c - 'A');
    }
}

static int falls_on(const struct rule* r, long start, long day) {
    int y, m, d;
    date_of(day, &y, &m, &d);
    switch (r->kind) {
    case 'D':
    case 'W': {
        if (r->kind == 'W' && (r->parts == 0 || r->empty_set)) return 0;
        /* Only D and W look at the start; M and O count from January. Leaving here also keeps the
           day count below from going negative. */
        if (start != LONG_MIN && day < start) return 0;
        const long ref = start != LONG_MIN ? start : serial_of(y, 1, 1);
        const long days = day - ref;
        if (r->kind == 'D') return days % r->interval == r->phase;
        /* Adding the reference day's place in its week, Monday being 0, makes weeks change on
           Mondays. From a Wednesday start, Sunday is (4 + 2) / 7 = 0 and Monday (5 + 2) / 7 = 1. */
        const long weeks = (days + (weekday(ref) + 6) % 7) / 7;
        return weeks % r->interval == r->phase && ((r->weekdays >> weekday(day)) & 1);
    }
    case 'M':
        if (r->parts == 0 || r->empty_set) return 0;
        return (m - 1) % r->interval == r->phase && ((r->monthdays >> (d - 1)) & 1);
    case 'O': {
        if (r->parts == 0 || r->empty_set || r->period == 0) return 0;
        /* The first month of the period that holds m: with a period of 2, April gives 3 / 2 * 2 +
           1 = 3, March. Blocks of seven days run from the 1st of that month whatever its weekday,
           so phase 1 is the 8th to the 14th. */
        const int first = (m - 1) / r->period * r->period + 1;
        return (day - serial_of(y, first, 1)) / 7 == r->phase && ((r->weekdays >> weekday(day)) & 1);
    }
    }
    return 0;
}

/* The first day after today the route falls on, within five years and a day; 0 when none. */
static long next_day(const char* pattern, const char* options, const char* start, long today) {
    struct rule r;
    parse(pattern, options, &r);
    if (!r.kind) return 0;
    /* LONG_MIN marks a route without a start, since 0 and negative serials are real dates. */
    long first = LONG_MIN;
    int y, m, d;
    if (*start && sscanf(start, "%d-%d-%d", &y, &m, &d) == 3) first = serial_of(y, m, d);
    for (long day = today + 1; day <= today + 1827; ++day)
        if (falls_on(&r, first, day)) return day;
    return 0;
}

static long day_of_text(const unsigned char* text) {
    int y, m, d;
    /* MIN(day) over no rows is NULL, which arrives here as a null pointer and becomes 0, the mark
       for no day. */
    return text && sscanf((const char*)text, "%d-%d-%d", &y, &m, &d) == 3 ? serial_of(y, m, d) : 0;
}

int main(int argc, char** argv) {
    sqlite3* db = NULL;
    if (argc < 4 || sqlite3_open(argv[1], &db) != SQLITE_OK) return 2;
    const char* today_text = argv[2];
    const char* user = argv[3];
    int ty, tm, td;
    if (sscanf(today_text, "%d-%d-%d", &ty, &tm, &td) != 3) return 2;
    const long today = serial_of(ty, tm, td);
    /* Taken before the statements are prepared, so the first page's time includes preparing them;
       opening the database is left out. */
    const double open = now();
    sqlite3_stmt *sum = NULL, *last = NULL, *lines = NULL, *route = NULL, *route_entry = NULL, *client_entry = NULL;
    /* Days are compared as text in these queries, so TODAY and the stored dates must be
       zero-padded yyyy-mm-dd. TOTAL gives 0.0, not NULL, for a client without unpaid rows. */
    if (sqlite3_prepare_v2(db, "SELECT TOTAL(notpaid) FROM recv WHERE client = ?1 AND notpaid > 0 AND due < ?2", -1,
                           &sum, NULL) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT start, comment FROM vist WHERE client = ?1 ORDER BY start DESC LIMIT 1", -1,
                           &last, NULL) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT route FROM vpld WHERE client = ?1 AND user IN ('', ?2)", -1, &lines, NULL) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT pattern, options, start FROM vspl WHERE id = ?1 AND user IN ('', ?2)", -1,
                           &route, NULL) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT MIN(day) FROM vplc WHERE route = ?1 AND day > ?2 AND user IN ('', ?3)", -1,
                           &route_entry, NULL) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT MIN(day) FROM vplc WHERE client = ?1 AND day > ?2 AND user IN ('', ?3)", -1,
                           &client_entry, NULL) != SQLITE_OK)
        return 2;
    const int clients = argc - 4;
    long* next = calloc((size_t)(clients > 0 ? clients : 1), sizeof *next);
    double checksum = 0, times[2] = {0, 0};
    double start = open;
    for (int i = 0; i < clients; ++i) {
        const char* client = argv[4 + i];
        /* With an odd count the second page is the longer one: five clients split into two and
           three. */
        if (i == clients / 2) {
            times[0] = now() - start;
            start = now();
        }
        sqlite3_bind_text(sum, 1, client, -1, SQLITE_STATIC);
        sqlite3_bind_text(sum, 2, today_text, -1, SQLITE_STATIC);
        if (sqlite3_step(sum) == SQLITE_ROW) checksum += sqlite3_column_double(sum, 0);
        /* A statement must be reset before new values can be bound to it for the next client. */
        sqlite3_reset(sum);
        sqlite3_bind_text(last, 1, client, -1, SQLITE_STATIC);
        if (sqlite3_step(last) == SQLITE_ROW) (void)sqlite3_column_text(last, 0);
        sqlite3_reset(last);

        long best = 0;
        sqlite3_bind_text(lines, 1, client, -1, SQLITE_STATIC);
        sqlite3_bind_text(lines, 2, user, -1, SQLITE_STATIC);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            /* The text belongs to the current row of lines and holds until that statement is
               stepped or reset. Both uses below fall before that, and SQLITE_TRANSIENT makes
               SQLite take its own copy. */
            const unsigned char* id = sqlite3_column_text(lines, 0);
            sqlite3_bind_text(route, 1, (const char*)id, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(route, 2, user, -1, SQLITE_STATIC);
            if (sqlite3_step(route) == SQLITE_ROW) {
                const long day = next_day((const char*)sqlite3_column_text(route, 0),
                                          (const char*)sqlite3_column_text(route, 1),
                                          (const char*)sqlite3_column_text(route, 2), today);
                if (day && (!best || day < best)) best = day;
            }
            sqlite3_reset(route);
            /* The route's calendar entries are asked for even when the route itself gave no row or
               no day, and the earlier of both days wins. */
            sqlite3_bind_text(route_entry, 1, (const char*)id, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(route_entry, 2, today_text, -1, SQLITE_STATIC);
            sqlite3_bind_text(route_entry, 3, user, -1, SQLITE_STATIC);
            if (sqlite3_step(route_entry) == SQLITE_ROW) {
                const long day = day_of_text(sqlite3_column_text(route_entry, 0));
                if (day && (!best || day < best)) best = day;
            }
            sqlite3_reset(route_entry);
        }
        sqlite3_reset(lines);
        sqlite3_bind_text(client_entry, 1, client, -1, SQLITE_STATIC);
        sqlite3_bind_text(client_entry, 2, today_text, -1, SQLITE_STATIC);
        sqlite3_bind_text(client_entry, 3, user, -1, SQLITE_STATIC);
        if (sqlite3_step(client_entry) == SQLITE_ROW) {
            const long day = day_of_text(sqlite3_column_text(client_entry, 0));
            if (day && (!best || day < best)) best = day;
        }
        sqlite3_reset(client_entry);
        next[i] = best;
    }
    times[1] = now() - start;
    /* The checksum uses the sums read and lets runs over the same data be compared. The visits are
       printed after the clock has stopped. */
    printf("first %f next %f checksum %f\n", times[0], times[1], checksum);
    for (int i = 0; i < clients; ++i) {
        int y, m, d;
        if (!next[i]) {
            printf("next %s N/A\n", argv[4 + i]);
            continue;
        }
        date_of(next[i], &y, &m, &d);
        printf("next %s %d.%d.%d\n", argv[4 + i], d, m, y);
    }
    free(next);
    /* All statements are finalized first, because sqlite3_close refuses to close a database that
       still has some open. */
    sqlite3_finalize(sum);
    sqlite3_finalize(last);
    sqlite3_finalize(lines);
    sqlite3_finalize(route);
    sqlite3_finalize(route_entry);
    sqlite3_finalize(client_entry);
    sqlite3_close(db);
    return 0;
}
