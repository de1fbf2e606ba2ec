/*
 * Passes the product forms a price list and a category rule from pointers registered elsewhere,
 * and keeps one static pair of hide flags for them. Direction 0 goes from settings to flags and
 * from flags to buttons; the other direction goes back, so the bar is read before the flags are
 * stored. The buttons must be set up as check buttons before their state is exchanged.
 */
#include "products/OrderDocumentLink.h"

#include <commctrl.h>

#include "database/RecordsetMaster.h"
#include "framework/FormSettings.h"
#include "products/OrderTypeOptions.h"
#include "products/ProductCriteria.h"

namespace {

IOrderDocumentContext* g_documentContext = nullptr;
constexpr wchar_t kHideUnavailableKey[] = L"HideUnavailable";
constexpr wchar_t kHideNotInPriceListKey[] = L"HideNotInPriceList";

}  // namespace

void RegisterOrderDocumentContext(IOrderDocumentContext* context) { g_documentContext = context; }

CString DocumentPriceList() { return g_documentContext ? g_documentContext->DocumentPriceList() : CString(); }

void AddOrderTypeCategoryCriteria(CRecordsetMaster* recordset, int column, bool primary) {
    if (!recordset) return;
    // Either bit is enough: 0x200000 alone passes the mask 0x300000. With neither, the recordset
    // keeps its criteria.
    if (!(CurrentOrderTypeFlags() & (kOrderTypeOptionB | kOrderTypeOptionO))) return;
    recordset->SetCriteria(column, std::make_unique<CCriteriaProductCategory>(), 1, primary);
}

OrderHideFlags& OrderHideSwitches() {
    static OrderHideFlags flags;
    return flags;
}

bool PersistOrderHideFlags(int direction) {
    OrderHideFlags& flags = OrderHideSwitches();
    IFormSettings& store = FormSettings();
    if (direction == 0) {
        // A failed read resets the flag, so no value from an earlier load survives.
        if (!store.ReadInt(kOrderDetailSettingsPath, kHideUnavailableKey, flags.hideUnavailable))
            flags.hideUnavailable = 0;
        if (!store.ReadInt(kOrderDetailSettingsPath, kHideNotInPriceListKey, flags.hideNotInPriceList))
            flags.hideNotInPriceList = 0;
        return true;
    }
    bool stored = store.WriteText(kOrderDetailSettingsPath, kHideUnavailableKey, flags.hideUnavailable ? L"1" : L"0");
    // The write stands left of && so that it runs even when the first one failed.
    stored = store.WriteText(kOrderDetailSettingsPath, kHideNotInPriceListKey, flags.hideNotInPriceList ? L"1" : L"0") &&
             stored;
    return stored;
}

void SetupOrderHideButtons(HWND bar) {
    if (!bar) return;
    for (int command : {kCmdOrderHideUnavailable, kCmdOrderHideNotInPriceList}) {
        TBBUTTONINFOW info = {};
        info.cbSize = sizeof(info);
        // Just the style is replaced; the button's text, image and command stay.
        info.dwMask = TBIF_STYLE;
        info.fsStyle = BTNS_CHECK | BTNS_AUTOSIZE;
        SendMessageW(bar, TB_SETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info));
    }
}

void ExchangeOrderHideButtons(HWND bar, int direction) {
    if (!bar) return;
    OrderHideFlags& flags = OrderHideSwitches();
    if (direction == 0) {
        SendMessageW(bar, TB_CHECKBUTTON, kCmdOrderHideUnavailable, MAKELPARAM(flags.hideUnavailable != 0, 0));
        SendMessageW(bar, TB_CHECKBUTTON, kCmdOrderHideNotInPriceList, MAKELPARAM(flags.hideNotInPriceList != 0, 0));
        return;
    }
    flags.hideUnavailable = SendMessageW(bar, TB_ISBUTTONCHECKED, kCmdOrderHideUnavailable, 0) ? 1 : 0;
    flags.hideNotInPriceList = SendMessageW(bar, TB_ISBUTTONCHECKED, kCmdOrderHideNotInPriceList, 0) ? 1 : 0;
}
