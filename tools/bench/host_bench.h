/* What the benchmarks' host programs share: a monotonic clock and the Czech
 * collation of ICU ("cs"), the order the engine sorts texts in. */
#pragma once
#include <time.h>
#include <unicode/ucol.h>

static inline double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

/* An SQLite collation over UTF-8 texts; the collator is its user data. */
static inline int czech(void* collator, int na, const void* a, int nb, const void* b) {
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8((UCollator*)collator, (const char*)a, na, (const char*)b, nb, &status);
}
