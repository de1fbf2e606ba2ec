// The visit detail on screen: a start opens it for the new visit with its tabs
// in the page plan's order; OK is refused while the type (174), an offered
// rating (175) or an answer (741) is missing, and answering them closes it.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "resources/VisitIds.h"
#include "tables/DbfGroup.h"
#include "tables/MarketingTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"
#include "visits/FormVisitDetail.h"
#include "visits/VisitStart.h"

namespace {

// Runs the visit detail in real windows. SetUp stores one client, one visit type with one rating
// and one research with a single question, then starts the application and its main frame. The
// tests start a visit, send the controls the messages a user's actions would cause, and read the
// outcome from the tabs, the recorded message boxes and the tables. The detail form and the visit
// recordsets are globals that outlive the fixture, so TearDown has to clear what a visit left in
// them.
class VisitDetailWindow : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        SetFormSettings(&store);
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Alfa"}, {"Street", L"Hlavní 1"}, {"City", L"Brno"},
                               {"Tel", L"541 000 111"}});
        // Orders key 3 is what moves the Doklady tab forward once this type is chosen.
        data.Row(g_dbfVisitType, {{"IDVisitType", L"T1"}, {"Name", L"Běžná"}, {"Orders", L"3"}});
        // Bound to T1, so a rating can be asked for only after the type is set.
        data.Row(g_dbfVisitRating, {{"IDGroup", L"R1"}, {"Name", L"Dobrá"}, {"IDParent", L"T1"}});
        // The research is linked to K1 below and has the one question Q1, so a visit there gets
        // exactly one questionnaire; its QuestionTabName is the caption expected on the last tab.
        data.Row(g_dbfMarketingResearch, {{"IDResearch", L"MR1"}, {"Name", L"Spokojenost"}, {"Status", L"A"},
                                          {"DateStart", L"1.12.2026"}, {"DateEnd", L"31.12.2026"},
                                          {"Priority", L"110"}, {"QuestionTabName", L"Dotazník"},
                                          {"HideResearch", L"1"}});
        data.Row(g_dbfMarketingClient, {{"IDResearch", L"MR1"}, {"IDClient", L"K1"}});
        data.Row(g_dbfMarketingDetail, {{"IDResearch", L"MR1"}, {"IDProductOrQuestion", L"Q1"}, {"IDType", L"Q"}});
        data.Row(g_dbfQuestion, {{"IDQuestion", L"Q1"}, {"Name", L"Spokojen?"}, {"Flags", L"S"}});
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        // The common control classes must be registered before a window containing a tab control
        // is created.
        InitCommonControlsEx(&controls);
        // A failed ASSERT here skips the test body, but TearDown still runs and must cope with a
        // half-built fixture.
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        // Pages and visit are dropped while the detail's window may still exist; the windows
        // themselves go next.
        g_formVisitDetail.RemovePages();
        g_formVisitDetail.ForgetVisit();
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formVisitDetail), &frame})
            if (form->m_hWnd) form->Destroy();
        // Messages still queued for the destroyed windows must not reach the next test.
        DiscardPendingMessages();
        ClearFormHistory();
        // The frame dies with the fixture, so no global may go on pointing to it.
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The same holds for the store, which is also a fixture member.
        SetFormSettings(nullptr);
        // Criteria set for this visit would otherwise stay on the shared recordsets and affect the
        // next test.
        for (CRecordsetMaster* rows : {&g_rsVisit, &g_rsJourney, &g_rsQuestionaire})
            rows->SetCriteria(-1, nullptr, 0, true);
    }
    HWND Detail() const { return g_formVisitDetail.m_hWnd; }
    std::vector<std::wstring> Tabs() const { return TabTexts(GetDlgItem(Detail(), IDC_VISIT_DETAIL_TABS)); }
    // OK on the detail; the message it refused with, empty when it closed.
    std::wstring Ok(std::initializer_list<int> answers = {}) {
        boxes.Forget();
        // The answers must be scripted before the command is sent, because SendMessage returns
        // only after the handler, message boxes included, has finished.
        boxes.Script(answers);
        SendMessageW(Detail(), WM_COMMAND, IDOK, 0);
        PumpPendingMessages();
        const auto& shown = boxes.Shown();
        // The first message is the one reported. A closing that asks whether to end the visit
        // therefore returns that question, as Ok({IDNO}) does below.
        std::wstring text = shown.empty() ? std::wstring() : shown.front().text;
        boxes.Clear();
        return text;
    }

    // Members are destroyed in reverse order, so the frame and the application go before the data,
    // the recorder and the settings store.
    CMemorySettings store;
    MessageBoxRecorder boxes;
    SalesData data;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

TEST_F(VisitDetailWindow, AStartOpensTheDetailAndOkWaitsForTypeRatingAndAnswers) {
    {
        // Makes sure the phone number is really stored, so that a wrong number on the page later
        // points to the detail and not to the test data. The scope ends this recordset before the
        // visit starts.
        CRecordsetMaster clients(&g_dbfClient);
        ASSERT_TRUE(clients.Find(L"K1", ColumnKey(CDbfClient::kIdClient)));
        ASSERT_EQ(L"541 000 111", std::wstring(clients.GetField(SalesData::ColumnOf(g_dbfClient, "Tel")).GetText().Text()));
    }
    ASSERT_TRUE(g_formVisitDetail.StartVisit(L"", L"K1", L"", L"", L""));
    PumpPendingMessages();
    ASSERT_TRUE(Detail() && IsWindowVisible(Detail()));
    // No type yet: the settings' keys alone; the research asks its questions on a tab of its own.
    const std::vector<std::wstring> tabs = {L"Detail",    L"Osoby",     L"Doklady",  L"Pohledávky", L"Zásilky",
                                            L"Reklamace", L"Aktivity",  L"Historie", L"Komentář", L"Hodnocení",  L"Dotazník"};
    // Without a type Doklady stands at index 2, behind Osoby; the check after the type change
    // relies on that difference.
    EXPECT_EQ(tabs, Tabs());
    // The streamed text appears only on failure and shows which other parts of the page were
    // filled; the address is reduced to its length.
    EXPECT_EQ(L"541 000 111", driver.Text(g_formVisitDetail.m_main.m_hWnd, IDC_VISIT_TEL))
        << "addr=" << std::string(driver.Text(g_formVisitDetail.m_main.m_hWnd, IDC_VISIT_ADDRESS).size(), 'x') << " date="
        << driver.Text(g_formVisitDetail.m_main.m_hWnd, IDC_VISIT_DATE).size() << " types="
        << SendDlgItemMessageW(g_formVisitDetail.m_main.m_hWnd, IDC_VISIT_TYPE, CB_GETCOUNT, 0, 0);
    (void)driver.SaveScreenshot(frame.m_hWnd, L"visit_detail.bmp");

    // The checks run in a fixed order, type, rating, answers, so each refusal also shows that the
    // previous one was satisfied.
    EXPECT_EQ(L"Zadejte typ návštěvy!", Ok());
    // The type: the orders page moves to the front at once.
    HWND main = g_formVisitDetail.m_main.m_hWnd;
    ASSERT_TRUE(main);
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
    // sent by hand. Index 0 is T1, the only type.
    SendDlgItemMessageW(main, IDC_VISIT_TYPE, CB_SETCURSEL, 0, 0);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_VISIT_TYPE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_VISIT_TYPE)));
    PumpPendingMessages();
    // Fatal, because the next line reads index 1.
    ASSERT_GE(Tabs().size(), 2u);
    // Detail keeps index 0 and key 3 brings Doklady from index 2 to 1.
    EXPECT_EQ(L"Doklady", Tabs()[1]);

    EXPECT_EQ(L"Zadejte hodnocení návštěvy!", Ok());
    HWND rating = g_formVisitDetail.m_rating.m_hWnd;
    ASSERT_TRUE(rating);
    // No notification follows this time: OK picks up the selection from the combo, as the next
    // refusal and the stored R1 show.
    SendDlgItemMessageW(rating, IDC_VISIT_RATING, CB_SETCURSEL, 0, 0);

    EXPECT_EQ(L"Zadejte odpovědi na všechny otázky !", Ok());
    // Fatal, because element 0 is used right after.
    ASSERT_EQ(1u, g_formVisitDetail.Questionnaires().size());
    // The answer goes directly into the questionnaire, not through its controls; index 0 is the
    // only question.
    ASSERT_TRUE(g_formVisitDetail.Questionnaires()[0]->WriteAnswer(0, L"ano"));

    // All there: the end is offered (No keeps the visit open) and the detail closes.
    EXPECT_EQ(L"Ukončit návštěvu?", Ok({IDNO}));
    // Answering No leaves the visit unended, yet the detail still closes and lets go of its visit.
    EXPECT_TRUE(g_formVisitDetail.VisitId().IsEmpty());
    // A separate recordset reads what reached the table. The fixture adds no visits, so the first
    // row is the one started here.
    CRecordsetMaster visits(&g_dbfVisit);
    ASSERT_TRUE(visits.MoveFirst());
    EXPECT_EQ(L"T1", std::wstring(visits.GetField(CDbfVisit::kIdVisitType).GetText().Text()));
    EXPECT_EQ(L"R1", std::wstring(visits.GetField(CDbfVisit::kIdRating).GetText().Text()));
}

TEST_F(VisitDetailWindow, LockedTypeAndAPhoneEditWrittenToTheClient) {
    // The setting is in place before the visit starts, so the detail is opened with it.
    store.values[CMemorySettings::Key(visitstart::kSettingsPath, L"DisableTypeChange")] = L"1";
    ASSERT_TRUE(g_formVisitDetail.StartVisit(L"", L"K1", L"", L"", L""));
    PumpPendingMessages();
    HWND main = g_formVisitDetail.m_main.m_hWnd;
    ASSERT_TRUE(main);
    // A new visit without a type can still get one; once it has one the combo is locked.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, IDC_VISIT_TYPE)));
    SendDlgItemMessageW(main, IDC_VISIT_TYPE, CB_SETCURSEL, 0, 0);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_VISIT_TYPE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_VISIT_TYPE)));
    ASSERT_TRUE(driver.SetText(GetDlgItem(main, IDC_VISIT_TEL), L"777 123 456"));
    // Saving comes before loading: the other way round the stored number would overwrite the typed
    // one. The lock is checked after both.
    g_formVisitDetail.m_main.ExchangeData(1);
    g_formVisitDetail.m_main.ExchangeData(0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, IDC_VISIT_TYPE)));
    // The edit must end up in the client's own row, not just in the page or the visit.
    CRecordsetMaster clients(&g_dbfClient);
    ASSERT_TRUE(clients.Find(L"K1", ColumnKey(CDbfClient::kIdClient)));
    EXPECT_EQ(L"777 123 456", std::wstring(clients.GetField(SalesData::ColumnOf(g_dbfClient, "Tel")).GetText().Text()));
    // The rating is offered for T1: it is asked for before the visit closes.
    EXPECT_EQ(L"Zadejte hodnocení návštěvy!", Ok());
    // From here the closing runs as with an unlocked type: rating, answers, then the question
    // about the end.
    SendDlgItemMessageW(g_formVisitDetail.m_rating.m_hWnd, IDC_VISIT_RATING, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(L"Zadejte odpovědi na všechny otázky !", Ok());
    ASSERT_EQ(1u, g_formVisitDetail.Questionnaires().size());
    ASSERT_TRUE(g_formVisitDetail.Questionnaires()[0]->WriteAnswer(0, L"ano"));
    EXPECT_EQ(L"Ukončit návštěvu?", Ok({IDNO}));
}

}  // namespace
