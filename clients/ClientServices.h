// Client services the other subsystems call: a field inherited along the
// parent chain, the payment type, the sum of overdue receivables and the two
// address texts.
#pragma once
#include "database/DatabaseFile.h"
#include "database/Recordset.h"
#include "foundation/String.h"


// The first non-empty valueColumn along the chain key -> parentColumn -> ..., looking at `levels`
// rows at most (the client and its ancestors); empty when the chain ends, a key is missing or the
// levels run out. The shared client cursor stays where it stood. The value is returned as text:
// the cursor moves back before the caller could read a field of it.
CString GetClientFieldInherited(int keyColumn, int parentColumn, int valueColumn, int levels, const wchar_t* key);
// The client's payment type, inherited from up to three ancestors.
CString GetClientPaymentType(const wchar_t* idClient);

// Whether the receivable row the recordset stands on is overdue: unpaid (NotPaid above 0) and due
// before today, compared by day; a receivable without a due date counts as overdue.
bool IsReceivableOverdue(CRecordset& receivable);
// The sum of NotPaid over the client's overdue receivables, of every owner. 0 when the
// receivable table is not in the catalogue.
double SumOverdueReceivables(const wchar_t* idClient);
// How the receivable table is found: by its code in the table catalogue unless a test binds another lookup.
using TableByCodeFn = CDatabaseFile* (*)(const wchar_t* code);
void SetClientTableLookup(TableByCodeFn lookup);  // null: the catalogue again

// "Name,Street,City" and "Name\r\nStreet\r\nZIP City" of the cursor's current client, as
// temporary strings of the pool; empty when the cursor is not on a row.
CString* FormatClientAddressLine(CRecordset& clients);
CString* FormatClientAddressBlock(CRecordset& clients);
