/*
 * Turns amounts into scaled whole numbers and back into text, so that rounding happens once on the
 * way in and once on the way out.
 */
#include "reports/ReportNumbers.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace reportnumbers {

namespace {

int64_t Power10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

}  // namespace

int64_t ToUnits(double value, int decimals) {
    // NaN and infinities count as zero, so one such field can't spoil a sum.
    if (!std::isfinite(value)) return 0;
    return std::llround(value * static_cast<double>(Power10(decimals)));
}

CString UnitsText(int64_t units, int decimals, int keep, bool trimmed) {
    const bool negative = units < 0;
    // Adding 1 before negating keeps the lowest int64_t from overflowing; -5 gives 4 + 1 = 5.
    uint64_t magnitude = negative ? static_cast<uint64_t>(-(units + 1)) + 1 : static_cast<uint64_t>(units);
    if (keep < decimals) {
        const uint64_t drop = static_cast<uint64_t>(Power10(decimals - keep));
        // Rounding the magnitude sends negative halves away from zero too: 12350 taken from four
        // decimals to two is (12350 + 50) / 100 = 124, or "1.24". A result of zero loses its minus
        // sign.
        magnitude = (magnitude + drop / 2) / drop;
    } else if (keep > decimals) {
        magnitude *= static_cast<uint64_t>(Power10(keep - decimals));
    }
    const uint64_t scale = static_cast<uint64_t>(Power10(keep));
    char buffer[64];
    if (keep > 0)
        std::snprintf(buffer, sizeof buffer, "%s%llu.%0*llu", negative && magnitude ? "-" : "",
                      static_cast<unsigned long long>(magnitude / scale), keep,
                      static_cast<unsigned long long>(magnitude % scale));
    else
        std::snprintf(buffer, sizeof buffer, "%s%llu", negative && magnitude ? "-" : "",
                      static_cast<unsigned long long>(magnitude));
    std::string text(buffer);
    CString result;
    result.AppendAscii(text.c_str());
    return trimmed ? TrimmedText(result) : result;
}

CString TrimmedText(const CString& text) {
    std::wstring digits(text.Text());
    // Without a point the zeros belong to the number itself: "100" must stay as it is.
    if (digits.find(L'.') == std::wstring::npos) return text;
    while (!digits.empty() && digits.back() == L'0') digits.pop_back();
    if (!digits.empty() && digits.back() == L'.') digits.pop_back();
    return CString(digits.c_str());
}

}  // namespace reportnumbers
