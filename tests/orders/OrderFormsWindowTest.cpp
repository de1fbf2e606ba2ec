// The order forms in their windows: the order list with its computed
// columns, the only-one-open-document rule, the document form's opening
// modes, menu and settings, and the options pages with the rights they need.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ModUserField.h"
#include "app/PrintContextText.h"
#include "clients/ActivityLinks.h"
#include "database/SettingValue.h"
#include "foundation/DX.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "orders/FormOrderDetail.h"
#include "orders/FormOrderList.h"
#include "orders/FormOrderSettings.h"
#include "orders/FormTimedMessage.h"
#include "orders/ModOrder.h"
#include "resources/ClientIds.h"
#include "resources/OrderFormIds.h"
#include "tables/ClientTables.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tests/orders/OrderWorld.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// TestRights reads this on each call, so a change takes effect without installing the hook again.
// SetUp puts it back to true before each test.
bool g_administrator = true;
// Stands in for the rights check through g_pfnUserHasRights. It returns 0 only for letters that
// begin with A while g_administrator is false; null, an empty string or another first letter gives
// 1. The && binds tighter than ?:, so the whole condition chooses between 0 and 1.
int TestRights(const wchar_t* letters) {
    return letters && *letters == L'A' && !g_administrator ? 0 : 1;
}

// Fixture with two clients and three documents: D1 open, D2 closed and sent, D3 cancelled. The
// forms, the order module and g_rsOrder are globals that live on between tests, so whatever a test
// changes in them has to be put back by TearDown or by the test itself.
class OrderForms : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body but still run TearDown, which therefore
    // has to cope with windows that were not created.
    void SetUp() override {
        SetApplicationName(L"Palvor");
        g_administrator = true;
        g_pfnUserHasRights = TestRights;
        data.Client(L"K1");
        data.Client(L"K2");
        // The two types differ in their Options: an open document of FA counts for the
        // only-one-open-document rule, one of VY does not.
        data.Row(g_dbfOrderType, {{"IDOrderType", L"FA"}, {"Options", L"NO"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"VY"}, {"Options", L"ON"}});
        // The amounts are picked for the computed columns: the bases give 10.004 + 5 = 15.004,
        // shown as 15.00, and with the VAT of 2.1 and the rounding of -0.1 the total is shown as
        // 17.00.
        data.Row(g_dbfOrder, {{"IDOrder", L"D1"}, {"IDClient", L"K1"}, {"IDOrderType", L"FA"}, {"BaseVAT1", L"10.004"},
                              {"BaseVAT2", L"5"}, {"TotalVAT1", L"2.1"}, {"TotalRounding", L"-0.1"}, {"Comment", L"první"}});
        // Replicated 1 marks the document as sent: its sent column shows A, and its cancel item
        // stays grey unless CancelReplicated is set.
        data.Row(g_dbfOrder, {{"IDOrder", L"D2"}, {"IDClient", L"K2"}, {"IDOrderType", L"FA"}, {"Replicated", L"1"}});
        // The row has to be there before its state can be set, because SetRowState looks the
        // document up by its number.
        SetRowState(L"D2", L"B");
        data.Row(g_dbfOrder, {{"IDOrder", L"D3"}, {"IDClient", L"K1"}});
        SetRowState(L"D3", L"S");
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        // The frame is shown at a set size because tests save pictures of it and ask
        // IsWindowVisible, which is true only when the parent windows are visible as well.
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        // The list form is a global object, so a client set by an earlier test would still narrow
        // the list. Three nulls select the whole list.
        list().SetClient(nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // The frame goes last, since DestroyWindow on a parent also destroys its children. The
        // casts give the three different types the one pointer type the braced list needs, and the
        // handle check passes over forms that this test did not open.
        for (CFormWnd* form : {static_cast<CFormWnd*>(&detail()), static_cast<CFormWnd*>(&list()),
                               static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        // Messages still queued would otherwise be delivered by the next test's first
        // PumpPendingMessages.
        DiscardPendingMessages();
        ClearFormHistory();
        // Both pointers may refer to the frame, a member of the fixture that is gone once the test
        // ends, so they must not outlive it.
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        g_rsOrder.SetCriteria(-1, nullptr, 0, true);
        g_rsOrder.FreeSortSlot(-1);
        g_pfnUserHasRights = nullptr;
        OrderModule().SetContext(L"", L"", L"", L"", L"", L"", CDateTime::Zero());
    }
    // Writes the state into field 2 of the document's row, the field the closing test reads back:
    // N is open, B closed, S cancelled. The document must exist. A failed ASSERT here leaves only
    // this helper; the calling test goes on with a failure recorded.
    void SetRowState(const wchar_t* order, const wchar_t* state) {
        CRecordsetMaster rows(&g_dbfOrder);
        ASSERT_TRUE(rows.Find(order, ColumnKey(CDbfOrder::kIdOrder)));
        rows.GetField(2).SetText(state);
        ASSERT_TRUE(rows.Update());
    }
    static CFormOrderList& list() { return g_formOrderList; }
    static CFormOrderDetail& detail() { return g_formOrderDetail; }
    void OpenList() {
        ASSERT_EQ(1, frame.Navigate(&list(), 0, nullptr));
        PumpPendingMessages();
    }
    // The list row showing the document; -1 when none does.
    int RowOf(const wchar_t* order) {
        // The search moves the list's own cursor, so on a hit the cursor is left on the row found.
        // A row that MoveToRow cannot reach is passed over.
        for (int row = 0; row < list().GetRowCount(); ++row)
            if (list().MoveToRow(&list().Cursor(), row) &&
                list().Cursor().GetField(CDbfOrder::kIdOrder).GetText().Equals(order))
                return row;
        return -1;
    }
    // The close item of the document menu as the popup would show it: its text and whether it is enabled.
    std::pair<std::wstring, bool> CloseItem() {
        // The menu is loaded afresh on each call, so text and grey state set for one case cannot
        // leak into the next.
        HMENU menu = LoadMenuW(g_hInstance, MAKEINTRESOURCEW(IDM_ORDER_DETAIL));
        HMENU popup = GetSubMenu(menu, 2);
        // The item is set for the document g_rsOrder stands on and for the form's editable flag,
        // so the caller must run Find and SetEditable first.
        detail().UpdateMenu(popup);
        wchar_t text[64] = {};
        GetMenuStringW(popup, IDC_ORDER_CLOSE, text, 64, MF_BYCOMMAND);
        // GetMenuState returns -1 for an item that is not there, which has the grey bit set, so a
        // missing item reads as disabled rather than enabled.
        const bool enabled = !(GetMenuState(popup, IDC_ORDER_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
        // DestroyMenu takes the submenus with it, so the popup is not freed on its own. The text
        // has already been copied into the local buffer.
        DestroyMenu(menu);
        return {text, enabled};
    }

    // Members are built in this order and destroyed in reverse, so the settings, the message box
    // recorder and the data exist before the application and the frame and outlive them.
    SettingsInUse settings;
    MessageBoxRecorder boxes;
    SalesData data;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

// One test reads the list view: the list form makes its window once per run.
TEST_F(OrderForms, TheListShowsEveryDocumentWithItsComputedColumnsAndOpensOneForEditing) {
    OpenList();
    HWND view = list().m_list.m_hWnd;
    ASSERT_TRUE(view);
    const std::vector<std::wstring> titles = ListColumnTitles(view);
    ASSERT_EQ(6u, titles.size());
    EXPECT_EQ(L"IDKlient", titles[0]);
    EXPECT_EQ(L"Celkem bez DPH", titles[4]);
    // Closed and cancelled documents are listed too, which gives three rows for D1, D2 and D3.
    ASSERT_EQ(3, list().GetRowCount());
    // A blank picture would have a single colour; three or more show that something was drawn,
    // without depending on the exact look.
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"order_list.bmp").DistinctColours(), 3u);

    // The total without VAT sorts as a number: 5.00 before 15.00 before 100.00.
    CRecordsetMaster rows(&g_dbfOrder);
    // The amounts are chosen so that sorting as text would fail: as text 100.00 comes before 15.00
    // and 15.00 before 5.00, the exact reverse of the order by number. D1 keeps its 15.004.
    ASSERT_TRUE(rows.Find(L"D2", ColumnKey(CDbfOrder::kIdOrder)));
    rows.GetField(CDbfOrder::kBaseVat1).SetText(L"100");
    ASSERT_TRUE(rows.Update());
    ASSERT_TRUE(rows.Find(L"D3", ColumnKey(CDbfOrder::kIdOrder)));
    rows.GetField(CDbfOrder::kBaseVat1).SetText(L"5");
    ASSERT_TRUE(rows.Update());
    // Column 4 is the one titled as the total without VAT above; column 1, read back below, holds
    // the document number.
    list().SortByColumn(4, CFormRecordsetFilter::kSortAscending, -1);
    EXPECT_EQ((std::vector<std::wstring>{L"D3", L"D1", L"D2"}),
              (std::vector<std::wstring>{ListCellText(view, 0, 1), ListCellText(view, 1, 1), ListCellText(view, 2, 1)}));

    // Rows of cancelled documents are red; the others keep the base colour.
    CFormRecordsetFilter::CellStyle style;
    // GetCellStyle is given no row: the colour comes from the document the list's cursor stands
    // on, so the cursor has to be moved first. Colours are laid out as 0x00BBGGRR, which makes
    // 0x0000FF pure red.
    ASSERT_TRUE(list().MoveToRow(&list().Cursor(), RowOf(L"D3")));
    list().GetCellStyle(L"", 0, &style);
    EXPECT_EQ(0x0000FFu, style.text);
    CFormRecordsetFilter::CellStyle plain;
    ASSERT_TRUE(list().MoveToRow(&list().Cursor(), RowOf(L"D1")));
    list().GetCellStyle(L"", 0, &plain);
    EXPECT_NE(0x0000FFu, plain.text);

    // The opened document is editable from this list.
    list().OpenDetailForm(RowOf(L"D1"));
    PumpPendingMessages();
    // The low four bits of the mode tell how the document was opened: 15 for editing, 8 for
    // reading only.
    EXPECT_EQ(15u, detail().Mode() & 15);
    ASSERT_TRUE(detail().m_detail.m_hWnd);
    EXPECT_EQ(L"D1", driver.Text(detail().m_detail.m_hWnd, IDC_ORDER_NUMBER));
    EXPECT_EQ(L"FA", driver.Text(detail().m_detail.m_hWnd, IDC_ORDER_TYPE));
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"order_detail.bmp").DistinctColours(), 3u);
}

TEST_F(OrderForms, ComputedCellsRoundTheBaseByTheDocumentGroupAndTellWhatWasSent) {
    settings.Rounding(L"RoundingParams", L"   M  ");
    settings.Rounding(L"SumBaseValue", L"100");
    // PersistSettings(0) loads the stored settings into the order module and PersistSettings(1)
    // stores them. Settings put into the store after the load would not reach the module.
    detail().PersistSettings(0);
    CRecordsetMaster rows(&g_dbfOrder);
    ASSERT_TRUE(rows.Find(L"D1", ColumnKey(CDbfOrder::kIdOrder)));
    // 10.004 + 5 = 15.004 is rounded to 15.00; adding 2.1 and taking off 0.1 gives the 17.00 of
    // the next check.
    EXPECT_EQ(L"15.00", std::wstring(OrderListCellText(rows, CFormOrderList::kColumnTotalBase).Text()));
    EXPECT_EQ(L"17.00", std::wstring(OrderListCellText(rows, CFormOrderList::kColumnTotal).Text()));
    EXPECT_EQ(L"N", std::wstring(OrderListCellText(rows, CFormOrderList::kColumnSent).Text()));
    ASSERT_TRUE(rows.Find(L"D2", ColumnKey(CDbfOrder::kIdOrder)));
    // D2 was stored with Replicated 1 and so shows A, while D1 without it shows N.
    EXPECT_EQ(L"A", std::wstring(OrderListCellText(rows, CFormOrderList::kColumnSent).Text()));
    EXPECT_EQ(L"N/A", std::wstring(OrderListCellText(rows, CFormOrderList::kColumnFirstUserField).Text()));
}

TEST_F(OrderForms, OnlyOneOpenDocumentCountsOpenDocumentsOfCountingTypesOfTheUser) {
    settings.Order(L"OnlyOneOpenOrder", L"1");
    detail().PersistSettings(0);
    // D1 (FA, open, own) counts.
    struct Case {
        const wchar_t* name;
        const wchar_t* order;
        const wchar_t* type;
        int mode;
        bool refused;
    } cases[] = {
        {L"a counting type", L"", L"FA", 0, true},
        {L"an issue-cash type", L"", L"VY", 0, false},
        {L"a type missing from the types", L"", L"XX", 0, false},
        {L"no type", L"", L"", 0, false},
    };
    // An empty number with mode 0 stands for a new document. D1 is already open, so a new FA would
    // be the second one; the other three types do not count, whatever else is open.
    for (const Case& c : cases) {
        EXPECT_EQ(c.refused, CheckOnlyOneOpenDocument(c.order, c.type, nullptr, c.mode)) << std::wstring(c.name);
        // A refusal shows exactly one message. The recorder is emptied afterwards so that the
        // count starts from zero for the next case.
        if (c.refused) {
            ASSERT_EQ(1u, boxes.Shown().size());
            EXPECT_EQ(L"Je možné mít pouze jeden otevřený doklad.", boxes.Shown()[0].text);
            boxes.Clear();
        }
    }
    // The only open document may change to another counting type: it is not counted against itself.
    ASSERT_TRUE(g_rsOrder.Find(L"D1", ColumnKey(CDbfOrder::kIdOrder)));
    EXPECT_FALSE(CheckOnlyOneOpenDocument(L"D1", L"FA", nullptr, 1));
    // An issue-cash document becoming a counting one while D1 is open is refused.
    data.Row(g_dbfOrder, {{"IDOrder", L"D4"}, {"IDClient", L"K1"}, {"IDOrderType", L"VY"}});
    data.Commit();
    ASSERT_TRUE(g_rsOrder.Find(L"D4", ColumnKey(CDbfOrder::kIdOrder)));
    // Until now D4 did not count because its type is VY. Turned into FA it would be a second open
    // counting document beside D1, so the change is refused.
    EXPECT_TRUE(CheckOnlyOneOpenDocument(L"D4", L"FA", nullptr, 1));
    boxes.Forget();
    // Another representative's open document does not count.
    SetRowState(L"D1", L"B");
    // D1 has just been closed, D2 is closed, D3 is cancelled and D4 is still stored as VY. That
    // leaves D5 as the one open FA document, and it carries another AID, so the result depends on
    // the owner alone.
    data.Row(g_dbfOrder, {{"IDOrder", L"D5"}, {"IDClient", L"K1"}, {"IDOrderType", L"FA"}, {"AID", L"R9"}});
    data.Commit();
    EXPECT_FALSE(CheckOnlyOneOpenDocument(L"", L"FA", nullptr, 0));
}

TEST_F(OrderForms, ADocumentShownFromElsewhereIsReadOnlyAndAnUnknownNumberOpensNothing) {
    // The number is looked up before anything opens: even a request for editing returns 0 when no
    // such document exists.
    EXPECT_EQ(0, detail().OpenOrder(L"NONE", 1));
    ASSERT_EQ(1, detail().ShowRecord(L"D1"));
    PumpPendingMessages();
    // D1 itself is still open and could be edited, so the read-only mode comes from the way it was
    // shown and not from its state.
    EXPECT_EQ(8u, detail().Mode() & 15);
    EXPECT_STREQ(L"D1", OrderModule().IDOrder.Text());
    ASSERT_TRUE(detail().m_detail.m_hWnd);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(detail().m_detail.m_hWnd, IDC_ORDER_REFERENCE)));
}

TEST_F(OrderForms, TheCloseItemFollowsTheStateTheLocksAndWhetherTheDocumentWasSent) {
    struct Case {
        const wchar_t* order;
        int editable;
        const wchar_t* disableCancel;
        const wchar_t* cancelReplicated;
        const wchar_t* text;
        bool enabled;
    } cases[] = {
        {L"D1", 1, L"0", L"0", L"Uzavřít", true},
        {L"D1", 0, L"0", L"0", L"Uzavřít", false},
        {L"D2", 1, L"0", L"0", L"Storno", false},  // sent
        {L"D2", 1, L"0", L"1", L"Storno", true},
        {L"D2", 1, L"1", L"1", L"Storno", false},
        {L"D3", 1, L"0", L"1", L"Storno", false},  // cancelled
    };
    // The text follows the state: D1, which is open, offers closing, while D2 and D3 offer
    // cancelling. For the sent D2 the item is enabled only with CancelReplicated 1 and
    // DisableCancel 0; with both set to 1, DisableCancel wins.
    for (const Case& c : cases) {
        settings.Order(L"DisableCancel", c.disableCancel);
        settings.Order(L"CancelReplicated", c.cancelReplicated);
        // The module has to load the two settings before the menu is updated, and the form has to
        // be set editable after the document is found, so the order of these steps matters.
        detail().PersistSettings(0);
        ASSERT_TRUE(g_rsOrder.Find(c.order, ColumnKey(CDbfOrder::kIdOrder)));
        detail().SetEditable(c.editable);
        const auto [text, enabled] = CloseItem();
        EXPECT_EQ(c.text, text) << c.order;
        EXPECT_EQ(c.enabled, enabled) << c.order << " " << c.disableCancel << c.cancelReplicated;
    }
}

TEST_F(OrderForms, EmptySettingsLoadTheirDefaultsAndStoringWritesThemBack) {
    // Nothing has been put into the store yet, so the values checked below are the defaults that
    // loading fills in.
    detail().PersistSettings(0);
    CModOrder& module = OrderModule();
    EXPECT_EQ(1, module.ChangeDueDate);
    EXPECT_EQ(1, module.CreateVisit);
    EXPECT_STREQ(L"EFOSTC", module.PrintOptions.Text());
    EXPECT_STREQ(L"      ", module.Rounding.params.Text());
    EXPECT_EQ(0, module.OnlyOneOpenOrder);
    EXPECT_EQ(0, module.HideNotInPriceList);
    module.DisableCancel = 1;
    // Storing writes the values that still hold their defaults as well as the changed one:
    // RoundingParams appears in the store as six spaces, under its own Rounding subkey, although
    // the test never set it.
    detail().PersistSettings(1);
    EXPECT_EQ(L"1", settings.store.values[CMemorySettings::Key(L"Forms\\form_order_detail", L"DisableCancel")]);
    EXPECT_EQ(L"      ", settings.store.values[CMemorySettings::Key(L"Forms\\form_order_detail\\Rounding", L"RoundingParams")]);
}

TEST_F(OrderForms, OkOnAnOpenDocumentWithoutATypeClosesTheFormWithoutAsking) {
    data.Row(g_dbfOrder, {{"IDOrder", L"D4"}, {"IDClient", L"K1"}});
    data.Commit();
    ASSERT_EQ(1, detail().OpenOrder(L"D4", 1));
    PumpPendingMessages();
    ASSERT_EQ(15u, detail().Mode() & 15);
    // SendMessageW returns after the handler has run; the pump that follows deals with what the
    // handler posted.
    SendMessageW(detail().m_hWnd, WM_COMMAND, IDOK, 0);
    PumpPendingMessages();
    // For a document with a type the same OK asks whether to close it. D4 has no type, so the form
    // leaves without a question and the module forgets the document number.
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_FALSE(IsWindowVisible(detail().m_hWnd));
    EXPECT_TRUE(OrderModule().IDOrder.IsEmpty());
}

TEST_F(OrderForms, ATimedMessageWithoutALimitWaitsForBackAndOneWithALimitEndsByItself) {
    INT_PTR result = 0;
    CFormTimedMessage waits(L"Na skladě je jen 2 ks.", 0);
    // Run returns only when the form ends, so the second function has to drive the window while
    // the first one is still waiting inside Run.
    DriveWhile([&] { result = waits.Run(&frame); },
               [&] {
                   WindowDriver driver;
                   // The handle is null until the form has made its window. Posting to a null
                   // window would only queue a thread message, and the form would go on waiting.
                   EXPECT_TRUE(driver.WaitUntil([&] { return waits.m_hWnd && IsWindowVisible(waits.m_hWnd); }));
                   EXPECT_EQ(L"Na skladě je jen 2 ks.", driver.Text(waits.m_hWnd, IDC_TIMED_TEXT));
                   // Posted rather than sent, so the driving code does not have to wait inside the
                   // handler that ends the form.
                   PostMessageW(waits.m_hWnd, WM_COMMAND, IDCANCEL, 0);
               });
    EXPECT_EQ(IDCANCEL, result);
    // With a limit above zero the form ends without any input and returns IDOK, which tells the
    // end by time from the IDCANCEL of the back button.
    CFormTimedMessage ends(L"Pozor", 50);
    EXPECT_EQ(IDOK, ends.Run(&frame));
}

TEST_F(OrderForms, PrintingAnOpenDocumentAsAProposalLeavesItOpen) {
    settings.Order(L"PrintDraft", L"1");
    // The printer settings are asked for first; the user cancels them.
    static int asked = 0;
    // The lambda below captures nothing, so the counter it changes has to be static. A static
    // keeps its value if the test is repeated in the same process, hence the reset.
    asked = 0;
    const CPrintContextText::OptionsRunner previous = CPrintContextText::s_runOptions;
    CPrintContextText::s_runOptions = [](CPrintContextText* context, CFormWnd*) -> INT_PTR {
        asked += context->m_documentName == std::wstring(L"print_order");
        return IDCANCEL;
    };
    detail().PersistSettings(0);
    ASSERT_EQ(1, detail().OpenOrder(L"D1", 1));
    PumpPendingMessages();
    // The answer has to be scripted before the command is sent, because the question comes up
    // while SendMessageW is still running.
    boxes.Script({IDYES});
    SendMessageW(detail().m_hWnd, WM_COMMAND, IDC_ORDER_PRINT, 0);
    PumpPendingMessages();
    ASSERT_GE(boxes.Shown().size(), 1u);
    EXPECT_EQ(L"Tisk navrhu ?", boxes.Shown()[0].text);
    // Printing as a proposal changes neither the state, still N, nor the mode, still 15 for
    // editing.
    EXPECT_EQ(L"N", std::wstring(OrderRowState().Text()));
    EXPECT_EQ(15u, detail().Mode() & 15);
    CPrintContextText::s_runOptions = previous;
    EXPECT_EQ(1, asked) << "the order printout, not a message that it is missing";
}

// No to the proposal question closes the document before printing; a close the user refuses prints
// nothing and leaves the document open and editable.
TEST_F(OrderForms, PrintingAnOpenDocumentAnsweredNoClosesItFirstAndARefusedClosePrintsNothing) {
    settings.Order(L"PrintDraft", L"1");
    settings.Order(L"ClientDataCheck", L"1");  // the fixture's clients have no company numbers
    detail().PersistSettings(0);
    // A printout asks for the printer settings first; the user cancels them.
    static int printed = 0;
    const CPrintContextText::OptionsRunner previous = CPrintContextText::s_runOptions;
    CPrintContextText::s_runOptions = [](CPrintContextText* context, CFormWnd*) -> INT_PTR {
        printed += context->m_documentName == std::wstring(L"print_order");
        return IDCANCEL;
    };
    // The refused close has to come first, because the second case really closes D1. With No the
    // document stays N, editable and unprinted; with Yes it becomes B, drops to the read-only mode
    // 8 and is printed once.
    const struct {
        int closeAnswer;
        const wchar_t* state;
        unsigned mode;
        int printed;
    } cases[] = {{IDNO, L"N", 15u, 0}, {IDYES, L"B", 8u, 1}};
    for (const auto& c : cases) {
        printed = 0;
        ASSERT_EQ(1, detail().OpenOrder(L"D1", 1));
        PumpPendingMessages();
        // The first answer turns down the proposal, the second one goes to the warning that a
        // closed document can no longer be changed.
        boxes.Script({IDNO, c.closeAnswer});
        SendMessageW(detail().m_hWnd, WM_COMMAND, IDC_ORDER_PRINT, 0);
        PumpPendingMessages();
        // The texts are copied out before the recorder is emptied, so the next case starts with no
        // boxes from this one.
        std::vector<std::wstring> texts;
        for (const ShownMessageBox& box : boxes.Shown()) texts.push_back(box.text);
        boxes.Clear();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(L"Tisk navrhu ?", texts[0]);
        EXPECT_EQ(L"Po uzavření již nelze doklad měnit.\rChcete pokračovat?", texts[1]);
        // The printout comes only after a close.
        EXPECT_EQ(c.printed, printed);
        EXPECT_EQ(c.state, std::wstring(OrderRowState().Text()));
        EXPECT_EQ(c.mode, detail().Mode() & 15);
    }
    CPrintContextText::s_runOptions = previous;
}

// OK on an open document with a type asks whether to close it: Yes closes it and ends today's
// visit of the document; No leaves both open.
TEST_F(OrderForms, OkAskedToCloseAnOpenDocumentClosesItAndEndsTodaysVisitOnYes) {
    settings.Order(L"ClientDataCheck", L"1");
    detail().PersistSettings(0);
    // The row is given no number of its own; the block below reads it back from the last visit so
    // that D1 can be tied to it.
    data.Row(g_dbfVisit, {{"IDClient", L"K1"}, {"DateStart", L"17.12.2026 08:00:00"}});
    data.Commit();
    CString visit;
    {
        CRecordsetMaster visits(&g_dbfVisit);
        ASSERT_TRUE(visits.MoveLast());
        visit = visits.GetField(0).GetText();
    }
    // A new recordset is opened on each call, so the end date is read from the table as it stands
    // after the form has closed.
    auto visitEnd = [&] {
        CRecordsetMaster visits(&g_dbfVisit);
        EXPECT_TRUE(visits.Find(visit.Text(), ColumnKey(0)));
        return visits.GetField(CDbfVisit::kDateEnd).GetDateTime();
    };
    CRecordsetMaster orders(&g_dbfOrder);
    ASSERT_TRUE(orders.Find(L"D1", ColumnKey(CDbfOrder::kIdOrder)));
    orders.GetField(CDbfOrder::kIdVisit).SetText(visit.Text());
    ASSERT_TRUE(orders.Update());
    // The row was changed through a recordset and not by data.Row, so the table is named to data
    // before the commit.
    data.Touch(g_dbfOrder);
    data.Commit();
    auto state = [] {
        CRecordsetMaster rows(&g_dbfOrder);
        EXPECT_TRUE(rows.Find(L"D1", ColumnKey(CDbfOrder::kIdOrder)));
        return std::wstring(rows.GetField(2).GetText().Text());
    };

    // No comes first because it leaves the document and its visit open for the second pass. After
    // a Yes there would be no open document left to ask about.
    for (int answer : {IDNO, IDYES}) {
        ASSERT_EQ(1, detail().OpenOrder(L"D1", 1));
        PumpPendingMessages();
        // The second answer is for the warning that follows once the user has agreed to close.
        boxes.Script({answer, IDYES});
        SendMessageW(detail().m_hWnd, WM_COMMAND, IDOK, 0);
        PumpPendingMessages();
        ASSERT_GE(boxes.Shown().size(), 1u);
        EXPECT_EQ(L"Doklad není uzavřen, přejete si jej uzavřít nyní?", boxes.Shown()[0].text);
        boxes.Clear();
        EXPECT_FALSE(IsWindowVisible(detail().m_hWnd)) << "OK leaves the form either way";
        if (answer == IDNO) {
            EXPECT_EQ(L"N", state());
            const CDateTime end = visitEnd();
            // A visit without an end may give either an invalid date or a valid one with year 0,
            // and both mean that it is still open.
            EXPECT_FALSE(end.IsValid() && end.Time().wYear != 0) << "the visit stays open";
        } else {
            EXPECT_EQ(L"B", state());
            const CDateTime end = visitEnd();
            ASSERT_TRUE(end.IsValid());
            EXPECT_EQ(17, end.Time().wDay);
            EXPECT_EQ(2026, end.Time().wYear);
        }
    }
}

// The page order of the document form follows PageAccess<n>: a page may move before the header
// page, and the header page may go.
TEST_F(OrderForms, PageAccessSettingsReorderAndHideTheDocumentsPages) {
    // An ASSERT inside a lambda leaves only the lambda, so the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test itself.
    auto open = [&] {
        ASSERT_EQ(1, detail().OpenOrder(L"D1", 1));
        PumpPendingMessages();
    };
    auto put = [](const wchar_t* key, int order) {
        ASSERT_TRUE(CSettingValue(L"Forms\\form_order_detail", key).SetInt(order));
    };
    ASSERT_NO_FATAL_FAILURE(open());
    HWND tabControl = GetDlgItem(detail().m_hWnd, IDC_CLIENT_DETAIL_TABS);
    ASSERT_TRUE(tabControl);
    std::vector<std::wstring> shown = TabTexts(tabControl);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(L"Doklad", shown[0]);
    // Page 6 is hidden by default, so finding it below proves that the setting brought it in.
    EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), L"Listovací položky"));
    SendMessageW(detail().m_hWnd, WM_COMMAND, IDCANCEL, 0);
    PumpPendingMessages();

    // Pages stand in the order of their numbers and -1 hides one. With 5, page 6 comes before the
    // header page, whose default is 10; the next line then removes the header page altogether.
    put(L"PageAccess6", 5);
    put(L"PageAccess0", -1);
    // The page table is built from the settings at this call, so it has to come after both values
    // are stored and before the form opens again.
    detail().BuildPages();
    ASSERT_NO_FATAL_FAILURE(open());
    shown = TabTexts(GetDlgItem(detail().m_hWnd, IDC_CLIENT_DETAIL_TABS));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(L"Listovací položky", shown[0]);
    EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), L"Doklad")) << "the header page is gone";
    SendMessageW(detail().m_hWnd, WM_COMMAND, IDCANCEL, 0);
    PumpPendingMessages();

    // The form's page table lives for the whole run: the default order comes back for the next test.
    put(L"PageAccess6", -1);
    // These are the default values again: page 6 hidden, the header page at 10.
    put(L"PageAccess0", 10);
    detail().BuildPages();
}

// New documents from the lists: the visit they join and the form they open in.
TEST_F(OrderForms, NewDocumentsOfAClientsListShareOneNewVisitAndThoseOfTheWholeListEachGetTheirOwn) {
    settings.Order(L"DefVisitType", L"VT");
    OpenList();
    // Counted before any document is made, so the later checks can speak of visits added. An empty
    // table gives 0, as MoveFirst then returns false.
    const int visitsBefore = [] {
        CRecordsetMaster visits(&g_dbfVisit);
        int n = 0;
        for (bool on = visits.MoveFirst(); on; on = visits.MoveNext()) ++n;
        return n;
    }();
    // Each visit as its number, client and type joined by bars, for example the new number
    // followed by |K1|VT.
    auto visits = [] {
        std::vector<std::wstring> rows;
        CRecordsetMaster v(&g_dbfVisit);
        for (bool on = v.MoveFirst(); on; on = v.MoveNext())
            rows.push_back(std::wstring(v.GetField(0).GetText().Text()) + L"|" + v.GetField(CDbfVisit::kIdClient).GetText().Text() +
                           L"|" + v.GetField(CDbfVisit::kIdVisitType).GetText().Text());
        return rows;
    };
    auto newDocument = [&] {
        SendMessageW(list().m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
        PumpPendingMessages();
        // The active form is the header page inside the document form, not the document form
        // itself.
        EXPECT_EQ(&detail().m_detail, g_activeForm);
        EXPECT_EQ(15u, detail().Mode() & 15) << std::wstring(OrderRowState().Text()) << " "
                                             << std::wstring(OrderModule().IDOrder.Text()) << " "
                                             << std::wstring(g_rsOrder.GetField(CDbfOrder::kIdOrder).GetText().Text())
                                             << " active " << (g_activeForm == &detail()) << (g_activeForm == &list())
                                             << " boxes " << boxes.Shown().size();
        // The visit number is copied before the form is closed, because closing clears the
        // document from the module.
        const CString visit = OrderModule().IDVisit;
        // Cancel closes the form but keeps the new document: both documents of the first visit are
        // counted in the table further down.
        SendMessageW(detail().m_hWnd, WM_COMMAND, IDCANCEL, 0);
        PumpPendingMessages();
        return std::wstring(visit.Text());
    };
    list().SetClient(nullptr, L"K1", nullptr);
    const std::wstring first = newDocument();
    const std::wstring second = newDocument();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    std::vector<std::wstring> rows = visits();
    // Two documents were made but only one visit was added, since the second document joined the
    // visit of the first.
    ASSERT_EQ(size_t(visitsBefore + 1), rows.size());
    EXPECT_EQ(first + L"|K1|VT", rows.back());
    CRecordsetMaster orders(&g_dbfOrder);
    int ofVisit = 0;
    for (bool on = orders.MoveFirst(); on; on = orders.MoveNext())
        if (orders.GetField(CDbfOrder::kIdVisit).GetText().Equals(first.c_str())) ++ofVisit;
    EXPECT_EQ(2, ofVisit);

    // The whole list asks for the client, and each document gets a visit of its own.
    list().SetClient(nullptr, nullptr, nullptr);
    // The chooser returns 1 when a client was picked and puts the number into id. It has to be
    // taken out again afterwards, as it would stay in place for later tests.
    SetClientChooser([](bool, CString* id) {
        *id = L"K2";
        return 1;
    });
    const std::wstring third = newDocument();
    const std::wstring fourth = newDocument();
    SetClientChooser(nullptr);
    EXPECT_NE(third, fourth);
    EXPECT_NE(first, third);
    // One visit shared by the two documents of K1 and one for each of the two documents of K2 make
    // three more than at the start.
    EXPECT_EQ(size_t(visitsBefore + 3), visits().size());
}

// The header page of open documents over payment types, price and discount lists.
class OrderHeaderPage : public OrderForms {
protected:
    // The base set-up comes first because it opens the tables and windows; the rows added after it
    // need a commit of their own.
    void SetUp() override {
        OrderForms::SetUp();
        // The priorities decide what is offered: a client whose own type is P2, with priority 2,
        // gets P1 and P2 but not P3.
        data.Row(g_dbfPaymentType, {{"IDPayType", L"P1"}, {"Name", L"Hotově"}, {"Priority", L"1"}});
        data.Row(g_dbfPaymentType, {{"IDPayType", L"P2"}, {"Name", L"Převodem"}, {"Priority", L"2"}});
        data.Row(g_dbfPaymentType, {{"IDPayType", L"P3"}, {"Name", L"Dobírka"}, {"Priority", L"3"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"FP"}, {"Options", L"NNp"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"FU"}, {"Options", L"NNU"}});
        data.Row(g_dbfPriceList, {{"IDPriceList", L"C1"}, {"Name", L"Ceník"}});
        data.Row(g_dbfPriceList, {{"IDPriceList", L"C2"}, {"Name", L"Akční ceník"}});
        // S1 belongs to price list C1. S3 names C9, which is not among the lists, so it must not
        // show up as a discount for C1.
        data.Row(g_dbfPriceList, {{"IDPriceList", L"S1"}, {"Name", L"Sleva k ceníku"}, {"IDPriceListBase", L"C1"}});
        data.Row(g_dbfPriceList, {{"IDPriceList", L"S3"}, {"Name", L"Sleva jiného"}, {"IDPriceListBase", L"C9"}});
        data.Row(g_dbfVAT, {{"IDVAT", L"1"}, {"PercentVAT", L"21"}});
        data.Row(g_dbfVAT, {{"IDVAT", L"2"}, {"PercentVAT", L"15"}});
        data.Commit();
    }
    // Opens the document for editing with the header's values as given.
    // A document shown is closed: its pages store what they show, and the form the module's settings.
    void Close() {
        // Does nothing when no document is shown, so it may be called at any time.
        if (detail().m_hWnd && IsWindowVisible(detail().m_hWnd)) {
            SendMessageW(detail().m_hWnd, WM_COMMAND, IDCANCEL, 0);
            PumpPendingMessages();
        }
    }
    // Changes only the values given. The rest of the row stays as earlier calls left it: a price
    // list set by one Open still holds for the next one that names just the type.
    void Open(const wchar_t* order, SalesData::Values values) {
        // Closing has to come before the row is written, as the pages store their contents when
        // they close and would overwrite the new values.
        Close();
        CRecordsetMaster rows(&g_dbfOrder);
        ASSERT_TRUE(rows.Find(order, ColumnKey(CDbfOrder::kIdOrder)));
        for (const auto& [name, text] : values) rows.GetField(SalesData::ColumnOf(g_dbfOrder, name)).SetText(text);
        ASSERT_TRUE(rows.Update());
        data.Touch(g_dbfOrder);
        data.Commit();
        // Loaded after the close, which stores the module's settings, and before the document
        // opens, so the form works with what the test has set.
        detail().PersistSettings(0);
        ASSERT_EQ(1, detail().OpenOrder(order, 1));
        PumpPendingMessages();
        ASSERT_TRUE(Page() && IsWindowVisible(Page()));
    }
    HWND Page() const { return detail().m_detail.m_hWnd; }
    std::vector<std::wstring> Items(int id) {
        std::vector<std::wstring> items;
        HWND combo = GetDlgItem(Page(), id);
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) items.push_back(GetComboItemText(combo, i).Text());
        return items;
    }
    // Reads D1 from the table, not from the page, and shows it with two decimals: a stored 10.004
    // gives 10.00.
    std::wstring Fixed(int column) {
        CRecordsetMaster rows(&g_dbfOrder);
        EXPECT_TRUE(rows.Find(L"D1", ColumnKey(CDbfOrder::kIdOrder)));
        CString text;
        FormatFixed(2, 0, rows.GetField(column).GetDouble(), text);
        return text.Text();
    }
    std::wstring Header(int column) {
        CRecordsetMaster rows(&g_dbfOrder);
        EXPECT_TRUE(rows.Find(L"D1", ColumnKey(CDbfOrder::kIdOrder)));
        return rows.GetField(column).GetText().Text();
    }
    // CB_SETCURSEL sends no notification to the parent, so the CBN_SELENDOK that a user's choice
    // would cause is sent by hand. The index counts from 0.
    void Choose(int id, int index) {
        SendDlgItemMessageW(Page(), id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(Page(), id)));
        PumpPendingMessages();
    }
};

TEST_F(OrderHeaderPage, PaymentTypesAreLimitedByPriorityUnlessOptionLowerPAndAnOfferedOneIsApplied) {
    // K9 has P2 as its own payment type, which sets the limit at priority 2.
    data.Row(g_dbfClient, {{"IDClient", L"K9"}, {"IDPaymentType", L"P2"}});
    data.Commit();
    Open(L"D1", {{"IDClient", L"K9"}, {"IDPaymentType", L""}});
    EXPECT_EQ((std::vector<std::wstring>{L"Hotově", L"Převodem"}), Items(IDC_ORDER_PAYMENT));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Page(), IDC_ORDER_PAYMENT)));
    // Without a payment type the document took the first one offered.
    EXPECT_EQ(L"P1", Header(CDbfOrder::kIdPaymentType));
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"order_header.bmp").DistinctColours(), 3u);

    // A type beyond the limit, set elsewhere, still shows its name.
    Open(L"D1", {{"IDPaymentType", L"P3"}});
    // P3 lies above the client's limit, yet opening the document neither replaces it nor leaves
    // the field blank.
    EXPECT_EQ(L"Dobírka", driver.Text(Page(), IDC_ORDER_PAYMENT));
    EXPECT_EQ(L"P3", Header(CDbfOrder::kIdPaymentType));

    // The small p in the type's options lifts the limit, so P3 is offered too, but it also locks
    // the field.
    Open(L"D1", {{"IDOrderType", L"FP"}});
    EXPECT_EQ((std::vector<std::wstring>{L"Hotově", L"Převodem", L"Dobírka"}), Items(IDC_ORDER_PAYMENT));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Page(), IDC_ORDER_PAYMENT)));
}

TEST_F(OrderHeaderPage, DiscountListsFollowThePriceListAndOptionUAndThePriceLockLimitsBoth) {
    Open(L"D1", {{"IDPriceList", L"C1"}});
    // The base list decides: C1 and C2 have none, S1 is based on the chosen C1, and S3 is left out
    // because it is based on C9.
    EXPECT_EQ((std::vector<std::wstring>{L"<žádný>", L"Ceník", L"Akční ceník", L"Sleva k ceníku"}), Items(IDC_ORDER_DISCOUNT));
    Open(L"D1", {{"IDOrderType", L"FU"}});
    // Price list C1 still stands from the first Open. Under option U only the lists based on it
    // remain, so C1 and C2 drop out.
    EXPECT_EQ((std::vector<std::wstring>{L"<žádný>", L"Sleva k ceníku"}), Items(IDC_ORDER_DISCOUNT));

    // The document is closed before the setting changes, because closing stores the module's
    // settings and would write the old value back over the new one.
    Close();
    settings.Order(L"DisablePriceChange", L"1");
    Open(L"D1", {});
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Page(), IDC_ORDER_PRICE_LIST)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Page(), IDC_ORDER_DISCOUNT)));
    // The lock holds only for a document that already has a price list; without one the field
    // stays open so that a list can be chosen.
    Open(L"D1", {{"IDPriceList", L""}});
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Page(), IDC_ORDER_PRICE_LIST)));
}

TEST_F(OrderHeaderPage, APriceListChangeCancelledKeepsTheOldListAndNoKeepsThePrices) {
    Open(L"D1", {{"IDPriceList", L"C1"}, {"IDPaymentType", L"P1"}});
    boxes.Script({IDCANCEL});
    Choose(IDC_ORDER_PRICE_LIST, 2);
    // Cancel undoes the choice in both places: the stored row keeps C1 and the combo box goes back
    // to its name.
    EXPECT_EQ(L"C1", Header(CDbfOrder::kIdPriceList));
    EXPECT_EQ(L"Ceník", driver.Text(Page(), IDC_ORDER_PRICE_LIST));
    boxes.Script({IDNO});
    Choose(IDC_ORDER_PRICE_LIST, 2);
    EXPECT_EQ(L"C2", Header(CDbfOrder::kIdPriceList));
    // One question for each of the two choices.
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(L"Chcete přepočítat doklad podle nového ceníku ?", boxes.Shown()[0].text);
    // No takes over the new list but leaves the amounts alone: the base is still 10.004, shown as
    // 10.00.
    EXPECT_EQ(L"10.00", Fixed(CDbfOrder::kBaseVat1));
}

TEST_F(OrderHeaderPage, TheTransferBoxClearsTheTransferClientAndACancelledChooserLeavesItEmpty) {
    Open(L"D1", {{"IDClientTransfer", L"K7"}});
    // The transfer box sits on page 1, so that page has to be selected before its window is used.
    ASSERT_EQ(1, detail().SelectPage(1, 0));
    PumpPendingMessages();
    HWND client = detail().m_client.m_hWnd;
    ASSERT_TRUE(client);
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(client, IDC_ORDER_TRANSFER)));
    EXPECT_EQ(L"K7", driver.Text(client, IDC_ORDER_TRANSFER_CLIENT));  // no such client: the bare number
    EXPECT_TRUE(driver.Click(GetDlgItem(client, IDC_ORDER_TRANSFER)));
    EXPECT_EQ(L"", Header(CDbfOrder::kIdClientTransfer));
    // A result of 2 means the user cancelled the chooser. The box then goes back to unchecked and
    // no client is stored.
    SetClientChooser([](bool, CString*) { return 2; });
    EXPECT_TRUE(driver.Click(GetDlgItem(client, IDC_ORDER_TRANSFER)));
    SetClientChooser(nullptr);
    EXPECT_FALSE(driver.IsChecked(GetDlgItem(client, IDC_ORDER_TRANSFER)));
    EXPECT_EQ(L"", Header(CDbfOrder::kIdClientTransfer));
}

TEST_F(OrderHeaderPage, TheSummaryLeavesOutEmptyClassesAndSumsDeliveredQuantitiesUnderOptionD) {
    data.Row(g_dbfOrderType, {{"IDOrderType", L"FD"}, {"Options", L"NND"}});
    // Each line has 9 pieces ordered, so the sum tells which column was used: 1.5 + 2.75 = 4.25
    // delivered, against 18 ordered.
    for (const wchar_t* pcs : {L"1.5", L"2.75"}) {
        CRecordsetMaster lines(&g_dbfOrderDetail);
        ASSERT_TRUE(lines.AddNew());
        lines.GetField(CDbfOrderDetail::kIdOrder).SetText(L"D1");
        lines.GetField(CDbfOrderDetail::kOrderPcs).SetText(L"9");
        lines.GetField(CDbfOrderDetail::kDeliveredPcs).SetText(pcs);
        ASSERT_TRUE(lines.Update());
    }
    data.Touch(g_dbfOrderDetail);
    // With BaseVAT2 at 0 the 15 % class has nothing to show and is left out, while the 10.004
    // still in BaseVAT1 keeps the 21 % class.
    Open(L"D1", {{"IDOrderType", L"FD"}, {"BaseVAT2", L"0"}, {"IDPaymentType", L"P1"}, {"VATDate", L"18.12.2026 00:00:00"}});
    const std::wstring text = OrderSummaryText().Text();
    EXPECT_NE(std::wstring::npos, text.find(L"Položek/Množství   2           4.25")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"DPH21.00%")) << text;
    EXPECT_EQ(std::wstring::npos, text.find(L"DPH15.00%")) << text;
}

}  // namespace
