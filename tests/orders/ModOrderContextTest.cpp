// The order module's settings, the document context, the order type's
// options, payment types and their priorities, and the discount lists a
// client may get.
#include <gtest/gtest.h>

#include "app/CurrentUser.h"
#include "documents/CashPaymentQuery.h"
#include "products/OrderDocumentLink.h"
#include "products/OrderTypeOptions.h"
#include "tests/orders/OrderWorld.h"

namespace {

// Checks how an order module takes its settings, option word, payment limits, price list and
// discount limit from what is stored. Rows and settings go into an OrderWorld first, and then
// Module() or Open() hands out the CModOrder that the test questions. The table-driven tests build
// a new world for each case, so nothing carries over between cases. The current user's maximum
// discount and the registered module pointers are global instead, so the tests that touch them put
// them back before they end.
CDateTime Day(int day, int month, int year) {
    SYSTEMTIME t{};
    t.wDay = static_cast<WORD>(day);
    t.wMonth = static_cast<WORD>(month);
    t.wYear = static_cast<WORD>(year);
    return CDateTime::FromSystemTime(t);
}

TEST(OrderContext, SettingsMissingFromTheStoreTakeTheirDefaults) {
    OrderWorld world;
    world.settings.Rounding(L"RoundingParams", L"DM");
    CModOrder& m = world.Module();
    EXPECT_EQ(1, m.ChangeDueDate);
    EXPECT_EQ(1, m.CreateVisit);
    EXPECT_STREQ(L"EFOSTC", m.PrintOptions.Text());
    EXPECT_EQ(0, m.DisplSumWithVat);
    EXPECT_EQ(0, m.DisablePriceChange);
    EXPECT_STREQ(L"", m.IDSupplier.Text());
    // Two stored characters come back as six: the rounding parameters are padded with blanks to a
    // fixed width. The second half of the test shows the other end, where the seven characters
    // DMUDMUD are cut to DMUDMU.
    EXPECT_STREQ(L"DM    ", m.Rounding.params.Text());

    OrderWorld stored;
    stored.settings.Order(L"ChangeDueDate", L"0");
    stored.settings.Order(L"CreateVisit", L"0");
    // A setting stored as an empty string counts as present, so PrintOptions must stay empty and
    // not fall back to EFOSTC.
    stored.settings.Order(L"PrintOptions", L"");
    stored.settings.Order(L"IDSupplier", L"DOD");
    stored.settings.Rounding(L"RoundingParams", L"DMUDMUD");
    CModOrder& s = stored.Module();
    EXPECT_EQ(0, s.ChangeDueDate);
    EXPECT_EQ(0, s.CreateVisit);
    EXPECT_STREQ(L"", s.PrintOptions.Text());
    EXPECT_STREQ(L"DOD", s.IDSupplier.Text());
    EXPECT_STREQ(L"DMUDMU", s.Rounding.params.Text());
}

// The first letter of the options picks the cash kind and the second the stock kind; a letter
// without a meaning there, or no letter, gives none. The letters after them set option bits and
// are case sensitive. In IMT the M is therefore a stock kind and must not set option M, while T
// sets its own bit and G as well. NND sets G but leaves D clear.
TEST(OrderContext, TheOrderTypesOptionsBecomeTheOptionWord) {
    const struct Case {
        const wchar_t* options;
        // Bits in set must all be present and bits in clear must all be absent. A bit named in
        // neither is not checked, so a case says nothing about it.
        uint64_t set, clear;
        int cash, stock;
    } cases[] = {
        {L"OO", 0, CModOrder::kOptionG, CModOrder::kCashIssue, CModOrder::kStockOut},
        {L"NNB", CModOrder::kOptionB, CModOrder::kOptionG, CModOrder::kCashNone, CModOrder::kStockNone},
        {L"NND", CModOrder::kOptionG, CModOrder::kOptionD, CModOrder::kCashNone, CModOrder::kStockNone},
        {L"IMT", CModOrder::kOptionT | CModOrder::kOptionG, CModOrder::kOptionM, CModOrder::kCashReceipt,
         CModOrder::kStockToStock},
        {L"XYAupJ", CModOrder::kOptionA | CModOrder::kOptionLowerU | CModOrder::kOptionLowerP | CModOrder::kOptionJ, 0,
         CModOrder::kCashNone, CModOrder::kStockNone},
        {L"", 0, CModOrder::kOptionG, CModOrder::kCashNone, CModOrder::kStockNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options, c.options + wcslen(c.options)));
        OrderWorld world;
        world.Header(L"O1");
        CModOrder& m = world.Open(L"O1", c.options);
        EXPECT_EQ(c.set, m.OrderTypeFlagsWord & c.set);
        EXPECT_EQ(0u, m.OrderTypeFlagsWord & c.clear);
        EXPECT_EQ(c.cash, m.CashKind());
        EXPECT_EQ(c.stock, m.StockKind());
    }
}

TEST(OrderContext, APaymentTypeAboveTheDocumentsPriorityIsRefused) {
    const struct Case {
        const char* what;
        const wchar_t* options;
        bool bothUnset;
        int result;
    } cases[] = {
        {"type 2, client 1: the client's limit holds", L"NN", false, 0},
        {"option p: the order type's limit alone", L"NNp", false, 1},
        {"no limits: any type", L"NN", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Row(g_dbfPaymentType, {{"IDPayType", L"T2"}, {"Priority", L"2"}});
        world.data.Row(g_dbfPaymentType, {{"IDPayType", L"T1"}, {"Priority", L"1"}});
        // The order type's own payment type T2 gives the type's limit of 2, and its comment
        // becomes the number template.
        world.data.Row(g_dbfOrderType, {{"IDOrderType", L"TY"}, {"IDPaymentType", L"T2"}, {"Comment", L"OBJ#R4"}});
        // The client's payment type T1 gives the second limit, 1. T2 with priority 2 is above it
        // and is refused, unless option p leaves only the type's limit, where 2 is not above 2.
        world.data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"IDPaymentType", L"T1"}});
        world.Header(L"O1", L"K1", {{"IDOrderType", L"TY"}});
        CModOrder& m = world.Open(L"O1", c.options);
        EXPECT_EQ(2, m.OrderTypePayPriority);
        EXPECT_EQ(1, m.ClientPayPriority);
        EXPECT_STREQ(L"OBJ#R4", m.NumberTemplate.Text());
        // A priority of -1 means no limit, so T2 passes whatever its own priority is.
        if (c.bothUnset) m.OrderTypePayPriority = m.ClientPayPriority = -1;
        EXPECT_EQ(c.result, m.SetPaymentType(L"T2"));
        // A payment type without a row is refused even when no limit is set.
        EXPECT_EQ(0, m.SetPaymentType(L"NONE"));
        const auto header = world.SavedHeader(L"O1");
        // The header started without a payment type, so a refusal must leave it blank. After an
        // accepted T2, the refused NONE must not have overwritten it.
        EXPECT_EQ(c.result ? "T2" : "", OrderWorld::Trim(header[CDbfOrder::kIdPaymentType]));
    }
}

TEST(OrderContext, ANullPriceListKeepsTheListAndItsDate) {
    OrderWorld world;
    CModOrder& m = world.Module();
    m.SetContext(nullptr, L"K1", nullptr, nullptr, L"C1", L"D1", Day(1, 12, 2026));
    // With a null price list the new date is dropped as well: C1 keeps 1 December although 5
    // December is passed. The discount list follows another rule, and its null clears D1.
    m.SetContext(nullptr, L"K1", nullptr, nullptr, nullptr, nullptr, Day(5, 12, 2026));
    EXPECT_STREQ(L"C1", m.IDPriceList.Text());
    EXPECT_EQ(1, m.PriceDate.Time().wDay);
    EXPECT_STREQ(L"", m.IDDiscount.Text());
    m.SetContext(nullptr, L"K1", nullptr, nullptr, L"C2", nullptr, CDateTime::Zero());
    EXPECT_STREQ(L"C2", m.IDPriceList.Text());
    EXPECT_EQ(17, m.PriceDate.Time().wDay);  // the zero date stands for today
}

TEST(OrderContext, ADiscountListIsLimitedByTheClientAndAboveItsOwnListByTheUser) {
    const struct Case {
        const char* what;
        const wchar_t* client;
        double chosen;
        int result;
    } cases[] = {
        {"client maximum 10, 12 chosen", L"K1", 12, 0},
        {"client maximum 10, 10 chosen", L"K1", 10, 1},
        {"own list 5 and user maximum 5: 10", L"K2", 10, 1},
        {"own list 5 and user maximum 5: 11", L"K2", 11, 0},
        {"the parent's maximum counts", L"K3", 11, 0},
        {"no such client", L"K9", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderWorld world;
        world.data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"D5"}, {"Coefficient", L"5"}});
        world.data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"MaxDiscount", L"10"}});
        // A maximum of 0 does not forbid discounts for K2. Its own list's coefficient 5 plus the
        // user's maximum 5 allow up to 10, so 10 passes and 11 is refused.
        world.data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"MaxDiscount", L"0"}, {"IDDiscount", L"D5"}});
        world.data.Row(g_dbfClient, {{"IDClient", L"K3"}, {"IDParent", L"K1"}, {"MaxDiscount", L"0"}});
        world.data.Commit();
        // The user is shared by the whole test program, so the old maximum is kept and put back.
        // The check below uses EXPECT and not ASSERT, because an early return would leave the 5
        // behind for later tests.
        const int previous = g_currentUser.m_maxDiscount;
        g_currentUser.m_maxDiscount = 5;
        CModOrder& m = world.Module();
        // Only K3 gets a parent in the context. Its own maximum is 0, so the parent's 10 sets the
        // limit and 11 is too much.
        m.SetContext(nullptr, c.client, std::wstring(c.client) == L"K3" ? L"K1" : nullptr, nullptr, nullptr, nullptr,
                     CDateTime::Zero());
        EXPECT_EQ(c.result, m.CheckDiscountCoefficientForClient(c.chosen));
        g_currentUser.m_maxDiscount = previous;
    }
}

// What the product forms and the printouts below ask the registered module.
TEST(OrderContext, TheRegisteredModuleAnswersTheLowerSubsystems) {
    OrderWorld world;
    world.data.Row(g_dbfPaymentType, {{"IDPayType", L"HOT"}, {"Flags", L"C"}});
    world.data.Product(L"CAT", L"C");
    world.data.Product(L"PLAIN");
    world.data.Product(L"SET", L"T");
    world.Header(L"O1", L"K1", {{"IDPriceList", L"C1"}, {"IDPaymentType", L"HOT"}});
    CModOrder& m = world.Open(L"O1", L"NNB", L"C1");
    // One module answers for all three registrations, and the free functions below reach it
    // through them without being handed a module.
    RegisterOrderTypeOptions(&m);
    RegisterOrderDocumentContext(&m);
    RegisterCashPaymentQuery(&m);
    EXPECT_EQ(kOrderTypeOptionB, CurrentOrderTypeFlags() & (kOrderTypeOptionB | kOrderTypeOptionO));
    // The pickers' category rule: only category products (and sets) under option B.
    CRecordsetMaster products(&g_dbfProduct);
    AddOrderTypeCategoryCriteria(&products, CDbfProduct::kIdProduct, true);
    std::vector<std::wstring> offered;
    for (bool on = products.MoveFirst(true); on; on = products.MoveNext(true))
        offered.push_back(products.GetField(CDbfProduct::kIdProduct).GetText().Text());
    EXPECT_EQ((std::vector<std::wstring>{L"CAT", L"SET"}), offered);
    EXPECT_STREQ(L"C1", DocumentPriceList().Text());
    EXPECT_TRUE(CurrentDocumentIsCashPayment());
    // Here the client and the document go too, so the price list is emptied. With the client still
    // given, as in the price list test above, a null list would have kept it.
    m.SetContext(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, CDateTime::Zero());
    EXPECT_STREQ(L"", DocumentPriceList().Text());
    EXPECT_FALSE(CurrentDocumentIsCashPayment());
    // The module belongs to the world, which ends with this test, so the global registrations must
    // be cleared first or they would point to a destroyed object.
    RegisterOrderTypeOptions(nullptr);
    RegisterOrderDocumentContext(nullptr);
    RegisterCashPaymentQuery(nullptr);
}

}  // namespace
