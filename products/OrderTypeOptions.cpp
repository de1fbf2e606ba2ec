/*
 * Hands out the option word of a registered, unowned provider, asked at each call.
 */
#include "products/OrderTypeOptions.h"

namespace {
const IOrderTypeOptions* g_provider = nullptr;
}

void RegisterOrderTypeOptions(const IOrderTypeOptions* provider) { g_provider = provider; }

uint32_t CurrentOrderTypeFlags() { return g_provider ? g_provider->OrderTypeFlags() : 0; }
