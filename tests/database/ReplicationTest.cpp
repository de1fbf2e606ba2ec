// What each record change does to the replication header, and the current user's codes.
#include <gtest/gtest.h>

#include "database/Replication.h"

using namespace replication;

namespace {

TEST(ReplicationTest, StampingStateMachine) {
    struct Case {
        int action;
        wchar_t state;  // SYNCSTAT before the change, 0 for empty
        wchar_t after;  // 0 = unchanged
        bool newIdentity, touch, logDeletion;
    };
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
    EXPECT_TRUE(CurrentUserAID().IsEmpty());
    SetCurrentUser(&user);
    EXPECT_STREQ(L"AB0012", CurrentUserAID().Text());
    EXPECT_STREQ(L"U7", CurrentUserUID().Text());
    SetCurrentUser(nullptr);
    EXPECT_TRUE(CurrentUserUID().IsEmpty());
}

}  // namespace

#include "database/SystemTables.h"

namespace {

int g_stampCalls = 0;
int CountingStamp(CRecordset*, int) { return ++g_stampCalls, 0; }

TEST(ReplicationTest, DeletionRecordsAreNeverStamped) {
    StampRecordFn previous = g_stampRecord;
    g_stampRecord = CountingStamp;
    CDbfObject objects;
    CDbfTables tables;
    for (int action : {kInsert, kUpdate, kDelete}) EXPECT_EQ(0, objects.OnRecordChange(nullptr, action));
    EXPECT_EQ(0, g_stampCalls);
    EXPECT_EQ(0, tables.OnRecordChange(nullptr, kUpdate));
    EXPECT_EQ(1, g_stampCalls);
    g_stampRecord = previous;
}

}  // namespace
