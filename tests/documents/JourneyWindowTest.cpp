// The journey book in its windows: the list with the kilometres driven, a
// new journey whose car brings its last odometer reading until a reading is
// typed, the times typed into the time combos, the checks that keep the
// detail open, and a journey opened for editing that keeps its readings.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/FormJourneyDetail.h"
#include "documents/FormJourneyList.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/DocumentIds.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// Runs the real main window with the journey list open over five saved journeys. The tests drive
// it with window messages and then read the controls, the recorded message boxes and the table.
// The forms and recordsets are globals that outlive each test, so whatever a test leaves in them
// has to be undone in TearDown.
class JourneyWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        // The tests address these rows by position: index 3 is the car 2C0 0001 with two equal
        // readings. The first car has 100, empty and 250, so its last reading is not simply that
        // of its first row.
        const struct {
            const wchar_t* plate;
            const wchar_t* before;
            const wchar_t* after;
        } rows[] = {{L"1B2 3456", L"50", L"100"}, {L"1B2 3456", L"", L""}, {L"1B2 3456", L"200", L"250"},
                    {L"2C0 0001", L"120", L"120"}, {L"3D0 0000", L"120", L""}};
        for (const auto& r : rows)
            data.Row(g_dbfJourney, {{"Plate", r.plate}, {"Driver", L"Novák"}, {"OdoBefore", r.before}, {"OdoAfter", r.after}});
        // Saved before the windows open, so a later check that the table is unchanged speaks of
        // the detail's own save.
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        // A failed ASSERT here skips the test body but still runs TearDown, which is why that
        // checks each window handle before destroying it.
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        ASSERT_EQ(1, frame.Navigate(&g_formJourneyList, 0, nullptr));
        PumpPendingMessages();
    }
    void TearDown() override {
        // The forms go before the frame that hosts them. A form that was never opened has no
        // window and is skipped; the list test, for example, never opens the detail.
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formJourneyDetail), static_cast<CFormWnd*>(&g_formJourneyList),
                               static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        // Messages still queued for the destroyed windows must not reach the next test's message
        // loop.
        DiscardPendingMessages();
        ClearFormHistory();
        // The frame is a member of the fixture, so these globals would otherwise point at a
        // destroyed object.
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The list sets criteria and sorting on the shared recordset; both are dropped so that the
        // next test starts with all rows.
        g_rsJourney.SetCriteria(-1, nullptr, 0, true);
        g_rsJourney.FreeSortSlot(-1);
    }
    HWND Detail() const { return g_formJourneyDetail.m_hWnd; }
    std::wstring Shown(int id) const { return driver.Text(Detail(), id); }
    // Typing has to go to the edit control inside the combo box, not to the combo itself. The
    // structure starts zeroed, so a failed query returns null, which the caller asserts against.
    HWND TimeEdit(int id) const {
        COMBOBOXINFO info = {};
        info.cbSize = sizeof(info);
        GetComboBoxInfo(GetDlgItem(Detail(), id), &info);
        return info.hwndItem;
    }
    // The car chosen from the plate combo's list, as a click on an item does.
    void ChoosePlate(const wchar_t* plate) {
        HWND combo = GetDlgItem(Detail(), IDC_JOURNEY_PLATE);
        // The search covers the whole list and wants an exact match. A plate that is not there,
        // such as 5E5 5555, is added first so that it can be selected like the others.
        LRESULT item = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(plate));
        if (item == CB_ERR) item = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(plate));
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        // CB_SETCURSEL does not notify the parent window, so the notification is sent by hand;
        // without it the form would not learn of the new car.
        SendMessageW(Detail(), WM_COMMAND, MAKEWPARAM(IDC_JOURNEY_PLATE, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    }
    void AddJourney() {
        SendMessageW(g_formJourneyList.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
        PumpPendingMessages();
        ASSERT_TRUE(Detail() && IsWindowVisible(Detail()));
        ASSERT_EQ(&g_formJourneyDetail, g_activeForm);
    }

    // Members are destroyed in reverse order, so the data declared first outlives the application
    // and the frame that use it.
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

TEST_F(JourneyWindows, TheListShowsTheKilometresDriven) {
    HWND list = g_formJourneyList.m_list.m_hWnd;
    ASSERT_TRUE(list);
    const std::vector<std::wstring> titles = ListColumnTitles(list);
    // The size must be asserted before the first seven titles are copied, as begin() + 7 would run
    // past the end of a shorter list.
    ASSERT_GE(titles.size(), 7u);
    EXPECT_EQ((std::vector<std::wstring>{L"SPZ", L"Řidič", L"Trasa", L"Účel", L"Ujeto", L"Tach. před", L"Tach. po"}),
              std::vector<std::wstring>(titles.begin(), titles.begin() + 7));
    ASSERT_EQ(5, g_formJourneyList.GetRowCount());
    // In row order: 50 to 100, both empty, 200 to 250, 120 to 120, and 120 without a second
    // reading, which alone leaves the cell empty.
    const wchar_t* const driven[] = {L"50.00", L"0.00", L"50.00", L"0.00", L""};
    for (int row = 0; row < 5; ++row) EXPECT_EQ(driven[row], ListCellText(list, row, 4)) << row;
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"journey_list.bmp").DistinctColours(), 3u);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(JourneyWindows, ANewJourneysCarBringsItsLastReadingUntilAReadingIsTyped) {
    AddJourney();
    // Both times empty: now, on both sides.
    EXPECT_EQ(L"10:00", Shown(IDC_JOURNEY_DEPARTURE_TIME));
    EXPECT_EQ(L"10:00", Shown(IDC_JOURNEY_ARRIVAL_TIME));
    // The test data fixes the present at 17.12.2026 10:00, which gives both the 10:00 above and
    // the day 17 here.
    SYSTEMTIME day = {};
    ASSERT_EQ(GDT_VALID, DateTime_GetSystemtime(GetDlgItem(Detail(), IDC_JOURNEY_DEPARTURE_DATE), &day));
    EXPECT_EQ(17, day.wDay);
    EXPECT_EQ(3, SendDlgItemMessageW(Detail(), IDC_JOURNEY_PLATE, CB_GETCOUNT, 0, 0));  // each car once
    EXPECT_EQ(49, SendDlgItemMessageW(Detail(), IDC_JOURNEY_ARRIVAL_TIME, CB_GETCOUNT, 0, 0));
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"journey_detail.bmp").DistinctColours(), 3u);

    ChoosePlate(L"1B2 3456");
    EXPECT_EQ(L"250", Shown(IDC_JOURNEY_ODO_BEFORE));  // 100, empty and 250: the highest
    ChoosePlate(L"5E5 5555");                          // a car without journeys
    EXPECT_EQ(L"", Shown(IDC_JOURNEY_ODO_BEFORE));
    ChoosePlate(L"2C0 0001");
    EXPECT_EQ(L"120", Shown(IDC_JOURNEY_ODO_BEFORE));
    // 175 less the 120 brought by the car gives the 55 shown. Typing into either reading is enough
    // to stop the car from replacing the first one.
    ASSERT_TRUE(driver.Type(GetDlgItem(Detail(), IDC_JOURNEY_ODO_AFTER), L"175"));
    EXPECT_EQ(L"55", Shown(IDC_JOURNEY_DISTANCE));
    ChoosePlate(L"1B2 3456");  // a reading was typed: the car no longer changes it
    EXPECT_EQ(L"120", Shown(IDC_JOURNEY_ODO_BEFORE));
    // Back to the car whose 120 is still shown, so the saved row has a plate and a reading that
    // belong together.
    ChoosePlate(L"2C0 0001");

    // A full stop cannot be typed into a time; 7:05 is kept as 07:05:00 and shown as 7:05.
    for (int id : {IDC_JOURNEY_DEPARTURE_TIME, IDC_JOURNEY_ARRIVAL_TIME}) {
        HWND edit = TimeEdit(id);
        ASSERT_TRUE(edit);
        // The combos already hold 10:00, so the edit is emptied before typing; the refused full
        // stop then leaves exactly "705".
        ASSERT_TRUE(driver.SetText(edit, L""));
        ASSERT_TRUE(driver.Type(edit, L"7.05"));
        EXPECT_EQ(L"705", driver.Text(edit));
        ASSERT_TRUE(driver.SetText(edit, L"7:05"));
    }
    SendMessageW(Detail(), WM_COMMAND, IDOK, 0);
    PumpPendingMessages();
    EXPECT_EQ(&g_formJourneyList, g_activeForm);
    EXPECT_FALSE(g_dbfJourney.IsChanged());  // saved
    // A separate cursor reads what was stored, not what the form shows. The new journey was
    // appended, so it is the last row.
    CRecordsetMaster rows(&g_dbfJourney);
    ASSERT_TRUE(rows.MoveLast());
    EXPECT_STREQ(L"2C0 0001", rows.GetField(CDbfJourney::kPlate).GetText().Text());
    EXPECT_STREQ(L"120", rows.GetField(CDbfJourney::kOdoBefore).GetText().Text());
    EXPECT_STREQ(L"175", rows.GetField(CDbfJourney::kOdoAfter).GetText().Text());
    for (int column : {CDbfJourney::kDepartureTime, CDbfJourney::kArrivalTime}) {
        const SYSTEMTIME& t = rows.GetField(column).GetDateTime().Time();
        // The day comes from the date control and the hour and minute from the time combo; the
        // seconds, which are not typed, must be 0.
        EXPECT_EQ((std::vector<int>{2026, 12, 17, 7, 5, 0}),
                  (std::vector<int>{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond}));
    }
    ASSERT_EQ(6, g_formJourneyList.GetRowCount());
    EXPECT_STREQ(L"55.00", g_formJourneyList.GetCellText(5, 4, 1)->Text());  // as the row is drawn

    // Activated again, for another new journey, the car fills in the reading once more; the
    // saved journey shows its times as typed.
    AddJourney();
    ChoosePlate(L"2C0 0001");
    // 175 is the reading saved a moment ago, now higher than the car's older 120. It also shows
    // that the mark of a typed reading does not survive into the next new journey of the same form
    // object.
    EXPECT_EQ(L"175", Shown(IDC_JOURNEY_ODO_BEFORE));
    // The answer must be scripted before the command is sent, because SendMessage returns only
    // after the handler, with its message box, has finished.
    boxes.Script({IDNO});  // not kept
    SendMessageW(Detail(), WM_COMMAND, IDCANCEL, 0);
    PumpPendingMessages();
    EXPECT_EQ(1u, boxes.Shown().size());
    // The abandoned journey added no row, so index 5 is still the saved one.
    g_formJourneyList.OpenDetailForm(5);
    PumpPendingMessages();
    EXPECT_EQ(L"7:05", Shown(IDC_JOURNEY_DEPARTURE_TIME));
    EXPECT_EQ(L"7:05", Shown(IDC_JOURNEY_ARRIVAL_TIME));
}

TEST_F(JourneyWindows, ReadingsThatDoNotGrowKeepTheDetailOpenAndAnEditedJourneyKeepsItsReadings) {
    g_formJourneyList.OpenDetailForm(3);  // 2C0 0001: 120 and 120
    PumpPendingMessages();
    ASSERT_TRUE(Detail());
    EXPECT_EQ(L"", Shown(IDC_JOURNEY_DISTANCE));
    ChoosePlate(L"1B2 3456");  // not a new journey: the reading stays
    EXPECT_EQ(L"120", Shown(IDC_JOURNEY_ODO_BEFORE));
    // The original plate is restored because the detail is saved below and the row must still
    // belong to 2C0 0001 at the end.
    ChoosePlate(L"2C0 0001");

    // The cases run in order on the same row. The refused 120 leaves the detail open, so the empty
    // reading goes into that same window; this closes it, and the last case opens the row again
    // and leaves 121 stored.
    const struct {
        const wchar_t* after;
        bool closes;
    } cases[] = {{L"120", false}, {L"", true}, {L"121", true}};
    for (const auto& c : cases) {
        if (g_activeForm != &g_formJourneyDetail) {
            g_formJourneyList.OpenDetailForm(3);
            PumpPendingMessages();
        }
        ASSERT_TRUE(driver.SetText(GetDlgItem(Detail(), IDC_JOURNEY_ODO_AFTER), c.after));
        // Cleared in each round, so the count below covers this case alone, and the check after
        // the loop covers the last one.
        boxes.Clear();
        SendMessageW(Detail(), WM_COMMAND, IDOK, 0);
        PumpPendingMessages();
        EXPECT_EQ(c.closes, g_activeForm == &g_formJourneyList) << c.after;
        if (!c.closes) {
            ASSERT_EQ(1u, boxes.Shown().size());
            EXPECT_EQ(L"Stav tachometru při příjezdu by měl být vyšší než při odjezu!", boxes.Shown()[0].text);
            // The focus must return to the reading that has to be corrected.
            EXPECT_EQ(GetDlgItem(Detail(), IDC_JOURNEY_ODO_AFTER), GetFocus());
        }
    }
    EXPECT_TRUE(boxes.Shown().empty());
    CRecordsetMaster rows(&g_dbfJourney);
    ASSERT_TRUE(rows.Move(3));
    EXPECT_STREQ(L"121", rows.GetField(CDbfJourney::kOdoAfter).GetText().Text());
    EXPECT_STREQ(L"2C0 0001", rows.GetField(CDbfJourney::kPlate).GetText().Text());
}

}  // namespace
