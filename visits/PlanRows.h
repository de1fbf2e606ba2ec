// Which rows of the visit plan a cursor shows: the plan tables carry a user besides
// the owning representative, and a row with no user belongs to every user.
#pragma once

class CRecordsetMaster;

// Only the rows of the logged-in user and those of every user, by the table's UserUID column;
// the other criteria stay.
void SetPlanUserCriteria(CRecordsetMaster& rows, int userColumn);
// The representative's visible rows (his own and the shared ones) of the logged-in user: every
// other criterion and sorted view goes.
void ResetPlanRowCriteria(CRecordsetMaster& rows, int userColumn);
