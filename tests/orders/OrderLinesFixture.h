// The order document opened on its lines page over a small sales world: a client, four
// products (plain, plain, serial, batch) with their stock, price, discount and action lists, and
// order types with and without stock movement. Shared by the lines and the proposal tests.
#pragma once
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
#include "orders/FormOrderLines.h"
#include "orders/FormQuickEntrySettings.h"
#include "orders/FormTimedMessage.h"
#include "orders/ModOrder.h"
#include "orders/OrderDocumentSteps.h"
#include "orders/QuickEntryChecks.h"
#include "stock/ModStock.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/StockTables.h"
#include "tests/orders/OrderWorld.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace orderlinestest {

using Line = CDbfOrderDetail;

// Writes one quick-entry setting as text straight into the in-memory store. A second call with the
// same key replaces the first value, which is how a test overrides the time limit that SetUp puts
// there.
inline void QuickEntry(SettingsInUse& settings, const wchar_t* key, const wchar_t* value) {
    settings.store.values[CMemorySettings::Key(CFormQuickEntrySettings::kSettingsPath, key)] = value;
}

// SetUp builds the rows and the main window but opens no order. A test first writes its rows with
// Header and AddLine and then calls Open, which commits them. Tests that work without the document
// window call data.Commit() themselves.
class OrderLines : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        // The price list context is shared between tests, so a date or list left by an earlier one
        // must not decide the prices here.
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
        // Q gets no row on purpose of contrast: it is the product whose stock is unknown, while
        // the other three have 5, 3 and 10 pieces.
        data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"P"}, {"StockPcs", L"5"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"SER"}, {"StockPcs", L"3"}});
        data.Row(g_dbfStockDetail, {{"IDStock", L"SKL"}, {"IDProduct", L"BAT"}, {"StockPcs", L"10"}});
        // The item rows add up to the stock rows above: three serial numbers of one piece make the
        // 3 of SER, and batch L1 carries all 10 of BAT.
        for (const wchar_t* serial : {L"S1", L"S2", L"S3"})
            data.Row(g_dbfStockItem, {{"IDStock", L"SKL"}, {"IDProduct", L"SER"}, {"IDItem", serial}, {"StockPcs", L"1"}});
        data.Row(g_dbfStockItem, {{"IDStock", L"SKL"}, {"IDProduct", L"BAT"}, {"IDItem", L"L1"}, {"StockPcs", L"10"},
                                  {"Expiration", L"31.12.2027"}});
        // Price, discount and action lists share this table and are told apart by IDType. An ID
        // without a row here stands for a list that no longer exists.
        data.Row(g_dbfPriceList, {{"IDType", L"P"}, {"IDPriceList", L"C1"}, {"Name", L"Základní"}});
        data.Row(g_dbfPriceList, {{"IDType", L"D"}, {"IDPriceList", L"D10"}, {"Name", L"Sleva 10"},
                                  {"Coefficient", L"10"}});
        data.Row(g_dbfPriceList, {{"IDType", L"A"}, {"IDPriceList", L"A1"}, {"Name", L"Jarní akce"},
                                  {"DateStart", L"1.3.2026"}, {"DateEnd", L"31.3.2026"}});
        // The first three types differ in the letters E and R alone, so a test can compare the
        // effect of one option at a time.
        data.Row(g_dbfOrderType, {{"IDOrderType", L"OUT"}, {"Options", L"NO"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"OUTE"}, {"Options", L"NOE"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"OUTER"}, {"Options", L"NOER"}});
        data.Row(g_dbfOrderType, {{"IDOrderType", L"NONE"}, {"Options", L"NN"}});
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Both globals point at a member of this fixture, so TearDown has to clear them before the
        // frame is destroyed.
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        // The document goes before the main frame. The handles are tested because a test may never
        // have opened the document, and TearDown also runs after a failed ASSERT in SetUp.
        for (CFormWnd* form : {static_cast<CFormWnd*>(&detail()), static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The order recordset and the order module are global and would otherwise carry this
        // test's order into the next one.
        g_rsOrder.SetCriteria(-1, nullptr, 0, true);
        g_rsOrder.FreeSortSlot(-1);
        OrderModule().SetContext(L"", L"", L"", L"", L"", L"", CDateTime::Zero());
        RegisterQuickEntryChecks(nullptr);
    }
    static CFormOrderDetail& detail() { return g_formOrderDetail; }
    static CFormOrderLines& lines() { return OrderLinesForm(); }

    // Writes order D1. The extra columns are set afterwards on the first row of the order table,
    // so D1 has to be that first row.
    void Header(const wchar_t* type, SalesData::Values more = {}) {
        data.Row(g_dbfOrder, {{"IDOrder", L"D1"}, {"IDClient", L"K1"}, {"IDOrderType", type}, {"IDPriceList", L"C1"}});
        if (more.size()) {
            CRecordsetMaster rows(&g_dbfOrder);
            ASSERT_TRUE(rows.MoveFirst());
            for (const auto& [name, text] : more) rows.GetField(SalesData::ColumnOf(g_dbfOrder, name)).SetText(text);
            ASSERT_TRUE(rows.Update());
        }
    }
    // Appends a line to D1 with the next line number, starting at 1. Nothing is calculated here,
    // so a test that needs Base or TotalVAT passes them itself.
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
        // The stock is already selected and the rows are committed at this point. The messages
        // posted by opening are handled before the page is changed.
        ASSERT_EQ(1, detail().OpenOrder(L"D1", 1));
        PumpPendingMessages();
        ShowLines();
    }
    void ShowLines() {
        // The page is found by its form and not by a fixed index, and empty page slots are
        // skipped.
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
        // The search moves the form's own cursor and leaves it on the row found. With two lines of
        // one product the first one wins.
        for (int row = 0; row < lines().GetRowCount(); ++row)
            if (lines().MoveToRow(&lines().Cursor(), row) &&
                lines().Cursor().GetField(Line::kIdProduct).GetText().Equals(product))
                return row;
        return -1;
    }
    std::wstring Cell(const wchar_t* product, int column) {
        const int row = RowOf(product);
        // The text "no row" equals no expected cell, so an absent line cannot pass for an empty
        // cell.
        if (row < 0 || !lines().MoveToRow(&lines().Cursor(), row)) return L"no row";
        return lines().CellText(lines().Cursor(), column).Text();
    }
    // The position of a descriptor column in the list; a column not shown is named by its negative number.
    int Position(int column) {
        for (int p = 0; p < lines().m_columns.m_count; ++p)
            if (lines().m_columns.PositionToColumn(p) == column) return p;
        return -column;
    }
    // Reads the table and not the grid, so it sees what was saved. It gives the first line of the
    // product, and -1 when there is none, which keeps that case apart from a quantity of 0.
    double Ordered(const wchar_t* product) {
        CRecordsetMaster rows(&g_dbfOrderDetail);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            if (rows.GetField(Line::kIdProduct).GetText().Equals(product)) return rows.GetField(Line::kOrderPcs).GetDouble();
        return -1;
    }
    // Lists the saved serial numbers and batches in table order as "S1=1", with the count cut to a
    // whole number.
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

    // Members are destroyed from the bottom up, so the frame and the application go before the
    // data, the message recorder and the settings.
    SettingsInUse settings;
    MessageBoxRecorder boxes;
    SalesData data;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
    int m_lines = 0;
};

}  // namespace orderlinestest
