// A scratch sales database with an order module over it: VAT rates 1-9
// (21 %, 15 %, 10 % repeating), settings kept in memory, message boxes
// recorded, and helpers for order headers, lines and code-list rows.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/Replication.h"
#include "framework/FormSettings.h"
#include "orders/ModOrder.h"
#include "products/ModPriceList.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "tests/framework/FrameworkTestObjects.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"

struct SettingsInUse {
    CMemorySettings store;
    SettingsInUse() { SetFormSettings(&store); }
    ~SettingsInUse() { SetFormSettings(nullptr); }
    void Order(const wchar_t* key, const wchar_t* value) {
        store.values[CMemorySettings::Key(L"Forms\\form_order_detail", key)] = value;
    }
    void Rounding(const wchar_t* key, const wchar_t* value) {
        store.values[CMemorySettings::Key(L"Forms\\form_order_detail\\Rounding", key)] = value;
    }
};

struct OrderWorld {
    SettingsInUse settings;
    MessageBoxRecorder boxes;
    SalesData data;
    std::unique_ptr<CModOrder> module;

    OrderWorld() {
        // The price engine lives for the whole program: it must not answer from the last test's tables.
        ModPriceList().ContextDate = CDateTime();
        ModPriceList().ContextPriceList.Empty();
        const wchar_t* const rates[] = {L"21", L"15", L"10"};
        for (int id = 1; id <= 9; ++id)
            data.Row(g_dbfVAT, {{"IDVAT", std::to_wstring(id).c_str()}, {"PercentVAT", rates[(id - 1) % 3]}});
    }
    ~OrderWorld() { module.reset(); }

    // The module, built (reading the settings) on first use.
    CModOrder& Module() {
        if (!module) module = std::make_unique<CModOrder>();
        return *module;
    }

    void Header(const wchar_t* order, const wchar_t* client = L"K1", SalesData::Values more = {}) {
        data.Row(g_dbfOrder, {{"IDOrder", order}, {"IDClient", client}});
        if (more.size()) Set(g_dbfOrder, CDbfOrder::kIdOrder, order, more);
    }
    void Line(const wchar_t* order, const wchar_t* product, SalesData::Values more = {}) {
        CRecordsetMaster rows(&g_dbfOrderDetail);
        ASSERT_TRUE(rows.AddNew());
        rows.GetField(CDbfOrderDetail::kIdOrder).SetText(order);
        rows.GetField(CDbfOrderDetail::kIdProduct).SetText(product);
        rows.GetField(CDbfOrderDetail::kIdClient).SetText(L"K1");
        for (const auto& [name, text] : more) {
            const int column = SalesData::ColumnOf(g_dbfOrderDetail, name);
            ASSERT_GE(column, 0) << name;
            rows.GetField(column).SetText(text);
        }
        ASSERT_TRUE(rows.Update());
        data.Touch(g_dbfOrderDetail);
    }
    // Writes the values into the row whose key column holds the key (the first such row).
    void Set(CDatabaseFile& table, int keyColumn, const wchar_t* key, SalesData::Values values) {
        CRecordsetMaster rows(&table);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            if (!rows.GetField(keyColumn).GetText().Equals(key)) continue;
            for (const auto& [name, text] : values) {
                const int column = SalesData::ColumnOf(table, name);
                ASSERT_GE(column, 0) << name;
                rows.GetField(column).SetText(text);
            }
            ASSERT_TRUE(rows.Update());
            data.Touch(table);
            return;
        }
        FAIL() << "no row";
    }
    // Commits the rows, then makes the document current with the order type's options.
    CModOrder& Open(const wchar_t* order, const wchar_t* options, const wchar_t* priceList = nullptr,
                    const wchar_t* client = L"K1") {
        data.Commit();
        CModOrder& m = Module();
        m.SetContext(nullptr, client, nullptr, order, priceList, nullptr, CDateTime::Zero());
        m.ApplyOrderType(options, nullptr, nullptr, nullptr);
        boxes.Forget();
        return m;
    }

    // Saves the order tables and reads the header of the document back from the file.
    std::vector<std::string> SavedHeader(const wchar_t* order) {
        for (CDatabaseFile* t : {static_cast<CDatabaseFile*>(&g_dbfOrder), static_cast<CDatabaseFile*>(&g_dbfOrderDetail)}) {
            CRecordsetMaster save(t);
            EXPECT_EQ(S_OK, save.SaveTable());
        }
        const std::wstring wide(order);
        const std::string key(wide.begin(), wide.end());
        for (const auto& row : SalesData::ReadBack(data.File(L"order.dbf")))
            if (Trim(row[CDbfOrder::kIdOrder]) == key) return row;
        ADD_FAILURE() << "no saved header";
        return {};
    }

    static std::string Trim(const std::string& field) {
        std::string text = field.size() >= 2 && field.front() == '[' ? field.substr(1, field.size() - 2) : field;
        while (!text.empty() && text.front() == ' ') text.erase(text.begin());
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
};
