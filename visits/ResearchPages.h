// The research pages of a visit: the research entry and the market share
// register their pages with the visit detail at start-up. Until one does,
// a visit shows neither.
#pragma once
#include <memory>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/String.h"

class CFormWnd;

// What the visit detail tells the research pages about the visit it shows.
struct VisitPageContext {
    CString idVisit;     // the visit's ROWID as text
    CString idClient;
    CString idParent;
    CString idVisitType;
    CString planEntry;   // the visit's calendar entry, empty for an unplanned visit
    CDateTime dateStart;
    bool createRows = false;  // the visit started today: missing result rows may be created
};

// One research result page: its form (owned by the visit detail from now on), tab caption and key.
struct ResearchPage {
    std::unique_ptr<CFormWnd> form;
    CString caption;
    int priority = 0;
};

class IResearchPageProvider {
public:
    virtual ~IResearchPageProvider() = default;
    // The result pages of the visit's applying researches that have rows, in the order of their
    // researches; the visit detail keeps at most eight.
    virtual std::vector<ResearchPage> ResearchPages(const VisitPageContext& visit) = 0;
    // The clean-up of a page made here, when the visit detail closes (before the page is freed).
    virtual void LeavePage(CFormWnd* page) { (void)page; }
    // The market share page given the visit (a form that lives as long as the provider); null: none.
    virtual CFormWnd* MarketSharePage(const VisitPageContext& visit) {
        (void)visit;
        return nullptr;
    }
};

// The most result pages, and the most questionnaire pages, one visit shows.
inline constexpr int kMaxResearchPages = 8;

// Registers the provider; null puts back "no research pages".
void RegisterResearchPageProvider(IResearchPageProvider* provider);
IResearchPageProvider* ResearchPageProvider();
// The registered provider's pages, at most eight; none without a provider.
std::vector<ResearchPage> ResearchPagesOfVisit(const VisitPageContext& visit);
