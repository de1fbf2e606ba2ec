// What the product forms take from the order module, which sits above them:
// the price list of the open document, the order type's category rule, and
// the two hide switches of the order product list that every product picker
// shares. The order module registers its document context at start-up; until
// then no document has a price list. The hide switches are kept here, and the
// order module's product list stores and loads them through the same
// function.
#pragma once
#include <windows.h>

#include "foundation/String.h"

class CRecordsetMaster;

class IOrderDocumentContext {
public:
    // IDPriceList of the open document; empty when none.
    virtual CString DocumentPriceList() = 0;

protected:
    ~IOrderDocumentContext() = default;
};

// Null: none registered.
void RegisterOrderDocumentContext(IOrderDocumentContext* context);
CString DocumentPriceList();

// When the current order type holds option B or O, ANDs a CCriteriaProductCategory onto the
// column (primary: it becomes the master's primary criterion column); otherwise nothing.
void AddOrderTypeCategoryCriteria(CRecordsetMaster* recordset, int column, bool primary);

// The two switches of the order product list: hide products not available on stock, hide
// products without a price in the document's price list.
struct OrderHideFlags {
    int hideUnavailable = 0;
    int hideNotInPriceList = 0;
};
inline constexpr const wchar_t kOrderDetailSettingsPath[] = L"Forms\\form_order_detail";
// The switches in force, shared by the pickers, the order product list and the catalogue.
OrderHideFlags& OrderHideSwitches();
// 1 stores the switches as HideUnavailable and HideNotInPriceList, 0 loads them (missing: off).
// Storing answers false when the store refused.
bool PersistOrderHideFlags(int direction);
// The switches' toggle buttons (commands 76 and 77) of a command bar: made check buttons (setup), then
// pressed or released from the switches (direction 0) or read into them (1). Nothing without a bar.
inline constexpr int kCmdOrderHideUnavailable = 76;
inline constexpr int kCmdOrderHideNotInPriceList = 77;
void SetupOrderHideButtons(HWND bar);
void ExchangeOrderHideButtons(HWND bar, int direction);
