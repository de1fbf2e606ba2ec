/*
 * Turns an entry request into a modal form: the incoming variant opens the typing form, the other
 * variants the selection form, and only a modal result of 1 counts as entered.
 */
#include "stock/StockItemForms.h"

#include "framework/FrameworkState.h"
#include "stock/FormStockItemEntry.h"
#include "stock/FormStockItemSelect.h"
#include "stock/StockItemEntry.h"

namespace {

class CStockItemForms : public IStockItemEntry {
public:
    bool EnterItems(Variant variant, CModStock::CModStockItemsDocument& items, const wchar_t* idStock) override {
        if (variant == Variant::kIn) {
            CFormStockItemEntry form(&items, 1);
            form.m_stock = idStock ? idStock : L"";
            return form.RunModal(g_activeForm) == 1;
        }
        CFormStockItemSelect form(&items);
        form.m_stock = idStock ? idStock : L"";
        return form.RunModal(g_activeForm) == 1;
    }
};

}  // namespace

void RegisterStockItemForms() {
    // Static because the registry keeps only the address, which must outlive this call.
    static CStockItemForms forms;
    RegisterStockItemEntry(&forms);
}
