/*
 * Lets the client card open this module's forms: the card calls a registered interface, which
 * passes the card and client ID on to two global forms.
 */
#include "stock/StockClientPages.h"

#include "clients/FormClientDetail.h"
#include "stock/FormStockDetail.h"
#include "stock/FormStockItemDetail.h"

namespace {

class CStockClientPages : public IClientStockPages {
public:
    void ShowClientStock(CFormSwitchWnd* card, const wchar_t* idClient) override {
        (void)g_formStockDetail.ShowClientStock(card, idClient);
    }
    void ShowClientTransfer(CFormSwitchWnd* card, const wchar_t* idClient) override {
        (void)g_formClientMoveItemDetail.ShowClientTransfer(card, idClient);
    }
};

}  // namespace

void RegisterStockClientPages() {
    // Static because only its address is registered, so it must outlive this call.
    static CStockClientPages pages;
    RegisterClientStockPages(&pages);
}
