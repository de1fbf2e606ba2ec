// Text comparison and search must not depend on the user's code page: CTest
// runs this program once under a Czech and once under an English locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "tests/database/TestTables.h"

using namespace testtables;

namespace {

TEST(TextOrder, RunsUnderTheLocaleItWasGiven) {
    const char* expected = std::getenv("PALVOR_EXPECT_LANGID");
    if (!expected) GTEST_SKIP() << "run without a chosen locale";
    EXPECT_EQ(std::strtoul(expected, nullptr, 16), PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())));
    // Under English the system code page is not Windows-1250: the case the fixed table is for.
    if (std::string(expected) == "09") {
        EXPECT_NE(1250u, GetACP());
    }
}

struct Stored {
    CField field;
    std::string bytes;
    Stored(CDatabaseFile* table, const wchar_t* text, int length = 12) : bytes(static_cast<size_t>(length), ' ') {
        std::string narrow = cp1250::Narrow(text);
        bytes.replace(bytes.size() - narrow.size(), narrow.size(), narrow);  // right-aligned, as DBF text
        field.Bind(table, 0, FT_TEXT, 0);
        field.SetLocation(0, reinterpret_cast<BYTE*>(bytes.data()), length);
    }
};

TEST(TextOrder, TextColumnsCompareLikeTheirTexts) {
    TABLE_DEFINITION def = ClientDefinition();
    CDatabaseFileDBF table(&def);
    struct Case {
        const wchar_t* left;
        const wchar_t* right;
        int expected;
    } cases[] = {
        {L"čaj", L"dům", -1},   {L"dům", L"čaj", 1},   {L"  abc", L"abc", 0}, {L"", L"", 0},
        {L"", L"a", -1},        {L"a", L"", 1},        {L"Ábel", L"Bob", -1}, {L"Žluťoučký", L"Žluťoučký", 0},
        {L"řeka", L"řeka", 0},  {L"Šimon", L"Šimon", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.left) + L" | " + c.right));
        Stored a(&table, c.left), b(&table, c.right);
        EXPECT_EQ(c.expected, a.field.Compare(b.field)) << "stored bytes";
        // A pending value compares through its text: the same answer.
        Stored typed(&table, L"");
        std::wstring left(c.left);
        typed.field.SetText(left.substr(left.find_first_not_of(L' ') == std::wstring::npos ? left.size()
                                                                                             : left.find_first_not_of(L' '))
                                .c_str());
        EXPECT_EQ(c.expected, typed.field.Compare(b.field)) << "typed text";
    }
}

TEST(TextOrder, FindAndSortCzechNames) {
    FixedClock clock;
    ScratchDir dir;
    TABLE_DEFINITION def = ClientDefinition();
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(dir.File(L"client.dbf").c_str(), -1));
    const std::vector<std::wstring> names = {L"dům", L"Žluťoučký", L"čaj", L"Bob", L"Ábel"};
    for (size_t i = 0; i < names.size(); ++i) {
        BYTE* row = *t.AppendRecord();
        PutText(t, row, kIdClient, std::to_wstring(i).c_str());
        PutText(t, row, kName, names[i].c_str());
    }
    ASSERT_EQ(S_OK, t.Save());
    CRecordsetMaster m(&t);

    ASSERT_TRUE(m.Find(L"Žluťoučký", kName));
    EXPECT_EQ(L"1", std::wstring(m.GetField(kIdClient).GetTextPtr()));
    ASSERT_TRUE(m.Find(L"čaj", kName, 0x100000));
    EXPECT_EQ(L"2", std::wstring(m.GetField(kIdClient).GetTextPtr()));
    EXPECT_FALSE(m.Find(L"caj", kName));

    std::vector<std::wstring> order;
    for (bool on = m.MoveFirst(); on; on = m.MoveNext()) order.push_back(m.GetField(kName).GetTextPtr());
    EXPECT_EQ((std::vector<std::wstring>{L"Ábel", L"Bob", L"čaj", L"dům", L"Žluťoučký"}), order);
}

}  // namespace
