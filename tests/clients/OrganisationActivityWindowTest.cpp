// The "Organizace" and "Aktivity" pages of the client card and the activity
// detail in their windows: what an organisation and a branch list, new
// branches and organisations with keys that never repeat, the way to a branch
// and back, the choosers behind "Klient" and "Produkt", the type a visit
// offers and the check for it, the visit a saved activity keeps, and the
// activity types only an administrator edits.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/CurrentUser.h"
#include "clients/ActivityLinks.h"
#include "clients/ActivityRules.h"
#include "clients/FormActivityDetail.h"
#include "clients/FormActivityList.h"
#include "clients/FormActivityType.h"
#include "clients/FormClientParent.h"
#include "database/IdGenerator.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/ActivityIds.h"
#include "tables/DbfGroup.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// The chooser's answer for the next run, and what it was asked.
int g_chooserResult = 2;
std::wstring g_chooserClient;
// One entry for each run, true when the parent chooser was asked for, so a test can check both
// which chooser ran and how often.
std::vector<bool> g_chooserParents;
// Only the result 1 writes a key. With any other, such as the default 2 for cancel, the caller's
// string stays as it was.
int StandInChooser(bool parents, CString* idClient) {
    g_chooserParents.push_back(parents);
    if (g_chooserResult == 1) *idClient = g_chooserClient.c_str();
    return g_chooserResult;
}

// Counts cancelled runs in picks too. The name is built from the key, so "P1" gives "Výrobek P1"
// without a product table.
class StandInProducts : public IActivityProducts {
public:
    int PickProduct(CString* idProduct) override {
        ++picks;
        if (result == 1) *idProduct = L"P1";
        return result;
    }
    CString GetProductName(const wchar_t* idProduct) override { return CString((std::wstring(L"Výrobek ") + idProduct).c_str()); }
    int result = 1;
    int picks = 0;
};

// The clients cover the places in the hierarchy: ORG has the branches K1 and K2, SOLO has neither
// parent nor branch, and SENT carries the mark of a client already sent. T1 belongs to visit type
// VT1 and T2 to VT2, while the only visit, of K1, is of type VT1.
class OrganisationCard : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfClient, {{"IDClient", L"ORG"}, {"Name", L"Organizace a.s."}, {"Street", L"Hlavní 1"},
                               {"City", L"Brno"}, {"ZIP", L"60200"}});
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"IDParent", L"ORG"}, {"Name", L"Pobočka 1"}});
        data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"IDParent", L"ORG"}, {"Name", L"Pobočka 2"}});
        data.Row(g_dbfClient, {{"IDClient", L"SOLO"}, {"Name", L"Sám"}});
        data.Row(g_dbfClient, {{"IDClient", L"SENT"}, {"Name", L"Odeslaný"}});
        data.Row(g_dbfActivityType, {{"IDGroup", L"T1"}, {"Name", L"Ukázka"}, {"IDParent", L"VT1"}});
        data.Row(g_dbfActivityType, {{"IDGroup", L"T2"}, {"Name", L"Reklamace"}, {"IDParent", L"VT2"}});
        data.Row(g_dbfVisit, {{"IDClient", L"K1"}, {"IDVisitType", L"VT1"}, {"DateStart", L"17.12.2026 09:00:00"}});
        data.Commit();
        // A client already sent to the server.
        CRecordsetMaster clients(&g_dbfClient);
        ASSERT_TRUE(clients.Find(L"SENT", ColumnKey(CDbfClient::kIdClient)));
        clients.m_recordChange = false;
        clients.GetField(1).SetText(L"S");
        ASSERT_TRUE(clients.Update());
        // The row was changed through a recordset and not through data.Row, so the table is
        // touched by hand before it is committed again.
        data.Touch(g_dbfClient);
        data.Commit();

        // These letters make the user an administrator. The test of the activity types empties
        // them to take the right away.
        g_currentUser.m_letters = L"A";
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Both globals point at a member of this fixture, so TearDown has to clear them before the
        // frame goes out of scope.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        SetClientChooser(StandInChooser);
        // The chooser's globals outlive a test: each one starts with cancel and an empty record of
        // runs.
        g_chooserResult = 2;
        g_chooserParents.clear();
        // The page is a global form. A way back left over from an earlier test would make
        // OpenClient refuse at once.
        parent.m_path.Clear();
    }
    void TearDown() override {
        SetClientChooser(nullptr);
        RegisterActivityProducts(nullptr);
        // The forms are global and keep their window handles, so their windows go before the
        // frame's. A test need not have opened each of them, hence the check.
        for (CFormWnd* form : std::initializer_list<CFormWnd*>{&g_formActivityDetail, &g_formActivityType, &card})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        g_currentUser.m_letters = L"";
        // The cursors are shared by the whole program; a filter or sort slot set by a form here
        // would otherwise reach the next test.
        for (CRecordsetMaster* rs : {&ClientListCursor, &g_rsActivity, &g_rsActivityType}) {
            rs->SetCriteria(-1, nullptr, 0, true);
            rs->FreeSortSlot(-1);
        }
        parent.m_path.Clear();
    }
    // Finds the page by its caption, so the tests do not depend on the order of the tabs. A failed
    // ASSERT or FAIL ends only this helper, and the calling test goes on.
    void Show(const wchar_t* idClient, const wchar_t* tab) {
        // Leaves a card that is shown first, as the user does before opening another client.
        const CFormWnd* active = g_activeForm;
        // With the card open, the active form may be the card itself or one of its pages, so all
        // three are compared.
        if (active == &card || active == &g_formClientParent || active == &g_formClientActivity) {
            ASSERT_EQ(1, frame.Navigate(CFormWnd::kBack, 0, nullptr));
        }
        ASSERT_EQ(1, card.ShowRecord(idClient));
        PumpPendingMessages();
        const std::vector<std::wstring> tabs = TabTexts(card.MainControl());
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == tab) {
                ASSERT_EQ(1, card.SelectPage(static_cast<int>(i), 0));
                PumpPendingMessages();
                return;
            }
        FAIL() << "no tab";
    }
    // Reads the cursor the card itself works on, which tells the client it has open, with values
    // that may not be stored yet.
    std::wstring Shown() { return ClientListCursor.GetField(CDbfClient::kIdClient).GetText().Text(); }
    std::wstring Column(const wchar_t* idClient, int column) {
        CRecordsetMaster clients(&g_dbfClient);
        if (!clients.Find(idClient, ColumnKey(CDbfClient::kIdClient))) return L"<none>";
        return clients.GetField(column).GetText().Text();
    }
    // Every IDClient, with how often it occurs.
    std::multiset<std::wstring> Keys() {
        // A set would hide the very thing looked for, a key that two clients share.
        std::multiset<std::wstring> keys;
        CRecordsetMaster clients(&g_dbfClient);
        for (bool on = clients.MoveFirst(); on; on = clients.MoveNext())
            keys.insert(clients.GetField(CDbfClient::kIdClient).GetText().Text());
        return keys;
    }
    // Walks the page's own recordset in the order of the rows on the screen, so the index in the
    // result is the row OpenClient takes. It leaves the recordset on another row than before.
    std::vector<std::wstring> Listed() {
        std::vector<std::wstring> ids;
        for (int row = 0; row < parent.GetRowCount(); ++row)
            if (parent.MoveToRow(&parent.m_clients, row))
                ids.push_back(parent.m_clients.GetField(CDbfClient::kIdClient).GetText().Text());
        return ids;
    }

    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    CFormClientDetail& card = g_formClientDetail;
    CFormClientDetail::CFormParent& parent = g_formClientParent;
};

TEST_F(OrganisationCard, AnOrganisationListsItsBranchesABranchItsOrganisationAndALoneClientNothing) {
    Show(L"ORG", L"Organizace");
    EXPECT_EQ((std::vector<std::wstring>{L"K1", L"K2"}), Listed());
    // No address type is stored for these clients, so the hierarchy decides: ORG has branches and
    // no parent and gets "F", the billing button; K1 has a parent and gets "D", the delivery
    // button.
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(parent.m_hWnd, IDC_PARENT_BILLING));
    Show(L"K1", L"Organizace");
    EXPECT_EQ((std::vector<std::wstring>{L"ORG"}), Listed());
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(parent.m_hWnd, IDC_PARENT_DELIVERY));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(parent.m_hWnd, IDC_PARENT_BILLING)));
    Show(L"SOLO", L"Organizace");
    EXPECT_TRUE(Listed().empty());
    // Shown as a delivery address, and stored so with the page.
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(parent.m_hWnd, IDC_PARENT_DELIVERY));
    // So far only the card's cursor is checked. The stored row is read at the end of the test,
    // after Show has left SOLO's card for SENT.
    EXPECT_STREQ(L"D", ClientListCursor.GetField(9).GetText().Text());
    // Sent to the server: the address type is no longer the device's to change.
    Show(L"SENT", L"Organizace");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(parent.m_hWnd, IDC_PARENT_BILLING)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(parent.m_hWnd, IDC_PARENT_DELIVERY)));
    EXPECT_EQ(L"D", Column(L"SOLO", 9));
}

TEST_F(OrganisationCard, NewOrganisationsAboveABranchNeverRepeatAKeyAndTheCardComesBack) {
    Show(L"K1", L"Organizace");
    ASSERT_TRUE(parent.NewClient());
    PumpPendingMessages();
    // K1 is a branch, so "New" goes upwards. The key is the client's own with "_" added, as long
    // as no client has it.
    EXPECT_EQ(L"K1_", Shown());
    EXPECT_EQ(L"F", Column(L"K1_", 9));
    // The new organisation takes the place of ORG as the parent of K1.
    EXPECT_EQ(L"K1_", Column(L"K1", CDbfClient::kIdParent));
    // The new client was opened in the same card, so one step back returns to K1 and does not
    // close the card.
    ASSERT_EQ(1, frame.Navigate(CFormWnd::kBack, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ(L"K1", Shown());

    // Again: "K1_" exists, so the new organisation takes a key of the template.
    ASSERT_TRUE(parent.NewClient());
    PumpPendingMessages();
    const std::wstring second = Shown();
    // Searching backwards from position 0 can match only at the start, so this checks that the key
    // begins with "CL".
    EXPECT_EQ(0u, second.rfind(L"CL", 0)) << second;
    EXPECT_EQ(second, Column(L"K1", CDbfClient::kIdParent));
    const std::multiset<std::wstring> keys = Keys();
    for (const std::wstring& key : keys) EXPECT_EQ(1u, keys.count(key)) << key;
}

TEST_F(OrganisationCard, AThirtyCharacterKeyNeverBecomesItsOwnParent) {
    // A key of 30 characters leaves no room for the "_". Cut back to 30 it would be the client's
    // own key again, and the client would become its own parent.
    const std::wstring full(30, L'X');
    data.Row(g_dbfClient, {{"IDClient", full.c_str()}, {"IDParent", L"ORG"}, {"Name", L"Dlouhý"}});
    data.Commit();
    Show(full.c_str(), L"Organizace");
    ASSERT_TRUE(parent.NewClient());
    PumpPendingMessages();
    EXPECT_NE(full, Column(full.c_str(), CDbfClient::kIdParent));
    // The parent is the new client now in the card, so the link was made to the key that was
    // really given.
    EXPECT_EQ(Shown(), Column(full.c_str(), CDbfClient::kIdParent));
    EXPECT_EQ(1u, Keys().count(full));
}

TEST_F(OrganisationCard, NewOnAnOrganisationMakesABranchOfIt) {
    Show(L"ORG", L"Organizace");
    // ORG has branches and no parent, so the same command that makes an organisation above K1
    // makes a branch below ORG.
    ASSERT_TRUE(parent.NewClient());
    PumpPendingMessages();
    const std::wstring branch = Shown();
    EXPECT_NE(L"ORG", branch);
    EXPECT_EQ(L"ORG", Column(branch.c_str(), CDbfClient::kIdParent));
    EXPECT_EQ(L"D", Column(branch.c_str(), 9));
}

TEST_F(OrganisationCard, AListedBranchOpensInTheCardAndBackShowsTheOrganisationAgain) {
    Show(L"ORG", L"Organizace");
    // Row 1 is the second branch, since the list holds K1 and then K2.
    ASSERT_TRUE(parent.OpenClient(1));
    PumpPendingMessages();
    EXPECT_EQ(L"K2", Shown());
    // Refused while the branch is shown: the way back holds one client only.
    EXPECT_FALSE(parent.OpenClient(0));
    ASSERT_EQ(1, frame.Navigate(CFormWnd::kBack, 0, nullptr));
    PumpPendingMessages();
    EXPECT_EQ(L"ORG", Shown());
    // Going back used up the stored client, so another branch can be opened.
    EXPECT_TRUE(parent.m_path.CanOpen());
}

TEST_F(OrganisationCard, TheParentChooserNamesTheOrganisationAndCancelLeavesItAlone) {
    Show(L"SOLO", L"Organizace");
    g_chooserResult = 2;
    // Choosing delivery asks for the organisation the address belongs to. With cancel the address
    // type still shows as "D" but the parent stays empty.
    parent.ChooseDelivery();
    // Shown as a delivery address, and stored so with the page.
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(parent.m_hWnd, IDC_PARENT_DELIVERY));
    EXPECT_STREQ(L"D", ClientListCursor.GetField(9).GetText().Text());
    EXPECT_EQ(L"", Column(L"SOLO", CDbfClient::kIdParent));
    g_chooserResult = 1;
    g_chooserClient = L"ORG";
    parent.ChooseDelivery();
    EXPECT_EQ(L"ORG", Column(L"SOLO", CDbfClient::kIdParent));
    EXPECT_EQ((std::vector<bool>{true, true}), g_chooserParents);  // the parent chooser both times
    // A billing address stands for an organisation of its own, so the parent just chosen is
    // cleared together with the change to "F".
    parent.ChooseBilling();
    EXPECT_EQ(L"F", Column(L"SOLO", 9));
    EXPECT_EQ(L"", Column(L"SOLO", CDbfClient::kIdParent));
    parent.CopyOwnAddress();
    Show(L"ORG", L"Organizace");
    parent.CopyOwnAddress();
    // Columns 43 and 46 now hold the name and ZIP of ORG's own record. They are read while the
    // card is still open, so the copy is stored at once.
    EXPECT_EQ(L"Organizace a.s.", Column(L"ORG", 43));
    EXPECT_EQ(L"60200", Column(L"ORG", 46));
}

// ---- Activities ----------------------------------------------------------------------------

class ActivityDetail : public OrganisationCard {
protected:
    // Adds an activity through the card's page and opens it in the detail.
    void NewOnCard(const wchar_t* idClient) {
        // The order matters: the page must be shown for the client first, then the row added,
        // because InitNewRecord fills the current new row, and only then may the detail open on
        // it.
        Show(idClient, L"Aktivity");
        ASSERT_TRUE(g_rsActivity.AddNew());
        g_formClientActivity.InitNewRecord();
        ASSERT_EQ(1, frame.Navigate(&g_formActivityDetail, 2, nullptr));
        PumpPendingMessages();
    }
    HWND Item(int id) { return GetDlgItem(g_formActivityDetail.m_hWnd, id); }
    std::wstring Field(int column) { return g_rsActivity.GetField(column).GetText().Text(); }
    // Reads the names from the combo box in its own order, so the detail's window must exist.
    // CB_GETLBTEXT takes no buffer size: names have to stay below 128 characters.
    std::vector<std::wstring> Types() {
        std::vector<std::wstring> names;
        const int n = static_cast<int>(SendMessageW(Item(IDC_ACTIVITY_TYPE), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t text[128] = {};
            SendMessageW(Item(IDC_ACTIVITY_TYPE), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            names.push_back(text);
        }
        return names;
    }
    // The row's first field, not a client or type key, is what an activity's visit column holds.
    // SetUp adds a single visit, so the first row is the one meant.
    std::wstring VisitRowId() {
        CRecordsetMaster visits(&g_dbfVisit);
        return visits.MoveFirst() ? visits.GetField(0).GetText().Text() : L"";
    }
};

TEST_F(ActivityDetail, ClientAndProductComeFromTheirChoosersAndCancelChangesNothing) {
    NewOnCard(L"K1");
    EXPECT_EQ(L"K1", Field(activity::kIdClient));
    // The card fixed the client: its box cannot be used.
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_ACTIVITY_CLIENT)));
    // No product picker registered: nothing happens and no name is shown.
    g_formActivityDetail.ToggleProduct();
    EXPECT_EQ(L"", Field(activity::kIdProduct));
    StandInProducts products;
    RegisterActivityProducts(&products);
    products.result = 2;
    g_formActivityDetail.ToggleProduct();
    EXPECT_EQ(L"", Field(activity::kIdProduct));
    products.result = 1;
    g_formActivityDetail.ToggleProduct();
    EXPECT_EQ(L"P1", Field(activity::kIdProduct));
    EXPECT_EQ(L"Výrobek P1", WindowDriver().Text(Item(IDC_ACTIVITY_PRODUCT_TEXT)));
    // One run was cancelled and one gave P1. The toggle before the picker was registered had
    // nothing to run.
    EXPECT_EQ(2, products.picks);
    // Clicked again: unticked and cleared.
    g_formActivityDetail.ToggleProduct();
    EXPECT_EQ(L"", Field(activity::kIdProduct));

    // From a list without a client, "Klient" runs the single chooser.
    g_formActivityDetail.m_clientChoice = 1;
    // A toggle with a client set only clears it and runs no chooser.
    g_formActivityDetail.ToggleClient();  // unticks K1
    EXPECT_EQ(L"", Field(activity::kIdClient));
    g_chooserResult = 2;
    g_formActivityDetail.ToggleClient();
    EXPECT_EQ(L"", Field(activity::kIdClient));
    g_chooserResult = 1;
    g_chooserClient = L"K2";
    g_formActivityDetail.ToggleClient();
    EXPECT_EQ(L"K2", Field(activity::kIdClient));
    // Three toggles gave two runs, since the first only cleared K1. Both asked for the single
    // client chooser, not the one for parents.
    EXPECT_EQ((std::vector<bool>{false, false}), g_chooserParents);
    EXPECT_NE(std::wstring::npos, WindowDriver().Text(Item(IDC_ACTIVITY_CLIENT_TEXT)).find(L"Pobočka 2"));
}

TEST_F(ActivityDetail, WithTypesOneMustBeChosenAndAVisitOffersOnlyItsOwn) {
    NewOnCard(L"K1");
    // The detail has no visit key here, so no type is held back.
    EXPECT_EQ((std::vector<std::wstring>{L"Ukázka", L"Reklamace"}), Types());
    // Sent as the OK button would send it, so the check for a type runs before the form may close.
    SendMessageW(g_formActivityDetail.m_hWnd, WM_COMMAND, IDOK, 0);
    PumpPendingMessages();
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Zadejte typ aktivity!", boxes.Shown()[0].text);
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    EXPECT_EQ(&g_formActivityDetail, g_activeForm);  // still open
    boxes.Forget();

    // In a visit of type VT1 only "Ukázka"; an activity of type T2 still shows its own, alone.
    g_formActivityDetail.m_visitKey = VisitRowId().c_str();
    // ExchangeData(0) fills the controls from the record and the visit key; with 1 it takes them
    // back into the record. The key must therefore be set before the call.
    g_formActivityDetail.ExchangeData(0);
    EXPECT_EQ((std::vector<std::wstring>{L"Ukázka"}), Types());
    // T2 belongs to VT2 and the visit is of type VT1, so T2 is not among the offered types. The
    // box then lists it alone, and the activity's stored type stays visible.
    g_rsActivity.GetField(activity::kType).SetText(L"T2");
    ASSERT_TRUE(g_rsActivity.Update());
    g_formActivityDetail.ExchangeData(0);
    EXPECT_EQ((std::vector<std::wstring>{L"Reklamace"}), Types());
    // The detail is a global form, so a key left here would narrow the types in the next test.
    g_formActivityDetail.m_visitKey.Empty();
}

TEST_F(ActivityDetail, WithoutAnyTypeAnActivitySavesWithoutOne) {
    // Deletes the first row until there is none, so no cursor position has to survive a Delete.
    CRecordsetMaster types(&g_dbfActivityType);
    while (types.MoveFirst()) ASSERT_TRUE(types.Delete());
    data.Touch(g_dbfActivityType);
    data.Commit();
    NewOnCard(L"K1");
    EXPECT_TRUE(Types().empty());
    SendMessageW(g_formActivityDetail.m_hWnd, WM_COMMAND, IDOK, 0);
    PumpPendingMessages();
    EXPECT_TRUE(boxes.Shown().empty());
    // Another active form means that OK closed the detail: the type is asked for only when there
    // are types to choose from.
    EXPECT_NE(&g_formActivityDetail, g_activeForm);
}

TEST_F(ActivityDetail, ADoneActivityBelongsToItsVisitAndAnOpenOneToNone) {
    const std::wstring visit = VisitRowId();
    ASSERT_FALSE(visit.empty());
    // Added in a visit's list: done there, now.
    g_formActivityList.m_clientKey = L"K1";
    // Both keys have to be in place before InitNewRecord, which takes the client and the visit of
    // the new activity from the list.
    g_formActivityList.m_visitKey = visit.c_str();
    ASSERT_TRUE(g_rsActivity.AddNew());
    g_formActivityList.InitNewRecord();
    EXPECT_EQ(visit, Field(activity::kIdVisit));
    // The test's clock stands at 10:00 on 17.12.2026, so "now" is a fixed value.
    EXPECT_EQ(L"17.12.2026 10:00:00", Field(activity::kDueDate));
    // The list already fixed the client, so the detail leaves no choice of one; the value 1 stands
    // for a free choice.
    EXPECT_EQ(0, g_formActivityDetail.m_clientChoice);
    ASSERT_EQ(1, frame.Navigate(&g_formActivityDetail, 2, nullptr));
    PumpPendingMessages();

    // "Splněno" cleared: the activity is open again and belongs to no visit.
    SYSTEMTIME none = {};
    // GDT_NONE unticks the date control. The SYSTEMTIME passed with it is not used.
    SendMessageW(Item(IDC_ACTIVITY_DUE), DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&none));
    g_formActivityDetail.ExchangeData(1);
    EXPECT_EQ(L"", Field(activity::kDueDate));
    // The visit is dropped on saving because there is no done date, though the record still held
    // the visit until then.
    EXPECT_EQ(L"", Field(activity::kIdVisit));
    // Done again while the detail works for the visit: tied to it.
    SYSTEMTIME today = {2026, 12, 4, 17, 11, 0, 0, 0};
    SendMessageW(Item(IDC_ACTIVITY_DUE), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&today));
    // The record lost its visit in the step before, so the key of the detail is the only source
    // left for it.
    g_formActivityDetail.m_visitKey = visit.c_str();
    g_formActivityDetail.ExchangeData(1);
    EXPECT_FALSE(Field(activity::kDueDate).empty());
    EXPECT_EQ(visit, Field(activity::kIdVisit));
    // These forms are global: without this the next test would start inside K1's visit.
    g_formActivityList.m_clientKey.Empty();
    g_formActivityList.m_visitKey.Empty();
    g_formActivityDetail.m_visitKey.Empty();
}

TEST_F(ActivityDetail, TypesGetTheirKeysFromTheTemplateAndOnlyAnAdministratorEditsThem) {
    ASSERT_EQ(1, frame.Navigate(&g_formActivityType, 0, nullptr));
    PumpPendingMessages();
    // Only the low four bits are compared. An administrator has all of them, 15, and another user
    // keeps only 8.
    EXPECT_EQ(15u, g_formActivityType.Mode() & 15);
    ASSERT_TRUE(g_rsActivityType.AddNew());
    g_formActivityType.InitNewRecord();
    const CString id = g_rsActivityType.GetField(activity::kTypeId).GetText();
    // The generated key is matched against the template and not a fixed text, since its digits
    // depend on the generator.
    EXPECT_TRUE(MatchIdTemplate(id.Text(), L"AT#R2#J3", nullptr)) << id.Text();
    g_currentUser.m_letters = L"";
    // ResetFilter comes after the change of user and before the mode is read, so the list follows
    // the new rights without being reopened.
    g_formActivityType.ResetFilter();
    EXPECT_EQ(8u, g_formActivityType.Mode() & 15);
    ASSERT_EQ(1, frame.Navigate(&g_formActivityTypeDetail, 2, nullptr));
    PumpPendingMessages();
    // The detail is opened only after the letters were emptied, and it has to arrive at the same
    // restricted mode as the list.
    EXPECT_EQ(8u, g_formActivityTypeDetail.Mode() & 15);
    HWND name = GetDlgItem(g_formActivityTypeDetail.m_hWnd, IDC_ACTIVITY_TYPE_NAME);
    // The mode alone would not stop typing, so the style of the edit box itself is checked.
    EXPECT_TRUE(GetWindowLongW(name, GWL_STYLE) & ES_READONLY);
}

}  // namespace
