// The client card's "Ceníky" page over the real price engine: a branch
// without its own list shows its organisation's prices, each price names the
// list it was found in, the two recursion boxes reach the engine's base-list
// and unit-product branches, the listing box keeps to the client's listed
// products; without the engine registered every product shows, unpriced.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clients/ClientLinks.h"
#include "clients/FormClientDetail.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "products/ClientPriceQueries.h"
#include "products/ModPriceList.h"
#include "resources/ClientIds.h"
#include "tables/ClientTables.h"
#include "tables/PriceListTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

using Page = CFormClientPriceLists;

class ClientPrices : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"BASE"}, {"Name", L"Základní"}});
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"VO"}, {"IDPriceListBase", L"BASE"},
                                  {"Coefficient", L"0"}, {"Offset", L"0"}, {"Name", L"Velkoobchod"}});
        data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"SL"}, {"Name", L"Sleva"}});
        data.Product(L"A");
        data.Product(L"B");
        data.Product(L"U");
        data.Product(L"C", L"", L"U", L"6");  // a package of six U
        data.Product(L"10");
        data.Product(L"9");
        Price(L"VO", L"A", L"10.125");
        Price(L"BASE", L"B", L"20");
        Price(L"VO", L"U", L"2");
        data.Row(g_dbfClient, {{"IDClient", L"ORG"}, {"Name", L"Organizace"}, {"IDPriceList", L"VO"}});
        data.Row(g_dbfClient, {{"IDClient", L"POB"}, {"IDParent", L"ORG"}, {"Name", L"Pobočka"}, {"ProductList", L"1"}});
        data.Row(g_dbfProductList, {{"IDClient", L"POB"}, {"IDProduct", L"A"}, {"Number", L""}});
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        RegisterClientPriceQueries(nullptr);
        if (card.m_hWnd) DestroyWindow(card.m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        ClientListCursor.SetCriteria(-1, nullptr, 0, true);
        ClientListCursor.FreeSortSlot(-1);
    }
    void Price(const wchar_t* list, const wchar_t* product, const wchar_t* price) {
        data.Row(g_dbfPriceListDetail, {{"IDPriceList", list}, {"IDProduct", product}, {"PriceUnit", price}});
    }
    // Opens the card on the client at its "Ceníky" page.
    void OpenPrices(const wchar_t* client) {
        ASSERT_EQ(1, card.ShowRecord(client));
        PumpPendingMessages();
        const std::vector<std::wstring> tabs = TabTexts(card.MainControl());
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == L"Ceníky") {
                ASSERT_EQ(1, card.SelectPage(static_cast<int>(i), 0));
                PumpPendingMessages();
                ASSERT_TRUE(page().m_hWnd);
                return;
            }
        FAIL() << "no Ceníky tab";
    }
    Page& page() { return card.m_priceLists; }
    // Each row as "ID|ID ceník|Ceník|Cena/Jednotku", in ID order (the page keeps the last sort).
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> rows;
        for (int row = 0; row < page().GetRowCount(); ++row) {
            std::wstring line;
            for (int column : {Page::kColId, Page::kColFoundList, Page::kColFoundListName, Page::kColUnitPrice}) {
                CString* text = page().GetCellText(row, column, 1);
                if (column != Page::kColId) line += L"|";
                line += text ? text->Text() : L"?";
            }
            rows.push_back(line);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void Click(int box) {
        ASSERT_TRUE(WindowDriver().Click(GetDlgItem(page().m_hWnd, box)));
        PumpPendingMessages();
    }

    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    CFormClientDetail& card = g_formClientDetail;
};

TEST_F(ClientPrices, WithoutTheEngineEveryProductShowsUnpricedAndIdsSortAsNumbers) {
    OpenPrices(L"ORG");
    EXPECT_EQ((std::vector<std::wstring>{L"10|||", L"9|||", L"A|||", L"B|||", L"C|||", L"U|||"}), Rows());
    // The organisation's own list is the one chosen.
    EXPECT_EQ(2, SendDlgItemMessageW(page().m_hWnd, IDC_CLIENT_PRICES_LIST_COMBO, CB_GETCURSEL, 0, 0));

    // "9" before "10" only while the product list sorts IDs as numbers.
    auto before = [&](const wchar_t* first, const wchar_t* second) {
        int a = -1, b = -1;
        for (int row = 0; row < page().GetRowCount(); ++row) {
            if (page().RowProductId(row).Equals(first)) a = row;
            if (page().RowProductId(row).Equals(second)) b = row;
        }
        return a >= 0 && b >= 0 && a < b;
    };
    page().SortByColumn(Page::kColId, Page::kSortAscending, -1);
    EXPECT_TRUE(before(L"10", L"9"));
    ASSERT_TRUE(CSettingValue(L"Forms\\form_product_list", L"IDProductNumeric").SetInt(1));
    page().SortByColumn(Page::kColId, Page::kSortAscending, -1);
    EXPECT_TRUE(before(L"9", L"10"));
}

TEST_F(ClientPrices, BranchShowsItsOrganisationsPricesWhereTheyWereFound) {
    RegisterClientPriceQueriesOfEngine();
    OpenPrices(L"POB");
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page().m_hWnd, IDC_CLIENT_PRICES_BASE_LISTS));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page().m_hWnd, IDC_CLIENT_PRICES_UNITS));
    EXPECT_STREQ(L"VO", page().m_priceList.Text());
    // Exactly the products the list prices: directly, through its base list, through the unit product.
    EXPECT_EQ((std::vector<std::wstring>{L"A|VO|Velkoobchod|10.1250", L"B|BASE|Základní|20.0000",
                                         L"C|VO|Velkoobchod|12.0000", L"U|VO|Velkoobchod|2.0000"}),
              Rows());
    // The branch has no list of its own: the combo shows none chosen.
    HWND combo = GetDlgItem(page().m_hWnd, IDC_CLIENT_PRICES_LIST_COMBO);
    EXPECT_EQ(0, SendMessageW(combo, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(3, SendMessageW(combo, CB_GETCOUNT, 0, 0));  // <žádný> and the two price lists, no discount list

    // Without the base lists the product priced only there goes; the others keep their cells.
    Click(IDC_CLIENT_PRICES_BASE_LISTS);
    EXPECT_EQ((std::vector<std::wstring>{L"A|VO|Velkoobchod|10.1250", L"C|VO|Velkoobchod|12.0000",
                                         L"U|VO|Velkoobchod|2.0000"}),
              Rows());
    // Without the unit products the package priced only through its unit goes.
    Click(IDC_CLIENT_PRICES_BASE_LISTS);
    Click(IDC_CLIENT_PRICES_UNITS);
    EXPECT_EQ((std::vector<std::wstring>{L"A|VO|Velkoobchod|10.1250", L"B|BASE|Základní|20.0000",
                                         L"U|VO|Velkoobchod|2.0000"}),
              Rows());
    Click(IDC_CLIENT_PRICES_UNITS);
    // Only the branch's listed products.
    Click(IDC_CLIENT_PRICES_LISTED_ONLY);
    EXPECT_EQ(std::vector<std::wstring>{L"A|VO|Velkoobchod|10.1250"}, Rows());
    Click(IDC_CLIENT_PRICES_LISTED_ONLY);

    // Choosing a list gives the branch its own: stored on the client and the prices follow it.
    SendMessageW(combo, CB_SETCURSEL, 1, 0);  // Základní
    SendMessageW(page().m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CLIENT_PRICES_LIST_COMBO, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    EXPECT_STREQ(L"BASE", ClientListCursor.GetField(CDbfClient::kIdPriceList).GetText().Text());
    EXPECT_TRUE(g_dbfClient.IsChanged());
    EXPECT_EQ(std::vector<std::wstring>{L"B|BASE|Základní|20.0000"}, Rows());
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
