// The persons, "Blokace" and "Zalistováno" pages in their windows: a person
// met for the first time added in the modal detail (kept with OK, asked about
// with Cancel), the "Klient" box of the detail, the stock combo, and the
// listing switches under the card's locks.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/CurrentUser.h"
#include "clients/FormClientDetail.h"
#include "clients/FormClientGroupFrame.h"
#include "clients/FormContactPersonDetail.h"
#include "clients/FormContactPersonList.h"
#include "clients/FormVisitPersonList.h"
#include "clients/StockModuleLink.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/ClientPersonsIds.h"
#include "tables/DbfGroup.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tables/VisitTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// Knows a single stock of its own, ST2, and answers the other two questions with an empty id and
// no criterion, so a stock that the page picks by itself can come only from GetMobileStockId.
class OwnStock : public IStockModule {
public:
    CString GetGlobalStockId() override { return CString(); }
    CString GetMobileStockId() override { return CString(L"ST2"); }
    std::unique_ptr<CCriteria> NewProductOnStockCriterion(const wchar_t*) override { return nullptr; }
};

// Each test gets fresh tables and a fresh main window, but the card and the person detail are
// global objects that outlive it, so what a test changes in them has to be put back in TearDown.
class PersonWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfClient, {{"IDClient", L"K"}, {"Name", L"Alfa"}, {"ProductList", L"1"}});
        data.Row(g_dbfContactPerson, {{"IDCPerson", L"K_001"}, {"IDClient", L"K"}, {"Name", L"Nováková"}});
        data.Row(g_dbfContactPerson, {{"IDCPerson", L"X_001"}, {"IDClient", L""}, {"Name", L"Volná"}});
        data.Row(g_dbfVisit, {{"IDClient", L"K"}});
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        // The globals point at a fixture member, so TearDown must clear them before the frame is
        // destroyed with the fixture.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        // A registered module is a local object of the test that made it, so the pointer is
        // dropped before the windows go down.
        RegisterStockModule(nullptr);
        card.m_formLocks = L"";
        for (CFormWnd* form : {static_cast<CFormWnd*>(&card), static_cast<CFormWnd*>(&g_formContactPersonDetail),
                               static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The lists put their filters on these shared recordsets, which outlive the test; a filter
        // left behind would hide rows the next test adds.
        for (CRecordsetMaster* master : {&g_rsContactPerson, &g_rsVisitPerson, &ClientListCursor})
            master->SetCriteria(-1, nullptr, 0, true);
        ClientListCursor.FreeSortSlot(-1);
    }
    // Picks the page by its caption, so the tests don't depend on the order of the tabs. A failed
    // ASSERT or FAIL leaves only this helper, not the test that called it, which is why the
    // callers check the page window afterwards.
    void ShowTab(const wchar_t* caption) {
        const std::vector<std::wstring> tabs = TabTexts(card.MainControl());
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == caption) {
                ASSERT_EQ(1, card.SelectPage(static_cast<int>(i), 0));
                PumpPendingMessages();
                return;
            }
        FAIL() << "no tab";
    }
    CString VisitKey() {
        CRecordsetMaster visits(&g_dbfVisit);
        return visits.MoveFirst() ? visits.GetField(0).GetText() : CString();
    }
    int VisitPersonRows() {
        CRecordsetMaster rows(&g_dbfVisitPerson);
        int count = 0;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) ++count;
        return count;
    }
    int PersonRows() {
        CRecordsetMaster rows(&g_dbfContactPerson);
        int count = 0;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) ++count;
        return count;
    }

    // Declared first so that it is destroyed last: the tables outlive the application and the
    // frame built on top of them.
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
    CFormClientDetail& card = g_formClientDetail;
};

TEST_F(PersonWindows, APersonMetForTheFirstTimeIsKeptWithOkAndAskedAboutWithCancel) {
    CFormVisitPersonList list;
    list.m_idClient = L"K";
    list.m_idVisit = VisitKey();
    list.ApplyColumnFilters(false);
    ASSERT_EQ(1, list.GetRowCount());

    // Cancel: the question of string 60; "No" keeps neither the person nor a mark.
    boxes.Script({IDNO});
    // AddMetPerson returns only after its modal detail closes, so the second function has to find
    // the dialog and answer it while the first is still running.
    DriveWhile([&] { list.AddMetPerson(); },
               [&] {
                   HWND dialog = driver.WaitForWindow(nullptr, L"Kontaktní osoba");
                   ASSERT_TRUE(dialog);
                   // The proposed id counts on from the client's last person: K_001 gives K_002.
                   EXPECT_EQ(L"K_002", driver.Text(dialog, IDC_CPERSON_ID));
                   EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_CPERSON_CLIENT)));  // the visit's client
                   EXPECT_TRUE(driver.IsChecked(GetDlgItem(dialog, IDC_CPERSON_CLIENT)));
                   // Posted, not sent: the command raises a question box, and a sent message would
                   // hold the driver until that box was answered.
                   PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
               });
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Záznam byl změněn.\rChcete změny uchovat?", boxes.Shown()[0].text);
    EXPECT_EQ(0, VisitPersonRows());
    EXPECT_EQ(2, PersonRows());
    EXPECT_EQ(1, list.GetRowCount());

    // OK: the person is saved and marked as met at this visit.
    DriveWhile([&] { list.AddMetPerson(); },
               [&] {
                   HWND dialog = driver.WaitForWindow(nullptr, L"Kontaktní osoba");
                   ASSERT_TRUE(dialog);
                   ASSERT_TRUE(driver.SetText(GetDlgItem(dialog, IDC_CPERSON_NAME), L"Dvořák"));
                   PostMessageW(dialog, WM_COMMAND, IDOK, 0);
               });
    EXPECT_EQ(1, VisitPersonRows());
    EXPECT_EQ(3, PersonRows());
    EXPECT_FALSE(g_dbfContactPerson.IsChanged());  // saved
    ASSERT_EQ(2, list.GetRowCount());
    EXPECT_TRUE(list.IsMet(L"K_002"));
    // Columns 0 to 6 hold the row's system values, so the table's own start at 7, here the
    // person's id, then the name in 8 and the client in 10.
    ASSERT_TRUE(g_rsContactPerson.Find(L"K_002", ColumnKey(7)));
    EXPECT_STREQ(L"Dvořák", g_rsContactPerson.GetField(8).GetText().Text());
    EXPECT_EQ(1u, boxes.Shown().size());
}

TEST_F(PersonWindows, TheClientBoxCanChangeOnlyInTheListOfEverybody) {
    // This local list hides the fixture's card of the same name. Its detail is the global
    // g_formContactPersonDetail, which the list of everybody opens again below.
    CFormContactPersonList card(true);
    card.m_idClient = L"K";
    card.ApplyColumnFilters(false);
    card.OpenDetailForm(0);
    PumpPendingMessages();
    HWND detail = g_formContactPersonDetail.m_hWnd;
    ASSERT_TRUE(detail);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(detail, IDC_CPERSON_CLIENT)));
    EXPECT_EQ(L"Nováková", driver.Text(detail, IDC_CPERSON_NAME));
    // The block is name, street, then ZIP and city joined by a blank. Alfa has only a name, so two
    // line breaks and the blank remain.
    EXPECT_EQ(L"Alfa\r\n\r\n ", driver.Text(detail, IDC_CPERSON_CLIENT_BLOCK));

    g_formContactPersonList.m_idClient = L"";
    g_formContactPersonList.ApplyColumnFilters(false);
    ASSERT_EQ(2, g_formContactPersonList.GetRowCount());
    g_formContactPersonList.OpenDetailForm(0);
    PumpPendingMessages();
    ASSERT_STREQ(L"K_001", g_rsContactPerson.GetField(7).GetText().Text());
    HWND box = GetDlgItem(g_formContactPersonDetail.m_hWnd, IDC_CPERSON_CLIENT);
    EXPECT_TRUE(IsWindowEnabled(box));
    EXPECT_TRUE(driver.IsChecked(box));
    // Unticking lets the client go at once.
    ASSERT_TRUE(driver.Click(box));
    // Read from the shared cursor with no OK or save in between, so the click itself has changed
    // the field.
    EXPECT_STREQ(L"", g_rsContactPerson.GetField(10).GetText().Text());
    EXPECT_FALSE(driver.IsChecked(box));
    EXPECT_EQ(L"", driver.Text(g_formContactPersonDetail.m_hWnd, IDC_CPERSON_CLIENT_BLOCK));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PersonWindows, BlockedStockComboOffersTheStocksWithTheOwnOneChosen) {
    data.Row(g_dbfStock, {{"IDStock", L"ST2"}, {"Label", L"Auto"}});
    data.Row(g_dbfStock, {{"IDStock", L"ST1"}, {"Label", L"Centrála"}});
    data.Row(g_dbfStockBlocked, {{"IDStock", L"ST1"}, {"IDClient", L"K"}, {"IDProduct", L"A"}, {"Pcs", L"2"}});
    data.Row(g_dbfStockBlocked, {{"IDStock", L"ST2"}, {"IDClient", L"K"}, {"IDProduct", L"B"}, {"Pcs", L"3"}});
    data.Row(g_dbfStockBlocked, {{"IDStock", L"ST2"}, {"IDClient", L"K"}, {"IDProduct", L"C"}, {"Pcs", L"1"}});
    data.Commit();
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "own stock known" : "no stock module");
        OwnStock own;
        RegisterStockModule(registered ? &own : nullptr);
        ASSERT_EQ(1, card.ShowRecord(L"K"));
        PumpPendingMessages();
        ShowTab(L"Blokace");
        HWND page = card.m_blocked.m_hWnd;
        ASSERT_TRUE(page);
        HWND combo = GetDlgItem(page, IDC_CLIENT_BLOCKED_STOCK);
        ASSERT_EQ(2, SendMessageW(combo, CB_GETCOUNT, 0, 0));
        // The combo has ST1 before ST2, although both the labels and the order of entry would put
        // Auto first. The own stock ST2 is therefore index 1, with its two rows B and C; without a
        // module nothing is chosen (-1) and the list is empty.
        EXPECT_EQ(registered ? 1 : -1, SendMessageW(combo, CB_GETCURSEL, 0, 0));
        EXPECT_EQ(registered ? 2 : 0, card.m_blocked.GetRowCount());
        // Choosing the other stock shows its rows.
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL doesn't notify the parent, so the notification a user's choice would cause
        // is sent by hand. Index 0 is ST1, whose only row is product A.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_CLIENT_BLOCKED_STOCK, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(1, card.m_blocked.GetRowCount());
        EXPECT_EQ(L"A", ListCellText(card.m_blocked.m_list.m_hWnd, 0, 0));
        DestroyWindow(card.m_hWnd);
        ClearFormHistory();
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PersonWindows, ListingSwitchesFollowTheLockAndAreWrittenAtOnce) {
    ASSERT_EQ(1, card.ShowRecord(L"K"));
    PumpPendingMessages();
    ShowTab(L"Zalistováno");
    HWND page = card.m_listed.m_hWnd;
    ASSERT_TRUE(page);
    HWND listed = GetDlgItem(page, IDC_CLIENT_PRODUCT_LISTED), global = GetDlgItem(page, IDC_CLIENT_PRODUCT_GLOBAL);
    EXPECT_TRUE(driver.IsChecked(listed));
    EXPECT_FALSE(driver.IsChecked(global));
    EXPECT_TRUE(IsWindowEnabled(listed));
    ASSERT_TRUE(driver.Click(global));
    ASSERT_EQ(1, card.m_listed.ExchangeData(1));
    EXPECT_EQ(1, ClientListCursor.GetField(CDbfClient::kGlobalList).GetInt());
    // The click and ExchangeData(1) bring the switch into the table; it counts as changed because
    // nothing has saved the file yet.
    EXPECT_TRUE(g_dbfClient.IsChanged());
    // Unticking the own listing disables the list.
    ASSERT_TRUE(driver.Click(listed));
    EXPECT_FALSE(IsWindowEnabled(card.m_listed.m_list.m_hWnd));

    card.m_formLocks = L"L";
    // The lock was set directly on the card, so ExchangeData(0) is called to bring the controls in
    // line with it; L alone disables both boxes.
    card.m_listed.ExchangeData(0);
    EXPECT_FALSE(IsWindowEnabled(listed));
    EXPECT_FALSE(IsWindowEnabled(global));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PersonWindows, ClientCodeListsAreEditedByTheAdministratorOnly) {
    const CString letters = g_currentUser.m_letters;
    data.Row(g_dbfClientCategory, {{"IDGroup", L"GR4001"}, {"Name", L"Velkoobchod"}});
    data.Commit();
    auto categories = [] {
        std::set<std::wstring> ids;
        CRecordsetMaster rows(&g_dbfClientCategory);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) ids.insert(rows.GetField(7).GetText().Text());
        return ids;
    };
    // The order matters: S adds nothing, so the list still has its single row when AS opens it.
    // The other way round the second pass would start with two.
    for (const wchar_t* user : {L"S", L"AS"}) {
        SCOPED_TRACE(user);
        g_currentUser.m_letters = user;
        CFormCodeListFrame& groups = g_formClientGroupFrame;
        ASSERT_EQ(1, frame.Navigate(&groups, 0, nullptr));
        PumpPendingMessages();
        EXPECT_EQ((std::vector<std::wstring>{L"Skupina 1", L"Skupina 2", L"Typ", L"Kategorie"}),
                  TabTexts(groups.MainControl()));
        ASSERT_EQ(1, groups.SelectPage(3, 0));
        PumpPendingMessages();
        CFormCodeListPage& page = groups.m_groups[3];
        EXPECT_EQ(1, page.GetRowCount());
        const bool administrator = user[0] == L'A';
        // Of the low four mode bits an administrator has all, 15, and the other user only the one
        // worth 8.
        EXPECT_EQ(administrator ? 15u : 8u, page.Mode() & 15);
        // The call is made for both users: it adds GR4002, the number after GR4001, for AS and
        // changes nothing for S.
        page.AddNewRow(true);
        EXPECT_EQ(administrator ? (std::set<std::wstring>{L"GR4001", L"GR4002"}) : std::set<std::wstring>{L"GR4001"},
                  categories());
        DestroyWindow(groups.m_hWnd);
        ClearFormHistory();
    }
    g_currentUser.m_letters = letters;
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
