/*
 * Passes stock questions on to the registered module and supplies neutral answers when there is
 * none, so that callers need no check of their own.
 */
#include "products/StockModuleLink.h"

DEFINE_CLASS_RECORD(CCriteriaPassAll, CCriteria);

namespace {

// Not owned: nothing here deletes it, so the module must outlive its registration.
IStockModule* g_stockModule = nullptr;

}  // namespace

void RegisterStockModule(IStockModule* module) { g_stockModule = module; }

CString GetGlobalStockId() { return g_stockModule ? g_stockModule->GetGlobalStockId() : CString(); }

CString GetMobileStockId() { return g_stockModule ? g_stockModule->GetMobileStockId() : CString(); }

std::unique_ptr<CCriteria> NewProductOnStockCriterion(const wchar_t* idClient) {
    std::unique_ptr<CCriteria> criterion = g_stockModule ? g_stockModule->NewProductOnStockCriterion(idClient) : nullptr;
    // Also covers a module that returns no criterion, so the caller gets an object in either case.
    if (!criterion) criterion = std::make_unique<CCriteriaPassAll>();
    return criterion;
}

CCriteriaPassAll::CCriteriaPassAll() { StampClassRecord(); }

bool CCriteriaPassAll::Test(CField&, CRecordset*) { return true; }
