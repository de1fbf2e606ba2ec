/*
 * Covers the string class and the free functions around it: buffer growth and ownership, editing
 * in place, searching, formatting, pooled temporaries, mask matching and the coding of text lines
 * as a list. The capacity counts the terminator, so it is at least one more than the length
 * wherever there is a buffer. Tests of edits run several calls on the same string, so each
 * expected text depends on the steps before it. Temporary strings belong to the global pool, which
 * their test empties at both ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/GarbageCollector.h"
#include "foundation/String.h"
#include "resources/StringIds.h"

TEST(String, NoBufferReadsAsEmpty) {
    // A new string has no buffer at all. Buffer() shows this as null, while Text() gives an empty
    // text that can be read without a check.
    CString s;
    EXPECT_EQ(nullptr, s.Buffer());
    EXPECT_TRUE(s.Equals(nullptr));
    EXPECT_TRUE(s.Equals(L""));
    EXPECT_FALSE(s.Equals(L"a"));
    EXPECT_EQ(-1, s.Find(L"a"));
    EXPECT_EQ(-1, s.FindChar(L'a'));
    EXPECT_STREQ(L"", s.Text());
    s.AssignText(nullptr);  // null gives the empty text with a buffer
    ASSERT_NE(nullptr, s.Buffer());
    EXPECT_EQ(0, s.Length());
}

TEST(String, GrowsToExactlyWhatIsNeeded) {
    CString s(L"abc");
    EXPECT_EQ(4, s.Capacity());
    s.AppendText(L"de");
    // Five characters and the terminator; nothing is reserved for later growth.
    EXPECT_EQ(6, s.Capacity());
    // Shortening keeps the capacity of 6, which leaves room for the next append.
    s.Truncate(1);
    s.AppendText(L"xy");  // fits: written in place
    EXPECT_EQ(6, s.Capacity());
    EXPECT_STREQ(L"axy", s.Text());
    // The source lies in the buffer being written. The first character copied lands on the
    // terminator that ends the source, so a copy that ran until it met a zero would not stop; the
    // length has to be known beforehand.
    s.AppendText(s.Text() + 1);  // a part of itself
    EXPECT_STREQ(L"axyxy", s.Text());

    // Asks for 10 characters and gets 11 places, the last one zero. The text survives the move to
    // the larger buffer.
    wchar_t* buffer = s.GetBuffer(10);
    EXPECT_EQ(11, s.Capacity());
    EXPECT_STREQ(L"axyxy", buffer);
    EXPECT_EQ(0, buffer[10]);
    // Emptying keeps buffer and capacity, so the pointer taken above remains valid.
    s.Empty();
    EXPECT_EQ(buffer, s.Buffer());
    EXPECT_EQ(11, s.Capacity());

    CString copy(s);
    // A copy is sized by the text and not by the capacity of its source: an empty text needs only
    // the terminator.
    EXPECT_EQ(1, copy.Capacity());
}

TEST(String, ExternalBufferIsNeverFreedAndCopiesOwnTheirs) {
    wchar_t external[] = L"outside";
    {
        CString s;
        // The string uses the array itself, without a copy, so the array has to outlive that use.
        s.AttachExternal(external);
        EXPECT_TRUE(s.IsNotOwned());
        EXPECT_EQ(7, s.Length());
        CString copy(s);
        EXPECT_NE(external, copy.Buffer());
        // The array has 8 places, all taken by "outside" and its terminator, and the longer text
        // needs 9.
        s.AppendText(L"!");  // no room: moves to a buffer of its own
        EXPECT_FALSE(s.IsNotOwned());
        EXPECT_STREQ(L"outside!", s.Text());
    }
    // Checked after the block, when the destructors have run: neither the append nor the end of
    // the string touched the array.
    EXPECT_STREQ(L"outside", external);
}

TEST(String, BuildingAndReshaping) {
    CString s(L"abcdef");
    // Positions outside the text are clamped: -5 means the front and 99 the end. Position 3 counts
    // the "<" already inserted, so the bar lands after "<ab".
    s.Insert(-5, L"<");
    s.Insert(3, L"|");
    s.Insert(99, L">");
    EXPECT_STREQ(L"<ab|cdef>", s.Text());
    s.KeepRight(5);
    EXPECT_STREQ(L"cdef>", s.Text());
    // Asking to keep more than there is changes nothing, here and in Truncate.
    s.KeepRight(99);
    s.Truncate(99);
    EXPECT_STREQ(L"cdef>", s.Text());
    s.RemoveChar(L'e');
    EXPECT_STREQ(L"cdf>", s.Text());
    // A negative length counts as 0.
    s.Truncate(-1);
    EXPECT_STREQ(L"", s.Text());

    s.AssignText(L"12");
    // The number is the total width, so "12" gets three blanks.
    s.PadLeft(5);
    EXPECT_STREQ(L"   12", s.Text());
    s.SetSpaces(3);
    s.TrimRight();
    EXPECT_STREQ(L"", s.Text());
    // Tabs and line ends are trimmed like blanks, but only at the two ends; the blank between x
    // and y stays.
    s.AssignText(L" \t\r\nx y\n ");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_STREQ(L"x y", s.Text());

    // The largest 64-bit value, 20 digits long.
    s.SetUInt64(18446744073709551615ull);
    EXPECT_STREQ(L"18446744073709551615", s.Text());
    s.SetUInt64(0);
    EXPECT_STREQ(L"0", s.Text());

    CString path(L"C:\\data");
    // Adds the backslash between the parts only where it is needed: "C:\" already ends in one, and
    // an empty path gets none, so the name stays relative.
    path.AppendPathAscii("x.dbf");
    EXPECT_STREQ(L"C:\\data\\x.dbf", path.Text());
    EXPECT_STREQ(L"C:\\a", CString::ConcatPath(CString(L"C:\\"), L"a").Text());
    EXPECT_STREQ(L"a", CString::ConcatPath(CString(), L"a").Text());
    EXPECT_STREQ(L"ab", CString::ConcatAscii(CString(L"a"), "b").Text());
}

TEST(String, FindAndReplace) {
    CString s(L"abcabc");
    EXPECT_EQ(0, s.Find(L"abc"));
    // The search starts at the given index, but the result counts from the start of the text.
    EXPECT_EQ(3, s.Find(L"abc", 1));
    EXPECT_EQ(-1, s.Find(L"abcabcx"));
    EXPECT_EQ(5, s.FindChar(L'c', 3));

    const struct {
        const wchar_t* text;
        const wchar_t* search;
        const wchar_t* replacement;
        const wchar_t* expected;
    } cases[] = {
        {L"a.b.c", L".", L"..", L"a..b..c"},  // inserted text is not scanned again
        {L"aaa", L"aa", L"b", L"ba"},
        {L"abc", L"", L"x", L"abc"},
        {L"abc", nullptr, L"x", L"abc"},
        {L"abc", L"b", nullptr, L"abc"},
        {L"abc", L"b", L"", L"ac"},
    };
    for (const auto& c : cases) {
        CString t(c.text);
        // Matches are taken from the left without overlap, so "aaa" with "aa" replaced by "b"
        // gives "ba". An empty replacement deletes, while a null one leaves the text alone, as
        // does a null or empty search.
        t.Replace(c.search, c.replacement);
        EXPECT_STREQ(c.expected, t.Text()) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(String, FormatAndStringTable) {
    CString s;
    s.Format(L"%s=%i", L"a", -5);
    EXPECT_STREQ(L"a=-5", s.Text());
    s.AssignText(L"Strana %i");  // a null format formats the string's own text
    s.Format(nullptr, 3);
    EXPECT_STREQ(L"Strana 3", s.Text());
    std::wstring longText(2000, L'x');
    s.Format(L"%s", longText.c_str());
    // Format cuts the result at 1023 characters and does not report it, so longer texts cannot be
    // built this way.
    EXPECT_EQ(1023, s.Length());

    EXPECT_EQ(5, s.LoadResourceText(GetModuleHandleW(nullptr), IDS_ERROR_CAPTION));
    EXPECT_STREQ(L"Chyba", s.Text());
    // An id without an entry returns 0, the length of the text loaded.
    EXPECT_EQ(0, s.LoadResourceText(GetModuleHandleW(nullptr), 65000));
}

TEST(String, TemporaryStrings) {
    g_garbageCollector.Collect(-1);
    CString* room = NewTempString(20);
    CString* number = NewTempStringFromInt(-42);
    CString* copy = NewTempStringCopy(L"copy");
    // Null gives a string without a buffer, unlike AssignText(nullptr), which makes one.
    CString* none = NewTempStringCopy(nullptr);
    CString* caption = LoadTempString(IDS_ERROR_CAPTION);
    // A missing entry still gives an object, only an empty one, so the caller can use it directly.
    CString* missing = LoadTempString(65000);
    ASSERT_TRUE(room && number && copy && none && caption && missing);
    EXPECT_EQ(21, room->Capacity());
    EXPECT_EQ(0, room->Length());
    EXPECT_STREQ(L"-42", number->Text());
    EXPECT_STREQ(L"copy", copy->Text());
    EXPECT_EQ(nullptr, none->Buffer());
    EXPECT_STREQ(L"Chyba", caption->Text());
    EXPECT_STREQ(L"", missing->Text());
    EXPECT_TRUE(caption->IsKindOf("CString"));
    // Each of the six calls put one object in the pool, even those for null and for the missing
    // entry.
    EXPECT_EQ(6, g_garbageCollector.Count());
    g_garbageCollector.Collect(-1);
    EXPECT_EQ(0, g_garbageCollector.Count());
}

TEST(String, RemoveDiacritics) {
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"Žluťoučký kůň", L"Zlutoucky kun"},
        {L"ÁáÉéÍíÓóÚúĚěŮůŽžŠšČčĎďŤťŘřŇňÝýöÖäÄüÜßľĽô", L"AaEeIiOoUuEeUuZzSsCcDdTtRrNnYyoOaAuUslLo"},
        {L"łŁ€x", L"\u00B3\u00A3\u20ACx"},  // outside the list: the Windows-1250 byte value stays
    };
    for (const auto& c : cases) {
        CString s(c.text);
        // One character replaces one, so the length stays the same: even "ß" becomes a single "s".
        s.RemoveDiacritics();
        EXPECT_STREQ(c.expected, s.Text());
    }
}

TEST(StringMatch, WildcardAndMaskPrefix) {
    const struct {
        const wchar_t* text;
        const wchar_t* mask;
        bool wildcard;
        bool prefix;
    } cases[] = {
        {L"Abc", L"a*", true, false},  // "*" and "_" are plain characters to the prefix mask
        {L"Abc", L"a_", false, false},
        {L"Abc", L"_B_", true, false},
        {L"Abc", L"*", true, false},
        {L"", L"*", true, false},
        {L"", L"", true, true},
        {L"Abc", L"", false, true},
        {L"AB12", L"ab#", false, true},
        {L"AB", L"ab#", false, false},
        {L"Čapek", L"č*", true, false},     // Czech letters fold too
        {L"Žluťoučký", L"*OUČ*", true, false},
        {L"abcbcd", L"*bcd", true, false},  // the star must retry after a false start
        {L"mississippi", L"m*iss*ppi", true, false},
        {L"abc", L"a*b*c*d", false, false},
        {L"a*c", L"a*c", true, true},
        {L"#1", L"##", false, true},
    };
    for (const auto& c : cases) {
        // The mask must cover the whole text: "*" takes any run, even an empty one, and "_"
        // exactly one character, so "a_" fails on the three letters of "Abc".
        EXPECT_EQ(c.wildcard, MatchWildcard(c.text, c.mask)) << testing::PrintToString(std::wstring(c.text))
                                                              << " ~ " << testing::PrintToString(std::wstring(c.mask));
        // Here the text may go on after the mask: "ab#" accepts "AB12" and leaves the 2. "#" takes
        // a digit or a "#" itself, and a text shorter than the mask fails.
        EXPECT_EQ(c.prefix, MatchMaskPrefix(c.text, c.mask)) << testing::PrintToString(std::wstring(c.text))
                                                             << " # " << testing::PrintToString(std::wstring(c.mask));
    }
    // A long text against a mask of many stars stays quick.
    std::wstring longText(20000, L'a');
    // The text has no "b", so the match must fail, and a matcher that went back to every earlier
    // star would try an enormous number of splits first.
    EXPECT_FALSE(MatchWildcard(longText.c_str(), L"*a*a*a*a*a*b"));
}

TEST(StringMatch, NumericTextAndLists) {
    // Only digits and points are looked at, not whether they form a number: the empty text and
    // "12.5.0" pass, a comma or a sign does not.
    EXPECT_TRUE(IsNumericText(L""));
    EXPECT_TRUE(IsNumericText(L"12.5.0"));
    EXPECT_FALSE(IsNumericText(L"12,5"));
    EXPECT_FALSE(IsNumericText(L"-1"));

    // The null is an entry like the others and not the end of the list; the count passed along
    // sets the end, so with 2 the third entry is not found.
    const wchar_t* list[] = {L"jedna", L"", L"dva", nullptr};
    EXPECT_EQ(2, FindStringInList(CString(L"dva"), list, 4));
    EXPECT_EQ(1, FindStringInList(CString(), list, 4));  // empty equals the first empty or null text
    EXPECT_EQ(-1, FindStringInList(CString(L"Dva"), list, 4));
    EXPECT_EQ(-1, FindStringInList(CString(L"dva"), list, 2));
}

TEST(LineList, RoundTrips) {
    const struct {
        const wchar_t* lines;
        const wchar_t* list;
    } cases[] = {
        {L"a;b\r\nc", L"a#;b;c;"},
        {L"a#b;c\r\nd", L"a# b#;c;d;"},
        {L"", L";"},
        {L"x\r\n", L"x;;"},
        {L"# #;", L"#  # #;;"},
        {L"Kč 100\r\n\r\nřádek", L"Kč 100;;řádek;"},
    };
    for (const auto& c : cases) {
        // Each line becomes a field closed by ";". Inside a line ";" is written "#;" and "#" is
        // written "# ", so "a#b;c" becomes "a# b#;c;".
        CString list = EncodeLinesAsList(c.lines);
        EXPECT_STREQ(c.list, list.Text());
        // Line breaks go between fields and not after the last, which is why "x;;" returns to "x"
        // with one break and ";" to the empty text.
        EXPECT_STREQ(c.lines, DecodeListAsLines(list.Text()).Text());
    }
    // Bare line feeds become fields too; bare carriage returns are dropped.
    EXPECT_STREQ(L"a;b;", EncodeLinesAsList(L"a\nb\r").Text());
    // The last field needs no closing ";", and a "#" with nothing after it stays as text.
    EXPECT_STREQ(L"a\r\nb#", DecodeListAsLines(L"a;b#").Text());
    EXPECT_STREQ(L";", EncodeLinesAsList(nullptr).Text());
}

TEST(LineList, EscapedLength) {
    EXPECT_EQ(0, GetEscapedLength(nullptr));
    EXPECT_EQ(3, GetEscapedLength(L"abc"));
    // Seven characters, to which the escapes add four.
    EXPECT_EQ(11, GetEscapedLength(L"a\r\n\"\\b;"));
}
