// The organisation and activity rules without windows: the address type a
// client is shown with, the key of a new organisation, the way back through
// the card, which activities a visit and today's list see, the visit an
// activity keeps when saved, the types a visit offers, and whether the login
// shows today's activities.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "clients/ActivityRules.h"
#include "clients/FormActivityList.h"
#include "clients/OrganisationRules.h"
#include "database/SettingValue.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/SalesData.h"

namespace {

TEST(Organisation, DefaultAddressTypeKeepsAStoredOneAndOtherwiseFollowsTheHierarchy) {
    const struct {
        const wchar_t* stored;
        const wchar_t* parent;
        bool hasBranches;
        const wchar_t* expected;
    } cases[] = {
        {L"F", L"K1", false, L"F"},  // stored: kept, even against the hierarchy
        {L"", L"K1", true, L"D"},    // a branch
        {L"", L"", true, L"F"},      // the organisation of branches
        {L"", L"", false, L"D"},     // neither
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.expected, organisation::DefaultAddressType(c.stored, c.parent, c.hasBranches).Text())
            << c.stored << "/" << c.parent << "/" << c.hasBranches;
}

TEST(Organisation, NewOrganisationKeyNeverRepeatsAKeyNorCutsItBackToTheClientsOwn) {
    std::set<std::wstring> keys = {L"K1"};
    int generated = 0;
    auto exists = [&](const wchar_t* id) { return keys.count(id) > 0; };
    auto generate = [&](CString* out) {
        out->Format(L"CL%03d", ++generated);
        return true;
    };
    const CString first = organisation::NewOrganisationId(L"K1", exists, generate);
    EXPECT_STREQ(L"K1_", first.Text());
    keys.insert(first.Text());
    // "New" again on K1: "K1_" is taken, so the template gives the key.
    const CString second = organisation::NewOrganisationId(L"K1", exists, generate);
    EXPECT_STREQ(L"CL001", second.Text());

    const std::wstring full(30, L'X');
    keys.insert(full);
    const CString forFull = organisation::NewOrganisationId(full.c_str(), exists, generate);
    EXPECT_STREQ(L"CL002", forFull.Text());
    EXPECT_NE(full, std::wstring(forFull.Text()));

    // A template whose key exists already, or no key at all, gives nothing.
    keys.insert(L"CL003");
    EXPECT_TRUE(organisation::NewOrganisationId(L"K1", exists, generate).IsEmpty());
    EXPECT_TRUE(organisation::NewOrganisationId(L"K1", exists, [](CString*) { return false; }).IsEmpty());
}

TEST(Organisation, ReturnPathShowsTheTargetThenTheEarlierClientThenNothing) {
    organisation::ReturnPath path;
    EXPECT_TRUE(path.Advance().IsEmpty());
    ASSERT_TRUE(path.Open(L"ORG", L"BRANCH"));
    EXPECT_FALSE(path.Open(L"ORG", L"OTHER"));  // refused while the branch is pending
    EXPECT_STREQ(L"BRANCH", path.Advance().Text());
    EXPECT_FALSE(path.CanOpen());  // also refused while the branch is shown
    EXPECT_STREQ(L"ORG", path.Advance().Text());
    EXPECT_TRUE(path.CanOpen());
    EXPECT_TRUE(path.Advance().IsEmpty());
    EXPECT_TRUE(path.Pending().IsEmpty());
    EXPECT_TRUE(path.Return().IsEmpty());
}

TEST(Activity, VisitOnSaveTiesDoneActivitiesToTheirVisitAndFreesOpenOnes) {
    EXPECT_STREQ(L"", activity::VisitOnSave(false, L"V1", L"V2").Text());
    EXPECT_STREQ(L"V1", activity::VisitOnSave(true, L"V1", L"V2").Text());
    EXPECT_STREQ(L"V2", activity::VisitOnSave(true, L"", L"V2").Text());
    EXPECT_STREQ(L"", activity::VisitOnSave(true, L"", L"").Text());
}

TEST(Activity, AVisitOffersItsOwnTypesAndThoseOfNoneAndAnActivityAlwaysSeesItsType) {
    const std::vector<activity::TypeChoice> types = {
        {CString(L"T1"), CString(L"Ukázka"), CString(L"VT1")},
        {CString(L"T2"), CString(L"Reklamace"), CString(L"VT2")},
        {CString(L"T3"), CString(L"Obecná"), CString(L"")},
    };
    using Offered = std::vector<size_t>;
    EXPECT_EQ((Offered{0, 1, 2}), activity::OfferedTypes(types, L"", false, L""));
    EXPECT_EQ((Offered{0, 2}), activity::OfferedTypes(types, L"VT1", true, L""));
    EXPECT_EQ((Offered{0, 2}), activity::OfferedTypes(types, L"VT1", true, L"T3"));
    // A visit key that finds no visit restricts nothing.
    EXPECT_EQ((Offered{0, 1, 2}), activity::OfferedTypes(types, L"", false, L"T2"));
    // T2 belongs to another visit type: shown alone.
    EXPECT_EQ((Offered{1}), activity::OfferedTypes(types, L"VT1", true, L"T2"));
}

constexpr const wchar_t* kV1 = L"{00000000-0000-0000-0000-0000000000A1}";
constexpr const wchar_t* kV2 = L"{00000000-0000-0000-0000-0000000000A2}";

class Activities : public ::testing::Test {
protected:
    void SetUp() override {
        // Visit V1's own activities, another visit's, and open ones.
        Add(L"A1", L"K1", kV1, L"17.12.2026 09:00:00", L"17.12.2026 23:59:00");
        Add(L"A2", L"K1", kV2, L"16.12.2026 09:00:00", L"16.12.2026 00:00:00");
        Add(L"A3", L"K1", kV2, L"", L"17.12.2026 00:00:00");
        Add(L"A4", L"K1", L"", L"", L"18.12.2026 00:00:00");
        Add(L"A5", L"K2", L"", L"", L"17.12.2026 08:30:00");
        data.Commit();
    }
    void TearDown() override {
        g_rsActivity.SetCriteria(-1, nullptr, 0, true);
        g_rsActivity.FreeSortSlot(-1);
    }
    void Add(const wchar_t* comment, const wchar_t* client, const wchar_t* visit, const wchar_t* due,
             const wchar_t* reminder) {
        data.Row(g_dbfActivity, {{"Comment", comment}, {"IDClient", client}, {"IDVisit", visit}, {"DueDate", due},
                                 {"ReminderDate", reminder}});
    }
    // The comments of the rows the master's filter passes.
    std::vector<std::wstring> Listed() {
        std::vector<std::wstring> comments;
        if (g_rsActivity.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) <= 0) return comments;
        for (bool on = g_rsActivity.MoveFirst(); on; on = g_rsActivity.MoveNext())
            comments.push_back(g_rsActivity.GetField(activity::kComment).GetText().Text());
        return comments;
    }
    std::wstring VisitKey(const wchar_t* comment) {
        activity::SetListFilter(g_rsActivity, L"", L"", false);
        g_rsActivity.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        for (bool on = g_rsActivity.MoveFirst(); on; on = g_rsActivity.MoveNext())
            if (g_rsActivity.GetField(activity::kComment).GetText().Equals(comment))
                return g_rsActivity.GetField(activity::kIdVisit).GetText().Text();
        return L"";
    }
    SalesData data;
};

TEST_F(Activities, AVisitSeesItsOwnAndOpenActivitiesAndTheToggleShowsAllOfTheClient) {
    const std::wstring v1 = VisitKey(L"A1");
    ASSERT_FALSE(v1.empty());
    using Rows = std::vector<std::wstring>;
    const struct {
        const wchar_t* client;
        std::wstring visit;
        bool showAll;
        Rows expected;
    } cases[] = {
        {L"", L"", false, {L"A1", L"A2", L"A3", L"A4", L"A5"}},  // empty key: every row
        {L"K1", L"", false, {L"A1", L"A2", L"A3", L"A4"}},
        {L"K1", v1, false, {L"A1", L"A3", L"A4"}},  // A2 was done at another visit
        {L"K1", v1, true, {L"A1", L"A2", L"A3", L"A4"}},
    };
    for (const auto& c : cases) {
        activity::SetListFilter(g_rsActivity, c.client, c.visit.c_str(), c.showAll);
        EXPECT_EQ(c.expected, Listed()) << c.client << " " << c.showAll;
    }
}

TEST_F(Activities, TodaysListTakesAReminderAtAnyHourOfTodayOnly) {
    activity::SetStartListFilter(g_rsActivity, L"", CDateTime::Now());
    EXPECT_EQ((std::vector<std::wstring>{L"A1", L"A3", L"A5"}), Listed());
    activity::SetStartListFilter(g_rsActivity, L"K2", CDateTime::Now());
    EXPECT_EQ((std::vector<std::wstring>{L"A5"}), Listed());
}

TEST_F(Activities, TheLoginShowsTodaysListOnlyWhenItIsWantedAndHoldsSomething) {
    // Never turned on: not shown.
    EXPECT_EQ(0, RefreshStartActivities());
    ASSERT_TRUE(CSettingValue(L"Forms\\form_activity_list_start", L"ShowNext").SetInt(1));
    EXPECT_EQ(1, RefreshStartActivities());
    // Sorted by the reminder.
    std::vector<std::wstring> sorted;
    for (bool on = g_rsActivity.MoveFirst(); on; on = g_rsActivity.MoveNext())
        sorted.push_back(g_rsActivity.GetField(activity::kComment).GetText().Text());
    EXPECT_EQ((std::vector<std::wstring>{L"A3", L"A5", L"A1"}), sorted);

    ASSERT_TRUE(CSettingValue(L"Forms\\form_activity_list_start", L"ShowNext").SetInt(0));
    EXPECT_EQ(0, RefreshStartActivities());
    ASSERT_TRUE(CSettingValue(L"Forms\\form_activity_list_start", L"ShowNext").SetInt(1));
    EXPECT_EQ(1, RefreshStartActivities());
    SalesData::Today(20, 12, 2026);  // nothing due that day
    EXPECT_EQ(0, RefreshStartActivities());
}

}  // namespace
