// CPCStock: the printout of a stock: its name, the day and who printed it,
// the client it belongs to, the table of its products with their net prices
// (each followed by its serial numbers or batches), and the count of lines
// with the sums of the quantities and of the prices.
#pragma once
#include <vector>

#include "stock/PCStockBase.h"

class CPCStock : public CPCStockBase {
    DECLARE_CLASS_RECORD()
public:
    // Grid columns whose cells this printout computes and sums.
    static constexpr int kColStockPcs = 4;
    static constexpr int kColUnitPrice = 7;
    static constexpr int kColTotalPrice = 8;

    // The stock the stocks module's header cursor stands on; its rows are those the table is
    // attached to.
    explicit CPCStock(CModStock& stocks);

    int GetSortFlags() override;
    CString* GetCellText(CRecordset* row, CColumnManager* columns, int position) override;
    int RenderPage() override;

private:
    void PrintTotals();

    CModStock& m_stocks;
    std::vector<CString> m_labels;
    bool m_tableDone = false;
    bool m_summed = false;
};
