/*
 * Forwards the question through one replaceable function pointer; the last registration wins.
 */
#include "orders/OrderFormLinks.h"

namespace {
VisitDetailQueryFn g_query = nullptr;
}  // namespace

void SetVisitDetailQuery(VisitDetailQueryFn query) { g_query = query; }

bool VisitDetailHoldsVisit() { return g_query ? g_query() : false; }
