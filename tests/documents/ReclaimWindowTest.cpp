// The reclamations in their windows: the global list, a new reclamation made
// and saved from it, the checks that keep the detail open, the opening of one
// reclamation by its number, the choosers standing on the current client, the
// items grid and the revaluation page.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/CurrentUser.h"
#include "documents/FormReclaimItem.h"
#include "documents/FormReclaimList.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/ListFormIds.h"
#include "resources/ReclaimIds.h"
#include "tables/DocumentTables.h"
#include "tables/PriceListTables.h"
#include "tables/StockTables.h"
#include "tables/VisitTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/app/PrintFixtures.h"
#include "tests/documents/GoldenFile.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// Shared ground for the reclamation tests: seeded tables, a running application, a main frame and
// a recorder for message boxes. The list form and its recordset are globals that outlive each
// test, so SetUp and TearDown must leave no filter, window or pointer behind for the next one.
// Derived fixtures call this SetUp first and build on its rows.
class ReclaimWindows : public ::testing::Test {
protected:
    // Rows are seeded and committed before any window exists, so the forms find them on opening.
    // The common controls are registered before the application and the frame, as the list views
    // depend on them.
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Client(L"C1");
        data.Product(L"PLAIN");
        data.Product(L"BATCH", L"B");
        data.Row(g_dbfVisit, {{"IDClient", L"C1"}});
        data.Commit();
        // The visit row was added without a number of its own, so its key is read back from field
        // 0 after the commit. It is needed below to tie RE-OLD to that visit.
        CRecordsetMaster visits(&g_dbfVisit);
        ASSERT_TRUE(visits.MoveFirst());
        visit = visits.GetField(0).GetText();
        // RE-OLD has both the visit and client C1, RE-OTHER has client C2 and no visit. A list
        // narrowed to the first one's visit and client therefore drops the second.
        data.Row(g_dbfReclaim, {{"IDReclaim", L"RE-OLD"}, {"IDVisit", visit.Text()}, {"IDClient", L"C1"}, {"ReclaimPcs", L"1"}});
        data.Row(g_dbfReclaim, {{"IDReclaim", L"RE-OTHER"}, {"IDClient", L"C2"}, {"ReclaimPcs", L"1"}});
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        // These globals point at a member of the fixture, so TearDown sets them back to null
        // before that member is gone.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        // The list form is global and keeps the visit and client it was last narrowed to. Left in
        // place, they would hide rows from the next test that counts them.
        list().m_idVisit.Empty();
        list().m_idClient.Empty();
    }
    // The windows go from the inside out: detail, list, frame. Message queue and form history are
    // emptied after that, so that nothing meant for a destroyed window reaches the next test.
    void TearDown() override {
        // Destroy, not DestroyWindow: the global list lets go of its list view only through it.
        for (CFormWnd* form : {static_cast<CFormWnd*>(&list().m_detail), static_cast<CFormWnd*>(&list()),
                               static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) form->Destroy();
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The shared recordset survives the fixture as well, so its criteria and sort slot are
        // reset here.
        g_rsReclaim.SetCriteria(-1, nullptr, 0, true);
        g_rsReclaim.FreeSortSlot(-1);
    }
    static CFormReclaimList& list() { return g_formReclaimList; }
    // Read at each call and not kept, because the page's window does not exist until the detail
    // has been opened.
    HWND General() const { return list().m_detail.m_general.m_hWnd; }
    void OpenList() {
        // An ASSERT in a helper like this one ends the helper, not the calling test, so the test
        // runs on after the failure is reported.
        ASSERT_EQ(1, frame.Navigate(&list(), 0, nullptr));
        PumpPendingMessages();
    }
    void AddReclamation() {
        // The command goes to the list itself, as its own button would send it. Messages posted
        // while the detail opens are then pumped, so the general page is in place before it is
        // checked.
        SendMessageW(list().m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
        PumpPendingMessages();
        ASSERT_TRUE(General() && IsWindowVisible(General()));
    }
    // A product as the picker would return it.
    void TakeProduct(const wchar_t* id) {
        // SetProduct changes the record; ExchangeData(0) then carries the record to the controls.
        // Without the second call a test would read the old text from the page.
        list().m_detail.m_general.SetProduct(id);
        list().m_detail.m_general.ExchangeData(0);
    }
    void TypeQuantity(const wchar_t* text) { ASSERT_TRUE(driver.SetText(GetDlgItem(General(), IDC_RECLAIM_PCS), text)); }
    void Ok() {
        // The send returns when the detail has dealt with OK, including any modal window opened by
        // a refusal. A test that expects such a window must call this inside DriveWhile, or
        // nothing would close it.
        SendMessageW(list().m_detail.m_hWnd, WM_COMMAND, IDOK, 0);
        PumpPendingMessages();
    }
    // Opens the client chooser from the general page; the script works it once its rows are listed
    // and ends it. rows: the texts of every row, column by column.
    void RunClientChooser(int count, const std::function<void(HWND chooser, const std::vector<std::vector<std::wstring>>& rows,
                                                              int selected)>& script) {
        // The first function opens the chooser and stays inside its modal loop; the second works
        // it meanwhile and has to end it, or the first would not return.
        DriveWhile(
            [&] {
                // The click is only queued here. The pump below delivers it, so the chooser's
                // modal loop runs within that pump.
                ASSERT_TRUE(driver.PostClick(GetDlgItem(General(), IDC_RECLAIM_CHOOSE_CLIENT)));
                PumpPendingMessages();
            },
            [&] {
                HWND chooser = driver.WaitForWindow(nullptr, L"Výběr zákazníka");
                ASSERT_TRUE(chooser);
                auto* grid = dynamic_cast<CFormRecordsetFilter*>(GridOfWindow(chooser));
                ASSERT_TRUE(grid);
                // The rows may arrive after the window does, hence the wait. A wrong count is
                // reported without leaving the function, so the script still runs and can close
                // the chooser; the table of texts is sized by the real count.
                EXPECT_TRUE(driver.WaitUntil([&] { return grid->GetRowCount() == count; })) << grid->GetRowCount();
                HWND view = grid->m_list.m_hWnd;
                std::vector<std::vector<std::wstring>> rows(static_cast<size_t>(grid->GetRowCount()));
                for (size_t row = 0; row < rows.size(); ++row)
                    for (size_t column = 0; column < ListColumnTitles(view).size(); ++column)
                        rows[row].push_back(ListCellText(view, static_cast<int>(row), static_cast<int>(column)));
                // The list view answers -1 when no row is selected, so a script must check the
                // number before using it as an index.
                script(chooser, rows, static_cast<int>(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)));
            });
    }
    // Compares whole cells in any column, so the tests do not depend on where the chooser places
    // the client's number.
    static bool Holds(const std::vector<std::wstring>& row, const wchar_t* text) {
        return std::find(row.begin(), row.end(), text) != row.end();
    }

    // Declared first and so destroyed last: the frame, the application and the recorder are gone
    // before the test data is.
    SalesData data;
    CString visit;
    // The recorded boxes add up over the whole test. A later check that still finds one box
    // therefore means that no further box has appeared.
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

// One test reads the list view: the list form makes its window once per run.
TEST_F(ReclaimWindows, ANewReclamationIsCheckedSavedListedAndOpenedByNumber) {
    OpenList();
    // The handle is kept while the detail opens and closes, and is used again to read the saved
    // row.
    HWND view = list().m_list.m_hWnd;
    ASSERT_TRUE(view);
    const std::vector<std::wstring> titles = ListColumnTitles(view);
    ASSERT_EQ(12u, titles.size());
    EXPECT_EQ(L"Reklamace", titles[0]);
    EXPECT_EQ(L"Město", titles[11]);
    // RE-OLD and RE-OTHER; the count of three after saving is measured against this.
    ASSERT_EQ(2, list().GetRowCount());

    AddReclamation();
    // The number is generated, so the test checks its prefix and keeps the rest to find the saved
    // row later.
    const std::wstring id = driver.Text(General(), IDC_RECLAIM_ID);
    EXPECT_EQ(L"RE", id.substr(0, 2));
    // While nothing is chosen, the client and product fields show a prompt in place of a value.
    EXPECT_EQ(L"Vyberte zákazníka", driver.Text(General(), IDC_RECLAIM_CLIENT));
    EXPECT_EQ(L"Vyberte produkt", driver.Text(General(), IDC_RECLAIM_PRODUCT));
    TakeProduct(L"PLAIN");
    EXPECT_EQ(L"PLAIN", driver.Text(General(), IDC_RECLAIM_PRODUCT));
    // A window that painted nothing would give a single colour; three or more show that the
    // controls were drawn.
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"reclaim_detail.bmp").DistinctColours(), 3u);

    // Below a thousandth nothing is reclaimed: the detail stays open on the quantity.
    TypeQuantity(L"0.0009");
    Ok();
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Zadejte počet reklamované množství", boxes.Shown()[0].text);
    EXPECT_TRUE(IsWindowVisible(General()));
    EXPECT_EQ(GetDlgItem(General(), IDC_RECLAIM_PCS), GetFocus());
    // The refusal leaves the new row pending, neither saved nor thrown away, so the user can
    // correct the quantity and press OK again.
    EXPECT_TRUE(g_dbfReclaim.IsChanged());

    // The smallest quantity that passes: 0.0009 was refused, 0.001 is accepted. PLAIN is not
    // tracked by batch or serial number, so no item counts have to match it.
    TypeQuantity(L"0.001");
    SendDlgItemMessageW(General(), IDC_RECLAIM_WARRANTY, BM_SETCHECK, BST_CHECKED, 0);
    Ok();
    // Still the one box from the refused attempt; the second OK raised none.
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(&list(), g_activeForm);
    EXPECT_FALSE(g_dbfReclaim.IsChanged());  // saved
    ASSERT_EQ(3, list().GetRowCount());
    std::vector<std::wstring> ids;
    for (int row = 0; row < 3; ++row) ids.push_back(ListCellText(view, row, 0));
    // The new number is looked for in all three rows, so the list's sort order does not matter.
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), id));
    // A recordset of its own reads the table directly, independent of the list's filter and
    // current row. The newest row is the last one.
    CRecordsetMaster rows(&g_dbfReclaim);
    ASSERT_TRUE(rows.MoveLast());
    EXPECT_STREQ(id.c_str(), rows.GetField(CDbfReclaim::kIdReclaim).GetText().Text());
    EXPECT_STREQ(L"PLAIN", rows.GetField(CDbfReclaim::kIdProduct).GetText().Text());
    EXPECT_DOUBLE_EQ(0.001, rows.GetField(CDbfReclaim::kReclaimPcs).GetDouble());
    EXPECT_DOUBLE_EQ(1, rows.GetField(CDbfReclaim::kWarranty).GetDouble());

    // The cash desk opens one reclamation: the list then shows its visit and client only.
    EXPECT_EQ(0, list().ShowRecord(L"RE-NONE"));
    // An unknown number returns 0 and leaves the list's filter as it was.
    EXPECT_TRUE(list().m_idClient.IsEmpty());
    // The visit and client are taken from the found reclamation and become the list's filter.
    ASSERT_EQ(1, list().ShowRecord(L"RE-OLD"));
    PumpPendingMessages();
    EXPECT_STREQ(visit.Text(), list().m_idVisit.Text());
    EXPECT_STREQ(L"C1", list().m_idClient.Text());
    // The table holds three reclamations by now. RE-OTHER belongs to C2 and the one made above has
    // no visit, which leaves RE-OLD.
    ASSERT_EQ(1, list().GetRowCount());
    EXPECT_EQ(&list(), g_activeForm);
    EXPECT_EQ(L"RE-OLD", ListCellText(list().m_list.m_hWnd, 0, 0));
    // A new reclamation there belongs to that visit and client, which cannot be changed.
    AddReclamation();
    // The list is narrowed to one client, so the button for choosing another is disabled.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(General(), IDC_RECLAIM_CHOOSE_CLIENT)));
    // The shared recordset stands on the new, unsaved row, whose visit and client were filled in
    // from the list's filter.
    ASSERT_TRUE(g_rsReclaim.IsOnRow());
    EXPECT_STREQ(visit.Text(), g_rsReclaim.GetField(CDbfReclaim::kIdVisit).GetText().Text());
    EXPECT_STREQ(L"C1", g_rsReclaim.GetField(CDbfReclaim::kIdClient).GetText().Text());
}

TEST_F(ReclaimWindows, BatchesThatDoNotAddUpKeepTheDetailOpenAndOpenTheirGrid) {
    OpenList();
    AddReclamation();
    // The item rows below need this generated number to belong to the reclamation being edited.
    const std::wstring id = driver.Text(General(), IDC_RECLAIM_ID);
    TakeProduct(L"BATCH");
    // BATCH is tracked by batch, which enables the button of the items grid.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(General(), IDC_RECLAIM_ITEMS)));
    for (const wchar_t* batch : {L"B1", L"B2"})
        data.Row(g_dbfReclaimItem, {{"IDReclaim", id.c_str()}, {"IDProduct", L"BATCH"}, {"IDItem", batch}, {"Count", L"2"}});
    // The two batches hold 2 + 2 = 4 pieces, so a quantity of 5 leaves one unaccounted for. The
    // item rows are not committed and stay pending until the reclamation is saved.
    TypeQuantity(L"5");
    // The refusal opens the items grid with what is chosen and what is missing.
    std::wstring chosen, missing;
    // OK does not return while the grid it opened is up, so the second function reads the texts
    // and cancels the grid. The values are kept outside and checked after both have finished.
    DriveWhile([&] { Ok(); },
               [&] {
                   HWND grid = driver.WaitForWindow(nullptr, L"BATCH");
                   ASSERT_TRUE(grid);
                   chosen = driver.Text(grid, IDC_RECLAIM_ITEM_SELECTED);
                   missing = driver.Text(grid, IDC_RECLAIM_ITEM_REMAINING);
                   // Posted, so the grid's own modal loop picks it up. Cancelling the grid leaves
                   // the detail open behind it.
                   PostMessageW(grid, WM_COMMAND, IDCANCEL, 0);
               });
    EXPECT_EQ(L"4", chosen);
    EXPECT_EQ(L"1", missing);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Množství nesouhlasí s celkovým počtem sériových čísel nebo šarží.", boxes.Shown()[0].text);
    EXPECT_TRUE(IsWindowVisible(General()));
    // Now the quantity equals the batches, 2 + 2 = 4, and OK goes through without opening the
    // grid.
    TypeQuantity(L"4");
    Ok();
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(&list(), g_activeForm);
    EXPECT_FALSE(g_dbfReclaim.IsChanged());
    // One OK saves both tables: the reclamation and the item rows that were pending with it.
    EXPECT_FALSE(g_dbfReclaimItem.IsChanged());
}

TEST_F(ReclaimWindows, TheChoosersStandOnTheCurrentClientAndTheItemsOnlyForTrackedProducts) {
    for (const wchar_t* id : {L"C0", L"C2"})
        data.Row(g_dbfClient, {{"IDClient", id}, {"Name", id}, {"AddressType", L"D"}});
    // With C1 from SetUp there are now three clients, the count the chooser is expected to list.
    data.Commit();
    OpenList();
    AddReclamation();
    TakeProduct(L"PLAIN");
    // PLAIN has no batches or serial numbers, so there are no items to choose.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(General(), IDC_RECLAIM_ITEMS)));
    ASSERT_TRUE(g_rsReclaim.IsOnRow());
    // The client is written straight into the current row and then shown on the page, so the
    // chooser has a client to stand on without one having been picked before.
    g_rsReclaim.GetField(CDbfReclaim::kIdClient).SetText(L"C2");
    list().m_detail.m_general.ExchangeData(0);
    RunClientChooser(3, [&](HWND chooser, const std::vector<std::vector<std::wstring>>& rows, int selected) {
        // The selection can be -1, so it is checked before it is used as an index.
        ASSERT_GE(selected, 0);
        EXPECT_TRUE(Holds(rows[static_cast<size_t>(selected)], L"C2"));
        PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
    });
    // Cancelling the chooser keeps the client the record had.
    EXPECT_STREQ(L"C2", g_rsReclaim.GetField(CDbfReclaim::kIdClient).GetText().Text());
}

// The items grid of one reclamation, run as the general page runs it.
class ReclaimItems : public ReclaimWindows {
protected:
    using Grid = CFormReclaimItem;
    // Four serial numbers and two batches are on stock. The rows are added uncommitted by OnStock,
    // so one commit at the end covers them all.
    void SetUp() override {
        ReclaimWindows::SetUp();
        data.Product(L"SER", L"S");
        for (const wchar_t* serial : {L"S1", L"S2", L"S3", L"S4"}) OnStock(L"SER", serial);
        for (const wchar_t* batch : {L"B1", L"B2"}) OnStock(L"BATCH", batch);
        data.Commit();
    }
    void OnStock(const wchar_t* product, const wchar_t* item) {
        data.Row(g_dbfStockItem, {{"IDStock", L"ST1"}, {"IDProduct", product}, {"IDItem", item}, {"StockPcs", L"10"}});
    }
    // Adds an item already belonging to RE1; the caller commits it. RE1 has no row in the
    // reclamation table, as the grid works from the number, the product and the total handed to
    // its constructor.
    void Reclaimed(const wchar_t* item, const wchar_t* count) {
        data.Row(g_dbfReclaimItem, {{"IDReclaim", L"RE1"}, {"IDProduct", L"BATCH"}, {"IDItem", item}, {"Count", count}});
    }
    // Runs the grid; the script works it from a helper thread while it is open. 1 OK, 2 Cancel.
    INT_PTR Run(Grid& grid, const std::function<void()>& script) {
        INT_PTR result = 0;
        DriveWhile([&] { result = grid.RunModal(nullptr); },
                   [&] {
                       // The grid's window is created inside RunModal, so the script waits until
                       // it exists and is visible before touching any control.
                       ASSERT_TRUE(driver.WaitUntil([&] { return grid.m_hWnd && IsWindowVisible(grid.m_hWnd); }));
                       script();
                   });
        return result;
    }
    // The grid can show its columns in another order than their constants. The list view and its
    // messages want the position on screen, so the tests name a column and translate it here; -1
    // means that the column is not shown.
    static int Position(Grid& grid, int column) {
        for (int p = 0; p < grid.m_columns.m_count; ++p)
            if (grid.m_columns.PositionToColumn(p) == column) return p;
        return -1;
    }
    std::wstring Cell(Grid& grid, int row, int column) { return ListCellText(grid.m_list.m_hWnd, row, Position(grid, column)); }
    // Asks the grid for the state of the tick and does not read the cell's text.
    bool Ticked(Grid& grid, int row) {
        return grid.GetCellCheckState(row, Position(grid, Grid::kColumnTick)) == CFormRecordsetFilter::kCheckOn;
    }
    std::wstring Shown(Grid& grid, int id) { return driver.Text(grid.m_hWnd, id); }
    // A click on a row's tick box, as the list view reports it.
    void Tick(Grid& grid, int row) {
        const int position = Position(grid, Grid::kColumnTick);
        // LVM_GETSUBITEMRECT reads its request from the rectangle it fills: left holds the kind of
        // bounds, top the number of the subitem. Both must be set before the call overwrites them
        // with coordinates.
        RECT cell = {LVIR_BOUNDS, position, 0, 0};
        SendMessageW(grid.m_list.m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
        NMITEMACTIVATE click = {};
        // NM_CLICK is a negative number while the header's code field is unsigned, hence the cast.
        click.hdr = {grid.m_list.m_hWnd, IDC_LIST_VIEW, static_cast<UINT>(NM_CLICK)};
        click.iItem = row;
        click.iSubItem = position;
        // A point two pixels inside the cell's upper left corner, for a cell at (40, 20) the point
        // (42, 22).
        click.ptAction = {cell.left + 2, cell.top + 2};
        // Sent to the grid, the list view's parent, as a real notification would be. It must not
        // be posted: the structure lives on this stack and has to be read before the function
        // returns.
        SendMessageW(grid.m_hWnd, WM_NOTIFY, IDC_LIST_VIEW, reinterpret_cast<LPARAM>(&click));
    }
    // A count typed into a row's cell and ended with Enter.
    void TypeCount(Grid& grid, int row, const wchar_t* text) {
        // The message opens the cell editor on the given row and column position.
        SendMessageW(grid.m_hWnd, CFormRecordsetFilter::kMsgCellClick, static_cast<WPARAM>(row), Position(grid, Grid::kColumnCount));
        HWND editor = GetDlgItem(grid.m_hWnd, IDC_LIST_CELL_EDIT);
        ASSERT_TRUE(IsWindowVisible(editor));
        ASSERT_TRUE(driver.SetText(editor, text));
        // Releasing Enter ends the edit. The editor is then expected to be hidden, so callers read
        // the count after it has been taken over and not while it is still being typed.
        SendMessageW(editor, WM_KEYUP, VK_RETURN, 0);
        ASSERT_FALSE(IsWindowVisible(editor));
    }
    // Uses the fields beside the grid and the insert button, the way to enter a number that is not
    // listed. The button is disabled once nothing remains, so callers need some of the total left.
    void Insert(Grid& grid, const wchar_t* number, const wchar_t* count) {
        ASSERT_TRUE(driver.SetText(GetDlgItem(grid.m_hWnd, IDC_RECLAIM_ITEM_NUMBER), number));
        ASSERT_TRUE(driver.SetText(GetDlgItem(grid.m_hWnd, IDC_RECLAIM_ITEM_PCS), count));
        ASSERT_TRUE(driver.Click(grid.m_hWnd, IDC_RECLAIM_ITEM_INSERT));
    }
    // Posted, so the script can finish while the modal loop ends on its own thread.
    static void Close(Grid& grid, int command) { PostMessageW(grid.m_hWnd, WM_COMMAND, static_cast<WPARAM>(command), 0); }
    // The reclamation's items as the item table holds them (pending changes included): item=count.
    static std::vector<std::wstring> Items() {
        CRecordsetMaster rows(&g_dbfReclaimItem);
        std::vector<std::wstring> items;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            // The table may hold items of other reclamations; these are passed over.
            if (!rows.GetField(CDbfReclaimItem::kIdReclaim).GetText().Equals(L"RE1")) continue;
            CString count = rows.GetField(CDbfReclaimItem::kCount).GetText();
            // Trimmed before it is joined to the number, so the expected items can be written
            // briefly, as B2=2.
            count.TrimNumber();
            items.push_back(std::wstring(rows.GetField(CDbfReclaimItem::kIdItem).GetText().Text()) + L"=" + count.Text());
        }
        // Sorted, so the expected lists do not depend on the order of rows in the table.
        std::sort(items.begin(), items.end());
        return items;
    }
    using Items_ = std::vector<std::wstring>;
};

TEST_F(ReclaimItems, SerialNumbersAreTickedOneEachUpToTheTotal) {
    // The arguments are the total to be reclaimed, the reclamation and the product: three pieces
    // against four serial numbers on stock.
    Grid grid(3, L"RE1", L"SER");
    const INT_PTR result = Run(grid, [&] {
        ASSERT_EQ(4, grid.GetRowCount());
        EXPECT_EQ(L"SER", driver.Text(grid.m_hWnd));
        EXPECT_EQ(L"Sériové č:", Shown(grid, IDC_RECLAIM_ITEM_LABEL));
        // A serial number stands for one piece, so the count is fixed at 1 and its field disabled.
        EXPECT_EQ(L"1", Shown(grid, IDC_RECLAIM_ITEM_PCS));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(grid.m_hWnd, IDC_RECLAIM_ITEM_PCS)));
        for (int row = 0; row < 4; ++row) Tick(grid, row);  // the fourth finds nothing left
        EXPECT_EQ(L"3", Shown(grid, IDC_RECLAIM_ITEM_TOTAL));
        EXPECT_EQ(L"3", Shown(grid, IDC_RECLAIM_ITEM_SELECTED));
        // Three ticks of one piece each use up the total, 3 - 3 = 0. That is why the fourth row
        // stays unticked and the insert button goes grey.
        EXPECT_EQ(L"0", Shown(grid, IDC_RECLAIM_ITEM_REMAINING));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(grid.m_hWnd, IDC_RECLAIM_ITEM_INSERT)));
        EXPECT_TRUE(Ticked(grid, 2));
        EXPECT_FALSE(Ticked(grid, 3));
        EXPECT_EQ(L"1", Cell(grid, 2, Grid::kColumnCount));
        EXPECT_EQ(L"", Cell(grid, 3, Grid::kColumnCount));
        // A serial number's count is never typed.
        SendMessageW(grid.m_hWnd, CFormRecordsetFilter::kMsgCellClick, 0, Position(grid, Grid::kColumnCount));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(grid.m_hWnd, IDC_LIST_CELL_EDIT)));
        EXPECT_GE(driver.SaveScreenshot(grid.m_hWnd, L"reclaim_items.bmp").DistinctColours(), 3u);
        Close(grid, IDOK);
    });
    EXPECT_EQ(1, result);
    // S4 is missing because its tick was not accepted; the others are in the item table after OK.
    EXPECT_EQ((Items_{L"S1=1", L"S2=1", L"S3=1"}), Items());
}

TEST_F(ReclaimItems, ABatchTakesWhatRemainsAndItsCountIsCutToIt) {
    Grid grid(5, L"RE1", L"BATCH");
    const INT_PTR result = Run(grid, [&] {
        ASSERT_EQ(2, grid.GetRowCount());
        EXPECT_EQ(L"Šarže", Shown(grid, IDC_RECLAIM_ITEM_LABEL));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(grid.m_hWnd, IDC_RECLAIM_ITEM_PCS)));
        // Ticking a batch gives it all that remains, here 5 - 0 = 5.
        Tick(grid, 0);
        EXPECT_TRUE(Ticked(grid, 0));
        EXPECT_EQ(L"5", Cell(grid, 0, Grid::kColumnCount));
        EXPECT_EQ(L"5", Shown(grid, IDC_RECLAIM_ITEM_SELECTED));
        // The count is opened at once for a smaller one.
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(grid.m_hWnd, IDC_LIST_CELL_EDIT)));
        // A row can hold the total less what the other rows hold, 5 - 0 = 5, so the 7 is cut back
        // to 5.
        TypeCount(grid, 0, L"7");
        EXPECT_EQ(L"5", Cell(grid, 0, Grid::kColumnCount));
        // Less than a thousandth counts as nothing: the tick goes, the cell empties and the whole
        // 5 is free again.
        TypeCount(grid, 0, L"0,0005");
        EXPECT_FALSE(Ticked(grid, 0));
        EXPECT_EQ(L"", Cell(grid, 0, Grid::kColumnCount));
        EXPECT_EQ(L"0", Shown(grid, IDC_RECLAIM_ITEM_SELECTED));
        // A listed batch typed in again adds to it; a new one gets a row of its own.
        Insert(grid, L"B2", L"2");
        // 2 + 1.5 = 3.5 on the row that already lists B2. The comma is accepted on input, while
        // the cell shows a point.
        Insert(grid, L"B2", L"1,5");
        EXPECT_EQ(2, grid.GetRowCount());
        EXPECT_TRUE(Ticked(grid, 1));
        EXPECT_EQ(L"3.5", Cell(grid, 1, Grid::kColumnCount));
        // The number field is emptied after an insert, ready for the next one.
        EXPECT_EQ(L"", Shown(grid, IDC_RECLAIM_ITEM_NUMBER));
        // B7 is not on stock and is accepted all the same. Of the 9 pieces asked for it gets 5 -
        // 3.5 = 1.5.
        Insert(grid, L"B7", L"9");
        ASSERT_EQ(3, grid.GetRowCount());
        EXPECT_EQ(L"B7", Cell(grid, 2, Grid::kColumnNumber));
        EXPECT_EQ(L"1.5", Cell(grid, 2, Grid::kColumnCount));
        EXPECT_EQ(L"0", Shown(grid, IDC_RECLAIM_ITEM_REMAINING));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(grid.m_hWnd, IDC_RECLAIM_ITEM_INSERT)));
        Close(grid, IDCANCEL);
    });
    EXPECT_EQ(2, result);
    EXPECT_EQ((Items_{}), Items());
    // The choices stay in the grid until OK. After Cancel the item table has not even a pending
    // change.
    EXPECT_FALSE(g_dbfReclaimItem.IsChanged());
}

TEST_F(ReclaimItems, AnUntickedSavedItemGoesWithOkAndStaysWithCancel) {
    // Committed, so both runs below start from an item that is really saved.
    Reclaimed(L"B1", L"2");
    data.Commit();
    // Cancel has to come first: it leaves B1 in the table for the second run, where OK removes it.
    for (int command : {IDCANCEL, IDOK}) {
        // A new grid for each run, so its rows are loaded from the table and not left over from
        // the run before.
        Grid grid(2, L"RE1", L"BATCH");
        const INT_PTR result = Run(grid, [&] {
            // B1 appears once, as the reclaimed item, although it is also on stock; B2 is the
            // other row.
            ASSERT_EQ(2, grid.GetRowCount());
            EXPECT_TRUE(Ticked(grid, 0));
            EXPECT_EQ(L"2", Cell(grid, 0, Grid::kColumnCount));
            Tick(grid, 0);
            EXPECT_FALSE(Ticked(grid, 0));
            Close(grid, command);
        });
        EXPECT_EQ(command == IDOK ? 1 : 2, result);
        EXPECT_EQ(command == IDOK ? Items_{} : Items_{L"B1=2"}, Items());
    }
}

// Each saved item is written back to its own row, however the grid's rows were ordered.
TEST_F(ReclaimItems, OkWritesEachChangeToItsOwnRow) {
    // The rows are stored as B3, B1, B2 but shown with B1 first. If a grid row were taken for a
    // table row, the changes would land on the wrong items.
    Reclaimed(L"B3", L"1");
    Reclaimed(L"B1", L"1");
    Reclaimed(L"B2", L"1");
    data.Commit();
    Grid grid(5, L"RE1", L"BATCH");
    const INT_PTR result = Run(grid, [&] {
        ASSERT_EQ(3, grid.GetRowCount());  // the stock's B1 and B2 are reclaimed already
        EXPECT_EQ(L"B1", Cell(grid, 0, Grid::kColumnNumber));
        EXPECT_EQ(L"B2", Cell(grid, 1, Grid::kColumnNumber));
        // B1 loses its tick, which leaves 1 + 1 = 2 of the total of 5. Raising B2 to 2 makes 3,
        // and B9 takes the last 2, so no count is cut.
        Tick(grid, 0);
        TypeCount(grid, 1, L"2");
        Insert(grid, L"B9", L"2");
        Close(grid, IDOK);
    });
    EXPECT_EQ(1, result);
    // B1 is deleted, B2 changed, B3 untouched and B9 added, all by one OK.
    EXPECT_EQ((Items_{L"B2=2", L"B3=1", L"B9=2"}), Items());
}

TEST_F(ReclaimItems, AThirtyTwoCharacterBatchIsSavedWholeAndNotOfferedAgain) {
    const std::wstring batch = L"LOT-2026-12-18-ABCDEFGHIJKLMNOPQ";
    // Guards the test itself: with a shorter number it would no longer try the full length.
    ASSERT_EQ(32u, batch.size());
    OnStock(L"BATCH", batch.c_str());
    data.Commit();
    // The first run saves the batch, the second opens the grid again to see how it was stored.
    for (int run = 0; run < 2; ++run) {
        Grid grid(2, L"RE1", L"BATCH");
        const INT_PTR result = Run(grid, [&] {
            // Three rows in both runs. A number cut short on saving would no longer match the one
            // on stock, and the second run would list both, making four.
            ASSERT_EQ(3, grid.GetRowCount());
            const int row = run == 0 ? 2 : 0;  // once saved it comes first, as a reclaimed item
            EXPECT_EQ(batch, Cell(grid, row, Grid::kColumnNumber));
            EXPECT_EQ(run == 1, Ticked(grid, row));
            // The second run presses OK without a change, which must not add the item again.
            if (run == 0) Tick(grid, row);
            Close(grid, IDOK);
        });
        EXPECT_EQ(1, result);
    }
    CRecordsetMaster rows(&g_dbfReclaimItem);
    std::vector<std::wstring> saved;
    // Reads the whole item table without a filter, so a second copy of the batch would show up
    // here.
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) saved.push_back(rows.GetField(CDbfReclaimItem::kIdItem).GetText().Text());
    EXPECT_EQ((std::vector<std::wstring>{batch}), saved);
}

// The printer settings and the print folder of a printout shown in its preview.
struct PrintingInUse {
    // The settings are used through a pointer handed to SetFormSettings. The destructor takes the
    // pointer back before this member is destroyed.
    printfixtures::MemorySettings settings;
    explicit PrintingInUse(const std::wstring& folder) {
        printfixtures::g_printDir = folder;
        // The print folders now come from the fixture's function, so the protocol is written under
        // the test's own folder.
        g_pfnPrintConfigValue = &printfixtures::ConfigFolders;
        SetFormSettings(&settings);
        settings.FullSet();
        settings.Printing(L"Margins", L"00000000000000000000000000000000");
        settings.Printing(L"Width", L"80");
        settings.Printing(L"Height", L"66");
        g_currentUser.m_name = L"Novák";
    }
    // Runs when the test's body ends, before TearDown, and clears the global user name, the
    // settings and the folder function.
    ~PrintingInUse() {
        g_currentUser.m_name.Empty();
        SetFormSettings(nullptr);
        g_pfnPrintConfigValue = nullptr;
    }
};

// A reclamation as a representative makes it on screen: the client chosen, two batches ticked in
// the items grid, a replacement typed on the revaluation page, the protocol shown in the preview
// and the reclamation saved with OK.
TEST_F(ReclaimItems, AReclamationMadeOnScreenPrintsItsProtocolAndIsListed) {
    data.Row(g_dbfClient, {{"IDClient", L"K7"}, {"Name", L"Prodejna U Lípy"}, {"Street", L"Lipová 7"},
                           {"ZIP", L"60200"}, {"City", L"Brno"}, {"AddressType", L"D"}});
    data.Commit();
    PrintingInUse printing(data.Dir().Path() + L"\\print");
    OpenList();
    AddReclamation();
    const std::wstring id = driver.Text(General(), IDC_RECLAIM_ID);
    RunClientChooser(2, [&](HWND chooser, const std::vector<std::vector<std::wstring>>& rows, int) {
        // K7 is found by its text, so the order of the chooser's rows does not matter. The check
        // that it was found must come before its index is computed.
        const auto k7 = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return Holds(row, L"K7"); });
        ASSERT_NE(rows.end(), k7);
        // A double click on the row takes that client and closes the chooser.
        PostMessageW(chooser, CFormRecordsetFilter::kMsgCellDoubleClick, static_cast<WPARAM>(k7 - rows.begin()), 1);
    });
    EXPECT_NE(std::wstring::npos, driver.Text(General(), IDC_RECLAIM_CLIENT).find(L"Prodejna U Lípy"));
    TakeProduct(L"BATCH");
    TypeQuantity(L"2");
    // The click is queued and the grid's modal loop runs inside the pump, while the second
    // function works the grid.
    DriveWhile([&] { ASSERT_TRUE(driver.PostClick(GetDlgItem(General(), IDC_RECLAIM_ITEMS))); PumpPendingMessages(); },
               [&] {
                   HWND window = driver.WaitForWindow(nullptr, L"BATCH");
                   ASSERT_TRUE(window);
                   auto* grid = dynamic_cast<Grid*>(GridOfWindow(window));
                   ASSERT_TRUE(grid);
                   // The grid's total is the quantity typed on the general page, so that had to be
                   // entered before the grid was opened.
                   EXPECT_EQ(L"2", Shown(*grid, IDC_RECLAIM_ITEM_TOTAL));
                   // The first tick takes both pieces and would leave nothing for the second
                   // batch. Its count is therefore cut to 1, and the next tick gets the remaining
                   // 2 - 1 = 1.
                   Tick(*grid, 0);
                   TypeCount(*grid, 0, L"1");
                   Tick(*grid, 1);
                   EXPECT_EQ(L"2", Shown(*grid, IDC_RECLAIM_ITEM_SELECTED));
                   Close(*grid, IDOK);
               });
    ASSERT_EQ(1, list().m_detail.SelectPage(1, 0));
    PumpPendingMessages();
    // The page's handle is taken after the page has been selected.
    HWND reval = list().m_detail.m_reval.m_hWnd;
    // Choosing the product can set its price, and the exchange fills the controls from the record.
    // The price and pieces are typed after both, or they would be overwritten.
    list().m_detail.m_reval.SetProduct(CDbfReclaim::kIdProductSupply, CDbfReclaim::kPriceSupply, L"PLAIN");
    list().m_detail.m_reval.ExchangeData(0);
    ASSERT_TRUE(driver.SetText(GetDlgItem(reval, IDC_REVAL_PRICE_SUPPLY), L"12,5"));
    ASSERT_TRUE(driver.SetText(GetDlgItem(reval, IDC_REVAL_PCS_SUPPLY), L"2"));

    std::wstring previewed;
    // The preview is opened before OK, so the protocol is printed from a reclamation that has not
    // been saved yet.
    DriveWhile([&] { SendMessageW(list().m_detail.m_hWnd, WM_COMMAND, 74, 0); },
               [&] {
                   HWND preview = driver.WaitForWindow(nullptr, L"Náhled tisku");
                   ASSERT_TRUE(preview);
                   previewed = driver.Text(driver.FindChild(preview, L"Edit"));
                   PostMessageW(preview, WM_COMMAND, IDCANCEL, 0);
               });
    // The printed text has the client's name without its accent, Lipy for Lípy, while the page on
    // screen keeps it.
    EXPECT_NE(std::wstring::npos, previewed.find(L"Prodejna U Lipy"));
    // The preview's text is checked for one name; the printed file is compared with the stored
    // protocol.
    ExpectGolden(printfixtures::FileText(printfixtures::g_printDir + L"\\print_reclaim.txt"),
                 "reclaim_on_screen.txt");

    // The batches add up to the quantity, 1 + 1 = 2, so the detail closes without a refusal.
    Ok();
    EXPECT_EQ(&list(), g_activeForm);
    EXPECT_FALSE(g_dbfReclaim.IsChanged());
    EXPECT_FALSE(g_dbfReclaimItem.IsChanged());
    ASSERT_EQ(3, list().GetRowCount());
    std::vector<std::wstring> ids;
    for (int row = 0; row < 3; ++row) ids.push_back(ListCellText(list().m_list.m_hWnd, row, 0));
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), id));
    // Moves the shared recordset to the new reclamation by its number. The four checks below read
    // whichever row is current.
    ASSERT_TRUE(g_rsReclaim.Find(id.c_str(), ColumnKey(CDbfReclaim::kIdReclaim)));
    EXPECT_STREQ(L"K7", g_rsReclaim.GetField(CDbfReclaim::kIdClient).GetText().Text());
    EXPECT_STREQ(L"PLAIN", g_rsReclaim.GetField(CDbfReclaim::kIdProductSupply).GetText().Text());
    EXPECT_DOUBLE_EQ(12.5, g_rsReclaim.GetField(CDbfReclaim::kPriceSupply).GetDouble());
    EXPECT_DOUBLE_EQ(2, g_rsReclaim.GetField(CDbfReclaim::kPcsSupply).GetDouble());
    CRecordsetMaster items(&g_dbfReclaimItem);
    std::vector<std::wstring> saved;
    for (bool on = items.MoveFirst(); on; on = items.MoveNext())
        if (items.GetField(CDbfReclaimItem::kIdReclaim).GetText().Equals(id.c_str()))
            saved.push_back(std::wstring(items.GetField(CDbfReclaimItem::kIdItem).GetText().Text()) + L"=" +
                            std::to_wstring(items.GetField(CDbfReclaimItem::kCount).GetInt()));
    // Not sorted here: B1 and B2 are expected in the order in which the table holds them.
    EXPECT_EQ((std::vector<std::wstring>{L"B1=1", L"B2=1"}), saved);
    EXPECT_TRUE(boxes.Shown().empty());
}

// The revaluation page of a new reclamation.
class ReclaimRevaluation : public ReclaimWindows {
protected:
    // Takes the path a user takes, list, new reclamation, second page, so the tests start with an
    // unsaved row as the current one.
    void SetUp() override {
        ReclaimWindows::SetUp();
        OpenList();
        AddReclamation();
        ASSERT_EQ(1, list().m_detail.SelectPage(1, 0));
        PumpPendingMessages();
        ASSERT_TRUE(Reval() && IsWindowVisible(Reval()));
    }
    HWND Reval() const { return list().m_detail.m_reval.m_hWnd; }
    void Put(int id, const wchar_t* text) { ASSERT_TRUE(driver.SetText(GetDlgItem(Reval(), id), text)); }
    // The program clock moved on; the page's timer then fires as Windows would send it.
    void After(int ms, bool fire = true) {
        // The page compares the program's clock with the last key, so moving that clock replaces
        // real waiting. The timer message is then sent by hand; with fire false it is left to the
        // window's own timer.
        SalesData::AdvanceClock(ms);
        if (fire) SendMessageW(Reval(), WM_TIMER, CFormReclaimList::CFormDetail::CFormReval::kTotalsTimer, 0);
    }
    std::wstring Total() const { return driver.Text(Reval(), IDC_REVAL_TOTAL); }
};

TEST_F(ReclaimRevaluation, TotalsFollowHalfASecondAfterTheLastKey) {
    Put(IDC_REVAL_PRICE_ORIGINAL, L"100.5");
    Put(IDC_REVAL_PRICE_REVALUE, L"80");
    // Emptied so that a total seen later must have been computed after this point and not by the
    // two prices typed above.
    SetDlgItemTextW(Reval(), IDC_REVAL_TOTAL, L"");
    Put(IDC_REVAL_PCS, L"3");
    After(499);
    EXPECT_EQ(L"", Total());
    Put(IDC_REVAL_PCS, L"2");  // another key: the half second starts again
    // By now 998 ms have passed since the 3 was typed but 499 since the 2, and the total is still
    // empty.
    After(499);
    EXPECT_EQ(L"", Total());
    After(1);
    // The difference in price times the pieces: (100.5 - 80) * 2 = 41.00.
    EXPECT_EQ(L"41.00", Total());

    // Pieces are decimals, a comma as good as a point.
    Put(IDC_REVAL_PCS, L"2,5");
    After(500);
    // (100.5 - 80) * 2.5 = 51.25.
    EXPECT_EQ(L"51.25", Total());

    Put(IDC_REVAL_PCS_SUPPLY, L"3");
    Put(IDC_REVAL_PRICE_SUPPLY, L"10");
    Put(IDC_REVAL_PCS_SUPPLY2, L"2");
    Put(IDC_REVAL_PRICE_SUPPLY2, L"5.5");
    After(500);
    // Both replacements together: 3 * 10 + 2 * 5.5 = 41.00. It equals the earlier total by chance
    // and stands in a field of its own.
    EXPECT_EQ(L"41.00", driver.Text(Reval(), IDC_REVAL_SUPPLY_TOTAL));

    // With the window's own timer: the total appears once the clock has moved on.
    Put(IDC_REVAL_PCS, L"1");
    After(500, false);
    // Messages have to be pumped while waiting, or the timer would not be delivered. The field
    // still shows 51.25 at first, so 20.50 can only come from the new quantity of 1.
    EXPECT_TRUE(WaitFor([&] {
        PumpPendingMessages();
        return Total() == L"20.50";
    }));
}

TEST_F(ReclaimRevaluation, AReplacementTakesTheParentsPriceAndUntickingItClearsOnlyItsProduct) {
    // A client without a list of its own: the replacement's price comes from its parent's.
    data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"L1"}});
    // The price is reached in steps: client CH has no list, its parent PAR has L1, and L1 gives
    // PLAIN 12.5.
    data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"L1"}, {"IDProduct", L"PLAIN"}, {"PriceUnit", L"12.5"}});
    data.Row(g_dbfClient, {{"IDClient", L"PAR"}, {"IDPriceList", L"L1"}});
    data.Row(g_dbfClient, {{"IDClient", L"CH"}, {"IDParent", L"PAR"}});
    data.Commit();
    ASSERT_TRUE(g_rsReclaim.IsOnRow());
    // The client must be in the record before SetProduct, which looks up the price for it.
    g_rsReclaim.GetField(CDbfReclaim::kIdClient).SetText(L"CH");
    list().m_detail.m_reval.SetProduct(CDbfReclaim::kIdProductSupply, CDbfReclaim::kPriceSupply, L"PLAIN");
    list().m_detail.m_reval.ExchangeData(0);
    std::wstring price = driver.Text(Reval(), IDC_REVAL_PRICE_SUPPLY);
    // Compared as a number, so the way the page formats the price does not matter.
    EXPECT_DOUBLE_EQ(12.5, ParseDouble(price.data())) << price;
    Put(IDC_REVAL_PRICE_SUPPLY, L"10");
    Put(IDC_REVAL_PCS_SUPPLY, L"3");
    // The typed price and pieces go from the controls to the record with 1 and come back with 0.
    // The tick and the product number must survive the round trip.
    list().m_detail.m_reval.ExchangeData(1);
    list().m_detail.m_reval.ExchangeData(0);
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(Reval(), IDC_REVAL_HAS_SUPPLY, BM_GETCHECK, 0, 0));
    EXPECT_EQ(L"PLAIN", driver.Text(Reval(), IDC_REVAL_SUPPLY_ID));
    ASSERT_TRUE(driver.Click(Reval(), IDC_REVAL_HAS_SUPPLY));
    PumpPendingMessages();
    EXPECT_EQ(BST_UNCHECKED, SendDlgItemMessageW(Reval(), IDC_REVAL_HAS_SUPPLY, BM_GETCHECK, 0, 0));
    EXPECT_EQ(L"", driver.Text(Reval(), IDC_REVAL_SUPPLY_ID));
    ASSERT_TRUE(g_rsReclaim.IsOnRow());
    EXPECT_TRUE(g_rsReclaim.GetField(CDbfReclaim::kIdProductSupply).GetText().IsEmpty());
    // Unticking empties the product in the record but keeps the typed price of 10 and the 3
    // pieces.
    EXPECT_DOUBLE_EQ(10, g_rsReclaim.GetField(CDbfReclaim::kPriceSupply).GetDouble());
    EXPECT_DOUBLE_EQ(3, g_rsReclaim.GetField(CDbfReclaim::kPcsSupply).GetDouble());
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"reclaim_reval.bmp").DistinctColours(), 3u);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
