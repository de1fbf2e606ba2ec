/*
 * Keeps the one registered page provider and passes a visit's request for result pages to it,
 * cutting the answer to the limit.
 */
#include "visits/ResearchPages.h"

#include "framework/FormWnd.h"

namespace {
IResearchPageProvider* g_provider = nullptr;
}

void RegisterResearchPageProvider(IResearchPageProvider* provider) { g_provider = provider; }

IResearchPageProvider* ResearchPageProvider() { return g_provider; }

std::vector<ResearchPage> ResearchPagesOfVisit(const VisitPageContext& visit) {
    if (!g_provider) return {};
    std::vector<ResearchPage> pages = g_provider->ResearchPages(visit);
    // The first pages stay; the forms of those cut off are freed with them.
    if (pages.size() > static_cast<size_t>(kMaxResearchPages)) pages.resize(kMaxResearchPages);
    return pages;
}
