// The stock module over the stock tables: selecting stocks, finding them by
// type, the available quantity of a product for a client (blocked quantities,
// unit products, sets, unit loops), the two availability tests, and the
// product picker asking the registered module for its stocks and its
// "hide unavailable" criterion.
#include <gtest/gtest.h>

#include <string>

#include "clients/StockModuleLink.h"
#include "database/SettingValue.h"
#include "products/FormProductSelect.h"
#include "products/OrderDocumentLink.h"
#include "stock/ModStock.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// Adds one stock row and leaves it uncommitted: Fixture commits all its rows together, while
// AvailableQuantitiesFollowChangedRows reads such a row before the commit. Numbers are passed as
// text, as the fields take them.
void Quantity(SalesData& data, const wchar_t* stock, const wchar_t* product, const wchar_t* pcs,
              const wchar_t* blocked = L"0", const wchar_t* clientBlocked = L"0") {
    data.Row(g_dbfStockDetail, {{"IDStock", stock}, {"IDProduct", product}, {"StockPcs", pcs}, {"Blocked", blocked},
                                {"ClientBlocked", clientBlocked}});
}

// The stock defaults to ST, which most cases select; a block on another stock has to name it.
void Blocked(SalesData& data, const wchar_t* client, const wchar_t* product, const wchar_t* pcs,
             const wchar_t* stock = L"ST") {
    data.Row(g_dbfStockBlocked, {{"IDStock", stock}, {"IDClient", client}, {"IDProduct", product}, {"Pcs", pcs}});
}

// Pcs is how many pieces of the product go into one set, so the scarcest component decides how
// many sets there are.
void Component(SalesData& data, const wchar_t* set, const wchar_t* product, const wchar_t* pcs) {
    data.Row(g_dbfProductSet, {{"IDSet", set}, {"IDProduct", product}, {"Pcs", pcs}});
}

// The mobile stock ST and the central stock GS; clients with and without blocked rows; unit
// products, sets and a unit loop.
void Fixture(SalesData& data) {
    data.Row(g_dbfStock, {{"IDStock", L"GS"}, {"Type", L"S"}});
    data.Row(g_dbfStock, {{"IDStock", L"ST"}, {"Type", L"L"}});
    // Two stocks share type G and differ in IDDoc, which names a client, so a lookup by type and
    // client has to tell them apart.
    data.Row(g_dbfStock, {{"IDStock", L"G1"}, {"Type", L"G"}, {"IDDoc", L"KN"}});
    data.Row(g_dbfStock, {{"IDStock", L"G2"}, {"Type", L"G"}, {"IDDoc", L"KB"}});
    for (const wchar_t* p : {L"P", L"NEG", L"A", L"C1", L"Z", L"FREE"}) data.Product(p);
    // B is a pack of 12 A and gets no stock row of its own; its quantity has to come from A: 24 /
    // 12 = 2.
    data.Product(L"B", L"", L"A", L"12");
    // Each product names the other as its unit product, so following the chain never reaches a
    // last product. The lookup must still end, and give 0.
    data.Product(L"CY1", L"", L"CY2", L"2");
    data.Product(L"CY2", L"", L"CY1", L"2");
    data.Product(L"SV", L"V");
    // SETN gets no component on purpose; it covers the empty set.
    for (const wchar_t* set : {L"SET", L"SET0", L"SETL", L"SETN"}) data.Product(set, L"T");
    // With 5 C1 on ST, 5 / 2 gives 2.5 sets: the result keeps its fraction.
    Component(data, L"SET", L"C1", L"2");
    Component(data, L"SET0", L"C1", L"2");
    Component(data, L"SET0", L"Z", L"1");
    Component(data, L"SETL", L"C1", L"0");  // counts as 1
    // 10 pieces, 4 of them blocked, 3 of those for clients. An ordinary client gets 10 - 4 = 6,
    // and one with StockBlocked gets 6 + 3 = 9.
    Quantity(data, L"ST", L"P", L"10", L"4", L"3");
    Quantity(data, L"ST", L"NEG", L"-2");
    Quantity(data, L"ST", L"A", L"24");
    Quantity(data, L"ST", L"C1", L"5");
    Quantity(data, L"ST", L"Z", L"0");
    Quantity(data, L"GS", L"P", L"100");
    data.Client(L"KN");
    data.Client(L"KQ");
    data.Client(L"KP");
    data.Client(L"KC", L"KP");
    data.Client(L"KL", L"", L"1");  // its product list holds only FREE
    data.Listing(L"KL", L"FREE");
    data.Row(g_dbfClient, {{"IDClient", L"KB"}, {"StockBlocked", L"1"}});
    // These rows give blocked pieces back to their client. KC gets its own 2 and the 1 of its
    // parent KP on top of the free 6, which makes 9; KQ gets 6 + 3 = 9.
    Blocked(data, L"KC", L"P", L"2");
    Blocked(data, L"KP", L"P", L"1");
    Blocked(data, L"KQ", L"P", L"3");
    Blocked(data, L"KN", L"P", L"50", L"G1");  // another stock's block counts nowhere here
    data.Commit();
}

// The recorder is declared before the data, so it exists before the data is set up and outlives
// it. The module is held by reference and not built per test, so a selection may be left from an
// earlier test; tests that depend on a stock select it themselves.
class ModStockTest : public testing::Test {
protected:
    ModStockTest() { Fixture(data); }

    MessageBoxRecorder boxes;
    SalesData data;
    CModStock& stock = StockModule();
};

TEST_F(ModStockTest, AvailableQuantities) {
    // The second argument forces the selection even when ST is already current, so the cursors are
    // set up anew on this test's rows.
    ASSERT_EQ(1, stock.SelectStock(L"ST", 1));
    const struct {
        const char* what;
        const wchar_t* product;
        const wchar_t* client;
        double available;
    } cases[] = {
        {"a client with StockBlocked takes the client-blocked part", L"P", L"KB", 9},
        {"own and parent's blocked rows", L"P", L"KC", 9},
        {"no blocked rows", L"P", L"KN", 6},
        {"then a client with a blocked row of 3 gets it", L"P", L"KQ", 9},
        {"no client: the stock quantity", L"P", nullptr, 10},
        {"an unknown client counts as none", L"P", L"KX", 10},
        {"negative without a client", L"NEG", nullptr, -2},
        {"never below 0 for a client", L"NEG", L"KN", 0},
        {"a pack of 12 of A", L"B", nullptr, 2},
        {"a set of two C1 with 5 of them", L"SET", L"KN", 2.5},
        {"a component at 0", L"SET0", L"KN", 0},
        {"a component of Pcs 0 counts once", L"SETL", nullptr, 5},
        {"every component outside the client's list", L"SETL", L"KL", 0},
        {"a set without components", L"SETN", nullptr, 0},
        {"a unit loop finds nothing", L"CY1", nullptr, 0},
        {"nothing on the stock", L"FREE", L"KN", 0},
    };
    // The order of the cases matters: KN, without blocked rows on ST, is asked just before KQ. If
    // KN's result were kept for the next client, KQ would read 6 instead of 9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(c.available, stock.GetAvailablePcs(c.product, c.client));
    }
    // Another stock, and no stock at all.
    ASSERT_EQ(1, stock.SelectStock(L"GS", 0));
    EXPECT_DOUBLE_EQ(100, stock.GetAvailablePcs(L"P", L"KN"));
    // The id is emptied directly because SelectStock with null would choose the mobile stock, and
    // P would then read 10.
    stock.CurrentStock.Empty();
    EXPECT_DOUBLE_EQ(0, stock.GetAvailablePcs(L"P", nullptr));
    EXPECT_TRUE(boxes.Shown().empty());
}

// Rows written after the first question are seen by the next one.
TEST_F(ModStockTest, AvailableQuantitiesFollowChangedRows) {
    ASSERT_EQ(1, stock.SelectStock(L"ST", 1));
    EXPECT_DOUBLE_EQ(6, stock.GetAvailablePcs(L"P", L"KN"));
    // FREE is asked for while it has no stock row, so that a remembered "not found" would show up
    // once the row is added below.
    EXPECT_DOUBLE_EQ(0, stock.GetAvailablePcs(L"FREE", L"KN"));
    // Not committed yet: the pending row must already count, 6 + 1.5 = 7.5.
    Blocked(data, L"KN", L"P", L"1.5");
    Quantity(data, L"ST", L"FREE", L"3");
    EXPECT_DOUBLE_EQ(7.5, stock.GetAvailablePcs(L"P", L"KN"));
    EXPECT_DOUBLE_EQ(3, stock.GetAvailablePcs(L"FREE", L"KN"));
    // Committing must not change the answers, neither losing the new rows nor counting them twice.
    data.Commit();
    EXPECT_DOUBLE_EQ(7.5, stock.GetAvailablePcs(L"P", L"KN"));
    EXPECT_DOUBLE_EQ(3, stock.GetAvailablePcs(L"FREE", L"KN"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ModStockTest, CheckAndLimitToAvailable) {
    ASSERT_EQ(1, stock.SelectStock(L"ST", 1));
    // No client is given, so 10 P are available. The quantity already taken goes in and what is
    // left comes out: 10 - 4 = 6 holds 6 but not 7. With a quantity of 0 or less, or a service,
    // the taken value stays as it was. Taking 12 leaves 0, not -2. In binary 10 - 9.9 is slightly
    // below 0.1, so the last case fits only when rounded.
    const struct {
        const wchar_t* product;
        double taken, quantity;
        int fits;
        double left;
    } checks[] = {
        {L"P", 4, 6, 1, 6}, {L"P", 4, 7, 0, 6}, {L"P", 4, 0, 1, 4}, {L"P", 4, -1, 1, 4},
        {L"SV", 4, 100, 1, 4}, {L"P", 12, 1, 0, 0}, {L"P", 9.9, 0.1, 1, 0.1},  // to 3 decimals
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(testing::Message() << c.taken << " " << c.quantity);
        // A copy, because the call overwrites this argument.
        double taken = c.taken;
        EXPECT_EQ(c.fits, stock.CheckAvailable(c.product, nullptr, taken, c.quantity));
        EXPECT_NEAR(c.left, taken, 1e-9);
    }
    // A result of 0 means the quantity was cut to what is available, 1 that it was left alone. The
    // limit follows the client: 10 without one, 6 for KN, so 8 is cut only for KN. A service has
    // no limit.
    double quantity = 12;
    EXPECT_EQ(0, stock.LimitToAvailable(L"P", nullptr, quantity));
    EXPECT_DOUBLE_EQ(10, quantity);
    quantity = 5;
    EXPECT_EQ(1, stock.LimitToAvailable(L"P", L"KN", quantity));
    EXPECT_DOUBLE_EQ(5, quantity);
    quantity = 8;
    EXPECT_EQ(0, stock.LimitToAvailable(L"P", L"KN", quantity));
    EXPECT_DOUBLE_EQ(6, quantity);
    quantity = 1000;
    EXPECT_EQ(1, stock.LimitToAvailable(L"SV", nullptr, quantity));
    EXPECT_DOUBLE_EQ(1000, quantity);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ModStockTest, StocksBySelectionAndType) {
    EXPECT_STREQ(L"ST", stock.GetMobileStockId().Text());
    EXPECT_STREQ(L"GS", stock.GetGlobalStockId().Text());
    EXPECT_STREQ(L"ST", stock.FindStockIdByType(nullptr).Text());
    EXPECT_STREQ(L"G2", stock.FindStockIdByType(L"G", L"KB").Text());
    EXPECT_STREQ(L"G1", stock.FindStockIdByType(L"G", L"KN").Text());
    // With no stock of the type for this client the id comes back empty; a G stock of another
    // client is not offered instead.
    EXPECT_STREQ(L"", stock.FindStockIdByType(L"G", L"KQ").Text());
    EXPECT_STREQ(L"", stock.FindStockIdByType(L"R").Text());

    // Null is the mobile stock; the same stock again without force leaves the cursors alone.
    stock.CurrentStock.Empty();
    ASSERT_EQ(1, stock.SelectStock(nullptr, 0));
    EXPECT_STREQ(L"ST", stock.CurrentStock.Text());
    EXPECT_STREQ(L"ST", stock.HeaderCursor.GetField(CDbfStock::kIdStock).GetText().Text());
    // Moving the cursor off its row serves as a marker: if the next call selected again, the
    // cursor would be back on a row.
    stock.HeaderCursor.SetAfterLast();
    EXPECT_EQ(1, stock.SelectStock(L"ST", 0));
    EXPECT_FALSE(stock.HeaderCursor.IsOnRow());
    EXPECT_EQ(1, stock.SelectStock(L"ST", 1));
    EXPECT_TRUE(stock.HeaderCursor.IsOnRow());
    EXPECT_EQ(0, stock.SelectStock(L"NONE", 0));
    // A failed selection still stores the id, so callers have to go by the return value and not by
    // CurrentStock.
    EXPECT_STREQ(L"NONE", stock.CurrentStock.Text());
    // The detail cursor shows the selected stock's rows only.
    ASSERT_EQ(1, stock.SelectStock(L"GS", 0));
    int rows = 0;
    // ST has five rows and GS one, so a count of 1 shows that the filter works.
    for (bool on = stock.DetailCursor.MoveFirst(true); on; on = stock.DetailCursor.MoveNext(true)) ++rows;
    EXPECT_EQ(1, rows);

    // Without a stock of the type the module's setting answers.
    CModStock documents(&g_dbfStockIO, &g_dbfStockIODetail, &g_dbfStockIOItem);
    // CENTRAL has no stock row, so it can only come from the setting. GS has to be deleted as
    // well, since a stock of type S is what answers otherwise.
    ASSERT_TRUE(CSettingValue(L"modules\\mod_stock", L"global_stock").SetString(L"CENTRAL"));
    CRecordsetMaster stocks(&g_dbfStock);
    ASSERT_TRUE(stocks.Find(L"GS", CDbfStock::kIdStock));
    ASSERT_TRUE(stocks.Delete());
    EXPECT_STREQ(L"CENTRAL", documents.GetGlobalStockId().Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ModStockTest, ShortLivedModuleWorksOnTheOthersTables) {
    // The constructor selects GS itself. The detail table is shared with the main module, but the
    // blocked cursor has no table, and the quantity is asked for without a client.
    CModStock::CModStockOnStock transfer(StockModule(), L"GS");
    EXPECT_STREQ(L"GS", transfer.CurrentStock.Text());
    EXPECT_EQ(&g_dbfStockDetail, transfer.DetailCursor.Table());
    EXPECT_EQ(nullptr, transfer.BlockedCursor.Table());
    EXPECT_DOUBLE_EQ(100, transfer.GetAvailablePcs(L"P", nullptr));
    EXPECT_TRUE(boxes.Shown().empty());
}

// The picker as the order entry opens it, with the real module registered.
TEST_F(ModStockTest, PickerShowsTheModulesStocksAndHidesWhatTheClientCannotHave) {
    // The picker reaches the stock module through this registration, which is undone at the end
    // together with the switches so that later tests start without them.
    RegisterStockModuleOfStock();
    ASSERT_EQ(1, StockModule().SelectStock(L"ST", 1));
    OrderHideSwitches() = OrderHideFlags();

    CFormProductSelect picker(L"KN", 1, nullptr, 1, 0, 1, 0);
    picker.ApplyColumnFilters(true);
    CRecordset row(&picker.Products());
    // The second insertion at 0 shifts column 17, so cells are found through FindPosition and not
    // by a fixed place.
    picker.m_columns.InsertColumnAt(0, 17);
    picker.m_columns.InsertColumnAt(0, 18);
    // Returns "?" for a product that is not listed, to tell it from a listed product with an empty
    // cell.
    auto cell = [&](const wchar_t* id, int column) {
        for (int r = 0; r < picker.GetRowCount(); ++r)
            if (picker.MoveToRow(&row, r) && row.GetField(CDbfProduct::kIdProduct).GetText().Equals(id))
                return std::wstring(picker.FormatCellText(&row, &row, picker.m_columns.FindPosition(column)).Text());
        return std::wstring(L"?");
    };
    EXPECT_EQ(L"100", cell(L"P", 17));  // central stock GS
    EXPECT_EQ(L"10", cell(L"P", 18));   // mobile stock ST: its StockPcs, not what is available
    EXPECT_EQ(L"24", cell(L"A", 18));
    // A has no row on GS, and the cell stays empty instead of showing 0.
    EXPECT_EQ(L"", cell(L"A", 17));

    OrderHideSwitches().hideUnavailable = 1;
    CFormProductSelect hiding(L"KN", 1, nullptr, 1, 0, 1, 0);
    hiding.ApplyColumnFilters(true);
    CRecordset shown(&hiding.Products());
    std::wstring listed;
    for (int r = 0; r < hiding.GetRowCount(); ++r)
        if (hiding.MoveToRow(&shown, r)) listed += std::wstring(shown.GetField(CDbfProduct::kIdProduct).GetText().Text()) + L" ";
    // Gone are the products with nothing available for KN: CY1, CY2, FREE, NEG, SET0, SETN and Z.
    // The service SV stays although it has no stock row.
    EXPECT_EQ(L"A B C1 P SET SETL SV ", listed);

    OrderHideSwitches() = OrderHideFlags();
    RegisterStockModule(nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
