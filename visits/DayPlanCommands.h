// The day plan's delete: the question by the number of chosen rows, then the
// visit of each row deleted through the visit table (its hook takes the visit's
// open documents along); a visit another row refers to stays, with a message.
#pragma once
#include <windows.h>

#include <vector>

#include "foundation/String.h"

namespace dayplan {

// Asks whether to delete the rows (one, a few or many, with the count) and deletes the visits
// named (rows without a visit name none). The number of visits deleted; -1 when declined.
int DeleteRowVisits(HWND owner, int rowCount, const std::vector<CString>& visitIds);

}  // namespace dayplan
