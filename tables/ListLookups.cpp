/*
 * Ties each lookup selector to the shared recordset behind it, by walking one table of pairs and
 * passing every pair to RegisterLookupRecordset.
 */
#include "tables/ListLookups.h"

#include "database/LookupTable.h"
#include "tables/SharedRecordsets.h"

void RegisterListLookups() {
    // The selectors run down from 0xFF to 0xE2 without a gap or a repeat, thirty in all, so a new
    // entry needs a number outside this range.
    const struct {
        int selector;
        CRecordsetMaster* recordset;
    } lookups[] = {
        {0xFF, &SharedProductCursor},          {0xFE, &SharedClientCursor},
        {0xFD, &g_rsVisitPlanLookup},          {0xFC, &g_rsOrderDetail},
        {0xFB, &g_rsVAT},                      {0xFA, &g_rsProductMarketingLookup},
        {0xF9, &g_rsManufacturer},             {0xF8, &g_rsVisitLookup},
        {0xF7, &g_rsQuestion},                 {0xF6, &SharedPriceListCursor},
        {0xF5, &g_rsStockDetail},              {0xF4, &g_rsStockIO},
        {0xF3, &g_rsGroup1},                   {0xF2, &g_rsGroup2},
        {0xF1, &g_rsGroup3},                   {0xF0, &g_rsGroup4},
        {0xEF, &g_rsActivityType},             {0xEE, &g_rsVisitRating},
        {0xED, &g_rsClientGroup1},             {0xEC, &g_rsClientGroup2},
        {0xEB, &g_rsClientType},               {0xEA, &g_rsClientCategory},
        {0xE9, &SharedPriceListPackageCursor}, {0xE8, &SharedPriceListTierCursor},
        {0xE7, &g_rsVisitTypeLookup},          {0xE6, &g_rsRegion},
        {0xE5, &g_rsContactPerson},            {0xE4, &g_rsPromo},
        {0xE3, &g_rsDeliveryState},            {0xE2, &g_rsUserLookup},
    };
    // Whatever one registration returns, the loop goes on, so the remaining selectors are still
    // registered.
    for (const auto& lookup : lookups) (void)RegisterLookupRecordset(lookup.selector, lookup.recordset);
}
