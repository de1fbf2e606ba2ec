// Lookups in the configuration file, as a table of cases over one file.
#include <gtest/gtest.h>

#include <string>

#include "tables/DbfConfig.h"
#include "tests/support/TestFiles.h"

namespace {

// Windows-1250 bytes: "Díky" is 44 ED 6B 79. The last line has no CR and is no row.
const char kConfig[] =
    "DeviceID;DEV042;\r\n"
    "Host;srv1.example;1000;\r\n"
    "Font;Tahoma;;\r\n"
    "Host;srv2.example;x25;\r\n"
    "DataDir; C:\\data\\ ;\r\n"
    "USR_novak;R01;U01;AC;5f4dcc3b5aa765d61d8327deb882cf99;\r\n"
    "a;b;;d\r\n"
    "Footer1;D\xED" "ky;\r\n"
    "Host;srv3.example;3000;";

class DbfConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring path = m_dir.File(CDbfConfig::kFileName);
        ASSERT_TRUE(WriteFileBytes(path, kConfig, sizeof kConfig - 1));
        ASSERT_EQ(S_OK, m_config.Open(path.c_str(), -1));
    }

    static std::wstring Text(const wchar_t* text) { return text ? text : L"<null>"; }

    ScratchDir m_dir;
    CDbfConfig m_config;
};

TEST_F(DbfConfigTest, LookupsByKindAndName) {
    struct Case {
        int kind;            // a ConfigKind, or kByName
        const char* name;    // with kByName
        int column;
        const wchar_t* expected;  // "<default>" when the default comes back, "<null>" for null
    };
    constexpr int kByName = 100;
    const Case cases[] = {
        {kConfigDeviceID, nullptr, 1, L"DEV042"},
        // Two rows with one name: the first, then the next, then none.
        {kConfigHost, nullptr, 1, L"srv1.example"},
        {kConfigNextRow, nullptr, 1, L"srv2.example"},
        {kConfigCurrentRow, nullptr, 2, L"x25"},
        {kConfigNextRow, nullptr, 1, L"<null>"},
        {kConfigNextRow, nullptr, 1, L"<null>"},
        {kConfigCurrentRow, nullptr, 1, L"<null>"},
        {kConfigHost, nullptr, 2, L"1000"},
        // A found row's empty column is empty, not the default.
        {kConfigFont, nullptr, 1, L"Tahoma"},
        {kConfigFont, nullptr, 2, L""},
        {kConfigDataDir, nullptr, 1, L"C:\\data\\"},
        {kConfigAppName, nullptr, 1, L"<default>"},
        {kByName, "USR_novak", 4, L"5f4dcc3b5aa765d61d8327deb882cf99"},
        {kByName, "USR_nobody", 1, L"<default>"},
        {kByName, "host", 1, L"<default>"},  // names are case-sensitive
        {kByName, "a", 2, L""},
        {kByName, "a", 3, L"d"},
        {kByName, "a", 4, L"<default>"},  // the line ends before the column
        {kByName, "Footer1", 1, L"D\u00edky"},
        {kByName, "Footer2", 1, L"<default>"},
        {kConfigCurrentRow, nullptr, 1, L"<null>"},
    };
    for (const Case& c : cases) {
        const wchar_t* got = c.kind == kByName ? m_config.GetValueByName(c.name, L"<default>", c.column)
                                               : m_config.GetValue(c.kind, L"<default>", c.column);
        EXPECT_EQ(std::wstring(c.expected), Text(got))
            << (c.name ? c.name : "") << " kind " << c.kind << " column " << c.column;
    }
}

TEST_F(DbfConfigTest, IntegersTakeTheLeadingNumberOrTheDefault) {
    EXPECT_EQ(1000, m_config.GetInt(kConfigHost, 7, 2));
    EXPECT_EQ(0, m_config.GetInt(kConfigNextRow, 7, 2));  // "x25" does not start with a number
    EXPECT_EQ(7, m_config.GetInt(kConfigNextRow, 7, 2));  // no third Host row: the last line has no CR
    EXPECT_EQ(7, m_config.GetInt(kConfigNextRow, 7, 2));  // past the last row it stays there
    EXPECT_EQ(0, m_config.GetInt(kConfigFont, 8, 2));     // the row is there, its column empty
    EXPECT_EQ(9, m_config.GetInt(kConfigMapDir, 9, 1));
}

TEST(DbfConfigFileTest, MissingFileIsNotCreatedAndLookupsGiveTheDefault) {
    ScratchDir dir;
    std::wstring path = dir.File(CDbfConfig::kFileName);
    CDbfConfig config;
    EXPECT_TRUE(FAILED(config.Open(path.c_str(), -1)));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
    EXPECT_STREQ(L"d", config.GetValue(kConfigHost, L"d", 1));
    EXPECT_EQ(nullptr, config.GetValue(kConfigNextRow, L"d", 1));
    EXPECT_EQ(nullptr, config.GetValue(kConfigCurrentRow, L"d", 1));
    EXPECT_EQ(1000, config.GetInt(kConfigHost, 1000, 2));
}

}  // namespace
