/*
 * Keeps the registered checks as one borrowed pointer that is read afresh on each call, so a later
 * registration or a null takes effect at once.
 */
#include "orders/QuickEntryChecks.h"

namespace {

class CAllowEverything : public IQuickEntryChecks {
public:
    int StockPcsAskType() override { return 0; }
    double StockPcsMin() override { return 0; }
    int StockPcsMinAskType() override { return 0; }
    int AskByCheckType(HWND, int, UINT, UINT, int, int, const wchar_t*) override { return 1; }
};

// Built on first use, so registering during static start-up works.
IQuickEntryChecks*& Registered() {
    static IQuickEntryChecks* checks = nullptr;
    return checks;
}

}  // namespace

IQuickEntryChecks& QuickEntryChecks() {
    static CAllowEverything allow;
    IQuickEntryChecks* checks = Registered();
    return checks ? *checks : allow;
}

void RegisterQuickEntryChecks(IQuickEntryChecks* checks) { Registered() = checks; }
