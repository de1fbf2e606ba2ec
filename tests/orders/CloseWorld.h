// The close fixture (tests/orders/CloseFixture.h) in a scratch database with
// an order module open on its order, and readers of what the close changed:
// the order's state, the cash documents and the desk's balance, the stock
// and its documents, the visits and the proposals.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "database/SettingValue.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tests/orders/CloseFixture.h"
#include "tests/orders/OrderWorld.h"

struct CloseWorld : OrderWorld {
    CloseWorld() {
        EXPECT_TRUE(closefixture::WriteRows(L"17.12.2026 08:00:00", false));
        for (CDatabaseFile* t : {static_cast<CDatabaseFile*>(&g_dbfClient), static_cast<CDatabaseFile*>(&g_dbfProduct),
                                 static_cast<CDatabaseFile*>(&g_dbfStock), static_cast<CDatabaseFile*>(&g_dbfStockDetail),
                                 static_cast<CDatabaseFile*>(&g_dbfCash), static_cast<CDatabaseFile*>(&g_dbfPaymentType),
                                 static_cast<CDatabaseFile*>(&g_dbfOrderType), static_cast<CDatabaseFile*>(&g_dbfOrder),
                                 static_cast<CDatabaseFile*>(&g_dbfOrderDetail)})
            data.Touch(*t);
    }
    ~CloseWorld() {
        for (CRecordsetMaster* rows : {&g_rsCash, &g_rsCashDetail}) rows->SetCriteria(-1, nullptr, 0, true);
    }

    // Saves the rows and opens the order with the type's options on the stock L; no visit is made.
    CModOrder& OpenOrder(const wchar_t* options, const wchar_t* order = closefixture::kOrder) {
        data.Commit();
        CModOrder& m = Module();
        m.CreateVisit = 0;
        m.SetContext(nullptr, closefixture::kClient, nullptr, order, nullptr, nullptr, CDateTime::Zero());
        m.ApplyOrderType(options, closefixture::kStock, nullptr, nullptr);
        boxes.Forget();
        return m;
    }
    // Closes (or cancels) with the answers given to the questions.
    int Close(std::initializer_list<int> answers = {IDYES}) {
        boxes.Script(answers);
        return Module().CloseDocument(nullptr);
    }
    // The texts of the boxes shown since the last look.
    std::vector<std::wstring> Boxes() {
        std::vector<std::wstring> texts;
        for (const ShownMessageBox& box : boxes.Shown()) texts.push_back(box.text);
        boxes.Clear();
        return texts;
    }

    // Column text of the first row whose key column holds key ("?" when there is none).
    static std::wstring Cell(CDatabaseFile& table, const char* keyName, const wchar_t* key, const char* name) {
        CRecordsetMaster rows(&table);
        const int keyColumn = SalesData::ColumnOf(table, keyName), column = SalesData::ColumnOf(table, name);
        for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
            if (rows.GetField(keyColumn).GetText().Equals(key)) return rows.GetField(column).GetText().Text();
        return L"?";
    }
    static double Number(CDatabaseFile& table, const char* keyName, const wchar_t* key, const char* name) {
        const std::wstring text = Cell(table, keyName, key, name);
        return text == L"?" ? -1 : _wtof(text.c_str());
    }
    static int Rows(CDatabaseFile& table) {
        CRecordsetMaster rows(&table);
        int n = 0;
        for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true)) ++n;
        return n;
    }
    // The stock quantity of a product in a stock (-1 when it has no row).
    static double StockPcs(const wchar_t* stock, const wchar_t* product) {
        CRecordsetMaster rows(&g_dbfStockDetail);
        for (bool on = rows.MoveFirst(true); on; on = rows.MoveNext(true))
            if (rows.GetField(CDbfStockDetail::kIdStock).GetText().Equals(stock) &&
                rows.GetField(CDbfStockDetail::kIdProduct).GetText().Equals(product))
                return rows.GetField(CDbfStockDetail::kStockPcs).GetDouble();
        return -1;
    }
    static std::wstring OrderState() { return Cell(g_dbfOrder, "IDOrder", closefixture::kOrder, "ROWSTAT"); }
    static void SetDeskCredit(CloseWorld& world, const wchar_t* credit) {
        CRecordsetMaster rows(&g_dbfCash);
        ASSERT_TRUE(rows.MoveFirst(true));
        rows.GetField(CDbfCash::kCredit).SetText(credit);
        ASSERT_TRUE(rows.Update());
        world.data.Touch(g_dbfCash);
    }
    static double DeskCredit() {
        CRecordsetMaster rows(&g_dbfCash);
        return rows.MoveFirst(true) ? rows.GetField(CDbfCash::kCredit).GetDouble() : -1;
    }
};
