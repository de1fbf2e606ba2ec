#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/GarbageCollector.h"
#include "foundation/PropertyString.h"
#include "foundation/Section.h"
#include "resources/StringIds.h"
#include "tests/foundation/GuardedText.h"

namespace {

// Every field of a range, read the way the program reads a list.
template <class Char>
std::vector<std::basic_string<Char>> Fields(const Char* begin, const Char* end) {
    CSection<Char> section(begin, end);
    std::vector<Char> buffer(static_cast<size_t>(end - begin) + 1);
    std::vector<std::basic_string<Char>> fields;
    const Char* pos = begin;
    do {
        int n = section.CopyField(buffer.data(), pos);
        fields.emplace_back(buffer.data(), static_cast<size_t>(n));
    } while (section.NextField(pos));
    return fields;
}

std::vector<std::wstring> Items(CPropertyString& list) {
    std::vector<std::wstring> items;
    for (int i = 0; i < list.GetCount(); ++i) items.emplace_back(list.ElementAt(i).Text());
    return items;
}

using W = std::vector<std::wstring>;

}  // namespace

TEST(Section, FieldsOfARecord) {
    const struct {
        std::wstring text;  // no terminator: the range ends where the text does
        W fields;
    } cases[] = {
        {L"A;B#;C;D;", {L"A", L"B;C", L"D"}},
        {L"A;B;\rC;", {L"A", L"B"}},  // the carriage return ends the record
        {L"A;B;\r\nC;", {L"A", L"B"}},
        {L"x# y;", {L"x#y"}},
        {L"", {L""}},
        {L";", {L""}},
        {L";;", {L"", L""}},
        {L"A;;B", {L"A", L"", L"B"}},
        {L"a##;b;", {L"a#", L"b"}},  // "##" is an escaped "#", so the ";" ends the field
        {L"#a#b;", {L"ab"}},
        // cut short: the range ends inside a field or an escape
        {L"A;B", {L"A", L"B"}},
        {L"A;B#", {L"A", L"B"}},
        {L"A#;", {L"A;"}},
        {L"#", {L""}},
    };
    for (const auto& c : cases) {
        GuardedText<wchar_t> text(c.text.data(), c.text.size());
        EXPECT_EQ(c.fields, Fields(text.Begin(), text.End())) << testing::PrintToString(c.text);
    }
}

TEST(Section, EightBitTextStopsAtTheRangeAndAtZero) {
    const unsigned char bytes[] = {'k', 'e', 'y', ';', 0xE8, 'a', 'j', ';', 'x', 0, 'y', ';', 'z', '#'};
    GuardedText<unsigned char> text(bytes, sizeof bytes);
    auto fields = Fields(text.Begin(), text.End());
    ASSERT_EQ(4u, fields.size());
    EXPECT_EQ(std::basic_string<unsigned char>(bytes, 3), fields[0]);
    EXPECT_EQ(std::basic_string<unsigned char>(bytes + 4, 3), fields[1]);
    EXPECT_EQ(std::basic_string<unsigned char>(bytes + 8, 1), fields[2]);  // a zero ends the copy
    EXPECT_EQ(std::basic_string<unsigned char>(bytes + 12, 1), fields[3]);
}

TEST(PropertyString, ParseAndJoin) {
    const struct {
        const wchar_t* text;
        W items;
        const wchar_t* joined;
    } cases[] = {
        {L"A;B#;C;D;", {L"A", L"B;C", L"D"}, L"A;B;C;D;"},  // joined without escapes
        {L"A;B;\r\nC;", {L"A", L"B"}, L"A;B;"},
        {L"x# y", {L"x#y"}, L"x#y;"},
        {L";", {L""}, L";"},
        {L"Name;Price;Qty", {L"Name", L"Price", L"Qty"}, L"Name;Price;Qty;"},
        {L"", {}, L""},
        {nullptr, {}, L""},
    };
    for (const auto& c : cases) {
        CPropertyString list;
        list.Parse(L"old;older;oldest;");
        list.Parse(c.text);
        if (c.text && *c.text) {
            // Items beyond the parsed fields keep what they held.
            W expected = c.items;
            const wchar_t* old[] = {L"old", L"older", L"oldest"};
            for (size_t i = expected.size(); i < 3; ++i) expected.push_back(old[i]);
            EXPECT_EQ(expected, Items(list)) << testing::PrintToString(std::wstring(c.text));
            list.RemoveAll();
            list.Parse(c.text);
        }
        EXPECT_EQ(c.items, Items(list));
        EXPECT_STREQ(c.joined, list.Join()->Text());
    }
    g_garbageCollector.Collect(-1);

    CPropertyString list;
    EXPECT_TRUE(list.IsKindOf("CPropertyString"));
    EXPECT_TRUE(list.IsKindOf("CArray"));
}

TEST(PropertyString, LoadString) {
    HMODULE program = GetModuleHandleW(nullptr);
    CPropertyString list;
    list.Parse(L"A;B;");
    EXPECT_FALSE(list.LoadString(program, 65000));  // no such entry: the list stays
    EXPECT_EQ((W{L"A", L"B"}), Items(list));
    ASSERT_TRUE(list.LoadString(program, IDS_ERROR_CAPTION));
    EXPECT_EQ((W{L"Chyba", L"B"}), Items(list));
    EXPECT_TRUE(list.LoadString(nullptr, IDS_ERROR_CAPTION));
    EXPECT_EQ(0, list.GetCount());
    list.Parse(L"A;");
    EXPECT_TRUE(list.LoadString(program, 0));
    EXPECT_EQ(0, list.GetCount());
}

// Records as lines: the search skips empty and comment lines, stops at a
// section line, and goes on from a found line to the next one of that name.
TEST(Section, LinesOfASection) {
    const char text[] = "// comment;\r\n\r\nalpha;1;\r\nbe#;ta;2;\r\nalpha;3;\r\n@next;\r\ngamma;4;\r\n";
    const auto* begin = reinterpret_cast<const unsigned char*>(text);
    CSection<unsigned char> section(begin, begin + sizeof text - 1);
    auto second = [&](const unsigned char* pos) {
        EXPECT_TRUE(section.NextField(pos));
        unsigned char field[64];
        section.CopyField(field, pos);
        return std::string(reinterpret_cast<char*>(field));
    };
    const unsigned char* pos = nullptr;
    ASSERT_TRUE(section.FindLine(L"alpha", pos));
    EXPECT_EQ("1", second(pos));
    ASSERT_TRUE(section.FindLine(L"alpha", pos, true));  // the next line of that name
    EXPECT_EQ("3", second(pos));
    EXPECT_FALSE(section.FindLine(L"alpha", pos, true));
    ASSERT_TRUE(section.FindLine(L"be;ta", pos));  // the name compared with its escape resolved
    EXPECT_EQ("2", second(pos));
    EXPECT_FALSE(section.FindLine(L"gamma", pos));  // beyond the section's end
    EXPECT_FALSE(section.FindLine(L"alph", pos));
    EXPECT_FALSE(section.FindLine(L"comment", pos));
}
