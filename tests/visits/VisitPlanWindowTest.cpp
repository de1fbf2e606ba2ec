// The visit plan in its windows: the month calendar's range list and buttons
// (the route and client choosers dating their entries on the range's first day,
// the deletion questions), a new route named from its template, the recurrence
// page loading and saving a route's rule, and the ordering of a route's clients
// whose restore puts back only the numbers it emptied.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/VisitPlanIds.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"
#include "tests/visits/PlanFixture.h"
#include "visits/FormVisitPlanDetail.h"
#include "visits/FormVisitPlanFrame.h"
#include "visits/VisitPlanCalendar.h"

namespace {

using visitplan::DateOnly;

// Fixture that runs the plan's real windows over the sales test data. SetUp writes rows, starts
// the application, then opens the plan page in a frame. Tests send commands as a user would and
// check both the controls and the tables. The page and detail forms and their recordsets are
// globals that outlive a test, so TearDown has to undo whatever a test left in them.
class VisitPlanWindows : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Novák"}, {"Street", L"Lidická 5"}, {"City", L"Brno"}});
        data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Dvořák"}, {"Street", L"Husova 1"}, {"City", L"Brno"}});
        // Weekly on Mondays, so in the week the tests use it falls on 21.12.2026 by its rule
        // alone, without a calendar entry.
        monday = Named(L"PONDELI", L"Sever", L"W", L"1;0;1;");
        // Its rule gives no day from 21. to 23.12., so the range list must leave it out until an
        // entry plans it there.
        monthly = Named(L"MESIC", L"Jih", L"M", L"1;0;0E;");
        foreign = Add(g_dbfVisitPlan, {{"Name", L"CIZI"}, {"RPattern", L"N"}, {"UserUID", L"U2"}});
        Entry(L"22.12.2026", L"", L"K1");
        Entry(L"22.12.2026", L"", L"K2", L"U2");  // another user's entry
        // The rows are committed before a window exists, so the page's first load already finds
        // them.
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Both globals point at a member of this fixture, so TearDown must clear them before the
        // fixture is destroyed.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        ASSERT_EQ(1, frame.Navigate(&g_formVisitPlanFrame, 0, nullptr));
        PumpPendingMessages();
    }
    void TearDown() override {
        // The inner forms go before the frame that hosts them. A form without a window is skipped,
        // as the detail form is in a test that never opens it.
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formVisitPlanDetail), static_cast<CFormWnd*>(&g_formVisitPlanFrame),
                               static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // Criteria and sort slots set by the pages would otherwise stay on these global recordsets
        // and change what the next test sees.
        for (CRecordsetMaster* rows : {&g_rsVisitPlan, &g_rsVisitPlanDetail, &g_rsVisitPlanCalendar}) {
            rows->SetCriteria(-1, nullptr, 0, true);
            rows->FreeSortSlot(-1);
        }
    }
    // Returns the new row's id, which the tests later use to add lines, to find the route and to
    // recognise it in calendar entries.
    std::wstring Named(const wchar_t* name, const wchar_t* description, const wchar_t* pattern, const wchar_t* options) {
        return Add(g_dbfVisitPlan,
                   {{"Name", name}, {"Description", description}, {"RPattern", pattern}, {"ROption", options}});
    }
    CFormVisitPlanFrame::CFormCalendarEx& Calendar() { return g_formVisitPlanFrame.m_calendar; }
    // Days are of December 2026, both ends included. ExchangeData(0) loads the controls from the
    // data, while 1 stores them, so the list is current when this returns.
    void Range(int firstDay, int lastDay) {
        Calendar().SelectRange(DateOnly(2026, 12, firstDay), DateOnly(2026, 12, lastDay));
        Calendar().ExchangeData(0);
    }
    // Reads the list control itself, so it shows what the user sees and not what the recordset
    // holds. Each of the seven cells is closed by a bar, empty ones too: a route with only a name
    // and a description gives "PONDELI|Sever||||||".
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> rows;
        HWND list = Calendar().m_list.m_hWnd;
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            std::wstring text;
            for (int column = 0; column < 7; ++column) text += ListCellText(list, row, column) + L"|";
            rows.push_back(text);
        }
        return rows;
    }
    // The user's entries as "route-or-client day", sorted.
    std::vector<std::wstring> Entries() {
        std::vector<std::wstring> shown;
        // A separate recordset over the table, independent of the page's user and range. Entries
        // of U2 therefore appear too, which lets the tests prove that they were left alone.
        CRecordsetMaster rows(&g_dbfVisitPlanCalendar);
        for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) {
            const std::wstring route = rows.GetField(CDbfVisitPlanCalendar::kIdVisitPlan).GetText().Text();
            // Starts as the client's id; an entry of a route gets the route's name instead, so
            // expected texts need no row ids. The user comes last, so the current user's entries
            // end in a blank: "K1 22.12.2026 ".
            std::wstring who = rows.GetField(CDbfVisitPlanCalendar::kIdClient).GetText().Text();
            if (route == monday) who = L"PONDELI";
            if (route == monthly) who = L"MESIC";
            if (route == foreign) who = L"CIZI";
            CString* day = DateOnly(rows.GetField(CDbfVisitPlanCalendar::kDate).GetDateTime()).Format();
            shown.push_back(who + L" " + (day ? day->Text() : L"") + L" " +
                            rows.GetField(CDbfVisitPlanCalendar::kUserUid).GetText().Text());
        }
        // Sorting makes the comparison independent of the order in which the table returns its
        // rows.
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    // Runs a chooser the command opens: ticks every row (69), then OK or Cancel.
    void Choose(int command, const wchar_t* title, int ending) {
        // The command does not return while the chooser is open, so the second function works the
        // chooser in the meantime.
        DriveWhile([&] { SendMessageW(Calendar().m_hWnd, WM_COMMAND, command, 0); },
                   [&] {
                       HWND window = driver.WaitForWindow(nullptr, title);
                       ASSERT_TRUE(window);
                       // Ticking is sent, so it is finished before the ending is handled. The
                       // ending is posted, so this function need not wait for the chooser to
                       // close.
                       SendMessageW(window, WM_COMMAND, 69, 0);
                       PostMessageW(window, WM_COMMAND, ending, 0);
                   });
        PumpPendingMessages();
    }

    // Members are destroyed in reverse order: the frame before the application, and the recorder
    // after both, so it still catches a box shown while they close. The test data is in a base
    // class and outlives them all.
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
    std::wstring monday, monthly, foreign;
};

TEST_F(VisitPlanWindows, TheRangeListsItsEntriesAndRoutesAndTheButtonsPlanOnItsFirstDay) {
    ASSERT_TRUE(Calendar().m_hWnd && IsWindowVisible(Calendar().m_hWnd));
    // The first showing selects today.
    EXPECT_EQ(0, Calendar().From().Compare(DateOnly(2026, 12, 17)));
    EXPECT_EQ((std::vector<std::wstring>{L"ID", L"Okruh", L"Klient", L"Ulice", L"Město", L"Typ návštěvy", L"Poznámka"}),
              ListColumnTitles(Calendar().m_list.m_hWnd));

    // Monday 21. to Wednesday 23.: the client's entry, then the Monday route; several days disable
    // the choosers' buttons.
    Range(21, 23);
    // K2's entry on the 22nd belongs to U2 and is not listed. PONDELI has no entry yet and is here
    // through its rule.
    EXPECT_EQ((std::vector<std::wstring>{L"K1||Novák|Lidická 5|Brno|||", L"PONDELI|Sever||||||"}), Rows());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Calendar().m_hWnd, IDC_VISIT_PLAN_CLIENTS)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Calendar().m_hWnd, IDC_VISIT_PLAN_ROUTES)));
    // Three or more colours show that the window was really painted, since a blank one would have
    // a single colour.
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"visit_plan_calendar.bmp").DistinctColours(), 3u);

    // Command 61 still plans routes, on the range's first day; another user's route is offered.
    Choose(CFormVisitPlanFrame::CFormCalendarEx::kCmdChooseRoutes, L"Výběr okruhů", IDCANCEL);
    // The rows were ticked before Cancel, so this shows that ticks alone plan nothing.
    EXPECT_EQ((std::vector<std::wstring>{L"K1 22.12.2026 ", L"K2 22.12.2026 U2"}), Entries());
    Choose(CFormVisitPlanFrame::CFormCalendarEx::kCmdChooseRoutes, L"Výběr okruhů", IDOK);
    // All three routes land on the 21st, the first day of the range, and not on each of its days.
    // The entry for CIZI has a blank user: it belongs to the user who plans, not to U2 who owns
    // the route.
    EXPECT_EQ((std::vector<std::wstring>{L"CIZI 21.12.2026 ", L"K1 22.12.2026 ", L"K2 22.12.2026 U2",
                                         L"MESIC 21.12.2026 ", L"PONDELI 21.12.2026 "}),
              Entries());
    // The Monday route is listed once, through its entry.
    const std::vector<std::wstring> rows = Rows();
    EXPECT_EQ(1, std::count_if(rows.begin(), rows.end(), [](const std::wstring& r) { return r.rfind(L"PONDELI", 0) == 0; }));

    // One day: the client chooser plans the ticked clients on it.
    Range(24, 24);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Calendar().m_hWnd, IDC_VISIT_PLAN_CLIENTS)));
    Choose(IDC_VISIT_PLAN_CLIENTS, L"Výběr zákazníka", IDOK);
    const std::vector<std::wstring> entries = Entries();
    // Two, because the client table holds just K1 and K2 and the chooser ticks every row.
    EXPECT_EQ(2, std::count_if(entries.begin(), entries.end(),
                               [](const std::wstring& e) { return e.find(L"24.12.2026") != std::wstring::npos; }));

    // Deleting asks with the dates; No keeps everything, Yes deletes the user's entries of the range.
    Range(22, 22);
    boxes.Script({IDNO});
    SendMessageW(Calendar().m_hWnd, WM_COMMAND, IDC_VISIT_PLAN_DELETE, 0);
    ASSERT_EQ(1u, boxes.Shown().size());
    // A range of one day is worded with a single date; the longer range below names its first and
    // last day.
    EXPECT_EQ(L"Tímto vymažete všechny plány cest dne 22.12.2026. Chcete pokračovat?", boxes.Shown()[0].text);
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    boxes.Forget();
    Range(21, 23);
    boxes.Script({IDYES});
    SendMessageW(Calendar().m_hWnd, WM_COMMAND, IDC_VISIT_PLAN_DELETE, 0);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Tímto vymažete všechny plány cest v rozsahu 21.12.2026 - 23.12.2026. Chcete pokračovat?",
              boxes.Shown()[0].text);
    boxes.Forget();
    // Gone are the three route entries of the 21st and K1's of the 22nd. K2's entry on the 22nd
    // lies in the range but is U2's, and both entries of the 24th lie outside it.
    EXPECT_EQ((std::vector<std::wstring>{L"K1 24.12.2026 ", L"K2 22.12.2026 U2", L"K2 24.12.2026 "}), Entries());
}

TEST_F(VisitPlanWindows, ANewRouteIsNamedAndItsRecurrenceIsLoadedAndSaved) {
    ASSERT_EQ(1, g_formVisitPlanFrame.SelectPage(1, 0));
    PumpPendingMessages();
    // Adding from the route list opens the detail form on a new row, which the shared recordset
    // then stands on.
    SendMessageW(g_formVisitPlanFrame.m_routes.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
    PumpPendingMessages();
    ASSERT_TRUE(g_formVisitPlanDetail.m_hWnd && IsWindowVisible(g_formVisitPlanDetail.m_hWnd));
    ASSERT_TRUE(g_rsVisitPlan.IsOnRow());
    // No route of the fixture has a name of this form, so the numbering begins at 01.
    EXPECT_STREQ(L"OKRUH01", g_rsVisitPlan.GetField(CDbfVisitPlan::kName).GetText().Text());

    // A stored "4" of two items: weekly every second week, the second week, Monday, Wednesday, Friday.
    g_rsVisitPlan.GetField(CDbfVisitPlan::kRPattern).SetText(L"4");
    g_rsVisitPlan.GetField(CDbfVisitPlan::kROption).SetText(L"1;135;");
    ASSERT_TRUE(g_rsVisitPlan.Update());
    ASSERT_EQ(1, g_formVisitPlanDetail.SelectPage(2, 0));
    PumpPendingMessages();
    HWND page = g_formVisitPlanDetail.m_recurrence.m_hWnd;
    ASSERT_TRUE(page && IsWindowVisible(page));
    g_formVisitPlanDetail.m_recurrence.ExchangeData(0);
    // The pattern box is addressed by position in this test: 2 is weekly, 3 monthly by days, 4
    // monthly by weeks.
    EXPECT_EQ(2, SendDlgItemMessageW(page, IDC_VISIT_PLAN_PATTERN, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(L"2", driver.Text(page, IDC_VISIT_PLAN_LENGTH));
    // A cycle of two weeks offers two phases. The stored phase counts from zero, so the 1 in
    // "1;135;" selects the second.
    EXPECT_EQ(2, SendDlgItemMessageW(page, IDC_VISIT_PLAN_PHASE, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(1, SendDlgItemMessageW(page, IDC_VISIT_PLAN_PHASE, CB_GETCURSEL, 0, 0));
    // The boxes have consecutive ids from Monday, while stored weekdays count from 1: the digits
    // 1, 3 and 5 tick offsets 0, 2 and 4.
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(day == 0 || day == 2 || day == 4, IsDlgButtonChecked(page, IDC_VISIT_PLAN_MONDAY + day) == BST_CHECKED)
            << day;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_VISIT_PLAN_MONDAY)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_VISIT_PLAN_DAY1)));
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"visit_plan_recurrence.bmp").DistinctColours(), 3u);

    // Monthly in weeks of three months offers "1." to "13.".
    SendDlgItemMessageW(page, IDC_VISIT_PLAN_PATTERN, CB_SETCURSEL, 4, 0);
    SetDlgItemTextW(page, IDC_VISIT_PLAN_LENGTH, L"3");
    // Windows sends no CBN_SELCHANGE when CB_SETCURSEL changes the selection, so the test sends it
    // to make the page rebuild its phases and day boxes.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_VISIT_PLAN_PATTERN, CBN_SELCHANGE), 0);
    EXPECT_EQ(13, SendDlgItemMessageW(page, IDC_VISIT_PLAN_PHASE, CB_GETCOUNT, 0, 0));
    wchar_t last[16] = {};
    // Index 12 is the last of 13 items. CB_GETLBTEXT takes no buffer size, so the buffer must hold
    // the longest text and its terminator.
    SendDlgItemMessageW(page, IDC_VISIT_PLAN_PHASE, CB_GETLBTEXT, 12, reinterpret_cast<LPARAM>(last));
    EXPECT_STREQ(L"13.", last);

    // Monthly on every day does not fit: the warning, nothing stored.
    SendDlgItemMessageW(page, IDC_VISIT_PLAN_PATTERN, CB_SETCURSEL, 3, 0);
    SetDlgItemTextW(page, IDC_VISIT_PLAN_LENGTH, L"1");
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_VISIT_PLAN_PATTERN, CBN_SELCHANGE), 0);
    // With one character a day, 31 days plus "1;0;" and the closing semicolon need 36 characters,
    // far over the 14 allowed.
    for (int day = 0; day < 31; ++day) CheckDlgButton(page, IDC_VISIT_PLAN_DAY1 + day, BST_CHECKED);
    EXPECT_EQ(0, g_formVisitPlanDetail.m_recurrence.ExchangeData(1));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Zvolené opakování se nevejde do 14 znaků. Zrušte část vybraných dnů.", boxes.Shown()[0].text);
    boxes.Forget();
    // Pattern and options are checked together, because a new pattern stored beside the old
    // options would be a different rule.
    EXPECT_STREQ(L"4", g_rsVisitPlan.GetField(CDbfVisitPlan::kRPattern).GetText().Text());
    EXPECT_STREQ(L"1;135;", g_rsVisitPlan.GetField(CDbfVisitPlan::kROption).GetText().Text());
    // Days 22 to 26 fit.
    for (int day = 0; day < 31; ++day)
        CheckDlgButton(page, IDC_VISIT_PLAN_DAY1 + day, day >= 21 && day <= 25 ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(1, g_formVisitPlanDetail.m_recurrence.ExchangeData(1));
    EXPECT_STREQ(L"M", g_rsVisitPlan.GetField(CDbfVisitPlan::kRPattern).GetText().Text());
    // Days are single characters counted from zero, digits first and then letters: the 22nd is
    // index 21, hence L, and the 26th is P. The whole text takes 10 of the 14 characters.
    EXPECT_STREQ(L"1;0;LMNOP;", g_rsVisitPlan.GetField(CDbfVisitPlan::kROption).GetText().Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(VisitPlanWindows, RestoringTheOrderKeepsAClientAddedMeanwhile) {
    // K5 is in the client table but not on the route, so the chooser at the end of the test has
    // someone new to add.
    data.Row(g_dbfClient, {{"IDClient", L"K5"}, {"Name", L"Svoboda"}});
    Line(monday, L"K1", L"1");
    Line(monday, L"K2", L"2");
    Line(monday, L"K3", L"3");
    data.Commit();
    // The detail form shows the route its shared recordset stands on, so the row is found before
    // the form is opened.
    ASSERT_TRUE(g_rsVisitPlan.Find(monday.c_str(), ColumnKey(replication::kRowId)));
    ASSERT_EQ(1, frame.Navigate(&g_formVisitPlanDetail, 0, nullptr));
    ASSERT_EQ(1, g_formVisitPlanDetail.SelectPage(1, 0));
    PumpPendingMessages();
    auto& clients = g_formVisitPlanDetail.m_clients;
    // A fourth client added in the same open detail, not saved.
    ASSERT_TRUE(g_rsVisitPlanDetail.AddNew());
    g_rsVisitPlanDetail.GetField(CDbfVisitPlanDetail::kIdVisitPlan).SetText(monday.c_str());
    g_rsVisitPlanDetail.GetField(CDbfVisitPlanDetail::kIdClient).SetText(L"K4");
    g_rsVisitPlanDetail.GetField(CDbfVisitPlanDetail::kOrder).SetInt(4);
    ASSERT_TRUE(g_rsVisitPlanDetail.Update());
    // One command switches both ways: here it starts the ordering and empties every number, and
    // sent again it offers to restore them.
    SendMessageW(clients.m_hWnd, WM_COMMAND, CFormVisitPlanDetail::CFormPlanList::kCmdOrdering, 0);
    ASSERT_TRUE(clients.IsOrdering());
    EXPECT_EQ(4, clients.GetRowCount());
    EXPECT_EQ((std::vector<std::wstring>{L"K1=", L"K2=", L"K3=", L"K4="}), LineOrders());
    // Only three of the four rows are numbered, so the ordering is unfinished and K4 still has no
    // number when the command is sent again.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(CFormRecordsetFilter::kCheckOff, clients.GetCellCheckState(row, 0));
        clients.NumberRow(row);
        EXPECT_EQ(CFormRecordsetFilter::kCheckOn, clients.GetCellCheckState(row, 0));
    }
    boxes.Script({IDYES});
    SendMessageW(clients.m_hWnd, WM_COMMAND, CFormVisitPlanDetail::CFormPlanList::kCmdOrdering, 0);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Chcete obnovit výchozí pořadí ?", boxes.Shown()[0].text);
    boxes.Forget();
    EXPECT_FALSE(clients.IsOrdering());
    // K4's line and its 4 were never saved, so going back to the saved rows would lose them. The
    // former numbers have to return to the lines while the pending line stays.
    EXPECT_EQ((std::vector<std::wstring>{L"K1=1", L"K2=2", L"K3=3", L"K4=4"}), LineOrders());

    // A client added afterwards through the chooser takes the next number.
    DriveWhile([&] { SendMessageW(clients.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0); },
               [&] {
                   HWND window = driver.WaitForWindow(nullptr, L"Výběr zákazníka");
                   ASSERT_TRUE(window);
                   SendMessageW(window, WM_COMMAND, 69, 0);
                   PostMessageW(window, WM_COMMAND, IDOK, 0);
               });
    PumpPendingMessages();
    // Every row was ticked, yet only K5 is added: K1 and K2 are already on the route and get no
    // second line. The new number follows the highest, 4.
    EXPECT_EQ((std::vector<std::wstring>{L"K1=1", L"K2=2", L"K3=3", L"K4=4", L"K5=5"}), LineOrders());
    EXPECT_EQ(5, clients.GetRowCount());
}

}  // namespace
