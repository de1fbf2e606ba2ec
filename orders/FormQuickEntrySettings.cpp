/*
 * Turns the stored quick-entry settings into decisions and lets the user edit them. The getters
 * and setters go through Read and Write to one store path, so instances keep no setting values of
 * their own and agree with each other. ExchangeData moves the values between the store and the
 * controls, and the position of a radio button in kGroups is the reaction number that is stored.
 * AskByCheckType later takes such a number, shows what it calls for and answers 1 to go on or 0 to
 * stop.
 */
#include "orders/FormQuickEntrySettings.h"

#include <cmath>
#include <string>

#include "app/FormSoundSettings.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "database/RecordsetMaster.h"
#include "framework/FormSettings.h"
#include "framework/FrameworkState.h"
#include "framework/PropertyFrame.h"
#include "orders/FormTimedMessage.h"
#include "orders/OrderMessages.h"
#include "resources/ClientIds.h"
#include "resources/OrderFormIds.h"
#include "resources/OrderLineIds.h"
#include "resources/OrderModuleIds.h"
#include "tables/ProductTables.h"

DEFINE_CLASS_RECORD(CFormQuickEntrySettings, CFormWnd);

namespace {

constexpr int kProdAddOrderPcs = 30;
// Shared by all instances, so CheckMessageShowing can answer without knowing which object is
// asking.
bool g_checkMessageShowing = false;

// The four radio buttons of each reaction group, in the order of the reactions.
struct ReactionGroup {
    // Both the value name in the store and, through Read and Write, the link to the getter of the
    // same setting.
    const wchar_t* key;
    int ids[4];
    // The member that says whether the group may be changed; null leaves its buttons as the dialog
    // has them.
    int CFormQuickEntrySettings::*enabled;
};
// The order inside ids must follow the Reaction values: checking the third button of a group
// stores 2, which is kConfirm.
const ReactionGroup kGroups[] = {
    {L"StockPcsMinAskType", {IDC_QE_MIN_ALLOW, IDC_QE_MIN_ALLOW + 1, IDC_QE_MIN_ALLOW + 2, IDC_QE_MIN_ALLOW + 3}, nullptr},
    {L"StockPcsAskType", {IDC_QE_STOCK_ALLOW, IDC_QE_STOCK_ALLOW + 1, IDC_QE_STOCK_ALLOW + 2, IDC_QE_STOCK_ALLOW + 3},
     nullptr},
    {L"ItemsExist", {IDC_QE_EXIST_ALLOW, IDC_QE_EXIST_WARN, IDC_QE_EXIST_WARN + 1, IDC_QE_EXIST_WARN + 2},
     &CFormQuickEntrySettings::m_enableItemsExist},
    {L"ItemsDuplicated", {IDC_QE_DUP_ALLOW, IDC_QE_DUP_ALLOW + 1, IDC_QE_DUP_ALLOW + 2, IDC_QE_DUP_ALLOW + 3},
     &CFormQuickEntrySettings::m_enableItemsDuplicated},
};
const int kItemIds[] = {IDC_QE_ITEM_ID, IDC_QE_ITEM_NAME, IDC_QE_ITEM_EAN};

// With no button checked the answer is 0, so such a group is saved as its first choice.
int CheckedIndex(HWND dialog, const int* ids, int count) {
    for (int i = 0; i < count; ++i)
        if (IsDlgButtonChecked(dialog, ids[i]) == BST_CHECKED) return i;
    return 0;
}

// An index outside the range clears all the buttons, since none of them equals it.
void CheckIndex(HWND dialog, const int* ids, int count, int index) {
    for (int i = 0; i < count; ++i) CheckDlgButton(dialog, ids[i], i == index ? BST_CHECKED : BST_UNCHECKED);
}

// Reading stops at the first character that is no digit: "12 x" gives 12, "1.5" gives 1, and an
// empty field gives 0.
int ReadSigned(HWND dialog, int id) {
    wchar_t text[32] = {};
    GetDlgItemTextW(dialog, id, text, 32);
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

}  // namespace

CFormQuickEntrySettings::CFormQuickEntrySettings() : CFormWnd(IDD_QUICK_ENTRY_SETTINGS, 0x4000000, 0) {
    StampClassRecord();
    m_contextName = "form_order_list_new_settings";
    m_mode |= kModeNoAccessCheck;
    m_style |= kStyleRefit;
}

// Gives null when memory runs out, because of the nothrow form of new.
CFormWnd* CFormQuickEntrySettings::Create() { return new (std::nothrow) CFormQuickEntrySettings; }

bool CFormQuickEntrySettings::CheckMessageShowing() { return g_checkMessageShowing; }

// The fallback is set again after a failed read, so nothing ReadInt may have left in value gets
// out.
int CFormQuickEntrySettings::Read(const wchar_t* key, int fallback) {
    int value = fallback;
    if (!FormSettings().ReadInt(kSettingsPath, key, value)) value = fallback;
    return value;
}

void CFormQuickEntrySettings::Write(const wchar_t* key, int value) {
    (void)FormSettings().WriteText(kSettingsPath, key, std::to_wstring(value).c_str());
}

int CFormQuickEntrySettings::GetItem() { return Read(L"Item", 0); }
int CFormQuickEntrySettings::GetPcs() { return Read(L"Pcs", 1); }
int CFormQuickEntrySettings::GetStockPcsMin() { return Read(L"StockPcsMin", 1); }
int CFormQuickEntrySettings::GetItemsExist() { return Read(L"ItemsExist", 0); }
int CFormQuickEntrySettings::GetItemsDuplicated() { return Read(L"ItemsDuplicated", 0); }
int CFormQuickEntrySettings::GetStockPcsMinAskType() { return Read(L"StockPcsMinAskType", 0); }
int CFormQuickEntrySettings::GetStockPcsAskType() { return Read(L"StockPcsAskType", 0); }
// In milliseconds, while the form shows and takes whole seconds.
int CFormQuickEntrySettings::GetMessageTimeLimit() { return Read(L"MessageTimeLimit", 5000); }
void CFormQuickEntrySettings::SetItem(int value) { Write(L"Item", value); }
void CFormQuickEntrySettings::SetPcs(int value) { Write(L"Pcs", value); }
void CFormQuickEntrySettings::SetStockPcsMin(int value) { Write(L"StockPcsMin", value); }
void CFormQuickEntrySettings::SetItemsExist(int value) { Write(L"ItemsExist", value); }
void CFormQuickEntrySettings::SetItemsDuplicated(int value) { Write(L"ItemsDuplicated", value); }
void CFormQuickEntrySettings::SetStockPcsMinAskType(int value) { Write(L"StockPcsMinAskType", value); }
void CFormQuickEntrySettings::SetStockPcsAskType(int value) { Write(L"StockPcsAskType", value); }
void CFormQuickEntrySettings::SetMessageTimeLimit(int value) { Write(L"MessageTimeLimit", value); }

// With Pcs 5 and a product step of 2 the result is 6, with a step of 8 it is 8. Without a product,
// or when it is not found or its step is empty, step stays 0 and the setting alone decides.
double CFormQuickEntrySettings::GetDefaultPcs(const wchar_t* idProduct) {
    double step = 0;
    if (idProduct && *idProduct) {
        CRecordsetMaster products(&g_dbfProduct);
        if (products.Find(idProduct, ColumnKey(CDbfProduct::kIdProduct)) &&
            !products.GetField(kProdAddOrderPcs).GetText().IsEmpty())
            step = products.GetField(kProdAddOrderPcs).GetDouble();
    }
    double pcs = GetPcs();
    if (pcs < 0.001) pcs = 1;
    if (step < 0.001) return pcs;
    if (step >= pcs) return step;
    // The smallest multiple of the step not below the setting (a rest under a thousandth is no rest).
    const double times = std::ceil(pcs / step - 0.000001);
    // The small subtraction absorbs floating-point noise: a quotient of 3.0000000001 would
    // otherwise round up to 4 and add a whole step too much.
    return times * step;
}

// Expects the caller to have found the condition already; only the reaction is judged here.
int CFormQuickEntrySettings::AskByCheckType(HWND window, int reaction, UINT infoId, UINT askId, int first,
                                            int second) {
    if (reaction == kAllow) return 1;
    // Set before the modal message runs, because its message loop keeps dispatching input
    // meanwhile. Each case below must leave by break, not return, or the flag would stay set.
    g_checkMessageShowing = true;
    CFormSoundSettings& sounds = g_formSoundSettings;
    // The arguments go in as number, text, number, text, so the placeholders of every message used
    // here must keep that order and those types.
    auto text = [&](UINT id) {
        CString out;
        out.Format(OrderText(id).Text(), first, L"", second, L"");
        return out;
    };
    int result = 0;
    switch (reaction) {
    case kWarn:
    case kForbid: {
        if (reaction == kWarn) sounds.PlayAttention();
        else sounds.PlayRestrict();
        CFormTimedMessage message(text(infoId).Text(), GetMessageTimeLimit());
        (void)message.Run(g_activeForm ? g_activeForm : g_mainFrameForm);
        // How the message was closed does not count: Back on a warning still gives 1, OK on a
        // refusal still gives 0.
        result = reaction == kWarn ? 1 : 0;
        break;
    }
    case kConfirm:
        sounds.PlayConfirm();
        result = ShowOrderMessage(window, text(askId), MB_YESNO) == IDYES ? 1 : 0;
        break;
    // A stored number outside the four reactions, such as 7, passes like kAllow, without a
    // message.
    default: result = 1; break;
    }
    g_checkMessageShowing = false;
    return result;
}

// The check types are the Reaction numbers, so the call is passed on unchanged; the product ID
// plays no part in the answer.
int CFormQuickEntrySettings::AskByCheckType(HWND window, int checkType, UINT warnTextId, UINT askTextId, int first,
                                            int second, const wchar_t*) {
    return AskByCheckType(window, checkType, warnTextId, askTextId, first, second);
}

// The order of the values matters, as the text receives left first and minimum second.
int CFormQuickEntrySettings::AskStockBelowMinimum(HWND window, int left, int minimum) {
    return AskByCheckType(window, GetStockPcsMinAskType(), IDS_ORDER_STOCK_BELOW_MIN, IDS_ORDER_STOCK_BELOW_MIN_ASK, left,
                          minimum);
}

int CFormQuickEntrySettings::AskStockInsufficient(HWND window, int requested, int available) {
    return AskByCheckType(window, GetStockPcsAskType(), IDS_ORDER_ABOVE_STOCK, IDS_ORDER_ABOVE_STOCK_ASK, requested,
                          available);
}

// The m_enable members are read only here, so they must be set before the dialog opens. Disabling
// blocks input only: ExchangeData still fills and saves those controls.
INT_PTR CFormQuickEntrySettings::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    for (int id : kItemIds) EnableWindow(GetDlgItem(m_hWnd, id), m_enableItem ? TRUE : FALSE);
    EnableWindow(GetDlgItem(m_hWnd, IDC_QE_PCS), m_enablePcs ? TRUE : FALSE);
    for (const ReactionGroup& group : kGroups)
        if (group.enabled)
            for (int id : group.ids) EnableWindow(GetDlgItem(m_hWnd, id), (this->*group.enabled) ? TRUE : FALSE);
    return result;
}

// Direction 0 fills the controls from the store, any other value saves them; without a window it
// does nothing and returns 0.
int CFormQuickEntrySettings::ExchangeData(int direction) {
    if (!m_hWnd) return 0;
    if (direction == 0) {
        SetDlgItemInt(m_hWnd, IDC_QE_TIME, static_cast<UINT>(GetMessageTimeLimit() / 1000), TRUE);
        SetDlgItemInt(m_hWnd, IDC_QE_MINIMUM, static_cast<UINT>(GetStockPcsMin()), TRUE);
        // Goes through GetDefaultPcs rather than GetPcs so that a stored 0 is shown as 1, the
        // quantity really used.
        SetDlgItemInt(m_hWnd, IDC_QE_PCS, static_cast<UINT>(static_cast<int>(GetDefaultPcs(nullptr))), TRUE);
        for (const ReactionGroup& group : kGroups) CheckIndex(m_hWnd, group.ids, 4, Read(group.key, 0));
        CheckIndex(m_hWnd, kItemIds, 3, GetItem());
        return 1;
    }
    // Back to milliseconds: 5 is stored as 5000, and an empty field as 0, which makes the messages
    // wait for a button.
    SetMessageTimeLimit(ReadSigned(m_hWnd, IDC_QE_TIME) * 1000);
    SetPcs(ReadSigned(m_hWnd, IDC_QE_PCS));
    SetStockPcsMin(ReadSigned(m_hWnd, IDC_QE_MINIMUM));
    for (const ReactionGroup& group : kGroups) Write(group.key, CheckedIndex(m_hWnd, group.ids, 4));
    SetItem(CheckedIndex(m_hWnd, kItemIds, 3));
    return 1;
}

LRESULT CFormQuickEntrySettings::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A hosted page leaves OK and Cancel to the base class. Standing alone, OK saves before
    // closing and Cancel leaves the store untouched.
    if (HIWORD(wParam) <= 1 && !(m_style & kStyleHosted)) {
        if (LOWORD(wParam) == IDOK) {
            (void)ExchangeData(1);
            EndDialog(m_hWnd, 1);
            return 1;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(m_hWnd, 2);
            return 1;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

// The lists are static, so they outlive the call and must not be freed. Any caption other than
// IDS_PAGE_OPTIONS gets the items list; both create the same form.
void* const* QuickEntrySettingsPages(UINT captionId) {
    static PageDescriptor items = {0, static_cast<short>(IDS_ORDER_PAGE_ITEMS), &CFormQuickEntrySettings::Create, nullptr, 0};
    static PageDescriptor options = {0, static_cast<short>(IDS_PAGE_OPTIONS), &CFormQuickEntrySettings::Create,
                                     nullptr, 0};
    static void* itemsPages[] = {&items, nullptr};
    static void* optionsPages[] = {&options, nullptr};
    return captionId == IDS_PAGE_OPTIONS ? optionsPages : itemsPages;
}

// Created at the first call and kept until the program ends; it answers checks without its dialog
// ever being opened.
IQuickEntryChecks& QuickEntrySettingsChecks() {
    static CFormQuickEntrySettings settings;
    return settings;
}
