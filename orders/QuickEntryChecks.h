// What the quantity check of the order module asks of the quick-entry
// settings: how to react when a quantity exceeds the stock or leaves less on
// it than the minimum, and the ask routine that reacts (allow, warn with a
// timed message, confirm, forbid). The quick-entry forms sit above the module
// and register their answer at start-up; until then nothing is checked and
// everything is allowed.
#pragma once
#include <windows.h>

class IQuickEntryChecks {
public:
    virtual ~IQuickEntryChecks() = default;
    // The check types: 0 allow, 1 warn, 2 ask Yes/No, 3 forbid.
    virtual int StockPcsAskType() = 0;
    // The stock that should remain after the quantity is taken (0: none).
    virtual double StockPcsMin() = 0;
    virtual int StockPcsMinAskType() = 0;
    // Reacts by the check type with the warning text (types 1 and 3) or the question (type 2),
    // each formatted with the two whole quantities and the product's unit. 1 allowed, 0 refused.
    virtual int AskByCheckType(HWND window, int checkType, UINT warnTextId, UINT askTextId, int first, int second,
                               const wchar_t* idProduct) = 0;
};

// The registered checks, else the default that allows everything.
IQuickEntryChecks& QuickEntryChecks();
// Null puts the default back.
void RegisterQuickEntryChecks(IQuickEntryChecks* checks);
