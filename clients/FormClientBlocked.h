// CFormClientBlocked: the card's "Blokace" page: the quantities of products
// held back for the card's client in one stock, the representative's own
// stock unless another one is chosen.
#pragma once
#include <vector>

#include "framework/FormRecordsetFilter.h"

namespace clientblocked {

// A stock as the combo offers it: IDStock, Label and Comment padded to 10, 20 and 10 characters
// (the key always followed by a blank, so that the key can be read back from the text).
CString FormatStockItem(const wchar_t* idStock, const wchar_t* label, const wchar_t* comment);
// The key of an item's text: the text up to its first blank.
CString StockIdOfItem(const wchar_t* text);

struct StockChoice {
    CString id;
    CString text;
};
// Every stock, by IDStock.
std::vector<StockChoice> LoadStockChoices();
// The choice of that stock; -1 when none (or the key is empty).
int FindStockChoice(const std::vector<StockChoice>& choices, const wchar_t* idStock);

}  // namespace clientblocked

class CFormClientBlocked : public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    CFormClientBlocked();

    int Activate(CFormWnd* previous, unsigned flags) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ResetFilter() override;

    // The stocks offered again, the own stock chosen (none while the stock module does not know it).
    void LoadStocks();
    // Shows the rows of a chosen stock (empty: none chosen, no rows).
    void ChooseStock(const wchar_t* idStock);

    std::vector<clientblocked::StockChoice> m_stocks;
    CString m_idStock;  // the stock chosen

private:
    void FillCombo();
};
