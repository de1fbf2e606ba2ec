/*
 * Answers the activity forms' requests to pick a product or name one, through a single interface
 * object that start-up registers by address.
 */
#include "products/ActivityProductPicker.h"

#include "clients/ActivityLinks.h"
#include "products/FormProductSelect.h"
#include "products/ProductServices.h"
#include "tables/ProductTables.h"

namespace {

class CActivityProducts : public IActivityProducts {
public:
    int PickProduct(CString* idProduct) override {
        // Any product, services included: no client, stock, toggles, quantity or category.
        static const wchar_t kNoClient[] = L"";
        CFormProductSelect picker(kNoClient, 1, L"", 0, 0, 1, 0);
        // Any result but 1, or a picker left without a current product, returns 2 and leaves
        // *idProduct untouched.
        if (picker.RunModalOverMainWindowFor(nullptr) != 1 || !picker.Products().IsOnRow()) return 2;
        *idProduct = picker.Products().GetField(CDbfProduct::kIdProduct).GetText();
        return 1;
    }
    CString GetProductName(const wchar_t* idProduct) override { return ::GetProductName(idProduct); }
};

CActivityProducts g_activityProducts;

}  // namespace

void RegisterActivityProductPicker() { RegisterActivityProducts(&g_activityProducts); }
