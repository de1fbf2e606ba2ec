// Small look-ups the research forms share: a code list's name of a code, a
// field of the first row holding a key, and the display width of a column.
#pragma once
#include "database/DatabaseFile.h"
#include "foundation/String.h"

namespace research {

// The Name of the code-list row (IDGroup, Name, ...) with the code; empty when none.
CString CodeName(CDatabaseFile& codeList, const CString& code);
// A column of the first row whose key column holds the key; empty when none.
CString LookUpField(CDatabaseFile& table, int keyColumn, const CString& key, int column);
// The display width of a column of the table (the limit of its edit).
int FieldWidth(CDatabaseFile& table, int column);

}  // namespace research
