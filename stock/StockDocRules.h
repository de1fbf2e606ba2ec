// What the stock document forms allow: per document kind its sort slot,
// texts, options menu and sounds; per kind and state what the list, the
// header, the detail grid and the item entry may do and which state a
// closed document moves to. The forms read the rule of the kind and state
// the document list last chose.
#pragma once
#include <vector>

#include "foundation/String.h"

struct StockDocKindInfo {
    int sortSlot;     // the stock module's cursor slot the kind's list and grid use
    int stringBlock;  // first string of the kind's texts; entry n is block + n
    int detailMenu;   // menu whose first popup is the detail grid's options
    int soundBase;    // WAVE played when a quantity is added; + 1 when one is cancelled
};

struct StockDocStateRule {
    unsigned listFlags;
    unsigned detailFlags;
    int followUp;  // the state a successful close writes
};

namespace stockdoc {

// The kinds the forms handle (index of the type letter) and the states (index of the state letter).
enum Kind : int { kStock = 0, kIn = 1, kOut = 2, kInventory = 3, kMove = 4, kKinds = 5 };
enum State : int { kUnprocessed = 0, kRejected = 1, kClosed = 2, kDraft = 3, kWaiting = 4, kStates = 5 };

// Mode letters, in both flag words.
constexpr unsigned kAdd = 0x1, kDelete = 0x2, kChange = 0x4, kModeLetters = 0x7;
// List flags.
constexpr unsigned kListOffered = 1u << 5;      // offered in the list's state choice
constexpr unsigned kListFillNew = 1u << 6;      // a confirmed new document is filled from the stock
constexpr unsigned kListOfferLimit = 1u << 7;   // a failed close offers to limit the lines to the stock
constexpr unsigned kListDropEmptyRows = 1u << 8;
constexpr unsigned kListZeroLines = 1u << 9;
// Detail flags.
constexpr unsigned kDetailClose = 1u << 12;     // options menu: close and check items
constexpr unsigned kDetailTakeAll = 1u << 15;
constexpr unsigned kDetailZeroAll = 1u << 16;
constexpr unsigned kDetailAboveRequired = 1u << 20;  // item entry may go above the required quantity
constexpr unsigned kDetailEditReq = 1u << 26;        // ReqPcs edited in place
constexpr unsigned kDetailEditPcs = 1u << 27;        // StockPcs of untracked products edited in place
constexpr unsigned kDetailEntryForm = 1u << 28;      // an untracked line opens the item entry

// String block entries.
enum Entry : int {
    kEntryPane = 0, kEntryTemplate = 1, kEntryListColumns = 2, kEntryDetailColumns = 3, kEntryCloseQuestion = 4,
    kEntryTakeAllQuestion = 6, kEntrySerialColumns = 7, kEntryBatchColumns = 8, kEntryStateNames = 9,
    kEntryZeroAllQuestion = 10,
};

}  // namespace stockdoc

// The kind's row; kinds outside 0 to 4 give the stock's row.
const StockDocKindInfo& GetStockDocKindInfo(int kind);
// The rule of a kind and state; outside the table: no flags, the state's own follow-up.
StockDocStateRule GetStockDocStateRule(int kind, int state);

// The kind and state the document forms work in (the list sets them).
extern int CurrentStockDocKind;
extern int CurrentStockDocState;
StockDocStateRule CurrentStockDocRule();

// The states the kind's list offers, in order.
std::vector<int> OfferedStockDocStates(int kind);
// The display name of a state (from the kind's string block).
CString StockDocStateName(int kind, int state);
// The text of a kind's string entry.
CString StockDocString(int kind, int entry);
// The ID template of a kind: its setting when not empty, else the kind's default text.
CString StockDocIdTemplate(int kind);
// The settings path and names of the ID templates.
constexpr const wchar_t* kStockIdTemplatePath = L"Forms\\form_stock_id_template_property";
const wchar_t* StockDocIdTemplateSetting(int kind);
