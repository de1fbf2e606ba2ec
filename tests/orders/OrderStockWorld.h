// Helpers of the tests that add goods to a document against a stock: a
// stock with its levels, the document opened on the mobile stock, and the
// lines read back as short texts.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "stock/ModStock.h"
#include "tables/StockTables.h"
#include "tests/orders/OrderWorld.h"

// An owner for the boxes that must be shown with one; the recorder never draws it.
inline const HWND kOrderWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(0x4321));

// A stock of the type holding the given pieces of products.
inline void StockWith(OrderWorld& world, const wchar_t* id, const wchar_t* type,
                      std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> levels) {
    world.data.Row(g_dbfStock, {{"IDStock", id}, {"Type", type}});
    for (const auto& [product, pcs] : levels)
        world.data.Row(g_dbfStockDetail, {{"IDStock", id}, {"IDProduct", product}, {"StockPcs", pcs}});
}

// Opens the document with the options and makes the mobile stock "SKL" the stock module's current one.
inline CModOrder& OpenOnStock(OrderWorld& world, const wchar_t* order, const wchar_t* options,
                              const wchar_t* priceList = nullptr) {
    CModOrder& m = world.Open(order, options, priceList);
    (void)StockModule().SelectStock(L"SKL", 1);
    return m;
}

// "product ordered/delivered" (with "/transferred") for every line of the document, sorted.
inline std::vector<std::wstring> LineTexts(CModOrder& m, bool withTransfer) {
    std::vector<std::wstring> out;
    (void)m.SelectDocumentRows();
    for (bool on = m.LineCursor.MoveFirst(); on; on = m.LineCursor.MoveNext()) {
        auto pcs = [&](int column) { return static_cast<int>(m.LineCursor.GetField(column).GetDouble()); };
        CString text;
        text.Format(L"%s %d/%d", m.LineCursor.GetField(CDbfOrderDetail::kIdProduct).GetText().Text(),
                    pcs(CDbfOrderDetail::kOrderPcs), pcs(CDbfOrderDetail::kDeliveredPcs));
        std::wstring line = text.Text();
        if (withTransfer) line += L"/" + std::to_wstring(pcs(CDbfOrderDetail::kTransferPcs));
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A text column of the document's header.
inline std::wstring HeaderText(CModOrder& m, int column) {
    return m.PositionHeader() ? m.HeaderCursor.GetField(column).GetText().Text() : L"no header";
}

// The texts of the boxes shown so far.
inline std::vector<std::wstring> BoxTexts(OrderWorld& world) {
    std::vector<std::wstring> texts;
    for (const ShownMessageBox& box : world.boxes.Shown()) texts.push_back(box.text);
    return texts;
}
