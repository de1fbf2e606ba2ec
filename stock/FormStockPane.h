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
};

extern CFormStockPane g_formStockPane;
