#include "orders/ModOrder.h"

#include "framework/FormSettings.h"
#include "products/OrderDocumentLink.h"
#include "tables/OrderTables.h"

DEFINE_CLASS_RECORD(CModOrder, CObject);

CModOrder::CModOrder()
    : IContextModule("mod_order"), HeaderCursor(&g_dbfOrder), LineCursor(&g_dbfOrderDetail), ItemCursor(&g_dbfOrderDetailItem) {
    StampClassRecord();
    ReadSettings();
}

CModOrder::~CModOrder() = default;

void CModOrder::ReadSettings() {
    IFormSettings& store = FormSettings();
    const wchar_t* const path = kOrderDetailSettingsPath;
    auto text = [&](const wchar_t* key, CString& out) {
        out.Empty();
        (void)store.ReadText(path, key, out);
    };
    // A number that exists nowhere reads as 0; the three keys with another default keep it.
    auto number = [&](const wchar_t* key, int& out) {
        if (!store.ReadInt(path, key, out)) out = 0;
    };
    text(L"IDClientOwn", IDClientOwn);
    text(L"IDSupplier", IDSupplier);
    number(L"DisplSumWithVat", DisplSumWithVat);
    number(L"PrintDraft", PrintDraft);
    number(L"SimpleEntry", SimpleEntry);
    number(L"EnableCatalogue", EnableCatalogue);
    number(L"HideUnavailable", HideUnavailable);
    if (!store.ReadText(path, L"PrintOptions", PrintOptions)) PrintOptions = L"EFOSTC";
    number(L"OnlyOneOpenOrder", OnlyOneOpenOrder);
    number(L"DisableCancel", DisableCancel);
    number(L"CancelReplicated", CancelReplicated);
    number(L"DisablePriceChange", DisablePriceChange);
    number(L"DisableZeroPrice", DisableZeroPrice);
    number(L"ChangeIssueDate", ChangeIssueDate);
    if (!store.ReadInt(path, L"ChangeDueDate", ChangeDueDate)) ChangeDueDate = 1;
    number(L"DateAutomation", DateAutomation);
    number(L"ClientDataCheck", ClientDataCheck);
    number(L"AskCreateCopy", AskCreateCopy);
    text(L"DefOrderType", DefOrderType);
    if (!store.ReadInt(path, L"CreateVisit", CreateVisit)) CreateVisit = 1;
    text(L"DefVisitType", DefVisitType);
    Rounding = ReadRoundingSettings();
}

double CModOrder::Round(double value, int group, bool fallback) const {
    return RoundAmount(Rounding, value, group, fallback);
}

CModOrder& OrderModule() {
    static CModOrder module;
    return module;
}
