/*
 * Answers stock questions through one registered module and, when none is registered, gives
 * neutral answers: empty identifiers and a criterion that accepts every record.
 */
#include "clients/StockModuleLink.h"

DEFINE_CLASS_RECORD(CCriteriaPassAll, CCriteria);

namespace {

IStockModule* g_stockModule = nullptr;

}  // namespace

void RegisterStockModule(IStockModule* module) { g_stockModule = module; }

CString GetGlobalStockId() { return g_stockModule ? g_stockModule->GetGlobalStockId() : CString(); }

CString GetMobileStockId() { return g_stockModule ? g_stockModule->GetMobileStockId() : CString(); }

CCriteria* NewProductOnStockCriterion(const wchar_t* idClient) {
    CCriteria* criterion = g_stockModule ? g_stockModule->NewProductOnStockCriterion(idClient) : nullptr;
    // A null from the module also ends here, so the caller gets an object in both cases.
    return criterion ? criterion : new CCriteriaPassAll;
}

CCriteriaPassAll::CCriteriaPassAll() { StampClassRecord(); }

bool CCriteriaPassAll::Test(CField&, CRecordset*) { return true; }
