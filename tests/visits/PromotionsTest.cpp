// Promotions that apply to a client today: the valid ones by their dates,
// narrowed to the addressed ones once any valid promotion has addressees.
#include <gtest/gtest.h>

#include <string>

#include "tables/MarketingTables.h"
#include "tests/visits/VisitWorld.h"
#include "visits/FormPromoList.h"
#include "visits/Promotions.h"

namespace {

struct PromoWorld : VisitWorld {
    PromoWorld() {
        data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Beta"}, {"Group1", L"G1"}});
        data.Row(g_dbfClient, {{"IDClient", L"K3"}, {"Name", L"Gama"}, {"Group1", L"G2"}});
        data.Row(g_dbfClient, {{"IDClient", L"P1"}, {"Name", L"Pobočka"}, {"IDParent", L"H1"}});
    }
    void Promo(const wchar_t* id, const wchar_t* start, const wchar_t* end) {
        data.Row(g_dbfPromo, {{"IDPromo", id}, {"Name", id}, {"DateStart", start}, {"DateEnd", end}});
        data.Row(g_dbfPromoDetail, {{"IDPromo", id}, {"IDProduct", L"M1"}, {"Price", L"9.90"}});
    }
    void Addressee(const wchar_t* promo, const wchar_t* code, const wchar_t* type = L"") {
        data.Row(g_dbfPromoClient, {{"IDPromo", promo}, {"IDClient", code}, {"Type", type}});
    }
    static std::wstring Applying(const wchar_t* client) {
        std::wstring text;
        for (const CString& id : promotions::ApplyingPromotions(client, CDateTime::Now()))
            text += std::wstring(text.empty() ? L"" : L" ") + id.Text();
        return text;
    }
};

TEST(Promotions, NoneValidTodayGivesAnEmptyPage) {
    PromoWorld world;
    world.Promo(L"A1", L"1.11.2026", L"30.11.2026");
    world.Promo(L"A2", L"18.12.2026", L"31.12.2026");  // starts tomorrow
    world.data.Commit();
    EXPECT_EQ(L"", PromoWorld::Applying(L"K1"));
    EXPECT_FALSE(promotions::HasPromoProducts(L"K1"));
    CFormPromoProductList page;
    page.m_idClient = L"K1";
    EXPECT_FALSE(page.HasPromoProducts());
}

TEST(Promotions, UnaddressedPromotionsGoToEveryone) {
    PromoWorld world;
    world.Promo(L"A1", L"1.12.2026", L"17.12.2026");  // ends today
    world.Promo(L"A2", L"17.12.2026", L"31.12.2026");
    world.data.Commit();
    for (const wchar_t* client : {L"K1", L"K2", L"K3", L""}) EXPECT_EQ(L"A1 A2", PromoWorld::Applying(client));
    EXPECT_TRUE(promotions::HasPromoProducts(L"K2"));
}

TEST(Promotions, AddresseesNarrowTheValidPromotions) {
    PromoWorld world;
    world.Promo(L"A2", L"1.12.2026", L"31.12.2026");
    world.Promo(L"A1", L"1.12.2026", L"31.12.2026");
    world.Promo(L"A3", L"1.12.2026", L"31.12.2026");
    world.Addressee(L"A2", L"G1", L"1");
    world.Addressee(L"A3", L"H1");  // a head office: its branches too
    world.data.Commit();
    EXPECT_EQ(L"A2", PromoWorld::Applying(L"K2"));   // group G1
    EXPECT_EQ(L"", PromoWorld::Applying(L"K3"));     // another group: the unaddressed A1 is dropped
    EXPECT_EQ(L"A3", PromoWorld::Applying(L"P1"));   // branch of H1
    EXPECT_EQ(L"A3", PromoWorld::Applying(L"K1"));   // K1's head office is H1
    EXPECT_FALSE(promotions::HasPromoProducts(L"K3"));
    // A client missing from the client table sees every valid promotion.
    EXPECT_EQ(L"A2 A1 A3", PromoWorld::Applying(L"K99"));
}

}  // namespace
