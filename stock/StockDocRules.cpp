/*
 * Answers from constant tables what a stock document of a given kind and state may do and where
 * closing it leads. Both table lookups have a fallback: an unknown kind gets the stock's row, and
 * an unlisted kind and state a rule without flags. Texts come from string resources, addressed by
 * the kind's block plus an entry number. CurrentStockDocRule reads the two globals below, so they
 * must be set before it is asked.
 */
#include "stock/StockDocRules.h"

#include "database/SettingValue.h"
#include "framework/FrameworkState.h"

using namespace stockdoc;

int CurrentStockDocKind = 0;
int CurrentStockDocState = 0;

namespace {

// Indexed directly by kind, so the rows must keep the order of stockdoc::Kind.
const StockDocKindInfo kKindRows[kKinds] = {
    {0, 920, 902, 900},   // the stock itself
    {1, 940, 900, 900},   // stock-in
    {2, 960, 901, 900},   // stock-out
    {3, 980, 903, 900},   // inventory
    {1, 1000, 999, 900},  // move: shares the stock-in slot
};

constexpr unsigned ADC = kAdd | kDelete | kChange;

struct RuleRow {
    int kind, state;
    StockDocStateRule rule;
};

// Only these rows have flags; every other one takes its state's own follow-up.
const RuleRow kRules[] = {
    {kIn, kUnprocessed, {kListOffered | ADC, ADC | kDetailClose | kDetailTakeAll | kDetailZeroAll | kDetailEditPcs, kClosed}},
    {kIn, kClosed, {kListOffered, 0, kClosed}},
    {kIn, kDraft, {kListOffered | ADC, ADC | kDetailAboveRequired | kDetailEditReq, kUnprocessed}},
    {kOut, kUnprocessed,
     {kListOffered | ADC | kListFillNew | kListOfferLimit | kListZeroLines,
      ADC | kDetailClose | kDetailTakeAll | kDetailZeroAll | kDetailAboveRequired | kDetailEntryForm, kClosed}},
    {kOut, kClosed, {kListOffered, kDetailEntryForm, kClosed}},
    {kOut, kDraft, {kAdd | kDelete, ADC | kDetailClose | kDetailZeroAll | kDetailEntryForm, kWaiting}},
    {kInventory, kUnprocessed,
     {kListOffered | kAdd | kChange | kListFillNew | kListZeroLines,
      ADC | kDetailClose | kDetailZeroAll | kDetailAboveRequired | kDetailEditPcs, kClosed}},
    {kInventory, kClosed, {kListOffered, 0, kClosed}},
    {kMove, kUnprocessed,
     {kListOffered | ADC | kListZeroLines,
      ADC | kDetailClose | kDetailTakeAll | kDetailZeroAll | kDetailAboveRequired | kDetailEditPcs, kClosed}},
    {kMove, kClosed, {kListOffered, kDetailEntryForm, kClosed}},
    {kMove, kDraft, {kAdd | kDelete, ADC | kDetailClose | kDetailZeroAll | kDetailEntryForm, kWaiting}},
};

// P -> C, R -> R, C -> C, D -> W, W -> W.
constexpr int kDefaultFollowUp[kStates] = {kClosed, kRejected, kClosed, kWaiting, kWaiting};

const wchar_t* const kTemplateSettings[stockdoc::kKinds] = {L"StockIdTemplate", L"StockInIdTemplate", L"StockOutIdTemplate",
                                                  L"InventoryIdTemplate", L"StockMoveIdTemplate"};

}  // namespace

const StockDocKindInfo& GetStockDocKindInfo(int kind) {
    return kKindRows[kind >= 0 && kind < stockdoc::kKinds ? kind : 0];
}

// A rejected stock-in has no row, so it gets no flags and kRejected as its follow-up. A state
// outside 0 to 4 comes back unchanged as its own follow-up.
StockDocStateRule GetStockDocStateRule(int kind, int state) {
    for (const RuleRow& row : kRules)
        if (row.kind == kind && row.state == state) return row.rule;
    return {0, 0, state >= 0 && state < kStates ? kDefaultFollowUp[state] : state};
}

StockDocStateRule CurrentStockDocRule() { return GetStockDocStateRule(CurrentStockDocKind, CurrentStockDocState); }

CString StockDocString(int kind, int entry) {
    CString text;
    // The state names of a stock-in, for example, are string 940 + 9 = 949.
    text.LoadResourceText(g_hInstance, static_cast<UINT>(GetStockDocKindInfo(kind).stringBlock + entry));
    return text;
}

// A stock-in gives 0, 2 and 3; a stock-out only 0 and 2, because its draft row lacks kListOffered.
std::vector<int> OfferedStockDocStates(int kind) {
    std::vector<int> states;
    for (int s = 0; s < kStates; ++s)
        if (GetStockDocStateRule(kind, s).listFlags & kListOffered) states.push_back(s);
    return states;
}

// The names are one string split by semicolons, in state order. With "A;B;C", state 1 skips one
// separator and gives "B", while state 3 runs out of separators and gives an empty name.
CString StockDocStateName(int kind, int state) {
    const CString names = StockDocString(kind, kEntryStateNames);
    int start = 0;
    for (int i = 0; i < state && start <= names.Length(); ++i) {
        const int sep = names.FindChar(L';', start);
        if (sep < 0) return CString();
        start = sep + 1;
    }
    int end = names.FindChar(L';', start);
    if (end < 0) end = names.Length();
    return start <= end ? CString(names.Text() + start, end - start) : CString();
}

const wchar_t* StockDocIdTemplateSetting(int kind) {
    if (kind == 5) return nullptr;  // the receipt of a move is numbered after the move
    // These kinds share the stocks' template; GetStockDocKindInfo sends them to row 0 as well, so
    // their default text agrees.
    if (kind >= 6 && kind <= 10) kind = 0;
    return kind >= 0 && kind < stockdoc::kKinds ? kTemplateSettings[kind] : nullptr;
}

CString StockDocIdTemplate(int kind) {
    CString text;
    if (const wchar_t* name = StockDocIdTemplateSetting(kind)) text = CSettingValue(kStockIdTemplatePath, name).GetString();
    if (text.IsEmpty()) text = StockDocString(kind, kEntryTemplate);
    return text;
}
