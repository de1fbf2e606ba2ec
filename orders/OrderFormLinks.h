// What the order forms ask of the visit forms above them: whether the visit
// detail holds a current visit (the order form's OK then leaves the visit's
// end to it). The visit forms register their answer at start-up; until then
// no visit is held.
#pragma once

using VisitDetailQueryFn = bool (*)();
// Null restores the default answer (no visit held).
void SetVisitDetailQuery(VisitDetailQueryFn query);
bool VisitDetailHoldsVisit();
