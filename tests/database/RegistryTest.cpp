/*
 * Exercises CRegKey and CRegValue on the registry that Wine provides, each test in a scratch key
 * of its own below the program key of HKEY_CURRENT_USER. Most data is seeded and checked through
 * Wine's reg tool, by way of Reg() and HostKey(), so a mistake shared by our reader and writer
 * would still show. Text that is long or not ASCII is written with RegSetValueExW on the open
 * handle instead. A test seeds, opens the key, reads through a value object or enumerates, and
 * then looks at LastError() of the object that did the work.
 */
#include <gtest/gtest.h>

#include <string>

#include "database/RegKey.h"
#include "database/RegValue.h"
#include "tests/support/TestFiles.h"

namespace {

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }  // ASCII key paths only

// A key of its own under the program key for every test, removed after it.
class Registry : public testing::Test {
protected:
    Registry() {
        static int serial = 0;
        // The process id keeps parallel test programs apart and the serial keeps the tests of one
        // process apart: process 312 gets test-registry-312-1, then test-registry-312-2. Only the
        // name is built here; the key comes into being when a test opens it or adds to it.
        m_path = std::wstring(kProgramRegistryKey) + L"\\test-registry-" + std::to_wstring(GetCurrentProcessId()) +
                 L"-" + std::to_wstring(++serial);
    }
    // Runs after the key objects of the test body are destroyed, since those are locals of the
    // test and this is its fixture.
    ~Registry() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str()); }

    // Through Wine's own reg tool, a reader and writer independent of our code.
    static int Reg(const std::string& args, std::string* out = nullptr) {
        return RunHostCommand("wine reg " + args + " 2>/dev/null", out);
    }
    // The single quotes stop the shell from taking the backslashes as escapes, so sub must hold no
    // single quote itself.
    std::string HostKey(const std::wstring& sub = L"") const {
        return "'HKCU\\" + Narrow(m_path) + (sub.empty() ? "" : "\\" + Narrow(sub)) + "'";
    }

    std::wstring m_path;
};

TEST_F(Registry, CreatesMissingKeyThenOpensIt) {
    CRegKey program(HKEY_CURRENT_USER, kProgramRegistryKey);
    EXPECT_EQ(ERROR_SUCCESS, program.LastError());
    EXPECT_TRUE(program.IsOpen());
    {
        CRegKey key(HKEY_CURRENT_USER, m_path.c_str());
        EXPECT_EQ(ERROR_SUCCESS, key.LastError());
        EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), key.Disposition());
        EXPECT_TRUE(key.Name().Equals(m_path.c_str()));
    }
    EXPECT_EQ(0, Reg("query " + HostKey()));
    CRegKey again(HKEY_CURRENT_USER, m_path.c_str());
    EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), again.Disposition());
    CRegKey self(again.Handle(), L"");  // an empty subkey reopens the key itself
    EXPECT_EQ(ERROR_SUCCESS, self.LastError());
    // 2 is the value of REG_OPENED_EXISTING_KEY.
    EXPECT_EQ(2u, self.Disposition());
}

TEST_F(Registry, ReadsValuesWithDefaults) {
    ASSERT_EQ(0, Reg("add " + HostKey() + " /v Update /t REG_DWORD /d 7 /f"));
    ASSERT_EQ(0, Reg("add " + HostKey() + " /v Server /t REG_SZ /d demo.example.cz /f"));
    ASSERT_EQ(0, Reg("add " + HostKey() + " /ve /t REG_SZ /d default-text /f"));
    ASSERT_EQ(0, Reg("add " + HostKey() + " /v Text4 /t REG_SZ /d 1 /f"));  // "1" + terminator: 4 bytes
    CRegKey key(HKEY_CURRENT_USER, m_path.c_str());
    const std::wstring czech = L"Příliš žluťoučký kůň";
    // One text on each side of the length limit: 2047 characters and a terminator make 2048 and
    // are read whole, while 3000 must come back as empty text with an error, not as a cut string.
    const std::wstring fits(2047, L'x'), tooLong(3000, L'y');
    for (const auto& [name, text] : {std::pair{L"Czech", czech}, {L"Fits", fits}, {L"TooLong", tooLong}}) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.Handle(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))));
    }

    struct DwordCase {
        const wchar_t* name;
        bool found;
        DWORD expected;
    };
    // Text4 is exactly as long as a DWORD, so its size says nothing and only the type can reject
    // it. On failure ReadDword stores the caller's 42 and returns false, whereas GetDword gives 0.
    for (const DwordCase& c : {DwordCase{L"Update", true, 7}, {L"Missing", false, 42}, {L"Text4", false, 42}}) {
        CRegValue value;
        key.GetValue(value, c.name);
        DWORD out = 0;
        EXPECT_EQ(c.found, value.ReadDword(out, 42)) << c.name;
        EXPECT_EQ(c.expected, out) << c.name;
        EXPECT_EQ(c.found ? c.expected : 0u, value.GetDword()) << c.name;
    }

    struct StringCase {
        const wchar_t* name;
        std::wstring expected;
    };
    // A null name reads the default value written with /ve. GetString never returns null in these
    // cases: a missing, too long or non-text value yields empty text, and LastError tells that
    // from success.
    for (const StringCase& c : {StringCase{L"Server", L"demo.example.cz"}, {nullptr, L"default-text"},
                                {L"Czech", czech}, {L"Fits", fits}, {L"TooLong", L""}, {L"Missing", L""},
                                {L"Update", L""}}) {
        CRegValue value(key.Handle(), c.name);
        CString* text = value.GetString();
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(c.expected, std::wstring(text->Text())) << (c.name ? c.name : L"(default)");
        EXPECT_EQ(c.expected.empty(), value.LastError() != ERROR_SUCCESS) << (c.name ? c.name : L"(default)");
    }

    // 8-bit names go through the Windows-1250 table.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.Handle(), L"Kód", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"ok"), 6));
    CRegValue value;
    // 0xF3 is ó in Windows-1250. The literal is split because a hex escape swallows the hex digits
    // after it, and the d would become part of the number.
    key.GetValueA(value, "K\xF3" "d");
    EXPECT_STREQ(L"ok", value.GetString()->Text());
}

TEST_F(Registry, EnumeratesSubkeysIntoAnotherKey) {
    // This also creates Alpha itself. Inner must not turn up below, as only direct subkeys are
    // enumerated.
    ASSERT_EQ(0, Reg("add " + HostKey(L"Alpha\\Inner") + " /f"));
    ASSERT_EQ(0, Reg("add " + HostKey(L"Beta") + " /v Mark /t REG_DWORD /d 5 /f"));
    CRegKey key(HKEY_CURRENT_USER, m_path.c_str());
    CRegKey sub;
    std::wstring names;
    DWORD mark = 0;
    DWORD i = 0;
    for (; key.EnumSubKey(i, sub); ++i) {  // the same key object reused: each round closes the last one
        names += std::wstring(sub.Name().Text()) + L";";
        EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), sub.Disposition());
        CRegValue value(sub.Handle(), L"Mark");
        // Alpha has no Mark and adds 0, Beta adds 5, so the sum also shows that each value is read
        // from the key just opened.
        mark += value.GetDword();
    }
    EXPECT_EQ(2u, i);
    EXPECT_EQ(L"Alpha;Beta;", names);
    EXPECT_EQ(5u, mark);
    // Tells the end of the list from an enumeration that broke off with a real error.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, key.LastError());
}

TEST_F(Registry, DeletesSubtreeOnlyWhenAsked) {
    ASSERT_EQ(0, Reg("add " + HostKey(L"Tree\\One\\Deep") + " /v V /t REG_SZ /d x /f"));
    ASSERT_EQ(0, Reg("add " + HostKey(L"Tree\\Two") + " /f"));
    ASSERT_EQ(0, Reg("add " + HostKey(L"Tree\\Two\\Deeper") + " /f"));
    ASSERT_EQ(0, Reg("add " + HostKey(L"Keep") + " /f"));
    CRegKey key(HKEY_CURRENT_USER, m_path.c_str());

    // Without the recursive flag a key that has subkeys is refused, and the deepest one must still
    // be there afterwards.
    EXPECT_FALSE(key.DeleteSubKey(L"Tree", false));
    EXPECT_NE(ERROR_SUCCESS, key.LastError());
    EXPECT_EQ(0, Reg("query " + HostKey(L"Tree\\One\\Deep")));

    EXPECT_TRUE(key.DeleteSubKey(L"Tree", true));
    EXPECT_NE(0, Reg("query " + HostKey(L"Tree")));
    EXPECT_EQ(0, Reg("query " + HostKey(L"Keep")));

    EXPECT_FALSE(key.DeleteSubKey(L"Tree", false));  // already gone
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.LastError());
}

TEST_F(Registry, KeyThatFailedToOpenReportsErrors) {
    // A null root makes the open fail; the calls that follow must report failure on such an
    // object, and ReadDword must still deliver its default.
    CRegKey broken(nullptr, L"Anything");
    EXPECT_FALSE(broken.IsOpen());
    EXPECT_NE(ERROR_SUCCESS, broken.LastError());
    CRegKey other;
    EXPECT_FALSE(broken.EnumSubKey(0, other));
    EXPECT_FALSE(broken.DeleteSubKey(L"Anything", true));
    CRegValue value;
    broken.GetValue(value, L"Update");
    DWORD out = 0;
    EXPECT_FALSE(value.ReadDword(out, 9));
    EXPECT_EQ(9u, out);
}

}  // namespace
