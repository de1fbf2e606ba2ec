// A demo client's card in the real Palvor.exe, as a representative meets it
// after the first exchange: the administrator opens "Zákazníci" and a branch
// from the list; the card shows its pages; "Ceníky" shows the prices of the
// organisation's price list, since the branch has none of its own; a new
// street and Monday's visiting hours typed on the card are in the client table
// once the card is closed with OK and the program has ended.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "database/RecordsetMaster.h"
#include "tables/ClientTables.h"
#include "tables/PriceListTables.h"
#include "tests/support/DemoSession.h"
#include "tests/support/WindowDriver.h"

namespace {

constexpr UINT kMsgSelectPage = WM_USER + 202;       // a switch form's "show page n"
constexpr UINT kMsgCellDoubleClick = WM_USER + 301;  // a list form's deferred double click (row, position)
constexpr int kStreetEdit = 1206;                    // "Adresa"
constexpr int kMondayEdit = 1219;                    // "Návštěvy"
constexpr int kOpenHoursColumn = 33;
constexpr int kOwnerColumn = 3;
constexpr wchar_t kOrganisation[] = L"CLI000001";
constexpr wchar_t kBranch[] = L"CLI000002";
constexpr wchar_t kPricedProduct[] = L"PROD000003";

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// The organisation prices one product in the first demo price list; its branch has no list of its own.
void PriceTheOrganisation(const std::wstring& data, std::wstring& priceList) {
    ASSERT_EQ(S_OK, g_dbfPriceList.Open((data + L"price_list.dbf").c_str(), -1));
    ASSERT_EQ(S_OK, g_dbfPriceListDetail.Open((data + L"price_list_detail.dbf").c_str(), -1));
    ASSERT_EQ(S_OK, g_dbfClient.Open((data + L"client.dbf").c_str(), -1));
    {
        CRecordsetMaster lists(&g_dbfPriceList);
        lists.m_recordChange = false;
        ASSERT_TRUE(lists.MoveFirst());
        priceList = lists.GetField(CDbfPriceList::kIdPriceList).GetText().Text();
        ASSERT_FALSE(priceList.empty());
        lists.GetField(kOwnerColumn).SetText(L"*");
        lists.GetField(CDbfPriceList::kIdType).SetText(L"P");
        lists.GetField(CDbfPriceList::kIdPriceListBase).SetText(L"");
        ASSERT_TRUE(lists.Update());
        // Its price there is 12.50 without VAT, also where the demo already priced it.
        CRecordsetMaster rows(&g_dbfPriceListDetail);
        rows.m_recordChange = false;
        auto price = [&] {
            rows.GetField(kOwnerColumn).SetText(L"*");
            rows.GetField(CDbfPriceListDetail::kIdPriceList).SetText(priceList.c_str());
            rows.GetField(CDbfPriceListDetail::kIdProduct).SetText(kPricedProduct);
            rows.GetField(CDbfPriceListDetail::kPriceUnit).SetText(L"12.5");
            rows.GetField(CDbfPriceListDetail::kInclVat).SetText(L"0");
            rows.GetField(CDbfPriceListDetail::kIdPackage).SetText(L"");
            return rows.Update();
        };
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            if (rows.GetField(CDbfPriceListDetail::kIdPriceList).GetText().Equals(priceList.c_str()) &&
                rows.GetField(CDbfPriceListDetail::kIdProduct).GetText().Equals(kPricedProduct)) {
                ASSERT_TRUE(price());
            }
        }
        ASSERT_TRUE(rows.AddNew());
        ASSERT_TRUE(price());
        CRecordsetMaster clients(&g_dbfClient);
        clients.m_recordChange = false;
        ASSERT_TRUE(clients.Find(kOrganisation, ColumnKey(CDbfClient::kIdClient)));
        clients.GetField(CDbfClient::kIdPriceList).SetText(priceList.c_str());
        clients.GetField(CDbfClient::kIdParent).SetText(L"");
        ASSERT_TRUE(clients.Update());
        ASSERT_TRUE(clients.Find(kBranch, ColumnKey(CDbfClient::kIdClient)));
        clients.GetField(CDbfClient::kIdPriceList).SetText(L"");
        clients.GetField(CDbfClient::kIdParent).SetText(kOrganisation);
        ASSERT_TRUE(clients.Update());
        ASSERT_EQ(S_OK, g_dbfPriceList.Save());
        ASSERT_EQ(S_OK, g_dbfPriceListDetail.Save());
        ASSERT_EQ(S_OK, g_dbfClient.Save());
    }
    g_dbfPriceList.Close();
    g_dbfPriceListDetail.Close();
    g_dbfClient.Close();
}

int IndexOf(const std::vector<std::wstring>& texts, const wchar_t* text) {
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text) return static_cast<int>(i);
    return -1;
}

TEST(ClientCardEndToEnd, ABranchsCardShowsItsPagesPricesAndKeepsWhatWasTyped) {
    DemoSession demo;
    ASSERT_TRUE(demo.Ready());
    const std::wstring data = demo.DataFolder();
    std::wstring priceList;
    PriceTheOrganisation(data, priceList);
    ASSERT_FALSE(HasFatalFailure());

    HWND frame = demo.StartLoggedIn();
    ASSERT_TRUE(frame) << demo.Boxes();
    PalvorProcess& palvor = demo.Program();
    ASSERT_TRUE(palvor.OpenModule(frame, L"Zákazníci")) << "no Zákazníci in the module pane";
    HWND clients = palvor.WaitForListHolding(frame, kBranch);
    ASSERT_TRUE(clients) << "the client list did not show the branch";
    PostMessageW(GetParent(clients), kMsgCellDoubleClick, palvor.FindListItem(clients, kBranch), 0);

    // The card and its pages (later subsystems' pages are not there yet).
    HWND tabs = WaitUntilFound([&] { return FindVisibleControl(frame, L"SysTabControl32", -1); });
    ASSERT_TRUE(tabs) << "the client card did not open";
    const std::vector<std::wstring> pages = palvor.TabTexts(tabs);
    ASSERT_GE(pages.size(), 11u);
    EXPECT_EQ((std::vector<std::wstring>{L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                         L"Návštěvy", L"Komentář", L"Aktivity", L"Blokace", L"Zalistováno"}),
              std::vector<std::wstring>(pages.begin(), pages.begin() + 11));
    HWND card = GetParent(tabs);

    // "Ceníky": the organisation's price list, named where the price was found.
    PostMessageW(card, kMsgSelectPage, IndexOf(pages, L"Ceníky"), 0);
    HWND prices = palvor.WaitForListHolding(frame, priceList);
    ASSERT_TRUE(prices) << "Ceníky shows no price of the organisation's list";
    int row = -1;
    for (int i = 0; i < static_cast<int>(SendMessageW(prices, LVM_GETITEMCOUNT, 0, 0)) && row < 0; ++i)
        if (palvor.ListItemText(prices, i, 2) == kPricedProduct) row = i;
    ASSERT_GE(row, 0) << "the priced product is not listed";
    EXPECT_EQ(priceList, palvor.ListItemText(prices, row, 0));
    EXPECT_EQ(L"12.5000", palvor.ListItemText(prices, row, 5));

    // A new street on "Adresa", Monday's hours on "Návštěvy", then OK.
    PostMessageW(card, kMsgSelectPage, IndexOf(pages, L"Adresa"), 0);
    HWND street = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, kStreetEdit); });
    ASSERT_TRUE(street);
    SendMessageW(street, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Dlouhá 12"));
    PostMessageW(card, kMsgSelectPage, IndexOf(pages, L"Návštěvy"), 0);
    HWND monday = WaitUntilFound([&] { return FindVisibleControl(frame, nullptr, kMondayEdit); });
    ASSERT_TRUE(monday);
    SendMessageW(monday, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"8-12; 13-16"));
    PostMessageW(card, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(tabs); })) << "the card stayed open";

    std::wstring boxes;
    ASSERT_EQ(0, palvor.CloseAnsweringYes(&boxes)) << Narrow(boxes);
    ASSERT_EQ(S_OK, g_dbfClient.Open((data + L"client.dbf").c_str(), -1));
    CRecordsetMaster rows(&g_dbfClient);
    ASSERT_TRUE(rows.Find(kBranch, ColumnKey(CDbfClient::kIdClient)));
    EXPECT_STREQ(L"Dlouhá 12", rows.GetField(CDbfClient::kStreet).GetText().Text());
    EXPECT_STREQ(L"8-12#; 13-16;;;;;;", rows.GetField(kOpenHoursColumn).GetText().Text());
    rows.Attach(nullptr);
    g_dbfClient.Close();
}

}  // namespace
