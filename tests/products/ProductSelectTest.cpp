// The product picker's and the product list's logic without windows: ID
// padding and its settings, what each caller's picker lists, the group
// levels, the selection file's round trip into a caller's table, the hide
// switches, the row colours and the stock cells.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/Criteria.h"
#include "framework/FormSettings.h"
#include "products/FormProductList.h"
#include "products/FormProductSelect.h"
#include "products/ModPriceList.h"
#include "products/OrderDocumentLink.h"
#include "products/OrderTypeOptions.h"
#include "products/ProductIdSettings.h"
#include "products/ProductRowStyle.h"
#include "products/StockModuleLink.h"
#include "tables/DbfGroup.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tables/WorkTableObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/products/RegisteredOrderModule.h"
#include "tests/support/SalesData.h"

namespace {

// Settings kept in memory, so the tests see exactly what was stored.
struct MemorySettings : IFormSettings {
    // Values are held as text, numbers included, under the joined path and key, so a test can look
    // one up by the same string the settings code wrote it with.
    std::map<std::wstring, std::wstring> values;
    static std::wstring Key(const wchar_t* path, const wchar_t* key) { return std::wstring(path) + L"\\" + key; }
    // A missing entry returns false and leaves out untouched, so the default the caller put there
    // survives. WriteText overwrites an earlier value under the same key.
    bool ReadText(const wchar_t* path, const wchar_t* key, CString& out) override {
        auto it = values.find(Key(path, key));
        if (it == values.end()) return false;
        out = it->second.c_str();
        return true;
    }
    bool WriteText(const wchar_t* path, const wchar_t* key, const wchar_t* value) override {
        values[Key(path, key)] = value;
        return true;
    }
    // The stored text goes through _wtoi, so an entry that isn't a number still returns true and
    // yields 0. False is kept for an entry that was never written.
    bool ReadInt(const wchar_t* path, const wchar_t* key, int& out) override {
        auto it = values.find(Key(path, key));
        if (it == values.end()) return false;
        out = _wtoi(it->second.c_str());
        return true;
    }
};

// Gives a test a private settings store and default options. The product ID settings and the hide
// switches are process-wide, so they are reset on the way in and again on the way out; otherwise
// one test's switches would filter the next test's lists. Declare it before the pickers, so they
// are destroyed while the store is still registered.
struct SettingsScope {
    MemorySettings store;
    SettingsScope() {
        SetFormSettings(&store);
        ProductIdOptions() = ProductIdSettings();
        OrderHideSwitches() = OrderHideFlags();
    }
    ~SettingsScope() {
        // Unregistered before the member store is destroyed, since the registered pointer refers
        // to it.
        SetFormSettings(nullptr);
        ProductIdOptions() = ProductIdSettings();
        OrderHideSwitches() = OrderHideFlags();
    }
};

// Products on stock: those with a row in stock S1.
struct Stock : IStockModule {
    // S1 and S2 match the rows Catalogue writes: S1 feeds column 17 and S2 feeds column 18 in the
    // stock cell test.
    CString GetGlobalStockId() override { return CString(L"S1"); }
    CString GetMobileStockId() override { return CString(L"S2"); }
    // The argument is ignored, so S1 is used whatever the caller passes. The criterion looks the
    // product up through column 9 of the stock detail rows, with its own master narrowed to one
    // stock and sorted by that same column.
    std::unique_ptr<CCriteria> NewProductOnStockCriterion(const wchar_t*) override {
        auto onStock = std::make_unique<CCriteriaRecordset>(&g_dbfStockDetail, ColumnKey(9));
        // Only rows with S1 in column 7 count. A2 has a row in S2 alone and so fails, while A1, B1
        // and SV pass.
        onStock->m_ownMaster->SetCriteria(7, std::make_unique<CCriteriaString>(L"S1", CCriteria::kEqual), 0, false);
        (void)onStock->m_ownMaster->BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
        onStock->m_ownMaster->SortSlotByColumn(0, ColumnKey(9), 0);
        return onStock;
    }
};

// A group with a parent becomes a sub-group in the hierarchical test. The value carries the colour
// text that the row style tests read, such as "#FF0000#FFFFFF".
void Group(SalesData& data, CDbfGroup& table, const wchar_t* id, const wchar_t* parent = L"",
           const wchar_t* value = L"") {
    // The temporary string behind the name lives until the whole Row call has ended, so passing
    // its c_str() is valid here but keeping the pointer would not be.
    data.Row(table, {{"IDGroup", id}, {"Name", (std::wstring(L"Sk ") + id).c_str()}, {"IDParent", parent},
                     {"Value", value}});
}

// The ID doubles as the name, so a search on the name can be worked out from the IDs: "a*" finds
// A1.
void Item(SalesData& data, const wchar_t* id, const wchar_t* flags, const wchar_t* g1, const wchar_t* g2 = L"",
          const wchar_t* g3 = L"", const wchar_t* g4 = L"") {
    data.Row(g_dbfProduct, {{"IDProduct", id}, {"Name", id}, {"Flags", flags}, {"Group1", g1}, {"Group2", g2},
                            {"Group3", g3}, {"Group4", g4}});
}

// The quantity is passed as text with a decimal point, whatever form the user would type.
void StockRow(SalesData& data, const wchar_t* stock, const wchar_t* product, const wchar_t* pcs) {
    data.Row(g_dbfStockDetail, {{"IDStock", stock}, {"IDProduct", product}, {"StockPcs", pcs}});
}

// A small catalogue with four plain group levels, a client listing, two stocks and a price list.
void Catalogue(SalesData& data) {
    // The expected lists of the tests below are worked out from these rows, so a row added or
    // changed here changes them too. Levels 1 and 2 have two groups so that choosing one leaves
    // something out.
    for (const wchar_t* g : {L"G1", L"G2"}) Group(data, g_dbfGroup1, g);
    for (const wchar_t* g : {L"H1", L"H2"}) Group(data, g_dbfGroup2, g);
    Group(data, g_dbfGroup3, L"K1");
    Group(data, g_dbfGroup4, L"L1");
    // A1 is the one product with a group on all four levels. A2 stops at level 2 and B1 at level
    // 3, so each level's filter gives a list that can be predicted.
    Item(data, L"A1", L"", L"G1", L"H1", L"K1", L"L1");
    Item(data, L"A2", L"", L"G1", L"H2");
    Item(data, L"B1", L"", L"G2", L"H1", L"K1");
    // The flags V, C and T set these three apart from the plain goods. None of them is in the
    // client's listing below, yet the client's picker shows SV and SET and drops CAT.
    Item(data, L"SV", L"V", L"G2");
    Item(data, L"CAT", L"C", L"G1");
    Item(data, L"SET", L"T", L"G2");
    // This K1 is a client. The group K1 above lives in another table, so the equal IDs don't meet.
    data.Client(L"K1", L"", L"1");
    data.Listing(L"K1", L"A1");
    data.Listing(L"K1", L"B1");
    // S1 holds A1, B1 and the service SV. S2 holds A2 alone, which shows up any mix-up of the two
    // stocks.
    StockRow(data, L"S1", L"A1", L"2.5");
    StockRow(data, L"S1", L"B1", L"3");
    StockRow(data, L"S1", L"SV", L"1");
    StockRow(data, L"S2", L"A2", L"4");
    data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"PL"}, {"Name", L"Ceník"}});
    // Two priced products, one inside the client's listing and one outside. With the price-list
    // switch on, a proposal lists exactly these two.
    for (const wchar_t* p : {L"A1", L"CAT"})
        data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"PL"}, {"IDProduct", p}, {"PriceUnit", L"10"}});
    // The rows are committed before the price-list cursors are prepared, so the cursors are set up
    // over the finished tables.
    data.Commit();
    ModPriceList().PreparePriceListCursors();
}

// The IDs the picker lists, in list order.
std::wstring Listed(CFormProductSelect& picker) {
    // Filters are applied anew on each call, so search text, groups or switches set since the last
    // listing take effect here. Tests rely on this and change the picker without refreshing it
    // themselves.
    picker.ApplyColumnFilters(true);
    CRecordset rows(picker.Master());
    // A single picker runs over the products themselves, a multiple one over the selection file,
    // and the product ID sits in a different column in each.
    const int column = picker.IsSingle() ? static_cast<int>(CDbfProduct::kIdProduct)
                                         : static_cast<int>(CFormProductSelect::kSelProduct);
    std::wstring ids;
    // Each ID is followed by a space, so two rows give "A1 B1 " and an empty list gives an empty
    // string. Rows the cursor can't reach are left out.
    for (int row = 0; row < picker.GetRowCount(); ++row)
        if (picker.MoveToRow(&rows, row)) ids += std::wstring(rows.GetField(column).GetText().Text()) + L" ";
    return ids;
}

// Sharing for writing is needed because the table may still be open for writing in this process;
// without it the open would fail. A file that can't be opened gives an empty string.
std::string FileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    // Reads in pieces of up to 4096 bytes. The loop ends at the end of the file, where ReadFile
    // succeeds with zero bytes, or at a read error, which keeps what was read so far.
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

TEST(ProductIdTest, PaddingByLengthAndCharacter) {
    // A slash marks where the padding goes: "AB/5" to length 8 keeps AB, adds five zeros and ends
    // in 5. Without a slash the padding goes in front. An ID that is long enough stays as it is,
    // slash included, and a length of zero or less turns padding off, so "1/2" keeps its slash. An
    // empty padding still drops the slash, and of "XY" just the first character is used.
    const struct {
        int length;
        const wchar_t* padding;
        const wchar_t* id;
        const wchar_t* padded;
    } cases[] = {
        {8, L"0", L"123", L"00000123"},   {8, L"0", L"AB/5", L"AB000005"}, {8, L"0", L"12/34", L"12000034"},
        {8, L"0", L"123456789", L"123456789"}, {5, L"X", L"12", L"XXX12"}, {5, L"X", L"1/2", L"1XXX2"},
        {5, L"X", L"12345/", L"12345/"},   {5, L"", L"1/2", L"12"},        {0, L"0", L"12", L"12"},
        {-3, L"0", L"1/2", L"1/2"},        {5, L"XY", L"1", L"XXXX1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << testing::PrintToString(std::wstring(c.id)));
        EXPECT_STREQ(c.padded, PadProductIdWith(CString(c.id), c.length, CString(c.padding)).Text());
    }
}

TEST(ProductIdTest, OptionsPageKeepsTheLengthToTheColumnAndStoresTheSettings) {
    SettingsScope settings;
    // The typed length 35 is more than the ID column takes, so 30 is what gets stored. The store
    // holds text, hence the comparison with L"30".
    ASSERT_TRUE(CFormProductList::CPropertyPage::TakeTypedOptions(true, L"35", L"0"));
    EXPECT_EQ(L"30", settings.store.values[L"Forms\\form_product_list\\IDProductLength"]);
    EXPECT_EQ(L"1", settings.store.values[L"Forms\\form_product_list\\IDProductNumeric"]);
    // The options in memory are set back to their defaults first, so the 30 found afterwards can
    // only have come from the store.
    ProductIdOptions() = ProductIdSettings();
    LoadProductIdSettings();
    EXPECT_EQ(30, ProductIdOptions().length);
    // 28 zeros in front of the two digits make up the length of 30.
    EXPECT_STREQ(L"000000000000000000000000000012", PadProductId(CString(L"12")).Text());
    // A negative length is accepted as typed and not raised to zero. It switches padding off, so
    // the slash in "1/2" stays.
    ASSERT_TRUE(CFormProductList::CPropertyPage::TakeTypedOptions(false, L"-4", L""));
    EXPECT_EQ(-4, ProductIdOptions().length);
    EXPECT_STREQ(L"1/2", PadProductId(CString(L"1/2")).Text());
}

TEST(ProductIdTest, NumericSettingOrdersIdsByValueInListAndPickers) {
    // Declared first and so destroyed last: it is still in place while the settings and the data
    // are torn down. The closing check on Shown() proves that nothing in the test put up a
    // message.
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    // Inserted in neither of the two expected orders, so a list that was never sorted can't pass.
    for (const wchar_t* id : {L"100", L"9", L"10"}) data.Product(id);
    data.Commit();
    for (int numeric : {1, 0}) {
        SCOPED_TRACE(numeric);
        // Set before the pickers are built, as they order their rows by it. As numbers the IDs run
        // 9, 10, 100. As text they run 10, 100, 9, because "1" comes before "9" and "10" is the
        // beginning of "100".
        ProductIdOptions().numeric = numeric;
        const wchar_t* expected = numeric ? L"9 10 100 " : L"10 100 9 ";
        CFormProductSelect single(nullptr, 1, nullptr, 0, 0, 1, 0);
        EXPECT_EQ(expected, Listed(single));
        CFormProductSelect multiple(nullptr, 0, nullptr, 0, 0, 1, 0);
        // A multiple picker lists the selection file, so the file must be loaded before anything
        // can be listed. Here there is no caller's table to take ticks from, hence the null and
        // the column -1.
        multiple.LoadSelection(nullptr, 0, -1, 1);
        EXPECT_EQ(expected, Listed(multiple));

        // The product list is one global object that outlives the test, so whatever filter an
        // earlier use left is cleared before its rows are compared.
        g_formProductList.ResetFilter();
        g_formProductList.ApplyColumnFilters(false);
        g_formProductList.SortByColumn(0, CFormRecordsetFilter::kSortAscending, -1);
        CRecordset rows(&g_rsProductList);
        std::wstring listed;
        for (int row = 0; row < g_formProductList.GetRowCount(); ++row)
            if (g_formProductList.MoveToRow(&rows, row)) listed += std::wstring(rows.GetField(7).GetText().Text()) + L" ";
        EXPECT_EQ(expected, listed);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductIdTest, NewProductTakesTheNextIdOfTheTemplate) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    // The highest existing ID is the template: its letter and its four-digit width are kept, and
    // the number goes up by one.
    data.Product(L"P0007");
    data.Commit();
    g_formProductList.ResetFilter();
    ASSERT_TRUE(g_rsProductList.AddNew());
    g_formProductList.InitNewRecord();
    EXPECT_STREQ(L"P0008", g_rsProductList.GetField(CDbfProduct::kIdProduct).GetText().Text());
    // The second new row must count the first one, although nothing was committed in between.
    // Otherwise both would get P0008.
    ASSERT_TRUE(g_rsProductList.AddNew());
    g_formProductList.InitNewRecord();
    EXPECT_STREQ(L"P0009", g_rsProductList.GetField(CDbfProduct::kIdProduct).GetText().Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

// Each caller's options, and what its picker lists under one condition.
TEST(ProductSelectTest, FiltersOfEachCallerConfiguration) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    Catalogue(data);
    // The client ID matches the client whose listing Catalogue wrote, so this picker shows A1 and
    // B1 of the plain goods.
    static const wchar_t kClient[] = L"K1";
    // The order type's letters and the open document's price list (null: none open) of a case.
    std::wstring orderType;
    // Both this and the order type are captured by reference in the cases. A case changes them in
    // its setUp, and they reach the order module only when the loop opens the order afterwards.
    const wchar_t* documentList = nullptr;
    RegisteredOrderModule orders;
    Stock stock;

    enum Caller { kReclamation, kQuickEntry, kProposal, kPriceListItems, kStockDocument };
    struct Case {
        const char* what;
        Caller caller;
        // Runs on the finished picker, after its selection was loaded and before it is listed, so
        // a case can set search text and groups as well as the global switches.
        std::function<void(CFormProductSelect&)> setUp;
        const wchar_t* listed;
    };
    const auto none = [](CFormProductSelect&) {};
    // The expected lists follow from Catalogue by intersection. For group G2 in the stock
    // document: G2 holds B1, SV and SET, stock S1 leaves B1 and SV, and dropping services leaves
    // B1.
    const Case cases[] = {
        {"everything", kReclamation, none, L"A1 A2 B1 CAT SET SV "},
        {"the client's listing; sets and services pass", kQuickEntry, none, L"A1 B1 SET SV "},
        {"services left out, stock S1 only", kStockDocument, none, L"A1 B1 "},
        {"proposals list everything", kProposal, none, L"A1 A2 B1 CAT SET SV "},
        {"price-list items list everything", kPriceListItems, none, L"A1 A2 B1 CAT SET SV "},
        {"hide unavailable without a stock module", kQuickEntry,
         [](CFormProductSelect&) { OrderHideSwitches().hideUnavailable = 1; }, L"A1 B1 SET SV "},
        {"hide unavailable through the stock module", kProposal,
         [&](CFormProductSelect&) {
             // Without a registered module the switch has no effect, as the case before shows.
             // With it, the products lacking a row in S1 go: A2, CAT and SET.
             RegisterStockModule(&stock);
             OrderHideSwitches().hideUnavailable = 1;
         },
         L"A1 B1 SV "},
        {"hide not in the document's price list", kProposal,
         [&](CFormProductSelect&) {
             // The price list has A1 and CAT. CAT stays because a proposal has no client's listing
             // to narrow it.
             documentList = L"PL";
             OrderHideSwitches().hideNotInPriceList = 1;
         },
         L"A1 CAT "},
        {"hide not in price list, no document list", kQuickEntry,
         [&](CFormProductSelect&) { OrderHideSwitches().hideNotInPriceList = 1; }, L""},
        {"toggles off in the price-list items", kPriceListItems,
         [&](CFormProductSelect&) {
             // Price list and switch are the same as in the proposal case, but this picker is
             // built with 0 as its fourth argument and ignores the switch.
             documentList = L"PL";
             OrderHideSwitches().hideNotInPriceList = 1;
         },
         L"A1 A2 B1 CAT SET SV "},
        {"order type with option B: category goods", kQuickEntry,
         [&](CFormProductSelect&) { orderType = L"NNB"; }, L"SET "},
        {"order type with option O: no category goods", kQuickEntry,
         [&](CFormProductSelect&) { orderType = L"NNO"; }, L"A1 B1 SET SV "},
        {"option B ignored without the category option", kReclamation,
         [&](CFormProductSelect&) { orderType = L"NNB"; }, L"A1 A2 B1 CAT SET SV "},
        {"search text on the name", kQuickEntry,
         [](CFormProductSelect& p) {
             // The search ignores case, so "a*" finds A1. A2 would match as well, but it isn't in
             // the client's listing.
             p.m_searchColumn = CDbfProduct::kName;
             p.m_searchText = L"a*";
         },
         L"A1 "},
        {"search text \"*\" is no search", kQuickEntry,
         [](CFormProductSelect& p) {
             p.m_searchColumn = CDbfProduct::kName;
             p.m_searchText = L"*";
         },
         L"A1 B1 SET SV "},
        {"group level 1", kReclamation, [](CFormProductSelect& p) { p.SelectGroup(1, L"G1"); }, L"A1 A2 CAT "},
        {"group level 2", kReclamation, [](CFormProductSelect& p) { p.SelectGroup(2, L"H1"); }, L"A1 B1 "},
        {"group level 3", kReclamation, [](CFormProductSelect& p) { p.SelectGroup(3, L"K1"); }, L"A1 B1 "},
        {"group level 4", kReclamation, [](CFormProductSelect& p) { p.SelectGroup(4, L"L1"); }, L"A1 "},
        {"groups of levels 1 and 2", kReclamation,
         [](CFormProductSelect& p) {
             // Groups on different levels must both hold. G1 gives A1, A2 and CAT, H1 gives A1 and
             // B1, and A1 is the product they share.
             p.SelectGroup(1, L"G1");
             p.SelectGroup(2, L"H1");
         },
         L"A1 "},
        {"a group in the multiple picker", kProposal, [](CFormProductSelect& p) { p.SelectGroup(2, L"H2"); }, L"A2 "},
        {"group and stock together", kStockDocument, [](CFormProductSelect& p) { p.SelectGroup(1, L"G2"); }, L"B1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a setUp may have changed goes back to its start before the next picker is
        // built, so the cases don't depend on their order.
        orderType = L"NN";
        documentList = nullptr;
        OrderHideSwitches() = OrderHideFlags();
        RegisterStockModule(nullptr);
        CFormProductSelect* picker = nullptr;
        // The argument lists stand for the places the picker is opened from. The second argument
        // chooses the single picker, the third a stock. Proposal and price-list items differ in
        // the fourth alone, which decides whether the hide switches count. Quick entry is the one
        // passing 1 last, and there the order type's letters change the list.
        switch (c.caller) {
        case kReclamation: picker = new CFormProductSelect(nullptr, 1, nullptr, 0, 0, 1, 0); break;
        case kQuickEntry: picker = new CFormProductSelect(kClient, 1, nullptr, 1, 0, 1, 1); break;
        case kProposal: picker = new CFormProductSelect(nullptr, 0, nullptr, 1, 0, 1, 0); break;
        case kPriceListItems: picker = new CFormProductSelect(nullptr, 0, nullptr, 0, 0, 1, 0); break;
        case kStockDocument: picker = new CFormProductSelect(nullptr, 0, L"S1", 0, 1, 0, 0); break;
        }
        // Multiple pickers need their selection loaded before setUp runs and before they are
        // listed; single pickers read the products directly.
        if (!picker->IsSingle()) picker->LoadSelection(nullptr, 0, -1, 1);
        c.setUp(*picker);
        // Opened after setUp, because the case may just have changed the order type or the
        // document's price list.
        orders.Open(orderType.c_str(), documentList);
        EXPECT_EQ(c.listed, Listed(*picker));
        delete picker;
    }
    // The module is a local object, so its registration must end before it goes out of scope.
    RegisterStockModule(nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductSelectTest, HierarchicalGroupsWhileTheSecondTableIsEmpty) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    // D and F have no parent and form the upper level; the other three name one of them. All five
    // live in the first group table, while the second stays empty, and that emptiness is what
    // makes the picker treat the first table as a hierarchy.
    Group(data, g_dbfGroup1, L"D");
    Group(data, g_dbfGroup1, L"F");
    Group(data, g_dbfGroup1, L"D-01", L"D");
    Group(data, g_dbfGroup1, L"D-02", L"D");
    Group(data, g_dbfGroup1, L"F-01", L"F");
    // Products carry the ID of the sub-group, never that of D or F. Listing them under D therefore
    // works only through the parent.
    Item(data, L"X1", L"", L"D-01");
    Item(data, L"X2", L"", L"D-02");
    Item(data, L"Y1", L"", L"F-01");
    data.Commit();
    auto ids = [](CRecordsetMaster& groups) {
        std::wstring listed;
        // Walks the level in its own order, so the comparison checks the order as well as the
        // members. Field 7 holds the group's ID.
        for (bool on = groups.MoveFirst(true); on; on = groups.MoveNext(true))
            listed += std::wstring(groups.GetField(7).GetText().Text()) + L" ";
        return listed;
    };
    {
        CFormProductSelect picker(nullptr, 1, nullptr, 0, 0, 1, 0);
        picker.SetupGroupLevels();
        EXPECT_TRUE(picker.IsHierarchical(2));
        EXPECT_EQ(L"D F ", ids(picker.LevelGroups(1)));
        // Level 2 stays empty until a parent is chosen, then offers just that parent's children.
        EXPECT_EQ(L"", ids(picker.LevelGroups(2)));
        picker.SelectGroup(1, L"D");
        EXPECT_EQ(L"D-01 D-02 ", ids(picker.LevelGroups(2)));
        // In a hierarchy the second level filters on the product's first group column, since the
        // sub-group IDs are stored there.
        EXPECT_EQ(CDbfProduct::kGroup1, picker.LevelColumn(2));
        // Choosing D takes in its children D-01 and D-02 although no product has D itself. Y1
        // stays out because F-01 belongs to F.
        EXPECT_EQ(L"X1 X2 ", Listed(picker));
        picker.SelectGroup(2, L"D-02");
        EXPECT_EQ(L"X2 ", Listed(picker));
    }
    // Sub-groups filled into the second table: the next picker has four plain levels.
    Group(data, g_dbfGroup2, L"H1");
    data.Commit();
    CFormProductSelect picker(nullptr, 1, nullptr, 0, 0, 1, 0);
    picker.SetupGroupLevels();
    EXPECT_FALSE(picker.IsHierarchical(2));
    EXPECT_EQ(CDbfProduct::kGroup2, picker.LevelColumn(2));
    // With a row in the second table the parents no longer matter, and level 1 offers all five
    // groups, sub-groups among them.
    EXPECT_EQ(L"D F D-01 D-02 F-01 ", ids(picker.LevelGroups(1)));
    EXPECT_TRUE(boxes.Shown().empty());
}

// The caller fills the product and the typed quantity of a stock document line.
void FillStockLine(CFormWnd*, CRecordset* target, CRecordset* product, CRecordset* selection) {
    // The callback supplies all the fields that identify a line: stock, document, product and
    // quantity. The product ID comes from the product cursor, the quantity from the selection
    // cursor, since that is where the typed number is kept.
    target->GetField(7).SetText(L"S1");
    target->GetField(8).SetText(L"SI01");
    target->GetField(9).SetText(product->GetField(CDbfProduct::kIdProduct).GetText().Text());
    target->GetField(10).SetDouble(selection->GetField(CFormProductSelect::kSelQuantity).GetDouble());
}

void Line(SalesData& data, const wchar_t* product, const wchar_t* pcs) {
    data.Row(g_dbfStockIODetail, {{"IDStock", L"S1"}, {"IDDoc", L"SI01"}, {"IDProduct", product}, {"StockPcs", pcs}});
}

// The lines by product (appended rows come first in the master's view).
std::wstring Lines(CRecordsetMaster& lines) {
    // The map puts the lines in product order, whatever order the table gives. Quantities of one
    // product are strung together, so a second line for A1 would show up as a longer text instead
    // of being hidden.
    std::map<std::wstring, std::wstring> byProduct;
    for (bool on = lines.MoveFirst(true); on; on = lines.MoveNext(true))
        byProduct[lines.GetField(9).GetText().Text()] += lines.GetField(10).GetText().Text();
    std::wstring text;
    for (const auto& [product, pcs] : byProduct) text += product + L"=" + pcs + L" ";
    return text;
}

TEST(ProductSelectTest, SelectionRoundTripIntoTheCallersTable) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    Catalogue(data);
    Line(data, L"A1", L"1");
    Line(data, L"B1", L"2");
    data.Commit();
    const std::wstring file = data.File(L"stockio_det.dbf");
    // Taken after the commit, so it is the state on disk that a cancelled picker must leave byte
    // for byte.
    const std::string before = FileBytes(file);
    CRecordsetMaster lines(&g_dbfStockIODetail);

    {  // Cancel: the caller's table stays as it was, and the selection file is empty again.
        CFormProductSelect picker(nullptr, 0, L"S1", 0, 1, 0, 0);
        // Column 9 of the caller's table holds the product and column 10 the quantity. Rows found
        // there start out ticked, with their quantity filled in.
        picker.LoadSelection(&lines, 9, 10, 0);
        EXPECT_EQ(L"A1 B1 ", Listed(picker));
        // Columns can be moved, so the quantity column, number 20, is looked up by position. The 7
        // goes into the selection alone, because ApplySelection is never called in this block.
        picker.SetCellText(0, picker.m_columns.FindPosition(20), L"7");
    }
    EXPECT_EQ(before, FileBytes(file));
    // Checked after the block, because the file is emptied when the picker goes. Rows left behind
    // would mix into the next selection.
    EXPECT_EQ(0, g_dbfSelectProduct.FileRowCount());

    {
    CFormProductSelect picker(nullptr, 0, L"S1", 0, 1, 0, 0);
    picker.LoadSelection(&lines, 9, 10, 0);
    const std::wstring loaded = Listed(picker);
    ASSERT_EQ(L"A1 B1 ", loaded);
    CRecordset selection(&picker.Selection());
    // Row 1 is B1, whose line in the caller's table has quantity 2. Tick and quantity were both
    // taken over from it.
    ASSERT_TRUE(picker.MoveToRow(&selection, 1));
    EXPECT_EQ(1, selection.GetField(CFormProductSelect::kSelTicked).GetInt());
    EXPECT_DOUBLE_EQ(2.0, selection.GetField(CFormProductSelect::kSelQuantity).GetDouble());

    // Sorted the other way round in between: rows are still found by their products.
    picker.SortByColumn(picker.m_columns.FindPosition(1), CFormRecordsetFilter::kSortDescending, -1);
    ASSERT_EQ(L"B1 A1 ", Listed(picker));
    const int quantity = picker.m_columns.FindPosition(20);
    ASSERT_GE(quantity, 0);
    // After the descending sort row 0 is B1 and row 1 is A1. An erased quantity removes the tick,
    // and a typed one sets it.
    picker.SetCellText(0, quantity, L"");     // B1: erased, unticked
    // The comma is read as a decimal separator, so this gives 2.5 and not 25 or 2.
    picker.SetCellText(1, quantity, L"2,5");  // A1: a fraction, ticked
    ASSERT_TRUE(picker.MoveToRow(&selection, 1));
    EXPECT_EQ(1, selection.GetField(CFormProductSelect::kSelTicked).GetInt());
    EXPECT_DOUBLE_EQ(2.5, selection.GetField(CFormProductSelect::kSelQuantity).GetDouble());
    ASSERT_TRUE(picker.MoveToRow(&selection, 0));
    EXPECT_EQ(0, selection.GetField(CFormProductSelect::kSelTicked).GetInt());
    // Carries the selection back by product, column 9 again. A1's existing line changes from 1 to
    // 2.5, and the line of the unticked B1 is deleted.
    picker.ApplySelection(nullptr, &FillStockLine, &lines, 9);
    EXPECT_EQ(L"A1=2.500 ", Lines(lines));
    }

    // Ticking a product not yet in the table adds a line the callback fills.
    CFormProductSelect again(nullptr, 0, L"S1", 0, 1, 0, 0);
    // B1 has no line any more, so it loads unticked but is still offered, because stock S1 has it.
    again.LoadSelection(&lines, 9, 10, 0);
    ASSERT_EQ(L"A1 B1 ", Listed(again));
    // Typing 3 in row 1 ticks B1. A1 keeps the quantity loaded from its line, so applying leaves
    // it at 2.500.
    again.SetCellText(1, again.m_columns.FindPosition(20), L"3");
    again.ApplySelection(nullptr, &FillStockLine, &lines, 9);
    EXPECT_EQ(L"A1=2.500 B1=3.000 ", Lines(lines));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductSelectTest, GroupChoicesAndSwitchesListWhatAFreshPickerLists) {
    // The picker keeps its rows before the groups while groups are chosen; whatever it kept, each
    // step must list what a picker opened with the same choices lists.
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    Catalogue(data);
    RegisteredOrderModule orders;
    // The document has a price list, so the switch has something to compare with. Without one it
    // would empty the list and the later steps would prove little.
    orders.Open(L"NN", L"PL");
    OrderHideSwitches() = OrderHideFlags();
    static const wchar_t kClient[] = L"K1";
    // Mirrors the groups chosen so far, one per level with an empty string for none, so a new
    // picker can be given the same choices.
    std::wstring groups[4];
    CFormProductSelect picker(kClient, 1, nullptr, 1, 0, 1, 0);
    // The comparison picker is built from nothing at each step. It needs no copy of the hide
    // switch, because OrderHideSwitches() is shared by all pickers.
    const auto fresh = [&] {
        CFormProductSelect other(kClient, 1, nullptr, 1, 0, 1, 0);
        for (int level = 1; level <= 4; ++level)
            if (!groups[level - 1].empty()) other.SelectGroup(level, groups[level - 1].c_str());
        return Listed(other);
    };
    struct Step {
        // The steps choose, change and drop groups with the switch turned on and off in between.
        // The first four, by the catalogue: G1 gives A1, H1 added still A1, G2 with H1 gives B1,
        // and dropping H1 gives B1, SET and SV.
        int level;  // 0: the "only products in the price list" switch, -1: the clear-filter command
        const wchar_t* id;
    } steps[] = {{1, L"G1"}, {2, L"H1"}, {1, L"G2"}, {2, L""},     {0, nullptr}, {1, L"G1"},
                 {4, L"L1"}, {0, nullptr}, {1, L"G2"}, {-1, nullptr}, {1, L"G1"}, {1, L""}};
    // Listed once before the first step, so the picker already has rows it may have kept when the
    // first group is chosen.
    EXPECT_EQ(L"A1 B1 SET SV ", Listed(picker));
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        if (step.level > 0) {
            // An empty ID drops the choice on that level. The mirror has to follow, or the new
            // picker would be given other groups.
            groups[step.level - 1] = step.id;
            picker.SelectGroup(step.level, step.id);
        } else if (step.level == 0) {
            picker.OnCommand(CFormProductSelect::kCmdHideNotInPriceList, 0);
        } else {
            // The clear-filter command drops the groups on all levels, so the mirror is emptied
            // with it.
            for (std::wstring& id : groups) id.clear();
            picker.OnCommand(CFormRecordsetFilter::kCmdClearFilter, 0);
        }
        EXPECT_EQ(fresh(), Listed(picker));
    }
    OrderHideSwitches() = OrderHideFlags();
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductSelectTest, MarkAllTicksOnlyTheChosenGroupAndLongGroupIdsStillFilter) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    Catalogue(data);
    // Thirteen characters, more than the ten the selection file keeps of a group ID. Catalogue has
    // committed already, so the two extra rows need a commit of their own.
    Group(data, g_dbfGroup1, L"LONGGROUP-123");
    Item(data, L"LG", L"", L"LONGGROUP-123");
    data.Commit();
    CFormProductSelect picker(nullptr, 0, nullptr, 0, 0, 1, 0);
    picker.LoadSelection(nullptr, 0, -1, 1);
    picker.SelectGroup(1, L"G1");
    ASSERT_EQ(L"A1 A2 CAT ", Listed(picker));
    // Marks the rows shown at that moment. The filter is lifted afterwards, so ticks on rows it
    // had hidden would be seen.
    picker.OnCommand(CFormProductSelect::kCmdMarkAll, 0);
    picker.SelectGroup(1, L"");
    ASSERT_EQ(L"A1 A2 B1 CAT LG SET SV ", Listed(picker));
    std::wstring ticked;
    CRecordset rows(&picker.Selection());
    // Goes over the unfiltered list, so a tick that strayed to B1, LG, SET or SV would appear in
    // the text.
    for (int row = 0; row < picker.GetRowCount(); ++row)
        if (picker.MoveToRow(&rows, row) && rows.GetField(CFormProductSelect::kSelTicked).GetInt())
            ticked += std::wstring(rows.GetField(CFormProductSelect::kSelProduct).GetText().Text()) + L" ";
    EXPECT_EQ(L"A1 A2 CAT ", ticked);

    // The twelve-character group ID is cut in the selection file: no name, but the filter works.
    picker.SelectGroup(1, L"LONGGROUP-123");
    ASSERT_EQ(L"LG ", Listed(picker));
    ASSERT_TRUE(picker.MoveToRow(&rows, 0));
    // The row holds the first ten characters, while the filter was given all thirteen. LG is still
    // found, so the filter can't rest on comparing this shortened field with the full ID.
    EXPECT_STREQ(L"LONGGROUP-", rows.GetField(CFormProductSelect::kSelGroup1).GetText().Text());
    const int groupColumn = picker.m_columns.FindPosition(12);
    ASSERT_GE(groupColumn, 0);
    // No group has the ID "LONGGROUP-", so the name lookup finds nothing and the cell stays blank.
    EXPECT_STREQ(L"", picker.GetCellText(0, groupColumn, 0)->Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductSelectTest, HideSwitchesPersistAcrossPickers) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    Catalogue(data);
    {
        CFormProductSelect picker(L"K1", 1, nullptr, 1, 0, 1, 1);
        // Exchanges the stored settings first, as an opened window would. The store is still
        // empty, so both switches start at 0 and one command turns each of them on.
        picker.ExchangeData(0);
        picker.OnCommand(CFormProductSelect::kCmdHideUnavailable, 0);
        picker.OnCommand(CFormProductSelect::kCmdHideNotInPriceList, 0);
    }
    // The switches are kept under the order detail form's path, not under one of the picker's own.
    EXPECT_EQ(L"1", settings.store.values[L"Forms\\form_order_detail\\HideUnavailable"]);
    EXPECT_EQ(L"1", settings.store.values[L"Forms\\form_order_detail\\HideNotInPriceList"]);
    // The switches in memory are cleared, so a 1 seen later must have been read from the store.
    OrderHideSwitches() = OrderHideFlags();
    {
        // A picker without the toggles reads them and never clears them.
        CFormProductSelect plain(nullptr, 1, nullptr, 0, 0, 1, 0);
        plain.ExchangeData(0);
        // Saving and cancelling are the two steps at which a picker that doesn't offer the
        // switches could write zeros over the stored values.
        plain.PersistSettings(1);
        plain.OnCommand(IDCANCEL, 0);
    }
    EXPECT_EQ(L"1", settings.store.values[L"Forms\\form_order_detail\\HideUnavailable"]);
    CFormProductSelect next(L"K1", 1, nullptr, 1, 0, 1, 1);
    next.ExchangeData(0);
    EXPECT_EQ(1, OrderHideSwitches().hideUnavailable);
    EXPECT_EQ(1, OrderHideSwitches().hideNotInPriceList);
    EXPECT_EQ(L"", Listed(next));  // no document price list: nothing has a price
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductRowStyleTest, ColoursFromGroupsThenFlags) {
    MessageBoxRecorder boxes;
    SalesData data;
    // A group's value is a text colour and then a background, both as #RRGGBB, the second
    // optional. TXT has just the text colour, and "red" isn't in this form and gives no colour at
    // all.
    Group(data, g_dbfGroup1, L"RED", L"", L"#FF0000#FFFFFF");
    Group(data, g_dbfGroup1, L"TXT", L"", L"#0000FF");
    Group(data, g_dbfGroup1, L"BAD", L"", L"red");
    Group(data, g_dbfGroup2, L"BG", L"", L"#00FF00#000080");
    // Text and background are settled apart. Group 1 comes first and group 2 fills what is
    // missing: TXT with BG takes blue text from the first and 0,0,128 as background from the
    // second. Flags come last. The expected colour is ignored where its has-field is false, so the
    // zeros there are fillers.
    const struct {
        const wchar_t* flags;
        const wchar_t* g1;
        const wchar_t* g2;
        bool listOnly;
        bool hasText;
        COLORREF text;
        bool hasBackground;
        COLORREF background;
    } cases[] = {
        {L"", L"RED", L"", false, true, RGB(255, 0, 0), true, RGB(255, 255, 255)},
        {L"S", L"RED", L"BG", false, true, RGB(255, 0, 0), true, RGB(255, 255, 255)},
        {L"", L"TXT", L"BG", false, true, RGB(0, 0, 255), true, RGB(0, 0, 128)},  // Group2 fills the gap
        {L"S", L"", L"", false, true, RGB(0, 136, 0), false, 0},
        {L"B", L"BAD", L"", true, true, RGB(0, 136, 0), false, 0},
        {L"V", L"", L"", false, true, RGB(0, 0, 160), false, 0},
        {L"T", L"", L"", false, true, RGB(160, 0, 0), false, 0},
        {L"M", L"", L"", true, true, RGB(160, 0, 0), false, 0},
        {L"R", L"", L"", false, true, RGB(160, 0, 0), false, 0},
        {L"", L"", L"", false, false, 0, false, 0},
        // A text colour but no background: the picker's flags still colour the text,
        // the product list's do not.
        {L"S", L"TXT", L"", false, true, RGB(0, 136, 0), false, 0},
        {L"S", L"TXT", L"", true, true, RGB(0, 0, 255), false, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The ID is made from the case's position, P0, P1 and so on. The checking loop counts
        // again from zero, so both loops must go through the cases in the same order.
        const std::wstring id = L"P" + std::to_wstring(n++);
        Item(data, id.c_str(), c.flags, c.g1, c.g2);
    }
    data.Commit();
    CRecordsetMaster products(&g_dbfProduct);
    n = 0;
    for (const auto& c : cases) {
        const std::wstring id = L"P" + std::to_wstring(n++);
        SCOPED_TRACE(testing::PrintToString(id));
        ASSERT_TRUE(products.Find(id.c_str(), CDbfProduct::kIdProduct));
        // listOnly chooses between the product list's rule and the picker's. They part on S with
        // group TXT: the picker turns the text green, the list keeps the group's blue.
        const ProductColours colours = GetProductColours(products, g_rsGroup1, g_rsGroup2, c.listOnly);
        EXPECT_EQ(c.hasText, colours.hasText);
        if (c.hasText) {
            EXPECT_EQ(c.text, colours.text);
        }
        EXPECT_EQ(c.hasBackground, colours.hasBackground);
        if (c.hasBackground) {
            EXPECT_EQ(c.background, colours.background);
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(ProductRowStyleTest, StockCells) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    Catalogue(data);
    // Quantities are rounded to three decimals and trailing zeros dropped, so 3 shows no decimal
    // point at all. 0.1234 goes down to 0.123, and 1.0005, halfway between two results, must go up
    // to 1.001.
    const struct {
        double pcs;
        const wchar_t* text;
    } numbers[] = {{2.5, L"2.5"}, {3, L"3"}, {0.1234, L"0.123"}, {-1.25, L"-1.25"}, {0, L"0"}, {1.0005, L"1.001"}};
    for (const auto& c : numbers) EXPECT_STREQ(c.text, FormatStockQuantity(c.pcs).Text()) << c.pcs;

    Stock stock;
    RegisterStockModule(&stock);
    CFormProductSelect picker(nullptr, 1, nullptr, 0, 0, 1, 0);
    // Called for its effect, not its result: it applies the filters, and the rows must be there
    // before cells can be read.
    Listed(picker);
    CRecordset row(&picker.Products());
    // Finds the row by product ID and formats the cell the way the grid shows it. A product that
    // isn't listed gives "?", which can't be taken for the empty cell expected of A2.
    auto cell = [&](const wchar_t* id, int column) {
        for (int r = 0; r < picker.GetRowCount(); ++r)
            if (picker.MoveToRow(&row, r) && row.GetField(CDbfProduct::kIdProduct).GetText().Equals(id))
                return std::wstring(picker.FormatCellText(&row, &row, picker.m_columns.FindPosition(column)).Text());
        return std::wstring(L"?");
    };
    // Both go in at position 0, so the second insert pushes column 17 to position 1. The cell
    // helper looks positions up by column number and isn't affected.
    picker.m_columns.InsertColumnAt(0, 17);
    picker.m_columns.InsertColumnAt(0, 18);
    EXPECT_EQ(L"2.5", cell(L"A1", 17));
    EXPECT_EQ(L"3", cell(L"B1", 17));
    EXPECT_EQ(L"", cell(L"A2", 17));  // no row in the central stock
    EXPECT_EQ(L"4", cell(L"A2", 18));
    // Ends the registration while the local module still exists; no later lookup may reach it.
    RegisterStockModule(nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace

namespace {

// A scanned code selects the product's row in the list: by the product's own code and by a code
// only the bar-code table holds, after a reload and again after the list was filtered anew.
TEST(ProductListTest, ScannedCodesFindTheirProducts) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    data.Row(g_dbfProduct, {{"IDProduct", L"A"}, {"Name", L"A"}, {"Code", L"8590001"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"B"}, {"Name", L"B"}, {"Code", L"8590002"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"C"}, {"Name", L"C"}, {"Code", L"8590003"}});
    // C and A each get a further code that isn't in the product table, so finding them by it has
    // to go through the bar-code table.
    data.Row(g_dbfBarCode, {{"IDProduct", L"C"}, {"Code", L"4000555"}, {"Pcs", L"6"}});
    data.Row(g_dbfBarCode, {{"IDProduct", L"A"}, {"Code", L"4000111"}, {"Pcs", L"1"}});
    data.Commit();
    CFormProductList& list = g_formProductList;
    ASSERT_EQ(1, list.Reload());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "after a re-filter" : "after a reload");
        list.ApplyColumnFilters(false);
        // The calls return row numbers, so the order must be fixed: descending makes C row 0, B
        // row 1 and A row 2.
        list.SortByColumn(0, CFormRecordsetFilter::kSortDescending, -1);  // C B A
        EXPECT_EQ(1, list.LocateScannedCode(L"8590002"));
        EXPECT_EQ(0, list.LocateScannedCode(L"4000555"));
        // The "(01)" prefix and the leading zero are dropped, which leaves 4000111, a code of A
        // that only the bar-code table has.
        EXPECT_EQ(2, list.LocateScannedCode(L"(01)04000111"));
        // An unknown code gives -1, which can't be mistaken for row 0.
        EXPECT_EQ(-1, list.LocateScannedCode(L"999"));
        // The lookup goes through a sort slot of the shared bar-code recordset. After a search the
        // slot must be valid and sorted by column 8, in the first round as well as after the
        // filter was applied anew.
        const SortSlot& byCode = g_rsBarCode.Slot(CFormProductList::kSlotByCode);
        EXPECT_TRUE(byCode.IsValid() && byCode.key == ColumnKey(8));
        // Drops the filter so that the second round has to build its rows again, and leaves the
        // global list without one for later tests.
        list.ResetFilter();
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// Each cell of a row takes the row's colours; a group's colour or a product changed between two
// paints shows at the next one.
TEST(ProductListTest, CellColoursFollowChangedGroupsAndProducts) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;
    Group(data, g_dbfGroup1, L"G1", L"", L"#FF0000#FFFFFF");
    Item(data, L"P1", L"", L"G1");
    Item(data, L"P2", L"", L"G1");
    Item(data, L"P3", L"V", L"");
    data.Commit();
    CFormProductList& list = g_formProductList;
    ASSERT_EQ(1, list.Reload());
    list.ApplyColumnFilters(false);
    list.SortByColumn(0, CFormRecordsetFilter::kSortAscending, -1);
    // Reads the first three cells of a row as they would be painted. The list's own cursor is
    // moved first, because GetCellStyle works on the row it stands on. If the row can't be reached
    // the result is empty and matches none of the expected sets.
    const auto colours = [&](int row) {
        std::vector<std::pair<COLORREF, COLORREF>> cells;
        if (!list.MoveToRow(&list.Cursor(), row)) return cells;
        for (int position = 0; position < 3; ++position) {
            // A new style for each cell, so a colour set for one position can't pass for the next
            // one's.
            CFormRecordsetFilter::CellStyle style;
            list.GetCellStyle(L"", position, &style);
            cells.emplace_back(style.text, style.background);
        }
        return cells;
    };
    using Cells = std::vector<std::pair<COLORREF, COLORREF>>;
    const Cells red(3, {RGB(255, 0, 0), RGB(255, 255, 255)}), green(3, {RGB(0, 255, 0), 0}),
        blue(3, {RGB(0, 0, 160), 0}), flagGreen(3, {RGB(0, 136, 0), 0});
    // Rows are asked for out of order, last one first, so a colour carried over from the row
    // painted before would be noticed.
    EXPECT_EQ(blue, colours(2));
    EXPECT_EQ(red, colours(0));
    EXPECT_EQ(red, colours(1));
    // The group is changed through a separate recordset master, not through the list, and the list
    // isn't reloaded. The next read has to notice the change by itself.
    CRecordsetMaster groups(&g_dbfGroup1);
    ASSERT_TRUE(groups.Find(L"G1", ColumnKey(7)));
    // The new value has no background, so the white must vanish along with the red. That is the 0
    // in the expected green cells.
    groups.GetField(9).SetText(L"#00FF00");
    ASSERT_TRUE(groups.Update());
    EXPECT_EQ(green, colours(1));
    EXPECT_EQ(green, colours(0));
    CRecordsetMaster products(&g_dbfProduct);
    ASSERT_TRUE(products.Find(L"P1", ColumnKey(CDbfProduct::kIdProduct)));
    // P1 loses its group and gets the flag S, so its colour now comes from the flags. P2 still has
    // G1 and must keep the group's green.
    products.GetField(CDbfProduct::kGroup1).SetText(L"");
    products.GetField(CDbfProduct::kFlags).SetText(L"S");
    ASSERT_TRUE(products.Update());
    EXPECT_EQ(flagGreen, colours(0));
    EXPECT_EQ(green, colours(1));
    EXPECT_TRUE(boxes.Shown().empty());
}

// Typing narrows the kept sorted whole without testing the list's own criterion on its rows again:
// another representative's products must stay out all the same, and the recordset's criteria must
// still describe the view for whatever builds from them next.
TEST(ProductListTest, TypedFiltersListOnlyTheProductsTheRepresentativeMaySee) {
    MessageBoxRecorder boxes;
    SettingsScope settings;
    SalesData data;  // logged in as representative R1
    // The third column names the representative: "*" is open to all, R1 is the one logged in. P3
    // and P5 belong to R2 and carry names that match several of the typed texts, so they would
    // turn up if the list's own criterion were skipped.
    const wchar_t* const rows[][3] = {{L"P1", L"Mleko", L"*"},       {L"P2", L"Mleko plnotučné", L"R1"},
                                      {L"P3", L"Mleko", L"R2"},      {L"P4", L"Máslo", L"*"},
                                      {L"P5", L"Mleko kozí", L"R2"}, {L"P6", L"Sýr", L"R1"}};
    for (const auto& row : rows) data.Row(g_dbfProduct, {{"IDProduct", row[0]}, {"Name", row[1]}, {"AID", row[2]}});
    data.Commit();
    CFormProductList& list = g_formProductList;
    ASSERT_EQ(1, list.Reload());
    list.ApplyColumnFilters(false);
    list.SortByColumn(0, CFormRecordsetFilter::kSortAscending, -1);
    GridColumn* name = list.m_columns.GetColumn(list.m_columns.FindPosition(1));
    ASSERT_NE(nullptr, name);
    const auto shown = [&] {
        // A cursor of its own, so reading the rows doesn't move the list's.
        CRecordset cursor(list.Master());
        std::wstring ids;
        for (int row = 0; row < list.GetRowCount(); ++row)
            if (list.MoveToRow(&cursor, row)) ids += std::wstring(cursor.GetField(CDbfProduct::kIdProduct).GetText().Text()) + L" ";
        return ids;
    };
    // Goes over the whole product table, unfiltered, and asks the list's criteria about each row.
    // This shows that the criteria alone describe the view, apart from the rows the list has kept.
    const auto passingCriteria = [&] {
        CRecordsetMaster all(&g_dbfProduct);
        std::wstring ids;
        for (bool on = all.MoveFirst(); on && all.IsOnRow(); on = all.MoveNext())
            if (g_rsProductList.IsMatch(&all)) ids += std::wstring(all.GetField(CDbfProduct::kIdProduct).GetText().Text()) + L" ";
        return ids;
    };
    const struct {
        // Reloading happens while the previous step's text is still in the filter, so the whole is
        // rebuilt under one text and then narrowed by another.
        bool reload;  // the sorted whole is built again first, by the keystroke
        const wchar_t* typed;
        // The text may stand anywhere in the name and case is ignored: "s" finds Sýr and also
        // Máslo. Going from "mleko p" back to "ml" widens the list, so P1 has to come back.
        const wchar_t* listed;
    } steps[] = {{false, L"", L"P1 P2 P4 P6 "}, {false, L"m", L"P1 P2 P4 "}, {false, L"ml", L"P1 P2 "},
                 {false, L"mleko p", L"P2 "},    {false, L"ml", L"P1 P2 "},    {false, L"k", L"P1 P2 "},
                 {true, L"m", L"P1 P2 P4 "},     {false, L"s", L"P4 P6 "},     {true, L"", L"P1 P2 P4 P6 "}};
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << (step.reload ? "reloaded, " : "") << "\"" << step.typed << "\"");
        if (step.reload) {
            ASSERT_EQ(1, list.Reload());
        }
        // lstrcpynW takes the buffer's size in characters, ends the text with a zero and cuts what
        // doesn't fit, so the filter buffer can't overflow.
        lstrcpynW(name->filterText, step.typed, static_cast<int>(std::size(name->filterText)));
        list.ApplyColumnFilters(true);
        EXPECT_EQ(step.listed, shown());
        // Rows shown and rows passing the criteria must be the same. The list alone could look
        // right while the criteria left behind were too wide or out of date.
        EXPECT_EQ(step.listed, passingCriteria());
    }
    // The global list keeps its column's filter text, so it is emptied and applied once more;
    // otherwise later tests would start with a narrowed list.
    name->filterText[0] = 0;
    list.ApplyColumnFilters(true);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
