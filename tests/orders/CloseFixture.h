// The order that the close tests close and cancel: client K1 (ICO and DIC
// filled in, no credit check), the mobile stock L holding 10 of P, VAT 1 at
// 21 %, the default cash desk holding 100.00, a cash payment type, an order
// type taking cash in and goods out ("IO"), and order OB0001 with one line of
// 3 x P at 121.00 with VAT (base 299.98, VAT 63.02). Written through the
// program's tables and left pending for the caller to save; without gtest,
// so that the kill test's helper program writes the same rows.
#pragma once
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "database/RecordsetMaster.h"
#include "documents/Cash.h"
#include "tables/ClientTables.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tables/StockTables.h"

namespace closefixture {

inline constexpr wchar_t kOrder[] = L"OB0001";
inline constexpr wchar_t kClient[] = L"K1";
inline constexpr wchar_t kProduct[] = L"P";
inline constexpr wchar_t kStock[] = L"L";
inline constexpr wchar_t kOrderType[] = L"PRODEJ";

using Values = std::initializer_list<std::pair<const char*, const wchar_t*>>;

inline int ColumnNamed(const CDatabaseFile& table, const char* name) {
    const TABLE_DEFINITION* d = table.Definition();
    for (int i = 0; d && i < d->fieldCount; ++i)
        if (std::strcmp(d->layout.descriptors[i].name, name) == 0) return i;
    return -1;
}

// Writes the named columns into the recordset's current row; false for an unknown column.
inline bool Put(CRecordset& rs, const CDatabaseFile& table, Values values) {
    for (const auto& [name, text] : values) {
        const int column = ColumnNamed(table, name);
        if (column < 0) return false;
        rs.GetField(column).SetText(text);
    }
    return true;
}

inline bool AddRow(CDatabaseFile& table, Values values) {
    CRecordsetMaster rs(&table);
    return rs.AddNew() && Put(rs, table, values) && rs.Update();
}

// The fixture's rows, pending; issueDate as "d.m.yyyy hh:mm:ss". False when a row could not be written.
// An open order of the fixture's client, type and payment: one line of 3 x P at 121.00 with VAT.
inline bool WriteOrder(const wchar_t* idOrder, const wchar_t* issueDate) {
    return AddRow(g_dbfOrder, {{"IDOrder", idOrder}, {"IDClient", kClient}, {"IDOrderType", kOrderType},
                               {"IDPaymentType", L"HOT"}, {"IssueDate", issueDate}, {"BaseVAT1", L"299.98"},
                               {"TotalVAT1", L"63.02"}}) &&
           AddRow(g_dbfOrderDetail, {{"IDOrder", idOrder}, {"IDClient", kClient}, {"IDProduct", kProduct},
                                     {"Line", L"1"}, {"OrderPcs", L"3"}, {"DeliveredPcs", L"3"},
                                     {"UnitPrice", L"121"}, {"InclVAT", L"1"}, {"IDVAT", L"1"},
                                     {"Base", L"299.98"}, {"TotalVAT", L"63.02"}});
}

// withVat adds VAT 1 (a fixture of its own may have its rates already).
inline bool WriteRows(const wchar_t* issueDate, bool withVat) {
    CString* desk = MakeDefaultCashId();
    if (!desk) return false;
    const CString deskId = *desk;
    return (!withVat || AddRow(g_dbfVAT, {{"IDVAT", L"1"}, {"PercentVAT", L"21"}})) &&
           AddRow(g_dbfClient, {{"IDClient", kClient}, {"Name", L"Alfa"}, {"ICO", L"12345678"},
                                {"DIC", L"CZ12345678"}, {"CreditActive", L"0"}}) &&
           AddRow(g_dbfProduct, {{"IDProduct", kProduct}, {"Name", L"Pivo"}, {"IDVAT", L"1"}}) &&
           AddRow(g_dbfStock, {{"IDStock", kStock}, {"Type", L"L"}}) &&
           AddRow(g_dbfStockDetail, {{"IDStock", kStock}, {"IDProduct", kProduct}, {"StockPcs", L"10"}}) &&
           AddRow(g_dbfCash, {{"IDCash", deskId.Text()}, {"Credit", L"100"}}) &&
           AddRow(g_dbfPaymentType, {{"IDPayType", L"HOT"}, {"Name", L"Hotově"}, {"Flags", L"C"}}) &&
           AddRow(g_dbfOrderType, {{"IDOrderType", kOrderType}, {"Options", L"IO"}}) &&
           WriteOrder(kOrder, issueDate);
}

}  // namespace closefixture
