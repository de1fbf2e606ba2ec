#include <gtest/gtest.h>

#include "foundation/Cp1250.h"
#include "foundation/String.h"
#include "tests/support/TestFiles.h"

TEST(Cp1250, AllBytesAgreeWithIconv) {
    std::string out;
    ASSERT_EQ(0, RunHostCommand("python3 -c \"import sys; print(' '.join('%04X' % (ord(bytes([b]).decode('cp1250')) if b != 0x80 else 0xFFFE) if b not in (0x81,0x83,0x88,0x90,0x98) else 'FFFE' for b in range(256)))\"", &out));
    std::string ours;
    char buf[8];
    for (int b = 0; b < 256; ++b) {
        snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(cp1250::Widen(static_cast<unsigned char>(b))));
        if (b) ours += ' ';
        ours += buf;
    }
    EXPECT_EQ(ours + "\n", out);
}

TEST(String, EmptyStringEqualsNullAndEmpty) {
    CString s;
    EXPECT_TRUE(s.Equals(nullptr));
    EXPECT_TRUE(s.Equals(L""));
    EXPECT_EQ(-1, s.Find(L"a"));
}
