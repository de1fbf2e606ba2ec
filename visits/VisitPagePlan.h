// The page plan of the visit detail: which pages a visit shows and under
// which keys, from the detail's page settings and the visit type's values.
// The tabs stand in ascending order of their keys (equal keys in insertion
// order); a negative key hides a page, a key of 1000 or more shows it only to
// users with the administrator's letter "A", and a key of 0 puts the page
// after the last tab present. Plain values, so the plan is checked without a
// window; the detail inserts the planned pages in this order.
#pragma once
#include <vector>

namespace visitpages {

enum class Page {
    kMain,
    kPersons,
    kUserFieldsClient,
    kOrders,
    kReceivables,
    kDelivery,
    kReclaims,
    kActivity,
    kHistory,
    kPhoto,
    kComment,
    kUserFieldsVisit,
    kRating,
    kMarketShare,
    kPromo,
    kResearch,       // a research result page (index: its place among the visit's result pages)
    kQuestionnaire,  // a questionnaire page (index likewise)
};

// The detail's page keys as the settings hold them.
struct Priorities {
    int visitPerson = 5;
    int userFields = 10;
    int promo = 15;
    int orders = 20;
    int receivables = 30;
    int delivery = 35;
    int reclaims = 40;
    int activity = 50;
    int history = 60;
    int photo = -1;
    int comment = 90;
    int userFieldsVisit = 95;
    int rating = 100;
    int marketShare = 0;
};

// The visit type's values for the pages (all 0 for a visit without a type): above 0 the page's
// key, 0 the setting's key, negative hides the page.
struct TypeValues {
    int visitPerson = 0, userFieldsClient = 0, userFieldsVisit = 0, orders = 0, receivables = 0, delivery = 0,
        reclaims = 0, activity = 0, history = 0, photo = 0, comment = 0, rating = 0;
};

// What else decides whether a page comes.
struct Availability {
    bool clientFields = true;  // field definitions apply to the client
    bool visitFields = true;   // ... and to the visit
    bool marketShare = true;   // the market share page exists
    bool promo = false;        // the client has promotional products valid today
    std::vector<int> research;        // keys of the result pages, in their researches' order
    std::vector<int> questionnaires;  // keys of the questionnaire pages likewise
};

struct PlannedPage {
    Page page;
    int key;        // as inserted: 0 takes the last tab's key, 1000 and above for the administrator
    int index = 0;  // research and questionnaire pages: their place in the availability lists
};

// The pages in the order they are inserted after the main page.
std::vector<PlannedPage> PlanPages(const Priorities& settings, const TypeValues& type, const Availability& available);

// The tabs as they stand after inserting the plan behind the main page (key 0), for a user with or
// without the letter "A".
std::vector<PlannedPage> ArrangePlan(const std::vector<PlannedPage>& plan, bool administrator);

}  // namespace visitpages
