// The user's rounding of money amounts: six rounding groups (item unit price,
// item base, item VAT, document base, document VAT, document total), each
// with a mode letter (D down, M to nearest, U up; empty, a blank or "X" for
// none) and a step in hundredths. The order module rounds every line and
// total with it, and the cash desk rounds a document's amount in group 5.
// The settings live under Forms\form_order_detail\Rounding.
#pragma once
#include "foundation/String.h"

inline constexpr const wchar_t kRoundingSettingsPath[] = L"Forms\\form_order_detail\\Rounding";

enum RoundingGroup : int {
    kRoundItemUnit = 0,
    kRoundItemBase = 1,
    kRoundItemVat = 2,
    kRoundSumBase = 3,
    kRoundSumVat = 4,
    kRoundSumTotal = 5,
    kRoundingGroups = 6,
};

struct RoundingSettings {
    CString params;              // RoundingParams: always exactly six characters (padded with blanks or cut)
    CString options;             // RoundingOptions: the letters B and V
    int steps[kRoundingGroups]{};  // ItemUnitValue ... SumTotalValue, in hundredths

    // The group's mode letter; 0 for a group outside 0..5.
    wchar_t Letter(int group) const;
    // The group has a mode letter (not empty, a blank or "X").
    bool HasLetter(int group) const;
    bool HasOption(wchar_t letter) const { return options.FindChar(letter) >= 0; }
    // Pads or cuts the text to the six characters the groups read.
    static CString SixLetters(const wchar_t* text);
};

// The rounding settings as the settings store holds them now (missing keys: empty texts, steps 0).
RoundingSettings ReadRoundingSettings();

// The value rounded by the group's mode and step. A group without a letter or without a positive
// step rounds to two decimals (halves away from below) with the fallback, else leaves the value;
// a group outside 0..5 leaves it.
double RoundAmount(const RoundingSettings& settings, double value, int group, bool fallback);
// The same, with the rounding settings read from the settings store.
double RoundAmount(double value, int group, bool fallback);
// Two decimals, halves upward (also for negative values).
double RoundToCents(double value);
