// The reclamations in their windows: the global list, a new reclamation made
// and saved from it, the checks that keep the detail open, and the opening of
// one reclamation by its number.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "documents/FormReclaimList.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/ReclaimIds.h"
#include "tables/DocumentTables.h"
#include "tables/VisitTables.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

class ReclaimWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Client(L"C1");
        data.Product(L"PLAIN");
        data.Product(L"BATCH", L"B");
        data.Row(g_dbfVisit, {{"IDClient", L"C1"}});
        data.Commit();
        CRecordsetMaster visits(&g_dbfVisit);
        ASSERT_TRUE(visits.MoveFirst());
        visit = visits.GetField(0).GetText();
        data.Row(g_dbfReclaim, {{"IDReclaim", L"RE-OLD"}, {"IDVisit", visit.Text()}, {"IDClient", L"C1"}, {"ReclaimPcs", L"1"}});
        data.Row(g_dbfReclaim, {{"IDReclaim", L"RE-OTHER"}, {"IDClient", L"C2"}, {"ReclaimPcs", L"1"}});
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        list().m_idVisit.Empty();
        list().m_idClient.Empty();
    }
    void TearDown() override {
        for (CFormWnd* form : {static_cast<CFormWnd*>(&list().m_detail), static_cast<CFormWnd*>(&list()),
                               static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        g_rsReclaim.SetCriteria(-1, nullptr, 0, true);
        g_rsReclaim.FreeSortSlot(-1);
    }
    static CFormReclaimList& list() { return g_formReclaimList; }
    HWND General() const { return list().m_detail.m_general.m_hWnd; }
    void OpenList() {
        ASSERT_EQ(1, frame.Navigate(&list(), 0, nullptr));
        PumpPendingMessages();
    }
    void AddReclamation() {
        SendMessageW(list().m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdAdd, 0);
        PumpPendingMessages();
        ASSERT_TRUE(General() && IsWindowVisible(General()));
    }
    // A product as the picker would return it.
    void TakeProduct(const wchar_t* id) {
        list().m_detail.m_general.SetProduct(id);
        list().m_detail.m_general.ExchangeData(0);
    }
    void TypeQuantity(const wchar_t* text) { ASSERT_TRUE(driver.SetText(GetDlgItem(General(), IDC_RECLAIM_PCS), text)); }
    void Ok() {
        SendMessageW(list().m_detail.m_hWnd, WM_COMMAND, IDOK, 0);
        PumpPendingMessages();
    }

    SalesData data;
    CString visit;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
};

// One test reads the list view: the list form makes its window once per run.
TEST_F(ReclaimWindows, ANewReclamationIsCheckedSavedListedAndOpenedByNumber) {
    OpenList();
    HWND view = list().m_list.m_hWnd;
    ASSERT_TRUE(view);
    const std::vector<std::wstring> titles = ListColumnTitles(view);
    ASSERT_EQ(12u, titles.size());
    EXPECT_EQ(L"Reklamace", titles[0]);
    EXPECT_EQ(L"Město", titles[11]);
    ASSERT_EQ(2, list().GetRowCount());

    AddReclamation();
    const std::wstring id = driver.Text(General(), IDC_RECLAIM_ID);
    EXPECT_EQ(L"RE", id.substr(0, 2));
    EXPECT_EQ(L"Vyberte zákazníka", driver.Text(General(), IDC_RECLAIM_CLIENT));
    EXPECT_EQ(L"Vyberte produkt", driver.Text(General(), IDC_RECLAIM_PRODUCT));
    TakeProduct(L"PLAIN");
    EXPECT_EQ(L"PLAIN", driver.Text(General(), IDC_RECLAIM_PRODUCT));
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"reclaim_detail.bmp").DistinctColours(), 3u);

    // Below a thousandth nothing is reclaimed: the detail stays open on the quantity.
    TypeQuantity(L"0.0009");
    Ok();
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Zadejte počet reklamované množství", boxes.Shown()[0].text);
    EXPECT_TRUE(IsWindowVisible(General()));
    EXPECT_EQ(GetDlgItem(General(), IDC_RECLAIM_PCS), GetFocus());
    EXPECT_TRUE(g_dbfReclaim.IsChanged());

    TypeQuantity(L"0.001");
    SendDlgItemMessageW(General(), IDC_RECLAIM_WARRANTY, BM_SETCHECK, BST_CHECKED, 0);
    Ok();
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(&list(), g_activeForm);
    EXPECT_FALSE(g_dbfReclaim.IsChanged());  // saved
    ASSERT_EQ(3, list().GetRowCount());
    std::vector<std::wstring> ids;
    for (int row = 0; row < 3; ++row) ids.push_back(ListCellText(view, row, 0));
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), id));
    CRecordsetMaster rows(&g_dbfReclaim);
    ASSERT_TRUE(rows.MoveLast());
    EXPECT_STREQ(id.c_str(), rows.GetField(CDbfReclaim::kIdReclaim).GetText().Text());
    EXPECT_STREQ(L"PLAIN", rows.GetField(CDbfReclaim::kIdProduct).GetText().Text());
    EXPECT_DOUBLE_EQ(0.001, rows.GetField(CDbfReclaim::kReclaimPcs).GetDouble());
    EXPECT_DOUBLE_EQ(1, rows.GetField(CDbfReclaim::kWarranty).GetDouble());

    // The cash desk opens one reclamation: the list then shows its visit and client only.
    EXPECT_EQ(0, list().ShowRecord(L"RE-NONE"));
    EXPECT_TRUE(list().m_idClient.IsEmpty());
    ASSERT_EQ(1, list().ShowRecord(L"RE-OLD"));
    PumpPendingMessages();
    EXPECT_STREQ(visit.Text(), list().m_idVisit.Text());
    EXPECT_STREQ(L"C1", list().m_idClient.Text());
    ASSERT_EQ(1, list().GetRowCount());
    EXPECT_EQ(&list(), g_activeForm);
    EXPECT_EQ(L"RE-OLD", ListCellText(list().m_list.m_hWnd, 0, 0));
    // A new reclamation there belongs to that visit and client, which cannot be changed.
    AddReclamation();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(General(), IDC_RECLAIM_CHOOSE_CLIENT)));
    ASSERT_TRUE(g_rsReclaim.IsOnRow());
    EXPECT_STREQ(visit.Text(), g_rsReclaim.GetField(CDbfReclaim::kIdVisit).GetText().Text());
    EXPECT_STREQ(L"C1", g_rsReclaim.GetField(CDbfReclaim::kIdClient).GetText().Text());
}

TEST_F(ReclaimWindows, BatchesThatDoNotAddUpKeepTheDetailOpen) {
    OpenList();
    AddReclamation();
    const std::wstring id = driver.Text(General(), IDC_RECLAIM_ID);
    TakeProduct(L"BATCH");
    for (const wchar_t* batch : {L"B1", L"B2"})
        data.Row(g_dbfReclaimItem, {{"IDReclaim", id.c_str()}, {"IDProduct", L"BATCH"}, {"IDItem", batch}, {"Count", L"2"}});
    TypeQuantity(L"5");
    Ok();
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Množství nesouhlasí s celkovým počtem sériových čísel nebo šarží.", boxes.Shown()[0].text);
    EXPECT_TRUE(IsWindowVisible(General()));
    TypeQuantity(L"4");
    Ok();
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(&list(), g_activeForm);
    EXPECT_FALSE(g_dbfReclaim.IsChanged());
    EXPECT_FALSE(g_dbfReclaimItem.IsChanged());
}

// The revaluation page of a new reclamation.
class ReclaimRevaluation : public ReclaimWindows {
protected:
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
        SalesData::AdvanceClock(ms);
        if (fire) SendMessageW(Reval(), WM_TIMER, CFormReclaimList::CFormDetail::CFormReval::kTotalsTimer, 0);
    }
    std::wstring Total() const { return driver.Text(Reval(), IDC_REVAL_TOTAL); }
};

TEST_F(ReclaimRevaluation, TotalsFollowHalfASecondAfterTheLastKey) {
    Put(IDC_REVAL_PRICE_ORIGINAL, L"100.5");
    Put(IDC_REVAL_PRICE_REVALUE, L"80");
    SetDlgItemTextW(Reval(), IDC_REVAL_TOTAL, L"");
    Put(IDC_REVAL_PCS, L"3");
    After(499);
    EXPECT_EQ(L"", Total());
    Put(IDC_REVAL_PCS, L"2");  // another key: the half second starts again
    After(499);
    EXPECT_EQ(L"", Total());
    After(1);
    EXPECT_EQ(L"41.00", Total());

    // Pieces are decimals, a comma as good as a point.
    Put(IDC_REVAL_PCS, L"2,5");
    After(500);
    EXPECT_EQ(L"51.25", Total());

    Put(IDC_REVAL_PCS_SUPPLY, L"3");
    Put(IDC_REVAL_PRICE_SUPPLY, L"10");
    Put(IDC_REVAL_PCS_SUPPLY2, L"2");
    Put(IDC_REVAL_PRICE_SUPPLY2, L"5.5");
    After(500);
    EXPECT_EQ(L"41.00", driver.Text(Reval(), IDC_REVAL_SUPPLY_TOTAL));

    // With the window's own timer: the total appears once the clock has moved on.
    Put(IDC_REVAL_PCS, L"1");
    After(500, false);
    EXPECT_TRUE(WaitFor([&] {
        PumpPendingMessages();
        return Total() == L"20.50";
    }));
}

TEST_F(ReclaimRevaluation, UntickingAReplacementClearsOnlyItsProduct) {
    list().m_detail.m_reval.SetProduct(CDbfReclaim::kIdProductSupply, CDbfReclaim::kPriceSupply, L"PLAIN");
    list().m_detail.m_reval.ExchangeData(0);
    Put(IDC_REVAL_PRICE_SUPPLY, L"10");
    Put(IDC_REVAL_PCS_SUPPLY, L"3");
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
    EXPECT_DOUBLE_EQ(10, g_rsReclaim.GetField(CDbfReclaim::kPriceSupply).GetDouble());
    EXPECT_DOUBLE_EQ(3, g_rsReclaim.GetField(CDbfReclaim::kPcsSupply).GetDouble());
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"reclaim_reval.bmp").DistinctColours(), 3u);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
