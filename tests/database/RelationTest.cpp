// Typed links between rows: added, stored, selected back, and seen only by
// the representatives who may see them.
#include <gtest/gtest.h>

#include <string>

#include "database/ModRelation.h"
#include "database/Replication.h"
#include "database/SystemTables.h"
#include "tests/database/TestTables.h"
#include "tests/support/TestUser.h"

using namespace replication;

namespace {

// Every RowidRight the selection passes, in table order.
std::wstring SelectedRights(CModRelation& relations, const wchar_t* left) {
    std::wstring rights;
    CRecordsetMaster& rs = relations.Master();
    for (bool on = relations.SelectRelations(left); on; on = rs.MoveNext(true))
        rights += std::wstring(rs.GetField(CModRelation::kRowidRight).GetText().Text()) + L";";
    return rights;
}

constexpr const wchar_t* kVisit1 = L"{0A1B2C3D-0000-4000-8000-00000000000A}";
constexpr const wchar_t* kJourney1 = L"{0A1B2C3D-0000-4000-8000-0000000000B1}";
constexpr const wchar_t* kJourney1b = L"{0A1B2C3D-0000-4000-8000-0000000000B2}";
constexpr const wchar_t* kVisit2 = L"{0A1B2C3D-0000-4000-8000-00000000000C}";
constexpr const wchar_t* kJourney2 = L"{0A1B2C3D-0000-4000-8000-0000000000D1}";
constexpr const wchar_t* kOtherType = L"{0A1B2C3D-0000-4000-8000-0000000000FF}";

TEST(RelationTest, AddedLinksAreSelectedBackByTheirOwnersOnly) {
    testtables::FixedClock clock;
    ScratchDir dir;
    StampRecordFn previousStamp = g_stampRecord;
    InstallRecordStamping();
    TestUser first{L"AB0012"}, second{L"CD0034"};
    const CurrentUserGuard login(&first);  // the test switches between the two; none is left behind

    CDbfRelation table;
    ASSERT_EQ(S_OK, table.Open(dir.File(L"relation.dbf").c_str(), -1));
    {
        CModRelation relations(&table);
        SetCurrentUser(&first);
        ASSERT_TRUE(relations.AddRelation(kVisit1, kJourney1));
        ASSERT_TRUE(relations.AddRelation(kVisit1, kJourney1b));
        // A link of another kind between the same rows is not one of ours.
        ASSERT_TRUE(relations.AddRelation(kVisit1, kJourney2));
        relations.Master().GetField(CModRelation::kRowidRelation).SetText(kOtherType);
        ASSERT_TRUE(relations.Master().Update());
        SetCurrentUser(&second);
        ASSERT_TRUE(relations.AddRelation(kVisit2, kJourney2));
        ASSERT_EQ(S_OK, table.Save());
    }
    // Selected again from the stored file, as the visit detail looks links up after a restart.
    table.Close();
    ASSERT_EQ(S_OK, table.Open(dir.File(L"relation.dbf").c_str(), -1));
    CModRelation relations(&table);

    const std::wstring firstLinks = std::wstring(kJourney1) + L";" + kJourney1b + L";";
    struct Case {
        const ICurrentUser* user;
        const wchar_t* left;
        std::wstring rights;
    };
    const Case cases[] = {
        {&first, kVisit1, firstLinks},
        {&first, nullptr, firstLinks},
        {&first, L"{0a1b2c3d-0000-4000-8000-00000000000a}", firstLinks},  // the same identifier in lower case
        {&first, kVisit2, L""},                                            // another representative's link
        {&first, kJourney1, L""},                                          // a row with no link of its own
        {&second, nullptr, std::wstring(kJourney2) + L";"},
        {&second, kVisit1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << cp1250::Narrow(c.user->UserAID().Text()) << " "
                                        << (c.left ? cp1250::Narrow(c.left) : "(all)"));
        SetCurrentUser(c.user);
        EXPECT_EQ(c.rights, SelectedRights(relations, c.left));
        EXPECT_EQ(!c.rights.empty(), relations.SelectRelations(c.left));
    }

    // The links are stamped as every new row: identity, owner and state.
    SetCurrentUser(&second);
    ASSERT_TRUE(relations.SelectRelations(kVisit2));
    CRecordsetMaster& rs = relations.Master();
    EXPECT_STREQ(L"N", rs.GetField(kSyncState).GetText().Text());
    EXPECT_STREQ(L"CD0034", rs.GetField(kOwner).GetText().Text());
    EXPECT_FALSE(rs.GetField(kRowId).GetText().IsEmpty());
    EXPECT_STREQ(CModRelation::kVisitJourney, rs.GetField(CModRelation::kRowidRelation).GetText().Text());

    g_stampRecord = previousStamp;
}

TEST(RelationTest, TheTypeIsStoredAsTheIdentifierItNames) {
    // The 16 bytes of the type, whatever the case of its text: the independent reader shows them.
    testtables::FixedClock clock;
    ScratchDir dir;
    CDbfRelation table;
    ASSERT_EQ(S_OK, table.Open(dir.File(L"relation.dbf").c_str(), -1));
    {
        CModRelation relations(&table);
        ASSERT_TRUE(relations.AddRelation(kVisit1, kJourney1));
    }
    ASSERT_EQ(S_OK, table.Save());
    table.Close();
    const std::string dump = testtables::Dump(dir.File(L"relation.dbf"));
    EXPECT_NE(std::string::npos, dump.find("{419115C0-7E00-42AA-A38B-DD4E27891EDA}")) << dump;
    EXPECT_NE(std::string::npos, dump.find(cp1250::Narrow(kJourney1))) << dump;
}

}  // namespace
