// What the client forms ask of the subsystems built on top of them: the next
// planned visit of a client, and the order list opened for a client. Those
// subsystems register their answers at start-up; until one has registered,
// the client forms get a fixed answer (no planned visit; the order list's
// client is recorded, but there is no list to show). The sound for a scanned
// code that is not recognised can be replaced the same way (tests count it).
#pragma once
#include <memory>

#include "database/Criteria.h"
#include "foundation/DateTime.h"
#include "foundation/String.h"

class IClientVisitQueries {
public:
    // The client's next planned visit after today; an invalid date when none is planned.
    virtual CDateTime NextPlannedVisit(const wchar_t* idClient) = 0;

protected:
    ~IClientVisitQueries() = default;
};

class IOrderListLink {
public:
    // The order list's client context; all three empty clears it.
    virtual void SetClient(const wchar_t* idVisit, const wchar_t* idClient, const wchar_t* idParent) = 0;
    // Shows the order list in the main frame; false when it could not be shown.
    virtual bool ShowOrderList() = 0;

protected:
    ~IOrderListLink() = default;
};

// The prices the client card shows, from the price engine above the client forms.
class IClientPriceQueries {
public:
    // The product's net unit price in the list (through its unit product and base lists); false
    // when it has none there. foundIn names the list whose row gave the price.
    virtual bool GetProductNetPrice(const wchar_t* idProduct, const wchar_t* idPriceList, double* price,
                                    CString* foundIn) = 0;
    // A criterion over an IDProduct column passing the products priced in the list; useBase
    // follows the base lists, useUnit the unit products.
    virtual std::unique_ptr<CCriteria> NewProductInPriceListCriterion(const wchar_t* idPriceList,
                                                                      const wchar_t* idClient, bool useBase,
                                                                      bool useUnit) = 0;

protected:
    ~IClientPriceQueries() = default;
};

// Null restores the fixed answers.
void RegisterClientPriceQueries(IClientPriceQueries* queries);
// Null while the price engine has not registered (no prices, no price criterion).
IClientPriceQueries* ClientPriceQueries();

// Null restores the fixed answers.
void RegisterClientVisitQueries(IClientVisitQueries* queries);
void RegisterOrderListLink(IOrderListLink* link);

CDateTime NextPlannedVisit(const wchar_t* idClient);

// The order list's client context as last given (kept also while no order list is registered).
struct OrderListClientContext {
    CString idVisit;
    CString idClient;
    CString idParent;
    int calls = 0;  // how many times it was set
};
void SetOrderListClient(const wchar_t* idVisit, const wchar_t* idClient, const wchar_t* idParent);
const OrderListClientContext& LastOrderListClient();
// False while no order list is registered (nothing is shown then).
bool ShowOrderList();

// The sound for a scanned code the form does not know; null restores the default (the sound
// settings' sound for an unrecognised code).
using RejectionSoundFn = void (*)();
void SetRejectionSound(RejectionSoundFn play);
void PlayRejectionSound();
