// The reports in their windows under a frame: the pane's entries and what
// they open; the turnover list with its client names and its preview file
// byte for byte (titles and data escaped); a level change that empties the
// list; the daily documents with the cash rows alone, an issue in red and the
// subtitle of a report without dates; the transfer report's client line and
// its message for a client without a visit; the order detail from its preset
// client to every client, with its quantities, styles and links; the category
// count with its category product's name and large sums whole.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CurrentUser.h"
#include "clients/FormActivityList.h"
#include "documents/FormDeliveryList.h"
#include "documents/FormReceivableList.h"
#include "documents/FormReclaimList.h"
#include "foundation/AppName.h"
#include "orders/FormOrderList.h"
#include "orders/FormTransferOrderList.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "app/UserFieldLinks.h"
#include "clients/FormClientDetail.h"
#include "reports/FormReportCategoryCount.h"
#include "reports/FormReportDocuments.h"
#include "reports/FormReportOrder.h"
#include "reports/FormReportOrderDetail.h"
#include "reports/FormReportPane.h"
#include "reports/FormReportTransfer.h"
#include "reports/ReportPreview.h"
#include "resources/ReportIds.h"
#include "tables/ClientTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/app/OrderLinksRecorder.h"
#include "tests/app/PrintFixtures.h"
#include "tests/reports/ReportWorld.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WindowDriver.h"

namespace {

// Runs the real report forms, which are global objects, inside a frame window built anew for each
// test. Because the forms, the current user's name and the registered links outlive a test, SetUp
// prepares them and TearDown has to put back whatever a test changed. Tests open a form with Show,
// drive its controls with window messages and read the result with Listed.
class ReportWindows : public ::testing::Test, public ReportWorld {
protected:
    // The rows are committed before a form can open and read them, the application starts before
    // the frame is created, and the frame becomes the active form last, once it has a window.
    void SetUp() override {
        SetApplicationName(L"Palvor");
        // The group's name becomes a column heading of the turnover report; product A belongs to
        // it, so A's sales land in that column.
        Add(g_dbfGroup1, {{"IDGroup", L"G1"}, {"Name", L"Nápoje"}});
        Add(g_dbfProduct, {{"IDProduct", L"A"}, {"Group1", L"G1"}, {"Name", L"Limonáda"}});
        // The markup characters in the name are deliberate: the list must show them as they are,
        // the HTML preview must escape them.
        Add(g_dbfClient, {{"IDClient", L"K1"}, {"Name", L"<i>X&Y"}, {"Street", L"Dlouhá 1"}, {"City", L"Brno"}});
        Add(g_dbfClient, {{"IDClient", kLongClient}, {"Name", L"Dlouhý"}});
        Add(g_dbfOrder, {{"IDOrder", L"O1"}, {"IDClient", L"K1"}, {"ROWSTAT", L"B"}, {"IssueDate", L"10.1.2024"}});
        Add(g_dbfOrderDetail, {{"IDOrder", L"O1"}, {"IDClient", L"K1"}, {"IDProduct", L"A"}, {"Base", L"100"}});
        // Issued on the last day of January, so a period ending on 31.1.2024 has to include its
        // end day to find this order.
        Add(g_dbfOrder, {{"IDOrder", L"O2"}, {"IDClient", kLongClient}, {"ROWSTAT", L"B"}, {"IssueDate", L"31.1.2024"}});
        // Product Z has no product row. The turnover counts its 12.5 under "Nezařazeno", while the
        // order detail leaves the line out.
        Add(g_dbfOrderDetail, {{"IDOrder", L"O2"}, {"IDClient", kLongClient}, {"IDProduct", L"Z"}, {"Base", L"12.5"}});
        // One issue ("O") and one income ("I"): the daily documents show them as -100 and 30,
        // which sum to -70.
        Add(g_dbfCashDetail, {{"IDDoc", L"C1"}, {"IO", L"O"}, {"Amount", L"100"}, {"Date", L"4.1.2024"}});
        Add(g_dbfCashDetail, {{"IDDoc", L"C2"}, {"IO", L"I"}, {"Amount", L"30"}, {"Date", L"5.1.2024"}});
        Add(g_dbfVisit, {{"IDClient", L"K1"}, {"DateEnd", L"12.1.2024 09:30:00"}});
        data.Commit();
        // The preview file is read back from this same folder, so the path here and the one in the
        // turnover test must agree.
        printfixtures::g_printDir = data.Dir().Path() + L"\\reports";
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        // Kept so that TearDown can restore it; the tests need a known name because the subtitle
        // of the daily documents contains it.
        previousUser = g_currentUser.m_name;
        g_currentUser.m_name = L"Novák";
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        // Every form a test may open has to be listed here, otherwise its window and owner carry
        // over into the next test. The frame comes last, after the forms shown in it.
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formReportOrder), static_cast<CFormWnd*>(&g_formReportDocuments),
                               static_cast<CFormWnd*>(&g_formReportOrderDetail),
                               static_cast<CFormWnd*>(&g_formReportCategoryCount),
                               static_cast<CFormWnd*>(&g_formClientDetail),
                               static_cast<CFormWnd*>(&g_formReportTransfer), static_cast<CFormWnd*>(&g_formReportPane),
                               static_cast<CFormWnd*>(&g_formReceivableFrame), static_cast<CFormWnd*>(&g_formReclaimList),
                               static_cast<CFormWnd*>(&g_formActivityList), static_cast<CFormWnd*>(&g_formActivityListStart),
                               static_cast<CFormWnd*>(&g_formDeliveryList), static_cast<CFormWnd*>(&g_formOrderListReadOnly),
                               static_cast<CFormWnd*>(&g_formTransferOrderList), static_cast<CFormWnd*>(&frame)})
        {
            // Forms this test never opened have no window and are skipped, but their owner is
            // still cleared below.
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
            // The pane made itself their owner: the next test shows them in its own frame.
            if (form != &frame) form->m_pOwner = nullptr;
        }
        // Messages still queued would otherwise be dispatched by the next test's pumping.
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        (void)g_formReportDocuments.m_rows.DiscardTableChanges();
        (void)g_formReportTransfer.m_rows.DiscardTableChanges();
        (void)g_formReportOrderDetail.m_rows.DiscardTableChanges();
        (void)g_formReportCategoryCount.m_rows.DiscardTableChanges();
        // The order detail test empties the client field; without this reset a later opening would
        // not start from the preset client.
        g_formReportOrderDetail.m_pattern = CFormReportOrderDetail::kPresetPattern;
        // The recorder is a local variable of the test body and is already gone here, so the
        // pointer to it must be dropped before another test follows a link.
        RegisterUserFieldLinks(nullptr);
        g_formReportOrder.m_context.Close();
        g_formReportTransfer.m_client.Empty();
        g_pfnPrintConfigValue = nullptr;
        g_currentUser.m_name = previousUser;
    }

    // Navigates from the frame and pumps messages until the form is visible. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void Show(CFormWnd& form) {
        ASSERT_EQ(1, frame.Navigate(&form, 0, nullptr));
        PumpPendingMessages();
        ASSERT_TRUE(form.m_hWnd && IsWindowVisible(form.m_hWnd));
    }
    // Sets a date picker as if the user had chosen the day. The time stays at midnight, and the
    // report is not recomputed until the apply command is sent.
    static void SetDay(HWND form, int picker, WORD day, WORD month, WORD year) {
        SYSTEMTIME t = {};
        t.wDay = day;
        t.wMonth = month;
        t.wYear = year;
        SendDlgItemMessageW(form, picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    }
    // Every row of the list as the list draws it, its cells joined by "|".
    static std::vector<std::wstring> Listed(CFormRecordsetFilter& list) {
        std::vector<std::wstring> rows;
        // Taken from the header because the number of columns differs between reports, and in the
        // turnover it follows the product groups.
        const int columns = Header_GetItemCount(ListView_GetHeader(list.m_list.m_hWnd));
        for (int row = 0; row < list.GetRowCount(); ++row) {
            std::wstring line;
            // The separator precedes every cell but the first, so empty cells still count: a blank
            // row of four columns reads "|||".
            for (int c = 0; c < columns; ++c) line += (c ? L"|" : L"") + ListCellText(list.m_list.m_hWnd, row, c);
            rows.push_back(line);
        }
        return rows;
    }

    static constexpr const wchar_t* kLongClient = L"CL00120000000000001";
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
    CString previousUser;
};

TEST_F(ReportWindows, TheTurnoverListsNamesAndWritesItsPreviewByteForByte) {
    Show(g_formReportOrder);
    HWND form = g_formReportOrder.m_hWnd;
    SetDay(form, IDC_REPORT_TURNOVER_FROM, 1, 1, 2024);
    SetDay(form, IDC_REPORT_TURNOVER_TO, 31, 1, 2024);
    // SendMessageW returns only after the form has handled the command, so the list can be read
    // straight away without pumping.
    SendMessageW(form, WM_COMMAND, CReportListForm::kCmdApply, 0);
    // The 19-character client shows whole, with its name.
    EXPECT_EQ((std::vector<std::wstring>{L"CL00120000000000001|Dlouhý|12.50|12.50|0.00", L"K1|<i>X&Y|100.00|0.00|100.00",
                                         L"Celkem||112.50|12.50|100.00"}),
              Listed(g_formReportOrder));
    (void)driver.SaveScreenshot(frame.m_hWnd, L"report_turnover.bmp");

    // The preview takes its rows from the form as it stands, so it must come after the computation
    // above; title and subtitle are passed in separately.
    CReportPreview preview(&g_formReportOrder, CString(L"Přehled obratů"), g_formReportOrder.ChosenPeriod().Subtitle());
    preview.RenderReport();
    // Letters such as ř (U+0159) are expected as numeric references, &#345;, while í (U+00ED)
    // stays the single byte ED. When editing, mind that a \x escape swallows every hex digit that
    // follows it; break the literal if the next character is one.
    const std::string expected =
        "<html>\r\n<head>\r\n\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">\r\n"
        "\t<title>P&#345;ehled obrat&#367;</title>\r\n</head>\r\n<body>\r\n"
        "\r\n<H1 align=\"center\">P&#345;ehled obrat&#367;</H1>\r\n"
        "<H2 align=\"center\">Obdob\xED od 1.1.2024 do 31.1.2024</H2>\r\n"
        "<table class=\"tabbody\" bordercolor=\"#cccccc\" cellSpacing=\"0\" cellPadding=\"2\" border=\"1\" width=\"100%\">\r\n"
        "\t<tr>\r\n\t\t<td >ID</td>\r\n\t\t<td >Klient</td>\r\n\t\t<td >#</td>\r\n\t\t<td >Neza&#345;azeno</td>\r\n"
        "\t\t<td >N\xE1poje</td>\r\n\t</tr>\r\n"
        "\t<tr>\r\n\t\t<td >CL00120000000000001</td>\r\n\t\t<td >Dlouh\xFD</td>\r\n\t\t<td >12.50</td>\r\n"
        "\t\t<td >12.50</td>\r\n\t\t<td >0.00</td>\r\n\t</tr>\r\n"
        "\t<tr>\r\n\t\t<td >K1</td>\r\n\t\t<td >&#60;i&#62;X&#38;Y</td>\r\n\t\t<td >100.00</td>\r\n"
        "\t\t<td >0.00</td>\r\n\t\t<td >100.00</td>\r\n\t</tr>\r\n"
        "\t<tr>\r\n\t\t<td >Celkem</td>\r\n\t\t<td ></td>\r\n\t\t<td >112.50</td>\r\n"
        "\t\t<td >12.50</td>\r\n\t\t<td >100.00</td>\r\n\t</tr>\r\n"
        "</table>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(expected, printfixtures::FileText(data.Dir().Path() + L"\\reports\\form_order_report.html"));

    // Another level empties the list until the next computation.
    HWND level = GetDlgItem(form, IDC_REPORT_TURNOVER_LEVEL);
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE that a
    // user's choice would cause is sent by hand on the next line.
    SendMessageW(level, CB_SETCURSEL, 1, 0);
    SendMessageW(form, WM_COMMAND, MAKEWPARAM(IDC_REPORT_TURNOVER_LEVEL, CBN_SELCHANGE), reinterpret_cast<LPARAM>(level));
    EXPECT_EQ(0, g_formReportOrder.GetRowCount());
    SendMessageW(form, WM_COMMAND, CReportListForm::kCmdApply, 0);
    // Two clients and the total row, now computed at the other level.
    EXPECT_EQ(3, g_formReportOrder.GetRowCount());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReportWindows, TheDailyDocumentsOfTheCashAloneWithTheIssueInRed) {
    Show(g_formReportDocuments);
    HWND form = g_formReportDocuments.m_hWnd;
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(form, IDC_REPORT_DOCUMENTS_ORDERS));
    // CheckDlgButton does not notify the form, so both boxes take effect only when the apply
    // command is handled.
    CheckDlgButton(form, IDC_REPORT_DOCUMENTS_ORDERS, BST_UNCHECKED);
    CheckDlgButton(form, IDC_REPORT_DOCUMENTS_CASH, BST_CHECKED);
    SendMessageW(form, WM_COMMAND, CReportListForm::kCmdApply, 0);
    const std::vector<std::wstring> rows = Listed(g_formReportDocuments);
    ASSERT_EQ(4u, rows.size());
    // rfind with position 0 matches only at the start of the string, so this is a prefix test: the
    // columns after the two amounts are left open.
    EXPECT_EQ(0u, rows[0].rfind(L"Pokladna|C1|-100.00|-100.00", 0)) << rows[0];
    EXPECT_EQ(0u, rows[1].rfind(L"Pokladna|C2|30.00|30.00", 0)) << rows[1];
    EXPECT_EQ(0u, rows[2].rfind(L"SOUČET|Pokladna|-70.00|-70.00", 0)) << rows[2];
    // The issue's amount in red, the income's in green; its number a link.
    CFormRecordsetFilter::CellStyle style;
    // The style depends on the cursor's current row, not on an argument, so the cursor has to be
    // moved before asking.
    ASSERT_TRUE(g_formReportDocuments.MoveToRow(&g_formReportDocuments.Cursor(), 0));
    g_formReportDocuments.GetCellStyle(L"-100.00", 2, &style);
    // Colours are COLORREF values with red in the lowest byte: 0x0000FF is red and 0xFF0000 blue.
    // The style object is reused without a reset, but each expected colour differs from the one
    // before, so a leftover value could not pass.
    EXPECT_EQ(0x0000FFu, style.text);
    g_formReportDocuments.GetCellStyle(L"C1", 1, &style);
    EXPECT_EQ(0xFF0000u, style.text);
    ASSERT_TRUE(g_formReportDocuments.MoveToRow(&g_formReportDocuments.Cursor(), 1));
    g_formReportDocuments.GetCellStyle(L"30.00", 2, &style);
    EXPECT_EQ(0x00FF00u, style.text);
    (void)driver.SaveScreenshot(frame.m_hWnd, L"report_documents.bmp");
    // No dates: the subtitle names only who issued it.
    EXPECT_STREQ(L", vystavil Novák", g_formReportDocuments.Subtitle().Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReportWindows, TheTransferReportNamesItsClientAndTellsOfAMissingVisit) {
    Show(g_formReportTransfer);
    HWND form = g_formReportTransfer.m_hWnd;
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(form, IDC_REPORT_TRANSFER_CLIENT));
    // The client is set in the member and ExchangeData(0) carries it into the controls, which also
    // looks up the address line and the last visit.
    g_formReportTransfer.m_client = L"K1";
    (void)g_formReportTransfer.ExchangeData(0);
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(form, IDC_REPORT_TRANSFER_CLIENT));
    // Name, street and city are joined by commas without spaces, and the markup characters stay
    // unescaped in a window text.
    EXPECT_EQ(L"<i>X&Y,Dlouhá 1,Brno", driver.Text(form, IDC_REPORT_TRANSFER_CLIENT_TEXT));
    EXPECT_EQ(L"12.1.2024 09:30:00", driver.Text(form, IDC_REPORT_TRANSFER_VISIT));
    EXPECT_EQ(0, g_formReportTransfer.GetRowCount());
    EXPECT_TRUE(boxes.Shown().empty());

    // K3 has neither a client row nor a visit: the client line falls back to the bare ID and one
    // message is shown.
    g_formReportTransfer.m_client = L"K3";
    (void)g_formReportTransfer.ExchangeData(0);
    const std::vector<ShownMessageBox>& shown = boxes.Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"Nebyla nalezena poslední návštěva pro klienta 'K3'.", shown[0].text);
    EXPECT_EQ(L"K3", driver.Text(form, IDC_REPORT_TRANSFER_CLIENT_TEXT));
    EXPECT_EQ(0, g_formReportTransfer.GetRowCount());
    boxes.Forget();
}

TEST_F(ReportWindows, TheOrderDetailStartsWithItsPresetClientAndListsEveryClientWhenEmptied) {
    Add(g_dbfClient, {{"IDClient", L"110433"}, {"Name", L"Výchozí"}});
    // BaseVAT1 belongs to the order itself, and the report's total comes from there. The orders
    // written in SetUp carry no such amount, so their totals are 0.00.
    Add(g_dbfOrder, {{"IDOrder", L"O9"}, {"IDClient", L"110433"}, {"ROWSTAT", L"B"}, {"IssueDate", L"2.1.2024 08:15:00"},
                     {"BaseVAT1", L"250"}});
    Add(g_dbfOrderDetail, {{"IDOrder", L"O9"}, {"IDClient", L"110433"}, {"IDProduct", L"A"}, {"OrderPcs", L"2.5"},
                           {"Base", L"250"}});
    data.Commit();
    Show(g_formReportOrderDetail);
    HWND form = g_formReportOrderDetail.m_hWnd;
    EXPECT_EQ(L"110433", driver.Text(form, IDC_REPORT_DETAIL_CLIENT));
    // ID, Nadpis, Množství, Cena; the 2.5 pieces show as 2.5.
    EXPECT_EQ((std::vector<std::wstring>{L"110433|Výchozí||", L"O9|2.1.2024 08:15:00||", L"A|Limonáda|2.5|250.00",
                                         L"|Celková cena||250.00", L"|||"}),
              Listed(g_formReportOrderDetail));
    // The client's name in bold black, the document and its total in blue.
    CFormRecordsetFilter::CellStyle style;
    // Returns a copy of the title cell's style for a row. The reset matters, since a value left
    // from the previous row could otherwise pass for this row's style.
    const auto styleOf = [&](int row) {
        EXPECT_TRUE(g_formReportOrderDetail.MoveToRow(&g_formReportOrderDetail.Cursor(), row));
        style = {};
        g_formReportOrderDetail.GetCellStyle(L"", 1, &style);
        return style;
    };
    // Row 2 is the product line, which serves as the plain font to compare with; row 0 is the
    // client, 1 the document and 3 the total.
    HFONT plain = styleOf(2).font;
    EXPECT_NE(plain, styleOf(0).font);
    EXPECT_EQ(0u, styleOf(0).text);
    EXPECT_EQ(0xFF0000u, styleOf(1).text);
    EXPECT_EQ(0xFF0000u, styleOf(3).text);
    EXPECT_EQ(0u, styleOf(2).text);
    (void)driver.SaveScreenshot(frame.m_hWnd, L"report_order_detail.bmp");

    // The ID opens the order through the order module, the client's detail for a client row.
    OrderLinksRecorder links;
    RegisterUserFieldLinks(&links);
    // The first argument is the row, the second the column: row 1 holds order O9, row 0 the
    // client.
    g_formReportOrderDetail.OpenColumnLink(1, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"O9"}), links.opened);
    g_formReportOrderDetail.OpenColumnLink(0, 0);
    PumpPendingMessages();
    EXPECT_TRUE(g_formClientDetail.m_hWnd && IsWindowVisible(g_formClientDetail.m_hWnd));
    // The client's detail is in front now, so the report is brought back before its field is
    // changed.
    Show(g_formReportOrderDetail);

    // An emptied field lists every client with closed orders: K1, the long client and 110433 by their IDs.
    ASSERT_TRUE(driver.SetText(GetDlgItem(form, IDC_REPORT_DETAIL_CLIENT), L""));
    SendMessageW(form, WM_COMMAND, CReportListForm::kCmdApply, 0);
    // O2 keeps its document, total and separator although its only line names the missing product
    // Z. O1's line has no quantity and shows 0, and its total is 0.00 despite the line's 100.00,
    // because totals are not summed from lines.
    EXPECT_EQ((std::vector<std::wstring>{
                  L"110433|Výchozí||", L"O9|2.1.2024 08:15:00||", L"A|Limonáda|2.5|250.00", L"|Celková cena||250.00", L"|||",
                  L"CL00120000000000001|Dlouhý||", L"O2|31.1.2024 00:00:00||", L"|Celková cena||0.00", L"|||",
                  L"K1|<i>X&Y||", L"O1|10.1.2024 00:00:00||", L"A|Limonáda|0|100.00", L"|Celková cena||0.00", L"|||"}),
              Listed(g_formReportOrderDetail));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ReportWindows, TheCategoryCountNamesItsCategoryProductAndKeepsLargeSumsWhole) {
    Add(g_dbfProduct, {{"IDProduct", L"KG"}, {"Name", L"Kilogramy"}});
    // The unit KG is itself the ID of a product, and that product's name, "Kilogramy", names the
    // category.
    Add(g_dbfProduct, {{"IDProduct", L"K"}, {"IDUnit", L"KG"}, {"Code", L"MOUKA-HLADKA-00001"}, {"Name", L"Mouka"}});
    Add(g_dbfOrder, {{"IDOrder", L"O8"}, {"IDClient", L"K1"}, {"ROWSTAT", L"B"}, {"IssueDate", L"3.1.2024"}});
    Add(g_dbfOrderDetail, {{"IDOrder", L"O8"}, {"IDClient", L"K1"}, {"IDProduct", L"K"}, {"OrderPcs", L"12345.5"},
                           {"DeliveredPcs", L"12000"}, {"Base", L"150000"}, {"TotalVAT", L"31500"}});
    data.Commit();
    Show(g_formReportCategoryCount);
    const std::vector<std::wstring> rows = Listed(g_formReportCategoryCount);
    // Guards the back() below, which is undefined on an empty vector.
    ASSERT_FALSE(rows.empty());
    // Only the last row is compared. The code is cut to its first 13 characters, the quantities
    // drop trailing zeros, and the last amount is 150000 + 31500 = 181500.
    EXPECT_EQ(L"KG|Kilogramy|||MOUKA-HLADKA-|12345.5|12000|150000.00|31500.00|181500.00", rows.back());
    (void)driver.SaveScreenshot(frame.m_hWnd, L"report_category_count.bmp");
    EXPECT_TRUE(boxes.Shown().empty());
}

// Last: the pane makes itself the owner of the forms it opened, and the pane goes with this test.
TEST_F(ReportWindows, ThePaneOpensTheReportsAndTheOverviews) {
    // The captions are read from the pane once; their positions serve below as page numbers.
    Show(g_formReportPane);
    HWND list = g_formReportPane.MainControl();
    std::vector<std::wstring> entries;
    for (int i = 0; i < ListView_GetItemCount(list); ++i) entries.push_back(ListCellText(list, i, 0));
    EXPECT_EQ((std::vector<std::wstring>{L"Doklady", L"Transferové doklady", L"Pohledávky", L"Reklamace", L"Aktivity",
                                         L"Aktivity dnes", L"Tisk ze souboru", L"Uzávěrka", L"Přehled obratů",
                                         L"Report transferů", L"Přehled odběrů", L"Kategorie produktů", L"Zásilky"}),
              entries);
    (void)driver.SaveScreenshot(frame.m_hWnd, L"report_pane.bmp");
    // Twelve of the thirteen entries. "Tisk ze souboru" is left out because its form asks for a
    // file and closes again instead of staying visible. The order here is free, as entries are
    // found by caption; a form added here also belongs in TearDown's list.
    const std::pair<const wchar_t*, CFormWnd*> opens[] = {
        {L"Doklady", &g_formOrderListReadOnly}, {L"Transferové doklady", &g_formTransferOrderList},
        {L"Pohledávky", &g_formReceivableFrame}, {L"Reklamace", &g_formReclaimList},
        {L"Aktivity", &g_formActivityList},     {L"Aktivity dnes", &g_formActivityListStart},
        {L"Zásilky", &g_formDeliveryList},      {L"Uzávěrka", &g_formReportDocuments},
        {L"Přehled obratů", &g_formReportOrder}, {L"Report transferů", &g_formReportTransfer},
        {L"Přehled odběrů", &g_formReportOrderDetail}, {L"Kategorie produktů", &g_formReportCategoryCount}};
    for (const auto& [caption, form] : opens) {
        SCOPED_TRACE(std::wstring(caption));
        // The form opened in the previous round took the pane's place, so the pane is shown again
        // before each choice.
        Show(g_formReportPane);
        const auto at = std::find(entries.begin(), entries.end(), caption);
        // Stops the test for a caption the pane does not have, before the end iterator could be
        // turned into a page number.
        ASSERT_NE(entries.end(), at);
        // The page is the entry's zero-based position in the pane, for example 7 for "Uzávěrka".
        SendMessageW(g_formReportPane.m_hWnd, CFormSwitchWnd::kMsgSelectPage, static_cast<WPARAM>(at - entries.begin()), 0);
        PumpPendingMessages();
        EXPECT_TRUE(form->m_hWnd && IsWindowVisible(form->m_hWnd));
    }
    boxes.Forget();
}

}  // namespace
