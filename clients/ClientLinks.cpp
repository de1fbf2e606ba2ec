/*
 * Keeps the process-wide hooks through which the client forms reach the visit queries, the order
 * list, the prices and the rejection sound. Registering stores a bare pointer without taking
 * ownership, so the registered object has to outlive its use here or be replaced by null first.
 * The asking functions test their hook and otherwise give a fixed answer.
 */
#include "clients/ClientLinks.h"

#include "app/FormSoundSettings.h"

namespace {

IClientVisitQueries* g_visitQueries = nullptr;
IOrderListLink* g_orderListLink = nullptr;
IClientPriceQueries* g_priceQueries = nullptr;
OrderListClientContext g_orderListClient;
RejectionSoundFn g_rejectionSound = nullptr;

}  // namespace

void RegisterClientVisitQueries(IClientVisitQueries* queries) { g_visitQueries = queries; }
void RegisterOrderListLink(IOrderListLink* link) { g_orderListLink = link; }
void RegisterClientPriceQueries(IClientPriceQueries* queries) { g_priceQueries = queries; }
IClientPriceQueries* ClientPriceQueries() { return g_priceQueries; }

CDateTime NextPlannedVisit(const wchar_t* idClient) {
    if (g_visitQueries) return g_visitQueries->NextPlannedVisit(idClient);
    return CDateTime();  // not valid: nothing planned
}

// The context is recorded and counted before it is passed on, with null ids kept as empty texts;
// the registered list gets the pointers as they came.
void SetOrderListClient(const wchar_t* idVisit, const wchar_t* idClient, const wchar_t* idParent) {
    g_orderListClient.idVisit = idVisit ? idVisit : L"";
    g_orderListClient.idClient = idClient ? idClient : L"";
    g_orderListClient.idParent = idParent ? idParent : L"";
    ++g_orderListClient.calls;
    if (g_orderListLink) g_orderListLink->SetClient(idVisit, idClient, idParent);
}

const OrderListClientContext& LastOrderListClient() { return g_orderListClient; }

bool ShowOrderList() { return g_orderListLink && g_orderListLink->ShowOrderList(); }

void SetRejectionSound(RejectionSoundFn play) { g_rejectionSound = play; }

void PlayRejectionSound() {
    if (g_rejectionSound) g_rejectionSound();
    else g_formSoundSettings.PlayNotGetScanCode();
}
