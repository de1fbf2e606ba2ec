// The settings page of the proposals' number series, shown in the property
// frame under Xvfb over a small sales database: it shows the stored series,
// what a person types is stored, and the next proposal is numbered from it;
// and the order close's way of reading the transfer series without a window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "database/SettingValue.h"
#include "framework/PropertyFrame.h"
#include "stock/StockProposalPage.h"
#include "tables/StockTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

using Proposal = CModStock::CStockProposal;
using Page = Proposal::CPropertyPage;

// What the property frame is opened over: an object offering the one page.
struct ProposalSettings : IDependentObjects {
    int EnumDependents(int kind, void** out, int extra) override {
        if (kind != kPropertyPages) return IDependentObjects::EnumDependents(kind, out, extra);
        PageDescriptor* page = NextPageDescriptor();
        *page = PageDescriptor{0, 0, [] { return static_cast<CFormWnd*>(NewStockProposalPropertyPage()); }, this, 0};
        if (out) out[0] = page;
        return 1;
    }
};

std::wstring Stored(const wchar_t* key) { return CSettingValue(Proposal::kSettingsPath, key).GetString().Text(); }

class ProposalPage : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TAB_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        data.Row(g_dbfStock, {{"IDStock", L"ST"}, {"Type", L"L"}});
        data.Row(g_dbfStock, {{"IDStock", L"GS"}, {"Type", L"S"}});
        data.Commit();
    }
    MessageBoxRecorder boxes;
    SalesData data;
};

TEST_F(ProposalPage, ShowsTheSeriesAndStoresWhatIsTyped) {
    ASSERT_TRUE(CSettingValue(Proposal::kSettingsPath, Proposal::kKeyStockIn).SetString(L"NS#J3"));
    ASSERT_TRUE(CSettingValue(Proposal::kSettingsPath, Proposal::kKeyMoveOrder).SetString(L"PR#J4"));
    ProposalSettings object;
    INT_PTR result = 0;
    DriveWhile([&] { result = ShowProperties(nullptr, &object, 0); },
               [&] {
                   WindowDriver driver;
                   HWND frame = driver.WaitForWindow(nullptr, L"Nastavení");
                   ASSERT_NE(nullptr, frame);
                   HWND stockIn = nullptr, move = nullptr, moveOrder = nullptr;
                   ASSERT_TRUE(driver.WaitUntil([&] {
                       stockIn = FindById(frame, Page::kIdStockIn);
                       return stockIn && IsWindowVisible(stockIn);
                   }));
                   move = FindById(frame, Page::kIdMove);
                   moveOrder = FindById(frame, Page::kIdMoveOrder);
                   ASSERT_TRUE(move && moveOrder);
                   // Stored series as they are; a missing one empty, not its default.
                   EXPECT_EQ(L"NS#J3", driver.Text(stockIn));
                   EXPECT_EQ(L"", driver.Text(move));
                   EXPECT_EQ(L"PR#J4", driver.Text(moveOrder));
                   EXPECT_TRUE(driver.SetText(stockIn, L""));
                   EXPECT_TRUE(driver.Type(stockIn, L"NP#J2"));
                   EXPECT_TRUE(driver.Type(move, L"PS#J3"));
                   EXPECT_TRUE(driver.SetText(moveOrder, L""));
                   const Screenshot shot = driver.SaveScreenshot(frame, L"stock_proposal_page.bmp");
                   EXPECT_GT(shot.DarkPixelsIn(move), 0u) << "the typed series is not drawn";
                   PostMessageW(frame, WM_COMMAND, IDOK, 0);
                   driver.WaitUntilGone(frame);
               },
               20000);
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(L"NP#J2", Stored(Proposal::kKeyStockIn));
    EXPECT_EQ(L"PS#J3", Stored(Proposal::kKeyMove));
    EXPECT_EQ(L"", Stored(Proposal::kKeyMoveOrder));
    EXPECT_TRUE(boxes.Shown().empty());

    // The next proposals are numbered from what was typed.
    CModStock& docs = StockDocumentsModule();
    EXPECT_EQ(L"NP01", std::wstring(Proposal(Proposal::kStockIn, &docs, nullptr, nullptr).DocumentId.Text()));
    EXPECT_EQ(L"PS001", std::wstring(Proposal(Proposal::kMove, &docs, nullptr, nullptr).DocumentId.Text()));
}

// The order close makes the page without showing it, only to read the transfer series.
TEST_F(ProposalPage, TheTransferSeriesIsReadWithoutAWindow) {
    Page* page = NewStockProposalPropertyPage();
    ASSERT_NE(nullptr, page);
    CString out(L"old");
    EXPECT_EQ(L"", std::wstring(page->GetTemplateStockMoveOrder(out).Text()));
    EXPECT_EQ(L"", std::wstring(out.Text()));
    ASSERT_TRUE(CSettingValue(Proposal::kSettingsPath, Proposal::kKeyMoveOrder).SetString(L"PR#J4"));
    EXPECT_EQ(L"PR#J4", std::wstring(page->GetTemplateStockMoveOrder(out).Text()));
    EXPECT_EQ(L"PR#J4", std::wstring(out.Text()));
    EXPECT_EQ(L"PR#J4", std::wstring(page->m_templateStockMoveOrder.Text()));
    delete page;
}

}  // namespace
