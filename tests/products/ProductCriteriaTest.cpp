// The product criteria: the goods an order type sells, and the full-text
// search over ID, name and code by each comparison kind, on a product
// recordset and on a selection file that only holds product IDs.
#include <gtest/gtest.h>

#include <string>

#include "database/Field.h"
#include "products/OrderTypeOptions.h"
#include "products/ProductCriteria.h"
#include "tables/SharedRecordsets.h"
#include "tables/WorkTableObjects.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/products/RegisteredOrderModule.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// The tests set a criterion on a recordset, walk it and join the IDs that pass into one string, so
// a whole result is compared at once. The category criterion takes its rule from the order type
// that is open, so it needs a registered order module and a settings store, while the full-text
// one carries its own text and operator. Data, settings and module are scoped objects, and their
// order of declaration matters.
std::wstring Passing(CRecordsetMaster& rs, int column) {
    std::wstring ids;
    // A space follows each ID, the last one too, so expected texts end with a space and an empty
    // text means that nothing passed.
    for (bool on = rs.MoveFirst(true); on; on = rs.MoveNext(true))
        ids += std::wstring(rs.GetField(column).GetText().Text()) + L" ";
    return ids;
}

// The settings store the order module reads when it is built.
struct MemorySettingsInUse {
    CMemorySettings store;
    // Only the address of the store is handed over. The destructor withdraws it before the member
    // is destroyed, so this object must be declared ahead of the module that reads it.
    MemorySettingsInUse() { SetFormSettings(&store); }
    ~MemorySettingsInUse() { SetFormSettings(nullptr); }
};

TEST(ProductCriteriaTest, CategoryFollowsTheOrderTypeOptions) {
    MessageBoxRecorder boxes;
    MemorySettingsInUse settings;
    SalesData data;
    data.Product(L"SET", L"T");
    data.Product(L"SETC", L"CT");
    data.Product(L"CAT", L"C");
    data.Product(L"PLAIN");
    data.Commit();
    {
        RegisteredOrderModule orders;
        // SET and SETC have the T flag and pass in all four cases. O lets in PLAIN, which has no
        // flags, and B lets in CAT, which has only C. With both letters CAT stays out, which shows
        // that O wins.
        const struct {
            const wchar_t* options;
            const wchar_t* passing;
        } cases[] = {
            {L"NN", L"SET SETC "},
            {L"NNO", L"SET SETC PLAIN "},
            {L"NNB", L"SET SETC CAT "},
            {L"NNBO", L"SET SETC PLAIN "},  // O is tested first
        };
        CRecordsetMaster products(&g_dbfProduct);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(c.options)));
            orders.Open(c.options);
            products.SetCriteria(CDbfProduct::kIdProduct, std::make_unique<CCriteriaProductCategory>(), 0, false);
            EXPECT_EQ(c.passing, Passing(products, CDbfProduct::kIdProduct));
        }
    }
    // The module was destroyed with the block above, and no flags of its last order type may
    // remain.
    EXPECT_EQ(0u, CurrentOrderTypeFlags());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductCriteriaTest, FullTextByKind) {
    MessageBoxRecorder boxes;
    SalesData data;
    data.Row(g_dbfProduct, {{"IDProduct", L"AB"}, {"Name", L"Mýdlo"}, {"Code", L"8590001"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"ABC"}, {"Name", L"Šampon"}, {"Code", L"8590002"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"X1"}, {"Name", L"Krabice"}, {"Code", L"77"}});
    data.Commit();
    // Kind 6 compares whole fields without regard to case, so "ab" finds AB but not ABC until
    // stars are added. In kind 8 each # takes one digit: 859###2 fits 8590002 but not 8590001.
    // Kind 13 turns the search round and looks for the product's fields inside the text, where 77
    // is the code of X1 and AB an ID.
    const struct {
        int kind;
        const wchar_t* text;
        const wchar_t* passing;
    } cases[] = {
        {6, L"ab", L"AB "},
        {6, L"*ab*", L"AB ABC X1 "},  // "Krabice" holds the letters too
        {6, L"*ŠAM*", L"ABC "},
        {7, L"ab", L"AB ABC X1 "},  // each has a field that does not match
        {8, L"859###2", L"ABC "},
        {13, L"the code 77 or AB", L"AB X1 "},
        {0, L"0", L""},
        {1, L"77", L"X1 "},
        {4, L"Mýdlo", L"AB "},
        {5, L"AB", L"AB ABC X1 "},  // the name differs
        {2, L"Z", L""},
        {3, L"N", L"ABC X1 "},  // "Šampon" and "X1" order at or after it
        {9, L"AB", L""},
    };
    CRecordsetMaster products(&g_dbfProduct);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << testing::PrintToString(std::wstring(c.text)));
        auto criterion = std::make_unique<CCriteriaProductFulltext>(c.text);
        // The operator is set before the move below, since the pointer is empty afterwards.
        criterion->m_operator = c.kind;
        products.SetCriteria(CDbfProduct::kIdProduct, std::move(criterion), 0, false);
        EXPECT_EQ(c.passing, Passing(products, CDbfProduct::kIdProduct));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductCriteriaTest, OnASelectionFileTheProductIsLookedUp) {
    MessageBoxRecorder boxes;
    MemorySettingsInUse settings;
    SalesData data;
    data.Row(g_dbfProduct, {{"IDProduct", L"AB"}, {"Name", L"Mýdlo"}});
    // The name would match the search and the T flag would pass as a set, so only the deletion can
    // keep this product out of both results.
    data.Row(g_dbfProduct, {{"IDProduct", L"GONE"}, {"Name", L"Mýdlo na ruce"}, {"Flags", L"T"}});
    data.Commit();
    CRecordsetMaster products(&g_dbfProduct);
    ASSERT_TRUE(products.Find(L"GONE", CDbfProduct::kIdProduct));
    ASSERT_TRUE(products.Delete());
    ASSERT_EQ(S_OK, products.SaveTable());

    CRecordsetMaster selection(&g_dbfSelectProduct);
    for (const wchar_t* id : {L"AB", L"GONE"}) {
        ASSERT_TRUE(selection.AddNew());
        selection.GetField(1).SetText(id);
        ASSERT_TRUE(selection.Update());
    }
    // Column 1 holds just the ID, so the name to match has to come from the product table. AB
    // passes because the star may also stand for nothing.
    selection.SetCriteria(1, std::make_unique<CCriteriaProductFulltext>(L"mýdlo*"), 0, false);
    EXPECT_EQ(L"AB ", Passing(selection, 1));
    {
        RegisteredOrderModule orders;
        // These options pass only sets, so AB, which has no flags, fails as well and the result is
        // empty.
        orders.Open(L"NN");
        selection.SetCriteria(1, std::make_unique<CCriteriaProductCategory>(), 0, false);
        EXPECT_EQ(L"", Passing(selection, 1));  // a set would pass, but the set is gone
    }
    // The added rows were never saved. The recordset lets go of the global table before they are
    // discarded, so the next test does not find them.
    selection.Attach(nullptr);
    EXPECT_EQ(S_OK, g_dbfSelectProduct.DiscardChanges());
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
