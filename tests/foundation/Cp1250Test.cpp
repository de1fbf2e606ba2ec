#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/Cp1250.h"
#include "foundation/String.h"
#include "tests/support/TestFiles.h"

namespace {

std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char b : bytes) {
        snprintf(buf, sizeof buf, "%02X", b);
        out += buf;
    }
    return out;
}

}  // namespace

// Every byte and every UTF-16 unit against Python's cp1250 codec, with the
// table's own exceptions (0x80 and the unassigned bytes, the euro sign).
TEST(Cp1250, AgreesWithPythonCodecForAllBytesAndUnits) {
    const char* source = std::getenv("PALVOR_TEST_SOURCE");
    ASSERT_NE(nullptr, source);
    std::string reference;
    ASSERT_EQ(0, RunHostCommand(std::string("python3 '") + source + "/tests/foundation/fixtures/cp1250_reference.py'",
                                &reference));
    size_t eol = reference.find('\n');
    ASSERT_NE(std::string::npos, eol);

    std::string widened;
    char buf[8];
    for (int b = 0; b < 256; ++b) {
        snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp1250::Widen(static_cast<unsigned char>(b))));
        widened += buf;
    }
    EXPECT_EQ(reference.substr(0, eol), widened);

    std::string narrowed;
    for (int u = 0; u < 0x10000; ++u) narrowed += static_cast<char>(cp1250::Narrow(static_cast<wchar_t>(u)));
    std::string expected = reference.substr(eol + 1, 2 * 0x10000);
    std::string ours = Hex(narrowed);
    ASSERT_EQ(expected.size(), ours.size());
    for (size_t i = 0; i < ours.size(); i += 2) {
        ASSERT_EQ(expected.substr(i, 2), ours.substr(i, 2)) << "unit U+" << std::hex << i / 2;
    }
}

// A character the table lacks must never turn into a byte that means
// something to a file: a separator, a quote, an escape, CR, LF or NUL.
TEST(Cp1250, UnmappableUnitsNeverBecomeStructuralBytes) {
    const std::string structural("\0\t\n\r\"',;\\#", 11);
    for (int u = 0x80; u < 0x10000; ++u) {
        if (cp1250::TableByte(static_cast<wchar_t>(u)) >= 0) continue;
        unsigned char b = cp1250::Narrow(static_cast<wchar_t>(u));
        ASSERT_EQ(std::string::npos, structural.find(static_cast<char>(b))) << "unit U+" << std::hex << u;
    }
}

TEST(Cp1250, NarrowingInPlace) {
    struct Case {
        const wchar_t* text;
        const char* hex;
    } cases[] = {
        {L"a\u010Ab", "613F62"},       // would be LF
        {L"\u020D", "3F"},             // would be CR
        {L"\u013B\u0122\u012C\u015C", "3F3F3F3F"},  // would be ; " , backslash
        {L"\u20AC", "AC"},             // the euro sign keeps its low byte
        {L"\uFFFE", "80"},
        {L"Příliš", "50F8ED6C699A"},
        {L"Šíp", "8AED70"},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        int n = s.Length();
        EXPECT_EQ(c.hex, Hex(std::string(s.ToAnsiInPlace(), static_cast<size_t>(n)))) << c.hex;
    }
    CString none;
    EXPECT_EQ(nullptr, none.ToAnsiInPlace());
}

TEST(Cp1250, WideningThroughTheTable) {
    CString s = CString::FromAnsi("\x80\x8A\x9A\xE8 x", -1);
    EXPECT_STREQ(L"\uFFFEŠšč x", s.Text());
    CString part = CString::FromAnsi("abc", 2);
    EXPECT_STREQ(L"ab", part.Text());
}
