/*
 * Turns page settings, visit type values and availability into tabs in two stages. PlanPages lists
 * the pages that may come, in a fixed insertion order that is not yet the tab order. ArrangePlan
 * then inserts that list behind the main page, dropping what the user may not see and placing the
 * rest by key. Both work on plain values and share no state.
 */
#include "visits/VisitPagePlan.h"

#include "framework/SwitchPageOrder.h"

namespace visitpages {

std::vector<PlannedPage> PlanPages(const Priorities& settings, const TypeValues& type, const Availability& available) {
    std::vector<PlannedPage> plan;
    // A negative setting hides the page for every type; a negative type value for that type.
    auto add = [&plan](Page page, int setting, int typeValue, bool present) {
        if (!present || setting < 0 || typeValue < 0) return;
        // With a setting of 20, a type value of 0 gives key 20 and one of 45 gives key 45. A
        // setting of -1 has already hidden the page, even if the type says 45.
        plan.push_back({page, typeValue ? typeValue : setting});
    };
    add(Page::kPersons, settings.visitPerson, type.visitPerson, true);
    add(Page::kUserFieldsClient, settings.userFields, type.userFieldsClient, available.clientFields);
    add(Page::kOrders, settings.orders, type.orders, true);
    add(Page::kReceivables, settings.receivables, type.receivables, true);
    add(Page::kDelivery, settings.delivery, type.delivery, true);
    add(Page::kReclaims, settings.reclaims, type.reclaims, true);
    add(Page::kActivity, settings.activity, type.activity, true);
    add(Page::kHistory, settings.history, type.history, true);
    add(Page::kPhoto, settings.photo, type.photo, true);
    add(Page::kComment, settings.comment, type.comment, true);
    add(Page::kUserFieldsVisit, settings.userFieldsVisit, type.userFieldsVisit, available.visitFields);
    add(Page::kRating, settings.rating, type.rating, true);
    // These two follow their settings alone.
    add(Page::kMarketShare, settings.marketShare, 0, available.marketShare);
    add(Page::kPromo, settings.promo, 0, available.promo);
    // These keys skip the sign test above and enter the plan as they are; ArrangePlan leaves the
    // decision to ResolveOrder. The index leads back to the entry in the availability list.
    for (size_t i = 0; i < available.research.size(); ++i)
        plan.push_back({Page::kResearch, available.research[i], static_cast<int>(i)});
    for (size_t i = 0; i < available.questionnaires.size(); ++i)
        plan.push_back({Page::kQuestionnaire, available.questionnaires[i], static_cast<int>(i)});
    return plan;
}

std::vector<PlannedPage> ArrangePlan(const std::vector<PlannedPage>& plan, bool administrator) {
    std::vector<PlannedPage> tabs{{Page::kMain, 0}};
    // Runs parallel to tabs, starting with the main page's 0. Both lists must be inserted into at
    // the same position, or later positions would be computed from the wrong keys.
    std::vector<int> keys{0};
    for (const PlannedPage& page : plan) {
        int key = 0;
        if (!switchpages::ResolveOrder(page.key, 0, administrator, key)) continue;
        const int position = switchpages::TabPosition(keys, key);
        keys.insert(keys.begin() + position, key);
        // The tab carries the resolved key, which can differ from the planned one.
        tabs.insert(tabs.begin() + position, {page.page, key, page.index});
    }
    return tabs;
}

}  // namespace visitpages
