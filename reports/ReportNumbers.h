// Exact sums for the reports: amounts are added as whole numbers of their
// smallest unit (cents, thousandths, ten-thousandths), so that a hundred
// thousand lines add up to the same cents as a calculator gives.
#pragma once
#include <cstdint>

#include "foundation/String.h"

namespace reportnumbers {

// The value in whole units of 10^-decimals, rounded half away from zero.
int64_t ToUnits(double value, int decimals);
// A sum of units of 10^-decimals as text with keep decimals ("1234.50", "-0.25"),
// rounded half away from zero; trimmed: trailing zeros and a bare point go ("12.5", "3").
CString UnitsText(int64_t units, int decimals, int keep, bool trimmed = false);
// A number's text without the trailing zeros of its fraction ("2.500" -> "2.5", "3.000" -> "3").
CString TrimmedText(const CString& text);

}  // namespace reportnumbers
