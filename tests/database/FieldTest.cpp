// Column values: reading stored bytes in every form, writing back in each
// storage form, escaping for exchange files and comparing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "database/Criteria.h"
#include "database/DatabaseFile.h"
#include "database/Field.h"
#include "foundation/Cp1250.h"

namespace {

// A table kind by class name only: the field layer reads quotes of delimited files by that name.
class DelimitedLike : public CDatabaseFile {
    DECLARE_CLASS_RECORD()
public:
    // Constructors run from base to derived and each stamps its own record, so the last stamp is
    // that of the class actually created.
    explicit DelimitedLike(const TABLE_DEFINITION* d) : CDatabaseFile(d) { StampClassRecord(); }
    // This and the three overrides below do nothing; the tests hand the bytes to the field
    // directly and need no rows or file.
    BYTE** AppendRecord() override { return nullptr; }
    int LocateField(int, const BYTE*, const BYTE**, int*) const override { return 0; }
    HRESULT Save() override { return E_NOTIMPL; }
    HRESULT DiscardChanges() override { return E_NOTIMPL; }
};
// The record carries the real class's name, which is what makes a field treat this table as a
// delimited file.
DEFINE_CLASS_RECORD_NAMED(DelimitedLike, CDatabaseFile, "CDatabaseFileDelimited");

// Derives from DelimitedLike to reuse its empty overrides, but its class record links straight to
// CDatabaseFile. A lookup by class name therefore does not meet the delimited name, and quotes
// stay ordinary characters.
class PlainTable : public DelimitedLike {
    DECLARE_CLASS_RECORD()
public:
    explicit PlainTable(const TABLE_DEFINITION* d) : DelimitedLike(d) { StampClassRecord(); }
};
// Not a delimited file: its class chain names only the base.
const CClassInfo PlainTable::s_classRecord = {&CDatabaseFile::s_classRecord, CClassInfo::kSignature, "PlainTable"};

TABLE_DEFINITION Definition(uint16_t alignment, uint8_t quote = 0, uint32_t option = 0) {
    // Zeroes the members that are not set below, so a test table has one column and no quotes or
    // escapes unless asked for.
    TABLE_DEFINITION d = {};
    d.fieldCount = 1;
    d.quote = quote;
    d.defaultAlignment = alignment;
    d.option = option;
    return d;
}

// A value over caller-owned bytes.
struct Cell {
    // The field points into the string's own buffer, and WriteToRecord changes those bytes in
    // place. A Cell must therefore not be copied, nor its string resized, while the field is in
    // use.
    Cell(CDatabaseFile* table, uint16_t type, int decimals, std::string init) : bytes(std::move(init)) {
        field.Bind(table, 0, type, static_cast<uint16_t>(decimals));
        field.SetLocation(0, reinterpret_cast<BYTE*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    std::string bytes;
    CField field;
};

// Copies the object's memory as it lies, so the expected integers and GUIDs have the byte order of
// the machine, little-endian here.
std::string Le(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
template <class T>
std::string Le(T v) {
    return Le(&v, sizeof v);
}
// Takes the length from the string instead of stopping at a zero, so a zero character left inside
// would show up in a comparison.
std::wstring W(const CString& s) { return std::wstring(s.Text(), static_cast<size_t>(s.Length())); }

// The definitions stand before the tables that take their addresses; objects in one source file
// are initialized in the order written.
TABLE_DEFINITION g_right = Definition(FT_ALIGN_RIGHT);
TABLE_DEFINITION g_left = Definition(FT_ALIGN_LEFT);
PlainTable g_rightTable(&g_right);
PlainTable g_leftTable(&g_left);

// Marks a case whose value does not fit in an int, such as -1234567890123, so that GetInt is not
// compared there.
constexpr int kUnchecked = 0x7FFFFFFF;

TEST(FieldRead, StoredBytesInEveryForm) {
    // A packed date is seven bytes: the year with its high byte first, then month, day, hour,
    // minute and second. 0x07 0xEA is 7 * 256 + 234 = 2026.
    const char packed[7] = {0x07, static_cast<char>(0xEA), 12, 17, 10, 5, 9};
    const GUID g = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    // Blank binary integers read as 0, not as the number their space bytes would form. Money shows
    // two places when the others are zero (12.5000 gives 12.50, 12.3456 keeps four), while a
    // decimal keeps its full count. Text drops zero bytes and outer blanks but keeps the no-break
    // space 0xA0. A date read as a number gives the start of its text: 17.12.2026 becomes 17 or
    // 17.12.
    struct Case {
        uint16_t type;
        int decimals;
        std::string bytes;
        const wchar_t* text;
        int asInt;
        double asDouble;
    } cases[] = {
        {FT_INT32, 0, "    ", L"0", 0, 0},
        {FT_INT32, 0, Le<int32_t>(-5), L"-5", -5, -5},
        {FT_INT64, 0, "        ", L"0", 0, 0},
        {FT_INT64, 0, Le<int64_t>(-1234567890123LL), L"-1234567890123", kUnchecked, -1234567890123.0},
        {FT_INT64, 0, Le<int64_t>(-7), L"-7", -7, -7},
        {FT_MONEY, 4, "     12.5000", L"12.50", 12, 12.5},
        {FT_MONEY, 4, "    -12.3456", L"-12.3456", -12, -12.3456},
        {FT_MONEY, 2, "  -1.5", L"-1.50", -1, -1.5},
        {FT_DECIMAL, 3, "       1.5", L"1.500", 1, 1.5},
        {FT_DECIMAL, 3, "      1,25", L"1.250", 1, 1.25},
        {FT_INTEGER, 0, "    42", L"42", 42, 42},
        {FT_INTEGER, 0, "      ", L"", 0, 0},
        {FT_TEXT, 0, "  abc", L"abc", 0, 0},
        {FT_TEXT, 0, std::string("a\0b  ", 5), L"ab", 0, 0},
        {FT_TEXT, 0, std::string(" \0 a\0 b \0 ", 10), L"a b", 0, 0},
        {FT_TEXT, 0, std::string("\0 \xA0x\xA0 \0", 7), L"\u00A0x\u00A0", 0, 0},
        {FT_TEXT, 0, "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD", L"Příliš žluťoučký", 0, 0},
        {FT_DATETIME, 0, std::string(7, '\0'), L"", 0, 0},
        {FT_DATETIME, 0, std::string(7, ' '), L"", 0, 0},
        {FT_DATETIME, 0, std::string(packed, 7), L"17.12.2026 10:05:09", 17, 17.12},
        {FT_GUID, 0, std::string(16, ' '), L"", 0, 0},
        {FT_GUID, 0, std::string(16, '\0'), L"", 0, 0},
        {FT_GUID, 0, Le(&g, 16), L"{01234567-89AB-CDEF-0123-456789ABCDEF}", 0, 0},
        {FT_DATE_TEXT, 0, "  5.3.2014", L"5.3.2014", 5, 5.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " text " << testing::PrintToString(std::wstring(c.text)));
        // Text, int and double are each read from a new cell, because a field keeps what it has
        // worked out and an earlier answer could serve a later call.
        Cell text(&g_rightTable, c.type, c.decimals, c.bytes);
        EXPECT_EQ(std::wstring(c.text), W(text.field.GetText()));
        EXPECT_NE(0u, text.field.Flags() & CField::kTextValid);
        Cell number(&g_rightTable, c.type, c.decimals, c.bytes);
        if (c.asInt != kUnchecked) {
            EXPECT_EQ(c.asInt, number.field.GetInt());
        }
        Cell real(&g_rightTable, c.type, c.decimals, c.bytes);
        EXPECT_DOUBLE_EQ(c.asDouble, real.field.GetDouble());
        // Reading must not mark the value as changed, or a later write would touch a record that
        // nobody edited.
        EXPECT_FALSE(text.field.IsModified());
    }
}

// Numbers are read from the stored bytes without building the text; whatever the bytes hold, the
// answers must be the text path's to the bit (rounding to the kept decimals, the sign of zero),
// and the text read afterwards must be the one the bytes give.
TEST(FieldRead, NumbersFromTheBytesAnswerAsTheirTexts) {
    // The bytes are chosen where a quick parser may part from the text path: more digits than the
    // column keeps, a negative zero, a comma, an exponent, blanks or a zero byte between digits, a
    // lone minus, and values too large for an int.
    struct Case {
        uint16_t type;
        int decimals;
        std::string bytes;
    } cases[] = {
        {FT_MONEY, 2, "   12.999"},  {FT_MONEY, 2, "    -0.00"},  {FT_MONEY, 4, "  -0.00004"},
        {FT_MONEY, 2, "     1,5 "},  {FT_MONEY, 0, "      7.125"}, {FT_MONEY, 2, " 1e3"},
        {FT_MONEY, 2, "1 2"},        {FT_MONEY, 2, std::string("1\0" "2", 3)}, {FT_MONEY, 2, "   -"},
        {FT_MONEY, 2, "12345678901234567.5"}, {FT_MONEY, 4, "2147483648.25"}, {FT_DECIMAL, 3, "   -0.5"},
        {FT_DECIMAL, 0, "     2.5"}, {FT_DECIMAL, 3, "  +3.25"},   {FT_DECIMAL, 3, "  0.0000000000000000000000001"},
        {FT_INTEGER, 0, "    -0"},   {FT_INTEGER, 0, "  12.75"},   {FT_INTEGER, 0, " 99999999999"},
        {FT_INTEGER, 0, "      "},   {FT_FLAG, 0, "1"},            {FT_INTEGER, 0, " .5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " bytes \"" << c.bytes << "\"");
        Cell byText(&g_rightTable, c.type, c.decimals, c.bytes);
        const std::wstring text = W(byText.field.GetText());
        // The text has been built by now, so this number comes by way of the text and serves as
        // the reference.
        const double viaText = byText.field.GetDouble();
        Cell direct(&g_rightTable, c.type, c.decimals, c.bytes);
        const double fromBytes = direct.field.GetDouble();
        // Compares the bits, since == takes -0.0 and 0.0 for equal and would let a lost sign pass.
        EXPECT_EQ(0, std::memcmp(&viaText, &fromBytes, sizeof viaText)) << viaText << " " << fromBytes;
        // Reading the number first must leave the text unaffected: it still comes from the bytes
        // and not from the number.
        EXPECT_EQ(text, W(direct.field.GetText()));
        Cell intByText(&g_rightTable, c.type, c.decimals, c.bytes);
        (void)intByText.field.GetText();
        Cell intDirect(&g_rightTable, c.type, c.decimals, c.bytes);
        EXPECT_EQ(intByText.field.GetInt(), intDirect.field.GetInt());
        // Here the int was read first, so the double must not be derived from that truncated
        // value.
        EXPECT_EQ(fromBytes, intDirect.field.GetDouble());
        EXPECT_EQ(text, W(intDirect.field.GetText()));
    }
}

// A text mask tested on a plain text column's bytes answers as it does on the column's text:
// padding and zero bytes dropped, Czech letters folded, "_" one letter, "*" any run.
TEST(FieldRead, TextMasksOnTheStoredBytesAnswerAsOnTheText) {
    const std::string bytes[] = {
        "      Dvo\xF8\xE1k a syn",  // right-aligned, with padding
        "\xC8" "apek  ",                    // left-aligned, trailing blanks
        std::string("Ko\0t\0", 6),      // zero bytes inside and at the end
        "  ",                             // nothing but padding
        "a_b*c",                          // the mask's own characters as text
        std::string(600, 'x'),            // longer than the shortcut takes
    };
    const wchar_t* masks[] = {L"*dvo*",  L"*DVOŘ*", L"dvořák*", L"*syn", L"č*",  L"ČAPEK", L"_apek",
                              L"kot",    L"k_t",    L"*",       L"",      L"a_b*c", L"a?b*",  L"*x",
                              L"*o*o*", L"*ák a*"};
    for (const std::string& b : bytes) {
        for (const wchar_t* mask : masks) {
            for (int op : {CCriteria::kMatches, CCriteria::kNotMatches}) {
                SCOPED_TRACE(testing::Message() << "bytes \"" << b.substr(0, 30) << "\" mask "
                                                << testing::PrintToString(std::wstring(mask)) << " op " << op);
                Cell byText(&g_rightTable, FT_TEXT, 0, b);
                // The comparison with the operator flips the result for kNotMatches: a text that
                // matches the mask is expected to give false there.
                const bool expected = MatchWildcard(byText.field.GetText().Text(), mask) == (op == CCriteria::kMatches);
                // Needs a new cell, because byText has its text cached and would no longer be
                // tested on its stored bytes.
                Cell fresh(&g_rightTable, FT_TEXT, 0, b);
                ASSERT_TRUE(fresh.field.IsPlainStoredText());
                CCriteriaString criterion(mask, op);
                EXPECT_EQ(expected, criterion.Test(fresh.field, nullptr));
                // A filter scan asks the criterion about the record's bytes without a field.
                EXPECT_EQ(expected ? 1 : 0, criterion.MatchStoredText(reinterpret_cast<const BYTE*>(b.data()),
                                                                      static_cast<int>(b.size())));
            }
        }
    }
    // The shortcut's answers themselves, for the cases that show the folding and the trimming.
    EXPECT_EQ(1, MatchWildcardCp1250(reinterpret_cast<const unsigned char*>("  \xC8" "apek "), 9, L"čapek"));
    // The zero byte is skipped, so the four bytes K, 0, o, t are compared as the three letters
    // "kot".
    EXPECT_EQ(1, MatchWildcardCp1250(reinterpret_cast<const unsigned char*>("K\0ot"), 4, L"kot"));
    // The blanks go first, which leaves "ab"; the "_" then has no letter to stand for. A trailing
    // blank must not count as one.
    EXPECT_EQ(0, MatchWildcardCp1250(reinterpret_cast<const unsigned char*>(" ab "), 4, L"ab_"));
    // -1 means that no answer was given, not that the mask failed; a caller must fall back to the
    // text. The length alone decides, since "*" would match anything.
    EXPECT_EQ(-1, MatchWildcardCp1250(reinterpret_cast<const unsigned char*>(std::string(600, 'x').data()), 600, L"*"));
    // A value set, cached as text or in a quoted file is never read from its bytes.
    Cell set(&g_rightTable, FT_TEXT, 0, "abc");
    // The bytes still hold "abc" while the value is now "xyz". The mask x* below matches only if
    // the criterion asks the field and not the record.
    set.field.SetText(L"xyz");
    EXPECT_FALSE(set.field.IsPlainStoredText());
    EXPECT_TRUE(CCriteriaString(L"x*", CCriteria::kMatches).Test(set.field, nullptr));
    TABLE_DEFINITION quoted = Definition(FT_ALIGN_LEFT, 'Q', 0);
    DelimitedLike delimited(&quoted);
    // The quotes are part of the stored bytes but not of the value, so a mask run over the bytes
    // would see two characters too many.
    Cell inQuotes(&delimited, FT_TEXT, 0, "QabQ");
    EXPECT_FALSE(inQuotes.field.IsPlainStoredText());
    // A number's text is formatted from its bytes and may differ from them, so only text columns
    // qualify.
    Cell number(&g_rightTable, FT_INTEGER, 0, "  12");
    EXPECT_FALSE(number.field.IsPlainStoredText());
}

TEST(FieldRead, DatesAndIdentifiers) {
    const char packed[7] = {0x07, static_cast<char>(0xEA), 12, 17, 10, 5, 9};
    Cell date(&g_rightTable, FT_DATETIME, 0, std::string(packed, 7));
    const CDateTime& d = date.field.GetDateTime();
    EXPECT_TRUE(d.IsValid());
    // The kind records which form the value came from, here the seven packed bytes.
    EXPECT_EQ(CDateTime::kPackedDateAndTime, d.Kind());
    EXPECT_EQ(2026, d.Time().wYear);
    EXPECT_EQ(9, d.Time().wSecond);
    Cell zero(&g_rightTable, FT_DATETIME, 0, std::string(7, '\0'));
    // Zero bytes stand for no date, so the result is invalid rather than a date with month 0.
    EXPECT_FALSE(zero.field.GetDateTime().IsValid());
    Cell dayText(&g_rightTable, FT_DATE_TEXT, 0, "5.3.2014");
    EXPECT_TRUE(dayText.field.GetDateTime().IsValid());
    // Date text has the day first: 5.3.2014 is 5 March.
    EXPECT_EQ(3, dayText.field.GetDateTime().Time().wMonth);

    Cell guidText(&g_rightTable, FT_GUID_TEXT, 0, "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_EQ(0x01234567u, guidText.field.GetGuid().Guid().Data1);
    Cell badGuid(&g_rightTable, FT_GUID_TEXT, 0, "nonsense");
    // Text that is no GUID reads as the zero GUID, the same as an empty column, so a caller cannot
    // tell the two apart by this value.
    EXPECT_TRUE(badGuid.field.GetGuid().IsZero());
}

TEST(FieldRead, QuotedFieldsOfDelimitedFiles) {
    // The letter Q serves as the quote character, which keeps the cases readable without C++
    // escapes and shows that the character comes from the definition. Option 1 turns backslash
    // escapes on.
    TABLE_DEFINITION quoted = Definition(FT_ALIGN_LEFT, 'Q', 1);
    DelimitedLike delimited(&quoted);
    TABLE_DEFINITION noEscapes = Definition(FT_ALIGN_LEFT, 'Q', 0);
    DelimitedLike plainQuotes(&noEscapes);
    // Backslashes pair up from the left. In Qa\\QbQ the two form a pair, so the next Q closes the
    // quotes and the remaining bQ is taken as it stands, giving a\\bQ. With three backslashes the
    // third one protects the Q, which stays in the text. GetText leaves the escapes in place;
    // AssignUnescaped is what removes them.
    struct Case {
        CDatabaseFile* table;
        const char* bytes;
        const wchar_t* text;
    } cases[] = {
        {&delimited, "QaQQbQ", L"aQb"},      // a doubled quote inside quotes is one quote
        {&delimited, "Qa\\QbQ", L"a\\Qb"},   // an escaped quote stays, backslash and all
        {&delimited, "Qa\\\\QbQ", L"a\\\\bQ"},  // an escaped backslash does not escape the quote
        {&delimited, "Qa\\\\\\QbQ", L"a\\\\\\Qb"},  // pairs from the start: the third backslash escapes it
        {&delimited, "Qx\\Q", L"x\\Q"},  // an escaped closing quote leaves the field open to its end
        {&delimited, "Q  x, y Q", L"x, y"},
        {&plainQuotes, "Qa\\QbQ", L"a\\bQ"},  // without escapes the backslash escapes nothing
    };
    for (const Case& c : cases) {
        Cell cell(c.table, FT_TEXT, 0, c.bytes);
        EXPECT_EQ(std::wstring(c.text), W(cell.field.GetText())) << c.bytes;
    }
}

TEST(FieldWrite, StorageForms) {
    SYSTEMTIME t = {};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 17;
    t.wHour = 10;
    t.wMinute = 5;
    t.wSecond = 9;
    const CDateTime when = CDateTime::FromSystemTime(t);
    const GUID g = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    // The length sets the column width. Text that is too long keeps its end in a right-aligned
    // column (CDEFG) and its start in a left-aligned one (ABCDE), and an alignment flag in the
    // type overrides the table's. A character outside Windows-1250 becomes "?". A cleared packed
    // date is stored as blanks, but a cleared GUID as zero bytes.
    struct Case {
        const char* what;
        CDatabaseFile* table;
        uint16_t type;
        int decimals;
        int length;
        // A plain function pointer, to which only lambdas without captures convert; that is why
        // the date is passed as an argument.
        void (*set)(CField&, const CDateTime&);
        std::string stored;
    } cases[] = {
        {"right text", &g_rightTable, FT_TEXT, 0, 5, [](CField& f, const CDateTime&) { f.SetText(L"AB"); }, "   AB"},
        {"right cut", &g_rightTable, FT_TEXT, 0, 5, [](CField& f, const CDateTime&) { f.SetText(L"ABCDEFG"); }, "CDEFG"},
        {"left text", &g_leftTable, FT_TEXT, 0, 5, [](CField& f, const CDateTime&) { f.SetText(L"AB"); }, "AB   "},
        {"left cut", &g_leftTable, FT_TEXT, 0, 5, [](CField& f, const CDateTime&) { f.SetText(L"ABCDEFG"); }, "ABCDE"},
        {"column forced left", &g_rightTable, FT_TEXT | FT_ALIGN_LEFT, 0, 5,
         [](CField& f, const CDateTime&) { f.SetText(L"AB"); }, "AB   "},
        {"column forced right", &g_leftTable, FT_TEXT | FT_ALIGN_RIGHT, 0, 5,
         [](CField& f, const CDateTime&) { f.SetText(L"AB"); }, "   AB"},
        {"czech", &g_leftTable, FT_TEXT, 0, 6, [](CField& f, const CDateTime&) { f.SetText(L"Žluťák"); },
         "\x8Elu\x9D\xE1k"},
        {"not in the table", &g_leftTable, FT_TEXT, 0, 3, [](CField& f, const CDateTime&) { f.SetText(L"a\u010Ab"); },
         "a?b"},
        {"money", &g_rightTable, FT_MONEY, 4, 12, [](CField& f, const CDateTime&) { f.SetDouble(12.5); },
         "       12.50"},
        {"money 4 places", &g_rightTable, FT_MONEY, 4, 12, [](CField& f, const CDateTime&) { f.SetDouble(-0.1234); },
         "     -0.1234"},
        {"money N(5,2)", &g_rightTable, FT_MONEY, 2, 5, [](CField& f, const CDateTime&) { f.SetDouble(12.5); },
         "12.50"},
        {"negative N(5,2)", &g_rightTable, FT_MONEY, 2, 5, [](CField& f, const CDateTime&) { f.SetDouble(-1.5); },
         "-1.50"},
        {"decimal", &g_rightTable, FT_DECIMAL, 3, 8, [](CField& f, const CDateTime&) { f.SetDouble(1.5); },
         "   1.500"},
        {"integer as text", &g_rightTable, FT_INTEGER, 0, 6, [](CField& f, const CDateTime&) { f.SetInt(-42); },
         "   -42"},
        {"int32", &g_rightTable, FT_INT32, 0, 4, [](CField& f, const CDateTime&) { f.SetInt(-2); }, Le<int32_t>(-2)},
        {"int32 from text", &g_rightTable, FT_INT32, 0, 4, [](CField& f, const CDateTime&) { f.SetText(L"77"); },
         Le<int32_t>(77)},
        {"int64", &g_rightTable, FT_INT64, 0, 8, [](CField& f, const CDateTime&) { f.SetInt64(-5000000000LL); },
         Le<int64_t>(-5000000000LL)},
        {"int64 from text", &g_rightTable, FT_INT64, 0, 8,
         [](CField& f, const CDateTime&) { f.SetText(L"-5000000000"); }, Le<int64_t>(-5000000000LL)},
        {"packed date", &g_rightTable, FT_DATETIME, 0, 7, [](CField& f, const CDateTime& d) { f.SetDateTime(d); },
         std::string("\x07\xEA\x0C\x11\x0A\x05\x09", 7)},
        {"packed date from its text", &g_rightTable, FT_DATETIME, 0, 7,
         [](CField& f, const CDateTime&) { f.SetText(L"17.12.2026 10:05:09"); },
         std::string("\x07\xEA\x0C\x11\x0A\x05\x09", 7)},
        {"packed date cleared", &g_rightTable, FT_DATETIME, 0, 7, [](CField& f, const CDateTime&) { f.SetEmpty(); },
         std::string(7, ' ')},
        {"date into text", &g_leftTable, FT_TEXT, 0, 19, [](CField& f, const CDateTime& d) { f.SetDateTime(d); },
         "2026-12-17 10:05:09"},
        {"date into date text", &g_leftTable, FT_DATE_TEXT, 0, 10,
         [](CField& f, const CDateTime& d) { f.SetDateTime(d); }, "17.12.2026"},
        {"guid from text", &g_rightTable, FT_GUID, 0, 16,
         [](CField& f, const CDateTime&) { f.SetText(L"{01234567-89AB-CDEF-0123-456789ABCDEF}"); }, Le(&g, 16)},
        {"guid cleared", &g_rightTable, FT_GUID, 0, 16, [](CField& f, const CDateTime&) { f.SetEmpty(); },
         std::string(16, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cell starts full of x, so a byte that the write fails to cover, padding included,
        // shows in the comparison.
        Cell cell(c.table, c.type, c.decimals, std::string(static_cast<size_t>(c.length), 'x'));
        c.set(cell.field, when);
        EXPECT_TRUE(cell.field.IsModified());
        EXPECT_TRUE(cell.field.IsStorable());
        // Returns 1 when bytes were written. The second call below returns 0, as the first one
        // left nothing pending.
        EXPECT_EQ(1, cell.field.WriteToRecord());
        EXPECT_EQ(c.stored, cell.bytes);
        EXPECT_EQ(0, cell.field.WriteToRecord()) << "written once";
    }
}

TEST(FieldWrite, NumbersThatDoNotFitAreRefused) {
    // The column is five bytes wide with two decimals. -1.5 becomes "-1.50" and just fits; 123.4
    // would need the six of "123.40", and 100.0 fails likewise while 99.99 fits. Infinity and NaN
    // are refused too. A number must not be cut, because the remaining digits would read as
    // another number.
    struct Case {
        int type;
        double value;
        const wchar_t* text;
        bool storable;
    } cases[] = {
        {FT_MONEY, 12.5, nullptr, true},
        {FT_MONEY, -1.5, nullptr, true},
        {FT_MONEY, 123.4, nullptr, false},
        {FT_MONEY, 1e300, nullptr, false},
        {FT_MONEY, std::numeric_limits<double>::infinity(), nullptr, false},
        {FT_MONEY, std::nan(""), nullptr, false},
        {FT_DECIMAL, 99.99, nullptr, true},
        {FT_DECIMAL, 100.0, nullptr, false},
        {FT_INTEGER, 0, L"123456", false},
        {FT_INTEGER, 0, L"12345", true},
        {FT_TEXT, 0, L"longer than five", true},  // text keeps its end, as stored forms always have
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        Cell cell(&g_rightTable, static_cast<uint16_t>(c.type), 2, "     ");
        // A case with a text sets that, and its 0 is then unused; the others set the number.
        if (c.text) cell.field.SetText(c.text);
        else cell.field.SetDouble(c.value);
        EXPECT_EQ(c.storable, cell.field.IsStorable());
    }
}

TEST(FieldAssign, EscapedRoundTripIsExact) {
    const wchar_t* texts[] = {
        L"a,b,c", L"say \"hi\"", L"C:\\dir\\file", L"line1\r\nline2\n", L"Příliš žluťoučký kůň",
        L"ends in \\", L"\\", L"\\n is not a line", L"", L"\"\"\\\\\r\r",
    };
    // The text \n written as backslash and letter is the tricky one: its backslash is doubled on
    // the way out, so reading must take the pair first and not see a line feed in what follows.
    for (const wchar_t* text : texts) {
        Cell source(&g_rightTable, FT_TEXT, 0, "");
        source.field.SetText(text);
        Cell escaped(&g_rightTable, FT_TEXT, 0, "");
        escaped.field.AssignEscaped(source.field);
        const std::wstring e = W(escaped.field.GetText());
        // A raw CR would end the line in a delimited file, so line breaks must be turned into
        // letters here.
        EXPECT_EQ(std::wstring::npos, e.find_first_of(L"\r\n"));
        Cell back(&g_rightTable, FT_MEMO, 0, "");
        back.field.AssignUnescaped(escaped.field);
        EXPECT_EQ(std::wstring(text), W(back.field.GetText())) << "escaped: " << testing::PrintToString(e);
    }
    // Fixes the notation itself. The round trip above would also pass if both directions agreed on
    // some other form, which files already written would not follow.
    struct Pair {
        const wchar_t* in;
        const wchar_t* escaped;
    } pinned[] = {{L"x\\y", L"x\\\\y"}, {L"a\"b", L"a\\\"b"}, {L"1\r\n2", L"1\\r\\n2"}};
    for (const Pair& p : pinned) {
        Cell source(&g_rightTable, FT_TEXT, 0, "");
        source.field.SetText(p.in);
        Cell escaped(&g_rightTable, FT_TEXT, 0, "");
        escaped.field.AssignEscaped(source.field);
        EXPECT_EQ(std::wstring(p.escaped), W(escaped.field.GetText()));
    }
    // Input that AssignEscaped would not produce: a lone backslash at the end is dropped, and an
    // unknown escape such as \q gives the letter after it.
    struct Unescape {
        const wchar_t* in;
        const wchar_t* out;
    } reads[] = {{L"ab\\", L"ab"}, {L"x\\\\y", L"x\\y"}, {L"\\q\\n", L"q\n"}};
    for (const Unescape& u : reads) {
        Cell source(&g_rightTable, FT_TEXT, 0, "");
        source.field.SetText(u.in);
        Cell out(&g_rightTable, FT_TEXT, 0, "");
        out.field.AssignUnescaped(source.field);
        EXPECT_EQ(std::wstring(u.out), W(out.field.GetText()));
    }
}

TEST(FieldAssign, ByTheSourceType) {
    Cell money(&g_rightTable, FT_MONEY, 2, "  12.5");
    Cell target(&g_rightTable, FT_TEXT, 0, "          ");
    target.field.Assign(money.field);
    // The flags are compared whole: a money source hands over its number, and the target holds no
    // text until one is asked for.
    EXPECT_EQ(CField::kModified | CField::kDoubleValid, target.field.Flags());
    EXPECT_DOUBLE_EQ(12.5, target.field.GetDouble());

    // A blank money column is assigned as empty text, not as 0, so a missing amount stays missing.
    // The number from the previous assignment must be gone as well, as the flags show.
    Cell emptyMoney(&g_rightTable, FT_MONEY, 2, "      ");
    target.field.Assign(emptyMoney.field);
    EXPECT_EQ(CField::kModified | CField::kTextValid, target.field.Flags());
    EXPECT_EQ(L"", W(target.field.GetText()));

    const char packed[7] = {0x07, static_cast<char>(0xEA), 12, 17, 10, 5, 9};
    Cell date(&g_rightTable, FT_DATETIME, 0, std::string(packed, 7));
    Cell dateCopy(&g_rightTable, FT_DATETIME, 0, std::string(7, ' '));
    dateCopy.field.Assign(date.field);
    // The date travels as a date and not through its text, and is packed again on writing, which
    // gives the source's seven bytes.
    EXPECT_EQ(CField::kModified | CField::kDateValid, dateCopy.field.Flags());
    dateCopy.field.WriteToRecord();
    EXPECT_EQ(date.bytes, dateCopy.bytes);

    Cell text(&g_rightTable, FT_TEXT, 0, "  abc");
    target.field.Assign(text.field);
    // The target must not clear its own value before reading it as the source; "abc" has to
    // survive.
    target.field.Assign(target.field);  // itself
    EXPECT_EQ(L"abc", W(target.field.GetText()));
}

}  // namespace
