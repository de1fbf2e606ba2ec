// The client services: which products a client may buy (own, parent's and
// common lists, group rows, sets and services, unit products, loops in the
// data), fields inherited from parent clients, overdue receivables and the
// address texts.
#include <gtest/gtest.h>

#include <string>

#include "clients/ClientProductList.h"
#include "clients/ClientServices.h"
#include "database/StPreserve.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// The products a filtered product recordset lets through, in file order, each followed by a blank.
std::wstring Passing(CRecordsetMaster& products) {
    std::wstring ids;
    for (bool on = products.MoveFirst(true); on; on = products.MoveNext(true))
        ids += std::wstring(products.GetField(CDbfProduct::kIdProduct).GetText().Text()) + L" ";
    return ids;
}

// Clients: OWN lists LP and the level-2 group GX itself; CHILD's parent P lists the same, CHILD
// sets neither switch; COMMON uses the common rows, which list N and the group GX; EMPTY has its
// switch on and no rows anywhere.
void ListingFixture(SalesData& data) {
    data.Product(L"LP");
    data.Row(g_dbfProduct, {{"IDProduct", L"G"}, {"Group2", L"GX"}});
    data.Product(L"T", L"T");
    data.Product(L"V", L"V");
    data.Product(L"U", L"", L"LP", L"12");  // a package of a listed product
    data.Product(L"U2", L"", L"T");         // a package of a set
    data.Product(L"N");
    data.Product(L"A", L"", L"B");  // units naming each other
    data.Product(L"B", L"", L"A");
    data.Product(L"LC", L"", L"LC");  // its own unit
    data.Client(L"OWN", L"", L"1");
    data.Client(L"P", L"", L"1");
    data.Client(L"CHILD", L"P");
    data.Client(L"COMMON", L"", L"0", L"1");
    data.Client(L"EMPTY", L"", L"1");
    for (const wchar_t* owner : {L"OWN", L"P"}) {
        data.Listing(owner, L"LP");
        data.Listing(owner, L"GX", L"2");
    }
    data.Listing(L"", L"N");
    data.Listing(L"", L"GX", L"2");
    data.Commit();
}

TEST(ClientProductListTest, WhatEachClientMayBuy) {
    MessageBoxRecorder boxes;
    SalesData data;
    ListingFixture(data);
    const wchar_t* const products[] = {L"LP", L"G", L"T", L"V", L"U", L"U2", L"N", L"A", L"LC", L"ZZ"};
    struct Case {
        const wchar_t* client;
        const char* allowed;  // IsProductAllowedForClient, one digit per product above
        const char* direct;   // a criterion built for the client, in look-up mode
    };
    const Case cases[] = {
        {L"OWN", "1111110000", "1111110000"},
        // The parent's restriction is not applied by the services, only by a criterion built directly.
        {L"CHILD", "1111111111", "1111110000"},
        {L"COMMON", "0111011000", "0111011000"},
        {L"EMPTY", "1111111111", "1111111111"},
        {L"GHOST", "1111111111", "1111111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.client)));
        CModClient::CCriteriaProductList criterion(c.client, 0);
        for (size_t i = 0; i < std::size(products); ++i) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(products[i])));
            EXPECT_EQ(c.allowed[i] - '0', IsProductAllowedForClient(CString(c.client), CString(products[i])));
            EXPECT_EQ(c.direct[i] == '1', criterion.TestProductId(CString(products[i])));
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ClientProductListTest, ARecordsetFilterKeepsItsClientsListWhileOthersAreAsked) {
    MessageBoxRecorder boxes;
    SalesData data;
    ListingFixture(data);
    CRecordsetMaster products(&g_dbfProduct);
    AddClientProductListCriteria(L"CHILD", &products, CDbfProduct::kIdProduct, 1);  // its own switches are off
    EXPECT_EQ(L"LP G T V U U2 N A B LC ", Passing(products));
    AddClientProductListCriteria(nullptr, &products, CDbfProduct::kIdProduct, 1);
    AddClientProductListCriteria(L"OWN", &products, CDbfProduct::kIdProduct, 1);
    EXPECT_EQ(L"LP G T V U U2 ", Passing(products));
    // Another client's test builds its own cursor over the listing rows and leaves this filter alone.
    EXPECT_EQ(1, IsProductAllowedForClient(CString(L"COMMON"), CString(L"N")));
    EXPECT_EQ(L"LP G T V U U2 ", Passing(products));

    // The shared product cursor, filtered directly, stays on its rows through the unit look-ups.
    SharedProductCursor.SetCriteria(-1, nullptr, 0, false);
    AddClientProductListCriteria(L"COMMON", &SharedProductCursor, CDbfProduct::kIdProduct, 1);
    EXPECT_EQ(L"G N T U2 V ", Passing(SharedProductCursor));  // in the order of its key slot
    SharedProductCursor.SetCriteria(-1, nullptr, 0, false);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ClientServicesTest, InheritedFieldsLookAtFourLevels) {
    MessageBoxRecorder boxes;
    SalesData data;
    // Chain c: c0 (the client) -> c1 -> c2 -> c3 -> c4, the price list on level c only.
    for (int chain = 0; chain < 5; ++chain) {
        for (int level = 0; level < 5; ++level) {
            const std::wstring id = L"K" + std::to_wstring(chain) + std::to_wstring(level);
            const std::wstring parent = level < 4 ? L"K" + std::to_wstring(chain) + std::to_wstring(level + 1) : L"";
            const std::wstring list = level == chain ? L"PL" + std::to_wstring(level) : L"";
            data.Row(g_dbfClient, {{"IDClient", id.c_str()}, {"IDParent", parent.c_str()}, {"IDPriceList", list.c_str()},
                                   {"IDPaymentType", level == 1 ? L"CASH" : L""}});
        }
    }
    data.Row(g_dbfClient, {{"IDClient", L"ORPHAN"}, {"IDParent", L"NOBODY"}});
    data.Commit();

    ASSERT_TRUE(SharedClientCursor.MoveFirst());
    ASSERT_TRUE(SharedClientCursor.MoveNext());
    const CBookmark before = SharedClientCursor.GetBookmark();
    const struct {
        const wchar_t* client;
        const wchar_t* priceList;
    } cases[] = {{L"K00", L"PL0"}, {L"K10", L"PL1"}, {L"K20", L"PL2"}, {L"K30", L"PL3"},
                 {L"K40", L""},  // a fifth level is not read
                 {L"K04", L""},  {L"ORPHAN", L""}, {L"MISSING", L""}, {L"", L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.client)));
        EXPECT_STREQ(c.priceList, GetClientFieldInherited(7, 8, CDbfClient::kIdPriceList, 4, c.client).Text());
        EXPECT_EQ(before.Value(), SharedClientCursor.GetBookmark().Value());
    }
    EXPECT_STREQ(L"CASH", GetClientPaymentType(L"K30").Text());
    EXPECT_STREQ(L"", GetClientPaymentType(L"K34").Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

CDatabaseFile* NoTables(const wchar_t*) { return nullptr; }

TEST(ClientServicesTest, OverdueReceivablesAreUnpaidAndDueBeforeToday) {
    MessageBoxRecorder boxes;
    SalesData data;  // today is 17.12.2026
    data.Client(L"K");
    data.Client(L"L");
    const struct {
        const wchar_t* client;
        const wchar_t* due;
        const wchar_t* notPaid;
        const wchar_t* owner;
    } rows[] = {
        {L"K", L"16.12.2026", L"10,50", L"R1"},  // counts
        {L"K", L"17.12.2026", L"100", L"R1"},    // due today
        {L"K", L"16.12.2026", L"0.00", L"R1"},   // paid
        {L"K", L"", L"2.25", L"R9"},             // no due date: counts, whoever owns it
        {L"L", L"1.1.2020", L"1000", L"R1"},     // another client
    };
    for (const auto& r : rows)
        data.Row(g_dbfReceivable, {{"IDClient", r.client}, {"DateDue", r.due}, {"NotPaid", r.notPaid}, {"AID", r.owner}});
    data.Commit();
    EXPECT_DOUBLE_EQ(12.75, SumOverdueReceivables(L"K"));
    EXPECT_DOUBLE_EQ(0.0, SumOverdueReceivables(L"NOBODY"));
    SetClientTableLookup(NoTables);
    EXPECT_DOUBLE_EQ(0.0, SumOverdueReceivables(L"K"));
    SetClientTableLookup(nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ClientServicesTest, AddressTexts) {
    MessageBoxRecorder boxes;
    SalesData data;
    data.Row(g_dbfClient, {{"IDClient", L"K"}, {"Name", L"Pekárna U Lípy"}, {"Street", L"Dlouhá 5"},
                           {"City", L"Brno"}, {"ZIP", L"602 00"}});
    data.Row(g_dbfClient, {{"IDClient", L"E"}, {"Name", L"Bez ulice"}, {"City", L"Olomouc"}});
    data.Commit();
    CRecordsetMaster clients(&g_dbfClient);
    ASSERT_TRUE(clients.MoveFirst());
    EXPECT_STREQ(L"Pekárna U Lípy,Dlouhá 5,Brno", FormatClientAddressLine(clients)->Text());
    EXPECT_STREQ(L"Pekárna U Lípy\r\nDlouhá 5\r\n602 00 Brno", FormatClientAddressBlock(clients)->Text());
    ASSERT_TRUE(clients.MoveNext());
    EXPECT_STREQ(L"Bez ulice,,Olomouc", FormatClientAddressLine(clients)->Text());
    EXPECT_FALSE(clients.MoveNext());
    EXPECT_STREQ(L"", FormatClientAddressLine(clients)->Text());
    EXPECT_STREQ(L"", FormatClientAddressBlock(clients)->Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
