/*
 * Passes the forms' requests to a registered product module or a client chooser. Both are plain
 * pointers that are not owned, so whatever is registered must outlive its use.
 */
#include "clients/ActivityLinks.h"

#include "clients/FormClientSelect.h"
#include "tables/ClientTables.h"

namespace {

IActivityProducts* g_products = nullptr;
ClientChooserFn g_chooser = nullptr;

int RunClientSelect(bool parents, CString* idClient) {
    CFormClientSelect chooser(1, parents ? 1 : 0);
    // OK without a selected row counts as Cancel, and *idClient then keeps its value.
    if (chooser.RunModalOverMainWindow() != 1 || !chooser.m_clients.IsOnRow()) return 2;
    *idClient = chooser.m_clients.GetField(CDbfClient::kIdClient).GetText();
    return 1;
}

}  // namespace

void RegisterActivityProducts(IActivityProducts* products) { g_products = products; }

// With no module registered the answer is Cancel and *idProduct is left untouched.
int PickActivityProduct(CString* idProduct) { return g_products ? g_products->PickProduct(idProduct) : 2; }

CString GetActivityProductName(const wchar_t* idProduct) {
    if (!g_products || !idProduct || !*idProduct) return CString();
    return g_products->GetProductName(idProduct);
}

void SetClientChooser(ClientChooserFn chooser) { g_chooser = chooser; }

int ChooseClient(bool parents, CString* idClient) {
    return g_chooser ? g_chooser(parents, idClient) : RunClientSelect(parents, idClient);
}
