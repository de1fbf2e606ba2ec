// Who may delete or change which row of a list: the questions before
// deleting, the row states that may be deleted, and rows that belong to
// another representative (left alone, and drawn in their own colour).
#pragma once
#include <windows.h>

#include "foundation/String.h"

class CRecordset;

// The question before deleting count rows, with the count put in.
CString DeleteQuestion(int count);

// The row's owner (AID) is the user's or shared with everyone. A table that
// does not stamp its rows has no owner column: its rows are everybody's.
bool IsOwnRow(CRecordset& row);

// The current row may be deleted from a list with the row-state column (0 none): it is
// the user's own and, with a row-state column, still new ("N").
bool MayDeleteRow(CRecordset& row, int rowStateColumn);

// The row's sync-state column marks it deleted ("D"): it cannot be edited.
bool IsRowMarkedDeleted(CRecordset& row, int syncStateColumn);
