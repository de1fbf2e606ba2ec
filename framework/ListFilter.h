// How the text typed into (or picked from) a list's filter row becomes a
// criterion of the list's master: a pattern by the user's "FilterType"
// choice matched as a wildcard mask, or a picked value matched exactly. A
// lookup column (a value shown from another table) keeps the rows whose key
// occurs among the rows of that table that match.
#pragma once
#include "foundation/String.h"

class CDatabaseFile;
class CRecordsetMaster;

enum FilterType : int { kFilterContains = 0, kFilterBeginsWith = 1, kFilterWhole = 2 };

// The "FilterType" setting holds a character code ('0' .. '2'); anything else, or a missing one, clamps.
int FilterTypeFromSetting(int value);

// The criterion of one column filter: the text to match and the criteria operator.
struct ColumnFilterSpec {
    CString text;
    int op = 0;
};

// A picked value: the text, equal. A typed text: put into the pattern of the filter type, wildcard match.
ColumnFilterSpec MakeColumnFilter(const wchar_t* text, bool picked, int filterType);

// ANDs the filter to the criteria of one of the master's own columns.
void AddOwnColumnFilter(CRecordsetMaster& master, int field, const ColumnFilterSpec& filter);

// ANDs to the criteria of keyColumn: the row's key must occur among the rows of lookupTable whose
// shownField matches the filter (found through a master of its own, filtered and sorted by the key).
void AddLookupColumnFilter(CRecordsetMaster& master, int keyColumn, CDatabaseFile* lookupTable, int lookupKeyField,
                           int shownField, const ColumnFilterSpec& filter);
