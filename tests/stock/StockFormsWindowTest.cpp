// The stock document forms in their windows: the lists' state choices, a new
// stock-in from its list through the header, the lines grid with the picker,
// scanned codes, take all and the close that raises the stock; a new stock-out
// filled from the stock, a line booked in the item entry form, and a short
// close that fails, offers to limit the lines and keeps the grid open.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/LookupTable.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "products/FormProductSelect.h"
#include "resources/StockFormIds.h"
#include "stock/FormStockDocDetail.h"
#include "stock/FormStockDocHeader.h"
#include "stock/FormStockDocList.h"
#include "stock/FormStockItem.h"
#include "stock/ModStock.h"
#include "stock/StockDocRules.h"
#include "tables/ListLookups.h"
#include "tables/StockTables.h"
#include "tests/database/TestTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

using Line = CDbfStockIODetail;

bool g_pickerSeen = false;

// Runs inside the picker's modal loop: types the quantities as a person would into the quantity
// cells and confirms.
void CALLBACK PickTwoProducts(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto* picker = g_activeForm && g_activeForm->IsKindOf("CFormProductSelect") ? static_cast<CFormProductSelect*>(g_activeForm) : nullptr;
    if (!picker || !picker->m_hWnd) return;
    g_pickerSeen = true;
    const int quantity = picker->m_columns.FindPosition(20);
    picker->SetCellText(0, quantity, L"2,5");
    picker->SetCellText(1, quantity, L"3");
    PostMessageW(picker->m_hWnd, WM_COMMAND, IDOK, 0);
}

class StockFormsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfStock, {{"IDStock", L"A"}, {"Type", L"L"}, {"Label", L"Auto"}});
        data.Row(g_dbfStock, {{"IDStock", L"B"}, {"Type", L"S"}, {"Label", L"Centrála"}});
        for (auto [p, code] : {std::pair{L"P1", L"8594001234567"}, {L"P2", L"8594001234574"}})
            data.Row(g_dbfProduct, {{"IDProduct", p}, {"Name", (std::wstring(L"Výrobek ") + p).c_str()}, {"Code", code}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"P1"}, {"StockPcs", L"10"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"A"}, {"IDProduct", L"P2"}, {"StockPcs", L"4"}});
        data.Commit();
        RegisterListLookups();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        std::vector<CFormWnd*> forms = {&g_formStockInItem,   &g_formStockOutItem,   &g_formStockInDetail,
                                        &g_formStockOutDetail, &g_formStockMoveDetail, &g_formStockInHeader,
                                        &g_formStockOutHeader, &g_formStockInList,     &g_formStockOutList,
                                        &g_formStockMoveList,  &frame};
        for (CFormWnd* form : forms)
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        ClearLookupRecordsets();
    }
    // Opens the list in the state of the item (the lists keep their choice between openings).
    void Open(CFormWnd* list, int stateItem = 0) {
        ASSERT_EQ(1, frame.Navigate(list, 0, nullptr));
        PumpPendingMessages();
        HWND states = GetDlgItem(list->m_hWnd, IDC_STOCK_LIST_STATE);
        SendMessageW(states, CB_SETCURSEL, static_cast<WPARAM>(stateItem), 0);
        Command(list, MAKEWPARAM(IDC_STOCK_LIST_STATE, CBN_SELENDOK), reinterpret_cast<LPARAM>(states));
    }
    static void Command(CFormWnd* form, WPARAM command, LPARAM value = 0) {
        SendMessageW(form->m_hWnd, WM_COMMAND, command, value);
        PumpPendingMessages();
    }
    static std::vector<std::wstring> ComboTexts(HWND combo) {
        std::vector<std::wstring> texts;
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[128] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            texts.emplace_back(text);
        }
        return texts;
    }
    static double Value(CDatabaseFile& table, std::vector<std::pair<int, const wchar_t*>> keys, int column) {
        CRecordsetMaster rs(&table);
        for (const auto& [key, text] : keys)
            rs.SetCriteria(key, std::make_unique<CCriteriaString>(text, CCriteria::kEqual), 0, false);
        return rs.MoveFirst(true) ? rs.GetField(column).GetDouble() : -999;
    }
    static double Stock(const wchar_t* product, const wchar_t* stock = L"A") {
        return Value(g_dbfStockDetail, {{7, stock}, {9, product}}, CDbfStockDetail::kStockPcs);
    }
    // The document the header stands on.
    static std::wstring CurrentDoc() {
        CRecordsetMaster& header = StockDocumentsModule().HeaderCursor;
        return header.IsOnRow() ? header.GetField(CDbfStockIO::kIdDoc).GetText().Text() : L"";
    }
    static std::wstring StateOf(const std::wstring& doc) {
        CRecordsetMaster rs(&g_dbfStockIO);
        rs.SetCriteria(CDbfStockIO::kIdDoc, std::make_unique<CCriteriaString>(doc.c_str(), CCriteria::kEqual), 0, true);
        return rs.MoveFirst(true) ? rs.GetField(CDbfStockIO::kState).GetText().Text() : L"<none>";
    }
    // A new document of the list's kind in its chosen state: the header's OK opens the lines.
    void NewDocument(CFormStockDocList& list, CFormStockDocHeader& header, CFormStockDocDetail& detail) {
        Command(&list, CFormRecordsetFilter::kCmdAdd);
        ASSERT_EQ(&header, g_activeForm);
        ASSERT_TRUE(IsWindowVisible(header.m_hWnd));
        EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_header.bmp").DistinctColours(), 3u);
        Command(&header, IDOK);
        ASSERT_EQ(&detail, g_activeForm);
    }

    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

TEST_F(StockFormsWindows, ListsOfferTheirStatesAndUzavrenoIsReadOnly) {
    Open(&g_formStockInList);
    HWND states = GetDlgItem(g_formStockInList.m_hWnd, IDC_STOCK_LIST_STATE);
    EXPECT_EQ((std::vector<std::wstring>{L"Nezpracováno", L"Uzavřeno", L"Návrh"}), ComboTexts(states));
    EXPECT_EQ(2u, ComboTexts(GetDlgItem(g_formStockInList.m_hWnd, IDC_STOCK_LIST_STOCK)).size());
    EXPECT_EQ(CFormWnd::kModeAdd | CFormWnd::kModeDelete | CFormWnd::kModeChange, g_formStockInList.Mode() & 7);
    SendMessageW(states, CB_SETCURSEL, 1, 0);
    Command(&g_formStockInList, MAKEWPARAM(IDC_STOCK_LIST_STATE, CBN_SELENDOK), reinterpret_cast<LPARAM>(states));
    EXPECT_EQ(0u, g_formStockInList.Mode() & 7);
    EXPECT_EQ(stockdoc::kClosed, CurrentStockDocState);
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_in_list.bmp").DistinctColours(), 3u);
    Open(&g_formStockOutList);
    EXPECT_EQ((std::vector<std::wstring>{L"Nezpracováno", L"Uzavřeno"}),
              ComboTexts(GetDlgItem(g_formStockOutList.m_hWnd, IDC_STOCK_LIST_STATE)));
    EXPECT_TRUE(boxes.Shown().empty());
}

// A code as long as its column (the demo's "STCK000001") is still followed by a blank: the item
// reads "code name", and the code read back from the chosen item is the code alone.
TEST_F(StockFormsWindows, AStockCodeThatFillsItsColumnStaysApartFromItsName) {
    data.Row(g_dbfStock, {{"IDStock", L"STCK000001"}, {"Type", L"G"}, {"Label", L"Dodávka"}});
    data.Row(g_dbfStockIO, {{"IDStock", L"STCK000001"}, {"IDDoc", L"SI0042"}, {"Type", L"I"}, {"State", L"P"}});
    data.Commit();
    Open(&g_formStockInList);
    HWND stocks = GetDlgItem(g_formStockInList.m_hWnd, IDC_STOCK_LIST_STOCK);
    const std::vector<std::wstring> items = ComboTexts(stocks);
    ASSERT_EQ(3u, items.size());
    int chosen = -1;
    for (int i = 0; i < 3; ++i)
        if (items[static_cast<size_t>(i)].starts_with(L"STCK000001")) chosen = i;
    ASSERT_GE(chosen, 0);
    EXPECT_TRUE(items[static_cast<size_t>(chosen)].starts_with(L"STCK000001 ")) << items[static_cast<size_t>(chosen)];
    EXPECT_NE(std::wstring::npos, items[static_cast<size_t>(chosen)].find(L" Dodávka"));
    EXPECT_TRUE(items[0].starts_with(L"A" + std::wstring(10, L' ') + L"Auto")) << "every code pads to one column";
    SendMessageW(stocks, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    Command(&g_formStockInList, MAKEWPARAM(IDC_STOCK_LIST_STOCK, CBN_SELENDOK), reinterpret_cast<LPARAM>(stocks));
    CModStock& docs = StockDocumentsModule();
    EXPECT_STREQ(L"STCK000001", docs.CurrentStock.Text());
    ASSERT_TRUE(docs.HeaderCursor.MoveFirst(true)) << "the chosen stock's documents are listed";
    EXPECT_STREQ(L"SI0042", docs.HeaderCursor.GetField(CDbfStockIO::kIdDoc).GetText().Text());
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_in_list_long_code.bmp").DistinctColours(), 3u);
    // The list keeps its choice between openings: the van A again for the tests that follow.
    SendMessageW(stocks, CB_SETCURSEL, 0, 0);
    Command(&g_formStockInList, MAKEWPARAM(IDC_STOCK_LIST_STOCK, CBN_SELENDOK), reinterpret_cast<LPARAM>(stocks));
    EXPECT_STREQ(L"A", docs.CurrentStock.Text());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StockFormsWindows, ANewStockInTakenAllAndClosedRaisesTheStock) {
    Open(&g_formStockInList);
    // The new grid opens the picker at once: 2,5 of P1 and 3 of P2 are typed, then OK.
    g_pickerSeen = false;
    SetTimer(nullptr, 0, 300, PickTwoProducts);
    NewDocument(g_formStockInList, g_formStockInHeader, g_formStockInDetail);
    PumpPendingMessages();
    EXPECT_TRUE(g_pickerSeen);
    const std::wstring doc = CurrentDoc();
    EXPECT_EQ(0u, doc.rfind(L"SI", 0)) << doc;
    EXPECT_EQ(2, g_formStockInDetail.GetRowCount());
    EXPECT_DOUBLE_EQ(2.5, Value(g_dbfStockIODetail, {{8, doc.c_str()}, {9, L"P1"}}, Line::kStockPcs));
    EXPECT_DOUBLE_EQ(3, Value(g_dbfStockIODetail, {{8, doc.c_str()}, {9, L"P2"}}, Line::kStockPcs));
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_in_detail.bmp").DistinctColours(), 3u);
    boxes.Script({IDYES, IDYES});
    Command(&g_formStockInDetail, IDC_STOCK_TAKE_ALL);
    Command(&g_formStockInDetail, IDC_STOCK_CLOSE);
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(L"Opravdu si přejete uzavřít naskladnění? Tento krok nelze vzít zpět.", boxes.Shown()[1].text);
    EXPECT_DOUBLE_EQ(12.5, Stock(L"P1"));
    EXPECT_DOUBLE_EQ(7, Stock(L"P2"));
    EXPECT_EQ(L"C", StateOf(doc));
    EXPECT_NE(&g_formStockInDetail, g_activeForm);
}

TEST_F(StockFormsWindows, AShortStockOutFailsOffersTheLimitAndStaysOpen) {
    Open(&g_formStockOutList);
    NewDocument(g_formStockOutList, g_formStockOutHeader, g_formStockOutDetail);
    const std::wstring doc = CurrentDoc();
    // Filled from the stock: every product with its quantity required, nothing taken yet.
    ASSERT_EQ(2, g_formStockOutDetail.GetRowCount());
    EXPECT_DOUBLE_EQ(4, Value(g_dbfStockIODetail, {{8, doc.c_str()}, {9, L"P2"}}, Line::kReqPcs));
    EXPECT_DOUBLE_EQ(4, Value(g_dbfStockIODetail, {{8, doc.c_str()}, {9, L"P2"}}, Line::kOldStockPcs));
    EXPECT_DOUBLE_EQ(0, Value(g_dbfStockIODetail, {{8, doc.c_str()}, {9, L"P2"}}, Line::kStockPcs));
    // P2's line opens the item entry; 6 are booked, more than required and than there are.
    CRecordset rows(&StockDocumentsModule().DetailCursor);
    int p2 = -1;
    for (int row = 0; row < 2; ++row)
        if (g_formStockOutDetail.MoveToRow(&rows, row) && rows.GetField(Line::kIdProduct).GetText().Equals(L"P2")) p2 = row;
    ASSERT_GE(p2, 0);
    g_formStockOutDetail.ActivateCell(p2, 1, 0);
    PumpPendingMessages();
    ASSERT_EQ(&g_formStockOutItem, g_activeForm);
    HWND item = g_formStockOutItem.m_hWnd;
    EXPECT_EQ(L"Výrobek P2", driver.Text(item, IDC_STOCK_ITEM_NAME));
    EXPECT_EQ(L"4.00", driver.Text(item, IDC_STOCK_ITEM_REQUIRED));
    EXPECT_EQ(L"Zbývá:", driver.Text(item, IDC_STOCK_ITEM_REST_LABEL));
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"stock_out_item.bmp").DistinctColours(), 3u);
    driver.SetText(GetDlgItem(item, IDC_STOCK_ITEM_AMOUNT), L"6");
    Command(&g_formStockOutItem, IDC_STOCK_ITEM_APPLY);
    ASSERT_EQ(&g_formStockOutDetail, g_activeForm);
    EXPECT_DOUBLE_EQ(6, Value(g_dbfStockIODetail, {{8, doc.c_str()}, {9, L"P2"}}, Line::kStockPcs));

    // The close fails (only 4 there), tells so and offers the limit; Yes lowers the line to 4.
    boxes.Script({IDYES, IDOK, IDYES});
    Command(&g_formStockOutDetail, IDC_STOCK_CLOSE);
    ASSERT_EQ(3u, boxes.Shown().size());
    EXPECT_EQ(L"Operace selhala.", boxes.Shown()[1].text);
    EXPECT_EQ(L"Přejete si omezit počty položek v předpisu podle aktuálního stavu skladu?", boxes.Shown()[2].text);
    EXPECT_EQ(&g_formStockOutDetail, g_activeForm);
    EXPECT_DOUBLE_EQ(4, Stock(L"P2"));
    EXPECT_EQ(L"P", StateOf(doc));
    EXPECT_DOUBLE_EQ(4, Value(g_dbfStockIODetail, {{8, doc.c_str()}, {9, L"P2"}}, Line::kStockPcs));
    // Closed again it goes through.
    boxes.Clear();
    boxes.Script({IDYES});
    Command(&g_formStockOutDetail, IDC_STOCK_CLOSE);
    EXPECT_DOUBLE_EQ(0, Stock(L"P2"));
    EXPECT_EQ(L"C", StateOf(doc));
    boxes.Forget();
}

std::vector<char> Bytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const wchar_t* const kStockFiles[] = {L"stock.dbf", L"stock_det.dbf", L"stock_item.dbf", L"stockio.dbf", L"stockio_det.dbf",
                                      L"stockio_item.dbf"};
CDatabaseFile* const kStockTables[] = {&g_dbfStock, &g_dbfStockDetail, &g_dbfStockItem, &g_dbfStockIO, &g_dbfStockIODetail,
                                       &g_dbfStockIOItem};

// Move SM0012001 of 4 of P1 from the van A to B, open in its lines grid; its close is saved as one set.
class MoveCloseFaults : public StockFormsWindows {
protected:
    void SetUp() override {
        StockFormsWindows::SetUp();
        data.Row(g_dbfStockIO, {{"IDStock", L"A"}, {"IDDoc", L"SM0012001"}, {"Type", L"M"}, {"State", L"P"}, {"Label", L"B"}});
        data.Row(g_dbfStockIODetail, {{"IDStock", L"A"}, {"IDDoc", L"SM0012001"}, {"IDProduct", L"P1"}, {"StockPcs", L"4"}});
        data.Commit();
        for (const wchar_t* f : kStockFiles) before.push_back(Bytes(data.File(f)));
        Open(&g_formStockMoveList);
    }
    void OpenMove() {
        CModStock& docs = StockDocumentsModule();
        (void)docs.SelectStock(L"A", 1);
        ASSERT_EQ(1, docs.SelectDocument(L"SM0012001"));
        ASSERT_EQ(1, frame.Navigate(&g_formStockMoveDetail, 0, nullptr));
        PumpPendingMessages();
        ASSERT_EQ(&g_formStockMoveDetail, g_activeForm);
    }
    // Closes the move with the file step failAt failing; true when the commit failed (reported).
    bool CloseFailingAt(int failAt, int* steps = nullptr) {
        boxes.Clear();
        boxes.Script({IDYES, IDOK});
        testtables::FailingWrites failing(failAt);
        Command(&g_formStockMoveDetail, IDC_STOCK_CLOSE);
        if (steps) *steps = testtables::FailingWrites::Count();
        return boxes.Shown().size() == 2;  // the question, then the failure
    }
    void ExpectFilesUnchanged() {
        for (size_t i = 0; i < std::size(kStockFiles); ++i) EXPECT_EQ(before[i], Bytes(data.File(kStockFiles[i]))) << i;
    }
    // The move closed, the receipt made and both stocks moved once.
    void ExpectClosed() {
        EXPECT_EQ(L"C", StateOf(L"SM0012001"));
        EXPECT_EQ(L"C", StateOf(L"SC0012001"));
        EXPECT_DOUBLE_EQ(4, Value(g_dbfStockIODetail, {{7, L"B"}, {8, L"SC0012001"}, {9, L"P1"}}, Line::kStockPcs));
        EXPECT_DOUBLE_EQ(6, Stock(L"P1"));
        EXPECT_DOUBLE_EQ(4, Stock(L"P1", L"B"));
    }
    void Reopen() {
        ASSERT_TRUE(CloseAllTables());
        ASSERT_TRUE(OpenAllTables((data.Dir().Path() + L"\\").c_str()));
    }

    std::vector<std::vector<char>> before;
};

// A fault at any file step of the commit leaves every file as it was and the grid open with the
// close pending.
TEST_F(MoveCloseFaults, EveryFailedStepKeepsTheFilesAndTheCloseStaysPending) {
    int failAt = 1;
    for (;; ++failAt) {
        SCOPED_TRACE("failing step " + std::to_string(failAt));
        OpenMove();
        int steps = 0;
        if (!CloseFailingAt(failAt, &steps)) break;  // the commit went through
        ASSERT_LE(failAt, steps);
        ExpectFilesUnchanged();
        EXPECT_EQ(&g_formStockMoveDetail, g_activeForm);
        ExpectClosed();  // pending
        for (CDatabaseFile* t : kStockTables) ASSERT_EQ(S_OK, t->DiscardChanges());
        ASSERT_LT(failAt, 200);
    }
    EXPECT_GT(failAt, 4);  // the journal and the changed tables each took steps
    Reopen();
    ExpectClosed();
    boxes.Forget();
}

// OK in the grid after a failed save saves the pending close: once.
TEST_F(MoveCloseFaults, AFailedSaveIsSavedAgainWithOk) {
    OpenMove();
    ASSERT_TRUE(CloseFailingAt(1));
    ExpectFilesUnchanged();
    ASSERT_EQ(&g_formStockMoveDetail, g_activeForm);
    boxes.Clear();
    Command(&g_formStockMoveDetail, IDOK);
    EXPECT_TRUE(boxes.Shown().empty());  // no failure to report
    Reopen();
    ExpectClosed();
}

}  // namespace
