/*
 * Finds the promotions a client gets on a day in two steps: by period, then by addressee.
 * ApplyingPromotions reads the client's parent and groups once and tests every addressee row of
 * the valid promotions against them. HasPromoProducts builds on its result, with the current date,
 * and stops at the first product row that belongs to one of them.
 */
#include "visits/Promotions.h"

#include <algorithm>
#include <cwchar>

#include "database/RecordsetMaster.h"
#include "tables/ClientTables.h"
#include "tables/MarketingTables.h"
#include "visits/ResearchRules.h"

namespace promotions {

namespace {

enum : int { kPromoId = 7, kPromoStart = 9, kPromoEnd = 10 };
enum : int { kAddresseePromo = 7, kAddresseeClient = 8 };
enum : int { kProductPromo = 7 };
constexpr int kClientGroup1 = 13;
constexpr int kClientGroup2 = 14;

// The date part as one comparable number; 0 for a date that is not set.
long DayNumber(const CDateTime& value) {
    if (!value.IsValid()) return 0;
    const SYSTEMTIME& t = value.Time();
    // 5 March 2024 becomes 20240305, so comparing the numbers compares the dates and the time of
    // day plays no part.
    return t.wYear * 10000L + t.wMonth * 100L + t.wDay;
}

bool Contains(const std::vector<CString>& codes, const CString& code) {
    return std::any_of(codes.begin(), codes.end(), [&code](const CString& c) { return c.Equals(code.Text()); });
}

}  // namespace

std::vector<CString> ApplyingPromotions(const wchar_t* idClient, const CDateTime& day) {
    const long today = DayNumber(day);
    std::vector<CString> valid;
    CRecordsetMaster promos(&g_dbfPromo);
    for (bool on = promos.MoveFirst(); on; on = promos.MoveNext()) {
        const long start = DayNumber(promos.GetField(kPromoStart).GetDateTime());
        const long end = DayNumber(promos.GetField(kPromoEnd).GetDateTime());
        // Both ends are inclusive. A start that is not set is 0 and counts as already begun; an
        // end that is not set is 0 and fails for any real day.
        if (start <= today && end >= today) valid.push_back(promos.GetField(kPromoId).GetText());
    }
    // This list is in table order; only the narrowed one below is sorted.
    if (valid.empty() || !idClient || !*idClient) return valid;
    CRecordsetMaster clients(&g_dbfClient);
    if (!clients.Find(idClient, ColumnKey(CDbfClient::kIdClient))) return valid;
    research::VisitFacts client;
    client.idClient = idClient;
    client.idParent = clients.GetField(CDbfClient::kIdParent).GetText();
    client.group1 = clients.GetField(kClientGroup1).GetText();
    client.group2 = clients.GetField(kClientGroup2).GetText();

    // One flag for the whole set, not one per promotion. If A and B are valid and only A has
    // addressees, a client matching A gets A alone, and any other known client gets nothing.
    bool addressed = false;
    std::vector<CString> meant;
    CRecordsetMaster addressees(&g_dbfPromoClient);
    for (bool on = addressees.MoveFirst(); on; on = addressees.MoveNext()) {
        const CString promo = addressees.GetField(kAddresseePromo).GetText();
        // Addressees of promotions outside their period must not set the flag, or they would
        // narrow the valid ones.
        if (!Contains(valid, promo)) continue;
        addressed = true;
        const CString code = addressees.GetField(kAddresseeClient).GetText();
        // A client can match one promotion several times, for example by its own code and by a
        // group, but the promotion is listed once.
        if (research::PromotionAddresseeMatches(code.Text(), client) && !Contains(meant, promo)) meant.push_back(promo);
    }
    if (!addressed) return valid;
    std::sort(meant.begin(), meant.end(),
              [](const CString& a, const CString& b) { return wcscmp(a.Text(), b.Text()) < 0; });
    return meant;
}

bool HasPromoProducts(const wchar_t* idClient) {
    const std::vector<CString> applying = ApplyingPromotions(idClient, CDateTime::Now());
    if (applying.empty()) return false;
    CRecordsetMaster products(&g_dbfPromoDetail);
    for (bool on = products.MoveFirst(); on; on = products.MoveNext())
        if (Contains(applying, products.GetField(kProductPromo).GetText())) return true;
    return false;
}

}  // namespace promotions
