/*
 * Loads the rounding settings from the settings store and applies them to amounts. Each group
 * takes its letter from params and its step from steps by the same index, and RoundToCents serves
 * as the fallback when a group has no usable mode.
 */
#include "documents/AmountRounding.h"

#include <cmath>

#include "framework/FormSettings.h"

namespace {

// Indexed by RoundingGroup, so the order must follow that enum.
const wchar_t* const kStepKeys[kRoundingGroups] = {L"ItemUnitValue", L"ItemBaseValue", L"ItemVATValue",
                                                   L"SumBaseValue",  L"SumVATValue",   L"SumTotalValue"};

}  // namespace

wchar_t RoundingSettings::Letter(int group) const {
    // The length is checked too, because a default-constructed RoundingSettings has empty params.
    if (group < 0 || group >= kRoundingGroups || group >= params.Length()) return 0;
    return params[group];
}

bool RoundingSettings::HasLetter(int group) const {
    const wchar_t letter = Letter(group);
    return letter != 0 && letter != L' ' && letter != L'X';
}

// "DM" becomes "DM" and four blanks, so groups 2 to 5 have no mode. Null counts as empty text.
CString RoundingSettings::SixLetters(const wchar_t* text) {
    CString six(text ? text : L"");
    if (six.Length() > kRoundingGroups) six.Truncate(kRoundingGroups);
    while (six.Length() < kRoundingGroups) six.AppendChar(L' ');
    return six;
}

RoundingSettings ReadRoundingSettings() {
    IFormSettings& store = FormSettings();
    RoundingSettings settings;
    CString params;
    (void)store.ReadText(kRoundingSettingsPath, L"RoundingParams", params);
    (void)store.ReadText(kRoundingSettingsPath, L"RoundingOptions", settings.options);
    settings.params = RoundingSettings::SixLetters(params.Text());
    for (int group = 0; group < kRoundingGroups; ++group)
        if (!store.ReadInt(kRoundingSettingsPath, kStepKeys[group], settings.steps[group])) settings.steps[group] = 0;
    return settings;
}

// The small excess over 0.5 lifts halves that binary storage leaves just below: 1.005 gives 1.01,
// while -1.005 gives -1.00.
double RoundToCents(double value) { return std::floor(value * 100 + 0.5000001) / 100; }

double RoundAmount(const RoundingSettings& settings, double value, int group, bool fallback) {
    if (group < 0 || group >= kRoundingGroups) return value;
    const int step = settings.steps[group];
    if (settings.HasLetter(group) && step > 0) {
        // A real division: a step of 30 rounds to multiples of 0.30.
        const double perUnit = 100.0 / step;
        // Works on the magnitude and restores the sign afterwards, so D moves towards zero and U
        // away from it. With step 30, -1.00 becomes 3.33 steps: D gives -0.90, U gives -1.20.
        double x = perUnit * std::fabs(value);
        switch (settings.Letter(group)) {
        case L'D': x = std::floor(x); break;
        case L'M': x = std::floor(x + 0.5000001); break;
        // Not a full 1: a value a hair above a step (12.00005) is not lifted to the next one.
        case L'U': x = std::floor(x + 0.9999); break;
        // An unknown letter rounds nothing, and the fallback is not used either.
        default: break;
        }
        const double rounded = x / perUnit;
        return value < 0 ? -rounded : rounded;
    }
    return fallback ? RoundToCents(value) : value;
}

double RoundAmount(double value, int group, bool fallback) {
    return RoundAmount(ReadRoundingSettings(), value, group, fallback);
}
