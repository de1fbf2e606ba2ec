// The recordset over a DBF table: views and moves, bookmarks, every search
// path, writing with the record-change hook, and what saving and discarding
// leave behind for every recordset of the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/DatabaseFileDelimited.h"
#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "tests/database/TestTables.h"

using namespace testtables;

namespace {

// The copy is built from the stored length, not from a terminator, and it stays valid after the
// field's own text changes with the next move or update.
std::wstring Text(CRecordset& rs, int column) {
    const CString& s = rs.GetField(column).GetText();
    return std::wstring(s.Text(), static_cast<size_t>(s.Length()));
}

// Accepts the rows whose column text equals its text; notes whether it ran inside Find.
class TextIs : public CCriteria {
public:
    explicit TextIs(const wchar_t* text) : m_text(text) {}
    bool Test(CField& value, CRecordset* recordset) override {
        // The flag only ever goes from false to true here, so one call made during a search is
        // enough to set it, and a test has to clear it before the part it wants to observe.
        sawFinding = sawFinding || recordset->IsFinding();
        return value.GetText().Equals(m_text.c_str());
    }
    std::wstring m_text;
    // Static because the criteria object is handed over to the recordset through a unique_ptr; the
    // test can still read the flag without keeping a pointer to it.
    static inline bool sawFinding = false;
};

// A table whose record-change hook stamps the Active column and counts its calls.
class HookedTable : public CDatabaseFileDBF {
public:
    using CDatabaseFileDBF::CDatabaseFileDBF;
    // Records the action before touching the row. The stamp goes into the field of the recordset,
    // not into the row bytes, so it reaches the table only because Update writes the fields after
    // this call.
    int OnRecordChange(CRecordset* recordset, int action) override {
        actions.push_back(action);
        recordset->GetField(kActive).SetText(L"1");
        return 0;
    }
    std::vector<int> actions;
};

// The tables and recordsets are locals of the test bodies, so they are gone before the fixture
// members they use: the definition, the path and the scratch directory.
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override { path = dir.File(L"client.dbf"); }

    // File rows with IdClient "F<i>" and the given names, saved.
    void MakeRows(CDatabaseFileDBF& t, const std::vector<std::wstring>& names) {
        // A failing ASSERT in this helper returns from the helper alone; the calling test records
        // the failure but still runs on.
        ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
        // Saving turns the appended rows into file rows in the order they were appended, so the
        // row at file position i carries the id "F<i>". The tests rely on that to tell from an id
        // which row they stand on.
        for (size_t i = 0; i < names.size(); ++i) AppendRow(t, (L"F" + std::to_wstring(i)).c_str(), names[i].c_str());
        ASSERT_EQ(S_OK, t.Save());
    }
    // Leaves the row unsaved. Unsaved rows are addressed by negative numbers counting down: the
    // first one appended after a save is -1, the next one -2.
    static BYTE* AppendRow(CDatabaseFileDBF& t, const wchar_t* id, const wchar_t* name) {
        BYTE* row = *t.AppendRecord();
        PutText(t, row, kIdClient, id);
        PutText(t, row, kName, name);
        return row;
    }
    // The IdClient texts met walking forward (or backward) through the master's view.
    static std::vector<std::wstring> Walk(CRecordset& rs, bool forward = true) {
        std::vector<std::wstring> seen;
        // The move that fails ends the loop, so a walk leaves the recordset off any row, and an
        // empty view gives an empty list. Removed rows are stepped over by the moves themselves.
        for (bool on = forward ? rs.MoveFirst() : rs.MoveLast(); on; on = forward ? rs.MoveNext() : rs.MovePrev())
            seen.push_back(Text(rs, kIdClient));
        return seen;
    }

    FixedClock clock;
    ScratchDir dir;
    std::wstring path;
    // Tables get its address, so it has to live as long as they do.
    TABLE_DEFINITION def = ClientDefinition();
};

using Ids = std::vector<std::wstring>;

TEST_F(RecordsetTest, FreshRecordsetOnAnEmptyTable) {
    CDatabaseFileDBF t(&def);
    ASSERT_EQ(S_OK, t.Open(path.c_str(), -1));
    CRecordsetMaster m(&t);
    EXPECT_TRUE(m.IsBeforeFirst());
    // A failed move on an empty table leaves the recordset before the first row; it does not pass
    // to the state after the last one.
    EXPECT_FALSE(m.MoveFirst());
    EXPECT_TRUE(m.IsBeforeFirst());
    EXPECT_FALSE(m.IsAfterLast());
    EXPECT_EQ(0, m.GetCount());
    // Zero stands for no row. It cannot be mistaken for a real place, since even view 0 at
    // position 0 gives 0x80000000.
    EXPECT_EQ(0, m.GetBookmark().Value());
}

TEST_F(RecordsetTest, NaturalOrderVisitsAppendedRowsFirstNewestFirst) {
    // The deleted numbers are row positions: with two appended rows, {-2, 0} removes A2 and F0,
    // which leaves A1, F1 and F2. The last case removes all five rows, so both walks must come
    // back empty.
    struct Case {
        std::vector<int> deleted;
        Ids forward;
    } cases[] = {
        {{}, {L"A2", L"A1", L"F0", L"F1", L"F2"}},
        {{1}, {L"A2", L"A1", L"F0", L"F2"}},
        {{-2, 0}, {L"A1", L"F1", L"F2"}},
        {{-1, -2, 0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        CDatabaseFileDBF t(&def);
        MakeRows(t, {L"a", L"b", L"c"});
        AppendRow(t, L"A1", L"x");
        AppendRow(t, L"A2", L"y");
        for (int row : c.deleted) t.DeleteRecord(row);
        CRecordsetMaster m(&t);
        EXPECT_EQ(5, m.GetCount()) << "positions, removed rows included";
        EXPECT_EQ(c.forward, Walk(m));
        Ids backward(c.forward.rbegin(), c.forward.rend());
        EXPECT_EQ(backward, Walk(m, false));
        EXPECT_FALSE(m.IsOnRow());
        // Each case builds its table at the same path, so the file has to go before the next
        // MakeRows opens it and appends F0 to F2 again.
        ASSERT_TRUE(t.DeleteFile());
    }
}

TEST_F(RecordsetTest, MovesReportWhereTheyFailed) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, {L"a", L"b"});
    AppendRow(t, L"A1", L"x");
    t.DeleteRecord(0);
    CRecordsetMaster m(&t);
    // Valid positions here run from -1 (A1) to 1 (F1). Exactly one of the four flags holds in each
    // case: -2 lies before the range, 2 lies after it, and 0 is inside but its row was deleted.
    struct Case {
        int position;
        bool onRow, beforeFirst, afterLast, noRecord;
    } cases[] = {
        {-2, false, true, false, false},
        {-1, true, false, false, false},
        {0, false, false, false, true},
        {1, true, false, false, false},
        {2, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(c.onRow, m.Move(c.position));
        EXPECT_EQ(c.beforeFirst, m.IsBeforeFirst());
        EXPECT_EQ(c.afterLast, m.IsAfterLast());
        EXPECT_EQ(c.noRecord, m.IsNoRecord());
    }
    t.Close();
    EXPECT_FALSE(m.Move(0));
    EXPECT_TRUE(m.IsBeforeFirst() && m.IsAfterLast()) << "a closed table has no rows";
}

TEST_F(RecordsetTest, BookmarksNameViewAndPosition) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, {L"a", L"b", L"c", L"d", L"e", L"f", L"g"});
    AppendRow(t, L"A1", L"x");
    CRecordsetMaster m(&t);
    CRecordset cursor(&m);
    // Seven file rows and one appended row make eight. Slot 1 stays built through all the cases,
    // because the natural-order ones use it as the other view to go to.
    ASSERT_EQ(8, m.BuildSortSlot(1, -1));
    m.SortSlotByColumn(1, kName, CRecordsetMaster::kDescending);
    // The expected values have the top bit set, the view in the next three bits and the position
    // in the low 28. View 2 at position 5 gives 0xA0000005; view -1 fills its three bits with
    // ones, so natural order at position 3 gives 0xF0000003.
    struct Case {
        int view;
        int position;
        uint32_t value;
    } cases[] = {{2, 5, 0xA0000005u}, {-1, -1, 0xFFFFFFFFu}, {-1, 3, 0xF0000003u}, {0, 0, 0x80000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Building a slot also makes it the current view, so only natural order needs an explicit
        // selection. At least six rows are required because the highest position tried in a slot
        // is 5.
        if (c.view >= 0) ASSERT_GE(m.BuildSortSlot(c.view, -1), 6);
        else m.SelectSortSlot(-1);
        ASSERT_TRUE(m.Move(c.position));
        const std::wstring id = Text(m, kIdClient);
        const CBookmark b = m.GetBookmark();
        EXPECT_EQ(c.value, static_cast<uint32_t>(b.Value()));
        // Elsewhere in another view, then back, on the master and on a cursor of it.
        m.SelectSortSlot(c.view == -1 ? 1 : -1);
        ASSERT_TRUE(m.MoveLast());
        ASSERT_TRUE(m.SetBookmark(b));
        EXPECT_EQ(c.view, m.CurrentView());
        EXPECT_EQ(id, Text(m, kIdClient));
        ASSERT_TRUE(cursor.SetBookmark(b));
        EXPECT_EQ(id, Text(cursor, kIdClient));
    }
    // A bookmark of no row is refused and also takes the recordset off its row. Both end flags are
    // then true, unlike on a fresh recordset, which is only before the first.
    EXPECT_FALSE(m.SetBookmark(CBookmark(0)));
    EXPECT_TRUE(m.IsBeforeFirst() && m.IsAfterLast());
    EXPECT_EQ(0, m.GetBookmark().Value());
}

TEST_F(RecordsetTest, FindPaths) {
    CDatabaseFileDBF t(&def);
    // "Dup" stands at F1, F3 and F5, so a case can tell which of the equal rows a search settles
    // on.
    MakeRows(t, {L"Mia", L"Dup", L"Ann", L"Dup", L"Zoe", L"Dup", L"Bob"});
    int32_t seven = 7;
    // The number goes in as four raw bytes here and as the text "7" in the other column below, so
    // the cases cover a search by value in both a binary and a textual column.
    PutBytes(t, t.GetRecordPtr(4, CDatabaseFile::kRowWritable), kVisits, &seven, 4);
    PutText(t, t.GetRecordPtr(6, CDatabaseFile::kRowWritable), kQty, L"7");
    const ColumnKey nameThenId = ColumnKey::List(std::vector<int16_t>{kName, kIdClient, -1}.data());
    const ColumnKey nameIdQty = ColumnKey::List(std::vector<int16_t>{kName, kIdClient, kQty, -1}.data());
    // One list is the beginning of the other, yet the keys must differ; otherwise the longer key
    // would be looked up in a slot sorted without its last column.
    ASSERT_FALSE(nameThenId == nameIdQty);

    // With flags 0 a search stays in the current view. The two flag values that ask for a slot end
    // in view 1 for 0x110000 and in view 3 for 0x130000, whether the slot was built before or not.
    struct Case {
        const char* what;
        void (*prepare)(CRecordsetMaster&);
        const wchar_t* text;
        ColumnKey key;
        uint32_t flags;
        int typeHint;
        const wchar_t* foundId;  // null: not found
        int viewAfter;
    } cases[] = {
        {"linear in natural order", [](CRecordsetMaster&) {}, L"Zoe", kName, 0, 0, L"F4", -1},
        {"linear, first of equals", [](CRecordsetMaster&) {}, L"Dup", kName, 0, 0, L"F1", -1},
        {"slot asked for, built by the key", [](CRecordsetMaster&) {}, L"Dup", kName, 0x110000, 0, L"F1", 1},
        {"slot asked for, reused", [](CRecordsetMaster& m) { m.BuildSortSlot(3, -1), m.SortSlotByColumn(3, kName, 0); },
         L"Bob", kName, 0x130000, 0, L"F6", 3},
        {"sorted search, descending slot",
         [](CRecordsetMaster& m) { m.BuildSortSlot(0, -1), m.SortSlotByColumn(0, kName, 0x100); }, L"Dup", kName, 0, 0,
         L"F1", 0},
        {"sorted search misses", [](CRecordsetMaster& m) { m.BuildSortSlot(0, -1), m.SortSlotByColumn(0, kName, 0); },
         L"Dan", kName, 0, 0, nullptr, 0},
        {"list key in a slot keyed on it", [](CRecordsetMaster& m) {
             // The slot is filled first and ordered second. A list key compares the column texts
             // joined together, so "DupF3" is "Dup" followed by "F3" and singles out one of the
             // three equal names.
             m.BuildSortSlot(2, -1);
             m.SortSlotByColumn(2, ColumnKey::List(std::vector<int16_t>{kName, kIdClient, -1}.data()), 0);
         },
         L"DupF3", nameThenId, 0, 0, L"F3", 2},
        {"longer list, same slot: row by row", [](CRecordsetMaster& m) {
             // "BobF67" joins "Bob", "F6" and the quantity "7". The slot is ordered by the first
             // two columns only, so its order cannot serve this key; the rows are compared one by
             // one and view 2 stays current.
             m.BuildSortSlot(2, -1);
             m.SortSlotByColumn(2, ColumnKey::List(std::vector<int16_t>{kName, kIdClient, -1}.data()), 0);
         },
         L"BobF67", nameIdQty, 0, 0, L"F6", 2},
        {"slot keyed on another column", [](CRecordsetMaster& m) { m.BuildSortSlot(1, -1), m.SortSlotByColumn(1, kIdClient, 0); },
         L"Ann", kName, 0, 0, L"F2", 1},
        {"binary column by value", [](CRecordsetMaster&) {}, L"7", kVisits, 0, 0, L"F4", -1},
        {"number compared as a number", [](CRecordsetMaster&) {}, L"007", kQty, 0, 0, L"F6", -1},
        {"type hint: as text", [](CRecordsetMaster&) {}, L"007", kQty, 0, FT_TEXT, nullptr, -1},
        {"sorted by number", [](CRecordsetMaster& m) { m.BuildSortSlot(0, -1), m.SortSlotByColumn(0, kVisits, 0); },
         L"7", kVisits, 0, 0, L"F4", 0},
        {"nobody", [](CRecordsetMaster&) {}, L"Nobody", kName, 0, 0, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new master for each case starts in natural order with no slots and no position, so
        // nothing a previous case prepared can influence the search.
        CRecordsetMaster m(&t);
        c.prepare(m);
        const bool found = m.Find(c.text, c.key, c.flags, c.typeHint);
        EXPECT_EQ(c.foundId != nullptr, found);
        EXPECT_EQ(c.viewAfter, m.CurrentView());
        if (c.foundId) {
            EXPECT_EQ(std::wstring(c.foundId), Text(m, kIdClient));
        } else {
            // A failed search does not return to the row it started from: the recordset ends after
            // the last one.
            EXPECT_FALSE(m.IsOnRow());
            EXPECT_TRUE(m.IsAfterLast());
        }
    }
}

TEST_F(RecordsetTest, FindOnTheCurrentRowAndWithAFilter) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, {L"Ann", L"Bob", L"Ann"});
    CRecordsetMaster m(&t);
    // Rows 0 and 2 are both named Ann. A search that started from the top would stop at 0, so
    // position 2 shows that the current row is tried first.
    ASSERT_TRUE(m.Move(2));
    EXPECT_TRUE(m.Find(L"Ann", kName));
    EXPECT_EQ(2, m.Position()) << "the current row answers without moving";

    // The filter keeps only F0's name: the current row fails it, the search goes on.
    TextIs::sawFinding = false;
    m.SetCriteria(kIdClient, std::make_unique<TextIs>(L"F0"), 0, false);
    // Moving to a position succeeds although F2 does not pass the filter; it is Find that applies
    // the filter and goes on to row 0.
    ASSERT_TRUE(m.Move(2));
    EXPECT_TRUE(m.Find(L"Ann", kName));
    EXPECT_EQ(0, m.Position());
    EXPECT_TRUE(TextIs::sawFinding);
    EXPECT_FALSE(m.Find(L"Bob", kName)) << "filtered out in natural order";

    // A sorted slot holds what passed the filter when it was built.
    m.SetCriteria(-1, nullptr, 0, false);
    ASSERT_EQ(3, m.BuildSortSlot(0, -1));
    m.SortSlotByColumn(0, kName, 0);
    // Setting the filter again does not rebuild the slot, and a search in its order does not test
    // the rows anew, so Bob (F1) is found although the filter would reject him.
    m.SetCriteria(kIdClient, std::make_unique<TextIs>(L"F0"), 0, false);
    EXPECT_TRUE(m.Find(L"Bob", kName));
    EXPECT_EQ(L"F1", Text(m, kIdClient));
}

TEST_F(RecordsetTest, AnUpdateReachesEveryRecordsetOfTheTable) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, {L"Ann", L"Bob"});
    AppendRow(t, L"A1", L"New");
    CRecordsetMaster writer(&t);
    CRecordsetMaster reader(&t);
    CRecordset display(&reader);
    // One file row and one appended row, since both kinds have to pass a change on to the other
    // recordsets.
    for (int row : {1, -1}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(writer.Move(row));
        ASSERT_TRUE(reader.Move(row));
        ASSERT_TRUE(display.Move(row));
        // The name is read before the update so that the reader and the display already hold the
        // old text; the check afterwards then proves a refresh, not a first read. The quantity is
        // deliberately checked without an earlier read.
        const std::wstring before = Text(reader, kName);
        EXPECT_EQ(before, Text(display, kName));
        writer.GetField(kName).SetText(L"Žofie");
        writer.GetField(kQty).SetInt(12);
        ASSERT_TRUE(writer.Update());
        EXPECT_EQ(L"Žofie", Text(reader, kName));
        EXPECT_EQ(L"12", Text(display, kQty));
        EXPECT_EQ(row, reader.Position());
        EXPECT_EQ(L"Žofie", Text(writer, kName));
        // The column is 30 bytes wide and the text is aligned right: 25 spaces and five
        // characters, with Ž stored as the single byte 0x8E of the Windows code page.
        EXPECT_EQ(std::string(25, ' ') + "\x8E" "ofie", GetRaw(t, t.GetRecordPtr(row, CDatabaseFile::kRowCurrent), kName));
    }
    // Update changes the rows in memory only; the table counts as changed until it is saved or
    // discarded.
    EXPECT_TRUE(t.IsChanged());
    EXPECT_FALSE(writer.Find(L"Bob", kName)) << "the old text is gone";
}

TEST_F(RecordsetTest, UpdateCallsTheRecordChangeHookWhenAsked) {
    HookedTable t(&def);
    MakeRows(t, {L"Ann"});
    CRecordsetMaster m(&t);
    ASSERT_TRUE(m.MoveFirst());
    m.GetField(kName).SetText(L"Eva");
    ASSERT_TRUE(m.Update());
    EXPECT_EQ(std::vector<int>{1}, t.actions);
    EXPECT_EQ(L"1", Text(m, kActive)) << "what the hook set is written with the row";

    // With the flag off Update still writes the row but skips the hook, so the count of calls
    // stays at one.
    m.m_recordChange = false;
    m.GetField(kName).SetText(L"Iva");
    ASSERT_TRUE(m.Update());
    EXPECT_EQ(1u, t.actions.size());
    EXPECT_EQ(L"Iva", Text(m, kName));

    CRecordsetMaster off(&t);
    EXPECT_FALSE(off.Update()) << "not on a row";
}

TEST_F(RecordsetTest, AnAmountThatDoesNotFitWritesNothing) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, {L"Ann"});
    const std::string fileRow(reinterpret_cast<const char*>(t.GetRecordPtr(0, CDatabaseFile::kRowAsInFile)), kRowLength);
    CRecordsetMaster m(&t);
    // The price column holds ten characters with two decimals. 1e9 would need thirteen
    // ("1000000000.00"), so even the smaller amount is too long.
    for (double amount : {1e9, 1e300}) {
        ASSERT_TRUE(m.MoveFirst());
        // The new name would fit on its own. It is set to show that one value that does not fit
        // keeps the whole row from being written, not just its own column.
        m.GetField(kName).SetText(L"Changed");
        m.GetField(kPrice).SetDouble(amount);
        EXPECT_FALSE(m.Update()) << amount;
        EXPECT_FALSE(t.IsChanged());
        EXPECT_EQ(fileRow, std::string(reinterpret_cast<const char*>(t.GetRecordPtr(0, CDatabaseFile::kRowCurrent)),
                                       kRowLength));
    }
    ASSERT_TRUE(m.MoveFirst());
    m.GetField(kPrice).SetDouble(-12.5);
    ASSERT_TRUE(m.Update());
    EXPECT_EQ("    -12.50", GetRaw(t, t.GetRecordPtr(0, CDatabaseFile::kRowCurrent), kPrice));
}

TEST_F(RecordsetTest, SaveAndDiscardLeaveEveryRecordsetOffRow) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, {L"Ann", L"Bob", L"Cyril"});
    CRecordsetMaster a(&t);
    CRecordsetMaster b(&t);
    CRecordset cursor(&b);
    // Puts the three recordsets in different situations: a in natural order, b in a slot sorted by
    // descending name, and cursor on the last row of b's view.
    auto standOnRows = [&] {
        ASSERT_TRUE(a.MoveFirst());
        ASSERT_EQ(3, b.BuildSortSlot(1, -1));
        b.SortSlotByColumn(1, kName, 0x100);
        ASSERT_TRUE(b.MoveFirst());
        ASSERT_TRUE(cursor.MoveLast());
    };
    // After a save or a discard no position may survive, as the rows may have moved or gone. Both
    // end flags are true and the bookmark is zero.
    auto allOffRow = [&] {
        for (CRecordset* rs : {static_cast<CRecordset*>(&a), static_cast<CRecordset*>(&b), &cursor}) {
            EXPECT_FALSE(rs->IsOnRow());
            EXPECT_TRUE(rs->IsBeforeFirst() && rs->IsAfterLast());
            EXPECT_EQ(0, rs->GetBookmark().Value());
        }
    };

    standOnRows();
    a.GetField(kName).SetText(L"Anna");
    ASSERT_TRUE(a.Update());
    AppendRow(t, L"A1", L"Dan");
    ASSERT_EQ(S_OK, a.DiscardTableChanges());
    allOffRow();
    EXPECT_EQ(1, b.CurrentView()) << "views are kept";
    // The kept slot still has its descending order, Cyril, Bob, Ann, and the cursor walks it
    // because it follows the view of its master.
    EXPECT_EQ((Ids{L"F2", L"F1", L"F0"}), Walk(cursor));
    EXPECT_TRUE(a.Find(L"Ann", kName));

    standOnRows();
    AppendRow(t, L"A1", L"Dan");
    ASSERT_EQ(S_OK, a.SaveTable());
    allOffRow();
    EXPECT_EQ(-1, b.CurrentView()) << "saving renumbers rows: views are dropped";
    EXPECT_EQ(-1, b.Slot(1).count);
    // Once saved, A1 is file row 3 and comes last; as an unsaved row it would have come first in
    // natural order.
    EXPECT_EQ((Ids{L"F0", L"F1", L"F2", L"A1"}), Walk(cursor));
    EXPECT_EQ(4, t.FileRowCount());

    t.Close();
    ASSERT_TRUE(!a.IsOnRow());
    EXPECT_EQ(-1, a.SaveTable());
}

TEST_F(RecordsetTest, RowsLetGoByTheTableAreNeverReadAgain) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, {L"Ann", L"Bob"});
    AppendRow(t, L"A1", L"New");
    CRecordsetMaster writer(&t);
    CRecordsetMaster reader(&t);

    // A deleted row: what was read stays, what was not reads as empty.
    for (int row : {-1, 1}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(writer.Move(row));
        writer.GetField(kQty).SetInt(5);
        ASSERT_TRUE(writer.Update());  // file row 1 now lives in a private copy
        ASSERT_TRUE(reader.Move(row));
        // Only the name is read before the deletion. That makes the difference visible: the name
        // stays in its field, while the id, read for the first time afterwards, has no row to come
        // from.
        const std::wstring name = Text(reader, kName);
        ASSERT_EQ(1, t.DeleteRecord(row));
        EXPECT_EQ(name, Text(reader, kName));
        EXPECT_EQ(L"", Text(reader, kIdClient));
        EXPECT_FALSE(reader.Move(row));
        EXPECT_TRUE(reader.IsNoRecord());
    }

    // The table saved and reopened under a recordset standing on a row: it reads the new file.
    ASSERT_TRUE(reader.MoveFirst());
    ASSERT_EQ(L"F0", Text(reader, kIdClient));
    // The save goes to the table directly, not through SaveTable of a recordset, and the reader is
    // not moved afterwards. The id was read before the save and the name was not, so both a held
    // and a new read are checked.
    ASSERT_EQ(S_OK, t.Save());
    EXPECT_EQ(L"Ann", Text(reader, kName));
    EXPECT_EQ(L"F0", Text(reader, kIdClient));
}

TEST_F(RecordsetTest, KeyTexts) {
    CDatabaseFileDBF t(&def);
    MakeRows(t, {L"Ann"});
    CRecordsetMaster m(&t);
    ASSERT_TRUE(m.MoveFirst());
    const std::wstring forty = L"0123456789abcdefghijklmnopqrstuvwxyzABCD";
    m.GetField(kNote).SetText(forty.c_str());
    ASSERT_TRUE(m.Update());
    EXPECT_EQ(forty, Text(m, kNote));
    const CString key = m.GetKeyText(kNote);
    // A key text takes at most 31 characters of a column, so the last nine of the forty are cut
    // while the field itself keeps them all.
    EXPECT_EQ(forty.substr(0, 31), std::wstring(key.Text()));
    const CString list = m.GetKeyText(ColumnKey::List(std::vector<int16_t>{kIdClient, kNote, kName, -1}.data()));
    // The limit applies to each column separately: 2 + 31 + 3 gives 36 characters, and the name
    // after the long note is still there.
    EXPECT_EQ(L"F0" + forty.substr(0, 31) + L"Ann", std::wstring(list.Text()));
    ASSERT_EQ(S_OK, m.SaveTable());
    ASSERT_TRUE(m.MoveFirst());
    EXPECT_EQ(forty, Text(m, kNote)) << "the memo text was stored with the save";
}

TEST_F(RecordsetTest, AnAppendedLineOfADelimitedFileIsLaidOutForItsValues) {
    // The definition keeps a pointer to this array, so the array must outlive it.
    static const uint16_t types[] = {FT_TEXT, FT_INTEGER, FT_TEXT, FT_GUID_TEXT};
    TABLE_DEFINITION d = {4, OPEN_ALWAYS, -1, L"EXP", types, '"', FT_ALIGN_LEFT, nullptr, {}, 1};
    d.layout.separator = ',';
    CDatabaseFileDelimited t(&d);
    const std::wstring file = dir.File(L"exp.txt");
    ASSERT_EQ(S_OK, t.Open(file.c_str(), -1));
    ASSERT_TRUE(t.AppendRecord());
    CRecordsetMaster m(&t);

    CField source;
    source.Bind(&t, 0, FT_TEXT, 0);
    source.SetText(L"a\"b");
    // Escaping puts a backslash before the inner quote, so a"b is held as a\"b and the quote
    // cannot end the column early.
    m.GetField(0).AssignEscaped(source);
    m.GetField(1).SetInt(42);
    m.GetField(2).SetText(L"x, y");
    m.GetField(3).SetText(L"{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // The order matters: the values are set first, then the line is laid out for their lengths,
    // and only then does each field write itself into its place. The line is a LocalAlloc block,
    // and its size serves as the length of the line.
    auto write = [&] {
        BYTE* line = t.PrepareRecordForWrite(&m, -1);
        EXPECT_TRUE(line);
        for (int c = 0; c < 4; ++c) m.FieldAt(c).WriteToRecord();
        return line ? std::string(reinterpret_cast<char*>(line), LocalSize(line)) : std::string();
    };
    // Text columns are quoted, the number and the GUID are not. A separator follows the last
    // column too, before the line end.
    EXPECT_EQ("\"a\\\"b\",42,\"x, y\",{01234567-89AB-CDEF-0123-456789ABCDEF},\r\n", write());
    // Laid out again for a longer value: the values written before stay.
    m.GetField(2).SetText(L"longer, text");
    EXPECT_EQ("\"a\\\"b\",42,\"longer, text\",{01234567-89AB-CDEF-0123-456789ABCDEF},\r\n", write());
    EXPECT_EQ(nullptr, t.PrepareRecordForWrite(&m, 0)) << "no line of the file is rewritten";

    ASSERT_EQ(S_OK, t.Save());
    CRecordsetMaster reader(&t);
    ASSERT_TRUE(reader.MoveFirst());
    // Reading strips the enclosing quotes but leaves the backslash in; only AssignUnescaped gives
    // back the original text.
    EXPECT_EQ(L"a\\\"b", Text(reader, 0));
    CField back;
    back.AssignUnescaped(reader.GetField(0));
    EXPECT_EQ(L"a\"b", std::wstring(back.GetTextPtr()));
    EXPECT_EQ(42, reader.GetField(1).GetInt());
    // The comma inside the quotes belongs to the value and does not split the column.
    EXPECT_EQ(L"longer, text", Text(reader, 2));
    EXPECT_FALSE(reader.Update()) << "a line of the file is never rewritten";
}

}  // namespace
