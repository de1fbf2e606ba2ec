// What the commands of a stock document do to its tables, apart from the
// windows: closing it (posting it by its kind and moving it to its follow-up
// state), a scanned product added to it, and an amount booked onto one of
// its lines. Nothing here saves: the changes stay pending in the tables
// until the document's forms commit them as one set or throw them away.
#pragma once
#include <windows.h>

#include "foundation/String.h"
#include "stock/ModStock.h"

class CRecordset;

namespace stockdoc {

enum class CloseResult { kPosted, kApproved, kFailed };

// A new document of the kind in the state on the stock, numbered from the kind's ID template; the
// documents module's header cursor stands on it. Its IDDoc, empty when none could be made.
CString NewDocument(CModStock& docs, int kind, int state, const wchar_t* idStock);

// Whether a kind's posting went through: a stock-out or move may fall short by less than 0.001,
// every other kind must post exactly what was asked (to 3 decimals).
bool PostingSucceeded(int kind, const StockPostingParams& params);

// Closes the document the documents module stands on (its stock and document selected): an
// approval (follow-up state P) only writes the state; every other close posts by the kind (a move
// also makes its closed receipt in the target stock, a receipt that cannot be made fails) and on
// success writes the follow-up state and the date. After kFailed the caller discards the changes.
CloseResult CloseDocument(CModStock& docs, CModStock& stocks, int kind, int state, int addAnyProduct, HWND owner);

// The number of a move's receipt: the move's with its second character "C".
CString MoveReceiptId(const wchar_t* idMove);

enum class ScanResult { kNoProduct, kNotOnStock, kAddedToLine, kNewLine };
// A scanned code into the document the documents module stands on: the product's line grows by the
// scanned count (a count below 0.001 counts 1), a missing line is added. Without addAnyProduct a
// product the stock has none of is refused with message 931 (owner: the message's parent).
ScanResult AddScannedCode(CModStock& docs, CModStock& stocks, const wchar_t* text, int addAnyProduct, HWND owner);

// The amount typed into the item entry: a signed whole number, 0 when the text is none.
int ParseItemAmount(const wchar_t* text);
// Books the amount onto the line the cursor stands on (cancel takes it off): refused (0) when the
// quantity would go below 0, or above the required quantity without the detail flag that allows it.
int ApplyItemAmount(CRecordset& line, int amount, bool cancel, unsigned detailFlags);
// A quantity with a fixed number of decimals ("2.50"); the string class formats no decimals.
CString DecimalText(double value, int decimals);
// What is left to book of the line, or (extra set) how much it holds above the requirement, "2.00".
CString RemainingText(double required, double entered, bool* extra);

}  // namespace stockdoc
