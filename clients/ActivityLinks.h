// What the activity and organisation forms ask of others: the product picker
// and a product's name, which the product module above registers at start-up
// (until then the picker answers Cancel and the name is empty), and the client
// chooser, which tests may replace with a stand-in.
#pragma once
#include "foundation/String.h"

class IActivityProducts {
public:
    // The single product picker over the main window: 1 OK with the IDProduct in *idProduct, 2 Cancel.
    virtual int PickProduct(CString* idProduct) = 0;
    virtual CString GetProductName(const wchar_t* idProduct) = 0;

protected:
    ~IActivityProducts() = default;
};

// Null: none registered.
void RegisterActivityProducts(IActivityProducts* products);
int PickActivityProduct(CString* idProduct);
CString GetActivityProductName(const wchar_t* idProduct);

// The single client chooser (parents: only organisations): 1 OK with the IDClient, 2 Cancel.
using ClientChooserFn = int (*)(bool parents, CString* idClient);
void SetClientChooser(ClientChooserFn chooser);  // null: the program's chooser again
int ChooseClient(bool parents, CString* idClient);
