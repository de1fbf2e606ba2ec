// The cash desk in its windows: a new document numbered for its direction
// and renumbered when the direction changes, the refusal of an expense above
// the balance, the client's credit raised by an income, the amount that
// takes no comma, printing (a booked document at once, an open one after
// the question), the reference links, and deletion that never takes a
// booked document.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UserFieldLinks.h"
#include "documents/Cash.h"
#include "documents/FormCash.h"
#include "documents/FormCashDetail.h"
#include "documents/FormReclaimList.h"
#include "foundation/AppName.h"
#include "foundation/GarbageCollector.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/CashDeskIds.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/app/OrderLinksRecorder.h"
#include "tests/app/PrintFixtures.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// The default desk of the logged-in representative.
std::wstring Desk() {
    // A missing id becomes an empty text, since a std::wstring must not be built from a null
    // pointer.
    CString* id = MakeDefaultCashId();
    return id ? id->Text() : L"";
}

class CashWindows : public ::testing::Test {
protected:
    // The order matters: settings and print hooks come first, then the application, then the main
    // window, and only then the globals that point to it. The desk is left to OpenDesk, because
    // each test needs another balance.
    void SetUp() override {
        SetApplicationName(L"Palvor");
        printfixtures::g_printDir = data.Dir().Path() + L"\\print";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
        g_pfnRunPrintPreview = &printfixtures::CountPreview;
        printfixtures::g_previews = 0;
        // The two clients start with the same credit of 10 and differ in CreditActive, which
        // decides whether an income asks about raising it.
        data.Row(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"Alfa"}, {"City", L"Brno"}, {"Credit", L"10"},
                               {"CreditActive", L"1"}});
        data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"Name", L"Beta"}, {"Credit", L"10"}, {"CreditActive", L"0"}});
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        // IsWindowVisible also takes a window's parents into account, so forms inside a hidden
        // frame would fail the visibility checks in the helpers below.
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        // The recorder is a local variable of the links test and is gone by now, so its
        // registration must not stay.
        RegisterUserFieldLinks(nullptr);
        // Through Destroy, as the program closes them: the global list lets go of its list
        // control, which the next test's window would otherwise find still named.
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formReclaimList), static_cast<CFormWnd*>(&g_formCashDetail),
                               static_cast<CFormWnd*>(&g_formCash), static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) form->Destroy();
        // Messages still queued for the destroyed windows are thrown away here, so that they don't
        // turn up in the next test's message loop.
        DiscardPendingMessages();
        ClearFormHistory();
        // The frame is a member of the fixture, which is destroyed after each test; these globals
        // would otherwise keep its address.
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // These recordsets are shared by the whole program. The reclamation one is included
        // because following a reference link opens the reclamation list.
        for (CRecordsetMaster* rows : {&g_rsCash, &g_rsCashDetail, &g_rsReclaim}) {
            rows->SetCriteria(-1, nullptr, 0, true);
            rows->FreeSortSlot(-1);
        }
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
        g_pfnRunPrintPreview = nullptr;
        g_garbageCollector.Collect(-1);
    }
    // The desk with a balance and documents (IDDoc, IO, Type, Reference, Amount, ROWSTAT), then the list.
    void OpenDesk(const wchar_t* credit, std::initializer_list<std::vector<const wchar_t*>> documents = {}) {
        // Rows are committed before the form is opened, so the list shows them from the start.
        // Rows a test adds beforehand, such as the reclamation, are saved by the same commit.
        const std::wstring desk = Desk();
        data.Row(g_dbfCash, {{"IDCash", desk.c_str()}, {"Credit", credit}});
        for (const auto& d : documents)
            data.Row(g_dbfCashDetail, {{"IDCash", desk.c_str()}, {"IDDoc", d[0]}, {"IO", d[1]}, {"Type", d[2]},
                                       {"Reference", d[3]}, {"Amount", d[4]}, {"ROWSTAT", d[5]}});
        data.Commit();
        ASSERT_EQ(1, frame.Navigate(&g_formCash, 0, nullptr));
        // Opening a form may leave posted messages behind, and they have to be handled before its
        // window is checked.
        PumpPendingMessages();
        ASSERT_TRUE(g_formCash.m_hWnd && IsWindowVisible(g_formCash.m_hWnd));
    }
    // The handle is asked for anew at each use, because the form is global and its window comes
    // and goes as documents are opened and closed.
    HWND Detail() const { return g_formCashDetail.m_hWnd; }
    void NewDocument() {
        // Sends the list's own command for adding, so the document gets its number and default
        // direction from the program and not from the test.
        SendMessageW(g_formCash.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
        PumpPendingMessages();
        ASSERT_TRUE(Detail() && IsWindowVisible(Detail()));
        ASSERT_EQ(&g_formCashDetail, g_activeForm);
    }
    void Click(int id) {
        // CheckRadioButton only sets the buttons' state and tells the parent nothing. The click
        // notification has to be sent separately, and after it, so that the form finds the new
        // state when it renumbers the document.
        CheckRadioButton(Detail(), IDC_CASH_EXPENSE, IDC_CASH_INCOME, id);
        SendMessageW(Detail(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(Detail(), id)));
        PumpPendingMessages();
    }
    std::wstring Number() const { return driver.Text(Detail(), IDC_CASH_DOCUMENT); }
    void TypeAmount(const wchar_t* amount) {
        ASSERT_TRUE(driver.SetText(GetDlgItem(Detail(), IDC_CASH_AMOUNT), L""));
        // The amount is typed and not set as text, so that it passes the field's filter of
        // characters. The field is emptied first, or the new digits would join the old ones.
        ASSERT_TRUE(driver.Type(GetDlgItem(Detail(), IDC_CASH_AMOUNT), amount));
    }
    // Reads the desk's row through a separate recordset, so the result doesn't depend on what the
    // open forms display or where the shared recordset stands.
    double Credit() {
        CRecordsetMaster desks(&g_dbfCash);
        EXPECT_TRUE(desks.Find(Desk().c_str(), ColumnKey(CDbfCash::kIdCash)));
        return desks.GetField(CDbfCash::kCredit).GetDouble();
    }
    void Command(HWND form, int id) {
        SendMessageW(form, WM_COMMAND, id, 0);
        PumpPendingMessages();
    }

    SalesData data;
    MessageBoxRecorder boxes;
    printfixtures::MemorySettings settings;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

TEST_F(CashWindows, ANewDocumentIsNumberedForItsDirection) {
    OpenDesk(L"0");
    NewDocument();
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(Detail(), IDC_CASH_INCOME));  // an empty desk takes money in
    const std::wstring income = Number();
    // Finding the text at position 0 means that the caption begins with it. The rest of the number
    // is generated and isn't compared.
    EXPECT_EQ(0u, income.find(L"Doklad : CDIM")) << income;
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(Detail(), IDC_CASH_MAX)));

    // Changing the direction has to give the number another prefix, CDOM for CDIM, and back again
    // below. The maximum is shown only for an expense, as it is the desk's balance that limits it.
    Click(IDC_CASH_EXPENSE);
    EXPECT_EQ(0u, Number().find(L"Doklad : CDOM")) << Number();
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(Detail(), IDC_CASH_MAX)));
    EXPECT_EQ(L"(max: 0.00)", driver.Text(Detail(), IDC_CASH_MAX));
    (void)driver.SaveScreenshot(frame.m_hWnd, L"cash_expense.bmp");

    Click(IDC_CASH_INCOME);
    EXPECT_EQ(0u, Number().find(L"Doklad : CDIM")) << Number();
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(Detail(), IDC_CASH_MAX)));

    // Only digits and the point reach the amount.
    TypeAmount(L"12,5.3a");
    // The comma and the letter are dropped, not converted: "12,5.3a" becomes 125.3, so a comma
    // typed as a decimal sign makes the amount larger.
    EXPECT_EQ(L"125.3", driver.Text(Detail(), IDC_CASH_AMOUNT));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CashWindows, AnExpenseAboveTheBalanceIsRefusedAndTheFormStays) {
    OpenDesk(L"50");
    NewDocument();
    // A desk with money starts a new document as an expense, so 60 is typed against a balance of
    // 50 without choosing the direction.
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(Detail(), IDC_CASH_EXPENSE));
    TypeAmount(L"60");
    // A single answer is scripted for two boxes: Yes goes to the question, and the second box is
    // the refusal, which needs no decision.
    boxes.Script({IDYES});
    Command(Detail(), IDOK);
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(L"Chcete uzavřít doklad ?", boxes.Shown()[0].text);
    EXPECT_EQ(L"Zůstatek v pokladně je nižší než požadovaný výdej. Operaci nelze provést.", boxes.Shown()[1].text);
    EXPECT_EQ(&g_formCashDetail, g_activeForm);
    // The refusal comes after the user agreed to close the document, so it has to be still open,
    // and its form active, for the amount to be corrected.
    EXPECT_TRUE(CFormCashDetail::IsOpenDocument());
    boxes.Clear();

    boxes.Script({IDNO});  // not booked: the form closes with the document open
    Command(Detail(), IDOK);
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(&g_formCash, g_activeForm);
    CRecordsetMaster documents(&g_dbfCashDetail);
    ASSERT_TRUE(documents.MoveFirst());
    EXPECT_EQ(L"N", std::wstring(documents.GetField(2).GetText().Text()));
    // The amount of 60 is kept on the open document although it exceeds the balance: the limit
    // applies to booking, not to storing. The desk stays at 50.
    EXPECT_DOUBLE_EQ(60.0, documents.GetField(CDbfCashDetail::kAmount).GetDouble());
    EXPECT_DOUBLE_EQ(50.0, Credit());
}

TEST_F(CashWindows, AnIncomeMayRaiseTheClientsCredit) {
    OpenDesk(L"0");
    const struct {
        const wchar_t* client;
        bool asked;
        double credit;
    } cases[] = {{L"K1", true, 110.0}, {L"K2", false, 10.0}};
    for (const auto& c : cases) {
        NewDocument();
        // The client is written straight into the shared recordset's current row, the document
        // being edited, in place of picking one in the form. Update has to follow before the form
        // works on with that row.
        g_rsCashDetail.GetField(CDbfCashDetail::kIdClient).SetText(c.client);
        ASSERT_TRUE(g_rsCashDetail.Update());
        // A desk with money defaults to an expense: both are incomes.
        Click(IDC_CASH_INCOME);
        TypeAmount(L"100");
        // Two answers are prepared in both rounds, but K2 may use only the first. The count of
        // boxes below proves that a client without an active credit isn't asked.
        boxes.Script({IDYES, IDYES});
        Command(Detail(), IDOK);
        ASSERT_EQ(c.asked ? 2u : 1u, boxes.Shown().size()) << c.client;
        if (c.asked) {
            EXPECT_EQ(L"Má být navýšen kredit klienta ?", boxes.Shown()[1].text);
        }
        boxes.Clear();
        EXPECT_EQ(&g_formCash, g_activeForm);
        CRecordsetMaster clients(&g_dbfClient);
        ASSERT_TRUE(clients.Find(c.client, ColumnKey(CDbfClient::kIdClient)));
        // Column 37 is the client's credit. K1 goes from 10 to 110 with the income of 100; K2
        // keeps 10.
        EXPECT_DOUBLE_EQ(c.credit, clients.GetField(37).GetDouble()) << c.client;
    }
    // The desk takes both incomes, 0 + 100 + 100, whether or not the client's credit was raised.
    EXPECT_DOUBLE_EQ(200.0, Credit());
    // The desk's balance in bold above the list.
    EXPECT_EQ(L"200.00", driver.Text(g_formCash.m_hWnd, IDC_CASH_BALANCE));
    (void)driver.SaveScreenshot(frame.m_hWnd, L"cash_list.bmp");
}

TEST_F(CashWindows, ABookedDocumentPrintsAtOnceAnOpenOneAsksFirst) {
    OpenDesk(L"100", {{L"CDIM0001", L"I", L"PL", L"", L"100", L"B"}});
    ASSERT_EQ(1, g_formCashDetail.ShowRecord(L"CDIM0001"));
    PumpPendingMessages();
    Command(Detail(), CFormCashDetail::kCmdPrint);
    EXPECT_EQ(1, printfixtures::g_previews);
    EXPECT_TRUE(boxes.Shown().empty());
    // Closing a booked document asks nothing either: the boxes aren't cleared here, and the count
    // of one after the next question would show an extra one.
    Command(Detail(), IDOK);

    NewDocument();
    TypeAmount(L"20");
    boxes.Script({IDNO});
    Command(Detail(), CFormCashDetail::kCmdPrint);
    EXPECT_EQ(1, printfixtures::g_previews);  // not booked, not printed
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Chcete uzavřít doklad ?", boxes.Shown()[0].text);
    boxes.Clear();
    boxes.Script({IDYES});
    // Yes books the document and then prints it in the same command. The preview counter is never
    // reset within the test, so 2 means exactly one more than before, and the expense of 20 takes
    // the desk from 100 to 80.
    Command(Detail(), CFormCashDetail::kCmdPrint);
    EXPECT_EQ(2, printfixtures::g_previews);
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_FALSE(CFormCashDetail::IsOpenDocument());
    EXPECT_DOUBLE_EQ(80.0, Credit());
}

TEST_F(CashWindows, ReferenceLinksAndDeletion) {
    OrderLinksRecorder links;
    RegisterUserFieldLinks(&links);
    // The reclamation carries the client K1, which the document CDOM0003 doesn't. The link
    // therefore has to look the reclamation up to learn whose list to open.
    data.Row(g_dbfReclaim, {{"IDReclaim", L"RE0007"}, {"IDClient", L"K1"}, {"ReclaimPcs", L"1"}});
    OpenDesk(L"100", {{L"CDIM0001", L"I", L"BI", L"OBJ0042", L"100", L"B"},
                      {L"CDIM0002", L"I", L"PL", L"VS77", L"5", L"N"}, {L"CDOM0003", L"O", L"RE", L"RE0007", L"5", L"B"}});
    ASSERT_EQ(3, g_formCash.GetRowCount());
    constexpr int kReference = 8;
    // Where a link leads depends on the document's type: BI opens the order OBJ0042, while the PL
    // row with VS77 opens nothing. Both calls are made before the check, so a second entry would
    // show.
    g_formCash.OpenColumnLink(0, kReference);
    g_formCash.OpenColumnLink(1, kReference);
    EXPECT_EQ(std::vector<std::wstring>{L"OBJ0042"}, links.opened);
    EXPECT_EQ(&g_formCash, g_activeForm);  // nothing else opened
    // A reclamation's document opens the reclamation list on that reclamation's client.
    g_formCash.OpenColumnLink(2, kReference);
    PumpPendingMessages();
    EXPECT_EQ(&g_formReclaimList, g_activeForm);
    EXPECT_EQ(L"K1", std::wstring(g_formReclaimList.m_idClient.Text()));
    // The link left the reclamation list active, so the desk's list has to be opened again before
    // its rows can be selected.
    ASSERT_EQ(1, frame.Navigate(&g_formCash, 0, nullptr));
    PumpPendingMessages();

    // All selected and deleted: the open one goes, the booked ones stay, the balance too.
    ListView_SetItemState(g_formCash.m_list.m_hWnd, -1, LVIS_SELECTED, LVIS_SELECTED);
    boxes.Script({IDYES});
    Command(g_formCash.m_hWnd, CFormRecordsetFilter::kCmdDelete);
    boxes.Forget();
    // Only CDIM0002, in state N, may go; the two rows in state B stay although they were selected
    // and the deletion was confirmed.
    ASSERT_EQ(2, g_formCash.GetRowCount());
    EXPECT_EQ(L"CDIM0001", ListCellText(g_formCash.m_list.m_hWnd, 0, 0));
    EXPECT_EQ(L"CDOM0003", ListCellText(g_formCash.m_list.m_hWnd, 1, 0));
    // The desk keeps the 100 it was given. Adding up the remaining documents would give 100 - 5 =
    // 95, so this also shows that a deletion doesn't work the balance out anew.
    EXPECT_DOUBLE_EQ(100.0, Credit());
}

}  // namespace
