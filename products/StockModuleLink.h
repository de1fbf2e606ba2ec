// What the product forms ask of the stock module, which sits above them: the
// central and the representative's own stock, and the criterion that passes
// the products available on stock. The stock module registers itself at
// start-up; until then the stocks are unknown (empty IDs) and every product
// counts as available.
#pragma once
#include <memory>

#include "database/Criteria.h"
#include "foundation/String.h"

class IStockModule {
public:
    virtual CString GetGlobalStockId() = 0;
    virtual CString GetMobileStockId() = 0;
    // A new criterion over an IDProduct column passing the products available for the client
    // (null: no client).
    virtual std::unique_ptr<CCriteria> NewProductOnStockCriterion(const wchar_t* idClient) = 0;

protected:
    ~IStockModule() = default;
};

// Null: none registered.
void RegisterStockModule(IStockModule* module);
CString GetGlobalStockId();
CString GetMobileStockId();
std::unique_ptr<CCriteria> NewProductOnStockCriterion(const wchar_t* idClient);

// A criterion every row passes (the answer while no stock module is registered).
class CCriteriaPassAll : public CCriteria {
    DECLARE_CLASS_RECORD()
public:
    CCriteriaPassAll();
    bool Test(CField& value, CRecordset* recordset) override;
};
