/*
 * Prepares the switches of a posting and compares its totals in whole thousandths, so that the
 * noise of binary fractions does not count as a difference.
 */
#include "stock/StockPostingParams.h"

#include <cmath>
#include <cwchar>

void StockPostingParams::InitForStockIn(const wchar_t* options) {
    *this = StockPostingParams();
    AllowNegative = 1;
    DropEmptyStockRows = 1;
    ApplyItemOptions(options);
}

void StockPostingParams::InitForStockOut(const wchar_t* options) {
    *this = StockPostingParams();
    ShortageFails = 1;
    ApplyItemOptions(options);
}

void StockPostingParams::ApplyItemOptions(const wchar_t* options) {
    if (!options) return;
    if (std::wcschr(options, L'A')) AlwaysAskItems = 1;
    AcceptAnyItemTotal = std::wcschr(options, L'C') ? 0 : 1;
}

// Rounds to the nearest thousandth: 2.0006 becomes 2000.6, then 2001.1, is cut to 2001 and gives
// 2.001.
double StockPostingParams::RoundQuantity(double q) { return std::floor(q * 1000 + 0.5) / 1000; }

double StockPostingParams::AddQuantity(double total, double quantity) { return RoundQuantity(total + quantity); }

int StockPostingParams::HasDifference() const {
    return Failed || RoundQuantity(PostedTotal) != RoundQuantity(RequestedTotal) ? 1 : 0;
}

int StockPostingParams::HasDifferenceAbove() const {
    // The slack of 1e-9 lets one thousandth count even when the subtraction yields slightly less,
    // as 1.001 - 1 does.
    return Failed || std::fabs(RoundQuantity(PostedTotal) - RoundQuantity(RequestedTotal)) >= 0.001 - 1e-9 ? 1 : 0;
}
