/*
 * Checks identifiers in their three shapes: 16 bytes in memory, text in braces, and numbers to be
 * compared. Text made from pseudo-random bytes is compared with what Python prints for the same
 * bytes, then parsed back and compared byte by byte. The other tests cover the empty forms,
 * refused texts, the order of two identifiers and the digit reader.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/String.h"
#include "foundation/Uuid.h"
#include "tests/support/TestFiles.h"

TEST(Uuid, TextAgreesWithPythonForRandomIdentifiers) {
    std::vector<CUuid> ids;
    std::string args;
    // A fixed start value makes the 64 identifiers the same in each run.
    unsigned long long state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 64; ++i) {
        unsigned char bytes[16];
        for (auto& b : bytes) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The top byte is used because the low bits of such a generator repeat after a short
            // period.
            b = static_cast<unsigned char>(state >> 56);
        }
        if (i == 0) std::memset(bytes, 0xFF, sizeof bytes);
        if (i == 1) bytes[0] = 0x00, bytes[3] = 0x80;  // high bit of Data1 in the last byte
        ids.emplace_back(bytes);
        args += ' ';
        // Two digits and the terminator.
        char hex[3];
        for (unsigned char b : bytes) {
            std::snprintf(hex, sizeof hex, "%02x", b);
            args += hex;
        }
    }
    std::string python;
    // One command handles all identifiers, so Python starts once and prints a line for each in the
    // same order. bytes_le reads the first three fields low byte first, as a GUID lies in memory
    // on Windows.
    ASSERT_EQ(0, RunHostCommand("python3 -c \"import sys, uuid; "
                                "[print('{' + str(uuid.UUID(bytes_le=bytes.fromhex(h))).upper() + '}') "
                                "for h in sys.argv[1:]]\"" + args,
                                &python));
    std::istringstream lines(python);
    for (const CUuid& id : ids) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected));
        CString text;
        ASSERT_EQ(S_OK, id.Format(text));
        std::string ours;
        for (int i = 0; i < text.Length(); ++i) ours += static_cast<char>(text[i]);
        EXPECT_EQ(expected, ours);

        CUuid back;
        ASSERT_EQ(S_OK, back.Parse(text.Text()));
        EXPECT_EQ(0, std::memcmp(&back.Guid(), &id.Guid(), sizeof(GUID)));
        // Lower-case digits read the same.
        CString lower(text);
        // CharLowerW changes the buffer in place, hence the separate copy.
        CharLowerW(lower.Buffer());
        ASSERT_EQ(S_OK, back.Parse(lower.Text()));
        EXPECT_EQ(0, back.Compare(id));
    }
}

TEST(Uuid, EmptyForms) {
    // Old content makes it visible that Format clears the text for a zero identifier, and still
    // returns S_OK.
    CString text(L"stale");
    ASSERT_EQ(S_OK, CUuid().Format(text));
    EXPECT_TRUE(text.IsEmpty());
    unsigned char spaces[16];
    // Sixteen blanks count as no identifier, just like sixteen zeros.
    std::memset(spaces, ' ', sizeof spaces);
    text = L"stale";
    ASSERT_EQ(S_OK, CUuid(spaces).Format(text));
    EXPECT_TRUE(text.IsEmpty());

    const unsigned char some[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Starts from a nonzero value, so that IsZero proves the parse has cleared it. Empty and null
    // texts are valid input here and not errors.
    CUuid id(some);
    EXPECT_EQ(S_OK, id.Parse(L""));
    EXPECT_TRUE(id.IsZero());
    id = CUuid(some);
    EXPECT_EQ(S_OK, id.Parse(nullptr));
    EXPECT_TRUE(id.IsZero());
}

TEST(Uuid, MalformedTextsAreRefused) {
    const wchar_t* bad[] = {
        L"{04030201-0605-0807-090A-0B0C0D0E0F1}",    // 37 characters
        L"{04030201-0605-0807-090A-0B0C0D0E0F100}",  // 39
        L"04030201-0605-0807-090A-0B0C0D0E0F10",     // no braces
        L"(04030201-0605-0807-090A-0B0C0D0E0F10)",
        L"{04030201-0605-0807-090A-0B0C0D0E0F10]",
        L"{04030201+0605-0807-090A-0B0C0D0E0F10}",
        L"{04030201-0605+0807-090A-0B0C0D0E0F10}",
        L"{04030201-0605-0807+090A-0B0C0D0E0F10}",
        L"{04030201-0605-0807-090A+0B0C0D0E0F10}",
        L"{0403020G-0605-0807-090A-0B0C0D0E0F10}",
        L"{04030201-06 5-0807-090A-0B0C0D0E0F10}",
        L"{04030201-0605-080x-090A-0B0C0D0E0F10}",
        L"{04030201-0605-0807-090Z-0B0C0D0E0F10}",
        L"{04030201-0605-0807-090A-0B0C0D0E0F1-}",
        L"{-4030201-0605-0807-090A-0B0C0D0E0F10}",
        L" ",
        L"{}",
    };
    for (const wchar_t* text : bad) {
        const unsigned char some[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        // Filled beforehand to show that a refused text also clears the identifier: after a
        // failure the old value is gone.
        CUuid id(some);
        EXPECT_EQ(E_INVALIDARG, id.Parse(text)) << testing::PrintToString(std::wstring(text));
        EXPECT_TRUE(id.IsZero());
    }
    CUuid good;
    // The well-formed text that many of the refused ones alter in a single place; it has exactly
    // 38 characters.
    ASSERT_EQ(S_OK, good.Parse(L"{04030201-0605-0807-090A-0B0C0D0E0F10}"));
    // The first three fields are stored low byte first, so 04030201 becomes 1, 2, 3, 4 and 0605
    // becomes 5, 6; the last eight bytes keep the order of the text.
    const unsigned char expected[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(0, std::memcmp(&good.Guid(), expected, 16));
}

TEST(Uuid, CompareOrdersByNumbersNotText) {
    CUuid a, b;
    // Data1 0x00000002 against 0x00000010: text and byte orders disagree, numbers decide.
    ASSERT_EQ(S_OK, a.Parse(L"{00000002-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"));
    ASSERT_EQ(S_OK, b.Parse(L"{00000010-0000-0000-0000-000000000000}"));
    // The later fields of a are all ones and those of b all zero, so the result shows that the
    // first field decides before the rest is looked at.
    EXPECT_EQ(-1, a.Compare(b));
    EXPECT_EQ(1, b.Compare(a));
    // In each unequal pair the first field that differs decides. 0100 against 00FF shows why bytes
    // will not do: in memory they are 00 01 and FF 00, which would put the larger number first.
    const struct {
        const wchar_t *left, *right;
        int result;
    } cases[] = {
        {L"{80000000-0000-0000-0000-000000000000}", L"{7FFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", 1},  // unsigned
        {L"{00000001-0002-0000-0000-000000000000}", L"{00000001-0001-FFFF-0000-000000000000}", 1},
        {L"{00000001-0001-0100-0000-000000000000}", L"{00000001-0001-00FF-FFFF-FFFFFFFFFFFF}", 1},
        {L"{00000001-0001-0001-0000-000000000001}", L"{00000001-0001-0001-0000-000000000002}", -1},
        {L"{00000001-0001-0001-8000-000000000000}", L"{00000001-0001-0001-7FFF-FFFFFFFFFFFF}", 1},
        {L"{ABCDEF01-2345-6789-ABCD-EF0123456789}", L"{abcdef01-2345-6789-abcd-ef0123456789}", 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(S_OK, a.Parse(c.left));
        ASSERT_EQ(S_OK, b.Parse(c.right));
        EXPECT_EQ(c.result, a.Compare(b)) << testing::PrintToString(std::wstring(c.left));
        // Swapping the sides must turn the sign; this works with a plain minus because the results
        // are exactly -1, 0 or 1.
        EXPECT_EQ(-c.result, b.Compare(a));
    }
}

TEST(Uuid, ParseHexDigits) {
    // The result is wider than 32 bits, so eight F digits give 4294967295 and cannot be confused
    // with the -1 that reports a bad digit.
    EXPECT_EQ(0xFFFFFFFFll, ParseHexDigits(L"ffffFFFF", 8));
    EXPECT_EQ(0x0A, ParseHexDigits(L"0a", 2));
    EXPECT_EQ(-1, ParseHexDigits(L"0g", 2));
    EXPECT_EQ(-1, ParseHexDigits(L"1", 2));  // the terminator is no digit
}
