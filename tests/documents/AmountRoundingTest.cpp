// The rounding of money amounts by the user's rounding groups, read from the
// settings store as the order module and the cash desk read them.
#include <gtest/gtest.h>

#include <string>

#include "documents/AmountRounding.h"
#include "framework/FormSettings.h"
#include "tests/framework/FrameworkTestObjects.h"

namespace {

// Indexed by rounding group, 0 to 5, in step with the letters of RoundingParams: group 5 takes the
// sixth letter and the SumTotalValue step.
const wchar_t* const kStepKeys[] = {L"ItemUnitValue", L"ItemBaseValue", L"ItemVATValue",
                                    L"SumBaseValue",  L"SumVATValue",   L"SumTotalValue"};

// Puts its own store in use for its lifetime. The destructor sets null rather than the previous
// store, so two of these must not overlap; its body runs before the member store is destroyed, so
// the settings never point at a dead store.
struct StoreInUse {
    CMemorySettings store;
    StoreInUse() { SetFormSettings(&store); }
    ~StoreInUse() { SetFormSettings(nullptr); }
    void Set(const wchar_t* key, const wchar_t* value) { store.values[CMemorySettings::Key(kRoundingSettingsPath, key)] = value; }
};

TEST(AmountRounding, EachModeStepAndFallbackOfAGroup) {
    const struct Case {
        const char* what;
        double value;
        int group;
        const wchar_t* params;  // RoundingParams as stored (null: no key)
        const wchar_t* step;    // the group's step (null: no key)
        bool fallback;
        double expected;
    } cases[] = {
        {"to nearest 0.50, up", 12.34, 5, L"     M", L"50", false, 12.50},
        {"to nearest 0.50, down", 12.24, 5, L"     M", L"50", false, 12.00},
        {"up to a whole unit", 12.01, 3, L"   U", L"100", false, 13.00},
        {"a hair above a unit is not lifted", 12.00005, 3, L"   U", L"100", false, 12.00},
        {"down keeps the sign", -12.34, 1, L" D", L"10", false, -12.30},
        {"a step of 30 rounds to multiples of 0.30", 12.34, 0, L"M", L"30", false, 12.30},
        {"X with fallback: cents, half up", 2.345, 4, L"    X", L"50", true, 2.35},
        {"a blank with fallback", 2.345, 4, L"    ", L"50", true, 2.35},
        {"no params at all with fallback", 2.345, 4, nullptr, L"50", true, 2.35},
        {"a step of 0 with fallback", 2.345, 4, L"    M", L"0", true, 2.35},
        {"no step key with fallback", 2.345, 4, L"    M", nullptr, true, 2.35},
        {"negative half goes up", -2.345, 4, L"    X", L"50", true, -2.34},
        {"no fallback leaves the value", 2.345, 4, L"    X", L"50", false, 2.345},
        {"an unknown letter leaves the value", 12.34, 5, L"     Q", L"50", true, 12.34},
        {"group 6 is no group", 12.34, 6, L"MMMMMMM", L"50", true, 12.34},
        {"a negative group is no group", 12.34, -1, L"MMMMMM", L"50", true, 12.34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case, so a key left out is really absent and not left over from the
        // case before.
        StoreInUse settings;
        if (c.params) settings.Set(L"RoundingParams", c.params);
        // Groups 6 and -1 would index outside the six keys, so those cases store no step.
        if (c.step && c.group >= 0 && c.group < 6) settings.Set(kStepKeys[c.group], c.step);
        EXPECT_NEAR(c.expected, RoundAmount(c.value, c.group, c.fallback), 1e-9);
    }
}

// Short params are filled with blanks and long ones cut, so each group has a letter: DM gains four
// blanks, DMUDMUD loses its last D.
TEST(AmountRounding, TheParamsAreHeldAsExactlySixLetters) {
    const struct {
        const wchar_t* stored;
        const wchar_t* held;
    } cases[] = {{L"DM", L"DM    "}, {L"DMUDMUD", L"DMUDMU"}, {L"", L"      "}};
    for (const auto& c : cases) {
        StoreInUse settings;
        settings.Set(L"RoundingParams", c.stored);
        settings.Set(L"RoundingOptions", L"BV");
        settings.Set(L"SumTotalValue", L"100");
        const RoundingSettings read = ReadRoundingSettings();
        EXPECT_STREQ(c.held, read.params.Text());
        EXPECT_TRUE(read.HasOption(L'B') && read.HasOption(L'V'));
        EXPECT_EQ(100, read.steps[kRoundSumTotal]);
        // A step without a stored key reads as 0.
        EXPECT_EQ(0, read.steps[kRoundItemUnit]);
    }
}

}  // namespace
