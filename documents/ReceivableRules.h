// What the receivables list shows of a row and which rows it lists: the
// status of a receivable (paid on time, paid late, unpaid, overdue), the
// delay in days, the row's colour, the totals line, and the filter the list's
// boxes, radios and client keys make, as a value that needs no window.
#pragma once
#include <windows.h>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"

namespace receivables {

// The four status boxes, in the order of the list's check boxes.
enum Status : int { kPaidOnTime = 0, kPaidLate = 1, kUnpaid = 2, kOverdue = 3, kStatusCount = 4 };
// The acknowledgement radios.
enum Acknowledgement : int { kAckAll = 0, kAcknowledged = 1, kNotAcknowledged = 2 };

struct Filter {
    bool status[kStatusCount] = {false, false, false, false};
    Acknowledgement ack = kAckAll;
    CString clientKey;   // empty: every client
    CString parentKey;   // the client's parent: its rows are listed too
    bool includeBranches = false;  // and the rows of every client under that parent
};

// The status of the row the recordset stands on. Unpaid rows are overdue by the rule the client
// services sum by; a paid row is late when it was paid on a later day than it was due.
Status StatusOf(CRecordset& receivable);
// Replaces every criterion of the receivables with the visibility criteria and the filter's.
// None or all four status boxes: no status criterion; otherwise a row passes when its status is
// one of the ticked ones.
void ApplyFilter(CRecordsetMaster& receivables, const Filter& filter);
// Applies the filter and, when it names a client, puts the rows of the clients it lists (found
// through a view of the table sorted by client, not row by row) that pass the criteria into slot,
// in the table's order: the view a one-client list picks its rows from. Returns slot, or
// kNaturalOrder when the filter names no client or memory runs out (the whole table is the source).
int ClientRowsSlot(CRecordsetMaster& receivables, const Filter& filter, int slot);

// Days the row was (or is) late: empty while it is not yet due or was paid early, "0" on the due day.
CString DelayText(CRecordset& receivable);
// The row's own colour (red overdue, green paid on time, blue paid late); false: the list's default.
bool RowColour(CRecordset& receivable, COLORREF* colour);

struct Totals {
    double total = 0;
    double notPaid = 0;
    int rows = 0;
};
// Sums Total and NotPaid over the rows of the current view.
Totals SumView(CRecordsetMaster& receivables);
// "150.50 / 40.00".
CString TotalsText(const Totals& totals);

}  // namespace receivables
