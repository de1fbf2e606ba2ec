// Number texts of forms, printouts and table fields: fixed-point texts with a
// decimal point, quantity texts whose points line up in a column, and the
// parser of typed numbers that accepts a decimal comma.
#include <charconv>
#include <cmath>
#include <string>

#include "foundation/String.h"

namespace {

// The digits of |value| rounded to `decimals` places: every integer digit
// (none for a value below 1) and exactly `decimals` digits after the point.
// The whole text is built, however large the value.
struct FixedDigits {
    std::string integer;
    std::string fraction;
    bool negative = false;
    bool IsZero() const { return integer.empty() && fraction.find_first_not_of('0') == std::string::npos; }
};

FixedDigits ToFixedDigits(double value, int decimals) {
    FixedDigits d;
    d.negative = std::signbit(value);
    double magnitude = std::fabs(value);

    // The exact binary value has at most as many decimals as it has bits after
    // the point, so printing that many gives its exact decimal expansion; the
    // rounding below then sees true halves and never rounds twice.
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    int exact = 53 - exponent;
    if (exact < 0) exact = 0;
    if (exact > 1074) exact = 1074;
    int precision = exact > decimals ? exact : decimals;

    std::string text(static_cast<size_t>(precision) + 320, '\0');
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                   std::chars_format::fixed, precision);
    if (ec != std::errc()) return d;  // cannot happen for a finite value: the buffer holds every digit
    text.resize(static_cast<size_t>(end - text.data()));

    size_t point = text.find('.');
    std::string digits = point == std::string::npos ? text : text.substr(0, point) + text.substr(point + 1);
    int integerCount = static_cast<int>(point == std::string::npos ? text.size() : point);
    int keep = integerCount + decimals;
    // Exactly half rounds away from zero, as amounts on receipts do (0.125 gives 0.13).
    bool roundUp = static_cast<int>(digits.size()) > keep && digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
        if (i >= 0) {
            ++digits[static_cast<size_t>(i)];
        } else {
            digits.insert(digits.begin(), '1');
            ++integerCount;
        }
    }
    d.integer = digits.substr(0, static_cast<size_t>(integerCount));
    d.fraction = digits.substr(static_cast<size_t>(integerCount));
    size_t lead = d.integer.find_first_not_of('0');
    d.integer.erase(0, lead == std::string::npos ? d.integer.size() : lead);
    return d;
}

// FormatFixed without the width: "0.00" for anything that rounds to zero,
// else the sign, the integer digits (or "0") and the decimals.
void BuildFixed(int decimals, double value, CString& out) {
    if (decimals < 0) decimals = 0;
    std::wstring text;
    if (!std::isfinite(value)) {
        // No finite digits exist; a text that reads back as no number.
        text = std::isnan(value) ? L"nan" : (value < 0 ? L"-inf" : L"inf");
        out.AssignText(text.c_str());
        return;
    }
    FixedDigits d = ToFixedDigits(value, decimals);
    if (d.IsZero()) {
        text = L"0";
    } else {
        if (d.negative) text += L'-';
        if (d.integer.empty()) text += L'0';
        text.append(d.integer.begin(), d.integer.end());
    }
    if (decimals > 0) {
        text += L'.';
        if (d.IsZero())
            text.append(static_cast<size_t>(decimals), L'0');
        else
            text.append(d.fraction.begin(), d.fraction.end());
    }
    out.AssignText(text.c_str());
}

bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

void FormatFixed(int decimals, int width, double value, CString& out) {
    BuildFixed(decimals, value, out);
    if (out.Length() < width) out.PadLeft(width);
}

void FormatQuantity(int decimals, int width, double value, CString& out) {
    if (decimals < 2) decimals = 2;
    if (decimals > 4) decimals = 4;
    BuildFixed(decimals, value, out);
    // Zeros past the second decimal become spaces so that the points of a column line up.
    int point = out.FindChar(L'.');
    wchar_t* buffer = out.Buffer();
    int significant = out.Length();
    while (point >= 0 && significant > point + 3 && buffer[significant - 1] == L'0') buffer[--significant] = L' ';
    if (significant < width) out.Insert(0, std::wstring(static_cast<size_t>(width - significant), L' ').c_str());
}

void CString::TrimNumber() {
    int n = m_length;
    while (n > 0 && m_buffer[n - 1] == L' ') --n;
    ReleaseBuffer(n);
    if (FindChar(L'.') < 0 && FindChar(L',') < 0) return;
    while (n > 0 && m_buffer[n - 1] == L'0') --n;
    if (n > 0 && (m_buffer[n - 1] == L'.' || m_buffer[n - 1] == L',')) --n;
    if (n == 0) {
        AssignText(L"0");
        return;
    }
    ReleaseBuffer(n);
}

// Only plain decimal numbers are read: "inf", "nan", hexadecimal forms and
// numbers beyond the range of a double give 0, so that no infinity or NaN ever
// enters a price or a quantity.
double ParseDouble(wchar_t* text) {
    if (!text) return 0;
    for (wchar_t* p = text; *p; ++p) {
        if (*p == L',') *p = L'.';
    }
    const wchar_t* p = text;
    while (IsSpace(*p)) ++p;
    std::string number;
    if (*p == L'+' || *p == L'-') {
        if (*p == L'-') number += '-';
        ++p;
    }
    int digits = 0;
    for (; IsDigit(*p); ++p, ++digits) number += static_cast<char>(*p);
    if (*p == L'.') {
        number += '.';
        for (++p; IsDigit(*p); ++p, ++digits) number += static_cast<char>(*p);
    }
    if (!digits) return 0;
    if (*p == L'e' || *p == L'E') {
        const wchar_t* q = p + 1;
        std::string exponent = "e";
        if (*q == L'+' || *q == L'-') exponent += static_cast<char>(*q++);
        if (IsDigit(*q)) {
            for (; IsDigit(*q); ++q) exponent += static_cast<char>(*q);
            number += exponent;
        }
    }
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    return ec == std::errc() ? value : 0;
}
