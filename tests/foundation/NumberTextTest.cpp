/*
 * Checks both directions between numbers and text: rounding to a set number of decimals, padding,
 * dropping needless zeros and reading a number back. Most tests run a table of cases through one
 * function and compare whole strings, so each blank counts. The temporary forms put their results
 * in the global pool, which their test therefore empties before and after.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/GarbageCollector.h"
#include "foundation/String.h"

namespace {

// One row for either formatter. A width of -1 asks for no padding, and the table of FormatFixed
// also passes a negative decimals, which acts like 0.
struct FormatCase {
    int decimals;
    int width;
    double value;
    const wchar_t* expected;
};

}  // namespace

TEST(NumberText, FormatFixed) {
    const FormatCase cases[] = {
        {2, 8, -3.14159, L"   -3.14"},
        {0, 5, 2.6, L"    3"},
        {2, 3, 1234.5, L"1234.50"},  // longer than the width: nothing cut
        {2, -1, 0.0, L"0.00"},
        {2, -1, -0.004, L"0.00"},    // rounds to zero: no sign
        {0, -1, -0.4, L"0"},
        {3, -1, 0.05, L"0.050"},
        {4, -1, -0.00071, L"-0.0007"},
        {2, -1, 0.125, L"0.13"},     // an exact half rounds away from zero
        {2, -1, -0.125, L"-0.13"},
        {0, -1, 2.5, L"3"},
        {2, -1, 1.005, L"1.00"},     // 1.005 is stored as 1.00499999...
        {2, -1, 9.995, L"9.99"},
        {1, -1, 9.96, L"10.0"},      // the carry adds a digit
        {2, -1, 99.999, L"100.00"},
        {0, 4, 12.0, L"  12"},
        {-3, -1, 12.6, L"13"},
        {2, -1, 1e30, L"1000000000000000019884624838656.00"},  // every digit, however long
        {2, -1, -1e20, L"-100000000000000000000.00"},
    };
    for (const FormatCase& c : cases) {
        CString out;
        FormatFixed(c.decimals, c.width, c.value, out);
        EXPECT_STREQ(c.expected, out.Text()) << c.decimals << " " << c.width << " " << c.value;
    }
    CString huge;
    FormatFixed(2, -1, 1e300, huge);
    // 1e300 has 301 digits before the point; the point and two decimals add the other 3.
    EXPECT_EQ(301 + 3, huge.Length());
    EXPECT_EQ(1e300, ParseDouble(huge.Buffer()));
}

TEST(NumberText, FormatQuantityLinesUpDecimalPoints) {
    // Decimals beyond the second that would be trailing zeros turn into blanks, so points line up
    // in a right-aligned column. Those blanks come on top of the width: 12.5 at width 8 is padded
    // to "   12.50", and the blank for the third decimal makes it 9 characters.
    const FormatCase cases[] = {
        {3, 8, 12.5, L"   12.50 "},
        {4, -1, 12.5, L"12.50  "},
        {4, -1, 12.5678, L"12.5678"},
        {4, -1, 12.5670, L"12.567 "},
        {0, -1, 3.0, L"3.00"},       // at least two decimals
        {7, -1, 1.23456, L"1.2346"},  // at most four
        {3, 6, 0.0, L"  0.00 "},
        {2, 8, -1.5, L"   -1.50"},
        {4, 3, 1234.5, L"1234.50  "},
    };
    for (const FormatCase& c : cases) {
        CString out;
        FormatQuantity(c.decimals, c.width, c.value, out);
        EXPECT_STREQ(c.expected, out.Text()) << c.decimals << " " << c.width << " " << c.value;
    }
}

TEST(NumberText, TemporaryForms) {
    g_garbageCollector.Collect(-1);
    CString* fixed = FormatFixedTemp(1, 5, 2.25);
    CString* quantity = FormatQuantityTemp(3, -1, 2.0);
    ASSERT_TRUE(fixed && quantity);
    // 2.25 is an exact half at one decimal and goes up to 2.3; two blanks then fill the width of
    // 5.
    EXPECT_STREQ(L"  2.3", fixed->Text());
    EXPECT_STREQ(L"2.00 ", quantity->Text());
    EXPECT_EQ(2, g_garbageCollector.Count());
    // Frees both strings, so the two pointers must not be used after this.
    g_garbageCollector.Collect(-1);
}

TEST(NumberText, TrimNumber) {
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"  12.500", L"  12.5"}, {L"3,000", L"3"},   {L"100", L"100"}, {L".000", L"0"},
        {L"12.50  ", L"12.5"},    {L"100  ", L"100"}, {L"10.0", L"10"}, {L"0.00", L"0"},
        {L"", L""},               {L"   ", L""},
    };
    for (const auto& c : cases) {
        CString s(c.text);
        // Works in place. Zeros go only after a point or comma, so "100" keeps its own, and a
        // separator left bare goes too. Blanks in front stay unless the text is all blanks.
        s.TrimNumber();
        EXPECT_STREQ(c.expected, s.Text()) << "'" << testing::PrintToString(std::wstring(c.text)) << "'";
    }
}

TEST(NumberText, ParseDouble) {
    const struct {
        const wchar_t* text;
        double expected;
        const wchar_t* textAfter;
    } cases[] = {
        {L"1,5", 1.5, L"1.5"},
        {L"abc", 0, L"abc"},
        {L"  -12.25 Kč", -12.25, L"  -12.25 Kč"},
        {L"+3", 3, L"+3"},
        {L".5", 0.5, L".5"},
        {L"7.", 7, L"7."},
        {L"1 000", 1, L"1 000"},      // no thousands separators
        {L"1,234,5", 1.234, L"1.234.5"},
        {L"2e3", 2000, L"2e3"},
        {L"2e", 2, L"2e"},
        {L"1e300", 1e300, L"1e300"},
        {L"", 0, L""},
        {L"-", 0, L"-"},
        // Only decimal numbers: no infinity, NaN or hexadecimal ever comes in.
        {L"inf", 0, L"inf"},
        {L"nan", 0, L"nan"},
        {L"1e999", 0, L"1e999"},
        {L"0x1A", 0, L"0x1A"},
    };
    for (const auto& c : cases) {
        // ParseDouble needs a writable copy because it turns commas into points in place, even
        // beyond the part it reads: "1,234,5" gives 1.234 but is left as "1.234.5".
        std::wstring text = c.text;
        EXPECT_EQ(c.expected, ParseDouble(text.data())) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(c.textAfter, text);
    }
    // Null gives 0, as unreadable text does, so the result alone cannot tell a bad input from a
    // real zero.
    EXPECT_EQ(0, ParseDouble(nullptr));
}
