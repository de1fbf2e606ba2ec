// Contact persons' identifiers, the visit persons' check, the "Blokace" and
// "Zalistováno" pages' rows and cells, and the not-paying clients, over a
// small sales database and without windows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "clients/ClientListing.h"
#include "clients/FormClientBlocked.h"
#include "clients/FormClientProduct.h"
#include "clients/FormContactPersonDetail.h"
#include "clients/FormContactPersonList.h"
#include "clients/FormNotPayingClientList.h"
#include "clients/FormVisitPersonList.h"
#include "clients/StockModuleLink.h"
#include "database/IdGenerator.h"
#include "foundation/AppName.h"
#include "tables/DbfGroup.h"
#include "tables/ListLookups.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tables/VisitTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

namespace {

// Texts of a column over the rows that pass the master's criteria.
std::multiset<std::wstring> Rows(CRecordsetMaster& master, int column) {
    // Passing true makes the walk keep to the criteria set by the form. A multiset ignores the
    // order but keeps duplicates, so a row listed twice would fail a comparison. The walk moves
    // the shared cursor, so its earlier position is lost.
    std::multiset<std::wstring> texts;
    for (bool on = master.MoveFirst(true); on; on = master.MoveNext(true))
        texts.insert(master.GetField(column).GetText().Text());
    return texts;
}

// Stands in for the stock module with a mobile stock alone. The global stock is empty, so a
// preselected ST2 can come only from the mobile one.
class OwnStock : public IStockModule {
public:
    CString GetGlobalStockId() override { return CString(); }
    CString GetMobileStockId() override { return CString(L"ST2"); }
    std::unique_ptr<CCriteria> NewProductOnStockCriterion(const wchar_t*) override { return nullptr; }
};

class ClientPersons : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        RegisterListLookups();
    }
    void TearDown() override {
        // The registered module is a local of the test body and must not stay registered after it.
        RegisterStockModule(nullptr);
        // The forms put their criteria on these shared cursors. Left in place, they would hide
        // rows from the next test.
        for (CRecordsetMaster* master : {&g_rsContactPerson, &g_rsVisitPerson, &g_rsStockBlocked,
                                         &SharedProductListCursor, &ClientListCursor})
            master->SetCriteria(-1, nullptr, 0, true);
    }
    // Adds a person as the list's new-row command does; its IDCPerson.
    std::wstring AddPerson(CFormContactPersonList& list) {
        // The cursor stays on the new person, so a test can read further fields of it, such as the
        // client in field 10.
        if (!g_rsContactPerson.AddNew()) return L"(no row)";
        list.InitNewRecord();
        return g_rsContactPerson.GetField(7).GetText().Text();
    }
    // The blocked stock and listing pages are not told their client. They take the one on which
    // ClientListCursor stands, so this must run before their filter is applied.
    void StandOnClient(const wchar_t* id) { ASSERT_TRUE(ClientListCursor.Find(id, ColumnKey(CDbfClient::kIdClient))); }

    SalesData data;
    MessageBoxRecorder boxes;
};

TEST_F(ClientPersons, NewPersonsAreNamedAfterTheirClientOrByTheGeneralTemplate) {
    // The suffix takes four characters. 26 + 4 = 30 still fits into the identifier, while 28 + 4 =
    // 32 does not.
    const std::wstring key26(26, L'K'), key28(28, L'L');
    struct Case {
        std::wstring client;
        std::wstring first, second;  // empty: any identifier of the general template
    } cases[] = {
        {L"K", L"K_001", L"K_002"},
        {L"A#J2", L"A#J2_001", L"A#J2_002"},  // "#" in a key is text, not a template code
        {key26, key26 + L"_001", key26 + L"_002"},
        {key28, L"", L""},  // no room for "_001": the general template
        {L"", L"", L""},    // the list of everybody
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "client '" << c.client << "'");
        // The flag says whether the list belongs to one client's card. An empty client stands for
        // the global list.
        CFormContactPersonList list(!c.client.empty());
        list.m_idClient = c.client.c_str();
        // The declarators are evaluated from left to right, so the first person already exists
        // when the second gets its number: K_001, then K_002.
        const std::wstring first = AddPerson(list), second = AddPerson(list);
        // The client may be chosen in the detail form only when the list does not already
        // determine it.
        EXPECT_EQ(c.client.empty() ? 1 : 0, g_formContactPersonDetail.m_clientChoice);
        EXPECT_EQ(c.client, g_rsContactPerson.GetField(10).GetText().Text());
        EXPECT_NE(first, second);
        if (!c.first.empty()) {
            EXPECT_EQ(c.first, first);
            EXPECT_EQ(c.second, second);
        } else {
            // The general template doesn't give a fixed key, so the pattern is checked, and the
            // earlier inequality shows that the two differ.
            EXPECT_TRUE(MatchIdTemplate(first.c_str(), L"CP#R2#N4", nullptr)) << first;
            EXPECT_TRUE(MatchIdTemplate(second.c_str(), L"CP#R2#N4", nullptr)) << second;
        }
    }
    // The global list shows everybody, the card's page the client's persons only.
    CFormContactPersonList everybody, card(true);
    everybody.ResetFilter();
    // Five cases with two persons each make ten. Both forms filter the same cursor, so these rows
    // are counted before the card applies its own filter.
    EXPECT_EQ(10u, Rows(g_rsContactPerson, 7).size());
    card.m_idClient = L"A#J2";
    card.ResetFilter();
    // The client's key contains "#", and it must be matched as plain text here as well.
    EXPECT_EQ((std::multiset<std::wstring>{L"A#J2_001", L"A#J2_002"}), Rows(g_rsContactPerson, 7));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ClientPersons, OneClickMarksAPersonAsMetAndTheNextTakesTheMarkAway) {
    data.Row(g_dbfContactPerson, {{"IDCPerson", L"K_001"}, {"IDClient", L"K"}, {"Name", L"Nováková"}});
    data.Row(g_dbfContactPerson, {{"IDCPerson", L"K_002"}, {"IDClient", L"K"}, {"Name", L"Svoboda"}});
    // J_001 belongs to another client and must not appear, which leaves two rows: K_001 in row 0
    // and K_002 in row 1.
    data.Row(g_dbfContactPerson, {{"IDCPerson", L"J_001"}, {"IDClient", L"J"}});
    data.Row(g_dbfVisit, {{"IDClient", L"K"}});
    data.Row(g_dbfVisit, {{"IDClient", L"K"}});
    data.Commit();
    CRecordsetMaster visits(&g_dbfVisit);
    ASSERT_TRUE(visits.MoveFirst());
    // The visits were added without an ID, so the ones they received are read back from field 0
    // after the commit.
    const CString thisVisit = visits.GetField(0).GetText();
    ASSERT_TRUE(visits.MoveNext());
    const CString otherVisit = visits.GetField(0).GetText();
    // Met at the other visit: no mark at this one.
    data.Row(g_dbfVisitPerson, {{"IDContactPerson", L"K_002"}, {"IDVisit", otherVisit.Text()}});
    data.Commit();

    CFormVisitPersonList list;
    // Client and visit are both set before the filter is applied: the client decides which persons
    // are listed, the visit which of them are marked.
    list.m_idClient = L"K";
    list.m_idVisit = thisVisit;
    list.ApplyColumnFilters(false);
    ASSERT_EQ(2, list.GetRowCount());
    auto cells = [&] {
        std::vector<std::wstring> texts;
        for (int row = 0; row < list.GetRowCount(); ++row) texts.push_back(list.GetCellText(row, 0, 1)->Text());
        return texts;
    };
    // Reads the stored marks from the table, with the visit in field 8 and the person in field 7.
    // Rows of the other visit are left out, so the mark K_002 has there does not disturb the
    // counts.
    auto visitRows = [&] {
        CRecordsetMaster rows(&g_dbfVisitPerson);
        std::multiset<std::wstring> persons;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(8).GetText().Equals(thisVisit.Text())) persons.insert(rows.GetField(7).GetText().Text());
        return persons;
    };
    // K_002 was met at the other visit, yet both cells are empty at this one.
    EXPECT_EQ((std::vector<std::wstring>{L"", L""}), cells());

    // A mark is a row in the visit persons table. Switching the cell on adds the row, and
    // switching it off removes it.
    list.ToggleCheckCell(1, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"", L"1"}), cells());
    EXPECT_EQ(CFormRecordsetFilter::kCheckOn, list.GetCellCheckState(1, 0));
    EXPECT_EQ((std::multiset<std::wstring>{L"K_002"}), visitRows());
    // Setting a mark that is already there must not add a second row. The multiset would show
    // K_002 twice.
    list.SetCellText(1, 0, L"1");  // set again: still one row
    EXPECT_EQ((std::multiset<std::wstring>{L"K_002"}), visitRows());

    list.ToggleCheckCell(1, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"", L""}), cells());
    EXPECT_TRUE(visitRows().empty());
    // The other visit keeps its mark, and a list opened again sees what is stored.
    list.ToggleCheckCell(0, 0);
    // A second list has no memory of the first one's clicks, so the mark of K_001 must come from
    // the table.
    CFormVisitPersonList again;
    again.m_idClient = L"K";
    again.m_idVisit = thisVisit;
    again.ApplyColumnFilters(false);
    EXPECT_TRUE(again.IsMet(L"K_001"));
    EXPECT_FALSE(again.IsMet(L"K_002"));
    again.m_idVisit = otherVisit;
    // The marks belong to the visit for which the filter was last applied, so it is applied again
    // after the visit is changed.
    again.ResetFilter();
    EXPECT_TRUE(again.IsMet(L"K_002"));
    EXPECT_FALSE(again.IsMet(L"K_001"));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ClientPersons, BlockedStockOffersEveryStockAndShowsTheClientsRowsOfTheChosenOne) {
    data.Client(L"K");
    data.Client(L"J");
    data.Row(g_dbfStock, {{"IDStock", L"ST2"}, {"Label", L"Auto"}, {"Comment", L"dodávka"}});
    data.Row(g_dbfStock, {{"IDStock", L"ST1"}, {"Label", L"Centrální sklad"}});
    data.Row(g_dbfStock, {{"IDStock", L"ST1234567890"}, {"Label", L"Dlouhý"}});
    // The product letter tells which row got through. For client K, A lies in ST1 and B in ST2, C
    // belongs to another client, and D has no stock.
    data.Row(g_dbfStockBlocked, {{"IDStock", L"ST1"}, {"IDClient", L"K"}, {"IDProduct", L"A"}, {"Pcs", L"2"}});
    data.Row(g_dbfStockBlocked, {{"IDStock", L"ST2"}, {"IDClient", L"K"}, {"IDProduct", L"B"}, {"Pcs", L"3"}});
    data.Row(g_dbfStockBlocked, {{"IDStock", L"ST2"}, {"IDClient", L"J"}, {"IDProduct", L"C"}, {"Pcs", L"4"}});
    data.Row(g_dbfStockBlocked, {{"IDStock", L""}, {"IDClient", L"K"}, {"IDProduct", L"D"}, {"Pcs", L"5"}});
    data.Commit();
    StandOnClient(L"K");

    CFormClientBlocked page;
    // No stock module: nothing chosen, nothing listed (not even rows without a stock).
    page.LoadStocks();
    // The stocks come sorted by ID, not in the order in which they were added.
    ASSERT_EQ(3u, page.m_stocks.size());
    // The text has fixed columns of 10, 20 and 10 characters for the ID, the label and the
    // comment. ST1 gets 7 spaces, and its label of 15 characters gets 5 more before the empty
    // comment.
    EXPECT_STREQ(L"ST1       Centrální sklad               ", page.m_stocks[0].text.Text());
    // An ID longer than its column is not cut. One space follows its 12 characters, and the 6
    // letters of the label with 24 spaces fill the remaining 30.
    EXPECT_EQ(L"ST1234567890 Dlouhý" + std::wstring(24, L' '), page.m_stocks[1].text.Text());
    EXPECT_STREQ(L"ST2       Auto                dodávka   ", page.m_stocks[2].text.Text());
    // The chosen stock is recovered from the item's text, so the ID must come back whole for short
    // and long ones alike.
    for (const auto& stock : page.m_stocks)
        EXPECT_STREQ(stock.id.Text(), clientblocked::StockIdOfItem(stock.text.Text()).Text());
    EXPECT_TRUE(page.m_idStock.IsEmpty());
    page.ResetFilter();
    EXPECT_TRUE(Rows(g_rsStockBlocked, 9).empty());

    OwnStock own;
    RegisterStockModule(&own);
    // The module is asked while the stocks are loaded, so registering it has no effect on the page
    // until they are loaded again.
    page.LoadStocks();
    EXPECT_STREQ(L"ST2", page.m_idStock.Text());
    page.ResetFilter();
    EXPECT_EQ((std::multiset<std::wstring>{L"B"}), Rows(g_rsStockBlocked, 9));
    // ChooseStock applies the filter itself, so the rows change without a separate ResetFilter.
    page.ChooseStock(L"ST1");
    EXPECT_EQ((std::multiset<std::wstring>{L"A"}), Rows(g_rsStockBlocked, 9));
    // Product texts come from the product found by IDProduct (negative positions: descriptor columns).
    data.Row(g_dbfProduct, {{"IDProduct", L"A"}, {"Name", L"Jablka"}, {"Nickname", L"JAB"}});
    data.Commit();
    // The product was added after the rows were listed, so the stock is chosen again to list them
    // anew.
    page.ChooseStock(L"ST1");
    ASSERT_EQ(1, page.GetRowCount());
    EXPECT_STREQ(L"Jablka", page.GetCellText(0, -1, 0)->Text());
    EXPECT_STREQ(L"JAB", page.GetCellText(0, -3, 0)->Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ClientPersons, ListingShowsTheStoredRowsOfTheClientItsOrganisationAndTheCommonList) {
    // The arguments after the ID are the parent, the switch for the client's own list and the
    // switch for the common list. Each combination that matters gets one client.
    data.Client(L"ORG", L"", L"1");
    data.Client(L"ORG0", L"", L"0");
    data.Client(L"B1", L"ORG", L"1");        // own list, organisation's own list on
    data.Client(L"B2", L"ORG0", L"1");       // own list, organisation's own list off
    data.Client(L"B3", L"ORG", L"0", L"1");  // only the common list
    data.Client(L"G", L"", L"0", L"1");
    data.Client(L"N", L"ORG");               // no switch
    data.Client(L"B4", L"ORG", L"1", L"1");
    // Each listing row has a product named after its owner, so a result shows at once whose rows
    // were taken. The row with an empty client is the common list.
    data.Listing(L"ORG", L"P-ORG");
    data.Listing(L"ORG0", L"P-ORG0");
    data.Listing(L"B1", L"P-B1");
    data.Listing(L"B2", L"P-B2");
    data.Listing(L"B4", L"P-B4");
    data.Listing(L"N", L"P-N");
    data.Listing(L"", L"P-ALL");
    data.Commit();
    // The client's own switch brings its rows together with those of its organisation, and the
    // second switch adds the common list. B4 has both and gets all three. N has neither, so even
    // its stored row P-N stays hidden.
    struct Case {
        const wchar_t* client;
        std::multiset<std::wstring> rows;
    } cases[] = {
        {L"B1", {L"P-B1", L"P-ORG"}},
        {L"B2", {L"P-B2", L"P-ORG0"}},  // the organisation's rows whatever its own switch
        {L"B3", {L"P-ALL"}},            // not the organisation's, though its list is on
        {L"G", {L"P-ALL"}},
        {L"N", {}},
        {L"B4", {L"P-B4", L"P-ORG", L"P-ALL"}},
    };
    CFormClientProduct page;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client);
        // The page is reused, so for each client the cursor is moved first and the filter applied
        // after it.
        StandOnClient(c.client);
        page.ResetFilter();
        EXPECT_EQ(c.rows, Rows(SharedProductListCursor, CDbfProductList::kIdProduct));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ClientPersons, ListingCellsShowTheProductOrTheGroupOfItsLevel) {
    // G1 exists at levels 1 and 2 under different names. Looking it up in the wrong table would
    // show "Druhá úroveň" instead of "Ovoce".
    data.Row(g_dbfGroup1, {{"IDGroup", L"G1"}, {"Name", L"Ovoce"}});
    data.Row(g_dbfGroup2, {{"IDGroup", L"G2"}, {"Name", L"Jižní"}});
    data.Row(g_dbfGroup2, {{"IDGroup", L"G1"}, {"Name", L"Druhá úroveň"}});
    data.Row(g_dbfVAT, {{"IDVAT", L"2"}, {"PercentVAT", L"21.0"}});
    // Group3 names a group that has no row, so its cell shows N/A while the other two groups show
    // their names.
    data.Row(g_dbfProduct, {{"IDProduct", L"P1"}, {"Name", L"Banány"}, {"Nickname", L"BAN"}, {"Packaging", L"kg"},
                            {"IDVAT", L"2"}, {"EUPrice", L"35.50"}, {"Code", L"8590001"}, {"Group1", L"G1"},
                            {"Group2", L"G2"}, {"Group3", L"X9"}});
    // The third argument is the group's level, and without it the row names a product. The last
    // three rows cover an unknown group, a level without a table and an unknown product.
    data.Listing(L"", L"P1");
    data.Listing(L"", L"G2", L"2");
    data.Listing(L"", L"ZZ", L"1");
    data.Listing(L"", L"G1", L"7");
    data.Listing(L"", L"NOPE");
    data.Commit();
    using namespace clientlisting;
    // The ID in field 8 is not enough to find the row, since it may be a product or a group of
    // some level. The number in field 9 settles which. The cells are then built from the row on
    // which the cursor stands.
    auto row = [](const wchar_t* id, const wchar_t* number) {
        for (bool on = SharedProductListCursor.MoveFirst(); on; on = SharedProductListCursor.MoveNext())
            if (SharedProductListCursor.GetField(8).GetText().Equals(id) &&
                SharedProductListCursor.GetField(9).GetText().Equals(number)) {
                std::vector<std::wstring> cells;
                for (int c = 0; c < kColumnCount; ++c) cells.push_back(CellText(SharedProductListCursor, c).Text());
                return cells;
            }
        return std::vector<std::wstring>{L"(no row)"};
    };
    using Cells = std::vector<std::wstring>;
    // The stored VAT rate 21.0 is shown as 21, reached through the product's VAT code 2.
    EXPECT_EQ((Cells{L"P1", L"Banány", L"BAN", L"kg", L"21", L"35.50", L"8590001", L"Ovoce", L"Jižní", L"N/A", L""}),
              row(L"P1", L""));
    // A group row shows its name twice, as the name and in the column of its own level. The
    // product columns stay empty, as they do not apply to a group.
    EXPECT_EQ((Cells{L"G2", L"Jižní", L"", L"", L"", L"", L"", L"", L"Jižní", L"", L""}), row(L"G2", L"2"));
    EXPECT_EQ((Cells{L"ZZ", L"N/A", L"", L"", L"", L"", L"", L"N/A", L"", L"", L""}), row(L"ZZ", L"1"));
    // Level 7 has no group table, so the name is N/A and no group column is filled, although G1
    // exists elsewhere.
    EXPECT_EQ((Cells{L"G1", L"N/A", L"", L"", L"", L"", L"", L"", L"", L"", L""}), row(L"G1", L"7"));
    // A product that can't be found gives N/A in the other columns, while an empty cell means that
    // the column does not apply or has no value.
    EXPECT_EQ((Cells{L"NOPE", L"N/A", L"N/A", L"N/A", L"N/A", L"N/A", L"N/A", L"N/A", L"N/A", L"N/A", L"N/A"}),
              row(L"NOPE", L""));
}

TEST_F(ClientPersons, ClosingTheListingPageThrowsAwayUnsavedListingRows) {
    data.Client(L"K", L"", L"1");
    data.Listing(L"K", L"P1");
    data.Commit();
    StandOnClient(L"K");
    // Both ways of closing must give the same result: even OK does not save the listing rows.
    for (int command : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(command);
        CFormClientProduct page;
        ASSERT_TRUE(SharedProductListCursor.AddNew());
        SharedProductListCursor.GetField(7).SetText(L"K");
        SharedProductListCursor.GetField(8).SetText(L"P2");
        // Update puts the row into the table in memory without saving it. The check of IsChanged
        // below makes sure that there is something to throw away.
        ASSERT_TRUE(SharedProductListCursor.Update());
        ASSERT_TRUE(g_dbfProductList.IsChanged());
        page.OnCommand(command, 0);
        EXPECT_FALSE(g_dbfProductList.IsChanged());
        page.ResetFilter();
        // P2 is gone and the committed P1 is still there, so the page discards the changes and not
        // the table's stored content.
        EXPECT_EQ((std::multiset<std::wstring>{L"P1"}), Rows(SharedProductListCursor, 8));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ClientPersons, NotPayingListHoldsDeliveryAddressesOnly) {
    // Each client but D-NP differs from it in one respect. An empty address type counts as a
    // delivery address, so X-NP is listed. The organisation, the paying client and the client of
    // R9 are left out.
    data.Row(g_dbfClient, {{"IDClient", L"F-NP"}, {"AddressType", L"F"}, {"NotPaying", L"1"}});
    data.Row(g_dbfClient, {{"IDClient", L"D-NP"}, {"AddressType", L"D"}, {"NotPaying", L"1"}});
    data.Row(g_dbfClient, {{"IDClient", L"X-NP"}, {"AddressType", L""}, {"NotPaying", L"1"}});
    data.Row(g_dbfClient, {{"IDClient", L"D-OK"}, {"AddressType", L"D"}, {"NotPaying", L"0"}});
    data.Row(g_dbfClient, {{"IDClient", L"D-R9"}, {"AddressType", L"D"}, {"NotPaying", L"1"}, {"AID", L"R9"}});
    data.Commit();
    CFormNotPayingClientList list;
    list.ResetFilter();
    EXPECT_EQ((std::multiset<std::wstring>{L"D-NP", L"X-NP"}), Rows(ClientListCursor, CDbfClient::kIdClient));
    EXPECT_STREQ("form_notpaying_client_list", list.FormContextName());
}

}  // namespace
