// Research entry in its windows: a visit's research page with its row, the
// entry page that takes a price as a cash register does and counts as sums,
// scanned codes and the marketing product chooser, leaving the page; the
// marketing products list finding a scanned EAN; and the marketing pane's
// property page that only an administrator sees and stores.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "resources/MarketingIds.h"
#include "tables/DbfGroup.h"
#include "tables/UserFieldTables.h"
#include "tables/ListLookups.h"
#include "tables/MarketingTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestUser.h"
#include "tests/support/WindowDriver.h"
#include "tests/visits/PlanFixture.h"
#include "visits/FormMarkResFrame.h"
#include "visits/FormMarketShare.h"
#include "visits/FormMarketingPane.h"
#include "visits/FormMarketingResearchList.h"
#include "visits/FormProductMarketing.h"
#include "visits/FormResearchChoosers.h"
#include "visits/FormResearchList.h"

namespace {

using namespace research;

// Stands for the current user's rights in TestRights. SetUp clears it before each test, so a test
// that needs the administrator sets it itself, after whatever it checks as an ordinary user.
bool g_administrator = false;
// Replaces the application's rights check while a test runs. Null or empty letters ask for no
// particular right and are granted to anyone; other letters are granted only when they contain A
// and g_administrator is set. So "A" gives 0 for the ordinary user and 1 for the administrator,
// while "C" gives 0 for both.
int TestRights(const wchar_t* letters) {
    if (!letters || !*letters) return 1;
    return g_administrator && wcschr(letters, L'A') ? 1 : 0;
}

// A page whose cell styles the test can read.
class StyledPage : public CFormResearchList {
public:
    StyledPage() : CFormResearchList(true) {}
    // Moves the page's own cursor to the row and asks the page for the style of the cell, so the
    // colours come from the same code that styles the list. A row that cannot be reached yields a
    // default CellStyle.
    CellStyle StyleOf(int row, int position) {
        CellStyle style;
        if (MoveToRow(&m_cursor, row)) GetCellStyle(L"", position, &style);
        return style;
    }
};

// Research R1 surveys P1 (initial count 5) at client K1; P2 and P3 are surveyed products that the
// research does not name; today's visit of K1.
class ResearchWindows : public PlanFixture, public ::testing::Test {
protected:
    // The order matters: the rows are committed before any window opens, since the forms read them
    // on opening. If an ASSERT fails here, the test body is skipped but TearDown still runs, which
    // is why TearDown checks each window handle before destroying it.
    void SetUp() override {
        SetApplicationName(L"Palvor");
        Add(g_dbfManufacturer, {{"IDGroup", L"M1"}, {"Name", L"Kofola"}});
        Add(g_dbfManufacturer, {{"IDGroup", L"M2"}, {"Name", L"Mattoni"}});
        // Pcs2Name renames the second count for this research. Tests look for "Regál" both as a
        // column heading of the page and as a label of the entry page.
        Add(g_dbfMarketingResearch, {{"IDResearch", L"R1"}, {"Status", L"A"}, {"Name", L"Regály"}, {"Pcs2Name", L"Regál"}});
        Add(g_dbfMarketingDetail, {{"IDResearch", L"R1"}, {"IDType", L"P"}, {"IDProductOrQuestion", L"P1"}, {"Pcs", L"5"}});
        Add(g_dbfProductMarketing, {{"IDProductMarketing", L"P1"}, {"Name", L"Kofola 2 l"}, {"EAN", L"8590001"},
                                    {"IDManufacturer", L"M1"}});
        // P2 and P3 share the maker M2 and P1 has another, so a chooser narrowed to M2 shows two
        // of the three products.
        Add(g_dbfProductMarketing, {{"IDProductMarketing", L"P2"}, {"Name", L"Mattoni 1,5 l"}, {"EAN", L"8590002"},
                                    {"IDManufacturer", L"M2"}});
        Add(g_dbfProductMarketing, {{"IDProductMarketing", L"P3"}, {"Name", L"Rajec"}, {"EAN", L"8590003"},
                                    {"IDManufacturer", L"M2"}});
        // Add returns the identifier of the new row. It is kept because the result rows refer to
        // the visit by it and Results() filters on it.
        visit = Add(g_dbfVisit, {{"IDClient", L"K1"}, {"DateStart", L"17.12.2026 10:00:00"}});
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        RegisterListLookups();
        // Installed before any test shows a form, so that rights are decided by g_administrator
        // and not by a real user.
        g_pfnUserHasRights = TestRights;
        g_administrator = false;
        // The page takes its visit, client and research from here. They have to be set before
        // ShowPage fills the page, as the rows it makes belong to this visit.
        page.Results().idVisit = visit.c_str();
        page.Results().idClient = L"K1";
        page.Results().idResearch = L"R1";
    }
    // The forms and recordsets used here are mostly global and outlive the fixture, so each test
    // has to leave them without windows, filters or sorting for the next one.
    void TearDown() override {
        g_pfnUserHasRights = nullptr;
        // Detail forms come before the lists that own them, and the frame goes last, after its
        // pages. The handle check skips forms that the test never opened.
        for (CFormWnd* form : std::vector<CFormWnd*>{&CFormResearchList::Detail(), &page, &g_formProductMarketingList,
                                                     &g_formMarketShareList.m_detail, &g_formMarketShareList,
                                                     &g_formMarketingResearchList, &g_formMarkResFrame,
                                                     &g_formMarketingPane, &g_formManufacturerList})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        // Messages still queued for the destroyed windows are dropped here, so that the next
        // test's pumping does not deliver them.
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // These recordsets are shared by the forms. A criterion or sort order left by one test
        // would hide or reorder the rows another test counts.
        for (CRecordsetMaster* master :
             {&g_rsResearch, &g_rsProductMarketing, &g_rsMarketingResearch, &g_rsMarketingClient, &g_rsMarketingDetail}) {
            master->SetCriteria(-1, nullptr, 0, true);
            master->FreeSortSlot(-1);
        }
    }
    // Fills the page first and navigates to it afterwards. Filling also creates the visit's result
    // rows for the products the research names, so after this call P1 has a row with Found 0 and
    // P2 and P3 have none. It returns void because the ASSERT macros need that.
    void ShowPage() {
        ASSERT_TRUE(page.FillResearchPage(true));
        ASSERT_EQ(1, frame.Navigate(&page, 0, nullptr));
        PumpPendingMessages();
    }
    // The results of the visit as (product, Found).
    std::vector<std::pair<std::wstring, std::wstring>> Results() {
        // Reads the table through a recordset of its own, so neither the filter nor the current
        // row of the page affects what the test sees.
        CRecordsetMaster rows(&g_dbfResearch);
        std::vector<std::pair<std::wstring, std::wstring>> out;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(kResIdVisit).GetText().Equals(visit.c_str()))
                out.emplace_back(rows.GetField(kResProduct).GetText().Text(), rows.GetField(kResFound).GetText().Text());
        // Sorted by product, so the comparisons do not depend on the order in which the rows were
        // stored.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Delivers a code the way the forms receive one from a scanner, as a command with the text's
    // address in lParam. SendMessage returns after the form has handled it, so the pointer need
    // only live for the call; the pump then lets any posted follow-up work finish.
    void Scan(HWND form, const wchar_t* code) {
        SendMessageW(form, WM_COMMAND, CFormWnd::kCmdScannedText, reinterpret_cast<LPARAM>(code));
        PumpPendingMessages();
    }
    using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

    std::wstring visit;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
    StyledPage page;
};

// Positions of the page's default columns: Produkt, N, Cena, Množství, Sklad, Jinde, Ostatní.
constexpr int kPosFound = 1, kPosPrice = 2, kPosPcs1 = 3, kPosPcs2 = 4;

// Covers typing, recalculation and storing in one pass: each field is first checked as shown, then
// OK is pressed and the same values are read from the table.
TEST_F(ResearchWindows, TheEntryPageTakesThePriceAsACashRegisterAndTheCountsAsSums) {
    ShowPage();
    ASSERT_EQ(1, page.GetRowCount());
    page.OpenDetailForm(0);
    PumpPendingMessages();
    CFormResearchList::CFormGeneral& general = CFormResearchList::Detail().m_general;
    ASSERT_TRUE(general.m_hWnd);
    EXPECT_EQ(L"Regál", driver.Text(general.m_hWnd, IDC_RESEARCH_LABEL_PCS2));
    EXPECT_EQ(L"Kusů", driver.Text(general.m_hWnd, IDC_RESEARCH_LABEL_PCS1));
    // The count starts at the 5 that the research sets for P1, not at empty or 0.
    EXPECT_EQ(L"5", driver.Text(general.m_hWnd, IDC_RESEARCH_PCS1));

    HWND price = driver.Child(general.m_hWnd, IDC_RESEARCH_PRICE);
    SetFocus(price);
    // Each digit enters at the right and pushes the others left, with two decimals kept: 1 gives
    // 0.01, then 2 gives 0.12, then 5 gives 1.25. The keys are typed one at a time into the same
    // field, so each step builds on the last.
    const std::pair<const wchar_t*, const wchar_t*> typed[] = {{L"1", L"0.01"}, {L"2", L"0.12"}, {L"5", L"1.25"}};
    for (const auto& [key, shown] : typed) {
        ASSERT_TRUE(driver.Type(price, key));
        EXPECT_EQ(shown, driver.Text(price)) << key;
    }
    // Emptying the field starts a new amount. Typing "1.5" then gives 0.15: the point does not set
    // the decimal place, just the digits 1 and 5 count.
    driver.SetText(price, L"");
    ASSERT_TRUE(driver.Type(price, L"1.5"));
    EXPECT_EQ(L"0.15", driver.Text(price));

    // A count is a sum, worked out on leaving the field; the total follows.
    const struct {
        int id;
        const wchar_t* typed;
        const wchar_t* shown;
    } counts[] = {{IDC_RESEARCH_PCS1, L"3*12+4", L"40"}, {IDC_RESEARCH_PCS2, L"2*6", L"12"},
                  {IDC_RESEARCH_PCS3, L"abc", L"0"}};
    // The sums follow the usual precedence: 3*12+4 is 40 and 2*6 is 12. Text that is no sum, such
    // as "abc", becomes 0 and raises no message box.
    for (const auto& c : counts) {
        HWND edit = driver.Child(general.m_hWnd, c.id);
        SetFocus(edit);
        // The first count already holds 5, which would otherwise become part of the typed
        // expression.
        driver.SetText(edit, L"");
        ASSERT_TRUE(driver.Type(edit, c.typed));
        // The expression is evaluated when the field loses the focus, so the focus has to move to
        // another control before the text is read back.
        SetFocus(driver.Child(general.m_hWnd, IDC_RESEARCH_COMMENT));
        PumpPendingMessages();
        EXPECT_EQ(c.shown, driver.Text(edit)) << c.typed;
    }
    // 40 + 12 + 0, built from the evaluated counts and not from the typed text.
    EXPECT_EQ(L"52", driver.Text(general.m_hWnd, IDC_RESEARCH_TOTAL));
    driver.SaveScreenshot(frame.m_hWnd, L"research_entry_page.bmp");

    // OK goes to the detail form, which holds the general page as a part of it, and stores the
    // row.
    SendMessageW(CFormResearchList::Detail().m_hWnd, WM_COMMAND, IDOK, 0);
    PumpPendingMessages();
    CRecordsetMaster rows(&g_dbfResearch);
    ASSERT_TRUE(rows.MoveFirst());
    // The stored price is the amount shown, 0.15, so the digit shifting happens in the field and
    // no further scaling takes place on saving.
    EXPECT_DOUBLE_EQ(0.15, rows.GetField(kResPrice).GetDouble());
    EXPECT_DOUBLE_EQ(40, rows.GetField(kResPcs1).GetDouble());
    EXPECT_DOUBLE_EQ(12, rows.GetField(kResPcs2).GetDouble());
    EXPECT_DOUBLE_EQ(0, rows.GetField(kResPcs3).GetDouble());
    EXPECT_TRUE(boxes.Shown().empty());
}

// The earlier visit's result serves as a preview: its values appear in the new row in the
// untouched colour, and the first change writes them into the new row together with the change.
TEST_F(ResearchWindows, AnUntouchedRowShowsThePreviousResultInBlueAndItsFirstChangeCopiesIt) {
    const std::wstring earlier = Add(g_dbfVisit, {{"IDClient", L"K1"}, {"DateStart", L"10.12.2026 10:00:00"}});
    Add(g_dbfResearch, {{"IDVisit", earlier.c_str()}, {"IDResearch", L"R1"}, {"IDClient", L"K1"},
                        {"IDProductMarketing", L"P1"}, {"Found", L"1"}, {"Action", L"0"}, {"DisplayPrice", L"12.50"},
                        {"Pcs1", L"3"}, {"Pcs2", L"4"}, {"Pcs3", L"0"}, {"Pcs4", L"1"}});
    data.Commit();
    SalesData::AdvanceClock(5000);
    ShowPage();
    // The earlier result gives no row of its own; it only lends its values to the row of P1 for
    // the present visit.
    ASSERT_EQ(1, page.GetRowCount());
    HWND list = driver.Child(page.m_hWnd, 1053);
    wchar_t caption[64] = {};
    LVCOLUMNW column = {};
    // The list view copies the heading into the caller's buffer only if the mask asks for text and
    // the buffer and its length are set.
    column.mask = LVCF_TEXT;
    column.pszText = caption;
    column.cchTextMax = 64;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, kPosPcs2, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(L"Regál", caption);

    // The values are compared as the page formats them, so the stored 12.50 appears as 12.5.
    EXPECT_EQ(L"12.5", std::wstring(page.GetCellText(0, kPosPrice, 1)->Text()));
    EXPECT_EQ(L"3", std::wstring(page.GetCellText(0, kPosPcs1, 1)->Text()));
    EXPECT_EQ(CFormResearchList::kUntouchedColour, page.StyleOf(0, kPosPrice).text);

    SalesData::AdvanceClock(1000);  // a change within the second of creation counts as none
    // Found ends at 1. Had the toggle been applied to the copied 1 of the earlier visit, it would
    // have ended at 0; the copy brings the price and the counts, while the tick is what the user
    // has just set.
    page.ToggleCheckCell(0, kPosFound);
    CRecordsetMaster rows(&g_dbfResearch);
    // The table also holds the earlier visit's row for the same product, and without this
    // criterion MoveFirst could land on that one. The recordset takes ownership of the criterion.
    rows.SetCriteria(kResIdVisit, std::make_unique<CCriteriaString>(visit.c_str()), 0, true);
    ASSERT_TRUE(rows.MoveFirst(true));
    EXPECT_EQ(L"1", std::wstring(rows.GetField(kResFound).GetText().Text()));
    EXPECT_DOUBLE_EQ(12.5, rows.GetField(kResPrice).GetDouble());
    EXPECT_DOUBLE_EQ(4, rows.GetField(kResPcs2).GetDouble());
    // Once changed, the row holds values of its own and loses the preview colour, although the
    // price is the same 12.5.
    EXPECT_NE(CFormResearchList::kUntouchedColour, page.StyleOf(0, kPosPrice).text);
}

// A product's week mask decides whether its counts are mandatory on a given day. The test looks at
// the same row in a covered week and in the following one.
TEST_F(ResearchWindows, InTheWeekOfTheMaskTheCountsAreRedAndEmptyOnesAskForAValue) {
    CRecordsetMaster product(&g_dbfProductMarketing);
    ASSERT_TRUE(product.Find(L"P1", ColumnKey(kPrmkId)));
    // Mask 1 has just the bit of the year's first week. New Year's Day gives week bit 1, and 1 & 1
    // is set; seven days later the bit is 2, and 1 & 2 is 0.
    product.GetField(kPrmkStockMask).SetInt64(1);
    ASSERT_TRUE(product.Update());
    // The changed mask is committed and the day is set before the page is filled, so that the page
    // works with both.
    data.Commit();
    SalesData::Today(1, 1, 2027);
    ShowPage();
    EXPECT_EQ(CFormResearchList::kMandatoryColour, page.StyleOf(0, kPosPcs1).background);
    EXPECT_EQ(CFormResearchList::kMandatoryColour, page.StyleOf(0, kPosPcs2).background);
    // The stock mask concerns the counts alone, so the price keeps its normal background.
    EXPECT_NE(CFormResearchList::kMandatoryColour, page.StyleOf(0, kPosPrice).background);
    page.OpenDetailForm(0);
    PumpPendingMessages();
    HWND general = CFormResearchList::Detail().m_general.m_hWnd;
    ASSERT_TRUE(general);
    EXPECT_EQ(L"5", driver.Text(general, IDC_RESEARCH_PCS1));
    EXPECT_EQ(L"???", driver.Text(general, IDC_RESEARCH_PCS2));
    EXPECT_EQ(L"", driver.Text(general, IDC_RESEARCH_PRICE));
    SendMessageW(CFormResearchList::Detail().m_hWnd, WM_COMMAND, IDCANCEL, 0);
    PumpPendingMessages();

    // The page is already open, so its filter is reset after the day changes and the style is then
    // asked for again.
    SalesData::Today(8, 1, 2027);
    page.ResetFilter();
    EXPECT_NE(CFormResearchList::kMandatoryColour, page.StyleOf(0, kPosPcs1).background);
    // The day is static state of SalesData, shared with other tests, so the visit's day is put
    // back.
    SalesData::Today(17, 12, 2026);
}

// A scan can meet three cases: an unknown code adds nothing, a product already on the page is not
// doubled, and a surveyed product outside the research joins the page with Found 1.
TEST_F(ResearchWindows, AScannedProductJoinsOnceAndSurvivesLeavingUntouched) {
    ShowPage();
    Scan(page.m_hWnd, L"9999999");  // no marketing product
    Scan(page.m_hWnd, L"8590001");  // already on the page
    // Scanning P1 does not tick it either: its Found is still 0, which keeps the row untouched for
    // the leaving step below.
    EXPECT_EQ((Rows{{L"P1", L"0"}}), Results());
    Scan(page.m_hWnd, L"8590002");
    EXPECT_EQ((Rows{{L"P1", L"0"}, {L"P2", L"1"}}), Results());
    EXPECT_EQ(2, page.GetRowCount());
    driver.SaveScreenshot(frame.m_hWnd, L"research_page.bmp");

    // Leaving: the row made for the visit and left untouched goes, the scanned one stays.
    EXPECT_EQ(1, page.LeavePage());
    // P1's row was created by filling the page and never changed, so leaving deletes it. P2 came
    // from a scan and stays, although nobody edited it afterwards.
    EXPECT_EQ((Rows{{L"P2", L"1"}}), Results());
}

// The chooser works on the difference between ticks and rows: newly ticked products get a row with
// Found 1, unticked ones lose theirs, and products whose tick is unchanged keep their row as it
// was.
TEST_F(ResearchWindows, TheChooserAddsTheTickedProductsAndDropsTheUnticked) {
    ShowPage();
    // Everything ticked: P2 and P3 join, found on the shelf.
    DriveWhile([&] { page.ChooseProducts(); },
               [&] {
                   // ChooseProducts does not return until the dialog closes, so this second
                   // function drives the dialog meanwhile. It must end with OK, or the first one
                   // would go on waiting.
                   HWND chooser = driver.WaitForWindow(nullptr, L"Výběr produktu");
                   ASSERT_TRUE(chooser);
                   // P1 is offered too, though it is on the page already, so that it can be
                   // unticked here.
                   EXPECT_EQ(3, SendMessageW(driver.Child(chooser, IDC_PRODUCT_MARKETING_SELECT_LIST),
                                             LVM_GETITEMCOUNT, 0, 0));
                   driver.SaveScreenshot(chooser, L"research_product_chooser.bmp");
                   SendMessageW(chooser, WM_COMMAND, CFormProductMarketingSelect::kCmdMarkAll, 0);
                   SendMessageW(chooser, WM_COMMAND, IDOK, 0);
               });
    // P1 was ticked before and after, so its row is left alone and Found stays 0 instead of
    // becoming 1 like the added ones.
    EXPECT_EQ((Rows{{L"P1", L"0"}, {L"P2", L"1"}, {L"P3", L"1"}}), Results());

    // Mattoni's products unticked while only Mattoni is shown; the hidden P1 keeps its tick.
    DriveWhile([&] { page.ChooseProducts(); },
               [&] {
                   HWND chooser = driver.WaitForWindow(nullptr, L"Výběr produktu");
                   ASSERT_TRUE(chooser);
                   HWND combo = driver.Child(chooser, IDC_PRODUCT_MARKETING_SELECT_MANUFACTURER);
                   // CB_SETCURSEL changes the selection without notifying the parent, so
                   // CBN_SELCHANGE is sent by hand; otherwise the list would not be narrowed.
                   SendMessageW(combo, CB_SETCURSEL, 2, 0);
                   SendMessageW(chooser, WM_COMMAND,
                               MAKEWPARAM(IDC_PRODUCT_MARKETING_SELECT_MANUFACTURER, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(combo));
                   // Unticking acts on the rows shown, so the test waits until just M2's two
                   // products are left. Sent too early, the command would untick P1 as well.
                   ASSERT_TRUE(driver.WaitUntil([&] {
                       return SendMessageW(driver.Child(chooser, IDC_PRODUCT_MARKETING_SELECT_LIST), LVM_GETITEMCOUNT,
                                           0, 0) == 2;
                   }));
                   SendMessageW(chooser, WM_COMMAND, CFormProductMarketingSelect::kCmdUnmarkAll, 0);
                   SendMessageW(chooser, WM_COMMAND, IDOK, 0);
               });
    EXPECT_EQ((Rows{{L"P1", L"0"}}), Results());
}

// A scanned EAN moves the selection to its product, and an unknown code leaves the selection where
// it was.
TEST_F(ResearchWindows, TheProductsListSelectsExactlyTheScannedProduct) {
    ASSERT_EQ(1, frame.Navigate(&g_formProductMarketingList, 0, nullptr));
    PumpPendingMessages();
    HWND list = driver.Child(g_formProductMarketingList.m_hWnd, 1053);
    auto selected = [&] {
        std::vector<int> rows;
        // LVM_GETNEXTITEM looks after the given index, so starting at -1 includes row 0, and the
        // -1 it returns at the end stops the loop. Collecting the whole selection proves that no
        // second row stays selected.
        for (int i = -1; (i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;)
            rows.push_back(i);
        return rows;
    };
    Scan(g_formProductMarketingList.m_hWnd, L"8590003");
    ASSERT_EQ(1u, selected().size());
    CRecordset row(&g_rsProductMarketing);
    // A list row number is not a record position, so the form translates it before the identifier
    // is read.
    ASSERT_TRUE(g_formProductMarketingList.MoveToRow(&row, selected()[0]));
    EXPECT_EQ(L"P3", std::wstring(row.GetField(kPrmkId).GetText().Text()));
    const std::vector<int> before = selected();
    Scan(g_formProductMarketingList.m_hWnd, L"1234");
    EXPECT_EQ(before, selected());
}

// Identifiers of new rows come from templates, MNF001 for a maker and PM0001 for a product. A
// group typed into a product's detail form becomes a choice in the next product's form.
TEST_F(ResearchWindows, NewProductsAndMakersTakeTheirTemplatesAndATypedGroupIsOfferedNextTime) {
    ASSERT_EQ(1, frame.Navigate(&g_formManufacturerList, 0, nullptr));
    PumpPendingMessages();
    g_formManufacturerList.AddNewRow(true);
    EXPECT_EQ(L"MNF001", std::wstring(g_rsManufacturer.GetField(7).GetText().Text()));
    // The new maker is removed again before the test moves on to the products list.
    ASSERT_TRUE(g_rsManufacturer.Delete());

    ASSERT_EQ(1, frame.Navigate(&g_formProductMarketingList, 0, nullptr));
    PumpPendingMessages();
    g_formProductMarketingList.AddNewRow(true);
    EXPECT_EQ(L"PM0001", std::wstring(g_rsProductMarketing.GetField(kPrmkId).GetText().Text()));
    // The row just added is the last one of the list.
    g_formProductMarketingList.OpenDetailForm(g_formProductMarketingList.GetRowCount() - 1);
    PumpPendingMessages();
    // The detail form is reached through g_activeForm, as opening it makes it the active form. The
    // check below confirms this by looking for the group field in it.
    HWND detail = g_activeForm ? g_activeForm->m_hWnd : nullptr;
    ASSERT_TRUE(detail && driver.Child(detail, IDC_PRODUCT_MARKETING_GROUP1));
    driver.SetText(driver.Child(detail, IDC_PRODUCT_MARKETING_GROUP1), L"NOVA");
    // With a detail form open, the scanned code goes into its EAN field and selects nothing in the
    // list.
    Scan(detail, L"8591234");
    EXPECT_EQ(L"8591234", driver.Text(detail, IDC_PRODUCT_MARKETING_EAN));
    SendMessageW(detail, WM_COMMAND, IDOK, 0);
    PumpPendingMessages();
    CRecordsetMaster products(&g_dbfProductMarketing);
    ASSERT_TRUE(products.Find(L"PM0001", ColumnKey(kPrmkId)));
    EXPECT_EQ(L"NOVA", std::wstring(products.GetField(kPrmkGroup1).GetText().Text()));
    EXPECT_EQ(L"8591234", std::wstring(products.GetField(kPrmkEan).GetText().Text()));

    // Another product's form is opened, so finding NOVA there shows that the choices come from the
    // stored products and not from this row's own value.
    g_formProductMarketingList.OpenDetailForm(0);
    PumpPendingMessages();
    detail = g_activeForm ? g_activeForm->m_hWnd : nullptr;
    ASSERT_TRUE(detail);
    // Start index -1 searches the whole list, and a missing string gives CB_ERR, which is
    // negative; any result from 0 up means the group is offered.
    EXPECT_GE(SendMessageW(driver.Child(detail, IDC_PRODUCT_MARKETING_GROUP1), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"NOVA")),
              0);
    SendMessageW(detail, WM_COMMAND, IDCANCEL, 0);
    PumpPendingMessages();
    EXPECT_TRUE(boxes.Shown().empty());
}

// Rights are checked twice: an ordinary user is not offered the property page, and storing through
// it has no effect even when called directly. The letters stored are what the pane then turns into
// the modes of its forms.
TEST_F(ResearchWindows, OnlyAnAdministratorSeesAndStoresTheMarketingPage) {
    TestUser user(L"R1", L"U1");
    CurrentUserGuard current(&user);
    const CString path = g_formMarketingPane.SettingsStorePath();
    // A known value is stored first, so that an unwanted write by the ordinary user would show as
    // a change from "N" to "CADN".
    ASSERT_TRUE(FormSettings().WriteText(path.Text(), L"Options", L"N"));

    EXPECT_EQ(0, g_formMarketingPane.EnumDependents(CFormWnd::kPropertyPages, nullptr, -1));
    CFormMarketingPane::CPropertyPage property;
    property.m_allow = true;
    // Argument 1 stores the box and 0, used at the end of the test, loads it.
    property.PersistSettings(1);
    CString stored;
    ASSERT_TRUE(FormSettings().ReadText(path.Text(), L"Options", stored));
    EXPECT_EQ(L"N", std::wstring(stored.Text()));

    g_administrator = true;
    EXPECT_EQ(1, g_formMarketingPane.EnumDependents(CFormWnd::kPropertyPages, nullptr, -1));
    property.PersistSettings(1);
    ASSERT_TRUE(FormSettings().ReadText(path.Text(), L"Options", stored));
    EXPECT_EQ(L"CADN", std::wstring(stored.Text()));
    // Clearing the box writes "N" and does not delete the value. The difference matters, because a
    // missing value counts as ticked.
    property.m_allow = false;
    property.PersistSettings(1);
    ASSERT_TRUE(FormSettings().ReadText(path.Text(), L"Options", stored));
    EXPECT_EQ(L"N", std::wstring(stored.Text()));

    // "N": the pane's forms may only move between rows; "CADN": they may add, delete and change.
    const std::pair<const wchar_t*, bool> letters[] = {{L"N", false}, {L"CADN", true}};
    for (const auto& [stored, allowed] : letters) {
        // The letters are stored before the pane is opened, and the mode is read after its page is
        // shown, so each round checks the rights given by its own letters.
        ASSERT_TRUE(FormSettings().WriteText(path.Text(), L"Options", stored));
        ASSERT_EQ(1, frame.Navigate(&g_formMarketingPane, 0, nullptr));
        PumpPendingMessages();
        int page = -1;
        // The page is found by its form, so the test does not depend on the order of the pane's
        // pages. A page may be null and is skipped.
        for (int i = 0; i < g_formMarketingPane.GetPageCount(); ++i)
            if (g_formMarketingPane.GetPage(i) && g_formMarketingPane.GetPage(i)->form == &g_formProductMarketingList)
                page = i;
        ASSERT_GE(page, 0);
        ASSERT_EQ(1, g_formMarketingPane.SelectPage(page, 0));
        PumpPendingMessages();
        const unsigned mode = g_formProductMarketingList.Mode();
        EXPECT_EQ(allowed, (mode & CFormWnd::kModeAdd) != 0) << stored;
        EXPECT_EQ(allowed, (mode & CFormWnd::kModeDelete) != 0) << stored;
        EXPECT_EQ(allowed, (mode & CFormWnd::kModeChange) != 0) << stored;
        SendMessageW(g_formProductMarketingList.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        PumpPendingMessages();
    }

    // Nothing stored: the box shows ticked.
    (void)FormSettings().Delete(path.Text(), L"Options");
    // The box is cleared before loading, so the tick found afterwards can only come from the
    // default.
    property.m_allow = false;
    property.PersistSettings(0);
    EXPECT_TRUE(property.m_allow);
}

// The recommended length is the typed shelf length times the group's share: 250 * 20 / 100 =
// 50.00. Typing alone updates it; storing depends on a client field that keeps the group's shelf,
// and here there is none.
TEST_F(ResearchWindows, TheShelfRecommendsItsShareOfTheTypedLengthAndKeepsItOnlyInAField) {
    Add(g_dbfGroup2, {{"IDGroup", L"NAP"}, {"Name", L"Nápoje"}, {"Value", L"20"}});
    Add(g_dbfGroup2, {{"IDGroup", L"LIM"}, {"Name", L"Limonády"}, {"Value", L"5"}, {"IDParent", L"NAP"}});
    data.Commit();
    CFormMarketShareList& list = g_formMarketShareList;
    // The visit and client are given to the list before it is opened.
    list.m_idVisit = visit.c_str();
    list.m_idClient = L"K1";
    ASSERT_EQ(1, frame.Navigate(&list, 0, nullptr));
    PumpPendingMessages();
    // LIM has a share too, but it has a parent and so appears only inside the shelf of NAP.
    ASSERT_EQ(1, list.GetRowCount());  // the top-level group with a share
    list.OpenDetailForm(0);
    PumpPendingMessages();
    CFormMarketShareList::CFormDetail& shelf = list.m_detail;
    ASSERT_TRUE(shelf.m_hWnd);
    ASSERT_EQ(1, shelf.GetRowCount());  // its subgroup, with nothing counted
    EXPECT_EQ(L"Limonády", std::wstring(shelf.GetCellText(0, 1, 1)->Text()));
    EXPECT_EQ(L"0", std::wstring(shelf.GetCellText(0, 3, 1)->Text()));
    driver.SetText(driver.Child(shelf.m_hWnd, IDC_MARKET_SHARE_SHELF), L"250");
    EXPECT_EQ(L"50.00", driver.Text(shelf.m_hWnd, IDC_MARKET_SHARE_RECOMMENDED));
    EXPECT_EQ(L"20.00", driver.Text(shelf.m_hWnd, IDC_MARKET_SHARE_SHARE));
    driver.SaveScreenshot(frame.m_hWnd, L"market_share_shelf.bmp");
    // Counted before OK and again after it, so that rows already in the table do not matter. The
    // lambda is called at once, which lets the count be const.
    const int valuesBefore = [] {
        CRecordsetMaster rows(&g_dbfClientUdf);
        int n = 0;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) ++n;
        return n;
    }();
    SendMessageW(shelf.m_hWnd, WM_COMMAND, IDOK, 0);
    PumpPendingMessages();
    CRecordsetMaster values(&g_dbfClientUdf);
    int valuesAfter = 0;
    for (bool on = values.MoveFirst(); on; on = values.MoveNext()) ++valuesAfter;
    EXPECT_EQ(valuesBefore, valuesAfter);  // no field keeps the shelf of the group: nothing stored
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ResearchWindows, ANewResearchIsActiveWithAnIdentifierFromTheTemplate) {
    // Through the pane, as a user opens it.
    ASSERT_EQ(1, frame.Navigate(&g_formMarketingPane, 0, nullptr));
    PumpPendingMessages();
    int page = -1;
    // Looks the page up by its form; page stays -1 if the pane does not hold it, and the next
    // check then stops the test.
    for (int i = 0; i < g_formMarketingPane.GetPageCount(); ++i)
        if (g_formMarketingPane.GetPage(i) && g_formMarketingPane.GetPage(i)->form == &g_formMarketingResearchList)
            page = i;
    ASSERT_GE(page, 0);
    ASSERT_EQ(1, g_formMarketingPane.SelectPage(page, 0));
    PumpPendingMessages();
    g_formMarketingResearchList.AddNewRow(true);
    ASSERT_TRUE(g_rsMarketingResearch.IsOnRow());
    const std::wstring id = g_rsMarketingResearch.GetField(CDbfMarketingResearch::kIdResearch).GetText().Text();
    // Only the template's prefix is compared, so the test does not rely on the number that
    // follows.
    EXPECT_EQ(L"MR", id.substr(0, 2));
    EXPECT_EQ(L"A", std::wstring(g_rsMarketingResearch.GetField(CDbfMarketingResearch::kStatus).GetText().Text()));
    // The answer is queued before the cancel is sent, since a message box raised by it would need
    // the answer at once.
    boxes.Script({IDNO});
    SendMessageW(g_formMarketingResearchList.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    PumpPendingMessages();
}

TEST_F(ResearchWindows, TheFrameShowsGroupAddresseesAndNumbersTheProducts) {
    Add(g_dbfClientGroup1, {{"IDGroup", L"G1"}, {"Name", L"Velkoobchody"}});
    Add(g_dbfMarketingClient, {{"IDResearch", L"R1"}, {"IDClient", L"G1"}, {"IDType", L"1"}});
    Add(g_dbfMarketingDetail, {{"IDResearch", L"R1"}, {"IDType", L"P"}, {"IDProductOrQuestion", L"P2"}, {"Number", L"2"}});
    data.Commit();
    // The frame shows the research on which the shared recordset stands, so R1 has to be found
    // before navigating.
    ASSERT_TRUE(g_rsMarketingResearch.Find(L"R1", ColumnKey(CDbfMarketingResearch::kIdResearch)));
    CFormMarkResFrame::CFormClientList& clients = g_formMarkResFrame.m_clients;
    ASSERT_EQ(1, frame.Navigate(&g_formMarkResFrame, 0, nullptr));
    ASSERT_EQ(1, g_formMarkResFrame.SelectPage(1, 0));
    PumpPendingMessages();
    ASSERT_EQ(1, clients.GetRowCount());
    EXPECT_EQ(L"G1", std::wstring(clients.GetCellText(0, 0, 1)->Text()));
    // The addressee has type 1, so its name comes from the first client group table and not from
    // the clients.
    EXPECT_EQ(L"Velkoobchody", std::wstring(clients.GetCellText(0, 1, 1)->Text()));
    EXPECT_EQ(L"", std::wstring(clients.GetCellText(0, 2, 1)->Text()));

    // P1 has no number, P2 number 2. Numbering P2 first, then switching off with No keeps 1 for P2
    // and leaves P1 without a number; Yes would have put 2 back.
    CFormMarkResFrame::CFormItemList& products = g_formMarkResFrame.m_products;
    ASSERT_EQ(1, g_formMarkResFrame.SelectPage(2, 0));
    PumpPendingMessages();
    ASSERT_EQ(2, products.GetRowCount());
    // Reads the stored number and not the cell, so the test sees what numbering has written so
    // far. "?" means that the product has no row, which keeps this apart from an empty number.
    auto numberOf = [&](const wchar_t* product) {
        CRecordsetMaster rows(&g_dbfMarketingDetail);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(CDbfMarketingDetail::kIdProductOrQuestion).GetText().Equals(product))
                return std::wstring(rows.GetField(kMrdtNumber).GetText().Text());
        return std::wstring(L"?");
    };
    int rowOfP2 = -1;
    // The row is searched for by product, because the position of P2 in the list is not assumed.
    for (int row = 0; row < 2; ++row)
        if (std::wstring(products.GetCellText(row, 1, 1)->Text()) == L"P2") rowOfP2 = row;
    ASSERT_GE(rowOfP2, 0);
    // Switching on clears the stored numbers at once, so P2 goes from 2 to empty and the counting
    // starts again from 1.
    products.ToggleNumbering();
    ASSERT_TRUE(products.IsNumbering());
    EXPECT_EQ(L"", numberOf(L"P2"));
    products.ToggleCheckCell(rowOfP2, 0);
    EXPECT_EQ(L"1", numberOf(L"P2"));
    boxes.Script({IDNO});
    products.ToggleNumbering();
    EXPECT_FALSE(products.IsNumbering());
    EXPECT_EQ(L"1", numberOf(L"P2"));
    EXPECT_EQ(L"", numberOf(L"P1"));

    // In the second round nothing is numbered, so Yes has something to restore: switching on
    // clears the 1 that the first round left, and Yes puts it back.
    products.ToggleNumbering();
    boxes.Script({IDYES});
    products.ToggleNumbering();
    EXPECT_EQ(L"1", numberOf(L"P2"));
}

// The chooser's obligation label follows the check boxes as they are clicked, and OK adds the
// ticked products to the research with consecutive numbers.
TEST_F(ResearchWindows, TheProductChooserShowsTheTickedObligationsAndAddsTheTickedProducts) {
    ASSERT_TRUE(g_rsMarketingResearch.Find(L"R1", ColumnKey(CDbfMarketingResearch::kIdResearch)));
    CFormMarkResFrame::CFormItemList& products = g_formMarkResFrame.m_products;
    ASSERT_EQ(1, frame.Navigate(&g_formMarkResFrame, 0, nullptr));
    ASSERT_EQ(1, g_formMarkResFrame.SelectPage(2, 0));
    PumpPendingMessages();
    // Filled while the dialog is open and compared after it has closed, when its controls can no
    // longer be read.
    std::wstring empty, ticked;
    DriveWhile([&] { products.ChooseProducts(); },
               [&] {
                   HWND chooser = driver.WaitForWindow(nullptr, L"Výběr produktu");
                   ASSERT_TRUE(chooser);
                   empty = driver.Text(chooser, IDC_MARKRES_OBLIGATIONS);
                   driver.Click(chooser, IDC_MARKRES_OBLIGE_PRICE);
                   driver.Click(chooser, IDC_MARKRES_OBLIGE_FACES);
                   ticked = driver.Text(chooser, IDC_MARKRES_OBLIGATIONS);
                   driver.SaveScreenshot(chooser, L"research_definition_chooser.bmp");
                   // Only P2 and P3 are offered: P1 is in the research already.
                   EXPECT_TRUE(driver.WaitUntil([&] {
                       return SendMessageW(driver.Child(chooser, IDC_MARKRES_PRODUCT_SELECT_LIST), LVM_GETITEMCOUNT, 0,
                                           0) == 2;
                   }));
                   // Sent after the list has its two rows, so that the command marks both.
                   SendMessageW(chooser, WM_COMMAND, CFormMarketingDetailProductSelect::kCmdMarkAll, 0);
                   SendMessageW(chooser, WM_COMMAND, IDOK, 0);
               });
    EXPECT_EQ(L"Povinnost: ()", empty);
    EXPECT_EQ(L"Povinnost: (PF)", ticked);
    std::vector<std::pair<std::wstring, std::wstring>> numbered;
    CRecordsetMaster rows(&g_dbfMarketingDetail);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        numbered.emplace_back(rows.GetField(CDbfMarketingDetail::kIdProductOrQuestion).GetText().Text(),
                              rows.GetField(kMrdtNumber).GetText().Text());
    std::sort(numbered.begin(), numbered.end());
    // The added products get 2 and 3, not 1 and 2: P1 counts as the first product although its own
    // number stays empty.
    EXPECT_EQ((Rows{{L"P1", L""}, {L"P2", L"2"}, {L"P3", L"3"}}), numbered);
}

}  // namespace
