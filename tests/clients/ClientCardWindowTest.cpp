// The client card in its window: the pages present (later subsystems' pages
// only once registered), the edit mode per client, the check before closing,
// the client's orders, and the visiting hours written at once.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ModUserField.h"
#include "clients/ClientLinks.h"
#include "clients/FormClientDetail.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "resources/ClientIds.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/UserFieldTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// A page of a later subsystem as it registers: it records the keys it is given.
class StandInPage : public IClientCardPage {
public:
    // The comment page's dialog template is borrowed just to give the form something to open; the
    // tests look at the tab's caption and at the keys, never at the controls inside.
    StandInPage() : form(IDD_CLIENT_COMMENT, 0, 0) {}
    CFormWnd* PageForm() override { return &form; }
    // Client and parent are joined with a slash, so K2 under K1 reads "K2/K1" and a client without
    // a parent reads "K1/". Both pointers must be real strings, because a null one cannot be
    // turned into or appended to a std::wstring.
    void SetClient(const wchar_t* idClient, const wchar_t* idParent) override {
        keys.push_back(std::wstring(idClient) + L"/" + idParent);
    }
    CFormWnd form;
    std::vector<std::wstring> keys;
};

// The stock module as it registers: a "Sklad" page for the clients that have a stock of their own.
class StandInStock : public IClientStockPages {
public:
    StandInStock() : form(IDD_CLIENT_COMMENT, 0, 0) {}
    // Brings the card into line with the client instead of adding blindly: it looks for its own
    // page first, inserts it for K5 when missing and removes it for others when present. Repeated
    // calls for the same client therefore change nothing, and stepping from K5 to K1 takes the
    // page away.
    void ShowClientStock(CFormSwitchWnd* card, const wchar_t* idClient) override {
        calls.push_back(std::wstring(L"stock ") + idClient);
        int index = -1;
        // The page is recognised by the address of its form, not by caption or position, since its
        // index moves when other pages come and go.
        for (int i = 0; i < card->GetPageCount(); ++i)
            if (card->GetPage(i) && card->GetPage(i)->form == &form) index = i;
        const bool own = std::wstring(idClient) == L"K5";
        // The leading 0 does not mean the front of the card: the activation test expects "Sklad"
        // after the card's own pages and before the user fields.
        if (own && index < 0) card->InsertPage(0, L"Sklad", &form, nullptr, 0, nullptr, 0);
        if (!own && index >= 0) card->RemovePage(index);
    }
    // Adds no page and just logs the call, so that a test can check that the stock call comes
    // before the transfer call.
    void ShowClientTransfer(CFormSwitchWnd*, const wchar_t* idClient) override {
        calls.push_back(std::wstring(L"transfer ") + idClient);
    }
    CFormWnd form;
    std::vector<std::wstring> calls;
};

// Records what the card tells the order list. A null client is stored as an empty string, so a
// cleared context shows up as an entry of its own rather than as a gap.
class OrderList : public IOrderListLink {
public:
    void SetClient(const wchar_t*, const wchar_t* idClient, const wchar_t*) override {
        clients.push_back(idClient ? idClient : L"");
    }
    bool ShowOrderList() override { return ++shown > 0; }
    std::vector<std::wstring> clients;
    int shown = 0;
};

// The card and ClientListCursor are globals that outlive each test, so whatever a test leaves in
// them must be undone in TearDown or at the end of the test itself. The frame belongs to the
// fixture, which is why the global form pointers to it are reset as well.
class ClientCard : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        // The values are picked for later checks: the opening hours have six semicolons for seven
        // days, the coordinates are whole numbers, and the organisation has a name, city and ZIP
        // but no street, so copying its address must leave "Dlouhá 1" alone.
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Alfa"}, {"Street", L"Dlouhá 1"}, {"City", L"Brno"},
                               {"OpenHrs", L"8-12;;;;;;"}, {"GPS_LAT", L"123"}, {"GPS_LON", L"-16770699"},
                               {"ParentName", L"Alfa a.s."}, {"ParentCity", L"Praha"}, {"ParentZIP", L"11000"}});
        // K2 differs from K1 in having a parent, which shows in the keys given to registered
        // pages, and an AID, for which the mode test expects fewer edit rights.
        data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"IDParent", L"K1"}, {"Name", L"Beta"}, {"AID", L"R9"}});
        // The empty name makes K3 the client that fails the check before closing.
        data.Row(g_dbfClient, {{"IDClient", L"K3"}, {"Name", L""}});
        data.Commit();
        // The common control classes must be registered before a dialog that contains such
        // controls is created, otherwise creating that dialog fails.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        RegisterOrderListLink(&orders);
    }
    void TearDown() override {
        RegisterOrderListLink(nullptr);
        RegisterClientStockPages(nullptr);
        // These two pages are the ones a test leaves registered; the test that registers four
        // clears them itself.
        for (int page : {CFormClientDetail::kPageProposals, CFormClientDetail::kPageHistory})
            RegisterClientCardPage(page, nullptr);
        if (card.m_hWnd) DestroyWindow(card.m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        // Messages still queued are dropped rather than handled, so they do not run into the next
        // test.
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The cursor is shared, so a filter or sort order left here would change which client the
        // next test reaches by stepping.
        ClientListCursor.SetCriteria(-1, nullptr, 0, true);
        ClientListCursor.FreeSortSlot(-1);
    }
    std::vector<std::wstring> Tabs() { return TabTexts(card.MainControl()); }
    // Selects the tab with the caption.
    void ShowTab(const wchar_t* caption) {
        // The index is looked up by caption because it shifts with the pages registered or hidden.
        const std::vector<std::wstring> tabs = Tabs();
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == caption) {
                // A failed ASSERT leaves just this helper, not the test that called it, so the
                // callers check the page's window themselves before using it.
                ASSERT_EQ(1, card.SelectPage(static_cast<int>(i), 0));
                PumpPendingMessages();
                return;
            }
        FAIL() << "no tab";
    }

    // Members are destroyed in reverse order, so the test data outlives the recorder, the
    // application and the frame declared after it.
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    OrderList orders;
    CFormClientDetail& card = g_formClientDetail;
};

// Before any test hides a page through its access setting (the page table keeps it).
TEST_F(ClientCard, EveryPageOfTheTableInItsOrderOnceTheLaterSubsystemsRegister) {
    // The card's own pages alone: no tab for a page nobody provides, and no empty one.
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    const std::vector<std::wstring> own = {L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                           L"Návštěvy", L"Komentář", L"Aktivity", L"Blokace", L"Zalistováno"};
    EXPECT_EQ(own, Tabs());
    // The card is closed and its history dropped so that the next ShowRecord builds it anew, with
    // the pages registered by then.
    DestroyWindow(card.m_hWnd);
    ClearFormHistory();

    StandInPage proposals, receivables, deliveries, history;
    const struct {
        int page;
        StandInPage* provider;
    } registered[] = {{CFormClientDetail::kPageProposals, &proposals},
                      {CFormClientDetail::kPageReceivables, &receivables},
                      {CFormClientDetail::kPageDeliveries, &deliveries},
                      {CFormClientDetail::kPageHistory, &history}};
    // A registered page takes its place in the page table instead of going to the end: "Návrh"
    // must appear between "Aktivity" and "Blokace", while the other three follow "Zalistováno".
    for (const auto& r : registered) RegisterClientCardPage(r.page, r.provider);
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                         L"Návštěvy", L"Komentář", L"Aktivity", L"Návrh", L"Blokace", L"Zalistováno",
                                         L"Pohledávky", L"Zásilky", L"Historie"}),
              Tabs());
    // The providers are locals of this test, so their pointers must be withdrawn before it
    // returns; TearDown covers two of the four.
    for (const auto& r : registered) RegisterClientCardPage(r.page, nullptr);
}

TEST_F(ClientCard, PagesOfLaterSubsystemsJoinOnlyWhenRegistered) {
    // K2 is used because it has a parent, so the keys handed to the pages can be checked in both
    // parts.
    ASSERT_EQ(1, card.ShowRecord(L"K2"));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                         L"Návštěvy",
                                         L"Komentář", L"Aktivity", L"Blokace", L"Zalistováno"}),
              Tabs());
    DestroyWindow(card.m_hWnd);
    ClearFormHistory();

    StandInPage proposals, history;
    RegisterClientCardPage(CFormClientDetail::kPageProposals, &proposals);
    RegisterClientCardPage(CFormClientDetail::kPageHistory, &history);
    ASSERT_EQ(1, card.ShowRecord(L"K2"));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                         L"Návštěvy",
                                         L"Komentář", L"Aktivity", L"Návrh", L"Blokace", L"Zalistováno", L"Historie"}),
              Tabs());
    // This has to be an ASSERT: calling back() on an empty vector is undefined, so the test must
    // stop here if no key arrived.
    ASSERT_FALSE(history.keys.empty());
    EXPECT_EQ(L"K2/K1", history.keys.back());
    EXPECT_EQ(L"K2/K1", proposals.keys.back());
    DestroyWindow(card.m_hWnd);
    ClearFormHistory();

    // "PageAccess9" -1 hides the registered proposals.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_client_detail", L"PageAccess9").SetInt(-1));
    // The setting's number counts from zero: with proposals shown, "Návrh" is the tenth tab, index
    // 9. Hiding it must not disturb "Historie", which is still registered and still gets its keys.
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                         L"Návštěvy",
                                         L"Komentář", L"Aktivity", L"Blokace", L"Zalistováno", L"Historie"}),
              Tabs());
    EXPECT_EQ(L"K1/", history.keys.back());
    // An unknown ID is reported by the return value 0.
    EXPECT_EQ(0, card.ShowRecord(L"NIKDO"));
}

TEST_F(ClientCard, ModeFollowsTheClientAndTheCheckKeepsTheCardOpen) {
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    // The mask keeps the low four bits: K1 sets them all (15), while K2 below keeps just the bit
    // of value 8.
    EXPECT_EQ(15u, card.Mode() & 15);
    EXPECT_EQ(L"Alfa,Dlouhá 1,Brno", WindowDriver().Text(frame.m_hWnd));
    SendMessageW(card.m_hWnd, WM_COMMAND, 67, 0);  // next: another representative's client
    // Field 7 is the client's ID. SendMessage returns once the command has been handled, so the
    // cursor can be read straight away.
    EXPECT_STREQ(L"K2", ClientListCursor.GetField(7).GetText().Text());
    EXPECT_EQ(8u, card.Mode() & 15);

    // The client's orders; closing with Cancel clears the context.
    SendMessageW(card.m_hWnd, WM_COMMAND, CFormClientDetail::kCmdClientOrders, 0);
    EXPECT_EQ(std::vector<std::wstring>{L"K2"}, orders.clients);
    EXPECT_EQ(1, orders.shown);

    ASSERT_EQ(1, card.ShowRecord(L"K3"));
    PumpPendingMessages();
    // The check returns 0 to keep the card open and shows one message for the empty name.
    EXPECT_EQ(0, card.Validate());
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Prosím zadejte jméno zákazníka", boxes.Shown()[0].text);
    EXPECT_EQ(L"Chyba", boxes.Shown()[0].caption);
    // With both ID and name empty, one more box appears and not two: the ID is checked first and
    // the check stops at the first failure.
    ClientListCursor.GetField(7).SetText(L"");
    EXPECT_EQ(0, card.Validate());
    ASSERT_EQ(2u, boxes.Shown().size());  // only the ID is asked for
    EXPECT_EQ(L"Prosím zadejte ID zákazníka", boxes.Shown()[1].text);
    // The ID is put back so that the record is K3 again before the card is left.
    ClientListCursor.GetField(7).SetText(L"K3");
    SendMessageW(card.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    // Two entries in total: "K2" from the orders command and the empty one from Cancel. Opening K3
    // in between therefore sent the order list nothing.
    ASSERT_EQ(2u, orders.clients.size());
    EXPECT_EQ(L"", orders.clients[1]);
}

TEST_F(ClientCard, VisitingHoursAreWrittenAtOnceAndNeverCut) {
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    ShowTab(L"Návštěvy");
    HWND page = card.m_hours.m_hWnd;
    ASSERT_TRUE(page);
    WindowDriver driver;
    EXPECT_EQ(L"8-12", driver.Text(page, IDC_CLIENT_HOURS_MONDAY));
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_CLIENT_HOURS_MONDAY), L"a;b"));
    // ExchangeData(1) carries the controls into the record; with 0 it goes the other way, as the
    // billing test uses it.
    ASSERT_EQ(1, card.m_hours.ExchangeData(1));
    // Semicolons separate the seven days, so one typed by the user is escaped: "a;b" becomes
    // "a#;b", followed by the six separators of the empty days.
    EXPECT_STREQ(L"a#;b;;;;;;", ClientListCursor.GetField(33).GetText().Text());
    EXPECT_TRUE(g_dbfClient.IsChanged());  // written to the table, not only to the controls

    // 81 characters once encoded: refused with the warning, nothing stored.
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_CLIENT_HOURS_MONDAY), std::wstring(75, L'x')));
    // 75 characters plus six separators make 81. The return value is 1 even for a refused text, so
    // the warning and the unchanged field are what prove the refusal.
    ASSERT_EQ(1, card.m_hours.ExchangeData(1));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Návštěvní hodiny jsou po uložení delší než 80 znaků. Zkraťte je.", boxes.Shown()[0].text);
    EXPECT_STREQ(L"a#;b;;;;;;", ClientListCursor.GetField(33).GetText().Text());
    // Exactly 80 is stored.
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_CLIENT_HOURS_MONDAY), std::wstring(74, L'x')));
    ASSERT_EQ(1, card.m_hours.ExchangeData(1));
    // 74 characters plus six separators give 80, so the limit itself is still allowed.
    EXPECT_EQ(80, ClientListCursor.GetField(33).GetText().Length());
}

TEST_F(ClientCard, AddressPageKeepsCoordinatesLocksAndCopiesTheOrganisation) {
    CRecordsetMaster rows(&g_dbfClient);
    ASSERT_TRUE(rows.Find(L"K1", ColumnKey(7)));
    // With the change mark switched off, Update keeps the "S" set below instead of replacing it
    // with a mark of its own.
    rows.m_recordChange = false;  // as the exchange marks it sent
    rows.GetField(1).SetText(L"S");  // sent: an unchanged save must not mark it changed again
    ASSERT_TRUE(rows.Update());
    ASSERT_EQ(S_OK, rows.SaveTable());
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    ShowTab(L"Adresa");
    HWND page = card.m_address.m_hWnd;
    ASSERT_TRUE(page);
    WindowDriver driver;
    // Coordinates are stored as whole hundred-thousandths of a degree and shown with six decimals:
    // 123 gives 0.001230 and -16770699 gives -167.706990.
    EXPECT_EQ(L"0.001230", driver.Text(page, IDC_CLIENT_ADDRESS_LAT));
    EXPECT_EQ(L"-167.706990", driver.Text(page, IDC_CLIENT_ADDRESS_LON));
    ASSERT_EQ(1, card.m_address.ExchangeData(1));
    EXPECT_STREQ(L"S", ClientListCursor.GetField(1).GetText().Text());  // nothing changed, nothing written

    // Extra digits are cut towards zero, not rounded: 0.0012349 is 123.49 units and is stored as
    // 123, and -0,000019 is -1.9 units and is stored as -1, where rounding would give -2. The
    // second text also shows that a decimal comma is accepted.
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_CLIENT_ADDRESS_LAT), L"0.0012349"));
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_CLIENT_ADDRESS_LON), L"-0,000019"));
    ASSERT_EQ(1, card.m_address.ExchangeData(1));
    EXPECT_EQ(123, ClientListCursor.GetField(54).GetInt());
    EXPECT_EQ(-1, ClientListCursor.GetField(55).GetInt());
    EXPECT_STREQ(L"C", ClientListCursor.GetField(1).GetText().Text());  // a real change goes to the server

    // A text that is no number keeps the position and says so.
    const std::wstring latitude = driver.Text(page, IDC_CLIENT_ADDRESS_LAT);
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_CLIENT_ADDRESS_LAT), L"49°48'"));
    ASSERT_EQ(1, card.m_address.ExchangeData(1));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(123, ClientListCursor.GetField(54).GetInt());
    // The readable latitude goes back in, so the steps below do not start from the refused text.
    ASSERT_TRUE(driver.SetText(GetDlgItem(page, IDC_CLIENT_ADDRESS_LAT), latitude));

    // Copy: the organisation's filled fields replace the client's; an empty street keeps the client's.
    card.m_address.CopyOrganisationAddress();
    // K1 has ParentName and ParentCity, which replace the client's name and "Brno"; it has no
    // parent street, so field 21 keeps its value. The control is checked as well as the record,
    // since both have to show the copy.
    EXPECT_STREQ(L"Alfa a.s.", ClientListCursor.GetField(20).GetText().Text());
    EXPECT_STREQ(L"Dlouhá 1", ClientListCursor.GetField(21).GetText().Text());
    EXPECT_STREQ(L"Praha", ClientListCursor.GetField(22).GetText().Text());
    EXPECT_EQ(L"Praha", driver.Text(page, IDC_CLIENT_ADDRESS_CITY));

    // "A" locks the address but not the ID; no GPS source: the button stays off.
    card.m_formLocks = L"A";
    // The locks are applied when the controls are enabled, so changing m_formLocks has no effect
    // on the window until this call. The coordinates stay open under "A"; the options page has a
    // separate lock for the position.
    card.m_address.EnableControls(1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_ADDRESS_STREET)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_ADDRESS_COPY)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_ADDRESS_ID)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_ADDRESS_LAT)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_ADDRESS_GPS)));
    // The card is global and TearDown does not reset the locks, so the test does it.
    card.m_formLocks = L"";
}

// Reads the entries back in the order shown. If the count fails, CB_GETCOUNT gives a negative
// number, the loop does not run and the result is empty.
std::vector<std::wstring> ComboItems(HWND combo) {
    std::vector<std::wstring> items;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT is not told the size of the buffer, so an entry must fit into 127
        // characters and the closing zero.
        wchar_t text[128] = {};
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

TEST_F(ClientCard, BillingPageFollowsLocksCreditAndStates) {
    // The rows go in with the later priority first, so a combo filled in the order of insertion
    // would show "Hotově" before "Faktura" and fail.
    data.Row(g_dbfPaymentType, {{"IDPayType", L"HOT"}, {"Name", L"Hotově"}, {"Priority", L"2"}});
    data.Row(g_dbfPaymentType, {{"IDPayType", L"FAK"}, {"Name", L"Faktura"}, {"Priority", L"1"}});
    // One list of each type: the discount combo may offer the "D" row but not the "P" row.
    data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"SL1"}, {"Name", L"Sleva VIP"}});
    data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"PL1"}, {"Name", L"Základní"}});
    data.Row(g_dbfClient, {{"IDClient", L"K4"}, {"Name", L"Nový"}, {"State", L"Q"}});  // not sent yet: SYNCSTAT "N"
    data.Commit();
    ASSERT_EQ(1, card.ShowRecord(L"K4"));
    PumpPendingMessages();
    ShowTab(L"Fakturace");
    HWND page = card.m_billing.m_hWnd;
    ASSERT_TRUE(page);
    EXPECT_EQ((std::vector<std::wstring>{L"<žádný>", L"Faktura", L"Hotově"}),
              ComboItems(GetDlgItem(page, IDC_CLIENT_BILLING_PAYMENT)));  // by priority
    EXPECT_EQ((std::vector<std::wstring>{L"<žádný>", L"Sleva VIP"}), ComboItems(GetDlgItem(page, IDC_CLIENT_BILLING_DISCOUNT)));
    // Starting at -1 makes the check fail if the spin control never answers, since 0 is a valid
    // lower bound.
    int low = -1, high = -1;
    SendDlgItemMessageW(page, IDC_CLIENT_BILLING_DUE_SPIN, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                        reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(0, low);
    EXPECT_EQ(360, high);

    // A stored state that is not offered shows nothing chosen and stays.
    EXPECT_EQ(CB_ERR, SendDlgItemMessageW(page, IDC_CLIENT_BILLING_STATE, CB_GETCURSEL, 0, 0));
    // Index 1 is "Faktura", as "<žádný>" takes index 0. CB_SETCURSEL sends the page no selection
    // notice, so the value reaches the record through the exchange that follows.
    SendDlgItemMessageW(page, IDC_CLIENT_BILLING_PAYMENT, CB_SETCURSEL, 1, 0);
    ASSERT_EQ(1, card.m_billing.ExchangeData(1));
    EXPECT_STREQ(L"Q", ClientListCursor.GetField(15).GetText().Text());
    EXPECT_STREQ(L"FAK", ClientListCursor.GetField(41).GetText().Text());

    // The credit amount follows "Kredit aktivní" at once; the marks are only shown.
    WindowDriver driver;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_BILLING_CREDIT)));
    EXPECT_TRUE(driver.Click(GetDlgItem(page, IDC_CLIENT_BILLING_CREDIT_ACTIVE)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_BILLING_CREDIT)));
    // No ExchangeData was called after the click, so the page itself must have written the 1 to
    // the record.
    EXPECT_EQ(1, ClientListCursor.GetField(38).GetInt());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_BILLING_BLOCKED)));

    // F locks the terms but not the state; the card's "State" setting replaces the states offered.
    card.m_formLocks = L"F";
    // The setting is a row of caption and code pairs, each part closed by a semicolon, so these
    // four parts make two states.
    card.m_states = L"Živý;L;Mrtvý;M;";
    // Loading the record into the controls also refills the state combo and applies the locks, so
    // no separate EnableControls call is needed here.
    ASSERT_EQ(1, card.m_billing.ExchangeData(0));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_BILLING_ACCOUNT)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_BILLING_PAYMENT)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_CLIENT_BILLING_STATE)));
    EXPECT_EQ((std::vector<std::wstring>{L"Živý", L"Mrtvý"}), ComboItems(GetDlgItem(page, IDC_CLIENT_BILLING_STATE)));
    card.m_formLocks = L"";
    card.m_states = L"";
}

TEST_F(ClientCard, ActivationAddsTheStockAndUserFieldPagesOfTheClient) {
    CRecordsetMaster definitions(&g_dbfUserFieldDef);
    ASSERT_TRUE(definitions.AddNew());
    // Just the first entry spells out std::pair; it fixes the element type, and the plain braces
    // after it convert to that type. The "VIP" in column 14 matches the Type of K5, while K1 has
    // no type and must get no user field page.
    for (auto [column, text] : {std::pair{3, L"*"}, {7, L"CLI"}, {8, L"VIPNOTE"}, {9, L"Poznámka VIP"}, {10, L"S"},
                                {11, L"1"}, {14, L"VIP"}})
        definitions.GetField(column).SetText(text);
    ASSERT_TRUE(definitions.Update());
    // This row was written through its own recordset and not through data.Row, so the table has to
    // be named before the Commit below.
    data.Touch(g_dbfUserFieldDef);
    data.Row(g_dbfClient, {{"IDClient", L"K5"}, {"Name", L"Gama"}, {"Type", L"VIP"}});
    data.Commit();
    InstallUserFieldBindings();

    // Without the stock module nothing asks for a stock page; the VIP client's fields get theirs.
    ASSERT_EQ(1, card.ShowRecord(L"K5"));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                         L"Návštěvy", L"Komentář", L"Aktivity", L"Blokace", L"Zalistováno",
                                         L"Uživatelské položky"}),
              Tabs());
    DestroyWindow(card.m_hWnd);
    ClearFormHistory();

    StandInStock stock;
    RegisterClientStockPages(&stock);
    ASSERT_EQ(1, card.ShowRecord(L"K5"));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                         L"Návštěvy", L"Komentář", L"Aktivity", L"Blokace", L"Zalistováno",
                                         L"Sklad", L"Uživatelské položky"}),
              Tabs());
    // One call of each kind, stock first, shows that opening the card activates the client once.
    EXPECT_EQ((std::vector<std::wstring>{L"stock K5", L"transfer K5"}), stock.calls);
    // Stepping to a client without stock or fields takes both pages away.
    SendMessageW(card.m_hWnd, WM_COMMAND, 65, 0);  // first: K1
    EXPECT_STREQ(L"K1", ClientListCursor.GetField(7).GetText().Text());
    EXPECT_EQ((std::vector<std::wstring>{L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                         L"Návštěvy", L"Komentář", L"Aktivity", L"Blokace", L"Zalistováno"}),
              Tabs());
    EXPECT_EQ(L"transfer K1", stock.calls.back());
}

TEST_F(ClientCard, OptionsPageRoundTripsTheLockLettersAndThePriceList) {
    data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"PL1"}, {"Name", L"Základní"}});
    data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"SL1"}, {"Name", L"Sleva VIP"}});
    data.Commit();
    const wchar_t* path = L"Forms\\form_client_detail";
    ASSERT_TRUE(CSettingValue(path, L"FormLocks").SetString(L"IPV"));
    // Loads the stored settings into the card, so that the dialog starts from the "IPV" written
    // above.
    card.PersistSettings(0);
    g_pfnUserHasRights = [](const wchar_t*) { return 1; };  // "Možnosti" is the administrator's page
    WindowDriver driver;
    INT_PTR result = 0;
    // ShowProperties does not return until the dialog closes, so the second function works the
    // dialog while the first one is still waiting inside it.
    DriveWhile([&] { result = ShowProperties(&frame, &card, 1); },
               [&] {
                   HWND box = nullptr;
                   ASSERT_TRUE(driver.WaitUntil([&] {
                       HWND top = driver.Find(nullptr, nullptr);
                       box = top ? FindById(top, IDC_CLIENT_LOCK_ADDRESS) : nullptr;
                       return box != nullptr;
                   }));
                   HWND page = GetParent(box);
                   const struct {
                       int id;
                       bool ticked;
                   } expected[] = {{IDC_CLIENT_LOCK_ID, true},          {IDC_CLIENT_LOCK_GROUPS, false},
                                   {IDC_CLIENT_LOCK_CONTACT, false},    {IDC_CLIENT_LOCK_ADDRESS, false},
                                   {IDC_CLIENT_LOCK_POSITION, false},   {IDC_CLIENT_LOCK_BILLING, false},
                                   {IDC_CLIENT_LOCK_PRICE_LIST, true},  {IDC_CLIENT_LOCK_PRICE_LIST_NEW, false},
                                   {IDC_CLIENT_LOCK_HOURS, true},       {IDC_CLIENT_LOCK_LISTING, false}};
                   for (const auto& e : expected) EXPECT_EQ(e.ticked, driver.IsChecked(GetDlgItem(page, e.id))) << e.id;
                   HWND combo = GetDlgItem(page, IDC_CLIENT_OPTIONS_PRICE_LIST);
                   EXPECT_EQ((std::vector<std::wstring>{L"<žádný>", L"Základní"}), ComboItems(combo));
                   EXPECT_TRUE(driver.Click(box));
                   EXPECT_TRUE(driver.Click(GetDlgItem(page, IDC_CLIENT_LOCK_PRICE_LIST_NEW)));
                   EXPECT_TRUE(driver.Click(GetDlgItem(page, IDC_CLIENT_LOCK_HOURS)));
                   SendMessageW(combo, CB_SETCURSEL, 1, 0);
                   // OK is posted rather than sent, so this function can finish before the dialog
                   // starts to close.
                   PostMessageW(GetAncestor(page, GA_ROOT), WM_COMMAND, IDOK, 0);
               });
    g_pfnUserHasRights = nullptr;
    EXPECT_EQ(IDOK, result);
    const CString locks = CSettingValue(path, L"FormLocks").GetString();
    std::wstring letters(locks.Text());
    // The order of the letters is not what is being tested, so they are sorted first. "IPV" gains
    // A for the address and R for the new client's price list and loses V, which leaves "AIPR".
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(L"AIPR", letters);
    EXPECT_STREQ(L"PL1", CSettingValue(path, L"IDPriceList").GetString().Text());
    card.m_formLocks = L"";
    card.m_idPriceList = L"";
}

}  // namespace
