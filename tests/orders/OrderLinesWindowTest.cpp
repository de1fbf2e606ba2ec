// The lines page of the order document in its window: the computed cells,
// which cells may be edited, deleting with renumbering, the delivered
// quantity check before a close, the scanned-code entry with its questions,
// and the quick-entry settings that answer them.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/Replication.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "orders/FormOrderDetail.h"
#include "orders/FormOrderLineDetail.h"
#include "orders/FormOrderLines.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/FormTimedMessage.h"
#include "orders/ModOrder.h"
#include "orders/OrderDocumentSteps.h"
#include "orders/QuickEntryChecks.h"
#include "stock/ModStock.h"
#include "resources/OrderPrintIds.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tests/orders/OrderWorld.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

using Line = CDbfOrderDetail;

void QuickEntry(SettingsInUse& settings, const wchar_t* key, const wchar_t* value) {
    settings.store.values[CMemorySettings::Key(CFormQuickEntrySettings::kSettingsPath, key)] = value;
}

class OrderLines : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        ModPriceList().ContextDate = CDateTime();
        ModPriceList().ContextPriceList.Empty();
        RegisterQuickEntryChecks(&QuickEntrySettingsChecks());
        // Warnings and refusals close themselves at once.
        QuickEntry(settings, L"MessageTimeLimit", L"50");
        data.Row(g_dbfVAT, {{"IDVAT", L"1"}, {"PercentVAT", L"21"}});
        data.Client(L"K1");
        for (const auto& [id, flags] : {std::pair{L"P", L""}, {L"Q", L""}, {L"SER", L"S"}, {L"BAT", L"BX"}})
            data.Row(g_dbfProduct, {{"IDProduct", id}, {"Name", id}, {"Code", id}, {"Flags", flags}, {"IDVAT", L"1"}});
        data.Row(g_dbfStock, {{"IDStock", L"SKL"}, {"Type", L"L"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"P"}, {"StockPcs", L"5"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"SER"}, {"StockPcs", L"3"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"BAT"}, {"StockPcs", L"10"}});
        for (const wchar_t* serial : {L"S1", L"S2", L"S3"})
            data.Row(g_dbfStockItem, {{"IDStock", L"SKL"}, {"IDProduct", L"SER"}, {"IDItem", serial}, {"StockPcs", L"1"}});
        data.Row(g_dbfStockItem, {{"IDStock", L"SKL"}, {"IDProduct", L"BAT"}, {"IDItem", L"L1"}, {"StockPcs", L"10"},
                                  {"Expiration", L"31.12.2027"}});
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"C1"}, {"Name", L"Základní"}});
        data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"D10"}, {"Name", L"Sleva 10"},
                                  {"Coefficient", L"10"}});
        data.Row(g_dbfPriceList, {{"IDType", L"A"}, {"IDPriceList", L"A1"}, {"Name", L"Jarní akce"},
                                  {"DateStart", L"1.3.2026"}, {"DateEnd", L"31.3.2026"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"OUT"}, {"Options", L"NO"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"OUTE"}, {"Options", L"NOE"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"OUTER"}, {"Options", L"NOER"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"NONE"}, {"Options", L"NN"}});
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        for (CFormWnd* form : {static_cast<CFormWnd*>(&detail()), static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        g_rsOrder.SetCriteria(-1, nullptr, 0, true);
        g_rsOrder.FreeSortSlot(-1);
        OrderModule().SetContext(L"", L"", L"", L"", L"", L"", CDateTime::Zero());
        RegisterQuickEntryChecks(nullptr);
    }
    static CFormOrderDetail& detail() { return g_formOrderDetail; }
    static CFormOrderLines& lines() { return OrderLinesForm(); }

    void Header(const wchar_t* type, SalesData::Values more = {}) {
        data.Row(g_dbfOrder, {{"IDOrder", L"D1"}, {"IDClient", L"K1"}, {"IDOrderType", type}, {"IDPriceList", L"C1"}});
        if (more.size()) {
            CRecordsetMaster rows(&g_dbfOrder);
            ASSERT_TRUE(rows.MoveFirst());
            for (const auto& [name, text] : more) rows.GetField(SalesData::ColumnOf(g_dbfOrder, name)).SetText(text);
            ASSERT_TRUE(rows.Update());
        }
    }
    void AddLine(const wchar_t* product, SalesData::Values more = {}) {
        CRecordsetMaster rows(&g_dbfOrderDetail);
        ASSERT_TRUE(rows.AddNew());
        rows.GetField(Line::kIdOrder).SetText(L"D1");
        rows.GetField(Line::kIdClient).SetText(L"K1");
        rows.GetField(Line::kIdProduct).SetText(product);
        rows.GetField(Line::kLine).SetInt(++m_lines);
        for (const auto& [name, text] : more) rows.GetField(SalesData::ColumnOf(g_dbfOrderDetail, name)).SetText(text);
        ASSERT_TRUE(rows.Update());
        data.Touch(g_dbfOrderDetail);
    }
    // Opens D1 for editing on the lines page.
    void Open() {
        data.Commit();
        (void)StockModule().SelectStock(L"SKL", 1);
        ASSERT_EQ(1, detail().OpenOrder(L"D1", 1));
        PumpPendingMessages();
        ShowLines();
    }
    void ShowLines() {
        for (int i = 0; i < detail().GetPageCount(); ++i)
            if (detail().GetPage(i) && detail().GetPage(i)->form == &lines()) (void)detail().SelectPage(i, 0);
        PumpPendingMessages();
    }
    void ShowHeader() {
        (void)detail().SelectPage(0, 0);
        PumpPendingMessages();
    }
    // The grid row of the product's line; -1 when none.
    int RowOf(const wchar_t* product) {
        for (int row = 0; row < lines().GetRowCount(); ++row)
            if (lines().MoveToRow(&lines().Cursor(), row) &&
                lines().Cursor().GetField(Line::kIdProduct).GetText().Equals(product))
                return row;
        return -1;
    }
    std::wstring Cell(const wchar_t* product, int column) {
        const int row = RowOf(product);
        if (row < 0 || !lines().MoveToRow(&lines().Cursor(), row)) return L"no row";
        return lines().CellText(lines().Cursor(), column).Text();
    }
    // The position of a descriptor column in the list; a column not shown is named by its negative number.
    int Position(int column) {
        for (int p = 0; p < lines().m_columns.m_count; ++p)
            if (lines().m_columns.PositionToColumn(p) == column) return p;
        return -column;
    }
    double Ordered(const wchar_t* product) {
        CRecordsetMaster rows(&g_dbfOrderDetail);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(Line::kIdProduct).GetText().Equals(product)) return rows.GetField(Line::kOrderPcs).GetDouble();
        return -1;
    }
    std::vector<std::wstring> Items() {
        std::vector<std::wstring> out;
        CRecordsetMaster rows(&g_dbfOrderDetailItem);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            out.push_back(std::wstring(rows.GetField(CDbfOrderDetailItem::kIdItem).GetText().Text()) + L"=" +
                          std::to_wstring(static_cast<int>(rows.GetField(CDbfOrderDetailItem::kCount).GetDouble())));
        return out;
    }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> out;
        for (const ShownMessageBox& box : boxes.Shown()) out.push_back(box.text);
        return out;
    }
    int Scan(const wchar_t* code) { return lines().OnScannedCode(code); }

    SettingsInUse settings;
    MessageBoxRecorder boxes;
    SalesData data;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
    int m_lines = 0;
};

TEST_F(OrderLines, TheComputedCellsShowStockPricesAndActionsAndStayEmptyWhereNothingIsKnown) {
    Header(L"OUT");
    AddLine(L"P", {{"OrderPcs", L"2"}, {"UnitPrice", L"12.5"}, {"Base", L"25"}, {"TotalVAT", L"5.25"},
                   {"IDDiscount", L"D10"}, {"IDAction", L"A1"}});
    AddLine(L"Q", {{"OrderPcs", L"0"}, {"UnitPrice", L"20"}, {"IDDiscount", L"GONE"}, {"IDAction", L"OLD"}});
    AddLine(L"SER", {{"OrderPcs", L"0"}, {"UnitPrice", L"20"}, {"IDDiscount", L"D10"}});
    Open();
    ASSERT_EQ(3, lines().GetRowCount());
    const struct {
        const wchar_t* product;
        int column;
        const wchar_t* text;
    } cases[] = {
        {L"P", CFormOrderLines::kColDiscount, L"Sleva 10"},
        {L"Q", CFormOrderLines::kColDiscount, L"GONE"},            // the list is gone: its ID
        {L"P", CFormOrderLines::kColPriceBase, L"12.50/25.00"},
        {L"P", CFormOrderLines::kColTotal, L"30.25"},
        {L"P", CFormOrderLines::kColDiscounted, L"12.50"},          // 25 / 2
        {L"Q", CFormOrderLines::kColDiscounted, L"20.00"},          // nothing ordered, the list gone: 20
        {L"SER", CFormOrderLines::kColDiscounted, L"18.00"},        // nothing ordered: 20 less 10 %
        {L"P", CFormOrderLines::kColMobile, L"5"},
        {L"P", CFormOrderLines::kColCentral, L""},                 // no central stock row
        {L"Q", CFormOrderLines::kColMobile, L""},                  // no row on the mobile stock
        {L"P", CFormOrderLines::kColAvailable, L"5"},
        {L"Q", CFormOrderLines::kColAvailable, L""},               // exactly 0 available
        {L"P", CFormOrderLines::kColAction, L"Jarní akce"},
        {L"P", CFormOrderLines::kColActionStart, L"1.3.2026"},
        {L"P", CFormOrderLines::kColActionEnd, L"31.3.2026"},
        {L"Q", CFormOrderLines::kColAction, L"OLD"},               // the action is gone: its ID
        {L"Q", CFormOrderLines::kColActionStart, L""},
        {L"SER", CFormOrderLines::kColAction, L""},                // no action: nothing
        {L"SER", CFormOrderLines::kColActionEnd, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.column) + L" " + c.product);
        EXPECT_EQ(c.text, Cell(c.product, c.column));
    }
    EXPECT_GE(driver.SaveScreenshot(frame.m_hWnd, L"order_lines.bmp").DistinctColours(), 3u);
}

TEST_F(OrderLines, TheDeliveredCellIsEditedOnlyWithAStockMovementWithoutOptionEAndNeverForSerials) {
    const struct {
        const wchar_t* type;
        const wchar_t* product;
        int editable;
    } cases[] = {
        {L"OUT", L"P", 1}, {L"OUTE", L"P", 0}, {L"NONE", L"P", 0}, {L"OUT", L"SER", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.type) + L" " + c.product);
        CRecordsetMaster headers(&g_dbfOrder);
        if (headers.MoveFirst()) {
            headers.GetField(CDbfOrder::kIdOrderType).SetText(c.type);
            ASSERT_TRUE(headers.Update());
            data.Touch(g_dbfOrder);
        } else {
            Header(c.type);
            AddLine(L"P", {{"OrderPcs", L"2"}});
            AddLine(L"SER", {{"OrderPcs", L"0"}});
        }
        ShowHeader();
        Open();
        const int row = RowOf(c.product);
        ASSERT_GE(row, 0);
        EXPECT_EQ(c.editable, lines().BeginCellEdit(row, Position(CFormOrderLines::kColDelivered), nullptr));
        lines().EndCellEdit(false);
    }
}

TEST_F(OrderLines, DeletingLinesRenumbersTheRestAndTheTotalFollows) {
    Header(L"NONE");
    AddLine(L"P", {{"OrderPcs", L"1"}, {"UnitPrice", L"10"}, {"Base", L"10"}});
    AddLine(L"Q", {{"OrderPcs", L"1"}, {"UnitPrice", L"20"}, {"Base", L"20"}});
    AddLine(L"SER", {{"OrderPcs", L"1"}, {"UnitPrice", L"30"}, {"Base", L"30"}});
    Open();
    lines().RecalcAndReload();
    EXPECT_EQ(L"60.00", std::wstring(lines().TotalText().Text()));
    boxes.Script({IDYES});
    lines().ClearSelection();
    ListView_SetItemState(lines().m_list.m_hWnd, RowOf(L"P"), LVIS_SELECTED, LVIS_SELECTED);
    SendMessageW(lines().m_hWnd, WM_COMMAND, CFormRecordsetFilter::kCmdDelete, 0);
    PumpPendingMessages();
    boxes.Forget();
    EXPECT_EQ(L"50.00", std::wstring(lines().TotalText().Text()));
    std::vector<std::wstring> numbered;
    CRecordsetMaster rows(&g_dbfOrderDetail);
    for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
        numbered.push_back(std::wstring(rows.GetField(Line::kIdProduct).GetText().Text()) + L"#" +
                           rows.GetField(Line::kLine).GetText().Text());
    EXPECT_EQ((std::vector<std::wstring>{L"Q#1", L"SER#2"}), numbered);
}

TEST_F(OrderLines, AShortLineUnderOptionEStopsACloseOrAsksWithOptionR) {
    const struct {
        const wchar_t* type;
        int answer;
        int result;
        const wchar_t* text;
    } cases[] = {
        {L"OUTER", IDYES, 1, L"Požadované množství některého produktu neodpovídá dodanému množství, mám pokračovat?"},
        {L"OUTER", IDNO, 0, L"Požadované množství některého produktu neodpovídá dodanému množství, mám pokračovat?"},
        {L"OUTE", IDOK, 0, L"Dodané množství neodpovídá počtu kusů, nastavte znovu počet kusů. Nebo některá z položek "
                           L"obsahuje sériová čísla. Ta je třeba nastavit."},
        {L"OUT", 0, 1, nullptr},
    };
    Header(L"OUTER");
    AddLine(L"P", {{"OrderPcs", L"3"}, {"DeliveredPcs", L"2"}});
    data.Commit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CModOrder& module = OrderModule();
        module.SetContext(nullptr, L"K1", nullptr, L"D1", L"C1", nullptr, CDateTime::Zero());
        CRecordsetMaster types(&g_dbfOrderType);
        ASSERT_TRUE(types.Find(c.type, ColumnKey(CDbfOrderType::kIdOrderType)));
        module.ApplyOrderType(types.GetField(CDbfOrderType::kOptions).GetText().Text(), nullptr, nullptr, nullptr);
        if (c.answer) boxes.Script({c.answer});
        EXPECT_EQ(c.result, orderdoc::CheckDeliveredQuantities(frame.m_hWnd) ? 1 : 0);
        EXPECT_EQ(c.text ? std::vector<std::wstring>{c.text} : std::vector<std::wstring>{}, Texts());
        boxes.Clear();
    }
}

TEST_F(OrderLines, ScanningTheSameCodeAgainAddsWithoutAskingUntilThePageIsEnteredAgain) {
    QuickEntry(settings, L"ItemsExist", L"2");
    Header(L"NONE");
    AddLine(L"P", {{"OrderPcs", L"1"}});
    Open();
    boxes.Script({IDYES});
    EXPECT_EQ(1, Scan(L"P"));
    EXPECT_EQ(1, Scan(L"P"));
    EXPECT_EQ(3, Ordered(L"P"));
    EXPECT_EQ(std::vector<std::wstring>{L"Zboží je již do dokladu přidáno. Přidat položku do dokladu ?"}, Texts());
    boxes.Clear();
    ShowHeader();
    ShowLines();
    boxes.Script({IDNO});
    EXPECT_EQ(0, Scan(L"P"));
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(3, Ordered(L"P"));
}

TEST_F(OrderLines, ScannedSerialNumbersTakeOneEachAndAreRefusedTwiceOrWhenNotOnStock) {
    Header(L"OUT");
    Open();
    EXPECT_EQ(1, Scan(L"(01)SER(21)S1"));
    EXPECT_EQ(1, Ordered(L"SER"));
    EXPECT_EQ(std::vector<std::wstring>{L"S1=1"}, Items());
    // The same serial number again.
    EXPECT_EQ(0, Scan(L"(01)SER(21)S1"));
    EXPECT_EQ(std::vector<std::wstring>{L"Sériové číslo je již do dokladu přidáno!"}, Texts());
    boxes.Clear();
    // A serial number the stock does not know.
    EXPECT_EQ(0, Scan(L"(01)SER(21)S9"));
    EXPECT_EQ(std::vector<std::wstring>{L"Sériové číslo / šarže S9 není registrované na skladě!"}, Texts());
    boxes.Clear();
    EXPECT_EQ(1, Scan(L"(01)SER(21)S2"));
    EXPECT_EQ(2, Ordered(L"SER"));
}

TEST_F(OrderLines, AScannedSerialWithACountAsksToTakeOneAndABatchWithAnotherExpiryIsRefused) {
    Header(L"OUT");
    Open();
    boxes.Script({IDNO});
    EXPECT_EQ(0, Scan(L"(01)SER(21)S1(30)3"));
    EXPECT_EQ(std::vector<std::wstring>{L"Sériové číslo musí mít množství pouze 1. Upravit?"}, Texts());
    EXPECT_EQ(-1, Ordered(L"SER"));
    boxes.Clear();
    boxes.Script({IDYES});
    EXPECT_EQ(1, Scan(L"(01)SER(21)S1(30)3"));
    boxes.Forget();
    EXPECT_EQ(1, Ordered(L"SER"));
    EXPECT_EQ(0, Scan(L"(01)BAT(17)280101(10)L1(30)2"));
    EXPECT_EQ(std::vector<std::wstring>{L"Šarže má zadánu jinou expiraci, než je skladem."}, Texts());
    EXPECT_EQ(-1, Ordered(L"BAT"));
}

TEST_F(OrderLines, AProductNotListedForTheClientIsRefusedWhateverTheReactions) {
    data.Row(g_dbfClient, {{"IDClient", L"K2"}, {"ProductList", L"1"}});
    data.Listing(L"K2", L"Q");
    data.Row(g_dbfOrder, {{"IDOrder", L"D1"}, {"IDClient", L"K2"}, {"IDOrderType", L"NONE"}, {"IDPriceList", L"C1"}});
    Open();
    EXPECT_EQ(0, Scan(L"P"));
    EXPECT_EQ(-1, Ordered(L"P"));
    EXPECT_TRUE(boxes.Shown().empty());  // a timed message, no box
    EXPECT_EQ(1, Scan(L"Q"));
}

// ---- The quick-entry settings ------------------------------------------------------------------

TEST_F(OrderLines, QuickEntrySettingsDefaultAndTheDefaultQuantityRisesToTheProductsStep) {
    CFormQuickEntrySettings quick;
    settings.store.values.erase(CMemorySettings::Key(CFormQuickEntrySettings::kSettingsPath, L"MessageTimeLimit"));
    EXPECT_EQ(0, quick.GetItem());
    EXPECT_EQ(1, quick.GetPcs());
    EXPECT_EQ(5000, quick.GetMessageTimeLimit());
    EXPECT_EQ(0, quick.GetItemsExist());
    EXPECT_EQ(0, quick.GetStockPcsAskType());
    EXPECT_EQ(1, quick.AskByCheckType(frame.m_hWnd, quick.GetItemsExist(), 1686, 1687, 0, 0));
    EXPECT_DOUBLE_EQ(1, quick.GetDefaultPcs(nullptr));
    data.Row(g_dbfProduct, {{"IDProduct", L"SIX"}, {"AddOrderPcs", L"6"}});
    data.Row(g_dbfProduct, {{"IDProduct", L"HALF"}, {"AddOrderPcs", L"0.5"}});
    data.Commit();
    const struct {
        const wchar_t* pcs;
        const wchar_t* product;
        double quantity;
    } cases[] = {
        {L"0", nullptr, 1}, {L"1", L"SIX", 6}, {L"10", L"SIX", 12}, {L"2", L"HALF", 2}, {L"3", L"P", 3},
    };
    for (const auto& c : cases) {
        QuickEntry(settings, L"Pcs", c.pcs);
        EXPECT_DOUBLE_EQ(c.quantity, quick.GetDefaultPcs(c.product)) << c.pcs;
    }
}

TEST_F(OrderLines, AWarningForAShortageClosesItselfAndTheLineIsAdded) {
    QuickEntry(settings, L"StockPcsAskType", L"1");
    QuickEntry(settings, L"MessageTimeLimit", L"300");
    Header(L"OUT");
    Open();
    const DWORD start = GetTickCount();
    EXPECT_EQ(1, Scan(L"(01)P(30)7"));
    EXPECT_GE(GetTickCount() - start, 250u);  // the warning stood for its time
    EXPECT_EQ(7, Ordered(L"P"));
}

TEST_F(OrderLines, TheSettingsFormShowsSecondsAndStoresMilliseconds) {
    QuickEntry(settings, L"MessageTimeLimit", L"2500");
    QuickEntry(settings, L"ItemsDuplicated", L"3");
    CFormQuickEntrySettings form;
    ASSERT_TRUE(form.CreateModeless(&frame, nullptr));
    (void)form.ExchangeData(0);
    EXPECT_EQ(L"2", driver.Text(form.m_hWnd, 1177));
    EXPECT_EQ(L"1", driver.Text(form.m_hWnd, 1106));
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(form.m_hWnd, 1188)));
    EXPECT_TRUE(driver.IsChecked(GetDlgItem(form.m_hWnd, 1168)));
    SetDlgItemTextW(form.m_hWnd, 1177, L"3");
    CheckDlgButton(form.m_hWnd, 1168, BST_UNCHECKED);
    CheckDlgButton(form.m_hWnd, 1170, BST_CHECKED);
    (void)form.ExchangeData(1);
    CFormQuickEntrySettings read;
    EXPECT_EQ(3000, read.GetMessageTimeLimit());
    EXPECT_EQ(2, read.GetItem());
    EXPECT_EQ(3, read.GetItemsDuplicated());
    DestroyWindow(form.m_hWnd);
}

}  // namespace

TEST_F(OrderLines, TheLineDetailLocksTheDiscountOfANoDiscountLineAndTheDeliveredQuantityUnderOptionE) {
    struct Case {
        const wchar_t* type;
        const wchar_t* noDiscount;
        bool discount, delivered;
    } cases[] = {{L"OUT", L"0", true, true}, {L"OUT", L"1", false, true}, {L"OUTE", L"0", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.type) + L" " + c.noDiscount);
        CRecordsetMaster headers(&g_dbfOrder);
        if (headers.MoveFirst()) {
            headers.GetField(CDbfOrder::kIdOrderType).SetText(c.type);
            ASSERT_TRUE(headers.Update());
            data.Touch(g_dbfOrder);
            CRecordsetMaster rows(&g_dbfOrderDetail);
            ASSERT_TRUE(rows.MoveFirst());
            rows.GetField(Line::kNoDiscount).SetText(c.noDiscount);
            ASSERT_TRUE(rows.Update());
            data.Touch(g_dbfOrderDetail);
        } else {
            Header(c.type);
            AddLine(L"P", {{"OrderPcs", L"2"}, {"NoDiscount", c.noDiscount}, {"Comment", L"ráno"}});
        }
        ShowHeader();
        Open();
        lines().ClearSelection();
        ListView_SetItemState(lines().m_list.m_hWnd, RowOf(L"P"), LVIS_SELECTED, LVIS_SELECTED);
        SendMessageW(lines().m_hWnd, WM_COMMAND, CFormOrderLines::kCmdLineDetail, 0);
        PumpPendingMessages();
        CFormOrderLines::CFormDetail& page = OrderLineDetailForm();
        ASSERT_NE(nullptr, page.m_hWnd);
        EXPECT_TRUE(boxes.Shown().empty()) << "no longer a message that it is missing";
        EXPECT_EQ(L"P", driver.Text(page.m_hWnd, IDC_LD_PRODUCT));
        EXPECT_EQ(c.discount, IsWindowEnabled(GetDlgItem(page.m_hWnd, IDC_LD_DISCOUNT)) != FALSE);
        EXPECT_EQ(c.delivered, IsWindowEnabled(GetDlgItem(page.m_hWnd, IDC_LD_DELIVERED_PCS)) != FALSE);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page.m_hWnd, IDC_LD_ORDER_PCS)));
        // A changed comment is the line's once the page is left with OK.
        driver.SetText(GetDlgItem(page.m_hWnd, IDC_LD_COMMENT), L"večer");
        SendMessageW(page.m_hWnd, WM_COMMAND, IDOK, 0);
        PumpPendingMessages();
        CRecordsetMaster rows(&g_dbfOrderDetail);
        ASSERT_TRUE(rows.MoveFirst());
        EXPECT_EQ(L"večer", std::wstring(rows.GetField(Line::kComment).GetText().Text()));
        if (page.m_hWnd) DestroyWindow(page.m_hWnd);
        PumpPendingMessages();
    }
}
