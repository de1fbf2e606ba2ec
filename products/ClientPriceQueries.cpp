/*
 * Answers the client card's price questions by passing them to the price engine, whose cursors are
 * prepared before each use.
 */
#include "products/ClientPriceQueries.h"

#include "clients/ClientLinks.h"
#include "products/ModPriceList.h"

namespace {

class CEnginePriceQueries : public IClientPriceQueries {
public:
    // The return value tells whether a list row gave the price; *price is written even when it is
    // false. Both price and foundIn may be null.
    bool GetProductNetPrice(const wchar_t* idProduct, const wchar_t* idPriceList, double* price,
                            CString* foundIn) override {
        CModPriceList& engine = ModPriceList();
        engine.PreparePriceListCursors();
        CString list;
        const double net = engine.GetProductNetPrice(idProduct, idPriceList, &list);
        // The engine names a list only when one of its rows gave the price.
        if (price) *price = net;
        if (foundIn) *foundIn = list;
        return !list.IsEmpty();
    }

    std::unique_ptr<CCriteria> NewProductInPriceListCriterion(const wchar_t* idPriceList, const wchar_t* idClient,
                                                              bool useBase, bool useUnit) override {
        ModPriceList().PreparePriceListCursors();
        return std::make_unique<CModPriceList::CCriteriaProductInPriceList>(idPriceList, idClient, useBase, useUnit);
    }
};

}  // namespace

void RegisterClientPriceQueriesOfEngine() {
    // Static because the registration takes its address: the object has to outlive this call.
    static CEnginePriceQueries queries;
    RegisterClientPriceQueries(&queries);
}
