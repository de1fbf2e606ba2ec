// CFormStockPane: the "Sklady" module, an icon pane whose entries open the
// stock document lists (moves, stock-in, stock-out, inventory) and the list of
// stocks. Entries whose forms this build lacks are left out.
#pragma once
#include "framework/FormIconPane.h"

class CFormStockPane : public CFormIconPane {
    DECLARE_CLASS_RECORD()
public:
    CFormStockPane();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    // The settings pages of the entry PageSet chooses.
    void* const* GetDependentTable(int kind) override;

    // Which entry's settings pages the property frame shows: 0 moves, 1 stock-in, 2 stock-out,
    // 3 inventory, 4 movement history, 5 stocks.
    int PageSet = 5;
};

extern CFormStockPane g_formStockPane;
