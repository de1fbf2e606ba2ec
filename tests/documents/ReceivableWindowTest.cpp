// The receivables and deliveries in their windows: the client card's
// "Pohledávky" and "Zásilky" pages in their table places, following the
// client the card shows; the receivables frame opened after a login on the
// overdue rows alone; and the deliveries list that neither adds nor deletes.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "clients/FormClientDetail.h"
#include "database/SettingValue.h"
#include "documents/DocumentCardPages.h"
#include "documents/FormDeliveryList.h"
#include "documents/FormReceivableList.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/ReceivablesIds.h"
#include "tables/DbfGroup.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// Runs the real forms inside a main frame over a small set of clients: P with the branches K1 and
// K3, and K2 on its own. The forms, the recordsets and the ShowNext setting are global, so SetUp
// and TearDown have to bring them back to a known state around each test.
class ReceivableWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfClient, {{"IDClient", L"P"}, {"Name", L"Alfa"}});
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"IDParent", L"P"}, {"Name", L"Beta"}});
        data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Gama"}});
        data.Row(g_dbfClient, {{"IDClient", L"K3"}, {"IDParent", L"P"}, {"Name", L"Delta"}});
        // Today is 17.12.2026.
        const struct {
            const wchar_t* client;
            const wchar_t* invoice;
            const wchar_t* notPaid;
            const wchar_t* due;
            const wchar_t* paid;
        } receivables[] = {{L"K1", L"F-OVERDUE", L"10", L"16.12.2026", L""},
                           {L"P", L"F-ONTIME", L"0", L"10.12.2026", L"9.12.2026"},
                           {L"K3", L"F-LATE", L"0", L"10.12.2026", L"13.12.2026"},
                           {L"K2", L"F-NOTDUE", L"40", L"22.12.2026", L""}};
        // Every row has the total 40, so the first number of a totals line tells how many rows
        // were summed: 120.00 means three.
        for (const auto& r : receivables)
            data.Row(g_dbfReceivable, {{"IDClient", r.client}, {"IDOrder", r.invoice}, {"Total", L"40"},
                                       {"NotPaid", r.notPaid}, {"DateDue", r.due}, {"DatePaid", r.paid}});
        // All three share the order O1, so opening that order has to choose among them. State "DL"
        // gets no row of its own in the states table below.
        const wchar_t* const deliveries[][3] = {{L"Z1", L"K1", L"E"}, {L"Z2", L"K1", L"DL"}, {L"Z3", L"K2", L"D"}};
        for (const auto& d : deliveries)
            data.Row(g_dbfDelivery, {{"IDDelivery", d[0]}, {"IDClient", d[1]}, {"IDOrder", L"O1"}, {"State", d[2]}});
        data.Row(g_dbfDeliveryState, {{"IDGroup", L"D"}, {"Name", L"Doručeno"}});
        data.Row(g_dbfDeliveryState, {{"IDGroup", L"E"}, {"Name", L"Expedováno"}});
        data.Commit();
        // The control classes have to be registered before a form creates its lists and tabs. The
        // structure's first member must hold its size.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        // If a fatal check fails in SetUp, the test body is skipped but TearDown still runs, so
        // TearDown must cope with windows that were never created.
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Both globals point at a member of the fixture, so TearDown has to clear them before the
        // frame is gone.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        // Comes before any card is opened, because the card takes in the registered pages when its
        // window is built.
        RegisterDocumentCardPages();
        // The frame's list is a global form: every test starts from its first showing's state.
        CFormReceivableList& list = g_formReceivableFrame.m_list;
        const bool none[receivables::kStatusCount] = {};
        list.SetBoxes(none, receivables::kAckAll);
        list.m_showOverdueOnce = 0;
        list.m_clientKey.Empty();
    }
    void TearDown() override {
        UnregisterDocumentCardPages();
        // The casts give the braced list one element type, which the loop needs. The main frame
        // comes last, after the forms opened in it, and forms without a window are skipped.
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formClientDetail), static_cast<CFormWnd*>(&g_formReceivableFrame),
                               static_cast<CFormWnd*>(&g_formDeliveryList), static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        // Messages still queued for the destroyed windows must not reach the next test.
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The forms leave their filters and views on these shared recordsets; the next test would
        // start with hidden rows.
        for (CRecordsetMaster* rows : {&ClientListCursor, &g_rsReceivable, &g_rsDelivery}) {
            rows->SetCriteria(-1, nullptr, 0, true);
            rows->FreeSortSlot(-1);
        }
        (void)CSettingValue(L"Forms\\form_receivable_listM", L"ShowNext").SetInt(0);
    }
    std::vector<std::wstring> Tabs() { return TabTexts(card.MainControl()); }
    void ShowTab(const wchar_t* caption) {
        // Pages are found by caption, because their numbers depend on which pages are registered.
        // A fatal failure in here ends only this helper, and the calling test runs on.
        const std::vector<std::wstring> tabs = Tabs();
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == caption) {
                ASSERT_EQ(1, card.SelectPage(static_cast<int>(i), 0));
                // Lets the page finish its queued work before the caller reads its controls.
                PumpPendingMessages();
                return;
            }
        FAIL() << "no tab";
    }
    // The texts of a list column, as the list draws them.
    static std::set<std::wstring> Column(CFormRecordsetFilter& list, int position) {
        // The position is the column's place in this particular list, so the same field has
        // different numbers in the card and in the frame. The set ignores the order of the rows.
        std::set<std::wstring> texts;
        for (int row = 0; row < list.GetRowCount(); ++row) texts.insert(ListCellText(list.m_list.m_hWnd, row, position));
        return texts;
    }

    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
    // A reference to the global card: its window is destroyed in TearDown, but the object itself
    // lives on between tests.
    CFormClientDetail& card = g_formClientDetail;
};

TEST_F(ReceivableWindows, TheCardListsTheClientsReceivablesAndDeliveries) {
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    EXPECT_EQ((std::vector<std::wstring>{L"Kontakt", L"Osoby", L"Adresa", L"Organizace", L"Fakturace", L"Ceníky",
                                         L"Návštěvy", L"Komentář", L"Aktivity", L"Blokace", L"Zalistováno",
                                         L"Pohledávky", L"Zásilky"}),
              Tabs());
    ShowTab(L"Pohledávky");
    CFormReceivableList& receivables = ClientCardReceivables();
    ASSERT_TRUE(receivables.m_list.m_hWnd && IsWindowVisible(receivables.m_list.m_hWnd));
    // Its own row, its parent's and its sibling's; the one-client list begins with "Suma", "Faktura".
    EXPECT_EQ((std::set<std::wstring>{L"F-OVERDUE", L"F-ONTIME", L"F-LATE"}), Column(receivables, 1));
    // Three rows of 40 give 120.00, and only F-OVERDUE has something left to pay.
    EXPECT_EQ(L"120.00 / 10.00", driver.Text(receivables.m_hWnd, IDC_RECEIVABLE_TOTALS));
    (void)driver.SaveScreenshot(frame.m_hWnd, L"card_receivables.bmp");
    ShowTab(L"Zásilky");
    CFormDeliveryList& deliveries = ClientCardDeliveries();
    EXPECT_EQ((std::set<std::wstring>{L"Z1", L"Z2"}), Column(deliveries, 0));

    // The next client: its own rows.
    SendMessageW(card.m_hWnd, WM_COMMAND, CFormWnd::kCmdNextRecord, 0);
    PumpPendingMessages();
    EXPECT_EQ((std::set<std::wstring>{L"Z3"}), Column(deliveries, 0));
    ShowTab(L"Pohledávky");
    // K2 has neither parent nor branches, so its single row is listed.
    EXPECT_EQ((std::set<std::wstring>{L"F-NOTDUE"}), Column(receivables, 1));
    // The window has to go, since the pages are chosen when it is built. The next ShowRecord then
    // makes a new card without the two pages.
    DestroyWindow(card.m_hWnd);
    ClearFormHistory();

    // TearDown calls this again after the test, so a repeated call must do no harm.
    UnregisterDocumentCardPages();
    ASSERT_EQ(1, card.ShowRecord(L"K1"));
    PumpPendingMessages();
    const std::vector<std::wstring> tabs = Tabs();
    for (const wchar_t* absent : {L"Pohledávky", L"Zásilky"})
        EXPECT_EQ(tabs.end(), std::find(tabs.begin(), tabs.end(), absent)) << absent;
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReceivableWindows, AfterTheLoginTheFrameOpensOnTheOverdueRowsAlone) {
    // The setting has to be on before the question is asked, and the question has to be asked
    // before the frame opens, because it is what prepares the list for its overdue showing.
    ASSERT_TRUE(CSettingValue(L"Forms\\form_receivable_listM", L"ShowNext").SetInt(1));
    ASSERT_TRUE(HasReceivablesToShowAtLogin());
    ASSERT_EQ(1, frame.Navigate(&g_formReceivableFrame, 0, nullptr));
    PumpPendingMessages();
    CFormReceivableList& list = g_formReceivableFrame.m_list;
    ASSERT_TRUE(list.m_hWnd && IsWindowVisible(list.m_hWnd));
    EXPECT_EQ((std::vector<std::wstring>{L"Pohledávky", L"Neplatiči"}), TabTexts(g_formReceivableFrame.MainControl()));
    EXPECT_EQ((std::set<std::wstring>{L"F-OVERDUE"}), Column(list, 3));  // ID, Klient, Suma, Faktura
    EXPECT_EQ(L"Beta", ListCellText(list.m_list.m_hWnd, 0, 1));
    EXPECT_EQ(L"1", ListCellText(list.m_list.m_hWnd, 0, 6));  // a day late
    // SetUp cleared all the boxes, so this tick comes from the opening itself and shows the user
    // which filter is in force.
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(list.m_hWnd, IDC_RECEIVABLE_OVERDUE));
    EXPECT_EQ(L"40.00 / 10.00", driver.Text(list.m_hWnd, IDC_RECEIVABLE_TOTALS));
    (void)driver.SaveScreenshot(frame.m_hWnd, L"receivable_frame.bmp");

    // The boxes count from the next apply on: "Zaplacené" and "Po splatnosti".
    CheckDlgButton(list.m_hWnd, IDC_RECEIVABLE_PAID, BST_CHECKED);
    // CheckDlgButton changes the box without notifying its parent, so the click's message is sent
    // by hand.
    SendMessageW(list.m_hWnd, WM_COMMAND, IDC_RECEIVABLE_PAID, 0);
    EXPECT_EQ(1, list.GetRowCount());  // a click alone changes nothing
    SendMessageW(list.m_hWnd, WM_COMMAND, CFormReceivableList::kCmdApplyFilter, 0);
    EXPECT_EQ((std::set<std::wstring>{L"F-OVERDUE", L"F-ONTIME"}), Column(list, 3));
    // Two rows of 40 give 80.00. F-LATE stays out, as rows paid late have a box of their own.
    EXPECT_EQ(L"80.00 / 10.00", driver.Text(list.m_hWnd, IDC_RECEIVABLE_TOTALS));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReceivableWindows, TheDeliveriesListNeitherAddsNorDeletes) {
    ASSERT_EQ(1, frame.Navigate(&g_formDeliveryList, 0, nullptr));
    PumpPendingMessages();
    CFormDeliveryList& list = g_formDeliveryList;
    ASSERT_EQ(3, list.GetRowCount());
    list.SetModeFlags(15, 15);  // as a user with every right
    // The list takes the two rights away again even when they are granted to it.
    EXPECT_EQ(0u, list.Mode() & (CFormWnd::kModeAdd | CFormWnd::kModeDelete));
    // Sends the command directly, as a key or menu could, so that more than the state of a button
    // is tested.
    SendMessageW(list.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
    PumpPendingMessages();
    EXPECT_EQ(3, list.GetRowCount());
    // The last row is Z3 of client K2. The list shows the client's name and the state's name in
    // place of their keys.
    EXPECT_EQ(L"Gama", ListCellText(list.m_list.m_hWnd, 2, 1));
    EXPECT_EQ(L"Doručeno", ListCellText(list.m_list.m_hWnd, 2, 6));

    // "Doručeno" (code D) lists "D" and "DL" at once.
    HWND states = GetDlgItem(list.m_hWnd, IDC_DELIVERY_STATE);
    // A start index of -1 searches the whole box from its first item. The exact match keeps a
    // longer caption from being taken.
    const LRESULT item = SendMessageW(states, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Doručeno"));
    ASSERT_NE(CB_ERR, item);
    SendMessageW(states, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    // CB_SETCURSEL does not send CBN_SELCHANGE, so the form would not learn of the choice without
    // this message.
    SendMessageW(list.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_DELIVERY_STATE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(states));
    EXPECT_EQ((std::set<std::wstring>{L"Z2", L"Z3"}), Column(list, 2));
    (void)driver.SaveScreenshot(frame.m_hWnd, L"delivery_list.bmp");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReceivableWindows, AnInvoiceOrAnOrderOpensItsDetail) {
    CFormReceivableList& list = g_formReceivableFrame.m_list;
    // An unknown invoice returns 0.
    EXPECT_EQ(0, list.ShowRecord(L"F-NONE"));
    ASSERT_EQ(1, list.ShowRecord(L"F-LATE"));
    PumpPendingMessages();
    // The detail is reached through g_activeForm, which must be the newly opened form; the pointer
    // is checked before its window is used.
    ASSERT_TRUE(g_activeForm && g_activeForm->m_hWnd && IsWindowVisible(g_activeForm->m_hWnd));
    EXPECT_EQ(L"F-LATE", driver.Text(g_activeForm->m_hWnd, IDC_RECEIVABLE_ID_ORDER));
    EXPECT_EQ(L"K3", driver.Text(g_activeForm->m_hWnd, IDC_RECEIVABLE_ID_CLIENT));
    // Only the first five characters are compared: the field begins with the client's name, and
    // what follows it is not tested.
    EXPECT_EQ(L"Delta", driver.Text(g_activeForm->m_hWnd, IDC_RECEIVABLE_CLIENT_ADDRESS).substr(0, 5));
    (void)driver.SaveScreenshot(frame.m_hWnd, L"receivable_detail.bmp");

    EXPECT_EQ(0, g_formDeliveryList.ShowRecord(L"O9"));
    // Three deliveries carry this order; the detail opens on the first of them, Z1.
    ASSERT_EQ(1, g_formDeliveryList.ShowRecord(L"O1"));
    PumpPendingMessages();
    ASSERT_TRUE(g_activeForm && g_activeForm->m_hWnd);
    EXPECT_EQ(L"O1", driver.Text(g_activeForm->m_hWnd, IDC_DELIVERY_ID_ORDER));
    EXPECT_EQ(L"Z1", driver.Text(g_activeForm->m_hWnd, IDC_DELIVERY_ID));
    (void)driver.SaveScreenshot(frame.m_hWnd, L"delivery_detail.bmp");
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
