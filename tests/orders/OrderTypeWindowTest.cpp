// The order-type editor as a user meets it: a new type gets both kinds before
// its option letters, ticking a box on one page keeps the letters of the
// other, a fixed stock leaves no stock type to choose, and a user without
// right A may look at the types but change nothing. The option rules
// themselves are checked as a table of texts.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "app/CurrentUser.h"
#include "foundation/AppName.h"
#include "foundation/GarbageCollector.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "orders/FormOrderType.h"
#include "orders/OrderTypeOptionsText.h"
#include "resources/OrderCloseIds.h"
#include "tables/OrderTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// The first two characters of an options text are the kinds and the rest are option letters. A
// page's change pads missing kinds with N, drops the letters the page owns and appends the ticked
// ones: "I" with H ticked on BOGH becomes "IN" and then "INH".
TEST(OrderTypeOptions, APageChangesItsOwnLettersAndKeepsTheRest) {
    using namespace ordertypeoptions;
    // In each case page lists all letters the page owns, and ticked those of them that are on
    // afterwards. A letter outside page must survive, whatever is ticked.
    const struct Case {
        const wchar_t* options;
        const wchar_t* page;
        const wchar_t* ticked;
        const wchar_t* result;
    } cases[] = {
        {L"", L"NLXA", L"", L"NN"},
        {L"", L"NLXA", L"A", L"NNA"},
        {L"I", L"BOGH", L"H", L"INH"},
        {L"IOPH", L"NLXAP", L"A", L"IOHA"},     // P goes, H of the other page stays
        {L"IOPH", L"BOGH", L"G", L"IOPG"},      // the kinds I and O are no option letters
        {L"NOD", L"D", L"", L"NO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options, c.options + wcslen(c.options)));
        EXPECT_EQ(std::wstring(c.result), WithPageLetters(CString(c.options), c.page, c.ticked).Text());
    }
    EXPECT_FALSE(HasOption(CString(L"IO"), L'O'));  // a kind is not an option
    // The third character is the first that counts as an option, so this O is found where the one
    // in "IO" was not.
    EXPECT_TRUE(HasOption(CString(L"IOO"), L'O'));
    EXPECT_EQ(std::wstring(L"OI"), WithKind(CString(L"NI"), 0, L'O').Text());
}

// Runs the real list and editor in a main window over tables filled for the test. The editor works
// on the shared recordset g_rsOrderType, so the tests read its current row to see what a click or
// a choice stored.
class OrderTypeWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfPaymentType, {{"IDPayType", L"HOT"}, {"Name", L"Hotově"}, {"Priority", L"1"}, {"Flags", L"C"}});
        data.Row(g_dbfDeliveryType, {{"IDDelType", L"OS"}, {"Name", L"Osobně"}});
        data.Row(g_dbfStock, {{"IDStock", L"L1"}, {"Type", L"L"}});
        // The empty options let the tests tell whether opening a page has padded them.
        data.Row(g_dbfOrderType, {{"IDOrderType", L"NOVY"}, {"Options", L""}});
        data.Commit();
        // Logs in with right A, which changing a type needs; the test of a user without it logs in
        // again before opening the forms.
        LogIn(L"AS");
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        // Forms that were never opened have no window and are skipped. The frame comes last, after
        // the forms shown in it.
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formOrderType), static_cast<CFormWnd*>(&g_formOrderTypeList),
                               static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) form->Destroy();
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The recordset and the current user are globals that outlive the test, so their state is
        // reset for the next one.
        g_rsOrderType.SetCriteria(-1, nullptr, 0, true);
        g_rsOrderType.FreeSortSlot(-1);
        g_currentUser.m_letters = L"";
        g_garbageCollector.Collect(-1);
    }
    static void LogIn(const wchar_t* letters) {
        g_currentUser.m_name = L"Jan";
        g_currentUser.m_userAid = L"R1";
        g_currentUser.m_userUid = L"U1";
        g_currentUser.m_letters = letters;
    }
    // The list, then the editor of the type NOVY on its first page.
    void OpenType() {
        ASSERT_EQ(1, frame.Navigate(&g_formOrderTypeList, 0, nullptr));
        PumpPendingMessages();
        // The editor is given no record of its own, so the shared recordset must stand on NOVY
        // before the editor is opened.
        ASSERT_TRUE(g_rsOrderType.Find(L"NOVY", ColumnKey(CDbfOrderType::kIdOrderType)));
        ASSERT_EQ(1, frame.Navigate(&g_formOrderType, 0, nullptr));
        PumpPendingMessages();
        ASSERT_TRUE(g_formOrderType.m_hWnd && IsWindowVisible(g_formOrderType.m_hWnd));
        Page(0);
    }
    // Index 0 is m_detail, 1 is m_options and 2 is m_optionsEx. Messages posted by the switch are
    // handled before returning, so the options can be read at once.
    void Page(int index) {
        ASSERT_EQ(1, g_formOrderType.SelectPage(index, 0));
        PumpPendingMessages();
    }
    static HWND Control(CFormWnd& page, int id) { return GetDlgItem(page.m_hWnd, id); }
    static void Tick(CFormWnd& page, int id) {
        // BM_CLICK toggles the box and notifies its parent as a user's click does; a second Tick
        // would take the letter away again.
        SendMessageW(Control(page, id), BM_CLICK, 0, 0);
        PumpPendingMessages();
    }
    static void Choose(CFormWnd& page, int comboId, const wchar_t* text) {
        HWND combo = Control(page, comboId);
        // The empty choice is the first item (a search finds no empty text).
        const LRESULT at = *text ? SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text))
                                 : 0;
        // A text missing from the list stops the choice here, before CB_ERR could clear the
        // selection.
        ASSERT_NE(CB_ERR, at) << "no item";
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        // Selecting by message doesn't notify the page, so the change is announced by hand;
        // storing the value and enabling the other combo depend on it.
        SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        PumpPendingMessages();
    }
    static std::wstring Options() {
        // "?" marks a recordset that stands on no row, which an empty text could not be told from,
        // since empty options are a valid value.
        return g_rsOrderType.IsOnRow() ? g_rsOrderType.GetField(CDbfOrderType::kOptions).GetText().Text() : L"?";
    }

    // Members are destroyed in reverse order, the frame first and the data last, so the tables
    // outlive the application and its windows.
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
};

TEST_F(OrderTypeWindows, ANewTypeGetsBothKindsAndEachPageKeepsTheOthersLetters) {
    OpenType();
    Page(1);
    EXPECT_EQ(L"NN", Options());  // opening an options page gives the type its two kinds
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(g_formOrderType.m_options.m_hWnd, IDC_OT_OPT_A));
    Page(2);
    Tick(g_formOrderType.m_optionsEx, IDC_OT_OPT_H);
    Page(1);
    // The H ticked on the other page must survive the return to this one, behind the two padded
    // kinds.
    EXPECT_EQ(L"NNH", Options());
    Tick(g_formOrderType.m_options, IDC_OT_OPT_A);  // "Aplikovat akce na ceny"
    Page(2);
    // A comes after H because kept letters stay in front and the ticked ones are appended.
    EXPECT_EQ(L"NNHA", Options());
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(g_formOrderType.m_optionsEx.m_hWnd, IDC_OT_OPT_H));
}

// The two combos exclude each other in both directions: a value in one disables the other, and
// emptying it enables the other again.
TEST_F(OrderTypeWindows, AFixedStockLeavesNoStockTypeToChoose) {
    OpenType();
    CFormWnd& page = g_formOrderType.m_detail;
    Choose(page, IDC_OT_STOCK_TYPE, L"Mobilní sklad");
    EXPECT_EQ(L"L", std::wstring(g_rsOrderType.GetField(CDbfOrderType::kStockType).GetText().Text()));
    EXPECT_FALSE(IsWindowEnabled(Control(page, IDC_OT_STOCK)));
    Choose(page, IDC_OT_STOCK_TYPE, L"");
    EXPECT_TRUE(IsWindowEnabled(Control(page, IDC_OT_STOCK)));
    Choose(page, IDC_OT_STOCK, L"L1");
    EXPECT_EQ(L"L1", std::wstring(g_rsOrderType.GetField(CDbfOrderType::kIdStock).GetText().Text()));
    // L1 is itself a stock of type L, yet its type is not copied: the type column stays empty.
    EXPECT_EQ(L"", std::wstring(g_rsOrderType.GetField(CDbfOrderType::kStockType).GetText().Text()));
    EXPECT_FALSE(IsWindowEnabled(Control(page, IDC_OT_STOCK_TYPE)));
    Choose(page, IDC_OT_STOCK, L"");
    EXPECT_TRUE(IsWindowEnabled(Control(page, IDC_OT_STOCK_TYPE)));
}

TEST_F(OrderTypeWindows, AUserWithoutRightAMayLookButNotChange) {
    // Replaces the letters given in SetUp and must come before OpenType, so that the forms open
    // under the lesser right.
    LogIn(L"S");
    OpenType();
    EXPECT_EQ(0u, g_formOrderTypeList.Mode() & (CFormWnd::kModeAdd | CFormWnd::kModeDelete | CFormWnd::kModeChange));
    EXPECT_FALSE(IsWindowEnabled(Control(g_formOrderType.m_detail, IDC_OT_NAME)));
    EXPECT_FALSE(IsWindowEnabled(Control(g_formOrderType.m_detail, IDC_OT_STOCK)));
    Page(1);
    EXPECT_FALSE(IsWindowEnabled(Control(g_formOrderType.m_options, IDC_OT_OPT_A)));
    // The same step gives "NN" to a user with right A.
    EXPECT_EQ(L"", Options());  // looking pads nothing
    Page(0);
    // Checked after going to the options page and back, so neither opening nor leaving a page may
    // have written to the table.
    EXPECT_FALSE(g_dbfOrderType.HasPendingChanges());
}

}  // namespace
