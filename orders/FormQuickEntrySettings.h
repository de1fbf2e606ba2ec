// CFormQuickEntrySettings: how the line entry reacts when a line needs a
// decision (the product already on the document, an equal line, a stock
// overdraw, a stock left below its minimum, a product not listed for the
// client): allow, warn, confirm or forbid; the default quantity of a new
// line, the entry field that gets the cursor and how long a warning stays.
// The settings are read from the store at every question, so a change saved
// in the form applies to the next line added anywhere. The same object is
// the form (dialog 678) that edits them, on its own or as a property page.
#pragma once
#include <windows.h>

#include "foundation/String.h"
#include "framework/FormWnd.h"
#include "orders/QuickEntryChecks.h"

class CFormQuickEntrySettings : public CFormWnd, public IQuickEntryChecks {
    DECLARE_CLASS_RECORD()
public:
    // The reactions.
    enum Reaction : int { kAllow = 0, kWarn = 1, kConfirm = 2, kForbid = 3 };
    static constexpr const wchar_t* kSettingsPath = L"Forms\\form_order_list_new_settings";

    CFormQuickEntrySettings();
    // A new instance for the property frames.
    static CFormWnd* Create();

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The settings, each read from the store with its default.
    int GetItem();
    int GetPcs();
    int GetStockPcsMin();
    int GetItemsExist();
    int GetItemsDuplicated();
    int GetStockPcsMinAskType();
    int GetStockPcsAskType();
    int GetMessageTimeLimit();
    void SetItem(int value);
    void SetPcs(int value);
    void SetStockPcsMin(int value);
    void SetItemsExist(int value);
    void SetItemsDuplicated(int value);
    void SetStockPcsMinAskType(int value);
    void SetStockPcsAskType(int value);
    void SetMessageTimeLimit(int value);

    // The default quantity of a new line of the product (null: of no product in particular): the
    // setting Pcs (below 0.001 counts 1), raised to a multiple of the product's AddOrderPcs.
    double GetDefaultPcs(const wchar_t* idProduct);
    // Reacts by the reaction: allow silently (1), warn with a timed message (1), ask Yes/No, forbid with
    // a timed message (0). The texts take the two values as whole numbers and empty unit texts.
    int AskByCheckType(HWND window, int reaction, UINT infoId, UINT askId, int first, int second);
    int AskStockBelowMinimum(HWND window, int left, int minimum);
    int AskStockInsufficient(HWND window, int requested, int available);

    // True while a question or warning of the ask routine is showing (scans are ignored then).
    static bool CheckMessageShowing();

    // What the order module's quantity check asks.
    int StockPcsAskType() override { return GetStockPcsAskType(); }
    double StockPcsMin() override { return GetStockPcsMin(); }
    int StockPcsMinAskType() override { return GetStockPcsMinAskType(); }
    int AskByCheckType(HWND window, int checkType, UINT warnTextId, UINT askTextId, int first, int second,
                       const wchar_t* idProduct) override;

    // Which groups of controls may be changed: the entry field, the quantity, ItemsExist, ItemsDuplicated.
    int m_enableItem = 1, m_enablePcs = 1, m_enableItemsExist = 1, m_enableItemsDuplicated = 1;

private:
    int Read(const wchar_t* key, int fallback);
    void Write(const wchar_t* key, int value);
};

// The quick-entry settings as a null-ended list of one property page under the caption.
void* const* QuickEntrySettingsPages(UINT captionId);
// The settings the order module asks (registered at start-up).
IQuickEntryChecks& QuickEntrySettingsChecks();
