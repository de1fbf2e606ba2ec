// The client list and the chooser in their windows, driven as a person would:
// the list in the main frame (scanning, the client's orders, a new client),
// the property page of its settings, and the chooser run modally.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ModUserField.h"
#include "clients/ClientGrid.h"
#include "clients/ClientLinks.h"
#include "clients/FormClientDetail.h"
#include "clients/FormClientList.h"
#include "clients/FormClientSelect.h"
#include "database/SettingValue.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "resources/ClientIds.h"
#include "tables/ListLookups.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// The function given to SetRejectionSound captures nothing and so cannot reach a fixture member;
// the count lives out here and SetUp sets it back to zero.
int g_rejections = 0;

// The order list as the client list sees it once the orders module is there.
class OrderList : public IOrderListLink {
public:
    void SetClient(const wchar_t*, const wchar_t* idClient, const wchar_t*) override {
        clients.push_back(idClient ? idClient : L"");
    }
    bool ShowOrderList() override {
        ++shown;
        return true;
    }
    std::vector<std::wstring> clients;
    int shown = 0;
};

// The list, the card and ClientListCursor are globals shared by the tests, so SetUp brings the
// list to a known state and TearDown closes the windows and resets the cursor.
class ClientWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        RegisterListLookups();
        InstallUserFieldBindings();
        // Answers 1 to whatever right is asked for, so no result here depends on the user's
        // rights. It is a global and is cleared again in TearDown.
        g_pfnUserHasRights = [](const wchar_t*) { return 1; };
        g_rejections = 0;
        SetRejectionSound([] { ++g_rejections; });
        // The second character of the ID decides the parent: K3 gets K1, while K1 and K2 get an
        // empty one.
        for (const wchar_t* id : {L"K1", L"K2", L"K3"})
            data.Row(g_dbfClient, {{"IDClient", id}, {"IDParent", id[1] == L'3' ? L"K1" : L""}, {"Name", id},
                                   {"AddressType", L"D"}});
        data.Commit();
        // The list object survives from test to test, so a column order of its own is dropped
        // before the titles are compared, and its rows are read again after the Commit.
        g_formClientList.m_columns.DropPrivateOrder();
        g_formClientList.Reload();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        RegisterOrderListLink(&orders);
    }
    // Closes the card and the list before the frame they are shown in. A test may have opened
    // neither, hence the checks of the handles.
    void TearDown() override {
        RegisterOrderListLink(nullptr);
        SetRejectionSound(nullptr);
        if (g_formClientDetail.m_hWnd) DestroyWindow(g_formClientDetail.m_hWnd);
        if (g_formClientList.m_hWnd) DestroyWindow(g_formClientList.m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        g_pfnUserHasRights = nullptr;
        app.ExitInstance(0);
        ClientListCursor.SetCriteria(-1, nullptr, 0, true);
        ClientListCursor.FreeSortSlot(-1);
    }

    static HWND List() { return g_formClientList.m_list.m_hWnd; }
    static std::vector<int> Selected(HWND list) {
        std::vector<int> rows;
        // LVM_GETNEXTITEM searches after the row it is given, so -1 starts at the top and each hit
        // is the next starting point. With rows 0 and 2 selected it yields 0, 2 and then -1, which
        // ends the loop.
        for (int r = -1; (r = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, r, LVNI_SELECTED))) >= 0;) rows.push_back(r);
        return rows;
    }
    static void Select(HWND list, std::initializer_list<int> rows) {
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED;
        // Row -1 stands for all rows: with the mask set and the state zero, this clears the
        // selection first, so afterwards exactly the given rows are selected. The focus is not in
        // the mask and stays where it was.
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED;
        for (int r : rows) SendMessageW(list, LVM_SETITEMSTATE, r, reinterpret_cast<LPARAM>(&state));
    }

    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
    OrderList orders;
};

TEST_F(ClientWindows, ListScansOpensOrdersAndAddsClients) {
    ASSERT_EQ(1, frame.Navigate(&g_formClientList, 0, nullptr));
    PumpPendingMessages();
    HWND list = List();
    ASSERT_TRUE(list);
    const std::vector<std::wstring> titles = ListColumnTitles(list);
    // Must stop the test when it fails, as taking the first four titles of a shorter list would
    // read past its end.
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ((std::vector<std::wstring>{L"ID", L"Název", L"Ulice", L"Město"}),
              std::vector<std::wstring>(titles.begin(), titles.begin() + 4));
    ASSERT_EQ(3, g_formClientList.GetRowCount());

    // A scanned ID selects and focuses its row; an unknown code leaves the selection alone.
    g_formClientList.OnCommand(CFormWnd::kCmdScannedText, reinterpret_cast<LPARAM>(L"K2"));
    // The row is looked up and not assumed, so the test does not depend on how the list is sorted.
    const int row = g_formClientList.FindListRow(L"K2");
    EXPECT_EQ(std::vector<int>{row}, Selected(list));
    EXPECT_EQ(row, static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
    g_formClientList.OnCommand(CFormWnd::kCmdScannedText, reinterpret_cast<LPARAM>(L"K9"));
    // A count of one after both scans also shows that the known ID "K2" raised no rejection.
    EXPECT_EQ(1, g_rejections);
    EXPECT_EQ(std::vector<int>{row}, Selected(list));

    // The client's orders: with one row the order list gets the client and is shown; with two nothing.
    const int k3 = g_formClientList.FindListRow(L"K3");
    Select(list, {k3});
    SendMessageW(g_formClientList.m_hWnd, WM_COMMAND, CFormClientList::kCmdClientOrders, 0);
    EXPECT_EQ(std::vector<std::wstring>{L"K3"}, orders.clients);
    // The parent comes from the row of K3, which is why that client was given K1 as its parent.
    EXPECT_EQ(L"K1", std::wstring(LastOrderListClient().idParent.Text()));
    EXPECT_EQ(1, orders.shown);
    Select(list, {0, 1});
    SendMessageW(g_formClientList.m_hWnd, WM_COMMAND, CFormClientList::kCmdClientOrders, 0);
    // The count is still one: with two rows selected the command does not even pass on an empty
    // client.
    EXPECT_EQ(1u, orders.clients.size());

    // A new client gets its generated ID at once and opens in the client card.
    SendMessageW(g_formClientList.m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
    PumpPendingMessages();
    ASSERT_EQ(4, g_formClientList.GetRowCount());
    // The new row is the last one, index 3 after the original three. Just the start of the ID is
    // compared, because the rest is generated from the template; the default "CL#R2#J3" begins
    // with "CL".
    const std::wstring id = g_formClientList.GetCellText(3, 0, 1)->Text();
    EXPECT_TRUE(id.rfind(L"CL", 0) == 0) << id;
    ASSERT_TRUE(g_formClientDetail.m_hWnd && IsWindowVisible(g_formClientDetail.m_hWnd));
    EXPECT_EQ(id, std::wstring(ClientListCursor.GetField(7).GetText().Text()));
    // Cancel leaves the card although the new client has no name yet; its row is not kept.
    boxes.Script({IDNO});
    // The scripted No answers the question asked on leaving, so the card closes and the list
    // becomes the active form again.
    SendMessageW(g_formClientDetail.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    PumpPendingMessages();
    EXPECT_EQ(&g_formClientList, g_activeForm);
    // The ID was kept in a copy before the card closed, so the missing row can still be searched
    // for.
    EXPECT_FALSE(ClientListCursor.Find(id.c_str(), ColumnKey(7)));

    // Leaving the card and the list clears the order list's client.
    SendMessageW(g_formClientList.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    PumpPendingMessages();
    // Leaving may clear the client more than once, so the test fixes the first and the last entry
    // but not the number of them.
    ASSERT_GE(orders.clients.size(), 2u);
    EXPECT_EQ(L"", orders.clients.back());
    EXPECT_EQ(L"K3", orders.clients[0]);
}

TEST_F(ClientWindows, PropertyPageEditsTheSharedSettings) {
    // Loads the stored settings into the list first, so the page starts from the defaults checked
    // below.
    g_formClientList.PersistSettings(0);
    INT_PTR result = 0;
    // The dialog blocks inside the first function; the second one finds the page through one of
    // its controls, changes it and posts OK.
    DriveWhile([&] { result = ShowProperties(&frame, &g_formClientList, 2); },
               [&] {
                   HWND numeric = nullptr;
                   ASSERT_TRUE(driver.WaitUntil([&] {
                       HWND top = driver.Find(nullptr, nullptr);
                       numeric = top ? FindById(top, IDC_CLIENT_NUMERIC_IDS) : nullptr;
                       return numeric != nullptr;
                   }));
                   HWND page = GetParent(numeric);
                   EXPECT_FALSE(driver.IsChecked(numeric));
                   EXPECT_EQ(L"CL#R2#J3", driver.Text(page, IDC_CLIENT_ID_TEMPLATE));
                   EXPECT_TRUE(driver.Click(numeric));
                   EXPECT_TRUE(driver.Click(page, IDC_CLIENT_ONLY_BRANCHES));
                   EXPECT_TRUE(driver.SetText(GetDlgItem(page, IDC_CLIENT_ID_TEMPLATE), L"ZK#J5"));
                   PostMessageW(GetAncestor(page, GA_ROOT), WM_COMMAND, IDOK, 0);
               });
    EXPECT_EQ(IDOK, result);
    const wchar_t* path = L"Forms\\form_client_list";
    EXPECT_EQ(1, CSettingValue(path, L"IDClientNumeric").GetInt());
    EXPECT_EQ(1, CSettingValue(path, L"SelectOnlyBranches").GetInt());
    EXPECT_STREQ(L"ZK#J5", CSettingValue(path, L"IDTemplate").GetString().Text());
    // The field is set to 0 so that the 1 expected at the end can come from nowhere but the stored
    // setting. It is the chooser that loads it, which shows that it shares the list's settings.
    g_formClientList.m_numericIds = 0;
    CFormClientSelect chooser(1, 0);
    chooser.PersistSettings(0);
    EXPECT_EQ(1, g_formClientList.m_numericIds);
}

TEST_F(ClientWindows, SingleChooserEndsOnADoubleClickOrCountsOkWithoutARowAsCancel) {
    {
        // Each run has a scope of its own, so the first chooser and its window are gone before the
        // second one, with the same title, is looked for.
        CFormClientSelect chooser(1, 0);
        INT_PTR result = 0;
        DriveWhile([&] { result = chooser.RunModalOverMainWindow(); },
                   [&] {
                       HWND window = driver.WaitForWindow(nullptr, L"Výběr zákazníka");
                       ASSERT_TRUE(window);
                       // The rows must be there before the last one can be double-clicked, so the
                       // driver waits for all three and not just for the window.
                       ASSERT_TRUE(driver.WaitUntil([&] { return chooser.GetRowCount() == 3; }));
                       // Zpět and OK show above the search combos, and the list starts below them.
                       RECT bar = {}, combo = {}, list = {};
                       GetWindowRect(chooser.CommandBar().m_hWnd, &bar);
                       GetWindowRect(GetDlgItem(window, IDC_CLIENT_SEARCH_TYPE), &combo);
                       GetWindowRect(chooser.m_list.m_hWnd, &list);
                       EXPECT_TRUE(IsWindowVisible(chooser.CommandBar().m_hWnd));
                       EXPECT_GE(combo.top, bar.bottom);
                       EXPECT_GE(list.top, combo.bottom);
                       // Three rows make the last index 2, the value expected in m_chosenRow after
                       // the dialog has closed.
                       const int row = static_cast<int>(SendMessageW(chooser.m_list.m_hWnd, LVM_GETITEMCOUNT, 0, 0)) - 1;
                       PostMessageW(window, CFormRecordsetFilter::kMsgCellDoubleClick, row, 1);
                   });
        // A choice returns 1 and leaves m_clients on the chosen row, so the caller can still read
        // the client's ID from it once the window is gone.
        EXPECT_EQ(1, result);
        ASSERT_TRUE(chooser.m_clients.IsOnRow());
        EXPECT_EQ(2, chooser.m_chosenRow);
        EXPECT_FALSE(chooser.m_clients.GetField(7).GetText().IsEmpty());
    }
    {
        CFormClientSelect chooser(1, 0);
        INT_PTR result = 0;
        DriveWhile([&] { result = chooser.RunModalOverMainWindow(); },
                   [&] {
                       HWND window = driver.WaitForWindow(nullptr, L"Výběr zákazníka");
                       ASSERT_TRUE(window);
                       // No row has been selected, so OK has nothing to return; the result must be
                       // 2 and not the 1 of a real choice.
                       PostMessageW(window, WM_COMMAND, IDOK, 0);
                   });
        EXPECT_EQ(2, result);
    }
    // Covers both runs: OK without a row ends the chooser silently, with no message to the user.
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
