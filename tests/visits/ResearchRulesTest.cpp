// The research rules: mandatory weeks of a week mask, which researches reach a
// visit and in which order, and whom a promotion is meant for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/MarketingTables.h"
#include "tests/visits/PlanFixture.h"
#include "visits/ResearchRules.h"

namespace {

using namespace research;

CDateTime Day(int day, int month, int year) {
    SYSTEMTIME t = {};
    t.wDay = static_cast<WORD>(day);
    t.wMonth = static_cast<WORD>(month);
    t.wYear = static_cast<WORD>(year);
    return CDateTime::FromSystemTime(t);
}

TEST(ResearchRules, AMaskOfTheFirstWeekCoversUpToTheFirstSunday) {
    struct Case {
        int day, month, year;
        bool covered;
    } cases[] = {
        // 2024 begins on a Monday: its first week is whole.
        {1, 1, 2024, true}, {7, 1, 2024, true}, {8, 1, 2024, false}, {31, 12, 2024, false},
        // 2023 begins on a Sunday: its first week is that day alone.
        {1, 1, 2023, true}, {2, 1, 2023, false}, {8, 1, 2023, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
        EXPECT_EQ(c.covered, MaskCovers(1, WeekBit(Day(c.day, c.month, c.year))));
    }
    // The week of 8 January 2024 is bit 1; any of the three masks makes the value mandatory.
    const uint64_t week = WeekBit(Day(8, 1, 2024));
    const int64_t none = 1, covering = 2;
    EXPECT_FALSE(IsMandatory(week, none, nullptr, nullptr));
    EXPECT_FALSE(IsMandatory(week, none, &none, &none));
    EXPECT_TRUE(IsMandatory(week, covering, nullptr, nullptr));
    EXPECT_TRUE(IsMandatory(week, none, &covering, nullptr));
    EXPECT_TRUE(IsMandatory(week, none, nullptr, &covering));
}

VisitFacts Visit(const wchar_t* type = L"T1") {
    VisitFacts v;
    v.start = Day(17, 12, 2026);
    v.idVisitType = type;
    v.idClient = L"K1";
    v.idParent = L"H1";
    v.group1 = L"G1";
    v.group2 = L"G2";
    v.planEntry = L"{11111111-2222-3333-4444-555555555555}";
    return v;
}

TEST(ResearchRules, CandidatesByStatePeriodAndVisitType) {
    struct Case {
        const char* name;
        const wchar_t *status, *type;
        CDateTime from, to;
        const wchar_t* visitType;
        bool candidate;
    } cases[] = {
        {"any type", L"A", L"", Day(1, 12, 2026), Day(31, 12, 2026), L"T1", true},
        {"any type, another visit type", L"A", L"", Day(1, 12, 2026), Day(31, 12, 2026), L"T2", true},
        {"its type", L"A", L"T1", Day(1, 12, 2026), Day(31, 12, 2026), L"T1", true},
        {"another type", L"A", L"T1", Day(1, 12, 2026), Day(31, 12, 2026), L"T2", false},
        {"inactive", L"N", L"", Day(1, 12, 2026), Day(31, 12, 2026), L"T1", false},
        {"first day", L"A", L"", Day(17, 12, 2026), Day(17, 12, 2026), L"T1", true},
        {"ended", L"A", L"", Day(1, 12, 2026), Day(16, 12, 2026), L"T1", false},
        {"not begun", L"A", L"", Day(18, 12, 2026), Day(31, 12, 2026), L"T1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Definition d;
        d.idResearch = L"R1";
        d.status = c.status;
        d.idVisitType = c.type;
        d.dateStart = c.from;
        d.dateEnd = c.to;
        EXPECT_EQ(c.candidate, IsCandidate(d, Visit(c.visitType)));
    }
}

TEST(ResearchRules, AddresseesOfAResearchAndOfAPromotion) {
    struct Case {
        const wchar_t *id, *type;
        bool research, promotion;
    } cases[] = {
        {L"K1", L"", true, true},  {L"K1", L"1", true, true},   // the client, whatever the type
        {L"H1", L"", true, true},  {L"H1", L"P", true, true},   // its head office
        {L"G1", L"1", true, true}, {L"G1", L"", false, true},   // a group needs its type for research
        {L"G1", L"2", false, true}, {L"G2", L"2", true, true},
        {L"G2", L"1", false, true},
        {L"{11111111-2222-3333-4444-555555555555}", L"P", true, false},  // the visit's plan entry
        {L"{11111111-2222-3333-4444-555555555555}", L"", false, false},
        {L"K9", L"", false, false}, {L"", L"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.id, c.id + wcslen(c.id))
                                        << " type " << std::string(c.type, c.type + wcslen(c.type)));
        EXPECT_EQ(c.research, AddresseeMatches(c.id, c.type, Visit()));
        EXPECT_EQ(c.promotion, PromotionAddresseeMatches(c.id, Visit()));
    }
    // Without a head office, groups or a plan entry, empty codes name nobody.
    VisitFacts bare;
    bare.idClient = L"K1";
    for (const wchar_t* type : {L"", L"1", L"2", L"P"}) EXPECT_FALSE(AddresseeMatches(L"", type, bare));
    EXPECT_FALSE(PromotionAddresseeMatches(L"", bare));
}

TEST(ResearchRules, TheResearchesOfAVisitInPriorityOrder) {
    PlanFixture plan;
    auto research = [&](const wchar_t* id, const wchar_t* priority, const wchar_t* type, const wchar_t* hideResults,
                        const wchar_t* tab) {
        plan.Add(g_dbfMarketingResearch, {{"IDResearch", id}, {"Name", id}, {"Status", L"A"}, {"Priority", priority},
                                          {"IDVisitType", type}, {"DateStart", L"1.12.2026"}, {"DateEnd", L"31.12.2026"},
                                          {"HideResearch", hideResults}, {"ResearchTabName", tab}});
    };
    research(L"LATE", L"9", L"", L"0", L"Regál");
    research(L"EARLY", L"1", L"", L"1", L"");
    research(L"OTHER", L"2", L"T9", L"0", L"");  // another visit type
    research(L"NOBODY", L"3", L"", L"0", L"");   // no addressee of the visit
    research(L"NOROWS", L"4", L"", L"0", L"");   // no addressees at all
    plan.Add(g_dbfMarketingClient, {{"IDResearch", L"LATE"}, {"IDClient", L"G2"}, {"IDType", L"2"}});
    plan.Add(g_dbfMarketingClient, {{"IDResearch", L"EARLY"}, {"IDClient", L"H1"}});
    plan.Add(g_dbfMarketingClient, {{"IDResearch", L"OTHER"}, {"IDClient", L"K1"}});
    plan.Add(g_dbfMarketingClient, {{"IDResearch", L"NOBODY"}, {"IDClient", L"G1"}});  // a group code without its type
    plan.data.Commit();

    const std::vector<Applying> applying = ResearchesOfVisit(Visit());
    ASSERT_EQ(2u, applying.size());
    EXPECT_EQ(std::wstring(L"EARLY"), applying[0].idResearch.Text());
    EXPECT_FALSE(applying[0].resultPage);
    EXPECT_TRUE(applying[0].questionPage);
    EXPECT_EQ(std::wstring(L"EARLY"), applying[0].resultCaption.Text());  // no tab name: the research's name
    EXPECT_EQ(std::wstring(L"LATE"), applying[1].idResearch.Text());
    EXPECT_TRUE(applying[1].resultPage);
    EXPECT_EQ(std::wstring(L"Regál"), applying[1].resultCaption.Text());
}

}  // namespace
