// What each record change does to the replication header, and the current user's codes.
#include <gtest/gtest.h>

#include "database/Replication.h"
#include "tests/support/TestUser.h"

using namespace replication;

namespace {

// PlanStamp decides from the action and the old state alone, so the whole table can be checked
// without a recordset or an open file.
TEST(ReplicationTest, StampingStateMachine) {
    struct Case {
        int action;
        wchar_t state;  // SYNCSTAT before the change, 0 for empty
        wchar_t after;  // 0 = unchanged
        bool newIdentity, touch, logDeletion;
    };
    // Reading a row: an update of a row in state S plans C, refreshes it and keeps its identity.
    // For an N row the planned state is 0, so the field is left alone and the row stays N. Only
    // deletes from S or C ask for a deletion record. Action 7 is none of the three known ones and
    // must plan nothing at all.
    const Case cases[] = {
        {kInsert, 0, L'N', true, true, false},
        {kInsert, L'S', L'N', true, true, false},  // a copied row is a new row
        {kUpdate, L'N', 0, false, true, false},    // not sent yet: stays new
        {kUpdate, L'S', L'C', false, true, false},
        {kUpdate, L'C', L'C', false, true, false},
        {kUpdate, L'D', 0, false, true, false},
        {kUpdate, L'E', L'C', false, true, false},
        {kUpdate, 0, L'C', false, true, false},
        {kDelete, L'N', 0, false, false, false},   // never sent: no trace
        {kDelete, L'S', 0, false, false, true},
        {kDelete, L'C', 0, false, false, true},
        {kDelete, L'D', 0, false, false, false},   // logged once
        {kDelete, 0, 0, false, false, false},
        {7, L'S', 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " state " << static_cast<int>(c.state));
        StampPlan plan = PlanStamp(c.action, c.state);
        EXPECT_EQ(c.after, plan.syncState);
        EXPECT_EQ(c.newIdentity, plan.newIdentity);
        EXPECT_EQ(c.touch, plan.touch);
        EXPECT_EQ(c.logDeletion, plan.logDeletion);
    }
}

TEST(ReplicationTest, CurrentUserComesFromTheRegisteredProvider) {
    struct User : ICurrentUser {
        CString UserAID() const override { return CString(L"AB0012"); }
        CString UserUID() const override { return CString(L"U7"); }
    } user;
    // Holds only while no provider is registered, so a test that logs a user in has to take it out
    // again.
    EXPECT_TRUE(CurrentUserAID().IsEmpty());
    SetCurrentUser(&user);
    EXPECT_STREQ(L"AB0012", CurrentUserAID().Text());
    EXPECT_STREQ(L"U7", CurrentUserUID().Text());
    // The provider is a local object, so it has to be unregistered before it goes out of scope.
    SetCurrentUser(nullptr);
    EXPECT_TRUE(CurrentUserUID().IsEmpty());
}

}  // namespace

#include "database/SystemTables.h"

namespace {

int g_stampCalls = 0;
// Put in place of the stamping hook. It never touches the recordset, which is why the test below
// can pass null.
int CountingStamp(CRecordset*, int) { return ++g_stampCalls, 0; }

TEST(ReplicationTest, DeletionRecordsAreNeverStamped) {
    StampRecordFn previous = g_stampRecord;
    g_stampRecord = CountingStamp;
    CDbfObject objects;
    CDbfTables tables;
    // CDbfObject must answer 0 for every action without reaching the hook.
    for (int action : {kInsert, kUpdate, kDelete}) EXPECT_EQ(0, objects.OnRecordChange(nullptr, action));
    EXPECT_EQ(0, g_stampCalls);
    // The counter-check: an ordinary system table does call the hook, so the zero above is not due
    // to a hook that was never installed.
    EXPECT_EQ(0, tables.OnRecordChange(nullptr, kUpdate));
    EXPECT_EQ(1, g_stampCalls);
    g_stampRecord = previous;
}

}  // namespace

#include "database/RecordsetMaster.h"
#include "tests/database/TestTables.h"

namespace {

// Runs parallel to kHeaderTypes, entry by entry, so a column added here needs its type there.
// Columns 0 to 6 are the replication header and Name is column 7, the index the tests below use
// for their own data.
const FIELD_DESCRIPTOR kHeaderFields[] = {
    {"ROWID", 'B', {}, 16, 0, {}}, {"SYNCSTAT", 'C', {}, 1, 0, {}}, {"ROWSTAT", 'C', {}, 1, 0, {}},
    {"AID", 'C', {}, 6, 0, {}},    {"UID", 'C', {}, 6, 0, {}},      {"DC", 'B', {}, 7, 0, {}},
    {"DM", 'B', {}, 7, 0, {}},     {"Name", 'C', {}, 10, 0, {}},
};
const uint16_t kHeaderTypes[] = {FT_GUID, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_DATETIME, FT_DATETIME, FT_TEXT};

// Predictable identities: the first call gives {00000001-0000-0000-0000-000000000000}, which the
// dump is searched for later. The counter is never reset, so that expectation relies on no earlier
// call in the process.
HRESULT NextGuid(GUID* out) {
    static unsigned long next = 0;
    *out = GUID{++next, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    return S_OK;
}

TEST(ReplicationTest, StampingThroughRecordsetsAndDeletionRecords) {
    testtables::FixedClock clock;
    ScratchDir dir;
    seams::NewGuidFn previousGuid = seams::Current().newGuid;
    seams::Current().newGuid = NextGuid;
    StampRecordFn previousStamp = g_stampRecord;
    InstallRecordStamping();
    TestUser user{L"AB0012", L"U7"};
    const CurrentUserGuard login(&user);

    TABLE_DEFINITION def = {8, OPEN_ALWAYS, -1, L"TST", kHeaderTypes, 0, FT_ALIGN_RIGHT, nullptr, {}, 1};
    def.layout.descriptors = kHeaderFields;
    CDatabaseFileDBF table(&def);
    ASSERT_EQ(S_OK, table.Open(dir.File(L"test.dbf").c_str(), -1));
    // Deletion records go to this global table, so it has to be open before the first delete is
    // stamped.
    ASSERT_EQ(S_OK, g_dbfObject.Open(dir.File(L"object.dbf").c_str(), -1));
    CRecordsetMaster rs(&table);

    // Insert, then an update before any exchange: still new, writer and time refreshed.
    ASSERT_NE(nullptr, table.AppendRecord());
    // The record was appended to the table directly, so the recordset is moved onto it by hand and
    // the insert stamp is asked for explicitly on the next line.
    ASSERT_TRUE(rs.Move(table.LastAppendedIndex()));
    EXPECT_EQ(0, table.OnRecordChange(&rs, kInsert));
    rs.GetField(7).SetText(L"first");
    ASSERT_TRUE(rs.Update());
    EXPECT_STREQ(L"N", rs.GetField(kSyncState).GetText().Text());
    EXPECT_STREQ(L"N", rs.GetField(kRowState).GetText().Text());
    EXPECT_STREQ(L"AB0012", rs.GetField(kOwner).GetText().Text());
    EXPECT_STREQ(L"U7", rs.GetField(kWriter).GetText().Text());
    EXPECT_FALSE(rs.GetField(kRowId).GetText().IsEmpty());
    EXPECT_EQ(2026, rs.GetField(kCreated).GetDateTime().Time().wYear);
    EXPECT_EQ(17, rs.GetField(kChanged).GetDateTime().Time().wDay);

    struct Case {
        const wchar_t* before;
        const wchar_t* afterUpdate;
        int deletionRecords;  // added by a delete
    };
    // Followed through, the deletion count runs 0, 1, 2, 2. That is why the dump must show rows 0
    // and 1 and no row 2.
    const Case cases[] = {{L"N", L"N", 0}, {L"S", L"C", 1}, {L"C", L"C", 1}, {L"D", L"D", 0}};
    int logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SYNCSTAT " << cp1250::Narrow(c.before));
        rs.m_recordChange = false;  // as the exchange writes states, unstamped
        rs.GetField(kSyncState).SetText(c.before);
        ASSERT_TRUE(rs.Update());
        rs.m_recordChange = true;
        // No field is set before this update, so a changed state can come only from the stamping.
        ASSERT_TRUE(rs.Update());
        EXPECT_STREQ(c.afterUpdate, rs.GetField(kSyncState).GetText().Text());

        rs.m_recordChange = false;
        // The update above may have moved the state, S to C for instance, so it is set back before
        // the delete is tried.
        rs.GetField(kSyncState).SetText(c.before);
        ASSERT_TRUE(rs.Update());
        // Stamping the delete directly leaves the row itself in place, which lets all four cases
        // use the same one.
        EXPECT_EQ(0, StampRecord(&rs, kDelete));
        logged += c.deletionRecords;
        EXPECT_EQ(logged, g_dbfObject.LiveRowCount());
    }
    // The deletion records as the independent reader sees them.
    ASSERT_EQ(S_OK, g_dbfObject.Save());
    std::string dump = testtables::Dump(dir.File(L"object.dbf"));
    // Both records carry the same identity because the same row was stamped as deleted twice. Text
    // is right-aligned in its column, hence the blanks before U7 and TST.
    const std::string row = "|[D]|[N]|[AB0012]|[    U7]|[ TST]";
    EXPECT_NE(std::string::npos, dump.find("row 0: {00000001-0000-0000-0000-000000000000}" + row)) << dump;
    EXPECT_NE(std::string::npos, dump.find("row 1: {00000001-0000-0000-0000-000000000000}" + row)) << dump;
    EXPECT_EQ(std::string::npos, dump.find("row 2:")) << dump;

    // The global table outlives this test, so it is closed by hand while the scratch directory
    // still exists.
    g_dbfObject.Close();
    g_stampRecord = previousStamp;
    seams::Current().newGuid = previousGuid;
}

}  // namespace

#include "database/Criteria.h"

namespace {

// Joins the names of the rows passed into one string, so a single comparison checks both which
// rows are visible and their order.
std::wstring VisibleNames(CRecordsetMaster& rs) {
    std::wstring names;
    for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true)) names += rs.GetField(7).GetText().Text();
    return names;
}

TEST(ReplicationTest, RepresentativesSeeTheirOwnRowsAndTheSharedOnes) {
    TABLE_DEFINITION def = {8, OPEN_ALWAYS, -1, L"TST", kHeaderTypes, 0, FT_ALIGN_RIGHT, nullptr, {}, 1};
    def.layout.descriptors = kHeaderFields;
    CDatabaseFileDBF table(&def);
    ScratchDir dir;
    ASSERT_EQ(S_OK, table.Open(dir.File(L"test.dbf").c_str(), -1));
    CRecordsetMaster rs(&table);
    // With stamping on, the owners written below would be replaced by that of the current user.
    rs.m_recordChange = false;
    // Owners as the exchange writes them: right-aligned in the six characters, a short code too.
    const struct { const wchar_t* owner; const wchar_t* name; } rows[] = {
        {L"AB0012", L"a"}, {L"*", L"s"}, {L"CD34", L"c"}, {L"AB0012", L"b"}, {L"*", L"t"}, {L"AB001", L"x"}, {L"", L"e"},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(rs.AddNew());
        rs.GetField(kOwner).SetText(row.owner);
        rs.GetField(7).SetText(row.name);
        ASSERT_TRUE(rs.Update());
    }
    ASSERT_EQ(S_OK, table.Save());

    struct Case {
        const wchar_t* aid;
        const wchar_t* visible;
    };
    // For AB0012 the rows a and b are his own, s and t are shared through the asterisk. The owner
    // AB001 is a mere prefix of his code and must not match, and the row without an owner is
    // visible to nobody.
    const Case cases[] = {{L"AB0012", L"asbt"}, {L"CD34", L"sct"}, {L"ZZ", L"st"}};
    // One user object for the whole test: the last case's user stays the current one below.
    TestUser login{L""};
    const CurrentUserGuard guard(&login);
    for (const Case& c : cases) {
        SCOPED_TRACE(cp1250::Narrow(c.aid));
        // Assigned in place, so the address registered by the guard stays valid while the code
        // behind it changes.
        login = TestUser{c.aid};
        // A filter of an earlier list goes with the reset.
        rs.SetCriteria(7, std::make_unique<CCriteriaString>(L"x"), 0, true);
        // Only the row of AB001 is named x, so a leftover filter on that name would leave every
        // list empty.
        ResetRecordsetCriteria(rs, false);
        EXPECT_EQ(std::wstring(c.visible), VisibleNames(rs));
    }

    // A sorted view survives a reset that keeps sorting and goes with one that drops it.
    ASSERT_EQ(2, rs.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder));
    // The user is still ZZ, who sees s and t; descending order turns them into ts.
    rs.SortSlotByColumn(0, ColumnKey(7), CRecordsetMaster::kDescending);
    ResetRecordsetCriteria(rs, false);
    EXPECT_EQ(0, rs.CurrentView());
    EXPECT_EQ(L"ts", VisibleNames(rs));
    // Dropping the sort leaves the natural order, no current row and a count of -1 in the slot.
    ResetRecordsetCriteria(rs, true);
    EXPECT_EQ(CRecordsetMaster::kNaturalOrder, rs.CurrentView());
    EXPECT_FALSE(rs.IsOnRow());
    EXPECT_EQ(-1, rs.Slot(0).count);
}

}  // namespace
