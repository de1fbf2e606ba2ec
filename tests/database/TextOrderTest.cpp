// Text comparison and search must not depend on the user's code page: CTest
// runs this program once under a Czech and once under an English locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "database/RowStream.h"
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

// x before y in CompareStringW's order under the user's locale: the order every sort must give.
bool CollatesBefore(const std::wstring& x, const std::wstring& y) {
    return CompareStringW(LOCALE_USER_DEFAULT, 0, x.c_str(), static_cast<int>(x.size()), y.c_str(),
                          static_cast<int>(y.size())) < CSTR_EQUAL;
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

    // Searches of the sorted slot after a row was written: the row is found by its new text
    // only, and the other rows as before.
    CRecordsetMaster writer(&t);
    ASSERT_TRUE(writer.Find(L"Bob", kName));
    writer.GetField(kName).SetText(L"Cyril");
    ASSERT_TRUE(writer.Update());
    const uint32_t inSlot = 0x100000;
    EXPECT_FALSE(m.Find(L"Bob", kName, inSlot));
    ASSERT_TRUE(m.Find(L"dům", kName, inSlot));
    EXPECT_EQ(L"0", std::wstring(m.GetField(kIdClient).GetTextPtr()));
    ASSERT_TRUE(m.Find(L"Ábel", kName, inSlot));
    EXPECT_EQ(L"4", std::wstring(m.GetField(kIdClient).GetTextPtr()));
}

// Exact searches of a sorted slot find the first row whose text collates equal to the searched
// one (here: a soft hyphen, which the collation ignores), wherever it stands in the table.
TEST(TextOrder, FindInSlotGivesTheFirstCollationEqualRow) {
    FixedClock clock;
    ScratchDir dir;
    TABLE_DEFINITION def = ClientDefinition();
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(dir.File(L"client.dbf").c_str(), -1));
    const std::vector<std::wstring> names = {L"Kos", L"ka\u00ADva", L"kava", L"Ara", L"kava"};
    for (size_t i = 0; i < names.size(); ++i) {
        BYTE* row = *t.AppendRecord();
        PutText(t, row, kIdClient, std::to_wstring(i).c_str());
        PutText(t, row, kName, names[i].c_str());
    }
    ASSERT_EQ(S_OK, t.Save());
    const bool hyphenIgnored = CompareStringW(LOCALE_USER_DEFAULT, 0, L"ka\u00ADva", -1, L"kava", -1) == CSTR_EQUAL;
    CRecordsetMaster m(&t);
    const uint32_t inSlot = 0x100000;
    ASSERT_TRUE(m.Find(L"kava", kName, inSlot));
    EXPECT_EQ(hyphenIgnored ? L"1" : L"2", std::wstring(m.GetField(kIdClient).GetTextPtr()));
    ASSERT_TRUE(m.Find(L"ka\u00ADva", kName, inSlot));
    EXPECT_EQ(L"1", std::wstring(m.GetField(kIdClient).GetTextPtr()));
    EXPECT_FALSE(m.Find(L"kav", kName, inSlot));
    ASSERT_TRUE(m.Find(L"Ara", kName, inSlot));
    EXPECT_EQ(L"3", std::wstring(m.GetField(kIdClient).GetTextPtr()));
}

// The sort must give exactly CompareStringW's order, ties in their previous order, for texts
// with accents, case, blanks, hyphens, apostrophes, digits and many repeated or nearly equal values.
TEST(TextOrder, SortedViewsOrderExactlyAsCompareStringW) {
    FixedClock clock;
    ScratchDir dir;
    TABLE_DEFINITION def = ClientDefinition();
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(dir.File(L"client.dbf").c_str(), -1));
    const std::wstring alphabet = L"aAáÁbcCčČhHdďDeéěEÉrřŘsšSŠzžZŽyýiíuůúoó -'12\u00AD";
    std::mt19937 random(1250);
    const int kRows = 3000;
    std::vector<std::wstring> names;
    for (int i = 0; i < kRows; ++i) {
        // Short texts repeat often; longer ones differ late or only by accents and case.
        const int length = 1 + static_cast<int>(random() % (i % 3 ? 3 : 12));
        std::wstring name;
        for (int k = 0; k < length; ++k) name += alphabet[random() % alphabet.size()];
        const size_t first = name.find_first_not_of(L' '), last = name.find_last_not_of(L' ');
        names.push_back(first == std::wstring::npos ? L"" : name.substr(first, last - first + 1));
        BYTE* row = *t.AppendRecord();
        PutText(t, row, kIdClient, std::to_wstring(i).c_str());
        PutText(t, row, kName, names.back().c_str());
    }
    ASSERT_EQ(S_OK, t.Save());
    auto collate = [&](int a, int b) {
        return CompareStringW(LOCALE_USER_DEFAULT, 0, names[a].c_str(), static_cast<int>(names[a].size()),
                              names[b].c_str(), static_cast<int>(names[b].size())) - 2;
    };
    CRecordsetMaster m(&t);
    ASSERT_EQ(kRows, m.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    std::vector<int> expected(kRows);
    std::iota(expected.begin(), expected.end(), 0);
    for (const uint32_t flags : {0u, CRecordsetMaster::kDescending, 0u}) {
        SCOPED_TRACE(flags);
        const bool descending = flags != 0;
        // Each sort starts from the previous one's order: equal texts keep it.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return descending ? collate(b, a) < 0 : collate(a, b) < 0; });
        m.SortSlotByColumn(0, ColumnKey(kName), flags);
        const SortSlot& slot = m.Slot(0);
        ASSERT_EQ(kRows, slot.count);
        EXPECT_EQ(expected, std::vector<int>(slot.positions.Get(), slot.positions.Get() + slot.count));
    }
    // Sorts read the rows as they now stand: changed and appended rows, with texts the earlier
    // sorts never met beside texts whose keys they kept.
    for (int i = 0; i < kRows; i += 7) {
        ASSERT_TRUE(m.Move(i));
        const int row = m.RecordIndex();
        names[static_cast<size_t>(row)] = names[static_cast<size_t>((row * 13) % kRows)] + L"x";
        m.GetField(kName).SetText(names[static_cast<size_t>(row)].c_str());
        ASSERT_TRUE(m.Update());
    }
    CRecordsetMaster fresh(&t);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(fresh.AddNew());
        names.push_back(i % 2 ? names[static_cast<size_t>(i)] : L"Č" + names[static_cast<size_t>(i)]);
        fresh.GetField(kName).SetText(names.back().c_str());
        ASSERT_TRUE(fresh.Update());
    }
    const int total = fresh.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    ASSERT_EQ(kRows + 50, total);
    std::vector<int> now(fresh.Slot(0).positions.Get(), fresh.Slot(0).positions.Get() + total);
    std::vector<int> order(static_cast<size_t>(total));
    std::iota(order.begin(), order.end(), 0);
    // Appended rows have the indexes -1, -2, ... in the order they were added.
    auto nameOf = [&](int row) -> const std::wstring& {
        return names[static_cast<size_t>(row >= 0 ? row : kRows - row - 1)];
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CollatesBefore(nameOf(now[static_cast<size_t>(a)]), nameOf(now[static_cast<size_t>(b)]));
    });
    for (int& k : order) k = now[static_cast<size_t>(k)];
    fresh.SortSlotByColumn(0, ColumnKey(kName), 0);
    EXPECT_EQ(order, std::vector<int>(fresh.Slot(0).positions.Get(), fresh.Slot(0).positions.Get() + total));
    // A key of the one column as a list is read through the rows' texts, not the stored bytes:
    // the same order (the plain way and the table's kept places must agree), both directions.
    const int16_t nameList[] = {kName, -1};
    for (const uint32_t flags : {CRecordsetMaster::kDescending, 0u}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(total, fresh.BuildSortSlot(1, CRecordsetMaster::kNaturalOrder));
        fresh.SortSlotByColumn(1, ColumnKey::List(nameList), flags);
        ASSERT_EQ(total, fresh.BuildSortSlot(2, CRecordsetMaster::kNaturalOrder));
        fresh.SortSlotByColumn(2, ColumnKey(kName), flags);
        EXPECT_EQ(std::vector<int>(fresh.Slot(1).positions.Get(), fresh.Slot(1).positions.Get() + total),
                  std::vector<int>(fresh.Slot(2).positions.Get(), fresh.Slot(2).positions.Get() + total));
    }
    // A small view of a table whose kept texts far outnumber its rows (a filtered list): its rows
    // are ordered by pairs of place and row, not counted; the same exact order, both directions.
    std::vector<int32_t> few;
    for (int i = 0; i < total; i += 77) few.push_back(now[static_cast<size_t>(i)]);
    for (const uint32_t flags : {0u, CRecordsetMaster::kDescending}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(static_cast<int>(few.size()), fresh.BuildSortSlotFromRows(3, few.data(), static_cast<int>(few.size())));
        std::vector<int32_t> wanted = few;
        std::stable_sort(wanted.begin(), wanted.end(), [&](int32_t a, int32_t b) {
            return CollatesBefore(nameOf(flags ? b : a), nameOf(flags ? a : b));
        });
        fresh.SortSlotByColumn(3, ColumnKey(kName), flags);
        EXPECT_EQ(wanted, std::vector<int32_t>(fresh.Slot(3).positions.Get(), fresh.Slot(3).positions.Get() + fresh.Slot(3).count));
    }
    // The sort orders texts by their LCMapStringW sort keys before confirming with CompareStringW:
    // the keys must give the same answer for any two texts, or sorts fall back to a call per comparison.
    auto key = [&](int i) {
        const wchar_t* text = names[i].empty() ? L"" : names[i].c_str();
        const int length = names[i].empty() ? -1 : static_cast<int>(names[i].size());
        const int size = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, text, length, nullptr, 0);
        std::string bytes(static_cast<size_t>(size), '\0');
        EXPECT_EQ(static_cast<int>(bytes.size()),
                  LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, text, length, reinterpret_cast<wchar_t*>(bytes.data()),
                               static_cast<int>(bytes.size())));
        return bytes;
    };
    int differ = 0;
    for (int k = 0; k < 20000; ++k) {
        // Any two texts, and neighbours in the sorted order (near-equal ones).
        const int i = 1 + static_cast<int>(random() % (kRows - 1));
        const int a = k % 2 ? expected[i - 1] : static_cast<int>(random() % kRows);
        const int b = k % 2 ? expected[i] : static_cast<int>(random() % kRows);
        const int c = key(a).compare(key(b));
        if ((c < 0 ? -1 : c > 0) != collate(a, b)) ++differ;
    }
    EXPECT_EQ(0, differ);
}

// A sort of a large table reads its rows through a buffer refilled from the file; a text kept
// from the row before a refill must still be that row's text after it. Here the last row of the
// first buffer differs from the row after it, which equals the row then in the buffer's last place.
TEST(TextOrder, SortsOfLargeTablesReadEveryRowsOwnText) {
    FixedClock clock;
    ScratchDir dir;
    TABLE_DEFINITION def = ClientDefinition();
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(dir.File(L"client.dbf").c_str(), -1));
    const int room = static_cast<int>(CRowStream::kBufferBytes / kRowLength);
    const int rows = 2 * room + 100;
    std::vector<std::wstring> names;
    for (int i = 0; i < rows; ++i) names.push_back(L"n" + std::to_wstring((i * 7919) % 500));
    names[static_cast<size_t>(room - 1)] = L"z";
    names[static_cast<size_t>(room)] = names[static_cast<size_t>(2 * room - 1)] = L"b";
    for (int i = 0; i < rows; ++i) PutText(t, *t.AppendRecord(), kName, names[static_cast<size_t>(i)].c_str());
    ASSERT_EQ(S_OK, t.Save());
    ASSERT_TRUE(t.IsFileMapped());
    CRecordsetMaster m(&t);
    ASSERT_EQ(rows, m.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    m.SortSlotByColumn(0, ColumnKey(kName), 0);
    std::vector<int> expected(static_cast<size_t>(rows));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return CollatesBefore(names[static_cast<size_t>(a)], names[static_cast<size_t>(b)]);
    });
    EXPECT_EQ(expected, std::vector<int>(m.Slot(0).positions.Get(), m.Slot(0).positions.Get() + m.Slot(0).count));
}

}  // namespace
