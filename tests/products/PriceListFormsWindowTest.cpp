// The price-list detail forms in their windows: a header refuses a list as
// its own base and undoes the choice, a new list proposes its identifier and
// warns when it is left empty, the discount detail has only its header, and
// a scanned code selects the row of its product.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/Criteria.h"
#include "database/Replication.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "products/FormPriceListDetail.h"
#include "resources/PriceListIds.h"
#include "tables/SharedRecordsets.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// Each test drives live windows. SetUp commits sample products and lists, starts the application
// and shows a main frame. Open then puts the shared form cursor on one list and navigates the
// frame to a detail form. The detail forms, that cursor and the main and active form pointers are
// globals that outlive a test, so TearDown has to destroy the windows and reset the rest. The
// tests act on controls by window messages and read message boxes from the recorder.
class PriceListWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        data.Row(g_dbfProduct, {{"IDProduct", L"X1"}, {"Name", L"Mléko"}, {"Code", L"8590001"}});
        data.Row(g_dbfProduct, {{"IDProduct", L"X2"}, {"Name", L"Chléb"}, {"Code", L"8590002"}});
        // V gets B as its base and B gets none, so a detail opened on V has an earlier choice to
        // go back to.
        for (const wchar_t* id : {L"B", L"V"})
            data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", id}, {"Name", id},
                                      {"IDPriceListBase", id[0] == L'V' ? L"B" : L""}});
        data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"D1"}, {"Name", L"Sleva"}});
        // Only V has priced rows, one for each product, hence the two rows the scan test counts.
        for (const wchar_t* product : {L"X1", L"X2"})
            data.Row(g_dbfPriceListDetail, {{"IDPriceList", L"V"}, {"IDProduct", product}, {"PriceUnit", L"10"}});
        data.Commit();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Both globals point at a member of the fixture, so TearDown must clear them before the
        // frame object is gone.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    // GoogleTest runs this even after a failed ASSERT in SetUp, so each handle is tested first.
    // That also skips the detail form a test did not open. The details go before the frame they
    // were shown in.
    void TearDown() override {
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formPriceListDetail), static_cast<CFormWnd*>(&g_formDiscountDetail)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // Open leaves its criterion for the kind on this cursor, which would otherwise still
        // narrow the lists in the next test.
        SharedPriceListFormCursor.SetCriteria(-1, nullptr, 0, true);
        SharedPriceListFormCursor.FreeSortSlot(-1);
    }
    // Shows the detail form on the list of the kind with this identifier.
    void Open(CFormWnd& detail, const wchar_t* kind, const wchar_t* id) {
        // Criteria from an earlier use are dropped first, so only the kind limits the walk below.
        replication::ResetRecordsetCriteria(SharedPriceListFormCursor, true);
        SharedPriceListFormCursor.SetCriteria(CDbfPriceList::kIdType, std::make_unique<CCriteriaString>(kind), 0, false);
        bool found = false;
        // A match ends the loop without another MoveNext, so the cursor stays on the list found
        // and the form opens on it. Looking for V, a row B is compared, fails and is stepped over.
        for (bool on = SharedPriceListFormCursor.MoveFirst(true); on && !found; )
            if (!(found = SharedPriceListFormCursor.GetField(CDbfPriceList::kIdPriceList).GetText().Equals(id)))
                on = SharedPriceListFormCursor.MoveNext(true);
        // A failed ASSERT here leaves only Open, and the calling test goes on, so the callers
        // check the header window or the selected page before using it.
        ASSERT_TRUE(found) << "no list";
        ASSERT_EQ(1, frame.Navigate(&detail, 128, nullptr));
        PumpPendingMessages();
    }

    // Members are destroyed in reverse order: the frame first and the data last, after all that
    // may still read it.
    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
};

TEST_F(PriceListWindows, AListCannotBeItsOwnBaseAndTheChoiceIsUndone) {
    Open(g_formPriceListDetail, L"P", L"V");
    HWND header = g_formPriceListDetail.m_detail.m_hWnd;
    ASSERT_TRUE(header);
    HWND combo = GetDlgItem(header, IDC_PRICE_LIST_BASE);
    const LRESULT base = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // The start index -1 searches from the first entry. If B were not selected now, the later
    // check for the undone choice would prove nothing.
    ASSERT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"B")), base);
    const LRESULT itself = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"V"));
    ASSERT_GE(itself, 0);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(itself), 0);
    // CB_SETCURSEL does not notify the parent, so the test sends the selection change itself, as a
    // user's click would cause it.
    SendMessageW(header, WM_COMMAND, MAKEWPARAM(IDC_PRICE_LIST_BASE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));

    ASSERT_EQ(1u, boxes.Shown().size());
    // Position 0 means the text begins with this sentence; what follows it is left open.
    EXPECT_EQ(0u, boxes.Shown()[0].text.find(L"Virtuální ceník nemůže být založen sám na sobě."));
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), boxes.Shown()[0].type);
    EXPECT_EQ(base, SendMessageW(combo, CB_GETCURSEL, 0, 0));
    // The identifier of a stored list cannot be typed over.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(header, IDC_PRICE_LIST_ID)));
}

TEST_F(PriceListWindows, ANewListProposesItsIdentifierAndWarnsWhenItIsLeftEmpty) {
    data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L""}, {"Name", L"Nový"}});
    data.Commit();
    Open(g_formPriceListDetail, L"P", L"");
    HWND header = g_formPriceListDetail.m_detail.m_hWnd;
    ASSERT_TRUE(header);
    HWND id = GetDlgItem(header, IDC_PRICE_LIST_ID);
    // The proposal is there as soon as the form opens, without a message, and the box stays
    // enabled, unlike that of the stored list V.
    EXPECT_EQ(L"PL001", WindowDriver().Text(id));
    EXPECT_TRUE(IsWindowEnabled(id));
    EXPECT_TRUE(boxes.Shown().empty());

    // Setting the text moves no focus, so the warning needs the EN_KILLFOCUS sent by hand.
    SetWindowTextW(id, L"");
    SendMessageW(header, WM_COMMAND, MAKEWPARAM(IDC_PRICE_LIST_ID, EN_KILLFOCUS), reinterpret_cast<LPARAM>(id));
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Nejprve musíte vyplnit ID ceníku.", boxes.Shown()[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONWARNING), boxes.Shown()[0].type);
}

TEST_F(PriceListWindows, TheDiscountDetailHasOnlyItsHeader) {
    Open(g_formDiscountDetail, L"D", L"D1");
    EXPECT_EQ(1, TabCtrl_GetItemCount(g_formDiscountDetail.MainControl()));
    HWND header = g_formDiscountDetail.m_detail.m_hWnd;
    // Without this check a missing header would make both GetDlgItem calls below return null, and
    // they would pass for the wrong reason.
    ASSERT_TRUE(header);
    EXPECT_FALSE(GetDlgItem(header, IDC_PRICE_LIST_BASE));
    EXPECT_FALSE(GetDlgItem(header, IDC_PRICE_LIST_UPDATE));
    EXPECT_EQ(L"Sleva", WindowDriver().Text(header, IDC_PRICE_LIST_NAME));
}

TEST_F(PriceListWindows, AScannedCodeSelectsTheRowOfItsProduct) {
    Open(g_formPriceListDetail, L"P", L"V");
    ASSERT_EQ(1, g_formPriceListDetail.SelectPage(1, 0));
    PumpPendingMessages();
    CFormPriceListDetailBase::CFormList& rows = g_formPriceListDetail.m_list;
    ASSERT_TRUE(rows.m_hWnd);
    ASSERT_EQ(2, rows.GetRowCount());
    const int row = rows.SelectScannedProduct(L"8590002");
    ASSERT_GE(row, 0);
    // The row number depends on the list's order, so the test reads the product back through a
    // second recordset instead of expecting a fixed index.
    CRecordset at(&SharedPriceListRowCursor);
    ASSERT_TRUE(rows.MoveToRow(&at, row));
    EXPECT_STREQ(L"X2", at.GetField(CDbfPriceListDetail::kIdProduct).GetText().Text());
    // Searching from -1 gives the first selected item, so the returned row and the selection in
    // the control must agree.
    EXPECT_EQ(row, static_cast<int>(SendMessageW(rows.m_list.m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)));
    // No product has this code, and -1 tells the caller so.
    EXPECT_EQ(-1, rows.SelectScannedProduct(L"0000000"));
}

}  // namespace
