// The shell's small services: password hashes as the user table keeps them
// and font heights at the display's scale.
#include <gtest/gtest.h>

#include <string>

#include "app/Password.h"
#include "app/ShellFonts.h"
#include "foundation/Cp1250.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(Password, Hashes) {
    EXPECT_STREQ(L"", HashPassword(L"").Text());  // no password, not the digest of nothing
    EXPECT_STREQ(L"900150983cd24fb0d6963f7d28e17f72", HashPassword(L"abc").Text());

    // A Czech password is hashed from its Windows-1250 bytes: md5sum of those bytes agrees.
    const wchar_t* czech = L"Žluťoučký kůň";
    ScratchDir dir;
    const std::string bytes = cp1250::Narrow(czech);
    ASSERT_TRUE(WriteFileBytes(dir.File(L"password.bin"), bytes.data(), bytes.size()));
    std::string out;
    ASSERT_EQ(0, RunHostCommand("md5sum '" + UnixPathOf(dir.File(L"password.bin")) + "'", &out));
    const std::wstring hash = HashPassword(czech).Text();
    EXPECT_EQ(std::string(hash.begin(), hash.end()), out.substr(0, 32));
}

TEST(ShellFonts, HeightsFollowTheDisplayScale) {
    const struct {
        int points;
        unsigned percent;
        int height;
    } cases[] = {{9, 100, -12}, {9, 150, -18}, {8, 100, -11}, {10, 100, -13}, {8, 125, -13}, {0, 100, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.height, PointsToLogicalHeight(c.points, c.percent)) << c.points << " pt at " << c.percent << " %";
}

}  // namespace
