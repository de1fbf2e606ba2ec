/*
 * Keeps the last registered provider without owning it; with none, the answer is false.
 */
#include "documents/CashPaymentQuery.h"

namespace {
const ICashPaymentQuery* g_provider = nullptr;
}

void RegisterCashPaymentQuery(const ICashPaymentQuery* provider) { g_provider = provider; }

bool CurrentDocumentIsCashPayment() { return g_provider && g_provider->IsCashPayment(); }
