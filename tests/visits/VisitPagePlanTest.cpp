// The visit detail's page plan: which pages a visit shows, in which order,
// from the page keys of the settings and the values of the visit type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/FormWnd.h"
#include "visits/ResearchPages.h"
#include "visits/VisitPagePlan.h"

namespace {

using visitpages::Page;

// Turns a page into the short word used in the expected tab lists. A value outside the enumeration
// gives "?", which matches no expected list and so fails the comparison.
std::string Name(Page page) {
    switch (page) {
        case Page::kMain: return "main";
        case Page::kPersons: return "persons";
        case Page::kUserFieldsClient: return "clientfields";
        case Page::kOrders: return "orders";
        case Page::kReceivables: return "receivables";
        case Page::kDelivery: return "deliveries";
        case Page::kReclaims: return "reclaims";
        case Page::kActivity: return "activities";
        case Page::kHistory: return "history";
        case Page::kPhoto: return "photos";
        case Page::kComment: return "comment";
        case Page::kUserFieldsVisit: return "visitfields";
        case Page::kRating: return "rating";
        case Page::kMarketShare: return "marketshare";
        case Page::kPromo: return "promo";
        case Page::kResearch: return "research";
        case Page::kQuestionnaire: return "questions";
    }
    return "?";
}

// Runs both steps of the plan: PlanPages works from the settings, the type and what is available,
// then ArrangePlan gives the final order. Only the second step knows whether the user is an
// administrator. The pages are joined by single spaces, so one string checks both choice and
// order.
std::string Tabs(const visitpages::Priorities& settings, const visitpages::TypeValues& type,
                 const visitpages::Availability& available, bool administrator) {
    std::string text;
    for (const auto& tab : visitpages::ArrangePlan(visitpages::PlanPages(settings, type, available), administrator))
        text += (text.empty() ? "" : " ") + Name(tab.page);
    return text;
}

// Promo is the one page that has to be switched on here; client fields, visit fields and market
// share are available by default. The research and questionnaire lists stay empty, so neither kind
// of tab appears.
visitpages::Availability Everything() {
    visitpages::Availability available;
    available.promo = true;
    return available;
}

TEST(VisitPagePlan, TabsFollowTheKeysOfTheSettingsAndTheType) {
    visitpages::TypeValues ordersFirst;
    // A type value of 3 moves orders directly behind main, ahead of persons. The photo value 0
    // changes nothing: the page stays hidden, as it is without a type.
    ordersFirst.orders = 3;
    ordersFirst.photo = 0;
    visitpages::TypeValues noHistory;
    noHistory.history = -1;
    visitpages::Priorities ratingForAdmin;
    // A value above 1000 limits the page to administrators, and the rest is its priority: 1100
    // gives 100, which leaves rating between visitfields and marketshare. For other users the page
    // drops out.
    ratingForAdmin.rating = 1100;
    visitpages::Priorities photos;
    // Photos don't show by default. The value 70 brings them in between history and comment, and
    // the type value -1 below takes them out again.
    photos.photo = 70;
    visitpages::TypeValues photosHidden;
    photosHidden.photo = -1;
    struct Case {
        const char* name;
        visitpages::Priorities settings;
        visitpages::TypeValues type;
        bool administrator;
        const char* tabs;
    } cases[] = {
        {"type with orders 3 and photo 0, first showing", {}, ordersFirst, false,
         "main orders persons clientfields promo receivables deliveries reclaims activities history comment "
         "visitfields rating marketshare"},
        {"a visit without a type: the settings alone", {}, {}, false,
         "main persons clientfields promo orders receivables deliveries reclaims activities history comment "
         "visitfields rating marketshare"},
        {"history -1 in the type drops the page", {}, noHistory, false,
         "main persons clientfields promo orders receivables deliveries reclaims activities comment visitfields "
         "rating marketshare"},
        {"rating 1100: not for a user without A", ratingForAdmin, {}, false,
         "main persons clientfields promo orders receivables deliveries reclaims activities history comment "
         "visitfields marketshare"},
        {"rating 1100: for a user with A, at 100", ratingForAdmin, {}, true,
         "main persons clientfields promo orders receivables deliveries reclaims activities history comment "
         "visitfields rating marketshare"},
        {"photos set to 70 in the settings", photos, {}, false,
         "main persons clientfields promo orders receivables deliveries reclaims activities history photos comment "
         "visitfields rating marketshare"},
        {"a negative type value beats a shown setting", photos, photosHidden, false,
         "main persons clientfields promo orders receivables deliveries reclaims activities history comment "
         "visitfields rating marketshare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tabs returns a std::string, so the expected pointer is compared by its text and not by
        // its address.
        EXPECT_EQ(c.tabs, Tabs(c.settings, c.type, Everything(), c.administrator));
    }
}

// Each page switched off here drops out without moving the others. Photos are missing too, but
// because of their default setting and not for lack of content.
TEST(VisitPagePlan, PagesWithoutContentStayAway) {
    visitpages::Availability none;
    none.clientFields = false;
    none.visitFields = false;
    none.marketShare = false;
    none.promo = false;
    EXPECT_EQ("main persons orders receivables deliveries reclaims activities history comment rating",
              Tabs({}, {}, none, false));
    // A negative setting hides the page whatever the type says.
    visitpages::Priorities noOrders;
    noOrders.orders = -1;
    visitpages::TypeValues ordersFirst;
    // The value 3 would put orders right behind main, yet the setting -1 wins. Together with the
    // hidden photos above, a negative value on either side is enough to hide a page.
    ordersFirst.orders = 3;
    EXPECT_EQ("main persons receivables deliveries reclaims activities history comment rating",
              Tabs(noOrders, ordersFirst, none, false));
}

// Each number is the priority of one page. Research 1 comes before persons but still after main;
// research 45 falls between reclaims and activities, and the questionnaire with the same 45
// follows it.
TEST(VisitPagePlan, ResearchPagesStandByTheirPriority) {
    visitpages::Availability available;
    available.marketShare = false;
    available.research = {45, 1};
    available.questionnaires = {45};
    EXPECT_EQ("main research persons clientfields orders receivables deliveries reclaims research questions "
              "activities history comment visitfields rating",
              Tabs({}, {}, available, false));
}

// Nine applying researches: eight result pages, the ninth gets none.
class NinePages : public IResearchPageProvider {
public:
    std::vector<ResearchPage> ResearchPages(const VisitPageContext&) override {
        std::vector<ResearchPage> pages;
        for (int i = 0; i < 9; ++i) {
            ResearchPage page;
            // The priorities run from 200 to 208, so the last page of a shortened list tells which
            // one was left out.
            page.priority = 200 + i;
            pages.push_back(std::move(page));
        }
        return pages;
    }
};

TEST(VisitPagePlan, NineResearchesGiveEightPages) {
    NinePages provider;
    RegisterResearchPageProvider(&provider);
    const std::vector<ResearchPage> pages = ResearchPagesOfVisit(VisitPageContext{});
    // The registration holds a pointer to a local object. It is withdrawn before the first ASSERT,
    // which would leave the test at once and keep a pointer to a destroyed provider.
    RegisterResearchPageProvider(nullptr);
    ASSERT_EQ(8u, pages.size());
    // The eighth page has 200 + 7 = 207, so the page that was cut is the last one, 208.
    EXPECT_EQ(207, pages.back().priority);
}

}  // namespace
