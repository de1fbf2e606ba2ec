// What the close kill test and its helper program share: two stocks, the
// moves the helper writes and closes from the van A to the store B one
// after another (each with its receipt in B), and the check of a data folder
// after the helper was ended: every set the folder shows is whole.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "database/RecordsetMaster.h"
#include "framework/FormWnd.h"
#include "stock/FormStockDocList.h"
#include "tables/StockTables.h"

namespace closeloop {

// Five plain products and one tracked in the batch L1, each with a million on the van A.
inline const wchar_t* const kProducts[] = {L"P0", L"P1", L"P2", L"P3", L"P4", L"T"};
inline const wchar_t* const kTracked = L"T";
inline const wchar_t* const kBatch = L"L1";
inline const wchar_t* const kFrom = L"A";
inline const wchar_t* const kTo = L"B";
constexpr double kStart = 1000000;
constexpr int kLines = 6;  // one piece of every product, the tracked one with its batch item

inline std::wstring MoveId(int generation) {
    wchar_t id[16];
    swprintf(id, 16, L"SM%06d", generation);
    return id;
}

// A form without a window whose dependents are the cursors of both stock modules, as the stock
// document forms'; its OK saves what they changed as one set.
class Form : public CFormWnd {
public:
    Form() : CFormWnd(0, 0, 0) { m_contextName = "test_stock_close"; }
    void* const* GetDependentTable(int kind) override { return kind == kRecordsets ? StockDocumentCursors() : nullptr; }
};

inline std::wstring Text(CRecordset& rs, int column) { return rs.GetField(column).GetText().Text(); }

// The tables as they are (opened by the caller): "" when they agree, else what is wrong; the
// count of closed moves in *closed.
inline std::string Check(int* closed) {
    using Item = StockItemColumns;
    std::string fault;
    const auto fail = [&](const std::string& what) {
        if (fault.empty()) fault = what;
    };
    struct Doc {
        std::wstring state;
        int lines = 0, items = 0;
    };
    std::map<std::wstring, Doc> moves, receipts;  // by IDDoc
    {
        CRecordsetMaster headers(&g_dbfStockIO);
        for (bool on = headers.MoveFirst(); on; on = headers.MoveNext()) {
            const std::wstring stock = Text(headers, CDbfStockIO::kIdStock), doc = Text(headers, CDbfStockIO::kIdDoc);
            if (stock == kFrom && Text(headers, CDbfStockIO::kType) == L"M") moves[doc].state = Text(headers, CDbfStockIO::kState);
            else if (stock == kTo && Text(headers, CDbfStockIO::kType) == L"C") receipts[doc].state = Text(headers, CDbfStockIO::kState);
            else fail("a header of neither kind");
        }
        auto count = [&](CDatabaseFile& table, int stockColumn, int docColumn, int Doc::*member) {
            CRecordsetMaster rows(&table);
            for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
                auto& docs = Text(rows, stockColumn) == kFrom ? moves : receipts;
                auto at = docs.find(Text(rows, docColumn));
                if (at == docs.end()) fail("a row without its document");
                else ++(at->second.*member);
            }
        };
        count(g_dbfStockIODetail, CDbfStockIODetail::kIdStock, CDbfStockIODetail::kIdDoc, &Doc::lines);
        count(g_dbfStockIOItem, Item::kIdStock, Item::kIdDoc, &Doc::items);
    }
    int done = 0, open = 0;
    for (const auto& [id, move] : moves) {
        if (move.lines != kLines || move.items != 1) fail("a move without all its lines and its item");
        std::wstring receiptId = id;
        receiptId[1] = L'C';
        const auto receipt = receipts.find(receiptId);
        if (move.state == L"C") {
            ++done;
            if (receipt == receipts.end()) fail("a closed move without its receipt");
            else if (receipt->second.state != L"C" || receipt->second.lines != kLines || receipt->second.items != 1)
                fail("a receipt not closed with all its lines and its item");
        } else if (move.state == L"P") {
            ++open;
            if (receipt != receipts.end()) fail("a receipt of an open move");
        } else {
            fail("a move neither open nor closed");
        }
    }
    if (open > 1) fail("more than one open move");
    if (receipts.size() != static_cast<size_t>(done)) fail("a receipt without its closed move");
    // Every closed move took one of each product and of the batch from A into B.
    std::map<std::wstring, std::map<std::wstring, double>> stock, batch;
    {
        CRecordsetMaster rows(&g_dbfStockDetail);
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext())
            stock[Text(rows, CDbfStockDetail::kIdStock)][Text(rows, CDbfStockDetail::kIdProduct)] +=
                rows.GetField(CDbfStockDetail::kStockPcs).GetDouble();
        CRecordsetMaster items(&g_dbfStockItem);
        for (bool on = items.MoveFirst(); on; on = items.MoveNext())
            batch[Text(items, Item::kIdStock)][Text(items, Item::kIdItem)] += items.GetField(Item::kStockPcs).GetDouble();
    }
    for (const wchar_t* p : kProducts) {
        if (stock[kFrom][p] != kStart - done || stock[kTo][p] != done)
            fail("the stocks of " + std::to_string(done) + " closed moves read " + std::to_string(stock[kFrom][p]) + " and " +
                 std::to_string(stock[kTo][p]));
    }
    if (batch[kFrom][kBatch] != kStart - done || batch[kTo][kBatch] != done) fail("the batch does not follow the moves");
    *closed = done;
    return fault;
}

}  // namespace closeloop
