// The client card's rules without a window: edit mode, locks, the check
// before closing, the visiting-hours field, coordinates and client states.
#include <gtest/gtest.h>

#include <string>

#include "clients/ClientCardRules.h"

namespace {

using namespace clientcard;

// Checks the functions behind the client card with tables of inputs and expected results, without
// forms or database. Edit mode and form locks decide which controls are enabled, and validation
// decides whether the card may close. The remaining tests cover text formats: visiting hours and
// coordinates are taken both ways between stored and shown form, and state options are parsed from
// a setting. The cases share no state, so a row can be added to a table without touching the
// others.
TEST(ClientCardRules, EditModeFollowsOptionsRowStateAndOwner) {
    struct Case {
        // Null and empty differ: null leaves editing allowed, while an empty setting lacks C and
        // makes even a "*" client read-only.
        const wchar_t* options;  // null: no setting
        const wchar_t* rowStat;
        // Must be "*" or the representative passed to EditMode, here R1; an empty value counts as
        // somebody else's client.
        const wchar_t* aid;
        unsigned mode;
    } cases[] = {
        {L"AF", L"", L"R1", kModeReadOnly},  // options without C: read-only for every client
        {L"", L"", L"*", kModeReadOnly},
        {nullptr, L"B", L"R1", kModeReadOnly},
        {L"C", L"B", L"*", kModeReadOnly},
        {nullptr, L"", L"R1", kModeFull},
        {L"ACD", L"", L"*", kModeFull},
        {nullptr, L"", L"R2", kModeReadOnly},  // another representative's client
        {L"C", L"", L"", kModeReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.options ? c.options : L"(none)") << " " << c.rowStat << " " << c.aid);
        EXPECT_EQ(c.mode, EditMode(c.options, c.rowStat, c.aid, L"R1"));
    }
}

// A control is enabled only if the mode, the locks and the row's state all let it be. For the
// price list, P alone locks it, but with R added a row in sync state N stays open: "PR" with N is
// enabled, "PR" with C is not.
TEST(ClientCardRules, LocksAndRowStateDecideEachControlGroup) {
    struct Case {
        const wchar_t* locks;
        unsigned mode;
        const wchar_t* syncStat;
        // The credit amount needs 1 here; with 0 it is disabled even on a row that may otherwise
        // be edited.
        int creditActive;
        bool gps;
        Control control;
        bool enabled;
    } cases[] = {
        {L"A", kModeFull, L"S", 0, true, Control::Address, false},
        {L"A", kModeFull, L"S", 0, true, Control::ClientId, true},   // the ID follows I, not A
        {L"I", kModeFull, L"S", 0, true, Control::ClientId, false},
        {L"", kModeReadOnly, L"N", 1, true, Control::ClientId, false},
        {L"F", kModeFull, L"S", 0, true, Control::Billing, false},
        {L"F", kModeFull, L"S", 0, true, Control::State, true},      // state stays editable under F
        {L"FI", kModeFull, L"S", 0, true, Control::State, false},
        {L"PR", kModeFull, L"N", 0, true, Control::PriceList, true},  // not sent yet
        {L"PR", kModeFull, L"C", 0, true, Control::PriceList, false},
        {L"P", kModeFull, L"N", 0, true, Control::PriceList, false},
        {L"", kModeFull, L"S", 0, true, Control::PriceList, true},
        {L"", kModeFull, L"S", 1, true, Control::CreditActive, false},  // already sent
        {L"", kModeFull, L"N", 0, true, Control::CreditActive, true},
        {L"", kModeFull, L"N", 0, true, Control::CreditAmount, false},
        {L"", kModeFull, L"N", 1, true, Control::CreditAmount, true},
        {L"", kModeFull, L"N", 1, true, Control::NotPaying, false},
        {L"", kModeFull, L"N", 1, true, Control::Blocked, false},
        {L"", kModeFull, L"N", 0, false, Control::GpsButton, false},  // no GPS source, whatever the locks
        {L"", kModeFull, L"N", 0, true, Control::GpsButton, true},
        {L"S", kModeFull, L"N", 0, true, Control::GpsButton, false},
        {L"S", kModeFull, L"N", 0, true, Control::Coordinates, false},
        {L"V", kModeFull, L"N", 0, true, Control::VisitHours, false},
        {L"G", kModeFull, L"N", 0, true, Control::ClientGroups, false},
        {L"G", kModeFull, L"N", 0, true, Control::Contact, true},
        {L"C", kModeFull, L"N", 0, true, Control::Contact, false},
        {L"L", kModeFull, L"N", 0, true, Control::Listing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "locks " << c.locks << " control " << static_cast<int>(c.control));
        // Made anew for each case, so no lock or flag carries over from the one before.
        ControlState state;
        state.formLocks = c.locks;
        state.mode = c.mode;
        state.syncStat = c.syncStat;
        state.creditActive = c.creditActive;
        state.gpsConfigured = c.gps;
        EXPECT_EQ(c.enabled, IsEnabled(c.control, state));
    }
}

// The result is the string ID of the message, 0 when the client may be saved. A null ID counts as
// empty.
TEST(ClientCardRules, MissingIdIsReportedBeforeMissingName) {
    EXPECT_EQ(kStringNoClientId, ValidateClient(L"", L""));
    EXPECT_EQ(kStringNoClientId, ValidateClient(nullptr, L"Jméno"));
    EXPECT_EQ(kStringNoClientName, ValidateClient(L"K1", L""));
    EXPECT_EQ(0u, ValidateClient(L"K1", L"Jméno"));
}

// Each of the six days ends with a semicolon, empty ones too, so "a;b" and five empty days give
// "a#;b" and six semicolons. The # marks a semicolon that belongs to the text, and a # in the text
// is stored with a space after it.
TEST(ClientCardRules, VisitingHoursKeepSeparatorsAndEscapes) {
    struct Case {
        const wchar_t* days[kOpeningHoursDays];
        const wchar_t* stored;
    } cases[] = {
        {{L"a;b", L"", L"", L"", L"", L""}, L"a#;b;;;;;;"},
        {{L"x#y", L"", L"", L"", L"", L""}, L"x# y;;;;;;"},
        {{L"8-12", L"8-16", L"", L"zavřeno", L"8-12", L"po 10:00"}, L"8-12;8-16;;zavřeno;8-12;po 10:00;"},
    };
    for (const Case& c : cases) {
        CString days[kOpeningHoursDays];
        for (int d = 0; d < kOpeningHoursDays; ++d) days[d] = c.days[d];
        EXPECT_STREQ(c.stored, EncodeOpeningHours(days).Text());
        CString back[kOpeningHoursDays];
        // Decodes the expected text, not the encoder's output, so an error made alike in both
        // directions cannot cancel out.
        DecodeOpeningHours(c.stored, back);
        for (int d = 0; d < kOpeningHoursDays; ++d) EXPECT_STREQ(c.days[d], back[d].Text()) << d;
    }
    // Three fields fill Monday to Wednesday; the rest read empty.
    CString days[kOpeningHoursDays];
    // Filled beforehand to show that days missing from the stored text are emptied and not left as
    // they were.
    for (CString& d : days) d = L"old";
    DecodeOpeningHours(L"7-15;8-16;9-17;", days);
    EXPECT_STREQ(L"9-17", days[2].Text());
    EXPECT_STREQ(L"", days[3].Text());
    EXPECT_STREQ(L"", days[5].Text());
}

// Stored units are 0.00001 degree while six decimals are shown, so the last digit is 0: 123
// becomes 0.001230.
TEST(ClientCardRules, CoordinatesConvertOnTheDecimalText) {
    struct Shown {
        int32_t stored;
        const wchar_t* text;
    } shown[] = {{123, L"0.001230"}, {-16770699, L"-167.706990"}, {4981561, L"49.815610"}, {-1, L"-0.000010"},
                 {0, L"0.000000"}};
    for (const Shown& s : shown) {
        EXPECT_STREQ(s.text, FormatCoordinate(s.stored).Text());
        int32_t back = 0;
        ASSERT_TRUE(ParseCoordinate(s.text, &back)) << s.text;
        EXPECT_EQ(s.stored, back);  // what is shown saves back unchanged
    }
    // Digits past the fifth decimal are cut, not rounded, towards zero for both signs: 0.0012349
    // gives 123 and -0.000019 gives -1. A comma serves as the decimal point too. 99999 would need
    // 9999900000, more than an int32_t holds, and is refused.
    struct Typed {
        const wchar_t* text;
        bool ok;
        int32_t stored;
    } typed[] = {
        {L"0.0012349", true, 123}, {L"-0.000019", true, -1}, {L"0.00007", true, 7}, {L"15,47664", true, 1547664},
        {L"49", true, 4900000},    {L"-.5", true, -50000},  {L"", false, 0},        {L"12a", false, 0},
        {L"1.2.3", false, 0},      {L"99999", false, 0},    {L"-", false, 0},
    };
    for (const Typed& t : typed) {
        int32_t value = 0;
        EXPECT_EQ(t.ok, ParseCoordinate(t.text, &value)) << t.text;
        // On refusal only the return value is checked, so callers should not count on what the
        // output then holds.
        if (t.ok) {
            EXPECT_EQ(t.stored, value) << t.text;
        }
    }
}

TEST(ClientCardRules, StatesComeFromTheSettingElseTheBuiltInList) {
    // Label and code alternate, each ended by a semicolon. The first label has an empty code, so a
    // client without a state finds index 0.
    const wchar_t* builtIn = L"<žádný>;;Aktivní;A;Blokovaný;B;Nový;N;Nevyhodnocovat;X;";
    // A setting with content replaces the built-in list entirely; it is not merged with it, so two
    // pairs give two options.
    const auto two = ParseStateOptions(L"Živý;L;Mrtvý;M;", builtIn);
    ASSERT_EQ(2u, two.size());
    EXPECT_STREQ(L"Mrtvý", two[1].label.Text());
    EXPECT_EQ(-1, FindStateOption(two, L"A"));  // not offered: nothing chosen, the code stays
    const auto all = ParseStateOptions(L"", builtIn);
    ASSERT_EQ(5u, all.size());
    EXPECT_EQ(0, FindStateOption(all, L""));
    EXPECT_EQ(4, FindStateOption(all, L"X"));
}

}  // namespace
