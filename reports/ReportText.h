// What the report computations share for texts: a column's text, a string of
// the resources, and the order in which the tables' sorted views list texts.
#pragma once
#include <string>

#include "database/Recordset.h"
#include "foundation/String.h"

namespace reporttext {

std::wstring TextOf(CRecordset& rs, int column);
CString Loaded(UINT id);
// a before b in the order of the tables' sorted views (the user's collation).
bool CollatesBefore(const std::wstring& a, const std::wstring& b);

}  // namespace reporttext
