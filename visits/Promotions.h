// Promotions that apply to a client today: the valid ones (today within
// their period, dates compared without the time), narrowed to those
// addressed to the client, its head office or its groups once any valid
// promotion has addressees at all; a client that is not in the client table
// gets every valid promotion.
#pragma once
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/String.h"

namespace promotions {

// The IDPromo of the promotions that apply on the day to the client (empty: no client), ordered
// by IDPromo once narrowed.
std::vector<CString> ApplyingPromotions(const wchar_t* idClient, const CDateTime& day);

// Whether the client has promotional products today (a PRDE row of an applying promotion).
bool HasPromoProducts(const wchar_t* idClient);

}  // namespace promotions
