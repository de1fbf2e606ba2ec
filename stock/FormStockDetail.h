// CFormStockDetail: the products one stock holds, with their quantities,
// what is blocked of them and their net prices in the price list chosen in
// the grid's settings. Read-only: a scanned code selects the product's row,
// the print command prints the stock, and the client card shows the grid as
// the page "Sklad" of a client that owns a consignment stock.
#pragma once
#include "foundation/String.h"
#include "stock/FormStockGridBase.h"

class CFormSwitchWnd;

class CFormStockDetail : public CFormStockGridBase {
    DECLARE_CLASS_RECORD()
public:
    // Grid columns the form computes or reads.
    enum Column : int {
        kColProduct = 0, kColName, kColComment, kColNickname, kColStockPcs, kColBlocked, kColClientBlocked,
        kColUnitPrice, kColTotalPrice, kColEuPrice, kColCode, kColumnCount
    };
    static constexpr int kCmdPrint = 74;

    CFormStockDetail();
    ~CFormStockDetail() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void PersistSettings(int direction) override;
    void ResetFilter() override;
    CString FormatCellText(CRecordset* recordset, CRecordset* value, int position) override;
    // A line of a product with serial numbers or batches opens the stock's items of it.
    void ActivateCell(int row, int position, int doubleClick) override;

    // Selects the row of the scanned product; 0 when the code names no product, else 1.
    int OnScannedCode(const wchar_t* text);
    // The card's page "Sklad": shown when the client owns a stock (its IDDoc is the IDClient),
    // which the grid then shows; removed otherwise. Whether the client owns one.
    int ShowClientStock(CFormSwitchWnd* card, const wchar_t* idClient);
    // Prints the stock to the preview.
    void Print();

    // The options menu of the stock kind, loaded at each activation (it has no popup).
    HMENU OptionsMenu() const { return m_menu; }

    CString IdStock;  // the stock shown

protected:
    CRecordsetMaster& ModuleCursor() override;

private:
    HMENU m_menu = nullptr;
};

extern CFormStockDetail g_formStockDetail;

// The net price of a product in the price list the stock forms value stock by (the grid's
// "IDPricelist" setting), and that price as a cell shows it (two to four decimals, the
// unused ones blank so that the points line up).
double StockNetPrice(const wchar_t* idProduct);
CString StockPriceText(double value);
// The stock grid's columns and layout (the stock printout prints them).
GridDescriptor* StockGridDescriptor();
