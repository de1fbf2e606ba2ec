// The recordset master: its filter, sorted views and their searches, and the
// row changes it owns (append, delete, set a column everywhere).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/DatabaseFileDelimited.h"
#include "database/SortContext.h"
#include "tests/database/MasterRows.h"

using namespace testtables;

namespace {

// Accepts one text; logs each call's column in a shared list.
class Logged : public CCriteriaString {
public:
    Logged(const wchar_t* text, int column, std::vector<int>* log) : CCriteriaString(text), m_column(column), m_log(log) {}
    bool Test(CField& value, CRecordset* recordset) override {
        m_log->push_back(m_column);
        return CCriteriaString::Test(value, recordset);
    }
    int m_column;
    std::vector<int>* m_log;
};

class RecordsetMasterTest : public MasterRowsTest {
protected:
    // Rows R1..Rn saved as file rows, so natural order is R1..Rn.
    void AddSaved(int n) {
        for (int i = 1; i <= n; ++i) Add(L"R" + std::to_wstring(i));
        ASSERT_EQ(S_OK, master.SaveTable());
    }
    void Set(const wchar_t* id, int column, const std::wstring& text) {
        Reach(id);
        master.GetField(column).SetText(text.c_str());
        ASSERT_TRUE(master.Update());
    }
};

TEST_F(RecordsetMasterTest, CriteriaOfColumnsCombineAndThePrimaryGoesFirst) {
    Add(L"R1", {{kName, L"A"}, {kQty, L"1"}});
    Add(L"R2", {{kName, L"A"}, {kQty, L"2"}});
    Add(L"R3", {{kName, L"B"}, {kQty, L"1"}});
    std::vector<int> log;
    master.SetCriteria(kName, std::make_unique<Logged>(L"A", kName, &log), 0, false);
    master.SetCriteria(kQty, std::make_unique<Logged>(L"1", kQty, &log), 0, true);
    EXPECT_EQ((Ids{L"R1"}), Walk());
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(kQty, log[0]) << "the primary column is tested first";

    // A column that accepts only "A" gets a criterion for "B": in its place, both, or either.
    struct Case {
        int mode;
        Ids rows;
    } cases[] = {{0, {L"R3"}}, {1, {}}, {2, {L"R3", L"R2", L"R1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        master.SetCriteria(-1, nullptr, 0, false);
        master.SetCriteria(kName, std::make_unique<CCriteriaString>(L"A"), 0, false);
        master.SetCriteria(kName, std::make_unique<CCriteriaString>(L"B"), c.mode, false);
        EXPECT_EQ(c.rows, Walk());
    }
    master.SetCriteria(-1, nullptr, 0, false);
    EXPECT_EQ((Ids{L"R3", L"R2", L"R1"}), Walk());

    // Column -1 only removes: one object cannot test every column.
    master.SetCriteria(-1, std::make_unique<CCriteriaString>(L"A"), 0, false);
    EXPECT_EQ((Ids{L"R3", L"R2", L"R1"}), Walk());
}

TEST_F(RecordsetMasterTest, BuildingSlots) {
    // An empty table: an empty slot, current.
    EXPECT_EQ(0, master.BuildSortSlot(2, CRecordsetMaster::kNaturalOrder));
    EXPECT_EQ(2, master.CurrentView());
    EXPECT_FALSE(master.MoveFirst());

    AddSaved(3);
    master.SetCriteria(kIdClient, std::make_unique<CCriteriaString>(L"R2", CCriteria::kNotEqual), 0, false);
    EXPECT_EQ(2, master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder)) << "only rows passing the filter";
    master.SetCriteria(-1, nullptr, 0, false);
    // Rows appended while slot 0 is current join its appended list; slot 1 built from slot 0 names them too.
    ASSERT_TRUE(master.AddNew());
    master.GetField(kIdClient).SetText(L"N1");
    ASSERT_TRUE(master.Update());
    EXPECT_EQ(1, master.Slot(0).appendedCount);
    EXPECT_EQ((Ids{L"N1", L"R1", L"R3"}), Walk());
    EXPECT_EQ(3, master.BuildSortSlot(1, 0));
    EXPECT_EQ((Ids{L"N1", L"R1", L"R3"}), Walk());
    EXPECT_EQ(table.LastAppendedIndex(), master.GetRecordIndex(0));
}

TEST_F(RecordsetMasterTest, ASlotFromGivenRowsKeepsThoseThatPassInTheGivenOrder) {
    AddSaved(5);  // file rows 0..4
    master.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
    Add(L"N1");  // an appended row: its record index is below zero
    const int32_t appended = table.LastAppendedIndex();
    ASSERT_LT(appended, 0);
    master.SetCriteria(kIdClient, std::make_unique<CCriteriaString>(L"R3", CCriteria::kNotEqual), 0, false);
    // Rows tested in table order are kept in the given one; a row that is not there is left out.
    const int32_t rows[] = {4, appended, 0, 2, 99, appended - 5, 3};
    EXPECT_EQ(4, master.BuildSortSlotFromRows(1, rows, 7));
    EXPECT_EQ(1, master.CurrentView());
    EXPECT_EQ((Ids{L"R5", L"N1", L"R1", L"R4"}), Walk());
    master.SetCriteria(-1, nullptr, 0, false);
    EXPECT_EQ(0, master.BuildSortSlotFromRows(2, nullptr, 0));
    EXPECT_EQ(2, master.CurrentView());
    EXPECT_FALSE(master.MoveFirst());
    const int32_t none[] = {99, -99};
    EXPECT_EQ(0, master.BuildSortSlotFromRows(2, none, 2));
    EXPECT_EQ(-1, master.BuildSortSlotFromRows(2, nullptr, 3));
}

// A slot built from natural order reads the records directly (and plain text masks from their
// bytes): it must hold the rows a filtered walk of natural order meets, in its order, whatever
// the rows' state (file rows, changed, removed, appended) and the kind of criterion.
TEST_F(RecordsetMasterTest, SlotsFromNaturalOrderHoldTheRowsAFilteredWalkMeets) {
    AddSaved(6);
    Set(L"R1", kName, L"Dvořák");
    Set(L"R2", kName, L"dvorak");
    Set(L"R3", kName, L"Novák");
    Set(L"R5", kName, L"Dvořáková");
    Set(L"R6", kQty, L"7");
    Reach(L"R4");
    ASSERT_TRUE(master.Delete());
    Add(L"N1", {{kName, L"Ondvořák"}, {kQty, L"7"}});
    Add(L"N2", {{kName, L"Kos"}});
    auto mask = [](const wchar_t* text, int op = CCriteria::kMatches) {
        return std::make_unique<CCriteriaString>(text, op);
    };
    struct Case {
        const char* name;
        std::function<void()> set;
    } cases[] = {
        {"none", [] {}},
        {"mask", [&] { master.SetCriteria(kName, mask(L"*dvoř*"), 0, false); }},
        {"negated mask", [&] { master.SetCriteria(kName, mask(L"dvoř*", CCriteria::kNotMatches), 0, false); }},
        {"mask with an alternative",
         [&] { master.SetCriteria(kName, std::make_unique<CCriteriaString>(L"kos", CCriteria::kMatches, 0, mask(L"nov*")), 0, false); }},
        {"not a mask", [&] { master.SetCriteria(kName, std::make_unique<CCriteriaString>(L"Novák", CCriteria::kEqual), 0, false); }},
        {"two columns", [&] {
             master.SetCriteria(kName, mask(L"*dvoř*"), 0, false);
             master.SetCriteria(kQty, std::make_unique<CCriteriaInt>(7), 0, true);
         }},
        {"a number over a value", [&] { master.SetCriteria(kQty, std::make_unique<CCriteriaDouble>(5, CCriteria::kGreater), 0, false); }},
        {"a range with an alternative", [&] {
             auto range = std::make_unique<CCriteriaInt>(1, CCriteria::kGreaterOrEqual);
             range->m_and = std::make_unique<CCriteriaInt>(8, CCriteria::kLess);
             range->m_or = std::make_unique<CCriteriaString>(L"", CCriteria::kEqual);
             master.SetCriteria(kQty, std::move(range), 0, false);
         }},
        {"a text from the start", [&] { master.SetCriteria(kName, mask(L"dvo", CCriteria::kBeginsWith), 0, false); }},
        // Reads the row the recordset stands on, not the value alone: never answered from the bytes.
        {"distinct names", [&] { master.SetCriteria(kName, std::make_unique<CCriteriaDistinct>(), 0, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        master.SetCriteria(-1, nullptr, 0, false);
        c.set();
        master.SelectSortSlot(CRecordsetMaster::kNaturalOrder);
        const Ids walked = Walk(master, true);
        const int n = master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        EXPECT_EQ(static_cast<int>(walked.size()), n);
        EXPECT_EQ(walked, Walk());
        EXPECT_TRUE(master.IsAfterLast() || master.IsBeforeFirst());
    }
}

TEST_F(RecordsetMasterTest, SortsKeepEqualKeysInTheirPreviousOrder) {
    AddSaved(6);
    const std::wstring a31(31, L'a');
    struct Case {
        const char* what;
        ColumnKey key;
        std::vector<std::pair<int, std::vector<std::wstring>>> values;  // column, text of R1..R6
        Ids ascending, descending;
    } cases[] = {
        {"text", kName, {{kName, {L"b", L"a", L"b", L"c", L"a", L"b"}}},
         {L"R2", L"R5", L"R1", L"R3", L"R6", L"R4"}, {L"R4", L"R1", L"R3", L"R6", L"R2", L"R5"}},
        {"integer", kQty, {{kQty, {L"3", L"1", L"3", L"2", L"1", L"-5"}}},
         {L"R6", L"R2", L"R5", L"R4", L"R1", L"R3"}, {L"R1", L"R3", L"R4", L"R2", L"R5", L"R6"}},
        {"double", kRate, {{kRate, {L"1.5", L"-0.25", L"1.5", L"0", L"2", L"-3"}}},
         {L"R6", L"R2", L"R4", L"R1", L"R3", L"R5"}, {L"R5", L"R1", L"R3", L"R4", L"R2", L"R6"}},
        {"64-bit", kTotal, {{kTotal, {L"5000000000", L"-1", L"5000000000", L"7", L"0", L"-9000000000"}}},
         {L"R6", L"R2", L"R5", L"R4", L"R1", L"R3"}, {L"R1", L"R3", L"R4", L"R5", L"R2", L"R6"}},
        {"date-time", kCreated,
         {{kCreated, {L"2.1.2014 10:00:00", L"1.1.2014 00:00:00", L"2.1.2014 09:00:00", L"2.1.2014 10:00:00", L"",
                      L"31.12.2013 23:59:59"}}},
         {L"R5", L"R6", L"R2", L"R3", L"R1", L"R4"}, {L"R1", L"R4", L"R3", L"R2", L"R6", L"R5"}},
        {"memo by its first 31 characters", kNote,
         {{kNote, {a31 + L"z", a31 + L"b", L"b", L"a", L"c", a31 + L"a"}}},
         {L"R4", L"R1", L"R2", L"R6", L"R3", L"R5"}, {L"R5", L"R3", L"R1", L"R2", L"R6", L"R4"}},
        {"column list", ColumnKey::List(std::vector<int16_t>{kName, kQty, -1}.data()),
         {{kName, {L"b", L"a", L"b", L"a", L"a", L"b"}}, {kQty, {L"2", L"2", L"1", L"1", L"2", L"1"}}},
         {L"R4", L"R2", L"R5", L"R3", L"R6", L"R1"}, {L"R1", L"R3", L"R6", L"R2", L"R5", L"R4"}},
        {"identifier", kRowId, {}, {L"R1", L"R2", L"R3", L"R4", L"R5", L"R6"}, {L"R6", L"R5", L"R4", L"R3", L"R2", L"R1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& [column, texts] : c.values)
            for (int i = 0; i < 6; ++i) Set((L"R" + std::to_wstring(i + 1)).c_str(), column, texts[static_cast<size_t>(i)]);
        ASSERT_EQ(6, master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
        master.SortSlotByColumn(0, c.key, 0);
        EXPECT_EQ(c.ascending, Walk());
        EXPECT_TRUE(master.Slot(0).key == c.key);
        ASSERT_EQ(6, master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
        master.SortSlotByColumn(0, c.key, CRecordsetMaster::kDescending);
        EXPECT_EQ(c.descending, Walk());
        master.SortSlotByColumn(0, ColumnKey(), 0);
        EXPECT_EQ(c.descending, Walk()) << "no key: no change";
    }
}

TEST_F(RecordsetMasterTest, TextKeysOfUnknownLengthAreNeverCut) {
    // A configuration file: its columns report no length; texts of 5 and 300 characters.
    const std::string b300 = std::string(299, 'b') + "a", b300z = std::string(299, 'b') + "z";
    const std::string lines = "1;" + b300z + "\r\n2;bbbbb\r\n3;" + b300 + "\r\n4;ccccc\r\n5;aaaaa\r\n";
    const std::wstring file = dir.File(L"config.txt");
    ASSERT_TRUE(WriteFileBytes(file, lines.data(), lines.size()));
    TABLE_DEFINITION d = {2, OPEN_EXISTING, -1, L"CFG", nullptr, 0, FT_ALIGN_RIGHT, nullptr, {}, 0};
    d.layout.separator = ';';
    CDatabaseFileDelimited config(&d);
    ASSERT_EQ(S_OK, config.Open(file.c_str(), -1));
    CRecordsetMaster m(&config);
    ASSERT_EQ(5, m.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    m.SortSlotByColumn(0, 1, 0);
    Ids order;
    for (bool on = m.MoveFirst(); on; on = m.MoveNext()) order.push_back(Text(m, 0));
    EXPECT_EQ((Ids{L"5", L"2", L"3", L"1", L"4"}), order);
    m.SetBookmark(CBookmark(0));  // off any row
    ASSERT_TRUE(m.Find(std::wstring(b300.begin(), b300.end()).c_str(), 1));
    EXPECT_EQ(L"3", Text(m, 0));
}

TEST_F(RecordsetMasterTest, SortedSearchFindsTheFirstOfEqualKeys) {
    AddSaved(7);
    const wchar_t* names[] = {L"k", L"m", L"m", L"a", L"m", L"z", L"m"};
    for (int i = 0; i < 7; ++i) Set((L"R" + std::to_wstring(i + 1)).c_str(), kName, names[i]);
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<int> deleted;  // file rows removed before the search
        const wchar_t* text;
        const wchar_t* found;  // null: not found
    } cases[] = {
        {"first of four", 0, {}, L"m", L"R2"},
        {"first left after removals", 0, {1, 2}, L"m", L"R5"},
        {"descending", CRecordsetMaster::kDescending, {}, L"m", L"R2"},
        {"lowest", 0, {}, L"a", L"R4"},
        {"highest", 0, {}, L"z", L"R6"},
        {"absent", 0, {}, L"n", nullptr},
        {"absent below", 0, {}, L"0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(S_OK, master.DiscardTableChanges());
        for (int i = 0; i < 7; ++i) Set((L"R" + std::to_wstring(i + 1)).c_str(), kName, names[i]);
        master.BuildSortSlot(1, CRecordsetMaster::kNaturalOrder);
        master.SortSlotByColumn(1, kName, c.flags);
        for (int row : c.deleted) table.DeleteRecord(row);
        int found = -1;
        const bool hit = master.SearchSortSlot(1, c.text, kName, FT_TEXT | c.flags, 0, 6, &found);
        ASSERT_EQ(c.found != nullptr, hit);
        if (!hit) continue;
        ASSERT_TRUE(master.Move(found));
        EXPECT_EQ(c.found, Text(master, kIdClient));
        // Find in the slot gives the same row, with or without a good hint.
        master.SetBookmark(CBookmark(0));  // off any row
        ASSERT_TRUE(master.Find(c.text, kName));
        EXPECT_EQ(c.found, Text(master, kIdClient));
    }
}

TEST_F(RecordsetMasterTest, SortByALookedUpValueAndByACallback) {
    AddSaved(4);
    const wchar_t* codes[] = {L"C2", L"C9", L"C1", L"C2"};
    for (int i = 0; i < 4; ++i) Set((L"R" + std::to_wstring(i + 1)).c_str(), kName, codes[i]);
    // The other table names every code but C9.
    CDatabaseFileDBF other(&def);
    ASSERT_EQ(S_OK, other.Open(dir.File(L"codes.dbf").c_str(), -1));
    CRecordsetMaster codesMaster(&other);
    const std::pair<const wchar_t*, const wchar_t*> names[] = {{L"C1", L"Zelí"}, {L"C2", L"Mrkev"}};
    for (auto [code, name] : names) {
        ASSERT_TRUE(codesMaster.AddNew());
        codesMaster.GetField(kIdClient).SetText(code);
        codesMaster.GetField(kName).SetText(name);
        ASSERT_TRUE(codesMaster.Update());
    }
    master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    master.SortSlotByLookup(0, kName, &codesMaster, kIdClient, kName, 0);
    EXPECT_EQ((Ids{L"R2", L"R1", L"R4", L"R3"}), Walk()) << "no match first, then Mrkev, Zelí";
    EXPECT_TRUE(master.Slot(0).key.IsNone());
    master.SortSlotByLookup(0, kName, &codesMaster, kIdClient, kName, CRecordsetMaster::kDescending);
    EXPECT_EQ((Ids{L"R3", L"R1", L"R4", L"R2"}), Walk());

    // A caller's comparison: by the last character of IdClient, the value handed through as a sign.
    SortCompareFn byLast = [](CSortContextCmpFn* context, CRecordset* a, CRecordset* b) {
        const wchar_t x = Text(*a, kName).back(), y = Text(*b, kName).back();
        return static_cast<int>(context->m_value) * (x < y ? -1 : (x > y ? 1 : 0));
    };
    master.BuildSortSlot(3, CRecordsetMaster::kNaturalOrder);
    master.SortSlotByCallback(3, 0, byLast, nullptr, 1);
    EXPECT_EQ((Ids{L"R3", L"R1", L"R4", L"R2"}), Walk());
    master.SortSlotByCallback(3, CRecordsetMaster::kDescending, byLast, nullptr, 1);
    EXPECT_EQ((Ids{L"R2", L"R1", L"R4", L"R3"}), Walk());
}

// A table that can refuse new rows.
class RefusingTable : public CDatabaseFileDBF {
public:
    using CDatabaseFileDBF::CDatabaseFileDBF;
    BYTE** AppendRecord() override { return refuse ? nullptr : CDatabaseFileDBF::AppendRecord(); }
    int OnRecordChange(CRecordset* recordset, int action) override {
        actions.push_back(action);
        if (action == 2 && turnDeleteIntoChange) {
            recordset->GetField(kActive).SetText(L"0");
            return 1;
        }
        return CDatabaseFileDBF::OnRecordChange(recordset, action);
    }
    bool refuse = false;
    bool turnDeleteIntoChange = false;
    std::vector<int> actions;
};

TEST_F(RecordsetMasterTest, AddNew) {
    RefusingTable t(&def);
    ASSERT_EQ(S_OK, t.Open(dir.File(L"r.dbf").c_str(), -1));
    CRecordsetMaster m(&t);
    // Natural order: the new row's own negative index, the hook told of a new row then of its writing.
    ASSERT_TRUE(m.AddNew());
    EXPECT_EQ(-1, m.Position());
    EXPECT_EQ((std::vector<int>{0, 1}), t.actions);
    m.m_recordChange = false;
    ASSERT_TRUE(m.AddNew());
    EXPECT_EQ((std::vector<int>{0, 1}), t.actions) << "no hook with the flag off";
    t.refuse = true;
    EXPECT_FALSE(m.AddNew());
    EXPECT_FALSE(m.IsOnRow());
    EXPECT_EQ(2, t.LiveRowCount());
}

TEST_F(RecordsetMasterTest, AddNewOnASlotKeepsAKeyMapAndSavesAt1024) {
    AddSaved(2);
    master.BuildSortSlot(2, CRecordsetMaster::kNaturalOrder);
    master.SortSlotByColumn(2, kIdClient, 0);
    for (int i = 0; i < 1024; ++i) {
        const std::wstring id = L"N" + std::to_wstring(i);
        ASSERT_TRUE(master.AddNew(id.c_str()));
        master.GetField(kIdClient).SetText(id.c_str());
        ASSERT_TRUE(master.Update());
        ASSERT_EQ(-(i + 1), master.Position());
    }
    EXPECT_EQ(1024, master.Slot(2).appendedCapacity) << "grown by doubling from 128";
    // Rows appended since the sort are found through the key map.
    master.SetBookmark(CBookmark(0));  // off any row
    ASSERT_TRUE(master.Find(L"N700", kIdClient));
    EXPECT_EQ(L"N700", Text(master, kIdClient));
    EXPECT_EQ(2, table.FileRowCount());

    // Full at 1024: the table is saved and the slot rebuilt; the new row is its only appended row.
    ASSERT_TRUE(master.AddNew(L"LAST"));
    master.GetField(kIdClient).SetText(L"LAST");
    ASSERT_TRUE(master.Update());
    EXPECT_EQ(1026, table.FileRowCount());
    EXPECT_EQ(2, master.CurrentView());
    EXPECT_EQ(1026, master.Slot(2).count);
    EXPECT_EQ(1, master.Slot(2).appendedCount);
    EXPECT_TRUE(master.Slot(2).key == ColumnKey(kIdClient));
    EXPECT_EQ(-1, master.Position());
    EXPECT_EQ(L"LAST", Text(master, kIdClient));
    master.SetBookmark(CBookmark(0));  // off any row
    ASSERT_TRUE(master.Find(L"N1000", kIdClient));
}

// The save at 1024 appended rows fails (a folder stands where the new file
// would go): AddNew says so and adds nothing; every appended row stays pending.
TEST_F(RecordsetMasterTest, AddNewReportsAFailedSaveOfTheAppendedList) {
    AddSaved(2);
    master.BuildSortSlot(2, CRecordsetMaster::kNaturalOrder);
    master.SortSlotByColumn(2, kIdClient, 0);
    for (int i = 0; i < 1024; ++i) ASSERT_TRUE(master.AddNew((L"N" + std::to_wstring(i)).c_str()));
    ASSERT_TRUE(CreateDirectoryW((path + L".tmp").c_str(), nullptr));
    EXPECT_FALSE(master.AddNew(L"LAST"));
    RemoveDirectoryW((path + L".tmp").c_str());
    EXPECT_EQ(2, table.FileRowCount());
    EXPECT_EQ(1026, table.LiveRowCount());
    EXPECT_TRUE(table.IsChanged());
    ASSERT_EQ(S_OK, master.SaveTable());
    EXPECT_EQ(1026, table.FileRowCount());
}

TEST_F(RecordsetMasterTest, DeleteRefusesReferencedRowsAndHonoursTheHook) {
    // Orders refer to clients by IdClient.
    static CDatabaseFileDBF* clients;
    clients = &table;
    const FOREIGN_KEY_DEF refs[] = {{kName, kIdClient, clients}, {0, 0, nullptr}};
    TABLE_DEFINITION orderDef = ClientDefinition();
    orderDef.code = L"ORD";
    orderDef.foreignKeys = refs;
    CDatabaseFileDBF orders(&orderDef);
    ASSERT_EQ(S_OK, orders.Open(dir.File(L"orders.dbf").c_str(), -1));
    Add(L"USED");
    Add(L"FREE");
    CRecordsetMaster om(&orders);
    ASSERT_TRUE(om.AddNew());
    om.GetField(kName).SetText(L"USED");
    ASSERT_TRUE(om.Update());

    Reach(L"USED");
    EXPECT_FALSE(master.Delete());
    EXPECT_TRUE(master.IsOnRow()) << "the row stays and the master on it";
    EXPECT_EQ(L"USED", Text(master, kIdClient));
    EXPECT_EQ(2, table.LiveRowCount());
    Reach(L"FREE");
    EXPECT_TRUE(master.Delete());
    EXPECT_TRUE(master.IsNoRecord());
    EXPECT_EQ(1, table.LiveRowCount());
    EXPECT_EQ((Ids{L"USED"}), Walk());

    // A hook that turns the delete into a change: the row stays with the hook's value, written unstamped.
    RefusingTable t(&def);
    ASSERT_EQ(S_OK, t.Open(dir.File(L"h.dbf").c_str(), -1));
    CRecordsetMaster m(&t);
    ASSERT_TRUE(m.AddNew());
    m.GetField(kActive).SetText(L"1");
    ASSERT_TRUE(m.Update());
    t.actions.clear();
    t.turnDeleteIntoChange = true;
    EXPECT_FALSE(m.Delete());
    EXPECT_EQ((std::vector<int>{2}), t.actions);
    EXPECT_TRUE(m.m_recordChange);
    ASSERT_TRUE(m.MoveFirst());
    EXPECT_EQ(L"0", Text(m, kActive));
    EXPECT_EQ(1, t.LiveRowCount());
    // Off any row there is nothing to delete.
    m.SetBookmark(CBookmark(0));  // off any row
    EXPECT_FALSE(m.Delete());
}

TEST_F(RecordsetMasterTest, SetColumnForAllWritesThePassingRows) {
    AddSaved(5);
    Set(L"R2", kQty, L"7");
    Set(L"R4", kQty, L"7");
    EXPECT_EQ(2, master.SetColumnForAll(kName, L"seven", kQty, std::make_unique<CCriteriaInt>(7)));
    master.SetCriteria(-1, nullptr, 0, false);
    Ids named;
    for (bool on = master.MoveFirst(); on; on = master.MoveNext())
        if (Text(master, kName) == L"seven") named.push_back(Text(master, kIdClient));
    EXPECT_EQ((Ids{L"R2", L"R4"}), named);
    EXPECT_EQ(5, master.SetColumnForAll(kName, nullptr));
    ASSERT_TRUE(master.MoveFirst());
    EXPECT_EQ(L"", Text(master, kName));
}

}  // namespace
